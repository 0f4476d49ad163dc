/*
 * Declares the grid as a platform::Wnd subclass whose cells live behind per-row CGridRow pointers,
 * with row heights and column widths in separate vectors and the selection in a map keyed by a
 * packed row/column number. Qt events come in through the protected overrides, while the public
 * On... handlers take Win32-style arguments, so callers and tests can drive the grid without real
 * input. Drawing goes through OnDraw into the virtual DrawCell and DrawFixedCell, which the
 * printing hooks reuse. A free function binds a grid to a control in a dialog template.
 */
#pragma once
// The program's own grid control: a table of text cells with fixed heading
// rows and columns, painted, scrolled and edited by itself. It keeps a focus
// cell and a selection, tells its owner what happens through WM_NOTIFY
// (GRID_NOTIFY records) and BN_CLICKED, edits cells in place, copies and
// pastes text, takes text drops, prints, reads and writes comma-separated
// text files and sorts rows. It also carries the presets popup menu.
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "platform/gui/Notify.h"
#include "platform/gui/Wnd.h"
#include "widgets/grid/CellRef.h"
#include "widgets/grid/CellSpan.h"
#include "widgets/grid/GridDefs.h"
#include "widgets/grid/GridDropTarget.h"
#include "widgets/grid/GridItem.h"
#include "widgets/grid/TitleTip.h"

// Forward declarations are enough because the Qt types below appear only as pointers, references
// or a unique_ptr in declarations.
class QMenu;
class QMimeData;
class QPainter;
class QPrinter;
class QScrollBar;

namespace platform {
// Forward-declared only for the Dialog reference that DDX_GridControl takes.
class Dialog;
}

// Presets popup menu commands (sent to the grid's parent as WM_COMMAND).
constexpr int ID_PRESET_SAVE_AS = 713;
constexpr int ID_PRESET_LOAD = 714;
constexpr int ID_PRESET_DELETE = 715;

// The COLORREF, UINT and LRESULT aliases let the members keep Win32-style signatures on top of the
// platform layer.
class CGridCtrl : public platform::Wnd {
    Q_OBJECT
public:
    using COLORREF = platform::COLORREF;
    using UINT = platform::UINT;
    using LRESULT = platform::LRESULT;

    // The defaults build an empty grid with no fixed heading rows or columns, and the Set...Count
    // methods can change the counts later.
    CGridCtrl(int nRows = 0, int nCols = 0, int nFixedRows = 0, int nFixedCols = 0);
    ~CGridCtrl() override;

    // Window. Create makes the grid a child of parent at rect; SubclassWindow
    // finishes a grid that a dialog has placed (see DDX_GridControl).
    bool Create(const QRect& rect, QWidget* parent, int id, platform::DWORD style = platform::WS_CHILD | platform::WS_VISIBLE);
    // Takes no arguments, so the place, rectangle and style must already be prepared, as
    // DDX_GridControl does.
    bool SubclassWindow();
    void PreSubclassWindow() override;

    // Counts and sizes.
    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    int GetFixedRowCount() const { return m_nFixedRows; }
    int GetFixedColumnCount() const { return m_nFixedCols; }
    // With no argument these setters use 10 rows, 10 columns, and one fixed row and column.
    bool SetRowCount(int nRows = 10);
    bool SetColumnCount(int nCols = 10);
    bool SetFixedRowCount(int nFixedRows = 1);
    bool SetFixedColumnCount(int nFixedCols = 1);
    int GetRowHeight(int nRow) const;
    bool SetRowHeight(int row, int height);
    int GetColumnWidth(int nCol) const;
    bool SetColumnWidth(int col, int width);
    int GetFixedRowHeight() const;
    int GetFixedColumnWidth() const;
    long GetVirtualWidth() const;
    long GetVirtualHeight() const;
    QSize GetTextExtent(const QString& str, bool bUseSelectedFont = true);

