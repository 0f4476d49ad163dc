/*
 * Turns a QTreeWidget into a flat, single-selection report list driven by row and column indices;
 * rows are top-level items only. Each column's heading and alignment character are stored in the
 * CHeaderCtrlCl as well as the header item. drawRow reads the alignment from the header's
 * m_Format, so headings and cells line up alike. Colours live in four vectors (column and cell,
 * for background and text), which CellBkColor and CellTextColor resolve; every setter schedules a
 * viewport repaint. A left click emits RowClicked after the base class has handled the selection.
 */
#include "report/ListCtrlCl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "model/Globals.h"
#include "platform/gui/Painting.h"

using namespace platform;

namespace {
QFont ListFont()
{
    if (g_bChinese && g_fontSong12)
        return *g_fontSong12;
    if (!g_bChinese && g_fontArial14c)
        return *g_fontArial14c;
    return QFont();
}
} // namespace

// The custom header is created with this list as parent and installed before anything uses
// header(); SetBkColor then pushes the default white into the palette's Base role.
CListCtrlCl::CListCtrlCl(QWidget* parent) : QTreeWidget(parent), m_pHeader(new CHeaderCtrlCl(this))
{
    setHeader(m_pHeader);
    setRootIsDecorated(false);
    setIndentation(0);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAllColumnsShowFocus(true);
    setColumnCount(0);
    SetBkColor(m_bkColor);
}

CListCtrlCl::~CListCtrlCl() = default;

int CListCtrlCl::InsertColumn(int col, const QString& heading, int format, int width, int)
{
    m_pHeader->m_HChar.append(heading);
    // The character codes differ from the constants: LVCFMT_RIGHT (1) becomes '2', LVCFMT_CENTER
    // (2) becomes '1', and an unknown format is centred.
    m_pHeader->m_Format.append(format == LVCFMT_LEFT ? '0' : format == LVCFMT_CENTER ? '1'
                                                       : format == LVCFMT_RIGHT ? '2' : '1');
    const int index = columnCount();
    setColumnCount(index + 1);
    headerItem()->setText(index, heading);
    // The Fixed mode is applied again after the section count grows, so the new column cannot be
    // resized by the user either.
    m_pHeader->setSectionResizeMode(QHeaderView::Fixed);
    // A negative width keeps Qt's default column width.
    if (width >= 0)
        setColumnWidth(index, width);
    return index;
}

int CListCtrlCl::GetColumnFormat(int col) const
{
    if (col < 0 || col >= m_pHeader->m_Format.size())
        return LVCFMT_LEFT;
    const QChar a = m_pHeader->m_Format[col];
    // Any character other than '0' or '2' reports LVCFMT_CENTER.
    return a == '0' ? LVCFMT_LEFT : a == '2' ? LVCFMT_RIGHT : LVCFMT_CENTER;
}

QString CListCtrlCl::GetHeading(int col) const
{
    return col >= 0 && col < m_pHeader->m_HChar.size() ? m_pHeader->m_HChar[col] : QString();
}

int CListCtrlCl::InsertItem(int row, const QString& text)
{
    // An out-of-range row is clamped: -1 inserts at the top, past the end appends, and the row
    // actually used is returned.
    row = std::clamp(row, 0, GetItemCount());
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    // A row height of 0 leaves the item at its natural height.
    if (m_nRowHeight > 0)
        item->setSizeHint(0, QSize(0, m_nRowHeight));
    insertTopLevelItem(row, item);
    return row;
}

bool CListCtrlCl::SetItemText(int row, int col, const QString& text)
{
    QTreeWidgetItem* item = topLevelItem(row);
    // Fails for a missing row or for a column beyond columnCount, so text for a new column needs
    // InsertColumn first.
    if (!item || col < 0 || col >= columnCount())
        return false;
    item->setText(col, text);
    return true;
}

QString CListCtrlCl::GetItemText(int row, int col) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item && col >= 0 && col < columnCount() ? item->text(col) : QString();
}

