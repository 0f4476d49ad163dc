/*
 * Draws a group-box frame and caption itself instead of leaving them to the button style. The
 * setters store colours, font, alignment, margins and frame style, and those with a redraw flag
 * repaint. PreSubclassWindow copies the caption, alignment and frame rectangle from the window, so
 * Refresh has to run it again after the window text, style or size changes. paintEvent takes the
 * top-line height from CaptionLineY and the caption gap from CaptionSpan, strokes the frame around
 * that gap and then draws the caption over it.
 */
#include "widgets/SxGroupBox.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using namespace platform;

CSxGroupBox::CSxGroupBox(QWidget* parent)
    : Button(parent, 0, BS_GROUPBOX | WS_VISIBLE), m_captionFont(CSxLogFont(100, 700, false, "Arial").CreateFont())
{
    // The box never takes focus and lets mouse events pass through to the widgets under it.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CSxGroupBox::SetText(const QString& text, bool redraw)
{
    // paintEvent draws m_strCaption, not the window text, so both are set here to keep them in
    // step.
    m_strCaption = text;
    SetWindowTextDefault(text);
    if (redraw)
        repaint();
}

void CSxGroupBox::SetColors(COLORREF first, COLORREF second, bool redraw)
{
    // A zero colour falls back to the matching disabled colour, so SetColors(0, c) draws the first
    // lines in the disabled first colour and the second lines in c.
    m_crFirst = first ? first : m_crDisabledFirst;
    m_crSecond = second ? second : m_crDisabledSecond;
    if (redraw)
        update();
}

void CSxGroupBox::GetColors(COLORREF& first, COLORREF& second) const
{
    first = m_crFirst;
    second = m_crSecond;
}

void CSxGroupBox::SetTextColor(COLORREF color, bool redraw)
{
    m_crCaption = color;
    if (redraw)
        update();
}

void CSxGroupBox::SetFont(const CSxLogFont* font)
{
    // The font is rebuilt at once, and the caption gap follows its new width on the next paint.
    m_captionFont = font ? font->CreateFont() : CSxLogFont(80, 400, false, "MS Sans Serif").CreateFont();
    update();
}

void CSxGroupBox::SetAlignment(int alignment)
{
    // Any value other than right or centre becomes left alignment.
    m_nAlignment = alignment == kAlignRight || alignment == kAlignCenter ? alignment : kAlignLeft;
}

void CSxGroupBox::SetTextOffset(int margin, int offset)
{
    // Nothing repaints here, so both values take effect on the next paint.
    m_nMargin = margin;
    m_nOffset = offset;
}

void CSxGroupBox::SetBoxStyle(int style)
{
    m_nBoxStyle = style == kDouble || style == kSingle ? style : kEtched;
}

void CSxGroupBox::Refresh()
{
    // Reading the window again also resets the box style to etched, so a style set earlier must be
    // set again after Refresh.
    PreSubclassWindow();
    repaint();
}

void CSxGroupBox::PreSubclassWindow()
{
    m_strCaption = GetWindowText();
    // Only the two alignment bits are compared. A value that is neither right nor centre means
    // left.
    switch (GetStyle() & 0x300) {
    case BS_RIGHT: m_nAlignment = kAlignRight; break;
    case BS_CENTER: m_nAlignment = kAlignCenter; break;
    default: m_nAlignment = kAlignLeft; break;
    }
    // The frame is the whole widget rectangle at this moment. A later resize is not seen until
    // this runs again.
    m_rcFrame = rect();
    m_nBoxStyle = kEtched;
}

int CSxGroupBox::CaptionLineY() const
{
    // The line lies half the widget font's height below the frame top, less one. A 16-pixel font
    // on a frame with top 0 puts it at y = 7.
    return m_rcFrame.top() + QFontMetrics(font()).height() / 2 - 1;
}

std::pair<int, int> CSxGroupBox::CaptionSpan() const
{
    // The gap is as wide as the caption in the caption font. Example: frame left 0, width 200,
    // caption 60 wide, margin 8 gives 8..68 for left, 132..192 for right and 70..130 for centre.
    const int w2 = QFontMetrics(m_captionFont).horizontalAdvance(m_strCaption);
    // Right edge as the exclusive coordinate the frame is drawn to.
    const int left = m_rcFrame.left(), right = m_rcFrame.left() + m_rcFrame.width();
    int x1 = left + m_nMargin;
    if (m_nAlignment == kAlignRight)
        x1 = right - m_nMargin - w2;
    else if (m_nAlignment == kAlignCenter)
        x1 = left + (m_rcFrame.width() - w2) / 2;
    return {x1, x1 + w2};
}

void CSxGroupBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (m_bFillBackground)
        p.fillRect(m_rcFrame, m_background);
    const int y = CaptionLineY();
    const auto [x1, x2] = CaptionSpan();
    const bool enabled = isEnabled();
    const QColor first = ToQColor(enabled ? m_crFirst : m_crDisabledFirst);
    const QColor second = ToQColor(enabled ? m_crSecond : m_crDisabledSecond);
    const int w = m_nLineWidth;
    // Right and bottom are the last pixel row and column inside the frame, one less than the
    // exclusive edges.
    const int L = m_rcFrame.left(), R = m_rcFrame.left() + m_rcFrame.width() - 1, B = m_rcFrame.top() + m_rcFrame.height() - 1;
    // Pixel centres, so a 1-pixel line covers exactly one row of pixels.
    const qreal half = (w % 2) ? 0.5 : 0.0;
    auto path = [&](std::initializer_list<QPoint> points) {
        QPainterPath pp;
        bool start = true;
        for (const QPoint& pt : points) {
            const QPointF f(pt.x() + half, pt.y() + half);
            if (start)
                pp.moveTo(f);
            else
                pp.lineTo(f);
            start = false;
        }
        return pp;
    };
    QPen pen1(first, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen pen2(second, w, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setBrush(Qt::NoBrush);
    if (m_nBoxStyle == kSingle || m_nBoxStyle == kDouble) {
        p.setPen(pen1);
        // Each outline starts at the gap's left end, runs round the box and stops at the gap's
        // right end, which leaves the top line open under the caption.
        p.drawPath(path({{x1, y}, {L, y}, {L, B}, {R, B}, {R, y}, {x2, y}}));
        if (m_nBoxStyle == kDouble) {
            p.setPen(pen2);
            // The double style adds an outline in the second colour w pixels outside the first.
            p.drawPath(path({{x1, y - w}, {L - w, y - w}, {L - w, B + w}, {R + w, B + w}, {R + w, y - w}, {x2, y - w}}));
        }
    } else {
        p.setPen(pen1);
        // Etched: the first colour draws an outline pulled in by w on the right and bottom. The
        // second colour then draws lines w pixels further in along the left and top, plus the
        // outer right and bottom edges.
        p.drawPath(path({{x1, y}, {L, y}, {L, B - w}, {R - w, B - w}, {R - w, y}, {x2, y}}));
        p.setPen(pen2);
        p.drawPath(path({{x1, y + w}, {L + w, y + w}, {L + w, B - 2 * w}}));
        p.drawPath(path({{L + w, B}, {R, B}, {R, y + w}}));
        p.drawPath(path({{R - 2 * w, y + w}, {x2, y + w}}));
    }
    // A disabled box shows only its frame. An empty caption or the no-caption flag also skips the
    // text.
    if (m_strCaption.isEmpty() || m_bNoCaption || !enabled)
        return;
    p.setFont(m_captionFont);
    p.setPen(ToQColor(m_crCaption));
    // With the default offset of 0 the box has no height, so vertical centring without clipping
    // puts the text's middle on the frame line. A positive offset raises the text by half the
    // offset.
    const QRectF box(x1, y - m_nOffset, x2 - x1, m_nOffset);
    p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, m_strCaption);
}