    // Colours and flags.
    void SetTextColour(COLORREF clr) { m_crTextColour = clr; }
    COLORREF GetTextColour() const { return m_crTextColour; }
    void SetTextBkColour(COLORREF clr) { m_crTextBkColour = clr; }
    COLORREF GetTextBkColour() const { return m_crTextBkColour; }
    void SetBkColour(COLORREF clr) { m_crBkColour = clr; }
    COLORREF GetBkColour() const { return m_crBkColour; }
    void SetFixedTextColour(COLORREF clr) { m_crFixedTextColour = clr; }
    COLORREF GetFixedTextColour() const { return m_crFixedTextColour; }
    void SetFixedBkColour(COLORREF clr) { m_crFixedBkColour = clr; }
    COLORREF GetFixedBkColour() const { return m_crFixedBkColour; }
    void SetGridLineColour(COLORREF clr) { m_crGridColour = clr; }
    COLORREF GetGridLineColour() const { return m_crGridColour; }
    void SetGridLines(int nWhichLines = GVL_BOTH) { m_nGridLines = nWhichLines; }
    int GetGridLines() const { return m_nGridLines; }
    void SetEditable(bool bEditable = true);
    // IsEditable and GetEditable both return m_bEditable, so either name can be used.
    bool IsEditable() const { return m_bEditable; }
    bool GetEditable() const { return m_bEditable; }
    void SetListMode(bool bEnableListMode = true) { m_bListMode = bEnableListMode; }
    bool GetListMode() const { return m_bListMode; }
    void SetSingleRowSelection(bool bSing = true) { m_bSingleRowSelection = bSing; }
    bool GetSingleRowSelection() const { return m_bSingleRowSelection; }
    void EnableSelection(bool bEnable = true);
    bool IsSelectable() const { return m_bEnableSelection; }
    void EnableDragAndDrop(bool bAllow = true) { m_bAllowDragAndDrop = bAllow; }
    bool GetDragAndDrop() const { return m_bAllowDragAndDrop; }
    void SetRowResize(bool bResize = true) { m_bAllowRowResize = bResize; }
    bool GetRowResize() const { return m_bAllowRowResize; }
    void SetColumnResize(bool bResize = true) { m_bAllowColumnResize = bResize; }
    bool GetColumnResize() const { return m_bAllowColumnResize; }
    void SetHeaderSort(bool bSortOnClick = true) { m_bSortOnClick = bSortOnClick; }
    bool GetHeaderSort() const { return m_bSortOnClick; }
    void SetHandleTabKey(bool bHandleTab = true) { m_bHandleTabKey = bHandleTab; }
    bool GetHandleTabKey() const { return m_bHandleTabKey; }
    void SetDoubleBuffering(bool bBuffer = true) { m_bDoubleBuffer = bBuffer; }
    bool GetDoubleBuffering() const { return m_bDoubleBuffer; }
    void EnableTitleTips(bool bEnable = true) { m_bTitleTips = bEnable; }
    bool GetTitleTips() const { return m_bTitleTips; }
    // Only the pointer is stored, so the caller keeps the vector and it must stay alive for as
    // long as the grid may draw images from it.
    void SetImageList(const std::vector<QPixmap>* pList) { m_pImageList = pList; }
    const std::vector<QPixmap>* GetImageList() const { return m_pImageList; }
    // bResetScrollBars defaults to false, so scroll ranges are only recomputed when the caller
    // asks for it.
    void SetRedraw(bool bAllowDraw, bool bResetScrollBars = false);
    // Returns m_nRowsPerWheelNotch, which starts at 3 until ReadWheelScrollLines changes it.
    int GetWheelScrollLines() const { return m_nRowsPerWheelNotch; }

    // The grid's font (what WM_SETFONT does): every cell takes it, the
    // margin and the default sizes follow it.
    void SetFont(const QFont& font, bool bRedraw = true);
    // Returns m_Font by value, so changing the copy does not change the grid, and SetFont is
    // needed for that.
    QFont GetFont() const { return m_Font; }

    // Cells and their attributes.
    CGridItem* GetCell(int nRow, int nCol) const;
    virtual bool SetItem(const GRID_ITEM* pItem);
    bool GetItem(GRID_ITEM* pItem);
    virtual bool SetItemText(int nRow, int nCol, const QString& str);
    virtual QString GetItemText(int nRow, int nCol);
    // The value is an intptr_t, so it can hold either a number or a pointer cast to an integer.
    bool SetItemData(int nRow, int nCol, intptr_t lParam);
    intptr_t GetItemData(int nRow, int nCol) const;
    bool SetItemImage(int nRow, int nCol, int iImage);
    int GetItemImage(int nRow, int nCol) const;
    bool SetItemState(int nRow, int nCol, UINT state);
    UINT GetItemState(int nRow, int nCol) const;
    bool SetItemFormat(int nRow, int nCol, UINT nFormat);
    UINT GetItemFormat(int nRow, int nCol) const;
    // With no colour given these setters store CLR_DEFAULT, which stands for the default colour
    // instead of a fixed one.
    bool SetItemBkColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemBkColour(int nRow, int nCol) const;
    bool SetItemFgColour(int nRow, int nCol, COLORREF cr = CLR_DEFAULT);
    COLORREF GetItemFgColour(int nRow, int nCol) const;
    bool SetItemFont(int nRow, int nCol, const QFont& lf);
    QFont GetItemFont(int nRow, int nCol) const;
    bool IsItemEditing(int nRow, int nCol) const;

