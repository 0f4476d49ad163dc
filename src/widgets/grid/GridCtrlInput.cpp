// The grid's focus cell, selection, mouse and keyboard, in-place editing and
// the notifications to its owner.
#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

#include "model/Globals.h"
#include "platform/gui/Dialog.h"
#include "widgets/grid/GridCtrl.h"
#include "widgets/grid/InPlaceEdit.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {

constexpr UINT VK_LBUTTON = 0x01;
// Timer id that OnTimer checks before running the auto-scroll step; any other id is ignored.
constexpr UINT kAutoScrollTimer = 513;

// Mouse modes.
enum {
    MOUSE_NOTHING = 0,
    MOUSE_SELECT_ALL = 1,
    MOUSE_SELECT_COL = 2,
    MOUSE_SELECT_ROW = 3,
    MOUSE_SELECT_CELLS = 4,
    MOUSE_OVER_ROW_DIVIDE = 6,
    MOUSE_SIZING_ROW = 7,
    MOUSE_OVER_COL_DIVIDE = 8,
    MOUSE_SIZING_COL = 9,
    // The next left-button release opens the in-place editor on the focus cell. A double click in
    // an editable grid sets this mode, and so does a right click on the focus cell.
    MOUSE_PREPARE_EDIT = 10,
    // Set on a left press on an already selected cell when drag and drop is allowed and the grid
    // had focus before the press. The release then clears the selection and the focus cell.
    MOUSE_PREPARE_DRAG = 11,
    MOUSE_DRAGGING = 12,
};

// Holds one runner shared by every grid, built on first use. While it is empty, OnRButtonDown
// shows the menu with QMenu::exec.
CGridCtrl::PopupMenuRunner& MenuRunnerRef()
{
    static CGridCtrl::PopupMenuRunner runner;
    return runner;
}

// Turns the Qt buttons and modifiers into the MK_ flag word that the On*Button handlers test for
// MK_SHIFT and MK_CONTROL.
UINT FlagsOf(const QMouseEvent* e) { return UINT(MouseKeyFlags(e)); }

// The focus cell painted as a selected cell. Its read-only and modified
// marks stay: a click must not make a read-only cell editable.
UINT SelectedLook(UINT state) { return GVIS_SELECTED | (state & (GVIS_READONLY | GVIS_MODIFIED)); }

// Returns true when some ancestor of the widget is a Dialog. The search starts at the parent, so
// the widget itself never counts, and a null widget gives false.
bool InsideDialog(const QWidget* w)
{
    for (const QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (dynamic_cast<const Dialog*>(p))
            return true;
    }
    return false;
}

} // namespace

// Replaces the runner for every grid at once. Passing an empty runner brings back the real
// QMenu::exec path.
void CGridCtrl::SetPopupMenuRunnerForTesting(PopupMenuRunner runner) { MenuRunnerRef() = std::move(runner); }

// ---- focus and selection ----

void CGridCtrl::SetFocusLook(const CCellRef& cell)
{
    // An editable grid adds the focus mark to the cell's current state. A non-editable grid
    // replaces the state with the selected look, keeping only READONLY and MODIFIED, so other bits
    // such as a drop highlight are cleared.
    if (m_bEditable)
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_FOCUSED);
    else
        SetItemState(cell.row, cell.col, SelectedLook(GetItemState(cell.row, cell.col)));
}

// Repaints the headings that mark a cell. With column set, it repaints the fixed-row cells above
// col; with rowToo set, the fixed-column cells left of row. DrawFixedCell draws these sunken when
// they share the focus cell's row or column.
void CGridCtrl::RedrawFixedOf(int row, int col, bool column, bool rowToo)
{
    if (column) {
        for (int r = 0; r < m_nFixedRows; ++r)
            RedrawCell(r, col);
    }
    if (rowToo) {
        for (int c = 0; c < m_nFixedCols; ++c)
            RedrawCell(row, c);
    }
}

CCellRef CGridCtrl::SetFocusCell(CCellRef cell)
{
    // Focusing the cell that already has focus only refreshes its look and headings. No LVN
    // notification is sent, and the returned previous cell is the cell itself.
    if (cell == m_idCurrentCell) {
        if (IsValid(cell)) {
            SetFocusLook(cell);
            RedrawCell(cell);
            RedrawFixedOf(cell.row, cell.col, true, true);
        }
        return m_idCurrentCell;
    }
    // m_idCurrentCell changes before any redraw. RedrawCell only queues a repaint, and painting
    // reads the new focus cell when it chooses sunken or raised headings.
    const CCellRef idPrev = m_idCurrentCell;
    m_idCurrentCell = cell;
    if (IsValid(idPrev)) {
        // The owner gets LVN_ITEMCHANGING for the old cell before its focus bit is cleared, then
        // LVN_ITEMCHANGED for the new cell after its look is set.
        NotifyParent(idPrev.row, idPrev.col, LVN_ITEMCHANGING);
        SetItemState(idPrev.row, idPrev.col, GetItemState(idPrev.row, idPrev.col) & ~GVIS_FOCUSED);
        RedrawCell(idPrev);
        // Only headings whose row or column changes are repainted. For example, moving from (3,2)
        // to (3,5) repaints the heading of column 2 but not the heading of row 3.
        RedrawFixedOf(idPrev.row, idPrev.col, idPrev.col != cell.col, idPrev.row != cell.row);
    }
    if (IsValid(m_idCurrentCell)) {
        SetFocusLook(m_idCurrentCell);
        RedrawCell(m_idCurrentCell);
        RedrawFixedOf(m_idCurrentCell.row, m_idCurrentCell.col, idPrev.col != m_idCurrentCell.col,
                      idPrev.row != m_idCurrentCell.row);
        NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, LVN_ITEMCHANGED);
    }
    // Returns the previous focus cell, which may be (-1,-1).
    return idPrev;
}

