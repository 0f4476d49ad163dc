/*
 * Keeps the rows as text plus a DropListItem in one vector and paints only those in view; the
 * hidden scroll bar's value is the top row. m_nCurSel is the selected index or -1. Hover and
 * SetCurSel change it silently, while a release after a press on a row, or a key that moves it,
 * sends LBN_SELCHANGE to the parent. Separator rows count the groups, and losing the focus hides
 * the parent popup.
 */
#include "widgets/DropListBox.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/gui/Painting.h"

using namespace platform;

CDropListBox::CDropListBox(QWidget* parent) : Wnd(parent, kControlId)
{
    SetStyle(WS_CHILD | WS_VISIBLE | WS_VSCROLL);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    m_pScroll->setSingleStep(1);
    // The bar takes no focus, so clicking it leaves the focus on the list, whose focus loss would
    // hide the popup.
    m_pScroll->setFocusPolicy(Qt::NoFocus);
    m_pScroll->hide();
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this] { update(); });
}

// Runs before the new row is stored, so "one row present" means the second row is being added. A
// last selection above 0 is then out of range, and SetCurSel clears the selection.
void CDropListBox::NoteFirstRows()
{
    // The first row opens group 1; with one row present, the selection
    // starts at the last selection.
    if (m_rows.empty())
        ++m_nGroupCount;
    else if (m_rows.size() == 1)
        SetCurSel(m_nLastSel);
}

int CDropListBox::AddString(const QString& text)
{
    NoteFirstRows();
    m_rows.push_back({text, DropListItem{}});
    UpdateScrollBar();
    update();
    return int(m_rows.size()) - 1;
}

int CDropListBox::AddGroupString(const QString& text, int group, COLORREF textColor, COLORREF highlightTextColor)
{
    // A group at or below the count appends an ordinary coloured row at the end, whatever its
    // number; rows are not placed by group.
    if (group > m_nGroupCount + 1)
        return -1;
    DropListItem item;
    item.crText = textColor;
    item.crHighlightText = highlightTextColor;
    if (group == m_nGroupCount + 1) {
        ++m_nGroupCount;
        item.bSeparator = 1;
    }
    m_rows.push_back({text, item});
    UpdateScrollBar();
    update();
    return int(m_rows.size()) - 1;
}

int CDropListBox::InsertString(int index, const QString& text)
{
    NoteFirstRows();
    if (index < 0 || index > int(m_rows.size()))
        index = int(m_rows.size());
    m_rows.insert(m_rows.begin() + index, Row{text, DropListItem{}});
    // The selection moves with the rows it follows: with row 2 selected, inserting at 1 selects
    // row 3. A selection of -1 is left alone.
    if (m_nCurSel >= index)
        ++m_nCurSel;
    UpdateScrollBar();
    update();
    return index;
}

int CDropListBox::DeleteString(int index)
{
    if (index < 0 || index >= int(m_rows.size()))
        return -1;
    int end = index + 1;
    // A separator takes its whole group up to the next separator. For rows S0 a b S1 c, deleting 0
    // removes three rows. A selection of 4 becomes 1, and a selection inside the removed range
    // becomes -1. The return value is the remaining count.
    if (m_rows[size_t(index)].item.bSeparator) {
        --m_nGroupCount;
        while (end < int(m_rows.size()) && !m_rows[size_t(end)].item.bSeparator)
            ++end;
    }
    m_rows.erase(m_rows.begin() + index, m_rows.begin() + end);
    if (m_nCurSel >= end)
        m_nCurSel -= end - index;
    else if (m_nCurSel >= index)
        m_nCurSel = -1;
    UpdateScrollBar();
    update();
    return int(m_rows.size());
}

void CDropListBox::ResetContent()
{
    m_rows.clear();
    m_nGroupCount = 0;
    m_nLastSel = 0;
    m_nCurSel = -1;
    UpdateScrollBar();
    update();
}

