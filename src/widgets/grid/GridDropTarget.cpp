/*
 * Passes Qt drag-and-drop events on one grid to the grid's own drag handlers. Register turns on
 * drops for the grid and installs this object as its event filter. Revoke removes the filter, and
 * the destructor calls Revoke. eventFilter turns each drag event's modifiers and buttons into MK_
 * key-state bits and sends it through the virtual On* methods, which pass on only the registered
 * grid's events. It then accepts or refuses the Qt event according to the effect they return.
 */
#include "widgets/grid/GridDropTarget.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>

#include "widgets/grid/GridCtrl.h"

using namespace platform;

namespace {

// Turns the event's Qt modifiers and mouse buttons into the MK_ bits the grid's drag handlers
// take; Control held with the left button gives MK_CONTROL | MK_LBUTTON.
DWORD KeyState(const QDropEvent* e)
{
    DWORD state = 0;
    if (e->modifiers() & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (e->modifiers() & Qt::ShiftModifier)
        state |= MK_SHIFT;
    if (e->buttons() & Qt::LeftButton)
        state |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton)
        state |= MK_RBUTTON;
    return state;
}

// Accepts the drag with the effect the grid chose, or refuses it.
void Answer(QDropEvent* e, int effect)
{
    if (effect == DROPEFFECT_NONE) {
        e->ignore();
        return;
    }
    e->setDropAction(effect == DROPEFFECT_COPY ? Qt::CopyAction : Qt::MoveAction);
    e->accept();
}

} // namespace

CGridDropTarget::~CGridDropTarget() { Revoke(); }

bool CGridDropTarget::Register(CGridCtrl* pGridCtrl)
{
    // A second Register is refused while registered, so the filter is never installed twice.
    if (m_bRegistered || !pGridCtrl)
        return false;
    m_pGridCtrl = pGridCtrl;
    m_pGridCtrl->setAcceptDrops(true);
    m_pGridCtrl->installEventFilter(this);
    m_bRegistered = true;
    return true;
}

void CGridDropTarget::Revoke()
{
    if (m_bRegistered && m_pGridCtrl)
        m_pGridCtrl->removeEventFilter(this);
    // Cleared even when there is no grid, so a later Register can succeed again.
    m_bRegistered = false;
}

int CGridDropTarget::OnDragEnter(QWidget* pWnd, const QMimeData* pDataObject, DWORD dwKeyState, const QPoint& point)
{
#ifndef NDEBUG
    qDebug("In CGridDropTarget::OnDragEnter");
#endif
    if (!m_pGridCtrl || pWnd != m_pGridCtrl)
        return DROPEFFECT_NONE;
    return m_pGridCtrl->OnDragEnter(pDataObject, dwKeyState, point);
}

int CGridDropTarget::OnDragOver(QWidget* pWnd, const QMimeData* pDataObject, DWORD dwKeyState, const QPoint& point)
{
    if (!m_pGridCtrl || pWnd != m_pGridCtrl)
        return DROPEFFECT_NONE;
    return m_pGridCtrl->OnDragOver(pDataObject, dwKeyState, point);
}

bool CGridDropTarget::OnDrop(QWidget* pWnd, const QMimeData* pDataObject, int dropEffect, const QPoint& point)
{
#ifndef NDEBUG
    qDebug("In CGridDropTarget::OnDrop");
#endif
    if (!m_pGridCtrl || pWnd != m_pGridCtrl)
        return false;
    return m_pGridCtrl->OnDrop(pDataObject, dropEffect, point);
}

void CGridDropTarget::OnDragLeave(QWidget* pWnd)
{
#ifndef NDEBUG
    qDebug("In CGridDropTarget::OnDragLeave");
#endif
    if (m_pGridCtrl && pWnd == m_pGridCtrl)
        m_pGridCtrl->OnDragLeave();
}

int CGridDropTarget::OnDragScroll(QWidget* pWnd, DWORD dwKeyState, const QPoint& point)
{
    // The grid is never scrolled by a drag.
    if (!m_pGridCtrl || pWnd != m_pGridCtrl)
        return DROPEFFECT_NONE;
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

bool CGridDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    auto* wnd = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        // Returning true stops the event here, so the grid widget's own Qt drag handlers never
        // run; Answer turns the returned effect into accept or ignore.
        Answer(e, OnDragEnter(wnd, e->mimeData(), KeyState(e), e->position().toPoint()));
        return true;
    }
    case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        Answer(e, OnDragOver(wnd, e->mimeData(), KeyState(e), e->position().toPoint()));
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave(wnd);
        return true;
    case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // The effect comes from the Control key at drop time, not from what OnDragOver last
        // returned; a false result from OnDrop refuses the drop.
        const int effect = (KeyState(e) & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
        if (OnDrop(wnd, e->mimeData(), effect, e->position().toPoint()))
            Answer(e, effect);
        else
            e->ignore();
        return true;
    }
    default: return QObject::eventFilter(watched, event);
    }
}
