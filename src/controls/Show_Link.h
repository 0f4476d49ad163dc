#pragma once
// The connection indicator: one line of centred text on a dark field that
// can blink red once per second (while no device is connected).
#include <optional>

#include <QFont>

#include "platform/gui/Button.h"

class CShow_Link : public platform::Button {
    Q_OBJECT
public:
    static constexpr platform::UINT kBlinkTimer = 1000;
    static constexpr platform::UINT kBlinkMs = 1001;
    enum DrawKind { kDrawOwn = 0, kDrawSystem = 2, kDrawNone = 4 };

    explicit CShow_Link(QWidget* parent = nullptr, int id = 0);

    void StartBlink();
    // Stops blinking and shows the text in its normal colour at once.
    void StopBlink();
    void SetText(const QString& text) { SetWindowText(text); }
    void SetTextFont(const QFont& font);

    int IsBlinking() const { return m_bBlink; }
    int GetPhase() const { return m_nPhase; }
    int GetDrawKind() const { return m_nDrawKind; }
    // The colour the text is drawn in now.
    platform::COLORREF ShownTextColor() const;

protected:
    void PreSubclassWindow() override;
    void DrawItem(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;
    void OnTimer(platform::UINT id) override;

private:
    void RedrawNow();

    int m_nDrawKind = kDrawOwn;
    platform::COLORREF m_clrText;
    platform::COLORREF m_clrBlinkOff;
    platform::COLORREF m_clrBlinkOn;
    platform::COLORREF m_clrBack;
    std::optional<QFont> m_font;
    int m_bBlink = 0;
    int m_nPhase = 0;
};
