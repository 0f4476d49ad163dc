/*
 * A popup that a grid shows over a cell whose text is wider than the cell. Create must run first,
 * since Show and Hide do nothing without m_pParentWnd. Show records the hover area in screen
 * coordinates, sizes the tip to the padded text and grabs the mouse. Mouse moves outside the hover
 * area, clicks and key presses then hide the tip and are reposted to the widget underneath or to
 * the parent.
 */
#include "widgets/grid/TitleTip.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

CTitleTip::CTitleTip() : Wnd(nullptr) {}

CTitleTip::~CTitleTip()
{
    // The mouse grab is released so a destroyed tip does not keep the mouse.
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
}

bool CTitleTip::Create(QWidget* pParentWnd)
{
    m_pParentWnd = pParentWnd;
    // A borderless topmost popup that never takes the activation.
    setParent(pParentWnd, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    pal.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);
    hide();
    return true;
}

void CTitleTip::Show(QRect rectTitle, const QString& strTitle, int xoffset, const QRect* lpHoverRect, const QFont* lpLogFont)
{
    if (!m_pParentWnd || rectTitle.isEmpty())
        return;
    // The hover area is kept in screen coordinates, so it stays right
    // wherever the tip is placed.
    const QRect hover = lpHoverRect ? *lpHoverRect : rectTitle;
    // The hover area is updated even when the tip is already visible or is not shown, so
    // mouseMoveEvent tests the latest area.
    m_rectHover = QRect(m_pParentWnd->mapToGlobal(hover.topLeft()), hover.size());
    // A visible tip is not reshown, and none appears while the application has no focus widget.
    if (isVisible() || !QApplication::focusWidget())
        return;

    // In tip coordinates: a 100x20 cell with xoffset 3 gives corners (-4,-1) and (96,20).
    m_rectTitle = QRect(QPoint(-xoffset - 1, -1), QPoint(rectTitle.width() - xoffset - 1, rectTitle.height()));
    const QRect cellScreen(m_pParentWnd->mapToGlobal(rectTitle.topLeft()), rectTitle.size());
    m_strText = QStringLiteral(" ") + strTitle + QStringLiteral(" ");
    m_font = lpLogFont ? *lpLogFont : m_pParentWnd->font();
    const QFontMetrics fm(m_font);
    const int needed = fm.horizontalAdvance(m_strText);

    QRect display = cellScreen;
    display.setLeft(display.left() + xoffset);
    // E.g. a cell at screen x 200..299, xoffset 4 and needed 130: display runs 204..337, past 295,
    // so the tip shows; with needed 80 it ends at 287 and nothing shows.
    display.setWidth(needed + xoffset);
    // Only a text that does not fit its cell is shown.
    if (display.right() > cellScreen.right() - xoffset) {
        setGeometry(display.adjusted(0, 0, 2, 0));
        show();
        raise();
        // The grab makes moves outside the tip arrive here for the hover test.
        grabMouse();
    }
}

void CTitleTip::Hide()
{
    if (!m_pParentWnd)
        return;
    if (QWidget::mouseGrabber() == this)
        releaseMouse();
    hide();
}

bool CTitleTip::event(QEvent* e)
{
    // The tip goes when the application loses the keyboard focus.
    if (isVisible() && !QApplication::focusWidget()) {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::KeyPress:
        case QEvent::Paint:
            break;
        default:
            Hide();
            return true;
        }
    }
    return Wnd::event(e);
}

void CTitleTip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_font);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(rect().adjusted(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_strText);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CTitleTip::PassOn(QMouseEvent* e)
{
    const QPointF global = e->globalPosition();
    // Hiding first lets widgetAt find the window beneath rather than the tip; a hit on nothing or
    // on the tip falls back to the parent.
    Hide();
    QWidget* target = QApplication::widgetAt(global.toPoint());
    if (!target || target == this)
        target = m_pParentWnd;
    if (!target)
        return;
    const QPointF local = target->mapFromGlobal(global);
    // The event is posted with its position remapped into the target's coordinates.
    QCoreApplication::postEvent(target, new QMouseEvent(e->type(), local, global, e->button(), e->buttons(), e->modifiers()));
}

void CTitleTip::mouseMoveEvent(QMouseEvent* e)
{
    // Moves inside the hover area keep the tip up.
    if (m_rectHover.contains(e->globalPosition().toPoint()))
        return;
    PassOn(e);
}

void CTitleTip::mousePressEvent(QMouseEvent* e)
{
    PassOn(e);
    e->accept();
}

void CTitleTip::keyPressEvent(QKeyEvent* e)
{
    Hide();
    // The key goes to the parent with its key code, modifiers and text unchanged.
    if (m_pParentWnd)
        QCoreApplication::postEvent(m_pParentWnd, new QKeyEvent(e->type(), e->key(), e->modifiers(), e->text()));
}