bool CGridCtrl::IsCellSelected(int nRow, int nCol) const
{
    return m_SelectedCellMap.count(CellKey(nRow, nCol)) > 0;
}

void CGridCtrl::SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, bool bForceRepaint)
{
    if (!m_bEnableSelection)
        return;
    // Widgets repaint in their paint event, so a forced repaint is an
    // invalidation that the event loop runs at once.
    const auto selected = m_SelectedCellMap;
    // Clears the selected bit of each cell in the old selection, walking a copy of the map. Cells
    // outside the new range are invalidated here; cells inside it are re-marked and invalidated by
    // the range loop below.
    for (const auto& [key, cell] : selected) {
        if (!IsValid(cell))
            continue;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) & ~GVIS_SELECTED);
        if (cell.row < nMinRow || cell.row > nMaxRow || cell.col < nMinCol || cell.col > nMaxCol)
            InvalidateCellRect(cell);
    }
    // Outside single-row mode, the selection saved at a Ctrl press is added back, so Ctrl+click
    // extends the selection instead of replacing it.
    if (!m_bSingleRowSelection) {
        for (const auto& [key, cell] : m_PrevSelectedCellMap) {
            if (!IsValid(cell))
                continue;
            SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_SELECTED);
            InvalidateCellRect(cell);
        }
    }
    // A range outside the grid or inverted, such as (-1,-1,-1,-1) from ResetSelectedRange, selects
    // nothing new. Only the restored Ctrl selection remains.
    if (nMinRow >= 0 && nMinCol >= 0 && nMaxRow >= 0 && nMaxCol >= 0 && nMaxRow < m_nRows && nMaxCol < m_nCols &&
        nMinRow <= nMaxRow && nMinCol <= nMaxCol) {
        for (int row = nMinRow; row <= nMaxRow; ++row) {
            for (int col = nMinCol; col <= nMaxCol; ++col) {
                const UINT state = GetItemState(row, col);
                if (state & GVIS_SELECTED)
                    continue;
                SetItemState(row, col, state | GVIS_SELECTED);
                InvalidateCellRect(CCellRef(row, col));
            }
        }
    }
    if (bForceRepaint)
        repaint();
}

void CGridCtrl::SetSelectedSpan(const CCellSpan& span, bool bForceRepaint)
{
    SetSelectedRange(span.minRow, span.minCol, span.maxRow, span.maxCol, bForceRepaint);
}

// Clears the selection first and then the focus cell. Afterwards no cell carries the selected or
// focus mark, and the owner has had LVN_ITEMCHANGING for the old focus cell.
void CGridCtrl::ResetSelectedRange()
{
    SetSelectedRange(-1, -1, -1, -1, false);
    SetFocusCell(CCellRef(-1, -1));
}

CCellSpan CGridCtrl::GetSelectedCellSpan() const
{
    // The span starts inverted, with the minimums at the grid size and the maximums at -1, so any
    // selected cell tightens it. With nothing selected it stays inverted, and IsValidSpan rejects
    // it.
    CCellSpan span(m_nRows, m_nCols, -1, -1);
    for (const auto& [key, cell] : m_SelectedCellMap) {
        span.minRow = std::min(span.minRow, cell.row);
        span.minCol = std::min(span.minCol, cell.col);
        span.maxRow = std::max(span.maxRow, cell.row);
        span.maxCol = std::max(span.maxCol, cell.col);
    }
    return span;
}

CCellSpan CGridCtrl::GetCellSpan() const { return CCellSpan(0, 0, m_nRows - 1, m_nCols - 1); }

