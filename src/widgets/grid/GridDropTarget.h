#pragma once
// The grid window's drop target: it watches drag events on the grid it was
// registered for and hands them to that grid, which decides the effect.
#include <QObject>
#include <QPoint>

#include "platform/gui/WinDefs.h"

class CGridCtrl;
class QMimeData;
class QWidget;

class CGridDropTarget : public QObject {
    Q_OBJECT
public:
    CGridDropTarget() = default;
    ~CGridDropTarget() override;

    // False when already registered or without a grid.
    bool Register(CGridCtrl* pGridCtrl);
    virtual void Revoke();
    bool IsRegistered() const { return m_bRegistered; }

    // Each names the window under the cursor; only the grid's own events
    // reach the grid, any other window gets no effect.
    virtual int OnDragEnter(QWidget* pWnd, const QMimeData* pDataObject, platform::DWORD dwKeyState, const QPoint& point);
    virtual int OnDragOver(QWidget* pWnd, const QMimeData* pDataObject, platform::DWORD dwKeyState, const QPoint& point);
    virtual bool OnDrop(QWidget* pWnd, const QMimeData* pDataObject, int dropEffect, const QPoint& point);
    virtual void OnDragLeave(QWidget* pWnd);
    virtual int OnDragScroll(QWidget* pWnd, platform::DWORD dwKeyState, const QPoint& point);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CGridCtrl* m_pGridCtrl = nullptr;
    bool m_bRegistered = false;
};
