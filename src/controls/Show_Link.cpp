/*
 * Draws a one-line text indicator whose text colour can alternate on a timer. PreSubclassWindow
 * picks how paintEvent draws from the button style. StartBlink arms the timer, each OnTimer flips
 * m_nPhase and repaints, and DrawItem takes its pen colour from ShownTextColor.
 */
#include "controls/Show_Link.h"

#include <QPainter>

#include "platform/gui/Painting.h"

using namespace platform;

CShow_Link::CShow_Link(QWidget* parent, int id)
    : Button(parent, id, BS_OWNERDRAW | WS_VISIBLE),
      m_clrText(RGB(250, 250, 250)),
      m_clrBlinkOff(RGB(250, 250, 250)),
      m_clrBlinkOn(RGB(255, 0, 0)),
      m_clrBack(RGB(37, 49, 61))
{
}

// Check boxes are left to the system look and radio buttons are not drawn;
// anything else becomes owner-drawn.
void CShow_Link::PreSubclassWindow()
{
    const DWORD style = GetStyle();
    if ((style & 0x3) == 0x3) {
        m_nDrawKind = kDrawSystem;
    } else if ((style & 0x9) == 0x9) {
        m_nDrawKind = kDrawNone;
    } else {
        m_nDrawKind = kDrawOwn;
        ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    }
}

void CShow_Link::StartBlink()
{
    m_bBlink = 1;
    // Starting at phase 0 makes the first tick switch to the blink-on colour.
    m_nPhase = 0;
    SetTimer(kBlinkTimer, kBlinkMs);
}

void CShow_Link::StopBlink()
{
    m_bBlink = 0;
    // The phase is cleared so that ShownTextColor and any later StartBlink begin from the off
    // state.
    m_nPhase = 0;
    KillTimer(kBlinkTimer);
    RedrawNow();
}

void CShow_Link::SetTextFont(const QFont& font)
{
    m_font = font;
    update();
}

COLORREF CShow_Link::ShownTextColor() const
{
    if (!m_bBlink)
        return m_clrText;
    // Phase 0 gives m_clrBlinkOff, which the constructor sets equal to the normal text colour, so
    // the text looks unchanged until the first tick turns it red.
    return m_nPhase ? m_clrBlinkOn : m_clrBlinkOff;
}

void CShow_Link::OnTimer(UINT id)
{
    if (id != kBlinkTimer)
        return;
    m_nPhase = !m_nPhase;
    RedrawNow();
}

void CShow_Link::RedrawNow()
{
    // A visible control is repainted at once, so the colour change does not wait for the event
    // loop; a hidden one only schedules an update.
    if (isVisible())
        repaint();
    else
        update();
}

void CShow_Link::paintEvent(QPaintEvent* event)
{
    if (m_nDrawKind == kDrawNone)
        return;
    if (m_nDrawKind == kDrawSystem) {
        QPainter painter(this);
        PaintSystemButton(painter);
        return;
    }
    QPainter painter(this);
    DrawItem(painter);
}

void CShow_Link::DrawItem(QPainter& painter)
{
    painter.fillRect(rect(), ToQColor(m_clrBack));
    painter.setPen(ToQColor(ShownTextColor()));
    // With no font set, the painter keeps the widget's own font.
    if (m_font)
        painter.setFont(*m_font);
    // The text is centred in the width less 19 pixels, clamped at 0 so a narrow control never gets
    // a negative box.
    const QRect box(0, 0, std::max(0, width() - 19), height());
    DrawText(painter, box, GetWindowText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}
