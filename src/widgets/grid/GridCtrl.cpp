// The grid's data model: settings, cells, rows and columns, attributes,
// fonts and colours, creation and destruction.
#include "widgets/grid/GridCtrl.h"

#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>

#include "model/Globals.h"
#include "platform/SettingsStore.h"
#include "platform/gui/Dialog.h"

using namespace platform;

namespace {

// System colour indices the grid reads.
enum SysColour { kWindowText, kWindow, k3DFace, k3DShadow, k3DHighlight, k3DDkShadow, kHighlight, kHighlightText };

} // namespace

// Maps the grid's colour indices to the application palette's active colours. Any index not listed
// yields the highlighted-text colour.
QColor CGridCtrl::SysColor(int which) const
{
    const QPalette pal = QApplication::palette();
    switch (which) {
    case kWindowText: return pal.color(QPalette::Active, QPalette::WindowText);
    case kWindow: return pal.color(QPalette::Active, QPalette::Base);
    case k3DFace: return pal.color(QPalette::Active, QPalette::Button);
    case k3DShadow: return pal.color(QPalette::Active, QPalette::Dark);
    case k3DHighlight: return pal.color(QPalette::Active, QPalette::Light);
    case k3DDkShadow: return pal.color(QPalette::Active, QPalette::Shadow);
    case kHighlight: return pal.color(QPalette::Active, QPalette::Highlight);
    default: return pal.color(QPalette::Active, QPalette::HighlightedText);
    }
}

CGridCtrl::CGridCtrl(int nRows, int nCols, int nFixedRows, int nFixedCols) : Wnd(nullptr)
{
    // Qt has no separate OLE initialisation: clipboard and drag and drop are
    // always available, so the grid has nothing to set up or tear down for them.
    m_crWindowText = FromQColor(SysColor(kWindowText));
    m_crWindowColour = FromQColor(SysColor(kWindow));
    m_cr3DFace = FromQColor(SysColor(k3DFace));
    m_crShadow = FromQColor(SysColor(k3DShadow));
    // The grid line colour is a fixed light grey, not a palette colour.
    m_crGridColour = RGB(192, 192, 192);
    ReadWheelScrollLines();

    // The application font is the starting font. OnSetFont derives the margin and default cell
    // sizes from it when PreSubclassWindow runs.
    m_Font = QApplication::font();
    setFont(m_Font);

    // The scroll bars are child widgets created hidden and without focus. Their actions reach
    // ScrollAction tagged with the bar's axis.
    m_pHScroll = new QScrollBar(Qt::Horizontal, this);
    m_pVScroll = new QScrollBar(Qt::Vertical, this);
    m_pHScroll->hide();
    m_pVScroll->hide();
    m_pHScroll->setFocusPolicy(Qt::NoFocus);
    m_pVScroll->setFocusPolicy(Qt::NoFocus);
    connect(m_pHScroll, &QScrollBar::actionTriggered, this, [this](int action) { ScrollAction(SB_HORZ, action); });
    connect(m_pVScroll, &QScrollBar::actionTriggered, this, [this](int action) { ScrollAction(SB_VERT, action); });

    // The plain counts are set before the fixed counts. SetFixedRowCount and SetFixedColumnCount
    // grow the grid when the fixed count is larger.
    SetRowCount(nRows);
    SetColumnCount(nCols);
    SetFixedRowCount(nFixedRows);
    SetFixedColumnCount(nFixedCols);

    // The cell colours start as the system colours just read. OnSysColorChange later replaces only
    // those that still equal them.
    m_crTextColour = m_crWindowText;
    m_crTextBkColour = m_crWindowColour;
    m_crBkColour = m_crShadow;
    m_crFixedTextColour = m_crWindowText;
    m_crFixedBkColour = m_cr3DFace;
    m_SelectedCellMap.clear();
    m_PrevSelectedCellMap.clear();

    // The language of the menu is fixed for the grid's life.
    m_pMenu = new QMenu(this);
    const bool cn = g_bChinese != 0;
    m_pMenu->addAction(cn ? QStringLiteral("加载 机器预置场景(&E)") : QStringLiteral("Load Machine Preset(&E)"))->setData(ID_PRESET_LOAD);
    m_pMenu->addAction(cn ? QStringLiteral("另存为 机器预置场景(&I)") : QStringLiteral("Save As Machine Preset(&I)"))
        ->setData(ID_PRESET_SAVE_AS);
    m_pMenu->addAction(QString())->setData(ID_PRESET_DELETE);

    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
}