    // Rows and columns.
    int InsertColumn(const QString& strHeading, UINT nFormat = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE,
                     int nColumn = -1);
    int InsertRow(const QString& strHeading, int nRow = -1);
    bool DeleteColumn(int nColumn);
    bool DeleteRow(int nRow);
    bool DeleteNonFixedRows();
    bool DeleteAllItems();

    // Layout (client pixels; cell rectangles are inclusive).
    CCellRef GetTopLeftCell() const;
    // pRect is an optional output, and the nullptr default skips it.
    CCellSpan GetVisibleCellSpan(QRect* pRect = nullptr) const;
    CCellSpan GetUnobstructedCellSpan() const;
    bool GetCellOrigin(int nRow, int nCol, QPoint* p) const;
    // The CCellRef overloads here and below only forward to the row/column forms, so a subclass
    // changes behaviour in those forms.
    bool GetCellOrigin(const CCellRef& cell, QPoint* p) const { return GetCellOrigin(cell.row, cell.col, p); }
    bool GetCellRect(int nRow, int nCol, QRect* pRect) const;
    bool GetCellRect(const CCellRef& cell, QRect* pRect) const { return GetCellRect(cell.row, cell.col, pRect); }
    bool GetCellSpanRect(const CCellSpan& span, QRect* pRect) const;
    bool GetTextRect(int nRow, int nCol, QRect* pRect) const;
    CCellRef GetCellFromPoint(const QPoint& point, bool bAllowFixedCellCheck = true) const;
    bool IsCellVisible(int nRow, int nCol) const;
    bool IsCellVisible(const CCellRef& cell) const { return IsCellVisible(cell.row, cell.col); }
    bool IsCellFixed(int nRow, int nCol) const;
    bool IsValidCell(int nRow, int nCol) const;
    // IsValid is just the CCellRef spelling of IsValidCell.
    bool IsValid(const CCellRef& cell) const { return IsValidCell(cell.row, cell.col); }
    bool IsValidSpan(const CCellSpan& span) const;
    bool IsCellEditable(int nRow, int nCol) const;
    bool IsCellEditable(const CCellRef& cell) const { return IsCellEditable(cell.row, cell.col); }
    void EnsureVisible(int nRow, int nCol);
    void EnsureVisible(const CCellRef& cell) { EnsureVisible(cell.row, cell.col); }
    // The client area without the scroll bars.
    QRect GetClientRect() const;

    // Scrolling (positions are pixel offsets into the non-fixed area).
    void ResetScrollBars();
    int GetScrollPos32(int nBar, bool bGetTrackPos = false) const;
    bool SetScrollPos32(int nBar, int nPos, bool bRedraw = true);
    // SB_HORZ gives the horizontal maximum, and any other bar value gives the vertical one.
    int GetScrollMax(int nBar) const { return nBar == platform::SB_HORZ ? m_nHScrollMax : m_nVScrollMax; }
    QScrollBar* ScrollBar(int nBar) const;
    void OnHScroll(int nSBCode);
    void OnVScroll(int nSBCode);
    void OnMouseWheelDelta(int zDelta);

    // Redrawing.
    bool RedrawCell(int nRow, int nCol, QPainter* pDC = nullptr);
    bool RedrawCell(const CCellRef& cell, QPainter* pDC = nullptr) { return RedrawCell(cell.row, cell.col, pDC); }
    bool RedrawRow(int row);
    bool RedrawColumn(int col);
    bool InvalidateCellRect(const CCellRef& cell);
    bool InvalidateCellSpan(const CCellSpan& span);

