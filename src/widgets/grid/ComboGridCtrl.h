#pragma once
// The grid with per-column option lists: a column given a list accepts only
// its texts (fixed rows excepted), and editing such a cell opens a drop-down
// list editor instead of the edit box.
#include <memory>
#include <utility>
#include <vector>

#include <QStringList>

#include "widgets/grid/GridCtrl.h"

class CComboGridCtrl : public CGridCtrl {
    Q_OBJECT
public:
    CComboGridCtrl();
    ~CComboGridCtrl() override;

    // False for a fixed column. A second list for one column is kept but
    // never used (lookups find the first).
    bool SetColumnOptions(int nColumn, const QStringList& options);
    void SetComboStyle(platform::DWORD dwStyle) { m_dwComboStyle = dwStyle; }
    platform::DWORD GetComboStyle() const { return m_dwComboStyle; }
    bool SetItemOption(int nRow, int nColumn, int nIndex);
    bool SetItemText(int nRow, int nCol, const QString& str) override;
    // Refuses a text outside the column's option list before changing anything.
    bool SetItem(const GRID_ITEM* pItem) override;
    int FindColumnOptions(int nColumn) const;

protected:
    QWidget* CreateInPlaceEditControl(const QRect& rect, platform::DWORD dwStyle, int nID, int nRow, int nCol,
                                      const QString& szText, int nChar) override;

private:
    bool TextAllowed(int nRow, int nCol, const QString& str) const;

    std::vector<std::pair<int, std::unique_ptr<QStringList>>> m_arOptions;
    platform::DWORD m_dwComboStyle = 2; // CBS_DROPDOWN
};
