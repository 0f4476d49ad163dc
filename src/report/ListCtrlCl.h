#pragma once
// A report-view list that draws its own rows: each cell may carry its own
// background and text colour, all rows share one height, the column widths
// are fixed, the navigation keys other than Page Up do nothing, and the
// header is painted by CHeaderCtrlCl. Colour lookups take the first entry
// that matches, so of two entries for one key the older one wins.
#include <vector>

#include <QString>
#include <QTreeWidget>

#include "platform/gui/WinDefs.h"
#include "report/HeaderCtrlCl.h"

class CListCtrlCl : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr platform::DWORD LVS_EX_GRIDLINES = 0x01;
    static constexpr platform::DWORD LVS_EX_FULLROWSELECT = 0x20;
    // Column formats of InsertColumn.
    static constexpr int LVCFMT_LEFT = 0;
    static constexpr int LVCFMT_RIGHT = 1;
    static constexpr int LVCFMT_CENTER = 2;

    explicit CListCtrlCl(QWidget* parent = nullptr);
    ~CListCtrlCl() override;

    // Columns must be inserted in index order: the heading and alignment
    // character are appended whatever index is passed. Returns the index.
    int InsertColumn(int col, const QString& heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    int GetColumnCount() const { return columnCount(); }
    int GetColumnWidth(int col) const { return columnWidth(col); }
    int GetColumnFormat(int col) const;
    QString GetHeading(int col) const;

    int InsertItem(int row, const QString& text);
    bool SetItemText(int row, int col, const QString& text);
    QString GetItemText(int row, int col) const;
    int GetItemCount() const { return topLevelItemCount(); }
    void DeleteAllItems() { clear(); }
    // Selects and focuses the row (-1 clears the selection).
    void SelectRow(int row);
    int GetSelectedRow() const;
    void EnsureVisible(int row);
    // The row under a point of the viewport, or -1.
    int HitTest(const QPoint& viewportPos) const;
    QRect GetCellRect(int row, int col) const; // in viewport coordinates

    void SetExtendedStyle(platform::DWORD style);
    platform::DWORD GetExtendedStyle() const { return m_dwExStyle; }
    void SetBkColor(platform::COLORREF color);
    void SetTextColor(platform::COLORREF color) { m_color = color; viewport()->update(); }
    void SetTextBkColor(platform::COLORREF color) { m_textBkColor = color; viewport()->update(); }

    void SetRowHeight(int height);
    int GetRowHeight() const { return m_nRowHeight; }
    bool SetDefaultTextColor(platform::COLORREF color);
    void SetCellBkColor(int col, int row, platform::COLORREF color);
    void SetCellTextColor(int col, int row, platform::COLORREF color);
    void SetColumnBkColor(int col, platform::COLORREF color);
    void SetColumnTextColor(int col, platform::COLORREF color);
    void SetRowBkColor(int row, platform::COLORREF color);
    void SetRowTextColor(int row, platform::COLORREF color);
    void SetHeaderBkColor(int r, int g, int b, int gradient);
    void SetHeaderHeight(float factor);
    void SetHeaderTextColor(platform::COLORREF color);
    bool ClearHeadings();

    CHeaderCtrlCl& GetHeaderCtrl() { return *m_pHeader; }
    // The colours a cell is drawn with now (the selection aside).
    platform::COLORREF CellBkColor(int row, int col) const;
    platform::COLORREF CellTextColor(int row, int col) const;

signals:
    // A left click in the list: the row hit, or -1 below the last row.
    void RowClicked(int row);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    struct ColumnColor { int col; platform::COLORREF color; };
    struct CellColor { int row, col; platform::COLORREF color; };
    static const platform::COLORREF* Find(const std::vector<ColumnColor>& list, int col);
    static const platform::COLORREF* Find(const std::vector<CellColor>& list, int row, int col);

    CHeaderCtrlCl* m_pHeader; // owned by the view
    int m_nRowHeight = 0;
    std::vector<ColumnColor> m_ptrListCol;
    std::vector<CellColor> m_ptrListItem;
    std::vector<ColumnColor> m_colTextColor;
    std::vector<CellColor> m_ItemTextColor;
    platform::COLORREF m_color = 0;
    platform::COLORREF m_bkColor = platform::RGB(255, 255, 255);
    platform::COLORREF m_textBkColor = platform::RGB(255, 255, 255);
    platform::DWORD m_dwExStyle = 0;
};