    // Sizing.
    bool AutoSizeColumn(int nCol);
    bool AutoSizeRow(int nRow);
    void AutoSizeColumns();
    void AutoSizeRows();
    void AutoSize();
    void ExpandColumnsToFit();
    void ExpandRowsToFit();
    void ExpandToFit();
    virtual QSize GetCellExtent(int nRow, int nCol);

    // Focus and selection.
    CCellRef GetFocusCell() const { return m_idCurrentCell; }
    // Takes the cell by value and returns a CCellRef, and SetFocusCellRC only wraps it for
    // row/column arguments.
    CCellRef SetFocusCell(CCellRef cell);
    CCellRef SetFocusCellRC(int nRow, int nCol) { return SetFocusCell(CCellRef(nRow, nCol)); }
    void SetSelectedRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, bool bForceRepaint = false);
    void SetSelectedSpan(const CCellSpan& span, bool bForceRepaint = false);
    void ResetSelectedRange();
    CCellSpan GetSelectedCellSpan() const;
    CCellSpan GetCellSpan() const;
    // Counts entries in m_SelectedCellMap, one per selected cell, so selecting a 3-row by 4-column
    // block gives 12.
    int GetSelectedCount() const { return int(m_SelectedCellMap.size()); }
    bool IsCellSelected(int nRow, int nCol) const;
    void SelectAllCells();
    void SelectColumns(CCellRef currentCell);
    void SelectRows(CCellRef currentCell);
    void SelectCells(CCellRef currentCell);
    void OnSelecting(const CCellRef& currentCell);
    CCellRef GetRClickCell() const { return m_RClickCell; }
    CCellRef GetNextItem(CCellRef cell, int nFlags) const;
    // Returns m_MouseMode as a plain int, which starts at 0.
    int GetMouseMode() const { return m_MouseMode; }
    UINT OnGetDlgCode() const;

    // Editing and notifications.
    LRESULT NotifyParent(int nRow, int nCol, int nMessage);
    // The -1 defaults for nRow and nCol are what a call uses when no cell is given.
    void SetModified(bool bModified = true, int nRow = -1, int nCol = -1);
    bool GetModified(int nRow = -1, int nCol = -1) const;

    // Clipboard.
    virtual void ClearSelectedText();
    // The unique_ptr hands the caller ownership of the mime data it gets back.
    virtual std::unique_ptr<QMimeData> CopySelection();
    virtual bool PasteText(CCellRef cell, const QMimeData* pDataObject);
    virtual void OnEditCut();
    virtual void OnEditCopy();
    virtual void OnEditPaste();
    virtual void OnEditSelectAll();
    bool CanEditCopy() const;
    bool CanEditCut() const;
    bool CanEditPaste() const;
    // Checks only m_bEnableSelection and not whether the grid has any cells.
    bool CanEditSelectAll() const { return m_bEnableSelection; }

    // Drag and drop (called by the drop target).
    int OnDragEnter(const QMimeData* pDataObject, UINT dwKeyState, const QPoint& point);
    int OnDragOver(const QMimeData* pDataObject, UINT dwKeyState, const QPoint& point);
    void OnDragLeave();
    bool OnDrop(const QMimeData* pDataObject, int dropEffect, const QPoint& point);
    void StartDrag();
    virtual QPixmap CreateDragImage(QPoint* pHotSpot);
    // Both accessors return references to members, so they stay valid only while the grid exists.
    CGridDropTarget& GetDropTarget() { return m_DropTarget; }
    CTitleTip& GetTitleTip() { return m_TitleTip; }

    // Printing to the printer given, or to one the user picks (false when
    // the user cancels or a page fails).
    bool Print(QPrinter* printer = nullptr);
    // Comma-separated text file.
    bool Save(const QString& filename);
    bool Load(const QString& filename);

    // Sorting.
    bool SortTextItems(int nCol, bool bAscending);
    // The low and high forms limit the sort to that band of rows, and the two-argument forms take
    // no bounds.
    bool SortTextItems(int nCol, bool bAscending, int low, int high);
    using PFNLVCOMPARE = std::function<int(intptr_t, intptr_t, intptr_t)>;
    // PFNLVCOMPARE is a std::function, so capturing lambdas work as comparers. data defaults to 0
    // when left out.
    bool SortItems(PFNLVCOMPARE pfnCompare, int nCol, bool bAscending, intptr_t data = 0);
    bool SortItems(PFNLVCOMPARE pfnCompare, int nCol, bool bAscending, intptr_t data, int low, int high);
    // Replaces the cell object at that position with pCell.
    bool SetCell(int nRow, int nCol, CGridItem* pCell);
    // m_SortColumn is -1 until a sort has recorded a column.
    int GetSortColumn() const { return m_SortColumn; }
    bool GetSortAscending() const { return m_bAscending; }

    // The presets popup menu. Tests replace the way it is run: the runner
    // returns the chosen command (0 for none).
    QMenu* GetPopupMenu() const { return m_pMenu; }
    using PopupMenuRunner = std::function<int(QMenu& menu, const QPoint& screenPos)>;
    // Static, so one runner is shared by every grid in the process until it is replaced.
    static void SetPopupMenuRunnerForTesting(PopupMenuRunner runner);

    // Message-style entry points (what the window's events call).
    void OnLButtonDown(UINT nFlags, const QPoint& point);
    void OnLButtonUp(UINT nFlags, const QPoint& point);
    void OnLButtonDblClk(UINT nFlags, const QPoint& point);
    void OnRButtonDown(UINT nFlags, const QPoint& point);
    // nRepCnt defaults to 1 and nFlags to 0, so tests can send a single key with only the
    // character.
    void OnKeyDown(UINT nChar, UINT nRepCnt = 1, UINT nFlags = 0);
    void OnChar(UINT nChar, UINT nRepCnt = 1, UINT nFlags = 0);
    void OnSysColorChange();
    void OnSettingChange();

    // Painting entry point; painting goes into any painter (screen or printer).
    virtual void OnDraw(QPainter& dc);

