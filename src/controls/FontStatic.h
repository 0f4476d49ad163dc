#pragma once
// A text label with its own text colour, optional solid background, font
// height and alignment, and a blink mode. It paints no background unless one
// is set, so the page's artwork shows through.
#include <QFont>
#include <QString>

#include "platform/gui/Static.h"

class CFontStatic : public platform::Static {
    Q_OBJECT
public:
    static constexpr platform::UINT kBlinkTimer = 1001;

    explicit CFontStatic(QWidget* parent = nullptr, int id = 0);

    // Stores the face and height; a new colour is stored with the style bits
    // (0x01 not bold, 0x02 italic, 0x04 underline, 0x08 strike-out,
    // 0x10 anti-alias, then 0x20 centred, else 0x80 right, else 0x40 left).
    // The same colour again leaves the style bits unapplied.
    void SetFontStyle(const QString& faceName, int height, platform::COLORREF color, unsigned style);
    void SetTextColor(platform::COLORREF color);
    void SetBackColor(platform::COLORREF color);
    void SetCaption(const QString& text);
    void SetFontHeight(int height);
    void SetAlignLeft(int flag);
    void SetAlignRight(int flag);
    void InvalidateInParent();
    void StartBlink();
    void StopBlink();
    // Number display: later values show as "%d" of (value - offset) and the unit.
    void SetNumberFormat(int first, int second, int offset, const QString& unit);
    void ShowNumber(int value);

    platform::COLORREF GetTextColor() const { return m_clrText; }
    int GetFontHeight() const { return m_nFontHeight; }
    bool IsBlinking() const { return m_bBlink != 0; }
    // The colour and font the next paint uses.
    platform::COLORREF PaintTextColor() const;
    QFont PaintFont() const;
    // The DrawText alignment of the next paint.
    platform::UINT PaintFlags() const;

protected:
    void PreSubclassWindow() override;
    void OnTimer(platform::UINT id) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RedrawNow();

    uint8_t m_bBold = 1, m_bItalic = 0, m_bUnderline = 0, m_bStrikeOut = 0, m_bAntiAlias = 0;
    uint8_t m_bBackOn = 0;
    int m_bCentered = 1, m_bLeft = 0, m_bRight = 0;
    QString m_strFaceName = QStringLiteral("Arial");
    platform::COLORREF m_clrText = 0;
    platform::COLORREF m_clrBack = 0;
    int m_nFontHeight = 14;
    int m_nNumFirst = 0, m_nNumSecond = 0, m_nNumOffset = 0;
    QString m_strNumUnit;
    platform::DWORD m_dwOldStyle = 0;
    int m_bBlink = 0;
    int m_nBlinkPhase = 0;
};
