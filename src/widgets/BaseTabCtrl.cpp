/*
 * Keeps a list of tab captions and a current selection, and works out each tab's rectangle from a
 * fixed item size or from the caption width. It paints everything itself on each paint event. The
 * background goes first, then either the plain grey look or, in draw mode 2, the virtual
 * DrawMainBorder, DrawItem and DrawItemBorder hooks, which subclasses fill in. Tab geometry is
 * recomputed from the list and the font on every call, so inserting, deleting or resizing only
 * needs a repaint. Mouse moves switch a hand cursor over tabs, and a left press on a tab selects
 * it.
 */
#include "widgets/BaseTabCtrl.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "platform/gui/Painting.h"

using namespace platform;

namespace {
constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;
} // namespace

CBaseTabCtrl::CBaseTabCtrl(int drawMode, QWidget* parent) : Wnd(parent)
{
    setMouseTracking(true);
    // paintEvent fills the whole client area itself, starting with EraseBackground, so Qt does not
    // need to clear it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    EnableDraw(drawMode);
}

void CBaseTabCtrl::SetBkgndColor(COLORREF color)
{
    m_crBack = color;
    update();
}

bool CBaseTabCtrl::EnableDraw(int mode)
{
    if (mode < 0 || mode > 2)
        return false;
    m_nDrawMode = mode;
    // Mode 0 clears the owner-draw style bit, while modes 1 and 2 both set it; the choice between
    // those two is made later in paintEvent.
    if (mode == 0)
        ModifyStyle(TCS_OWNERDRAWFIXED, 0);
    else
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
    update();
    return true;
}

void CBaseTabCtrl::PreSubclassWindow()
{
    // Only sets the bit, for modes 1 and 2; in mode 0 the style is left as it stands.
    if (m_nDrawMode != 0)
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

int CBaseTabCtrl::InsertItem(int index, const QString& text)
{
    // An out-of-range index, such as -1, appends the tab, and the returned value is the index
    // actually used.
    if (index < 0 || index > int(m_items.size()))
        index = int(m_items.size());
    m_items.insert(m_items.begin() + index, Item{text});
    // The first tab inserted becomes selected. Inserting at or before the selection shifts it so
    // the same tab stays selected: with the selection at 1, inserting at 0 moves it to 2.
    if (m_nCurSel < 0)
        m_nCurSel = 0;
    else if (index <= m_nCurSel)
        ++m_nCurSel;
    update();
    return index;
}

void CBaseTabCtrl::DeleteAllItems()
{
    m_items.clear();
    m_nCurSel = -1;
    update();
}

QString CBaseTabCtrl::GetItemText(int index) const
{
    return index >= 0 && index < int(m_items.size()) ? m_items[size_t(index)].text : QString();
}

int CBaseTabCtrl::SetCurSel(int index)
{
    const int previous = m_nCurSel;
    // An invalid index leaves the selection unchanged and returns -1. Otherwise the previous
    // selection is returned, which is -1 if there was none.
    if (index < 0 || index >= int(m_items.size()))
        return -1;
    m_nCurSel = index;
    update();
    return previous;
}

void CBaseTabCtrl::SetItemSize(QSize size)
{
    m_itemSize = size;
    update();
}

QRect CBaseTabCtrl::GetItemRect(int index) const
{
    if (index < 0 || index >= int(m_items.size()))
        return QRect();
    const int height = m_itemSize.height() > 0 ? m_itemSize.height() : kDefaultItemHeight;
    const QFontMetrics fm(font());
    // Tabs run left to right from x = 2, y = 2. With width 0 each tab is its caption's advance
    // plus 12, so captions of 8 and 22 pixels give tab 0 at x 2, width 20, and tab 1 at x 22,
    // width 34.
    int x = 2;
    for (int i = 0;; ++i) {
        const int w = m_itemSize.width() > 0 ? m_itemSize.width() : fm.horizontalAdvance(m_items[size_t(i)].text) + 12;
        if (i == index)
            return QRect(x, 2, w, height);
        x += w;
    }
}

QRect CBaseTabCtrl::GetDisplayRect() const
{
    // Below the tab row, with a margin of 2 under it (a row is reserved even
    // without tabs).
    const int row = m_itemSize.height() > 0 ? m_itemSize.height() : kDefaultItemHeight;
    QRect r = rect();
    r.setTop(row + 4);
    return r.adjusted(4, 0, -4, -4);
}

int CBaseTabCtrl::HitTest(QPoint pt) const
{
    // Each GetItemRect call walks the tabs before it, so a hit test costs quadratic time in the
    // tab count. It returns -1 when no tab contains the point.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (GetItemRect(i).contains(pt))
            return i;
    }
    return -1;
}

// These defaults draw nothing, so in mode 2 without overrides only the background is shown.
void CBaseTabCtrl::DrawItem(TabDrawRecord&) {}
void CBaseTabCtrl::DrawMainBorder(TabDrawRecord&) {}
void CBaseTabCtrl::DrawItemBorder(TabDrawRecord&) {}