void CGridCtrl::SelectAllCells()
{
    if (!m_bEnableSelection)
        return;
    // Selects only the non-fixed cells; heading cells never get the selected mark.
    SetSelectedRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

void CGridCtrl::SelectColumns(CCellRef currentCell)
{
    if (!m_bEnableSelection || !IsValid(currentCell) || currentCell.col < m_nFixedCols)
        return;
    // Selects every non-fixed row between the anchor column m_SelectionStartCell.col and the given
    // column, in either order. For example, anchor 5 and current 2 select columns 2 to 5.
    SetSelectedRange(m_nFixedRows, std::min(m_SelectionStartCell.col, currentCell.col), m_nRows - 1,
                     std::max(m_SelectionStartCell.col, currentCell.col));
}

void CGridCtrl::SelectRows(CCellRef currentCell)
{
    if (!m_bEnableSelection || !IsValid(currentCell) || currentCell.row < m_nFixedRows)
        return;
    // In list mode with single-row selection the anchor is ignored and only the current row is
    // selected.
    if (m_bListMode && m_bSingleRowSelection)
        SetSelectedRange(currentCell.row, m_nFixedCols, currentCell.row, m_nCols - 1);
    else
        SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row), m_nFixedCols,
                         std::max(m_SelectionStartCell.row, currentCell.row), m_nCols - 1);
}

void CGridCtrl::SelectCells(CCellRef currentCell)
{
    if (!m_bEnableSelection || !IsValid(currentCell) || currentCell.row < m_nFixedRows ||
        currentCell.col < m_nFixedCols)
        return;
    // Selects the rectangle with the anchor and the current cell as opposite corners, whichever
    // way the mouse or keys moved.
    SetSelectedRange(std::min(m_SelectionStartCell.row, currentCell.row), std::min(m_SelectionStartCell.col, currentCell.col),
                     std::max(m_SelectionStartCell.row, currentCell.row), std::max(m_SelectionStartCell.col, currentCell.col));
}

void CGridCtrl::OnSelecting(const CCellRef& currentCell)
{
    if (!m_bEnableSelection)
        return;
    // Dispatches on m_MouseMode, so callers must set the mode first. Any other mode selects
    // nothing.
    switch (m_MouseMode) {
    case MOUSE_SELECT_ALL: SelectAllCells(); break;
    case MOUSE_SELECT_COL: SelectColumns(currentCell); break;
    case MOUSE_SELECT_ROW: SelectRows(currentCell); break;
    case MOUSE_SELECT_CELLS: SelectCells(currentCell); break;
    default: break;
    }
}

CCellRef CGridCtrl::GetNextItem(CCellRef cell, int nFlags) const
{
    const unsigned stateBits = unsigned(nFlags) & (GVIS_DROPHILITED | GVIS_FOCUSED | GVIS_SELECTED | GVIS_READONLY | GVIS_MODIFIED);
    auto matches = [&](int row, int col) { return (GetItemState(row, col) & stateBits) != 0; };
    // With any of the three higher search bits set, the search runs forward in row-major order
    // from the cell after the given one, wrapping to the first non-fixed column on each new row.
    // With only the lower bit set, it walks up the same column. No match gives (-1,-1).
    if (nFlags & (0x200 | 0x400 | 0x800)) {
        int row = cell.row, col = cell.col + 1;
        // A start row of 0 or less begins at the first non-fixed row but keeps the column after
        // cell.col.
        if (row <= 0)
            row = m_nFixedRows;
        for (; row < m_nRows; ++row) {
            for (; col < m_nCols; ++col) {
                if (matches(row, col))
                    return CCellRef(row, col);
            }
            col = m_nFixedCols;
        }
    } else if (nFlags & 0x100) {
        for (int row = cell.row - 1; row >= m_nFixedRows; --row) {
            if (matches(row, cell.col))
                return CCellRef(row, cell.col);
        }
    }
    return CCellRef(-1, -1);
}

void CGridCtrl::OnFixedRowClick(CCellRef& cell)
{
    if (!IsValid(cell))
        return;
    // In list mode a heading click sorts instead of selecting. Clicking the sorted column again
    // flips the order; clicking another column sorts it ascending.
    if (m_bListMode) {
        if (!m_bSortOnClick)
            return;
        // The wait cursor is pushed before the sort and popped after the repaint request, so the
        // two calls must stay paired on every path.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (cell.col == m_SortColumn)
            m_bAscending = !m_bAscending;
        else {
            m_bAscending = true;
            m_SortColumn = cell.col;
        }
        SortTextItems(m_SortColumn, m_bAscending);
        Invalidate();
        QApplication::restoreOverrideCursor();
    } else if (cell.col < GetFixedColumnCount()) {
        m_MouseMode = MOUSE_SELECT_ALL;
        OnSelecting(cell);
    } else {
        m_MouseMode = MOUSE_SELECT_COL;
        OnSelecting(cell);
    }
}

void CGridCtrl::OnFixedColumnClick(CCellRef& cell)
{
    if (!IsValid(cell))
        return;
    // A row heading selects its row; the corner selects everything.
    m_MouseMode = cell.row < GetFixedRowCount() ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROW;
    OnSelecting(cell);
}

// ---- mouse ----