void CListCtrlCl::SelectRow(int row)
{
    QTreeWidgetItem* item = topLevelItem(row);
    if (!item) {
        clearSelection();
        return;
    }
    setCurrentItem(item);
    item->setSelected(true);
}

int CListCtrlCl::GetSelectedRow() const
{
    const QList<QTreeWidgetItem*> items = selectedItems();
    // With single selection there is at most one selected item; -1 means none.
    return items.isEmpty() ? -1 : indexOfTopLevelItem(items.front());
}

void CListCtrlCl::EnsureVisible(int row)
{
    if (QTreeWidgetItem* item = topLevelItem(row))
        scrollToItem(item);
}

int CListCtrlCl::HitTest(const QPoint& viewportPos) const
{
    const QModelIndex index = indexAt(viewportPos);
    // Items have no children, so the model row equals the top-level row index.
    return index.isValid() ? index.row() : -1;
}

QRect CListCtrlCl::GetCellRect(int row, int col) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return {};
    return visualRect(indexFromItem(item, col));
}

void CListCtrlCl::SetExtendedStyle(DWORD style)
{
    m_dwExStyle = style;
    viewport()->update();
}

void CListCtrlCl::SetBkColor(COLORREF color)
{
    m_bkColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, ToQColor(color));
    setPalette(pal);
    viewport()->update();
}

void CListCtrlCl::SetRowHeight(int height)
{
    m_nRowHeight = height;
    // Rows measure themselves again with the stored height.
    for (int i = 0; i < GetItemCount(); ++i)
        topLevelItem(i)->setSizeHint(0, height > 0 ? QSize(0, height) : QSize());
    // Because rows have uniform heights, the view measures once for all of them; forcing a layout
    // makes it re-read the new hint.
    doItemsLayout();
}

bool CListCtrlCl::SetDefaultTextColor(COLORREF color)
{
    m_color = color;
    viewport()->update();
    return true;
}

void CListCtrlCl::SetCellBkColor(int col, int row, COLORREF color)
{
    // The list keeps one cell colour at a time.
    m_ptrListItem.clear();
    m_ptrListItem.push_back({row, col, color});
    viewport()->update();
}

void CListCtrlCl::SetCellTextColor(int col, int row, COLORREF color)
{
    m_ItemTextColor.clear();
    m_ItemTextColor.push_back({row, col, color});
    viewport()->update();
}

void CListCtrlCl::SetColumnBkColor(int col, COLORREF color)
{
    m_ptrListCol.push_back({col, color});
    viewport()->update();
}

void CListCtrlCl::SetColumnTextColor(int col, COLORREF color)
{
    m_colTextColor.push_back({col, color});
    viewport()->update();
}

void CListCtrlCl::SetRowBkColor(int row, COLORREF color)
{
    // Only the columns that exist when this is called get the colour; columns inserted later do
    // not.
    for (int c = 0; c < m_pHeader->count(); ++c)
        m_ptrListItem.push_back({row, c, color});
    viewport()->update();
}

void CListCtrlCl::SetRowTextColor(int row, COLORREF color)
{
    for (int c = 0; c < m_pHeader->count(); ++c)
        m_ItemTextColor.push_back({row, c, color});
    viewport()->update();
}

void CListCtrlCl::SetHeaderBkColor(int r, int g, int b, int gradient)
{
    m_pHeader->m_R = r;
    m_pHeader->m_G = g;
    m_pHeader->m_B = b;
    m_pHeader->m_Gradient = gradient;
    m_pHeader->viewport()->update();
}

void CListCtrlCl::SetHeaderHeight(float factor)
{
    m_pHeader->m_Height = factor;
    m_pHeader->updateGeometry();
    updateGeometries();
}

void CListCtrlCl::SetHeaderTextColor(COLORREF color)
{
    m_pHeader->m_color = color;
    m_pHeader->viewport()->update();
}