CGridCtrl::~CGridCtrl()
{
    m_bDestroying = true; // the owner hears nothing from a grid going away
    delete m_pMenu;
    m_pMenu = nullptr;
    // Deleting the items empties every cell through EmptyCell, which clears selection state,
    // before the drop target is revoked.
    DeleteAllItems();
    m_DropTarget.Revoke();
}

void CGridCtrl::ReadWheelScrollLines()
{
    // The desktop's wheel setting; 3 lines when it is not set or not a number.
    bool ok = false;
    // Only the first 128 characters are parsed, after surrounding spaces are trimmed. A stored "5"
    // gives 5 rows per notch.
    const int lines = SettingsStore::GetString(QStringLiteral("Control Panel\\Desktop"), QStringLiteral("WheelScrollLines"))
                          .left(128)
                          .trimmed()
                          .toInt(&ok);
    m_nRowsPerWheelNotch = ok ? lines : 3;
}

bool CGridCtrl::Create(const QRect& rect, QWidget* parent, int id, DWORD style)
{
    setParent(parent);
    SetDlgCtrlID(id);
    SetStyle(style);
    setGeometry(rect);
    // This must run before the size arrays are refilled, because it sets the default height and
    // width they are filled with. Heights and widths set earlier are replaced.
    PreSubclassWindow(); // the font's margin and default sizes
    m_arRowHeights.assign(size_t(m_nRows), UINT(m_nDefCellHeight));
    m_arColWidths.assign(size_t(m_nCols), UINT(m_nDefCellWidth));
    SubclassWindow();
    if (style & WS_VISIBLE)
        show();
    return true;
}

bool CGridCtrl::SubclassWindow()
{
    // Repeat calls return at once, so the drop target and title tip are set up only on the first
    // call.
    if (m_bSubclassed)
        return true;
    m_bSubclassed = true;
    m_DropTarget.Register(this);
    // The title-tip window is created only when title tips are on and none exists yet.
    if (m_bTitleTips && !m_TitleTip.HasWindow())
        m_TitleTip.Create(this);
    ResetScrollBars();
    return true;
}

void CGridCtrl::PreSubclassWindow()
{
    OnSetFont(m_Font);
    ResetScrollBars();
}

bool DDX_GridControl(Dialog& dlg, int nIDC, CGridCtrl& rControl)
{
    // A grid already on this dialog needs nothing, and one parented elsewhere is refused.
    // Otherwise the dialog binds it by id, and the grid is subclassed and shown even when no
    // control with that id was found.
    if (rControl.parentWidget() == &dlg)
        return true;
    if (rControl.parentWidget() && rControl.parentWidget() != &dlg)
        return false;
    const bool found = dlg.BindControl(nIDC, rControl);
    rControl.SubclassWindow();
    rControl.show();
    return found;
}

int CGridCtrl::GetRowHeight(int nRow) const
{
    // -1 marks an index outside the grid. GetColumnWidth below follows the same rule.
    if (nRow < 0 || nRow >= m_nRows)
        return -1;
    return int(m_arRowHeights[size_t(nRow)]);
}

int CGridCtrl::GetColumnWidth(int nCol) const
{
    if (nCol < 0 || nCol >= m_nCols)
        return -1;
    return int(m_arColWidths[size_t(nCol)]);
}

bool CGridCtrl::SetRowHeight(int nRow, int height)
{
    // Negative sizes are refused, while 0 is allowed. Nothing repaints here.
    if (nRow < 0 || nRow >= m_nRows || height < 0)
        return false;
    m_arRowHeights[size_t(nRow)] = UINT(height);
    return true;
}

