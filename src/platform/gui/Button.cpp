/*
 * Implements a button widget whose behaviour follows the BS_ type in its style. A left mouse press
 * or the space bar sets m_pushed, and IsPushed combines it with m_mouseInside to give the sunken
 * look. A release over an enabled button runs AfterClick, which updates the check state of auto
 * types, emits clicked and sends BN_CLICKED to the parent. Group boxes take no mouse or space-bar
 * press.
 */
#include "platform/gui/Button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "platform/gui/Painting.h"

namespace platform {

Button::Button(QWidget* parent, int id, DWORD style) : Wnd(parent, id)
{
    SetStyle(style);
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_Hover, true);
}

void Button::SetCheck(int state)
{
    // Unchanged states return without a repaint; PaintSystemButton reads 0, 1 and 2 as unchecked,
    // checked and indeterminate.
    if (state == m_checkState)
        return;
    m_checkState = state;
    update();
}

void Button::SetTextColor(COLORREF color)
{
    m_hasTextColor = true;
    m_textColor = color;
    update();
}

void Button::Create(const QString& text, DWORD style, const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    SetDlgCtrlID(id);
    SetStyle(style);
    SetWindowText(text);
    setGeometry(rect);
    PreSubclassWindow();
    setVisible(style & WS_VISIBLE);
}

void Button::Click()
{
    if (!isEnabled())
        return;
    AfterClick();
}

void Button::AfterClick()
{
    const DWORD type = ButtonType();
    if (type == BS_AUTOCHECKBOX) {
        SetCheck(m_checkState ? 0 : 1);
    } else if (type == BS_AUTO3STATE) {
        // Three-state boxes cycle 0 → 1 → 2 → 0: from 2, (2 + 1) % 3 gives 0.
        SetCheck((m_checkState + 1) % 3);
    } else if (type == BS_AUTORADIOBUTTON) {
        // Uncheck the other auto radio buttons of the same group: the run of
        // siblings between WS_GROUP marks.
        if (QWidget* parent = parentWidget()) {
            const auto siblings = parent->findChildren<Button*>(QString(), Qt::FindDirectChildrenOnly);
            int start = 0;
            int self = int(siblings.indexOf(this));
            // Walks back from this button to the nearest sibling marked WS_GROUP, which opens the
            // group; with none, the group starts at the first sibling.
            for (int i = self; i >= 0; --i) {
                if (siblings[i]->GetStyle() & WS_GROUP) {
                    start = i;
                    break;
                }
            }
            // Walks forward until the next WS_GROUP mark, skipping the mark at start itself: with
            // siblings A (WS_GROUP), B, C (WS_GROUP), clicking B unchecks A and stops at C.
            for (int i = start; i < siblings.size(); ++i) {
                if (i > start && (siblings[i]->GetStyle() & WS_GROUP))
                    break;
                if (siblings[i] != this && siblings[i]->ButtonType() == BS_AUTORADIOBUTTON)
                    siblings[i]->SetCheck(0);
            }
        }
        SetCheck(1);
    }
    // Every type reaches here, push buttons too: the signal goes out before the parent gets
    // BN_CLICKED.
    emit clicked();
    SendCommandToParent(this, BN_CLICKED);
}

void Button::PaintSystemButton(QPainter& painter)
{
    const DWORD type = ButtonType();
    QStyleOptionButton option;
    option.initFrom(this);
    // "&" marks a mnemonic and goes; "&&" shows one "&".
    const QString raw = GetWindowText();
    // Each "&" skips to the next character, which is kept: "Save &As" shows "Save As", "&&" one
    // "&", and a trailing "&" is dropped.
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('&') && ++i >= raw.size())
            break;
        option.text += raw[i];
    }
    if (m_hasTextColor) {
        option.palette.setColor(QPalette::ButtonText, ToQColor(m_textColor));
        option.palette.setColor(QPalette::WindowText, ToQColor(m_textColor));
    }
    if (IsPushed())
        option.state |= QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    if (type == BS_GROUPBOX) {
        // The frame begins half a line down so its top edge runs through the title; the title's
        // rectangle, 2 pixels wider on each side, is filled with the window colour to cut the
        // frame behind the text.
        const QFontMetrics fm(font());
        const int top = fm.height() / 2;
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(rect().adjusted(0, top, -1, -1));
        const QString title = option.text;
        if (!title.isEmpty()) {
            const int w = fm.horizontalAdvance(title) + 4;
            const QRect titleRect(8, 0, w, fm.height());
            painter.fillRect(titleRect, palette().color(QPalette::Window));
            painter.setPen(m_hasTextColor ? ToQColor(m_textColor) : palette().color(QPalette::WindowText));
            painter.drawText(titleRect, Qt::AlignCenter, title);
        }
        return;
    }
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE) {
        option.state |= m_checkState == 1 ? QStyle::State_On : (m_checkState == 2 ? QStyle::State_NoChange : QStyle::State_Off);
        style()->drawControl(QStyle::CE_CheckBox, &option, &painter, this);
        return;
    }
    if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
        option.state |= m_checkState ? QStyle::State_On : QStyle::State_Off;
        style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);
        return;
    }
    if (type == BS_DEFPUSHBUTTON)
        option.features |= QStyleOptionButton::DefaultButton;
    style()->drawControl(QStyle::CE_PushButton, &option, &painter, this);
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (ButtonType() == BS_OWNERDRAW)
        DrawItem(painter);
    else
        PaintSystemButton(painter);
}

void Button::mousePressEvent(QMouseEvent* event)
{
    // A left press only marks the button pushed; the click waits for the release.
    if (event->button() != Qt::LeftButton || ButtonType() == BS_GROUPBOX) {
        Wnd::mousePressEvent(event);
        return;
    }
    m_pushed = true;
    m_mouseInside = true;
    if (focusPolicy() != Qt::NoFocus)
        setFocus(Qt::MouseFocusReason);
    update();
}

void Button::mouseMoveEvent(QMouseEvent* event)
{
    // While pushed, the look is repainted each time the pointer crosses the edge, so dragging off
    // shows the button raised again.
    if (m_pushed) {
        const bool inside = rect().contains(event->position().toPoint());
        if (inside != m_mouseInside) {
            m_mouseInside = inside;
            update();
        }
    }
    Wnd::mouseMoveEvent(event);
}

void Button::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_pushed) {
        Wnd::mouseReleaseEvent(event);
        return;
    }
    // The press state is cleared either way, but only a release inside an enabled button clicks;
    // releasing outside cancels.
    const bool inside = rect().contains(event->position().toPoint());
    m_pushed = false;
    m_mouseInside = false;
    update();
    if (inside && isEnabled())
        AfterClick();
}

void Button::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && ButtonType() != BS_GROUPBOX) {
        m_pushed = true;
        m_mouseInside = true;
        update();
        return;
    }
    Wnd::keyPressEvent(event);
}

void Button::keyReleaseEvent(QKeyEvent* event)
{
    // Needs m_pushed, so a release whose press went to another widget does not click.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat() && m_pushed) {
        m_pushed = false;
        m_mouseInside = false;
        update();
        if (isEnabled())
            AfterClick();
        return;
    }
    Wnd::keyReleaseEvent(event);
}

void Button::focusOutEvent(QFocusEvent* event)
{
    // Losing the focus cancels a space-bar press, but a mouse press keeps going while this button
    // still holds the mouse grab.
    if (m_pushed && QWidget::mouseGrabber() != this) {
        m_pushed = false;
        m_mouseInside = false;
        update();
    }
    Wnd::focusOutEvent(event);
}

} // namespace platform