void CDropListBox::SetListFont(const QFont* font, int fontHeight, bool redraw)
{
    // The list keeps the pointer, so the font must outlive it. The height is at least 1 because
    // every row calculation divides by it.
    if (m_pItemFont || !font)
        return;
    m_pItemFont = font;
    setFont(*font);
    m_separatorFont = *font;
    m_separatorFont.setWeight(QFont::Bold);
    m_nItemHeight = std::max(1, fontHeight);
    UpdateScrollBar();
    if (redraw)
        update();
}

void CDropListBox::SetBkColor(COLORREF color)
{
    // With frame and background the same colour, the one-pixel row frames do not show.
    m_frame = m_background = ToQColor(color);
    repaint();
}

void CDropListBox::SetHighlightColor(COLORREF color)
{
    m_highlight = ToQColor(color);
    repaint();
}

int CDropListBox::SetCurSel(int row)
{
    // Any other row clears the selection: -1 returns 0, and for example 5 in a 3-row list returns
    // LB_ERR.
    if (row < -1 || row >= int(m_rows.size())) {
        if (m_nCurSel != -1) {
            m_nCurSel = -1;
            update();
        }
        return row == -1 ? 0 : LB_ERR;
    }
    if (row != m_nCurSel) {
        m_nCurSel = row;
        EnsureVisible(row);
        update();
    }
    return row;
}

QString CDropListBox::GetText(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? m_rows[size_t(row)].text : QString();
}

const DropListItem* CDropListBox::GetItem(int row) const
{
    return row >= 0 && row < int(m_rows.size()) ? &m_rows[size_t(row)].item : nullptr;
}

// isVisible is false while the popup itself is hidden, so the top row reads 0 then.
// HasVerticalScrollBar checks only the bar's own hidden flag.
int CDropListBox::GetTopIndex() const { return m_pScroll->isVisible() ? m_pScroll->value() : 0; }

bool CDropListBox::HasVerticalScrollBar() const { return !m_pScroll->isHidden(); }

int CDropListBox::ListWidth() const { return width() - (HasVerticalScrollBar() ? m_pScroll->width() : 0); }

QRect CDropListBox::GetItemRect(int row) const
{
    return QRect(0, (row - GetTopIndex()) * m_nItemHeight, ListWidth(), m_nItemHeight);
}

int CDropListBox::RowAt(QPoint pt) const
{
    if (pt.x() < 0 || pt.x() >= ListWidth() || pt.y() < 0)
        return -1;
    // Points on the scroll bar or below the last row give -1. With 16-pixel rows and top row 2, y
    // 40 gives row 4.
    const int row = GetTopIndex() + pt.y() / m_nItemHeight;
    return row < int(m_rows.size()) ? row : -1;
}

void CDropListBox::UpdateScrollBar()
{
    // With a 100-pixel list and 16-pixel rows, 6 rows fit, and 10 rows give a range of 0 to 4 with
    // the bar shown. A zero height, before the first layout, keeps the bar hidden.
    const int visibleRows = std::max(1, height() / m_nItemHeight);
    const int extra = int(m_rows.size()) - visibleRows;
    const int barWidth = m_pScroll->sizeHint().width();
    m_pScroll->setGeometry(width() - barWidth, 0, barWidth, height());
    m_pScroll->setRange(0, std::max(0, extra));
    m_pScroll->setPageStep(visibleRows);
    m_pScroll->setVisible(extra > 0 && height() > 0);
}

void CDropListBox::EnsureVisible(int row)
{
    if (!HasVerticalScrollBar() || row < 0)
        return;
    const int visibleRows = std::max(1, height() / m_nItemHeight);
    // Scrolls the least needed. With 6 rows in view from top 0, row 8 sets the top to 3.
    if (row < m_pScroll->value())
        m_pScroll->setValue(row);
    else if (row >= m_pScroll->value() + visibleRows)
        m_pScroll->setValue(row - visibleRows + 1);
}