bool CGridCtrl::SetColumnWidth(int nCol, int width)
{
    if (nCol < 0 || nCol >= m_nCols || width < 0)
        return false;
    m_arColWidths[size_t(nCol)] = UINT(width);
    return true;
}

int CGridCtrl::GetFixedRowHeight() const
{
    int h = 0;
    // Sum of the fixed rows' heights: two fixed rows of 20 give 40.
    for (int i = 0; i < m_nFixedRows; ++i)
        h += GetRowHeight(i);
    return h;
}

int CGridCtrl::GetFixedColumnWidth() const
{
    int w = 0;
    for (int i = 0; i < m_nFixedCols; ++i)
        w += GetColumnWidth(i);
    return w;
}

long CGridCtrl::GetVirtualWidth() const
{
    // Sums every column width, fixed columns included.
    long w = 0;
    for (UINT v : m_arColWidths)
        w += long(v);
    return w;
}

long CGridCtrl::GetVirtualHeight() const
{
    long h = 0;
    for (UINT v : m_arRowHeights)
        h += long(v);
    return h;
}

bool CGridCtrl::SetRowCount(int nRows)
{
    if (nRows < 0)
        return false;
    if (nRows == m_nRows)
        return true;
    // Shrinking below the fixed count lowers the fixed count with it.
    if (nRows < m_nFixedRows)
        m_nFixedRows = nRows;
    // A focus cell in a row about to go is cleared before any row is freed.
    if (m_idCurrentCell.row >= nRows)
        SetFocusCell(CCellRef(-1, -1));

    const int addedRows = nRows - m_nRows;
    if (addedRows < 0) {
        // Cells of the removed rows are emptied, which drops them from the selection map, and then
        // freed together with their row.
        for (int row = nRows; row < m_nRows; ++row) {
            CGridRow* pRow = m_RowData[size_t(row)];
            if (pRow) {
                for (int col = 0; col < int(pRow->size()); ++col) {
                    if (CGridItem* pCell = (*pRow)[size_t(col)]) {
                        EmptyCell(pCell, row, col);
                        delete pCell;
                    }
                }
                delete pRow;
            }
        }
    }
    const int oldRows = m_nRows;
    m_nRows = nRows;
    // New slots start null and with zero height, and the loop below fills them.
    m_RowData.resize(size_t(nRows), nullptr);
    m_arRowHeights.resize(size_t(nRows), 0);
    if (addedRows > 0) {
        for (int row = oldRows; row < nRows; ++row) {
            m_arRowHeights[size_t(row)] = UINT(m_nDefCellHeight);
            // m_nRows is already raised and each row is stored before the next is built, so
            // CreateCell can copy the number format from the cell above.
            auto* pRow = new CGridRow(size_t(m_nCols), nullptr);
            m_RowData[size_t(row)] = pRow;
            for (int col = 0; col < m_nCols; ++col)
                (*pRow)[size_t(col)] = CreateCell(row, col);
        }
    }
    // While SetRedraw has drawing off, the scroll bars and repaint are skipped until drawing is
    // allowed again.
    if (m_bAllowDraw) {
        ResetScrollBars();
        Invalidate();
    }
    return true;
}

