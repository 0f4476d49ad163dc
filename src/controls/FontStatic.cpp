/*
 * Implements a text label whose setters store a colour, background, font height or alignment and
 * then ask for a repaint, either of the label itself through RedrawNow or of the parent's area
 * under it through InvalidateInParent, so the page artwork behind it is drawn again. Blink mode
 * runs a one-second timer that flips a phase, and PaintTextColor then alternates between
 * near-white and red in place of the stored colour. paintEvent fills a background only after
 * SetBackColor, then draws the caption as one vertically centred line.
 */
#include "controls/FontStatic.h"

#include <QPainter>

#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"

using namespace platform;

CFontStatic::CFontStatic(QWidget* parent, int id)
    : Static(parent, id, SS_LEFT | WS_VISIBLE)
{
}

void CFontStatic::PreSubclassWindow()
{
    m_dwOldStyle = GetStyle();
    // SS_NOTIFY is added on top of the constructor's style; the style from before this call is
    // kept in m_dwOldStyle.
    ModifyStyle(0, SS_NOTIFY);
}

void CFontStatic::SetFontStyle(const QString& faceName, int height, COLORREF color, unsigned style)
{
    m_strFaceName = faceName;
    m_nFontHeight = height;
    // Face and height are already stored at this point, but with the same colour nothing is
    // invalidated, so a new height shows only at a later repaint.
    if (color == m_clrText)
        return;
    m_clrText = color;
    if (style & 0x01)
        m_bBold = 0;
    if (style & 0x02)
        m_bItalic = 1;
    if (style & 0x04)
        m_bUnderline = 1;
    if (style & 0x08)
        m_bStrikeOut = 1;
    if (style & 0x10)
        m_bAntiAlias = 1;
    // Alignment is cleared and then one bit is chosen, with centred first: style 0xA0 gives
    // centred, not right. With none of 0x20, 0x40 or 0x80 set, all three flags stay 0 and
    // PaintFlags falls back to DT_CENTER.
    m_bCentered = m_bLeft = m_bRight = 0;
    if (style & 0x20)
        m_bCentered = 1;
    else if (style & 0x80)
        m_bRight = 1;
    else if (style & 0x40)
        m_bLeft = 1;
    InvalidateInParent();
}

void CFontStatic::SetTextColor(COLORREF color)
{
    m_clrText = color;
    // The label repaints itself at once, and then the parent area is invalidated so any backdrop
    // under it is redrawn too.
    RedrawNow();
    InvalidateInParent();
}

void CFontStatic::SetBackColor(COLORREF color)
{
    m_clrBack = color;
    // From now on every paint fills the whole rectangle with this colour.
    m_bBackOn = 1;
    RedrawNow();
}

void CFontStatic::SetCaption(const QString& text)
{
    SetWindowText(text);
    InvalidateInParent();
}

void CFontStatic::SetFontHeight(int height)
{
    m_nFontHeight = height;
    InvalidateInParent();
}

// The flag is only stored and takes effect at the next paint; PaintFlags tests left before right,
// so left wins when both are set.
void CFontStatic::SetAlignLeft(int flag) { m_bLeft = flag; }

void CFontStatic::SetAlignRight(int flag) { m_bRight = flag; }

void CFontStatic::InvalidateInParent() { InvalidateParentArea(); }

void CFontStatic::StartBlink()
{
    m_bBlink = 1;
    m_nBlinkPhase = 0;
    SetTimer(kBlinkTimer, 1000);
}

void CFontStatic::StopBlink()
{
    m_bBlink = 0;
    m_nBlinkPhase = 0;
    KillTimer(kBlinkTimer);
    RedrawNow();
}

void CFontStatic::SetNumberFormat(int first, int second, int offset, const QString& unit)
{
    m_nNumFirst = first;
    m_nNumSecond = second;
    m_nNumOffset = offset;
    m_strNumUnit = unit;
}

// With offset 10 and unit " dB", a value of 16 shows as "6 dB".
void CFontStatic::ShowNumber(int value) { SetCaption(QString::number(value - m_nNumOffset) + m_strNumUnit); }

void CFontStatic::OnTimer(UINT id)
{
    if (id == kBlinkTimer) {
        // The phase flips every second: 0 paints red and 1 paints near-white.
        m_nBlinkPhase = !m_nBlinkPhase;
        RedrawNow();
    }
}

void CFontStatic::RedrawNow()
{
    // A visible label is painted right away; a hidden one only queues an update.
    if (isVisible())
        repaint();
    else
        update();
}

COLORREF CFontStatic::PaintTextColor() const
{
    if (m_bBlink)
        return m_nBlinkPhase ? RGB(250, 250, 250) : RGB(255, 0, 0);
    return m_clrText;
}

QFont CFontStatic::PaintFont() const
{
    // The style bits are kept but the label always draws plain Arial.
    return MakeFont(QStringLiteral("Arial"), m_nFontHeight, 400);
}

UINT CFontStatic::PaintFlags() const
{
    UINT flags = DT_SINGLELINE | DT_VCENTER;
    if (m_bLeft)
        flags |= DT_LEFT;
    else if (m_bRight)
        flags |= DT_RIGHT;
    else
        flags |= DT_CENTER;
    return flags;
}

void CFontStatic::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_bBackOn)
        painter.fillRect(rect(), ToQColor(m_clrBack));
    painter.setFont(PaintFont());
    painter.setPen(ToQColor(PaintTextColor()));
    DrawText(painter, rect(), GetWindowText(), PaintFlags());
}