void CDropListBox::resizeEvent(QResizeEvent* event)
{
    UpdateScrollBar();
    Wnd::resizeEvent(event);
}

void CDropListBox::Notify() { SendCommandToParent(this, LBN_SELCHANGE); }

void CDropListBox::DrawRow(QPainter& painter, int row)
{
    const Row& r = m_rows[size_t(row)];
    const bool highlighted = row == m_nCurSel && !r.item.bSeparator;
    // Each row is inflated by one pixel, so neighbouring frames overlap into single lines. A
    // separator is never drawn highlighted.
    const QRect rect = GetItemRect(row).adjusted(-1, -1, 1, 1);
    painter.setPen(m_frame);
    painter.setBrush(highlighted ? m_highlight : m_background);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.setPen(ToQColor(highlighted ? r.item.crHighlightText : r.item.crText));
    QRect text = rect;
    text.setLeft(4);
    text.setRight(rect.right() - 5);
    if (r.item.bSeparator) {
        painter.setFont(m_separatorFont);
        const QFontMetrics fm(m_separatorFont);
        const int w = fm.horizontalAdvance(r.text);
        // The title is centred at its own width, and the rule runs from just past it to the list's
        // right edge.
        const QRect shrunk(text.center().x() - w / 2, text.top(), w, text.height());
        DrawText(painter, shrunk, r.text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        const int y = shrunk.center().y();
        painter.drawLine(shrunk.right() + 3, y, ListWidth() - 3, y);
        return;
    }
    painter.setFont(m_pItemFont ? *m_pItemFont : font());
    DrawText(painter, text, r.text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
}

void CDropListBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The area below the last row shows the background brush.
    painter.fillRect(rect(), m_background);
    const int first = GetTopIndex();
    // The +1 includes a partly visible row at the bottom.
    const int last = std::min(int(m_rows.size()), first + height() / m_nItemHeight + 1);
    for (int row = first; row < last; ++row)
        DrawRow(painter, row);
}

void CDropListBox::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        Wnd::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const int row = RowAt(event->position().toPoint());
    if (row >= 0)
        SetCurSel(row);
    // Only a press that started on a row lets the release notify.
    m_bTracking = row >= 0;
}

void CDropListBox::mouseMoveEvent(QMouseEvent* event)
{
    // Hot tracking: the row under the mouse becomes the selection, silently.
    const int row = RowAt(event->position().toPoint());
    if (row >= 0)
        SetCurSel(row);
    Wnd::mouseMoveEvent(event);
}

void CDropListBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bTracking) {
        m_bTracking = false;
        Notify();
        return;
    }
    Wnd::mouseReleaseEvent(event);
}

void CDropListBox::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_rows.size());
    if (count == 0) {
        Wnd::keyPressEvent(event);
        return;
    }
    // A page is one row less than fits: 100 pixels of 16-pixel rows gives 5. From no selection, Up
    // and Down both select row 0.
    const int page = std::max(1, height() / m_nItemHeight - 1);
    int row = m_nCurSel;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: row = std::max(0, row - 1); break;
    case Qt::Key_Down:
    case Qt::Key_Right: row = std::min(count - 1, row + 1); break;
    case Qt::Key_PageUp: row = std::max(0, row - page); break;
    case Qt::Key_PageDown: row = std::min(count - 1, row + page); break;
    case Qt::Key_Home: row = 0; break;
    case Qt::Key_End: row = count - 1; break;
    default: Wnd::keyPressEvent(event); return;
    }
    if (row == m_nCurSel)
        return;
    SetCurSel(row);
    Notify();
}

void CDropListBox::wheelEvent(QWheelEvent* event)
{
    if (HasVerticalScrollBar())
        m_pScroll->setValue(m_pScroll->value() - event->angleDelta().y() / 40);
    event->accept();
}

void CDropListBox::focusOutEvent(QFocusEvent* event)
{
    Wnd::focusOutEvent(event);
    if (QWidget* list = parentWidget())
        list->hide();
}