void CGridCtrl::OnLButtonDown(UINT nFlags, const QPoint& point)
{
    // Focus is read before the setFocus call below, so a drag is prepared only when the grid
    // already had focus before this press.
    const bool hadFocus = hasFocus();
    m_MouseMode = MOUSE_SELECT_ROW;
    m_LeftClickDownPoint = point;
    m_LeftClickDownCell = GetCellFromPoint(point);
    // The heading row takes no clicks; the row number column selects the row's name.
    if (m_LeftClickDownCell.row == 0)
        return;
    if (m_LeftClickDownCell.col == 0)
        m_LeftClickDownCell.col = 1;
    // A press outside any cell stops here. The press point and cell are already recorded for
    // OnLButtonUp.
    if (!IsValid(m_LeftClickDownCell))
        return;

    // With Shift the anchor stays at the current focus cell, so the new range extends from it.
    // Otherwise the clicked cell becomes the anchor.
    m_SelectionStartCell = (nFlags & MK_SHIFT) ? m_idCurrentCell : m_LeftClickDownCell;
    setFocus();

    // Clearing focus first makes SetFocusCell treat the clicked cell as new, so LVN_ITEMCHANGED is
    // sent even when the same cell is clicked again.
    SetFocusCell(CCellRef(-1, -1));
    SetFocusCell(m_LeftClickDownCell);
    // Replaces the state that SetFocusLook just set, so even in an editable grid the clicked cell
    // shows as selected rather than with the focus frame.
    SetItemState(m_LeftClickDownCell.row, m_LeftClickDownCell.col,
                 SelectedLook(GetItemState(m_LeftClickDownCell.row, m_LeftClickDownCell.col)));
    Invalidate();

    if (m_bAllowDragAndDrop && hadFocus && (GetItemState(m_LeftClickDownCell.row, m_LeftClickDownCell.col) & GVIS_SELECTED)) {
        m_MouseMode = MOUSE_PREPARE_DRAG;
        return;
    }
    // Qt grabs the mouse for the widget while the button is down.

    m_PrevSelectedCellMap.clear();
    // With Ctrl held, a copy of the current selection is kept, and SetSelectedRange adds it back
    // to every new range.
    if (nFlags & MK_CONTROL)
        m_PrevSelectedCellMap = m_SelectedCellMap;

    // A heading click sorts or selects through OnFixedRowClick. A press in the fixed columns below
    // the headings selects nothing more.
    if (m_LeftClickDownCell.row < GetFixedRowCount()) {
        OnFixedRowClick(m_LeftClickDownCell);
        return;
    }
    if (m_LeftClickDownCell.col < GetFixedColumnCount())
        return;
    m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
    OnSelecting(m_LeftClickDownCell);
}

void CGridCtrl::OnLButtonUp(UINT nFlags, const QPoint& point)
{
    // Stops the auto-scroll timer if one is running.
    if (m_nTimerID) {
        KillTimer(m_nTimerID);
        m_nTimerID = 0;
    }
    switch (m_MouseMode) {
    case MOUSE_PREPARE_EDIT:
        // A pending edit opens the editor on the focus cell, with VK_LBUTTON passed as the
        // starting key.
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, VK_LBUTTON);
        break;
    case MOUSE_PREPARE_DRAG:
        // A release without a drag clears the selection and the focus cell.
        ResetSelectedRange();
        break;
    case MOUSE_SIZING_COL:
        // A size is applied only if the mouse moved. The new width is the release x minus the
        // cell's left edge: a left edge at 100 and a release at 160 give 60. A cell scrolled off
        // the top or left has no origin, and the resize is dropped.
        if (point != m_LeftClickDownPoint) {
            QPoint start;
            if (!GetCellOrigin(m_LeftClickDownCell, &start))
                break;
            SetColumnWidth(m_LeftClickDownCell.col, point.x() - start.x());
            ResetScrollBars();
            Invalidate();
        }
        break;
    case MOUSE_SIZING_ROW:
        if (point != m_LeftClickDownPoint) {
            QPoint start;
            if (!GetCellOrigin(m_LeftClickDownCell, &start))
                break;
            SetRowHeight(m_LeftClickDownCell.row, point.y() - start.y());
            ResetScrollBars();
            Invalidate();
        }
        break;
    default: break;
    }
    // Every mode returns to idle here, before the owner is told about the click.
    m_MouseMode = MOUSE_NOTHING;
    unsetCursor();

    // The owner gets BN_CLICKED through PostMessage whenever the press landed on a valid cell,
    // whatever the mouse mode was.
    if (IsValid(m_LeftClickDownCell)) {
        if (Wnd* owner = GetParentWnd())
            owner->PostMessage(WM_COMMAND, MakeWParam(uint16_t(GetDlgCtrlID()), BN_CLICKED), LPARAM(this));
    }
}

void CGridCtrl::OnLButtonDblClk(UINT nFlags, const QPoint& point)
{
    const CCellRef cell = GetCellFromPoint(point);
    if (!IsValid(cell) || m_MouseMode != MOUSE_NOTHING)
        return;
    // In an editable grid a double click only arms MOUSE_PREPARE_EDIT on the clicked cell, clamped
    // to the non-fixed area. The editor opens on the release that follows.
    if (m_bEditable) {
        if (IsValid(m_LeftClickDownCell) && m_LeftClickDownCell.row >= m_nFixedRows &&
            m_LeftClickDownCell.col >= m_nFixedCols) {
            setFocus();
            SetFocusCell(CCellRef(std::max(cell.row, m_nFixedRows), std::max(cell.col, m_nFixedCols)));
            m_MouseMode = MOUSE_PREPARE_EDIT;
        }
        return;
    }
    if (cell.row >= m_nFixedRows && cell.col <= m_nFixedCols) {
        OnEditCell(cell.row, cell.col, VK_LBUTTON);
        m_idCurrentCell = m_LeftClickDownCell;
        NotifyParent(cell.row, cell.col, NM_DBLCLK);
    }
}

