#pragma once
// The borderless topmost window of a drop list: it holds one CDropListBox,
// opens at a screen rectangle its owner computes, and turns a row chosen with
// the mouse over the window (or with a key while the mouse is over it) into
// WM_COMBO_ITEM_CHOSEN (row, 0) sent to its owner. A choice made with the
// mouse elsewhere is abandoned: the list goes back to its last selection.
#include <functional>

#include "platform/gui/Wnd.h"

class CDropListBox;

class CDropListWnd : public platform::Wnd {
    Q_OBJECT
public:
    CDropListWnd();
    ~CDropListWnd() override;

    // Creates the window as the owner's popup with its list box; false when
    // there is no owner.
    bool Create(platform::Wnd* owner, int id = 0);
    CDropListBox* GetListBox() const { return m_pListBox; }
    platform::Wnd* GetOwner() const { return m_pOwner; }
    // Set while the window is shown.
    bool IsShown() const { return m_bShown; }
    // Moves and sizes the window in screen coordinates.
    void MoveToScreenRect(const QRect& rect, bool repaint);
    QRect GetScreenRect() const { return geometry(); }

    // Where the mouse cursor is, in screen coordinates. Tests may replace it.
    static QPoint CursorPos();
    static void SetCursorPosForTesting(std::function<QPoint()> source);

protected:
    bool OnCommand(int id, int code, QWidget* control) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    platform::Wnd* m_pOwner = nullptr;
    bool m_bShown = false;
    CDropListBox* m_pListBox = nullptr;
};
