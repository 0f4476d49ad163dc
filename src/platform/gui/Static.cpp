/*
 * Paints its bitmap when one is set, else its window text through DrawText with flags taken from
 * its style, and with SS_NOTIFY tells its parent of a left press.
 */
#include "platform/gui/Static.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/gui/Painting.h"

namespace platform {

Static::Static(QWidget* parent, int id, DWORD style) : Wnd(parent, id)
{
    SetStyle(style);
    setAttribute(Qt::WA_TranslucentBackground, false);
    setAutoFillBackground(false);
}

void Static::SetTextColor(COLORREF color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    update();
}

void Static::SetBitmap(const QPixmap& pixmap)
{
    m_pixmap = pixmap;
    update();
}

UINT Static::TextFlagsForStyle(DWORD style)
{
    UINT flags = 0;
    if (style & SS_RIGHT)
        flags |= DT_RIGHT;
    if (style & SS_CENTER)
        flags |= DT_CENTER;
    // This forces one vertically centred line, so DrawText never wraps it.
    if (style & SS_CENTERIMAGE)
        flags |= DT_VCENTER | DT_SINGLELINE;
    if (style & SS_NOPREFIX)
        flags |= DT_NOPREFIX;
    switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS: flags |= DT_END_ELLIPSIS; break;
    case SS_PATHELLIPSIS: flags |= DT_PATH_ELLIPSIS; break;
    case SS_WORDELLIPSIS: flags |= DT_WORD_ELLIPSIS; break;
    default: break;
    }
    // Wrapping is on only when no bit of the mask is set, so SS_CENTERIMAGE or any ellipsis style
    // turns it off.
    if ((style & 0xC20C) == 0)
        flags |= DT_WORDBREAK;
    return flags;
}

void Static::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_pixmap.isNull()) {
        // A bitmap replaces the text and is drawn unscaled at the top-left corner.
        painter.drawPixmap(0, 0, m_pixmap);
        return;
    }
    painter.setFont(font());
    painter.setPen(ToQColor(m_textColor));
    DrawText(painter, rect(), GetWindowText(), TextFlagsForStyle(GetStyle()));
}

void Static::mousePressEvent(QMouseEvent* event)
{
    if ((GetStyle() & SS_NOTIFY) && event->button() == Qt::LeftButton)
        SendCommandToParent(this, STN_CLICKED);
    Wnd::mousePressEvent(event);
}

} // namespace platform