void CGridCtrl::OnRButtonDown(UINT nFlags, const QPoint& point)
{
    m_MouseMode = MOUSE_SELECT_ROW;
    m_LeftClickDownPoint = point;
    const CCellRef cell = GetCellFromPoint(point);
    m_LeftClickDownCell = cell;
    // Row 0 and points outside the cells get no selection and no menu.
    if (cell.row == 0 || !IsValid(cell))
        return;
    m_SelectionStartCell = (nFlags & MK_SHIFT) ? m_idCurrentCell : cell;
    setFocus();
    // Right-clicking the focus cell arms an edit. Any other cell is selected in the mode set
    // above, MOUSE_SELECT_ROW, so whole rows from the anchor to the clicked row are selected.
    if (cell == m_idCurrentCell) {
        m_MouseMode = MOUSE_PREPARE_EDIT;
    } else if (m_MouseMode != MOUSE_OVER_COL_DIVIDE && m_MouseMode != MOUSE_OVER_ROW_DIVIDE) {
        SetFocusCell(CCellRef(-1, -1));
        OnSelecting(cell);
    }

    const QPoint screenPos = QCursor::pos();
    m_RClickCell = cell;
    // The delete item's text is reset each time the menu opens, chosen by g_bChinese. The item is
    // found by its action data ID_PRESET_DELETE.
    const QString deleteText = g_bChinese ? QStringLiteral("删除 机器预置场景(&D)") : QStringLiteral("Delete Machine Preset(&D)");
    for (QAction* action : m_pMenu->actions()) {
        if (action->data().toInt() == ID_PRESET_DELETE)
            action->setText(deleteText);
    }
    int command = 0;
    // The ModalScope is held until the function returns, covering the menu run and the command
    // posted after it.
    const platform::ModalScope modal;
    // A test runner, when set, takes the place of QMenu::exec and returns a command id itself.
    // Otherwise the chosen action's data is the command. A command of 0 means nothing was chosen,
    // and nothing is posted.
    if (const PopupMenuRunner& runner = MenuRunnerRef()) {
        command = runner(*m_pMenu, screenPos);
    } else if (QAction* chosen = m_pMenu->exec(screenPos)) {
        command = chosen->data().toInt();
    }
    if (command != 0) {
        if (Wnd* owner = GetParentWnd())
            owner->PostMessage(WM_COMMAND, MakeWParam(uint16_t(command), 0), 0);
    }
}

void CGridCtrl::mousePressEvent(QMouseEvent* e)
{
    // Other buttons are accepted but do nothing.
    if (e->button() == Qt::LeftButton)
        OnLButtonDown(FlagsOf(e), e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        OnRButtonDown(FlagsOf(e), e->position().toPoint());
    e->accept();
}

void CGridCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonUp(FlagsOf(e), e->position().toPoint());
    e->accept();
}

void CGridCtrl::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClk(FlagsOf(e), e->position().toPoint());
    e->accept();
}

void CGridCtrl::mouseMoveEvent(QMouseEvent* e)
{
    // Moving the mouse does nothing: no drag selection, tip, drag start or sizing.
    m_LastMousePoint = e->position().toPoint();
    e->accept();
}

void CGridCtrl::OnTimer(UINT id)
{
    if (id == kAutoScrollTimer)
        OnTimerScroll();
}

void CGridCtrl::OnTimerScroll()
{
    // Each tick scrolls one step toward the cursor when it is outside the non-fixed area, then
    // extends the selection to the cell under a point clamped into the client area. For example, a
    // cursor below the bottom moves down one row and selects at y = client.bottom().
    QPoint pt = mapFromGlobal(QCursor::pos());
    const QRect client = GetClientRect();
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    if (pt.y() > client.bottom()) {
        OnKeyDown(VK_DOWN);
        pt = QPoint(std::clamp(pt.x(), client.left(), client.right()), client.bottom());
        OnSelecting(GetCellFromPoint(pt));
    } else if (pt.y() < fixedH) {
        OnKeyDown(VK_UP);
        pt = QPoint(std::clamp(pt.x(), client.left(), client.right()), fixedH + 1);
        OnSelecting(GetCellFromPoint(pt));
    }
    // The cursor is read again for the horizontal test after the vertical step has run.
    pt = mapFromGlobal(QCursor::pos());
    if (pt.x() > client.right()) {
        OnKeyDown(VK_RIGHT);
        pt = QPoint(client.right(), std::clamp(pt.y(), client.top(), client.bottom()));
        OnSelecting(GetCellFromPoint(pt));
    } else if (pt.x() < fixedW) {
        OnKeyDown(VK_LEFT);
        pt = QPoint(fixedW + 1, std::clamp(pt.y(), client.top(), client.bottom()));
        OnSelecting(GetCellFromPoint(pt));
    }
}