bool CGridCtrl::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return false;
    if (nCols == m_nCols)
        return true;
    if (nCols < m_nFixedCols)
        m_nFixedCols = nCols;
    // A focus cell in a column about to go is cleared before any cell is freed.
    if (m_idCurrentCell.col >= nCols)
        SetFocusCell(CCellRef(-1, -1));

    const int addedCols = nCols - m_nCols;
    if (addedCols < 0) {
        for (int row = 0; row < m_nRows; ++row) {
            CGridRow* pRow = m_RowData[size_t(row)];
            if (!pRow)
                continue;
            // Cells of the removed columns are emptied and freed before the loop below shortens
            // each row vector.
            for (int col = nCols; col < int(pRow->size()); ++col) {
                if (CGridItem* pCell = (*pRow)[size_t(col)]) {
                    EmptyCell(pCell, row, col);
                    delete pCell;
                }
            }
        }
    }
    const int oldCols = m_nCols;
    m_nCols = nCols;
    m_arColWidths.resize(size_t(nCols), 0);
    // Each row vector takes the new length. Growth adds null slots that the next loop fills with
    // new cells.
    for (int row = 0; row < m_nRows; ++row) {
        if (CGridRow* pRow = m_RowData[size_t(row)])
            pRow->resize(size_t(nCols), nullptr);
    }
    if (addedCols > 0) {
        for (int col = oldCols; col < nCols; ++col)
            m_arColWidths[size_t(col)] = UINT(m_nDefCellWidth);
        for (int row = 0; row < m_nRows; ++row) {
            if (CGridRow* pRow = m_RowData[size_t(row)]) {
                for (int col = oldCols; col < nCols; ++col)
                    (*pRow)[size_t(col)] = CreateCell(row, col);
            }
        }
    }
    if (m_bAllowDraw) {
        ResetScrollBars();
        Invalidate();
    }
    return true;
}

bool CGridCtrl::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return false;
    // A fixed count above the row count first grows the grid to it. SetFixedRowCount(3) on a 1-row
    // grid makes 3 rows, all fixed.
    if (nFixedRows > GetRowCount() && !SetRowCount(nFixedRows))
        return false;
    // The focus cell is cleared when it would fall inside the fixed area, and also when there is
    // none (row -1).
    if (m_idCurrentCell.row < nFixedRows)
        SetFocusCell(CCellRef(-1, -1));
    m_nFixedRows = nFixedRows;
    if (m_bAllowDraw)
        Invalidate();
    return true;
}

bool CGridCtrl::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return false;
    if (nFixedCols > GetColumnCount() && !SetColumnCount(nFixedCols))
        return false;
    if (m_idCurrentCell.col < nFixedCols)
        SetFocusCell(CCellRef(-1, -1));
    m_nFixedCols = nFixedCols;
    if (m_bAllowDraw)
        Invalidate();
    return true;
}

CGridItem* CGridCtrl::CreateCell(int nRow, int nCol)
{
    auto* pCell = new CGridItem;
    // A cell below another copies that cell's format, while row 0 takes the default. Every new
    // cell gets the grid font.
    if (nRow > 0 && nCol >= 0 && nCol < m_nCols) {
        if (const CGridItem* above = GetCell(nRow - 1, nCol))
            pCell->nFormat = above->nFormat;
    }
    pCell->lfFont = m_Font;
    return pCell;
}

void CGridCtrl::EmptyCell(CGridItem* pCell, int nRow, int nCol)
{
    // State is cleared through SetItemState so the selection map drops the cell before the caller
    // deletes it.
    SetItemState(nRow, nCol, 0);
    pCell->szText.clear();
}

CGridItem* CGridCtrl::GetCell(int nRow, int nCol) const
{
    // The bounds are checked against the counts and against the row's own length, so a missing or
    // short row gives null rather than reading past its end.
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols)
        return nullptr;
    const CGridRow* pRow = m_RowData[size_t(nRow)];
    if (!pRow || nCol >= int(pRow->size()))
        return nullptr;
    return (*pRow)[size_t(nCol)];
}

// Only the fields named in the mask are copied, and a null item or a cell outside the grid changes
// nothing. State written here goes straight to the cell. SetItemState is the path that also
// updates the selection map.
bool CGridCtrl::SetItem(const GRID_ITEM* pItem)
{
    if (!pItem)
        return false;
    CGridItem* pCell = GetCell(pItem->row, pItem->col);
    if (!pCell)
        return false;
    if (pItem->mask & GVIF_TEXT)
        pCell->szText = pItem->strText;
    if (pItem->mask & GVIF_PARAM)
        pCell->lParam = pItem->lParam;
    if (pItem->mask & GVIF_IMAGE)
        pCell->iImage = pItem->iImage;
    if (pItem->mask & GVIF_STATE)
        pCell->state = pItem->nState;
    if (pItem->mask & GVIF_FORMAT)
        pCell->nFormat = pItem->nFormat;
    if (pItem->mask & GVIF_BKCLR)
        pCell->crBkClr = pItem->crBkClr;
    if (pItem->mask & GVIF_FGCLR)
        pCell->crFgClr = pItem->crFgClr;
    if (pItem->mask & GVIF_FONT)
        pCell->lfFont = pItem->lfFont;
    return true;
}

