/*
 * Implements a two-state label. Each setter stores colours, texts, state or font values and then
 * repaints at once if the label is visible, or queues a repaint if it is hidden. paintEvent always
 * fills the whole rectangle with ShownBackColor and draws ShownText centred in Arial at the stored
 * height and weight.
 */
#include "controls/MuteStatic.h"

#include <QPainter>

#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"

using namespace platform;

CMuteStatic::CMuteStatic(QWidget* parent, int id)
    : Static(parent, id, SS_LEFT | WS_VISIBLE),
      m_clrOnBack(RGB(100, 105, 109)),
      m_clrOffBack(RGB(200, 201, 205)),
      m_clrOnText(RGB(255, 255, 255)),
      m_clrOffText(RGB(255, 0, 0))
{
    setCursor(Qt::PointingHandCursor);
}

// SS_NOTIFY is added to the style the constructor set.
void CMuteStatic::PreSubclassWindow() { ModifyStyle(0, SS_NOTIFY); }

void CMuteStatic::SetTextColors(COLORREF on, COLORREF off)
{
    m_clrOnText = on;
    m_clrOffText = off;
    RedrawNow();
}

void CMuteStatic::SetBackColors(COLORREF on, COLORREF off)
{
    m_clrOnBack = on;
    m_clrOffBack = off;
    RedrawNow();
}

void CMuteStatic::SetTexts(const QString& on, const QString& off)
{
    m_strOn = on;
    m_strOff = off;
    RedrawNow();
}

void CMuteStatic::SetState(int on)
{
    m_nState = on;
    RedrawNow();
}

void CMuteStatic::SetFontHeight(int height)
{
    m_nFontHeight = height;
    RedrawNow();
}

void CMuteStatic::SetFontWeight(int weight)
{
    m_nFontWeight = weight;
    RedrawNow();
}

void CMuteStatic::SetLanguage(int chinese)
{
    m_bChinese = chinese;
    // Both texts are replaced, which overwrites anything set by SetTexts.
    m_strOn = chinese ? QStringLiteral("开启") : QStringLiteral("On");
    m_strOff = chinese ? QStringLiteral("关闭") : QStringLiteral("OFF");
    RedrawNow();
}

void CMuteStatic::RedrawNow()
{
    if (isVisible())
        repaint();
    else
        update();
}

void CMuteStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The fill is opaque, so unlike CFontStatic nothing behind the label shows through.
    painter.fillRect(rect(), ToQColor(ShownBackColor()));
    painter.setFont(MakeFont(QStringLiteral("Arial"), m_nFontHeight, m_nFontWeight));
    painter.setPen(ToQColor(ShownTextColor()));
    DrawText(painter, rect(), ShownText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