CBaseTabCtrl::COLORREF CBaseTabCtrl::GetTabColor(bool) const { return 0x0000FF; }
CBaseTabCtrl::COLORREF CBaseTabCtrl::GetTabTextColor(bool) const { return kWindowTextColor; }

void CBaseTabCtrl::EraseBackground(QPainter& painter)
{
    const QRect client = rect();
    painter.fillRect(client, ToQColor(kFaceColor));
    QRect tabs;
    // The union of all tab rectangles is a null rect when there are no tabs, which is why every
    // edge below checks isNull.
    for (int i = 0; i < GetItemCount(); ++i)
        tabs = tabs.united(GetItemRect(i));
    const int tabHeight = tabs.isNull() ? 0 : tabs.height();
    // Edges as exclusive coordinates; an empty union grows from (0, 0).
    const int left = (tabs.isNull() ? 0 : tabs.left()) - 2;
    const int top = (tabs.isNull() ? 0 : tabs.top()) - 3;
    const int right = (tabs.isNull() ? 0 : tabs.left() + tabs.width()) + 2;
    const QColor back = ToQColor(BackOrFace());
    // The face colour stays under the tabs and the display area. The background colour covers the
    // rows above the tab row and the bands left and right of it, down to two pixels below the row.
    QRect above = client;
    above.setBottom(top + 3 - 1);
    painter.fillRect(above, back);
    QRect leftBand = client;
    leftBand.setRight(2 - 1);
    leftBand.setBottom(client.top() + tabHeight + 2 - 1);
    painter.fillRect(leftBand, back);
    QRect rightBand = client;
    // right - left equals the row width plus 4, so the band starts just past the last tab: tabs
    // spanning x 2 to 55 (width 54) give a left edge of 56.
    rightBand.setLeft(client.left() + (right - left) - 2);
    rightBand.setBottom(client.top() + tabHeight + 2 - 1);
    painter.fillRect(rightBand, back);
}

void CBaseTabCtrl::PaintPlain(QPainter& painter)
{
    // The plain look: a grey frame round the display area and raised tabs;
    // mode 1 lets DrawItem fill each tab.
    const QRect frame = rect().adjusted(0, GetDisplayRect().top() - 2, -1, -1);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(frame);
    for (int i = 0; i < GetItemCount(); ++i) {
        const QRect r = GetItemRect(i);
        painter.setPen(QColor(160, 160, 160));
        painter.setBrush(i == m_nCurSel ? QColor(255, 255, 255) : ToQColor(kFaceColor));
        painter.drawRect(r.adjusted(0, 0, -1, 0));
        if (m_nDrawMode == 1) {
            TabDrawRecord record{&painter, i, i == m_nCurSel ? TabDrawRecord::ODS_SELECTED : 0u, r};
            DrawItem(record);
        } else {
            painter.setPen(ToQColor(kWindowTextColor));
            DrawText(painter, r, GetItemText(i), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

void CBaseTabCtrl::PaintOwn(QPainter& painter)
{
    TabDrawRecord record;
    record.painter = &painter;
    record.rect = rect();
    record.rect.setTop(GetDisplayRect().top() - 2);
    DrawMainBorder(record);
    if (GetItemCount() == 0)
        return;
    // Unselected tabs are drawn from last to first, shrunk by 2 at the bottom. The selected tab is
    // drawn after them so it lies on top.
    for (int i = GetItemCount() - 1; i >= 0; --i) {
        if (i == m_nCurSel)
            continue;
        record.itemId = i;
        record.itemState = 0;
        record.rect = GetItemRect(i).adjusted(0, 0, 0, -2);
        DrawItem(record);
        DrawItemBorder(record);
    }
    if (m_nCurSel < 0)
        return; // no selected tab to draw last
    record.itemId = m_nCurSel;
    record.itemState = TabDrawRecord::ODS_SELECTED;
    // Grown by 2 up and 2 down so the selected tab overlaps the main border drawn at display top
    // minus 2.
    record.rect = GetItemRect(m_nCurSel).adjusted(0, -2, 0, 2);
    DrawItem(record);
    DrawItemBorder(record);
}

void CBaseTabCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    EraseBackground(painter);
    if (m_nDrawMode == 2)
        PaintOwn(painter);
    else
        PaintPlain(painter);
}

void CBaseTabCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int tab = HitTest(event->position().toPoint());
    // The hand shows only over a tab other than the selected one and other than index 3. Moves
    // over a tab are not passed to the base class.
    m_bShowHand = tab >= 0 && tab != 3 && tab != m_nCurSel;
    setCursor(m_bShowHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    if (tab < 0)
        Wnd::mouseMoveEvent(event);
}

void CBaseTabCtrl::mousePressEvent(QMouseEvent* event)
{
    const int tab = HitTest(event->position().toPoint());
    // Only a left press on a tab changes the selection, and the base class sees every press.
    if (event->button() == Qt::LeftButton && tab >= 0)
        SetCurSel(tab);
    Wnd::mousePressEvent(event);
}

void CBaseTabCtrl::leaveEvent(QEvent* event)
{
    m_bShowHand = false;
    setCursor(Qt::ArrowCursor);
    Wnd::leaveEvent(event);
}