bool CGridCtrl::GetItem(GRID_ITEM* pItem)
{
    if (!pItem)
        return false;
    const CGridItem* pCell = GetCell(pItem->row, pItem->col);
    if (!pCell)
        return false;
    // The text comes through GetItemText, while the other masked fields are read straight from the
    // cell.
    if (pItem->mask & GVIF_TEXT)
        pItem->strText = GetItemText(pItem->row, pItem->col);
    if (pItem->mask & GVIF_PARAM)
        pItem->lParam = pCell->lParam;
    if (pItem->mask & GVIF_IMAGE)
        pItem->iImage = pCell->iImage;
    if (pItem->mask & GVIF_STATE)
        pItem->nState = pCell->state;
    if (pItem->mask & GVIF_FORMAT)
        pItem->nFormat = pCell->nFormat;
    if (pItem->mask & GVIF_BKCLR)
        pItem->crBkClr = pCell->crBkClr;
    if (pItem->mask & GVIF_FGCLR)
        pItem->crFgClr = pCell->crFgClr;
    if (pItem->mask & GVIF_FONT)
        pItem->lfFont = pCell->lfFont;
    return true;
}

bool CGridCtrl::SetItemText(int nRow, int nCol, const QString& str)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->szText = str;
    // Only the text setter repaints. The other per-cell setters below leave repainting to the
    // caller.
    Invalidate();
    return true;
}

QString CGridCtrl::GetItemText(int nRow, int nCol)
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    // A cell outside the grid reads as empty text. The getters below give -1 for the image, 0 for
    // state, format and colours, and the grid font for the font.
    return pCell ? pCell->szText : QString();
}

bool CGridCtrl::SetItemData(int nRow, int nCol, intptr_t lParam)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->lParam = lParam;
    return true;
}

intptr_t CGridCtrl::GetItemData(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->lParam : 0;
}

bool CGridCtrl::SetItemImage(int nRow, int nCol, int iImage)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->iImage = iImage;
    return true;
}

int CGridCtrl::GetItemImage(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->iImage : -1;
}

bool CGridCtrl::SetItemState(int nRow, int nCol, UINT state)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    // The selection map changes only when the selected bit flips. Setting the bit adds the cell
    // and clearing it removes the cell, while repeating either leaves the map alone.
    const uint32_t key = CellKey(nRow, nCol);
    if ((pCell->state & GVIS_SELECTED) && !(state & GVIS_SELECTED))
        m_SelectedCellMap.erase(key);
    else if (!(pCell->state & GVIS_SELECTED) && (state & GVIS_SELECTED))
        m_SelectedCellMap[key] = CCellRef(nRow, nCol);
    pCell->state = state;
    return true;
}

platform::UINT CGridCtrl::GetItemState(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->state : 0;
}

bool CGridCtrl::SetItemFormat(int nRow, int nCol, UINT nFormat)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->nFormat = nFormat;
    return true;
}

platform::UINT CGridCtrl::GetItemFormat(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->nFormat : 0;
}

bool CGridCtrl::SetItemBkColour(int nRow, int nCol, COLORREF cr)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->crBkClr = cr;
    return true;
}

platform::COLORREF CGridCtrl::GetItemBkColour(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->crBkClr : 0;
}

bool CGridCtrl::SetItemFgColour(int nRow, int nCol, COLORREF cr)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->crFgClr = cr;
    return true;
}

platform::COLORREF CGridCtrl::GetItemFgColour(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->crFgClr : 0;
}

