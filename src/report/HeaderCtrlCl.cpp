/*
 * Paints the report list's horizontal header itself rather than through the style. The constructor
 * fixes the sections so they cannot be clicked, moved or resized, and sizeHint scales the default
 * height by m_Height. paintEvent fills each visible section, and any space right of the last one,
 * with PaintGradient, then draws the m_HChar headings in the current language's font, aligned by
 * the m_Format characters. The public fields are written directly by CListCtrlCl, which then asks
 * for a repaint.
 */
#include "report/HeaderCtrlCl.h"

#include <algorithm>

#include <QPainter>

#include "model/Globals.h"
#include "platform/gui/Painting.h"

using namespace platform;

namespace {
// Chinese text uses the Song font and other languages Arial; when the chosen global font is null,
// a default QFont is used instead.
QFont ListFont()
{
    if (g_bChinese && g_fontSong12)
        return *g_fontSong12;
    if (!g_bChinese && g_fontArial14c)
        return *g_fontArial14c;
    return QFont();
}
} // namespace

CHeaderCtrlCl::CHeaderCtrlCl(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(false);
    setSectionsMovable(false);
    setHighlightSections(false);
    setStretchLastSection(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize CHeaderCtrlCl::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The style's own height is scaled, e.g. a 24 px default with m_Height 1.5 gives 36 px.
    size.setHeight(int(size.height() * m_Height));
    return size;
}

void CHeaderCtrlCl::PaintGradient(QPainter& painter, const QRect& rect) const
{
    int r = m_R, g = m_G, b = m_B;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        painter.fillRect(QRect(rect.left(), y, rect.width(), 1), QColor(r, g, b));
        // Each pixel row is darker by m_Gradient per channel, clamped at 0; starting at 180 with
        // step 3, the red channel reaches black after 60 rows and stays black below that.
        r = std::max(0, r - m_Gradient);
        g = std::max(0, g - m_Gradient);
        b = std::max(0, b - m_Gradient);
    }
}

void CHeaderCtrlCl::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    const QFont font = ListFont();
    painter.setFont(font);
    painter.setPen(ToQColor(m_color));
    const int h = viewport()->height();
    int lastRight = -1;
    for (int i = 0; i < count(); ++i) {
        if (isSectionHidden(i))
            continue;
        QRect r(sectionViewportPosition(i), 0, sectionSize(i), h);
        // The left pixel column stays unpainted: the separator between sections.
        PaintGradient(painter, QRect(r.left() + 1, r.top(), r.width() - 1, r.height()));
        // lastRight tracks the rightmost painted pixel, so the space beyond the final section can
        // get the gradient too.
        lastRight = std::max(lastRight, r.right());
        // A column with no alignment character is centred.
        const QChar a = i < m_Format.size() ? m_Format[i] : QChar('1');
        UINT flag = DT_CENTER;
        if (a == '0') {
            flag = DT_LEFT;
            r.setLeft(r.left() + 3);
        } else if (a == '2') {
            flag = DT_RIGHT;
            r.setRight(r.right() - 3);
        }
        const int fontHeight = QFontMetrics(font).height();
        // Centres the text vertically: a 30 px section with a 16 px font moves the text down 7 px.
        r.translate(0, (r.height() - fontHeight) / 2);
        // Sections beyond m_HChar, for instance after ClearHeadings, keep their gradient but show
        // no text.
        if (i < m_HChar.size())
            DrawText(painter, r, m_HChar[i], flag);
    }
    if (lastRight + 1 < viewport()->width())
        PaintGradient(painter, QRect(lastRight + 1, 0, viewport()->width() - lastRight - 1, h));
}
