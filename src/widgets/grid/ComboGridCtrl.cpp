/*
 * Adds per-column option lists to the grid. SetColumnOptions records a list, FindColumnOptions
 * locates it, and TextAllowed checks new text against it for both SetItemText and SetItem.
 * CreateInPlaceEditControl opens a list editor instead of the base editor on columns that have a
 * list.
 */
#include "widgets/grid/ComboGridCtrl.h"

#include "widgets/grid/InPlaceList.h"

// The grid starts with no rows, columns or fixed cells.
CComboGridCtrl::CComboGridCtrl() : CGridCtrl(0, 0, 0, 0) {}

CComboGridCtrl::~CComboGridCtrl() { m_arOptions.clear(); }

int CComboGridCtrl::FindColumnOptions(int nColumn) const
{
    // The search runs in insertion order, so the first entry recorded for a column wins.
    for (int i = 0; i < int(m_arOptions.size()); ++i) {
        if (m_arOptions[size_t(i)].first == nColumn)
            return i;
    }
    return -1;
}

bool CComboGridCtrl::SetColumnOptions(int nColumn, const QStringList& options)
{
    // Only the lower bound is checked, so a column past the current count is accepted.
    if (nColumn < GetFixedColumnCount())
        return false;
    m_arOptions.emplace_back(nColumn, std::make_unique<QStringList>(options));
    return true;
}

bool CComboGridCtrl::TextAllowed(int nRow, int nCol, const QString& str) const
{
    const int index = FindColumnOptions(nCol);
    // Columns without a list and fixed header rows accept any text.
    if (index < 0 || nRow < GetFixedRowCount())
        return true;
    // The text must match an entry exactly, case included.
    return m_arOptions[size_t(index)].second->contains(str, Qt::CaseSensitive);
}

bool CComboGridCtrl::SetItemText(int nRow, int nCol, const QString& str)
{
    if (!TextAllowed(nRow, nCol, str))
        return false;
    return CGridCtrl::SetItemText(nRow, nCol, str);
}

bool CComboGridCtrl::SetItem(const GRID_ITEM* pItem)
{
    if (!pItem)
        return false;
    CGridItem* pCell = GetCell(pItem->row, pItem->col);
    if (!pCell)
        return false;
    if (pItem->mask & GVIF_TEXT) {
        // The text is checked before anything is written, so a refused text leaves every field of
        // the cell unchanged.
        if (!TextAllowed(pItem->row, pItem->col, pItem->strText))
            return false;
        pCell->szText = pItem->strText;
    }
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

bool CComboGridCtrl::SetItemOption(int nRow, int nColumn, int nIndex)
{
    const int index = FindColumnOptions(nColumn);
    if (index < 0)
        return false;
    const QStringList& options = *m_arOptions[size_t(index)].second;
    if (nIndex < 0 || nIndex >= int(options.size()))
        return false;
    // This calls the base setter directly, since a text taken from the list needs no check.
    return CGridCtrl::SetItemText(nRow, nColumn, options[nIndex]);
}

QWidget* CComboGridCtrl::CreateInPlaceEditControl(const QRect& rect, platform::DWORD dwStyle, int nID, int nRow, int nCol,
                                                  const QString& szText, int nChar)
{
    const int index = FindColumnOptions(nCol);
    if (index < 0)
        return CGridCtrl::CreateInPlaceEditControl(rect, dwStyle, nID, nRow, nCol, szText, nChar);
    // The list editor gets the grid's combo style rather than the style passed in.
    return new CInPlaceList(this, rect, m_dwComboStyle, nID, nRow, nCol, *m_arOptions[size_t(index)].second, szText, nChar);
}