bool CGridCtrl::SetItemFont(int nRow, int nCol, const QFont& lf)
{
    CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;
    pCell->lfFont = lf;
    return true;
}

QFont CGridCtrl::GetItemFont(int nRow, int nCol) const
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    return pCell ? pCell->lfFont : m_Font;
}

bool CGridCtrl::IsItemEditing(int nRow, int nCol) const
{
    // A cell counts as being edited when a child widget with the in-place edit id carries matching
    // gridRow and gridCol properties.
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w && ControlId(w) == IDC_INPLACE_EDIT && w->property("gridRow").toInt() == nRow &&
            w->property("gridCol").toInt() == nCol)
            return true;
    }
    return false;
}

void CGridCtrl::SetEditable(bool bEditable)
{
    m_bEditable = bEditable;
    // SetFocusCell is called with the unchanged cell, so focus handling runs again under the new
    // flag.
    SetFocusCell(m_idCurrentCell);
}

void CGridCtrl::EnableSelection(bool bEnable)
{
    // The selection is reset both before and after the flag changes.
    ResetSelectedRange();
    m_bEnableSelection = bEnable;
    ResetSelectedRange();
}

void CGridCtrl::SetRedraw(bool bAllowDraw, bool bResetScrollBars)
{
    // Turning drawing back on queues a repaint. Turning it off only stops the count setters from
    // resetting scroll bars and repainting.
    if (bAllowDraw && !m_bAllowDraw)
        Invalidate();
    m_bAllowDraw = bAllowDraw;
    if (bResetScrollBars)
        ResetScrollBars();
}

int CGridCtrl::InsertColumn(const QString& strHeading, UINT nFormat, int nColumn)
{
    // A non-negative index must name an existing column, and the new column goes before it. A
    // negative index appends.
    if (nColumn >= 0 && nColumn >= m_nCols)
        return -1;
    ResetSelectedRange();
    // A grid with no rows gets one, so the heading has a row 0 to go in.
    if (m_nRows < 1)
        SetRowCount(1);
    if (nColumn < 0) {
        nColumn = m_nCols;
        m_arColWidths.push_back(0);
        for (int row = 0; row < m_nRows; ++row) {
            CGridRow* pRow = m_RowData[size_t(row)];
            if (!pRow)
                return -1;
            pRow->push_back(CreateCell(row, nColumn));
        }
    } else {
        m_arColWidths.insert(m_arColWidths.begin() + nColumn, 0);
        for (int row = 0; row < m_nRows; ++row) {
            CGridRow* pRow = m_RowData[size_t(row)];
            if (!pRow)
                return -1;
            pRow->insert(pRow->begin() + nColumn, CreateCell(row, nColumn));
        }
    }
    // The count is raised only after every row holds the new cell, and before SetItemText, whose
    // bounds check needs the new count.
    ++m_nCols;
    SetItemText(0, nColumn, strHeading);
    for (int row = 0; row < m_nRows; ++row)
        SetItemFormat(row, nColumn, nFormat);
    // The width fits the heading in the demi-bold measuring font plus margins. A heading 40 pixels
    // wide with a margin of 4 gives 48.
    m_arColWidths[size_t(nColumn)] = UINT(GetTextExtent(strHeading, true).width());
    // Inserting left of the focus cell shifts its column index so it stays on the same cell.
    if (m_idCurrentCell.col != -1 && nColumn < m_idCurrentCell.col)
        m_idCurrentCell.col++;
    ResetScrollBars();
    return nColumn;
}

