/*
 * Colours a QTreeWidget that serves as a flat report list, through an item delegate. Each cell
 * paint asks CellColors for the colours of its row and column and draws the item with them.
 * Selected cells are left to the style's highlight. Colour records live in a plain vector kept
 * apart from the items, so inserting rows does not renumber them, while deleting a row drops that
 * row's records. The column count is tracked separately, because the tree itself never has fewer
 * than one column.
 */
#include "widgets/ColorListCtrl.h"

#include <algorithm>

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

using namespace platform;

class CColorListCtrl::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(CColorListCtrl* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Colours are looked up by the index's row and column on every paint, so a new record
        // shows at the next repaint.
        const auto [text, back] = m_list->CellColors(index.row(), index.column());
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        // Selected cells keep the style's highlight. Other cells are filled with the record's
        // background directly and also through the option's brush before the style draws.
        if (!(opt.state & QStyle::State_Selected)) {
            painter->fillRect(opt.rect, ToQColor(back));
            opt.backgroundBrush = QBrush(ToQColor(back));
        }
        // Text and WindowText both get the record's text colour.
        opt.palette.setColor(QPalette::Text, ToQColor(text));
        opt.palette.setColor(QPalette::WindowText, ToQColor(text));
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

private:
    CColorListCtrl* m_list;
};

CColorListCtrl::CColorListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    // Dividers cannot be dragged.
    header()->setSectionResizeMode(QHeaderView::Fixed);
    setItemDelegate(new Delegate(this));
}

CColorListCtrl::~CColorListCtrl() = default;

int CColorListCtrl::InsertColumn(int column, const QString& heading, int width)
{
    const int count = GetColumnCount();
    // Out-of-range positions are clamped. For example, with 3 columns, InsertColumn(7, ...) lands
    // at 3 and returns 3, and -1 inserts at the front.
    column = std::clamp(column, 0, count);
    // The header labels are rebuilt with the new heading spliced in, since setColumnCount only
    // adds columns at the end.
    QStringList labels;
    for (int i = 0; i < count; ++i)
        labels << headerItem()->text(i);
    labels.insert(column, heading);
    m_nColumns = count + 1;
    setColumnCount(m_nColumns);
    setHeaderLabels(labels);
    // Existing items move their texts along with the new column.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        QTreeWidgetItem* item = topLevelItem(r);
        // Texts shift right from the last column down to the insertion point. With count 3 and
        // column 1, column 2 moves to 3, then 1 moves to 2, and column 1 is blanked.
        for (int c = count; c > column; --c)
            item->setText(c, item->text(c - 1));
        item->setText(column, QString());
    }
    header()->resizeSection(column, width);
    return column;
}

int CColorListCtrl::GetColumnCount() const { return m_nColumns; }

int CColorListCtrl::InsertItem(int row, const QString& text)
{
    row = std::clamp(row, 0, topLevelItemCount());
    auto* item = new QTreeWidgetItem();
    item->setText(0, text);
    insertTopLevelItem(row, item);
    return row;
}

bool CColorListCtrl::SetItemText(int row, int column, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    // Before any InsertColumn the tree still has column 0, so column 0 is accepted even when
    // m_nColumns is 0.
    if (!item || column < 0 || column >= std::max(1, m_nColumns))
        return false;
    item->setText(column, text);
    return true;
}

QString CColorListCtrl::GetItemText(int row, int column) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->text(column) : QString();
}

bool CColorListCtrl::DeleteItem(int row)
{
    // A negative row is turned away before topLevelItem sees it.
    QTreeWidgetItem* item = row >= 0 ? topLevelItem(row) : nullptr;
    if (!item)
        return false;
    // takeTopLevelItem detaches the item and returns it, so it is deleted here.
    delete takeTopLevelItem(row);
    // Records of later rows keep their numbers.
    m_cells.erase(std::remove_if(m_cells.begin(), m_cells.end(), [row](const CColorListCell& c) { return c.m_nRow == row; }),
                  m_cells.end());
    viewport()->update();
    return true;
}

bool CColorListCtrl::DeleteAllItems()
{
    clear();
    ClearColors();
    return true;
}

void CColorListCtrl::SetCellColor(int row, int column, COLORREF text, COLORREF back)
{
    // Records only accumulate. Setting the same cell twice leaves two records, and CellColors
    // picks the later one. repaint paints at once rather than queuing.
    m_cells.push_back(CColorListCell{row, column, text, back});
    viewport()->repaint();
}

void CColorListCtrl::SetRowColor(int row, COLORREF text, COLORREF back)
{
    for (int c = 0; c < m_nColumns; ++c)
        SetCellColor(row, c, text, back);
}

void CColorListCtrl::ClearColors()
{
    m_cells.clear();
    viewport()->repaint();
}

std::pair<CColorListCtrl::COLORREF, CColorListCtrl::COLORREF> CColorListCtrl::CellColors(int row, int column) const
{
    // Scans every record and keeps the last match, so the newest setting wins. A cell with no
    // record gets black text on white.
    std::pair<COLORREF, COLORREF> colors{CColorListCell::kWindowText, CColorListCell::kWindow};
    for (const CColorListCell& c : m_cells) {
        if (c.m_nRow == row && c.m_nColumn == column)
            colors = {c.m_crText, c.m_crBack};
    }
    return colors;
}