bool CListCtrlCl::ClearHeadings()
{
    // Only the heading texts go: columns, m_Format and the header items stay, so the header still
    // paints gradients but no text.
    m_pHeader->m_HChar.clear();
    m_pHeader->viewport()->update();
    return true;
}

const COLORREF* CListCtrlCl::Find(const std::vector<ColumnColor>& list, int col)
{
    for (const ColumnColor& e : list)
        if (e.col == col)
            return &e.color;
    return nullptr;
}

const COLORREF* CListCtrlCl::Find(const std::vector<CellColor>& list, int row, int col)
{
    for (const CellColor& e : list)
        if (e.row == row && e.col == col)
            return &e.color;
    return nullptr;
}

COLORREF CListCtrlCl::CellBkColor(int row, int col) const
{
    // Precedence is default, then column, then cell: with column 2 blue and cell (0,2) red, (0,2)
    // is red and the rest of column 2 is blue.
    COLORREF color = m_bkColor;
    if (const COLORREF* c = Find(m_ptrListCol, col))
        color = *c;
    if (const COLORREF* c = Find(m_ptrListItem, row, col))
        color = *c;
    return color;
}

COLORREF CListCtrlCl::CellTextColor(int row, int col) const
{
    COLORREF color = m_color;
    if (const COLORREF* c = Find(m_colTextColor, col))
        color = *c;
    if (const COLORREF* c = Find(m_ItemTextColor, row, col))
        color = *c;
    return color;
}

void CListCtrlCl::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int row = index.row();
    const QTreeWidgetItem* item = topLevelItem(row);
    if (!item)
        return;
    const bool selected = item->isSelected();
    const QFont font = ListFont();
    const int fontHeight = QFontMetrics(font).height();
    painter->save();
    for (int i = 0; i < columnCount(); ++i) {
        // The rectangle is invalid for a column that is not laid out, e.g. a hidden one, which is
        // then skipped.
        const QRect label = visualRect(model()->index(row, i, index.parent()));
        if (!label.isValid())
            continue;
        QRect fill = label;
        if (i == 0)
            fill.setLeft(fill.left() - 2);
        // A selected row fills every cell with the palette highlight, ignoring stored background
        // colours, while text still uses CellTextColor.
        painter->fillRect(fill, selected ? palette().color(QPalette::Highlight) : ToQColor(CellBkColor(row, i)));
        // Each cell draws only its right and bottom edges; its neighbours supply the others, so
        // every grid line is drawn once.
        if (m_dwExStyle & LVS_EX_GRIDLINES) {
            painter->setPen(QColor(0xC0, 0xC0, 0xC0));
            painter->drawLine(label.topRight(), label.bottomRight());
            painter->drawLine(label.bottomLeft(), label.bottomRight());
        }
        const QChar a = i < m_pHeader->m_Format.size() ? m_pHeader->m_Format[i] : QChar('1');
        const UINT flag = a == '0' ? DT_LEFT : a == '2' ? DT_RIGHT : DT_CENTER;
        const QRect text = label.translated(0, (label.height() - fontHeight) / 2);
        painter->setFont(font);
        painter->setPen(ToQColor(CellTextColor(row, i)));
        DrawText(*painter, text, item->text(i), flag);
    }
    painter->restore();
}

void CListCtrlCl::keyPressEvent(QKeyEvent* event)
{
    // Tab, Page Down, End, Home, the arrow keys and Delete are swallowed, so the keyboard cannot
    // move the selection with them; all other keys reach the base class.
    switch (VirtualKeyFromQt(event->key())) {
    case VK_TAB: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE:
        event->accept();
        return;
    default:
        break;
    }
    // Shift+Tab arrives as Key_Backtab rather than Tab, so it is caught separately.
    if (event->key() == Qt::Key_Backtab) {
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CListCtrlCl::mousePressEvent(QMouseEvent* event)
{
    // The base class runs first, so the selection is already updated when a RowClicked receiver
    // calls GetSelectedRow.
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit RowClicked(HitTest(event->position().toPoint()));
}