protected:
    // rect is passed by value, so an override may shrink or move it freely without touching the
    // caller's rectangle.
    virtual bool DrawFixedCell(QPainter& dc, int nRow, int nCol, QRect rect, bool bEraseBk = false);
    virtual bool DrawCell(QPainter& dc, int nRow, int nCol, QRect rect, bool bEraseBk = false);
    // CreateCell and EmptyCell are virtual so a subclass can provide its own CGridItem kind and
    // its own way to clear one.
    virtual CGridItem* CreateCell(int nRow, int nCol);
    virtual void EmptyCell(CGridItem* pCell, int nRow, int nCol);
    virtual void OnFixedColumnClick(CCellRef& cell);
    virtual void OnFixedRowClick(CCellRef& cell);
    virtual void OnEndEditCell(int nRow, int nCol, const QString& str);
    virtual void OnEditCell(int nRow, int nCol, UINT nChar);
    // nChar is an int here, while OnEditCell receives the character as a UINT.
    virtual QWidget* CreateInPlaceEditControl(const QRect& rect, platform::DWORD dwStyle, int nID, int nRow, int nCol,
                                              const QString& szText, int nChar);
    // These printing hooks all take the painter and the printer, and OnPrint and the header and
    // footer hooks also take a page number.
    virtual void OnBeginPrinting(QPainter& dc, QPrinter& printer);
    virtual void OnPrint(QPainter& dc, QPrinter& printer, int page);
    virtual void OnEndPrinting(QPainter& dc, QPrinter& printer);
    virtual void PrintHeadingRows(QPainter& dc, const QRect& draw);
    virtual void PrintHeader(QPainter& dc, const QRect& draw, int page);
    virtual void PrintFooter(QPainter& dc, const QRect& draw, int page);

    // OnMessage overrides the platform layer's message handling, next to the Qt event overrides
    // that follow.
    LRESULT OnMessage(const platform::Message& message) override;
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool focusNextPrevChild(bool next) override;

