/*
 * A static control holding two of each shown thing (text, text colour, background colour) and one
 * integer state. The Shown accessors choose the on member for any nonzero state and the off member
 * for zero. The setters change a pair, the state or the font, and painting draws the chosen
 * members.
 */
#pragma once
// An on/off indicator: "On" or "OFF" on a coloured field.
#include <QString>

#include "platform/gui/Static.h"

class CMuteStatic : public platform::Static {
    Q_OBJECT
public:
    explicit CMuteStatic(QWidget* parent = nullptr, int id = 0);

    void SetTextColors(platform::COLORREF on, platform::COLORREF off);
    void SetBackColors(platform::COLORREF on, platform::COLORREF off);
    void SetTexts(const QString& on, const QString& off);
    // Any nonzero value counts as on in the Shown accessors: for example, 2 shows m_strOn.
    void SetState(int on);
    int GetState() const { return m_nState; }
    void SetFontHeight(int height);
    void SetFontWeight(int weight);
    // Resets the texts to the language's: "On" and "OFF", or "开启" and "关闭".
    void SetLanguage(int chinese);

    QString ShownText() const { return m_nState ? m_strOn : m_strOff; }
    platform::COLORREF ShownTextColor() const { return m_nState ? m_clrOnText : m_clrOffText; }
    platform::COLORREF ShownBackColor() const { return m_nState ? m_clrOnBack : m_clrOffBack; }

protected:
    void PreSubclassWindow() override;
    void paintEvent(QPaintEvent* event) override;

private:
    void RedrawNow();

    platform::COLORREF m_clrOnBack;
    platform::COLORREF m_clrOffBack;
    platform::COLORREF m_clrOnText;
    platform::COLORREF m_clrOffText;
    QString m_strOn = QStringLiteral("On");
    QString m_strOff = QStringLiteral("OFF");
    // Starts on, so a new indicator shows "On" until SetState(0).
    int m_nState = 1;
    // Default font: 16 high, weight 900.
    int m_nFontHeight = 16;
    int m_nFontWeight = 900;
    int m_bChinese = 0;
};
