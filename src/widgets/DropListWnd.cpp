/*
 * Hosts one CDropListBox in a frameless popup of its owner. Create must run first, and the list
 * box is kept filling the window. The list box's LBN_SELCHANGE reaches OnCommand, which hides the
 * window. It then sends WM_COMBO_ITEM_CHOSEN to the owner if the cursor was inside, or else puts
 * the list back to its last selection. One static cursor source, shared by all windows, decides
 * "inside".
 */
#include "widgets/DropListWnd.h"

#include <QCursor>
#include <QMouseEvent>

#include "platform/UserMessages.h"
#include "widgets/DropListBox.h"

using namespace platform;

namespace {
// An empty function means the real cursor position is used.
std::function<QPoint()>& CursorSource()
{
    static std::function<QPoint()> source;
    return source;
}
} // namespace

CDropListWnd::CDropListWnd() : Wnd(nullptr) {}

CDropListWnd::~CDropListWnd() = default;

bool CDropListWnd::Create(Wnd* owner, int id)
{
    if (!owner)
        return false;
    m_pOwner = owner;
    // As a Qt popup it receives presses made outside it, which mousePressEvent uses to close it.
    setParent(owner, Qt::Popup | Qt::FramelessWindowHint);
    SetDlgCtrlID(id);
    SetStyle(WS_VISIBLE);
    m_pListBox = new CDropListBox(this);
    m_pListBox->setGeometry(rect());
    setFocusProxy(m_pListBox);
    return true;
}

void CDropListWnd::MoveToScreenRect(const QRect& rect, bool repaint)
{
    setGeometry(rect);
    if (repaint)
        update();
}

QPoint CDropListWnd::CursorPos()
{
    if (CursorSource())
        return CursorSource()();
    return QCursor::pos();
}

void CDropListWnd::SetCursorPosForTesting(std::function<QPoint()> source) { CursorSource() = std::move(source); }

bool CDropListWnd::OnCommand(int id, int code, QWidget*)
{
    if (id != CDropListBox::kControlId || code != LBN_SELCHANGE || !m_pListBox)
        return false;
    const DropListItem* record = m_pListBox->CurrentRecord();
    // A separator row leaves the list open and is not reported.
    if (record && record->bSeparator)
        return true;
    // The rectangle is read before hiding, and the owner gets the row synchronously through
    // SendMessage. A key pressed with the cursor outside the window also restores the last
    // selection.
    const QRect where = geometry();
    hide();
    if (where.contains(CursorPos())) {
        if (m_pOwner)
            m_pOwner->SendMessage(WM_COMBO_ITEM_CHOSEN, WPARAM(m_pListBox->GetCurSel()), 0);
    } else {
        m_pListBox->SetCurSel(m_pListBox->GetLastSel());
    }
    return true;
}

void CDropListWnd::resizeEvent(QResizeEvent* event)
{
    if (m_pListBox) {
        m_pListBox->setGeometry(rect());
        m_pListBox->update();
    }
    Wnd::resizeEvent(event);
}

void CDropListWnd::showEvent(QShowEvent* event)
{
    m_bShown = true;
    if (m_pListBox)
        m_pListBox->setFocus(Qt::PopupFocusReason);
    Wnd::showEvent(event);
}

void CDropListWnd::hideEvent(QHideEvent* event)
{
    m_bShown = false;
    Wnd::hideEvent(event);
}

void CDropListWnd::mousePressEvent(QMouseEvent* event)
{
    // A press outside the open list closes it. A press on the owner button
    // only closes it (it is not replayed to the button, which would reopen
    // the list); a press anywhere else reaches its target as well.
    const QPoint global = event->globalPosition().toPoint();
    if (!rect().contains(event->position().toPoint())) {
        const bool onOwner = m_pOwner && m_pOwner->rect().contains(m_pOwner->mapFromGlobal(global));
        setAttribute(Qt::WA_NoMouseReplay, onOwner);
        hide();
        return;
    }
    Wnd::mousePressEvent(event);
}