private:
    // The drop target is a friend, so it can reach the private members.
    friend class CGridDropTarget;
    void OnSetFont(const QFont& font);
    void OnEndInPlaceEdit(const GRID_DISPINFO& info);
    void OnTimerScroll();
    void OnTimer(UINT id) override;
    void EraseBackground(QPainter& dc);
    void ScrollAction(int bar, int action);
    void PlaceScrollBars();
    void ReadWheelScrollLines();
    void SetFocusLook(const CCellRef& cell);
    void RedrawFixedOf(int row, int col, bool column, bool rowToo);
    QColor SysColor(int which) const;
    bool IsPrinting() const { return m_bPrinting; }
    int FixedFontWeightExtent() const;
    // Puts the column in the high 16 bits and the row in the low 16, for example row 3 and column
    // 2 give (2 << 16) | 3 = 131075. Keys stay distinct only while both numbers fit in 0 to 65535.
    // Because the maps are ordered by this key, walking a selection goes column by column, with
    // rows rising inside each column.
    static uint32_t CellKey(int row, int col) { return (uint32_t(col) << 16) | (uint32_t(row) & 0xFFFF); }

    // Settings.
    COLORREF m_crTextColour, m_crTextBkColour, m_crBkColour, m_crFixedTextColour, m_crFixedBkColour, m_crGridColour;
    // Unlike most fields below, these colours have no initializers, so they hold only what the
    // constructor or later code gives them.
    COLORREF m_crWindowText, m_crWindowColour, m_cr3DFace, m_crShadow;
    int m_nGridLines = GVL_BOTH;
    bool m_bEditable = true;
    bool m_bModified = false;
    bool m_bAllowDragAndDrop = false;
    bool m_bListMode = false;
    bool m_bSingleRowSelection = false;
    bool m_bAllowDraw = true;
    bool m_bEnableSelection = true;
    bool m_bSortOnClick = true;
    bool m_bHandleTabKey = true;
    bool m_bDoubleBuffer = true;
    bool m_bTitleTips = true;
    // A raw pointer that starts as nullptr, reached from outside through GetPopupMenu.
    QMenu* m_pMenu = nullptr;
    int m_nRows = 0, m_nFixedRows = 0, m_nCols = 0, m_nFixedCols = 0;
    // The entries are UINT, while GetRowHeight, GetColumnWidth and their setters use int.
    std::vector<UINT> m_arRowHeights, m_arColWidths;
    int m_nMargin = 0;
    // Starting defaults of 30 and 10, before any font is set.
    int m_nDefCellWidth = 30;
    int m_nDefCellHeight = 10;
    // Upper limits of the two scroll ranges, read back through GetScrollMax.
    int m_nVScrollMax = 0, m_nHScrollMax = 0;
    QFont m_Font;
    // Kept apart from m_Font, so the font used for printing does not disturb the screen font.
    QFont m_PrinterFont;
    const std::vector<QPixmap>* m_pImageList = nullptr;
    // Raw CGridRow pointers, one element per entry of the vector.
    std::vector<CGridRow*> m_RowData;
    int m_MouseMode = 0;
    QPoint m_LeftClickDownPoint, m_LastMousePoint;
    CCellRef m_LeftClickDownCell, m_SelectionStartCell, m_RClickCell, m_idCurrentCell;
    UINT m_nTimerID = 0;
    int m_nTimerInterval = 25;
    int m_nResizeCaptureRange = 3;
    bool m_bAllowRowResize = true, m_bAllowColumnResize = true;
    int m_nRowsPerWheelNotch = 3;
    // Both maps use CellKey as the key and keep the CCellRef, so the row and column can be read
    // back without unpacking the key. The second map holds an earlier selection next to the
    // current one.
    std::map<uint32_t, CCellRef> m_SelectedCellMap, m_PrevSelectedCellMap;
    CTitleTip m_TitleTip;
    CCellRef m_LastDragOverCell;
    CGridDropTarget m_DropTarget;
    QSize m_CharSize;
    int m_nPageHeight = 0;
    // Page sizes used for printing, alongside m_nPageHeight and m_nLastPage.
    QSize m_LogicalPageSize, m_PaperSize;
    int m_nLastPage = 0;
    bool m_bAscending = true;
    // -1 means no column has been recorded as sorted yet.
    int m_SortColumn = -1;

    bool m_bPrinting = false;
    bool m_bSubclassed = false;
    // Qt keyboard modifiers kept as a member, so methods that take only a UINT flag word can still
    // read them.
    Qt::KeyboardModifiers m_modifiers;
    QScrollBar* m_pHScroll = nullptr;
    QScrollBar* m_pVScroll = nullptr;
    // m_bSettingFont, m_bInternalScroll and m_bDestroying all start false and mark work that is
    // under way.
    bool m_bSettingFont = false;
    bool m_bInternalScroll = false;
    bool m_bDestroying = false;
};

// Binds the dialog's template control with that id to the grid (the grid
// takes the control's place, rectangle and style). False when the dialog has
// no such control or the grid is placed already in another dialog.
bool DDX_GridControl(platform::Dialog& dlg, int nIDC, CGridCtrl& rControl);
