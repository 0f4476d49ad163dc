/*
 * Reports pointer moves over a button to its parent as WM_CONTROL_HOVER, skipping moves while
 * disabled and a point equal to the last one seen.
 */
#include "widgets/MoveNotifier.h"

#include <QMouseEvent>

#include "platform/UserMessages.h"
#include "platform/gui/Wnd.h"

void CMoveNotifier::OnMove(platform::Wnd& button, const QMouseEvent* event, QPoint pt)
{
    if (!m_bEnabled || (m_bHasLastPoint && pt == m_ptLast))
        return;
    m_bHasLastPoint = true;
    m_ptLast = pt;
    if (platform::Wnd* parent = button.GetParentWnd())
        parent->SendMessage(WM_CONTROL_HOVER, platform::MouseKeyFlags(event), button.GetDlgCtrlID());
}