// ---- keyboard ----

platform::UINT CGridCtrl::OnGetDlgCode() const
{
    UINT code = 0x01 | 0x80; // arrows and characters
    // Tab is claimed only when m_bHandleTabKey is set and Ctrl is up, so Ctrl+Tab still moves
    // focus between widgets.
    if (m_bHandleTabKey && !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        code |= 0x02;
    return code;
}

bool CGridCtrl::focusNextPrevChild(bool next)
{
    if (m_bHandleTabKey && !(QGuiApplication::keyboardModifiers() & Qt::ControlModifier))
        return false; // Tab reaches keyPressEvent
    return Wnd::focusNextPrevChild(next);
}

void CGridCtrl::keyPressEvent(QKeyEvent* e)
{
    // The modifiers are stored because OnKeyDown and OnChar read m_modifiers, not the event.
    // Backtab is Shift+Tab, so Shift is forced on for it.
    m_modifiers = e->modifiers();
    if (e->key() == Qt::Key_Backtab)
        m_modifiers |= Qt::ShiftModifier;
    const bool ctrl = m_modifiers & Qt::ControlModifier;
    // Enter and Escape belong to the dialog the grid sits in.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Escape) && InsideDialog(this)) {
        e->ignore();
        return;
    }
    // Tab goes back to Qt's focus chain when the grid does not handle it or Ctrl is down.
    if ((e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) && (!m_bHandleTabKey || ctrl)) {
        e->ignore();
        return;
    }
    // One key press can yield both a virtual key and text. Both are delivered, OnKeyDown first, so
    // a typed letter both navigates and can open the editor.
    const UINT vk = VirtualKeyFromQt(e->key());
    if (vk)
        OnKeyDown(vk, 1, 0);
    const QString text = e->text();
    // X11 gives Delete the text DEL (0x7F): it is a key, never a character.
    if (!text.isEmpty() && !ctrl && text.at(0).unicode() != 0x7F)
        OnChar(text.at(0).unicode());
    e->accept();
}

void CGridCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Keys do nothing while there is no focus cell.
    if (!IsValid(m_idCurrentCell))
        return;
    CCellRef next = m_idCurrentCell;
    bool bChangeLine = false;
    const bool shift = m_modifiers & Qt::ShiftModifier;
    const bool ctrl = m_modifiers & Qt::ControlModifier;

    // Ctrl+A, C, V and X run their edit commands. The letter then reaches the switch below, where
    // the default case returns without moving the focus.
    if (ctrl) {
        switch (nChar) {
        case 'A': OnEditSelectAll(); break;
        case 'C': OnEditCopy(); break;
        case 'V': OnEditPaste(); break;
        case 'X': OnEditCut(); break;
        default: break;
        }
    }

    switch (nChar) {
    // Tab moves right, then to the next row's first non-fixed column, and from the last cell wraps
    // to row 1. Shift+Tab moves left and then up, but stops at the first non-fixed cell.
    case VK_TAB:
        if (shift) {
            if (next.col > m_nFixedCols)
                next.col--;
            else if (next.col == m_nFixedCols && next.row > m_nFixedRows) {
                next.row--;
                next.col = GetColumnCount() - 1;
                bChangeLine = true;
            } else
                return;
        } else {
            if (next.col < GetColumnCount() - 1)
                next.col++;
            else if (next.col == GetColumnCount() - 1 && next.row < GetRowCount() - 1) {
                next.row++;
                next.col = m_nFixedCols;
                bChangeLine = true;
            } else {
                next.row = 1;
                next.col = m_nFixedCols;
                bChangeLine = true;
            }
        }
        break;
    // Page Up moves the focus by as many rows as the view scrolled. For example, a top row going
    // from 10 to 2 gives d = -8, so row 15 becomes row 7. If nothing scrolled, the focus jumps to
    // the first non-fixed row.
    case VK_PRIOR: {
        const int oldTop = GetTopLeftCell().row;
        OnVScroll(SB_PAGEUP);
        const int d = GetTopLeftCell().row - oldTop;
        next.row = d == 0 ? m_nFixedRows : std::max(m_nFixedRows, next.row + d);
        break;
    }
    // Page Down works the same way downward; when the view cannot scroll, the focus jumps to the
    // last row.
    case VK_NEXT: {
        const int oldTop = GetTopLeftCell().row;
        OnVScroll(SB_PAGEDOWN);
        const int d = GetTopLeftCell().row - oldTop;
        next.row = d == 0 ? GetRowCount() - 1 : std::min(GetRowCount() - 1, next.row + d);
        break;
    }
    case VK_END:
        OnVScroll(SB_BOTTOM);
        next.row = GetRowCount() - 1;
        break;
    case VK_HOME:
        OnVScroll(SB_TOP);
        next.row = m_nFixedRows;
        break;
    case VK_LEFT:
        if (next.col > m_nFixedCols)
            next.col--;
        break;
    // Left and Right stop at the edges, but Up from the first non-fixed row wraps to the last row.
    case VK_UP:
        if (next.row > m_nFixedRows)
            next.row--;
        else
            next.row = GetRowCount() - 1;
        break;
    case VK_RIGHT:
        if (next.col < GetColumnCount() - 1)
            next.col++;
        break;
    // Down from the last row wraps to row 1.
    case VK_DOWN:
        if (next.row < GetRowCount() - 1)
            next.row++;
        else
            next.row = 1;
        break;
    // Delete empties a cell that is not read-only, marks it modified and sends LVN_DELETEITEM. The
    // focus does not move, so the check below returns.
    case VK_DELETE:
        if (!(GetItemState(m_idCurrentCell.row, m_idCurrentCell.col) & GVIS_READONLY)) {
            SetItemText(m_idCurrentCell.row, m_idCurrentCell.col, QString());
            SetModified(true, m_idCurrentCell.row, m_idCurrentCell.col);
            NotifyParent(m_idCurrentCell.row, m_idCurrentCell.col, LVN_DELETEITEM);
            RedrawCell(m_idCurrentCell);
        }
        break;
    default: return;
    }

    if (next == m_idCurrentCell)
        return;
    // With no mouse mode active, the move becomes a new selection anchored at the new cell: one
    // cell, or one row in list mode. The new cell is assigned directly, so unlike SetFocusCell no
    // LVN_ITEMCHANGED is sent and no focus mark is set. The mode is reset afterward.
    if (m_MouseMode == MOUSE_NOTHING) {
        m_PrevSelectedCellMap.clear();
        m_MouseMode = m_bListMode ? MOUSE_SELECT_ROW : MOUSE_SELECT_CELLS;
        m_SelectionStartCell = next;
        SetFocusCell(CCellRef(-1, -1));
        m_idCurrentCell = next;
        OnSelecting(next);
        m_MouseMode = MOUSE_NOTHING;
    }
    // A move within view needs no scrolling. Otherwise EnsureVisible scrolls, and one more line
    // step follows in the key's direction.
    if (IsCellVisible(next))
        return;
    EnsureVisible(next);
    switch (nChar) {
    case VK_LEFT: OnHScroll(SB_LINELEFT); break;
    case VK_RIGHT: OnHScroll(SB_LINERIGHT); break;
    case VK_UP: OnVScroll(SB_LINEUP); break;
    case VK_DOWN: OnVScroll(SB_LINEDOWN); break;
    // When Tab crosses a row, the view also moves one line vertically and jumps horizontally to
    // the far end: rightmost for Shift+Tab, leftmost for Tab.
    case VK_TAB:
        if (shift) {
            if (bChangeLine) {
                OnVScroll(SB_LINEUP);
                SetScrollPos32(SB_HORZ, m_nHScrollMax);
            } else
                OnHScroll(SB_LINELEFT);
        } else {
            if (bChangeLine) {
                OnVScroll(SB_LINEDOWN);
                SetScrollPos32(SB_HORZ, 0);
            } else
                OnHScroll(SB_LINERIGHT);
        }
        break;
    default: break;
    }
    Invalidate();
}

void CGridCtrl::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // Typing opens the editor on the focus cell with the character as its key. This is skipped
    // when Ctrl is down, when a mouse mode is active, or when the character is a Tab the grid
    // handles itself.
    if (!(m_modifiers & Qt::ControlModifier) && m_MouseMode == MOUSE_NOTHING && !(m_bHandleTabKey && nChar == VK_TAB))
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, nChar);
}

// ---- editing and notifications ----

LRESULT CGridCtrl::NotifyParent(int nRow, int nCol, int nMessage)
{
    Wnd* owner = GetParentWnd();
    // No notification is sent without an owner or while the grid is being destroyed; the result is
    // then 0.
    if (!owner || m_bDestroying)
        return 0;
    GRID_NOTIFY nm;
    nm.hdr.hwndFrom = this;
    nm.hdr.idFrom = uintptr_t(GetDlgCtrlID());
    nm.hdr.code = nMessage;
    nm.iRow = nRow;
    nm.iColumn = nCol;
    // The GRID_NOTIFY record is a local of this call, so it is valid only while SendMessage runs.
    // The owner's result is returned.
    return owner->SendMessage(WM_NOTIFY, WPARAM(GetDlgCtrlID()), LPARAM(&nm));
}

bool CGridCtrl::IsCellEditable(int nRow, int nCol) const
{
    // Read-only cells, and every cell of a non-editable grid, cannot be edited.
    return m_bEditable && !(GetItemState(nRow, nCol) & GVIS_READONLY);
}