int CGridCtrl::InsertRow(const QString& strHeading, int nRow)
{
    // A non-negative index must name an existing row, and the new row goes before it. A negative
    // index appends.
    if (nRow >= 0 && nRow >= m_nRows)
        return -1;
    ResetSelectedRange();
    // A grid with no columns gets one, so the heading has a column 0 to go in.
    if (m_nCols < 1)
        SetColumnCount(1);
    if (nRow < 0) {
        nRow = m_nRows;
        m_arRowHeights.push_back(0);
        m_RowData.push_back(new CGridRow);
    } else {
        m_arRowHeights.insert(m_arRowHeights.begin() + nRow, 0);
        m_RowData.insert(m_RowData.begin() + nRow, new CGridRow);
    }
    ++m_nRows;
    CGridRow* pRow = m_RowData[size_t(nRow)];
    pRow->resize(size_t(m_nCols), nullptr);
    for (int col = 0; col < m_nCols; ++col)
        (*pRow)[size_t(col)] = CreateCell(nRow, col);
    SetItemText(nRow, 0, strHeading);
    // The height is the heading's text height plus two margins, not the default cell height.
    m_arRowHeights[size_t(nRow)] = UINT(GetTextExtent(strHeading, true).height());
    // Inserting above the focus cell shifts its row index so it stays on the same cell.
    if (m_idCurrentCell.row != -1 && nRow < m_idCurrentCell.row)
        m_idCurrentCell.row++;
    ResetScrollBars();
    return nRow;
}

bool CGridCtrl::DeleteColumn(int nColumn)
{
    if (nColumn < 0 || nColumn >= m_nCols)
        return false;
    ResetSelectedRange();
    for (int row = 0; row < m_nRows; ++row) {
        CGridRow* pRow = m_RowData[size_t(row)];
        if (!pRow)
            return false;
        if (CGridItem* pCell = (*pRow)[size_t(nColumn)]) {
            EmptyCell(pCell, row, nColumn);
            delete pCell;
        }
        // Each row loses the slot after its cell is emptied and freed, so later columns move left
        // by one.
        pRow->erase(pRow->begin() + nColumn);
    }
    m_arColWidths.erase(m_arColWidths.begin() + nColumn);
    --m_nCols;
    // Deleting a fixed column lowers the fixed count.
    if (nColumn < m_nFixedCols)
        --m_nFixedCols;
    // The focus cell is cleared if its column was deleted, or shifted left if it lay to the right.
    if (nColumn == m_idCurrentCell.col)
        m_idCurrentCell = CCellRef(-1, -1);
    else if (nColumn < m_idCurrentCell.col)
        m_idCurrentCell.col--;
    ResetScrollBars();
    return true;
}

bool CGridCtrl::DeleteRow(int nRow)
{
    if (nRow < 0 || nRow >= m_nRows)
        return false;
    CGridRow* pRow = m_RowData[size_t(nRow)];
    if (!pRow)
        return false;
    ResetSelectedRange();
    for (int col = 0; col < int(pRow->size()); ++col) {
        if (CGridItem* pCell = (*pRow)[size_t(col)]) {
            EmptyCell(pCell, nRow, col);
            delete pCell;
        }
    }
    // The row is freed only after all its cells, and the vectors then close the gap so later rows
    // move up by one.
    delete pRow;
    m_RowData.erase(m_RowData.begin() + nRow);
    m_arRowHeights.erase(m_arRowHeights.begin() + nRow);
    --m_nRows;
    if (nRow < m_nFixedRows)
        --m_nFixedRows;
    // The focus cell is cleared if its row was deleted, or moved up if it lay below.
    if (nRow == m_idCurrentCell.row)
        m_idCurrentCell = CCellRef(-1, -1);
    else if (nRow < m_idCurrentCell.row)
        m_idCurrentCell.row--;
    ResetScrollBars();
    return true;
}

bool CGridCtrl::DeleteNonFixedRows()
{
    for (int nRow = m_nRows; nRow >= m_nFixedRows; --nRow)
        DeleteRow(nRow);
    return true;
}

bool CGridCtrl::DeleteAllItems()
{
    ResetSelectedRange();
    m_arColWidths.clear();
    m_arRowHeights.clear();
    for (int row = 0; row < int(m_RowData.size()); ++row) {
        CGridRow* pRow = m_RowData[size_t(row)];
        if (!pRow)
            continue;
        for (int col = 0; col < int(pRow->size()); ++col) {
            if (CGridItem* pCell = (*pRow)[size_t(col)]) {
                EmptyCell(pCell, row, col);
                delete pCell;
            }
        }
        delete pRow;
    }
    m_RowData.clear();
    m_SelectedCellMap.clear();
    m_idCurrentCell = CCellRef(-1, -1);
    // Every count returns to zero, fixed counts included, so the grid stays empty until counts are
    // set again.
    m_nRows = m_nFixedRows = m_nCols = m_nFixedCols = 0;
    ResetScrollBars();
    return true;
}

