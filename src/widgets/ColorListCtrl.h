#pragma once
// A report list whose single cells or whole rows get their own text and
// background colours. Colours belong to row and column numbers, not to the
// items: the last record added for a cell wins. Its columns cannot be
// resized by dragging.
#include <utility>
#include <vector>

#include <QTreeWidget>

#include "widgets/ColorListCell.h"

class CColorListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    using COLORREF = platform::COLORREF;

    explicit CColorListCtrl(QWidget* parent = nullptr);
    ~CColorListCtrl() override;

    // The report list: columns and items by index.
    int InsertColumn(int column, const QString& heading, int width = 80);
    int GetColumnCount() const;
    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    int GetItemCount() const { return topLevelItemCount(); }
    // Removes the item; the colour records of that row go with it.
    bool DeleteItem(int row);
    bool DeleteAllItems();

    // Adds a record (earlier records of the cell stay) and repaints at once.
    void SetCellColor(int row, int column, COLORREF text, COLORREF back);
    // Every column of the header; nothing without columns.
    void SetRowColor(int row, COLORREF text, COLORREF back);
    void ClearColors();
    // Text and background of a cell as drawn: the last matching record, or
    // the window colours.
    std::pair<COLORREF, COLORREF> CellColors(int row, int column) const;
    const std::vector<CColorListCell>& Records() const { return m_cells; }

private:
    class Delegate;
    std::vector<CColorListCell> m_cells;
    int m_nColumns = 0; // columns inserted (the tree itself always has one)
};