void CGridCtrl::OnEditCell(int nRow, int nCol, UINT nChar)
{
    // Scrolls first so that a cell reached by keyboard is on screen before the visibility check.
    // An invalid cell, such as an edit request with no focus cell, returns without notifying
    // anyone.
    EnsureVisible(nRow, nCol);
    if (!IsValidCell(nRow, nCol) || !IsCellEditable(nRow, nCol) || !IsCellVisible(nRow, nCol))
        return;
    QRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return;
    // LVN_BEGINLABELEDIT goes to the owner before the editor is created.
    NotifyParent(nRow, nCol, LVN_BEGINLABELEDIT);
    const QString text = GetItemText(nRow, nCol);
    const UINT format = GetItemFormat(nRow, nCol);
    // The editor's alignment follows the cell's text format: right takes precedence over center,
    // and anything else is left.
    DWORD dwStyle = ES_LEFT;
    if (format & DT_RIGHT)
        dwStyle = ES_RIGHT;
    else if (format & DT_CENTER)
        dwStyle = ES_CENTER;
    // The returned widget is not kept here. The editor reports back through WM_NOTIFY
    // LVN_ENDLABELEDIT with id IDC_INPLACE_EDIT, which OnMessage routes to OnEndInPlaceEdit.
    CreateInPlaceEditControl(rect, dwStyle, IDC_INPLACE_EDIT, nRow, nCol, text, int(nChar));
}

QWidget* CGridCtrl::CreateInPlaceEditControl(const QRect& rect, DWORD dwStyle, int nID, int nRow, int nCol,
                                             const QString& szText, int nChar)
{
    return new CInPlaceEdit(this, rect, dwStyle, nID, nRow, nCol, szText, nChar);
}

void CGridCtrl::OnEndEditCell(int nRow, int nCol, const QString& str)
{
    // Only changed text marks the cell modified. Ending an edit with the same text leaves the
    // state alone.
    if (str != GetItemText(nRow, nCol)) {
        SetModified(true, nRow, nCol);
        SetItemText(nRow, nCol, str);
    }
}

void CGridCtrl::OnEndInPlaceEdit(const GRID_DISPINFO& info)
{
    const GRID_ITEM& item = info.item;
    OnEndEditCell(item.row, item.col, item.strText);
    InvalidateCellRect(CCellRef(item.row, item.col));
    NotifyParent(item.row, item.col, LVN_ENDLABELEDIT);
    // item.lParam carries the key that ended the edit. Tab and the keys coded from VK_PRIOR to
    // VK_DOWN move the focus and then reopen the editor on the new cell, so the user can keep
    // typing from cell to cell.
    const UINT key = UINT(item.lParam);
    if (key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN)) {
        // The key reached the grid through the editor rather than keyPressEvent, so the live
        // modifiers are read before OnKeyDown uses them.
        m_modifiers = QGuiApplication::keyboardModifiers();
        OnKeyDown(key, 1, 0);
        OnEditCell(m_idCurrentCell.row, m_idCurrentCell.col, key);
    }
}

void CGridCtrl::SetModified(bool bModified, int nRow, int nCol)
{
    // A row or column below 1 addresses the grid-wide flag. For example, SetModified(false, -1,
    // -1) clears the flag and then every cell's mark.
    if (nRow < 1 || nCol < 1) {
        m_bModified = bModified;
    } else if (bModified) {
        SetItemState(nRow, nCol, GetItemState(nRow, nCol) | GVIS_MODIFIED);
        m_bModified = true;
    } else {
        // Clearing one cell's mark leaves m_bModified as it was.
        SetItemState(nRow, nCol, GetItemState(nRow, nCol) & ~GVIS_MODIFIED);
    }
    // Whenever the grid-wide flag ends up false, every cell's mark is cleared, fixed cells
    // included.
    if (!m_bModified) {
        for (int row = 0; row < m_nRows; ++row) {
            for (int col = 0; col < m_nCols; ++col)
                SetItemState(row, col, GetItemState(row, col) & ~GVIS_MODIFIED);
        }
    }
}

bool CGridCtrl::GetModified(int nRow, int nCol) const
{
    if (nRow < 1 || nCol < 1)
        return m_bModified;
    return (GetItemState(nRow, nCol) & GVIS_MODIFIED) != 0;
}

LRESULT CGridCtrl::OnMessage(const Message& message)
{
    switch (message.msg) {
    case WM_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(message.lParam);
        // lParam is read first as an NMHDR to check the code and sender, then as the whole
        // GRID_DISPINFO. Only the in-place editor's end-edit notice is acted on.
        if (hdr && hdr->code == LVN_ENDLABELEDIT && hdr->idFrom == uintptr_t(IDC_INPLACE_EDIT))
            OnEndInPlaceEdit(*reinterpret_cast<const GRID_DISPINFO*>(message.lParam));
        return 0;
    }
    case WM_VSCROLL:
        // Scroll messages, including those posted by OnMouseWheelDelta, carry the SB_ code in
        // wParam.
        OnVScroll(int(message.wParam));
        return 0;
    case WM_HSCROLL:
        OnHScroll(int(message.wParam));
        return 0;
    default: return Wnd::OnMessage(message);
    }
}

bool CGridCtrl::event(QEvent* e) { return Wnd::event(e); }