QSize CGridCtrl::GetTextExtent(const QString& str, bool bUseSelectedFont)
{
    QFont font = m_Font;
    // The measuring font is the grid font at demi-bold weight, as InsertColumn and InsertRow use
    // for headings.
    if (bUseSelectedFont)
        font.setWeight(QFont::DemiBold);
    const QFontMetrics fm(font);
    const QSize size(fm.horizontalAdvance(str), fm.height());
    // Text 40 × 13 pixels with a margin of 4 gives 48 × 21.
    return QSize(size.width() + 2 * m_nMargin, size.height() + 2 * m_nMargin);
}

void CGridCtrl::SetFont(const QFont& font, bool bRedraw)
{
    // The flag stops changeEvent from running OnSetFont a second time for the FontChange this
    // setFont raises.
    m_bSettingFont = true;
    setFont(font);
    m_bSettingFont = false;
    OnSetFont(font);
    if (bRedraw)
        Invalidate();
}

void CGridCtrl::OnSetFont(const QFont& font)
{
    // Every existing cell's font is replaced, including fonts set per cell.
    m_Font = font;
    for (CGridRow* pRow : m_RowData) {
        if (!pRow)
            continue;
        for (CGridItem* pCell : *pRow) {
            if (pCell)
                pCell->lfFont = font;
        }
    }
    const QFontMetrics fm(m_Font);
    // The margin is one space wide. The default height adds leading and a margin on each side, and
    // the default width is 12 average characters plus two margins. Space 4, height 13, leading 0
    // and average 7 give margin 4, height 21 and width 92.
    m_nMargin = fm.horizontalAdvance(QLatin1Char(' '));
    m_nDefCellHeight = fm.height() + fm.leading() + 2 * m_nMargin;
    m_nDefCellWidth = 12 * fm.averageCharWidth() + 2 * m_nMargin;
    Invalidate();
}

void CGridCtrl::changeEvent(QEvent* e)
{
    // A font handed down by the dialog is what WM_SETFONT from the dialog
    // manager would have been.
    if (e->type() == QEvent::FontChange && !m_bSettingFont && font() != m_Font)
        OnSetFont(font());
    else if (e->type() == QEvent::PaletteChange || e->type() == QEvent::StyleChange)
        OnSysColorChange();
    Wnd::changeEvent(e);
}

void CGridCtrl::OnSysColorChange()
{
    const COLORREF text = FromQColor(SysColor(kWindowText));
    const COLORREF window = FromQColor(SysColor(kWindow));
    const COLORREF face = FromQColor(SysColor(k3DFace));
    const COLORREF shadow = FromQColor(SysColor(k3DShadow));
    // Each colour follows the new system colour only while it still equals the old one, so colours
    // the owner set survive a palette or style change.
    if (m_crTextColour == m_crWindowText)
        m_crTextColour = text;
    if (m_crTextBkColour == m_crWindowColour)
        m_crTextBkColour = window;
    if (m_crBkColour == m_crShadow)
        m_crBkColour = shadow;
    if (m_crFixedTextColour == m_crWindowText)
        m_crFixedTextColour = text;
    if (m_crFixedBkColour == m_cr3DFace)
        m_crFixedBkColour = face;
    // The stored system colours are replaced last, because the comparisons above need the old
    // values.
    m_crWindowText = text;
    m_crWindowColour = window;
    m_cr3DFace = face;
    m_crShadow = shadow;
}

void CGridCtrl::OnSettingChange()
{
    OnSysColorChange();
    // A settings change rereads both the system colours and the wheel setting.
    ReadWheelScrollLines();
}
