/*
 * A line edit placed inside a CInPlaceList that passes edit-ending input to that owner. Ctrl with
 * a navigation key goes to OnKeyDown, and Tab, Enter and Escape are swallowed on press and sent to
 * OnKeyUp on release. Losing focus other than to the popup calls EndEdit, and the owner's m_bEnded
 * guard absorbs repeated end calls from these paths.
 */
#include "widgets/grid/InPlaceListEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include "platform/gui/Wnd.h"
#include "widgets/grid/InPlaceList.h"

using namespace platform;

CInPlaceListEdit::CInPlaceListEdit(CInPlaceList* owner) : QLineEdit(owner), m_pOwner(owner)
{
    SetControlId(this, 1001);
}

bool CInPlaceListEdit::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // As in the owner, Tab goes to keyPressEvent so it cannot move focus away first.
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            keyPressEvent(k);
            return true;
        }
    }
    return QLineEdit::event(e);
}

void CInPlaceListEdit::keyPressEvent(QKeyEvent* e)
{
    const int vk = int(VirtualKeyFromQt(e->key()));
    const bool nav = vk == int(VK_PRIOR) || vk == int(VK_NEXT) || (vk >= int(VK_LEFT) && vk <= int(VK_DOWN));
    // Plain arrows stay here to move the caret; only with Ctrl do they reach the owner.
    if (nav && (e->modifiers() & Qt::ControlModifier)) {
        m_pOwner->OnKeyDown(e->key(), e->modifiers());
        return;
    }
    // The ending keys act when released; their presses stay here.
    if (vk == int(VK_TAB) || vk == int(VK_RETURN) || vk == int(VK_ESCAPE)) {
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void CInPlaceListEdit::keyReleaseEvent(QKeyEvent* e)
{
    const int vk = int(VirtualKeyFromQt(e->key()));
    if (vk == int(VK_TAB) || vk == int(VK_RETURN) || vk == int(VK_ESCAPE)) {
        m_pOwner->OnKeyUp(e->key());
        return;
    }
    QLineEdit::keyReleaseEvent(e);
}

void CInPlaceListEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    // Focus passing to the owner's popup list keeps the edit open.
    if (e->reason() != Qt::PopupFocusReason)
        m_pOwner->EndEdit();
}
