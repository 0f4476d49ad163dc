// The grid's layout, painting and scrolling. Cell rectangles are inclusive
// (right = left + width - 1); the grid lines sit on each cell's right and
// bottom pixel. Scroll positions are pixel offsets into the non-fixed area.
#include <algorithm>

#include <QApplication>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/gui/MyMemDC.h"
#include "platform/gui/Painting.h"
#include "widgets/grid/GridCtrl.h"

using namespace platform;

namespace {

bool g_bInOnSize = false; // one guard for every grid, as a size change may cascade

// Reads an active-group colour from the application palette, used for heading bevels and the
// selection highlight.
QColor PaletteColour(QPalette::ColorRole role) { return QApplication::palette().color(QPalette::Active, role); }

// Fills the half-open rectangle [left, right) x [top, bottom).
void FillEdges(QPainter& dc, int left, int top, int right, int bottom, const QColor& colour)
{
    // Empty or inverted rectangles are skipped; for example, left 50 with right 50 draws nothing.
    if (right > left && bottom > top)
        dc.fillRect(QRect(left, top, right - left, bottom - top), colour);
}

} // namespace

// Any bar code other than SB_HORZ returns the vertical bar.
QScrollBar* CGridCtrl::ScrollBar(int nBar) const { return nBar == SB_HORZ ? m_pHScroll : m_pVScroll; }

QRect CGridCtrl::GetClientRect() const
{
    // Returns the widget rectangle less the space of each visible scroll bar. QRect::right is
    // inclusive, so a 200-wide widget with a 16-wide bar ends at x 183.
    QRect r = rect();
    if (m_pVScroll && !m_pVScroll->isHidden())
        r.setRight(r.right() - m_pVScroll->sizeHint().width());
    if (m_pHScroll && !m_pHScroll->isHidden())
        r.setBottom(r.bottom() - m_pHScroll->sizeHint().height());
    return r;
}

void CGridCtrl::PlaceScrollBars()
{
    const int vw = m_pVScroll->sizeHint().width();
    const int hh = m_pHScroll->sizeHint().height();
    const bool v = !m_pVScroll->isHidden(), h = !m_pHScroll->isHidden();
    // The vertical bar runs down the right edge and stops above the horizontal bar when that bar
    // is shown. The horizontal bar stops short of the vertical one, leaving the corner empty.
    m_pVScroll->setGeometry(width() - vw, 0, vw, height() - (h ? hh : 0));
    m_pHScroll->setGeometry(0, height() - hh, width() - (v ? vw : 0), hh);
}

CCellRef CGridCtrl::GetTopLeftCell() const
{
    // Adds column widths from the first non-fixed column until the sum reaches the scroll offset,
    // and rows the same way. An offset inside a column moves on to the next one: with widths 40
    // and 60, offset 40 gives the second non-fixed column and offset 50 the third. The last column
    // or row is never passed.
    const int nVertScroll = GetScrollPos32(SB_VERT), nHorzScroll = GetScrollPos32(SB_HORZ);
    int nColumn = m_nFixedCols, nRight = 0;
    while (nRight < nHorzScroll && nColumn < (GetColumnCount() - 1))
        nRight += GetColumnWidth(nColumn++);
    int nRow = m_nFixedRows, nTop = 0;
    while (nTop < nVertScroll && nRow < (GetRowCount() - 1))
        nTop += GetRowHeight(nRow++);
    return CCellRef(nRow, nColumn);
}

CCellSpan CGridCtrl::GetVisibleCellSpan(QRect* pRect) const
{
    const QRect client = GetClientRect();
    const int clientRight = client.width(), clientBottom = client.height();
    const CCellRef idTopLeft = GetTopLeftCell();

    // Adds row heights after the fixed rows until the client bottom is reached. The row that
    // crosses the bottom is the last visible one, and the sum is clamped to the client height. If
    // every row fits, i runs to GetRowCount and is clamped back to the last row.
    int bottom = GetFixedRowHeight();
    int i = idTopLeft.row;
    for (; i < GetRowCount(); ++i) {
        bottom += GetRowHeight(i);
        if (bottom >= clientBottom) {
            bottom = clientBottom;
            break;
        }
    }
    const int maxVisibleRow = std::min(i, GetRowCount() - 1);

    int right = GetFixedColumnWidth();
    i = idTopLeft.col;
    for (; i < GetColumnCount(); ++i) {
        right += GetColumnWidth(i);
        if (right >= clientRight) {
            right = clientRight;
            break;
        }
    }
    const int maxVisibleCol = std::min(i, GetColumnCount() - 1);
    // The rectangle's width and height are its right and bottom ends.
    if (pRect)
        *pRect = QRect(0, 0, right, bottom);
    return CCellSpan(idTopLeft.row, idTopLeft.col, maxVisibleRow, maxVisibleCol);
}

CCellSpan CGridCtrl::GetUnobstructedCellSpan() const
{
    const QRect client = GetClientRect();
    const CCellRef idTopLeft = GetTopLeftCell();

    int bottom = GetFixedRowHeight();
    int i = idTopLeft.row;
    for (; i < GetRowCount(); ++i) {
        bottom += GetRowHeight(i);
        if (bottom >= client.height())
            break;
    }
    int maxVisibleRow = std::min(i, GetRowCount() - 1);
    // Unlike GetVisibleCellSpan, a row cut off by the bottom edge is dropped. For example, in a
    // client 100 high with rows ending at 90 and 110, the last row kept is the one ending at 90.
    if (maxVisibleRow > 0 && bottom > client.height())
        --maxVisibleRow;

    int right = GetFixedColumnWidth();
    i = idTopLeft.col;
    for (; i < GetColumnCount(); ++i) {
        right += GetColumnWidth(i);
        if (right >= client.width())
            break;
    }
    int maxVisibleCol = std::min(i, GetColumnCount() - 1);
    if (maxVisibleCol > 0 && right > client.width())
        --maxVisibleCol;
    return CCellSpan(idTopLeft.row, idTopLeft.col, maxVisibleRow, maxVisibleCol);
}

bool CGridCtrl::IsValidCell(int nRow, int nCol) const
{
    return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols;
}

bool CGridCtrl::IsValidSpan(const CCellSpan& s) const
{
    // Inverted spans, such as the empty one from GetSelectedCellSpan, are rejected.
    return s.minRow >= 0 && s.minCol >= 0 && s.maxRow >= 0 && s.maxCol >= 0 && s.maxRow < m_nRows &&
           s.maxCol < m_nCols && s.minRow <= s.maxRow && s.minCol <= s.maxCol;
}

bool CGridCtrl::IsCellFixed(int nRow, int nCol) const { return nRow < m_nFixedRows || nCol < m_nFixedCols; }

bool CGridCtrl::GetCellOrigin(int nRow, int nCol, QPoint* p) const
{
    if (!IsValidCell(nRow, nCol) || !p)
        return false;
    CCellRef idTopLeft;
    // The top-left cell is needed only for cells that scroll; cells that are fixed both ways sit
    // at a fixed offset.
    if (nCol >= m_nFixedCols || nRow >= m_nFixedRows)
        idTopLeft = GetTopLeftCell();
    // A scrolling cell above or left of the top-left cell has no origin. Cells past the bottom or
    // right edge still get one.
    if ((nRow >= m_nFixedRows && nRow < idTopLeft.row) || (nCol >= m_nFixedCols && nCol < idTopLeft.col))
        return false;

    // Fixed columns add widths from column 0. Scrolled columns start after the fixed width and add
    // from the top-left column. For example, fixed width 30, top-left column 4 and widths 50 and
    // 40 put column 6 at x 120.
    int x = 0;
    if (nCol < m_nFixedCols) {
        for (int i = 0; i < nCol; ++i)
            x += GetColumnWidth(i);
    } else {
        x = GetFixedColumnWidth();
        for (int i = idTopLeft.col; i < nCol; ++i)
            x += GetColumnWidth(i);
    }
    int y = 0;
    if (nRow < m_nFixedRows) {
        for (int i = 0; i < nRow; ++i)
            y += GetRowHeight(i);
    } else {
        y = GetFixedRowHeight();
        for (int i = idTopLeft.row; i < nRow; ++i)
            y += GetRowHeight(i);
    }
    *p = QPoint(x, y);
    return true;
}

bool CGridCtrl::GetCellRect(int nRow, int nCol, QRect* pRect) const
{
    QPoint origin;
    // The rectangle uses the full column width and row height, so its inclusive right and bottom
    // edges are the pixels where the grid lines are drawn.
    if (!pRect || !GetCellOrigin(nRow, nCol, &origin))
        return false;
    *pRect = QRect(origin.x(), origin.y(), GetColumnWidth(nCol), GetRowHeight(nRow));
    return true;
}

bool CGridCtrl::GetCellSpanRect(const CCellSpan& span, QRect* pRect) const
{
    QPoint minOrigin, maxOrigin;
    // Fails when either corner has no origin. The right and bottom edges are inclusive: the max
    // corner's origin plus its size, minus 1.
    if (!pRect || !GetCellOrigin(span.minRow, span.minCol, &minOrigin) ||
        !GetCellOrigin(span.maxRow, span.maxCol, &maxOrigin))
        return false;
    *pRect = QRect(minOrigin, QPoint(maxOrigin.x() + GetColumnWidth(span.maxCol) - 1,
                                     maxOrigin.y() + GetRowHeight(span.maxRow) - 1));
    return true;
}

bool CGridCtrl::GetTextRect(int nRow, int nCol, QRect* pRect) const
{
    if (!GetCellRect(nRow, nCol, pRect))
        return false;
    const CGridItem* pCell = GetCell(nRow, nCol);
    // A valid image index moves the left edge past the image plus one margin.
    if (pCell && m_pImageList && pCell->iImage >= 0 && pCell->iImage < int(m_pImageList->size()))
        pRect->setLeft(pRect->left() + (*m_pImageList)[size_t(pCell->iImage)].width() + m_nMargin);
    return true;
}

CCellRef CGridCtrl::GetCellFromPoint(const QPoint& point, bool bAllowFixedCellCheck) const
{
    CCellRef cellID;
    const CCellRef idTopLeft = GetTopLeftCell();

    const int fixedColWidth = GetFixedColumnWidth();
    // Negative points give -1. Points over the fixed area also give -1 unless bAllowFixedCellCheck
    // is set.
    if (point.x() < 0 || (!bAllowFixedCellCheck && point.x() < fixedColWidth)) {
        cellID.col = -1;
    } else if (point.x() < fixedColWidth) {
        int xpos = 0, col = 0;
        while (col < m_nFixedCols) {
            xpos += GetColumnWidth(col);
            if (xpos > point.x())
                break;
            ++col;
        }
        cellID.col = col < m_nFixedCols ? col : -1;
    } else {
        // Over the scrolled area, the search starts at the fixed width and walks from the top-left
        // column; an x past the last column gives -1. For example, with fixed width 30 and widths
        // 50 and 40, x 85 lands one column after the top-left one.
        int xpos = fixedColWidth, col = idTopLeft.col;
        while (col < GetColumnCount()) {
            xpos += GetColumnWidth(col);
            if (xpos > point.x())
                break;
            ++col;
        }
        cellID.col = col >= GetColumnCount() ? -1 : col;
    }

    const int fixedRowHeight = GetFixedRowHeight();
    if (point.y() < 0 || (!bAllowFixedCellCheck && point.y() < fixedRowHeight)) {
        cellID.row = -1;
    } else if (point.y() < fixedRowHeight) {
        int ypos = 0, row = 0;
        while (row < m_nFixedRows) {
            ypos += GetRowHeight(row);
            if (ypos > point.y())
                break;
            ++row;
        }
        cellID.row = row < m_nFixedRows ? row : -1;
    } else {
        int ypos = fixedRowHeight, row = idTopLeft.row;
        while (row < GetRowCount()) {
            ypos += GetRowHeight(row);
            if (ypos > point.y())
                break;
            ++row;
        }
        cellID.row = row >= GetRowCount() ? -1 : row;
    }
    return cellID;
}

bool CGridCtrl::IsCellVisible(int nRow, int nCol) const
{
    if (!IsValidCell(nRow, nCol))
        return false;
    const CCellRef idTopLeft = GetTopLeftCell();
    // Cells scrolled off the top or left are hidden. Any other cell counts as visible when its
    // left and top edges start inside the client area, even if it is only partly shown.
    if ((nRow >= m_nFixedRows && nRow < idTopLeft.row) || (nCol >= m_nFixedCols && nCol < idTopLeft.col))
        return false;
    const QRect client = GetClientRect();
    int x = 0;
    if (nCol < m_nFixedCols) {
        for (int i = 0; i < nCol; ++i) {
            // Stops as soon as the running edge leaves the client area.
            if (x >= client.width())
                return false;
            x += GetColumnWidth(i);
        }
    } else {
        x = GetFixedColumnWidth();
        for (int i = idTopLeft.col; i < nCol; ++i) {
            if (x >= client.width())
                return false;
            x += GetColumnWidth(i);
        }
    }
    if (x >= client.width())
        return false;
    int y = 0;
    if (nRow < m_nFixedRows) {
        for (int i = 0; i < nRow; ++i) {
            if (y >= client.height())
                return false;
            y += GetRowHeight(i);
        }
    } else {
        y = GetFixedRowHeight();
        for (int i = idTopLeft.row; i < nRow; ++i) {
            if (y >= client.height())
                return false;
            y += GetRowHeight(i);
        }
    }
    return y < client.height();
}

void CGridCtrl::EnsureVisible(int nRow, int nCol)
{
    if (!IsValidCell(nRow, nCol))
        return; // no cell to bring into view (an edit request without a focus cell)
    // Scrolls one line for each row or column the cell lies beyond the visible span. The counts
    // are zero or negative for directions that need no scrolling.
    const CCellSpan visible = GetVisibleCellSpan();
    int right = nCol - visible.maxCol;
    int left = visible.minCol - nCol;
    int down = nRow - visible.maxRow;
    int up = visible.minRow - nRow;
    while (right-- > 0)
        OnHScroll(SB_LINERIGHT);
    while (left-- > 0)
        OnHScroll(SB_LINELEFT);
    while (down-- > 0)
        OnVScroll(SB_LINEDOWN);
    while (up-- > 0)
        OnVScroll(SB_LINEUP);

    // A partly shown last column or row gets one more line step. For example, a cell from x 180 to
    // 219 in a 200-wide client scrolls right once.
    QRect cellRect;
    if (!GetCellRect(nRow, nCol, &cellRect))
        return;
    const QRect client = GetClientRect();
    if (cellRect.right() + 1 > client.width())
        OnHScroll(SB_LINERIGHT);
    if (cellRect.bottom() + 1 > client.height())
        OnVScroll(SB_LINEDOWN);
}

void CGridCtrl::ResetScrollBars()
{
    // Nothing is set up until drawing is allowed and both bars exist.
    if (!m_bAllowDraw || !m_pHScroll || !m_pVScroll)
        return;
    const int fixedW = GetFixedColumnWidth(), fixedH = GetFixedRowHeight();
    const long virtualW = GetVirtualWidth() - fixedW, virtualH = GetVirtualHeight() - fixedH;
    const int vw = m_pVScroll->sizeHint().width(), hh = m_pHScroll->sizeHint().height();

    // Which bars are needed depends on the room the other one leaves.
    bool needV = false, needH = false;
    int visibleW = 0, visibleH = 0;
    // Three passes let the two needs settle. A vertical bar narrows the view and can make a
    // horizontal bar necessary, which in turn shortens the view.
    for (int pass = 0; pass < 3; ++pass) {
        visibleW = width() - (needV ? vw : 0) - fixedW;
        visibleH = height() - (needH ? hh : 0) - fixedH;
        needV = visibleH < virtualH;
        needH = visibleW < virtualW;
    }
    visibleW = width() - (needV ? vw : 0) - fixedW;
    visibleH = height() - (needH ? hh : 0) - fixedH;
    // When no room is left for cells, the old ranges and bar visibility are kept.
    if (visibleW <= 0 || visibleH <= 0)
        return;
    if (!IsValidSpan(GetUnobstructedCellSpan()))
        return;

    // The maximums are the content size less one, or 0 when everything fits. OnHScroll and
    // OnVScroll use them as their upper limits.
    m_nVScrollMax = visibleH < virtualH ? int(std::min<long>(virtualH - 1, INT32_MAX - 1)) : 0;
    m_nHScrollMax = visibleW < virtualW ? int(std::min<long>(virtualW - 1, INT32_MAX - 1)) : 0;

    m_pVScroll->setPageStep(visibleH);
    m_pHScroll->setPageStep(visibleW);
    // A position can reach the maximum less the page, as with a page-sized thumb.
    m_pVScroll->setRange(0, m_nVScrollMax ? int(std::max<long>(0, virtualH - visibleH)) : 0);
    // For example, content 1000 pixels wide in a 300-wide view gives a range of 0 to 700.
    m_pHScroll->setRange(0, m_nHScrollMax ? int(std::max<long>(0, virtualW - visibleW)) : 0);
    // A bar is shown only when its content overflows; PlaceScrollBars then lays both out for the
    // new visibility.
    m_pVScroll->setVisible(m_nVScrollMax > 0);
    m_pHScroll->setVisible(m_nHScrollMax > 0);
    PlaceScrollBars();
}

int CGridCtrl::GetScrollPos32(int nBar, bool bGetTrackPos) const
{
    const QScrollBar* bar = ScrollBar(nBar);
    if (!bar)
        return 0;
    // With bGetTrackPos set, the slider position is read, which during a drag can differ from the
    // value.
    return bGetTrackPos ? bar->sliderPosition() : bar->value();
}

bool CGridCtrl::SetScrollPos32(int nBar, int nPos, bool bRedraw)
{
    QScrollBar* bar = ScrollBar(nBar);
    if (!bar)
        return false;
    // QScrollBar::setValue clamps to the range set in ResetScrollBars, which is why the scroll
    // handlers compare the position before and after.
    bar->setValue(nPos);
    return true;
}

void CGridCtrl::ScrollAction(int nBar, int action)
{
    QScrollBar* bar = ScrollBar(nBar);
    int code = -1;
    // Maps QAbstractSlider actions to SB_ codes; any other action is ignored.
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
    case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
    case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
    case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
    case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
    default: return;
    }
    // The bar has already moved its slider; the grid decides the position.
    if (code != SB_THUMBTRACK)
        bar->setSliderPosition(bar->value());
    if (nBar == SB_HORZ)
        OnHScroll(code);
    else
        OnVScroll(code);
    // Afterwards the slider is pinned to the value the grid chose, such as a step of one row
    // height rather than the bar's own single step.
    bar->setSliderPosition(bar->value());
}

void CGridCtrl::OnHScroll(int nSBCode)
{
    if (!hasFocus())
        setFocus(); // ends an in-place edit
    m_TitleTip.Hide();

    const int scrollPos = GetScrollPos32(SB_HORZ);
    const CCellRef idTopLeft = GetTopLeftCell();
    const QRect client = GetClientRect();
    const int fixedW = GetFixedColumnWidth();
    // Only the area right of the fixed columns is shifted or repainted, so the row headings stay
    // in place.
    const QRect nonFixed(fixedW, 0, std::max(0, client.width() - fixedW), client.height());

    switch (nSBCode) {
    case SB_LINERIGHT:
        // A line step moves by the width of the top-left column, so a column edge stays at the
        // left. For example, width 60 moves the offset from 120 to 180. If setValue clamps the
        // offset back to where it was, the pixels are not shifted.
        if (scrollPos < m_nHScrollMax) {
            const int xScroll = GetColumnWidth(idTopLeft.col);
            SetScrollPos32(SB_HORZ, scrollPos + xScroll);
            if (GetScrollPos32(SB_HORZ) == scrollPos)
                break;
            scroll(-xScroll, 0, nonFixed);
        }
        break;
    case SB_LINELEFT:
        // Scrolling left stops once the first non-fixed column is at the left edge.
        if (scrollPos > 0 && idTopLeft.col > GetFixedColumnCount()) {
            const int xScroll = GetColumnWidth(idTopLeft.col - 1);
            SetScrollPos32(SB_HORZ, std::max(0, scrollPos - xScroll));
            scroll(xScroll, 0, nonFixed);
        }
        break;
    case SB_PAGERIGHT:
        if (scrollPos < m_nHScrollMax) {
            // Page steps move by the non-fixed width and repaint the area instead of shifting
            // pixels.
            SetScrollPos32(SB_HORZ, std::min(m_nHScrollMax, scrollPos + nonFixed.width()));
            update(nonFixed);
        }
        break;
    case SB_PAGELEFT:
        if (scrollPos > 0) {
            SetScrollPos32(SB_HORZ, std::max(0, scrollPos - nonFixed.width()));
            update(nonFixed);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // Thumb tracking adopts the slider position and repaints only when the top-left column
        // changes.
        SetScrollPos32(SB_HORZ, GetScrollPos32(SB_HORZ, true));
        if (GetTopLeftCell() != idTopLeft)
            update(nonFixed);
        break;
    case SB_LEFT:
        if (scrollPos > 0) {
            SetScrollPos32(SB_HORZ, 0);
            Invalidate();
        }
        break;
    case SB_RIGHT:
        if (scrollPos < m_nHScrollMax) {
            SetScrollPos32(SB_HORZ, m_nHScrollMax);
            Invalidate();
        }
        break;
    default: break;
    }
}

void CGridCtrl::OnVScroll(int nSBCode)
{
    if (!hasFocus())
        setFocus(); // ends an in-place edit
    m_TitleTip.Hide();

    const int scrollPos = GetScrollPos32(SB_VERT);
    const CCellRef idTopLeft = GetTopLeftCell();
    const QRect client = GetClientRect();
    const int fixedH = GetFixedRowHeight();
    const QRect nonFixed(0, fixedH, client.width(), std::max(0, client.height() - fixedH));

    switch (nSBCode) {
    case SB_LINEDOWN:
        if (scrollPos < m_nVScrollMax) {
            // Mirrors SB_LINERIGHT: a line step moves by the top-left row's height and is dropped
            // if setValue clamps it back.
            const int yScroll = GetRowHeight(idTopLeft.row);
            SetScrollPos32(SB_VERT, scrollPos + yScroll);
            if (GetScrollPos32(SB_VERT) == scrollPos)
                break;
            scroll(0, -yScroll, nonFixed);
        }
        break;
    case SB_LINEUP:
        // Scrolling up stops once the first non-fixed row is at the top.
        if (scrollPos > 0 && idTopLeft.row > GetFixedRowCount()) {
            const int yScroll = GetRowHeight(idTopLeft.row - 1);
            SetScrollPos32(SB_VERT, std::max(0, scrollPos - yScroll));
            scroll(0, yScroll, nonFixed);
        }
        break;
    case SB_PAGEDOWN:
        if (scrollPos < m_nVScrollMax) {
            // Page steps move by the non-fixed height and repaint that area.
            SetScrollPos32(SB_VERT, std::min(m_nVScrollMax, scrollPos + nonFixed.height()));
            update(nonFixed);
        }
        break;
    case SB_PAGEUP:
        if (scrollPos > 0) {
            SetScrollPos32(SB_VERT, std::max(0, scrollPos - nonFixed.height()));
            update(nonFixed);
        }
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        SetScrollPos32(SB_VERT, GetScrollPos32(SB_VERT, true));
        if (GetTopLeftCell() != idTopLeft)
            update(nonFixed);
        break;
    case SB_TOP:
        if (scrollPos > 0) {
            SetScrollPos32(SB_VERT, 0);
            Invalidate();
        }
        break;
    case SB_BOTTOM:
        if (scrollPos < m_nVScrollMax) {
            SetScrollPos32(SB_VERT, m_nVScrollMax);
            Invalidate();
        }
        break;
    default: break;
    }
}

void CGridCtrl::OnMouseWheelDelta(int zDelta)
{
    // A value of -1 rows per notch means page scrolling: each full 120 of delta posts one page
    // step, and positive deltas page up.
    if (m_nRowsPerWheelNotch == -1) {
        const int nPagesScrolled = zDelta / 120;
        for (int i = 0; i < nPagesScrolled; ++i)
            PostMessage(WM_VSCROLL, SB_PAGEUP, 0);
        for (int i = 0; i < -nPagesScrolled; ++i)
            PostMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    } else {
        // Otherwise the row count is delta times rows per notch divided by 120, truncated toward
        // zero. For example, 240 with 3 rows per notch posts 6 line-up steps, and 50 posts 1.
        const int nRowsScrolled = zDelta * m_nRowsPerWheelNotch / 120;
        for (int i = 0; i < nRowsScrolled; ++i)
            PostMessage(WM_VSCROLL, SB_LINEUP, 0);
        for (int i = 0; i < -nRowsScrolled; ++i)
            PostMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    }
}

void CGridCtrl::wheelEvent(QWheelEvent* e)
{
    // Only vertical wheel motion is used.
    OnMouseWheelDelta(e->angleDelta().y());
    e->accept();
}

void CGridCtrl::resizeEvent(QResizeEvent* e)
{
    Wnd::resizeEvent(e);
    // The flag is shared by all grids, so a resize started from inside this handler, on this grid
    // or another, skips the scroll-bar update.
    if (g_bInOnSize)
        return;
    g_bInOnSize = true;
    if (isVisible() && !hasFocus() && window()->isActiveWindow())
        setFocus(); // ends an in-place edit
    // The bars are placed first so GetClientRect sees the new geometry. ResetScrollBars places
    // them again if their visibility changes.
    PlaceScrollBars();
    ResetScrollBars();
    g_bInOnSize = false;
}

void CGridCtrl::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    const QRect box = e->rect();
    // With double buffering, drawing goes to the painter of a CMyMemDC built over the widget
    // painter for the dirty rectangle.
    if (m_bDoubleBuffer) {
        CMyMemDC memDC(painter, box);
        QPainter& dc = memDC.Painter();
        dc.setClipRect(box);
        OnDraw(dc);
    } else {
        painter.setClipRect(box);
        OnDraw(painter);
    }
}

void CGridCtrl::EraseBackground(QPainter& dc)
{
    // Fills only within the clip. vr and vb are the right and bottom ends of the visible cells, so
    // the area beyond the cells gets the plain background colour.
    const QRect clip = dc.hasClipping() ? dc.clipBoundingRect().toAlignedRect() : GetClientRect();
    const int cl = clip.left(), ct = clip.top(), cr = clip.left() + clip.width(), cb = clip.top() + clip.height();
    QRect vis;
    GetVisibleCellSpan(&vis);
    const int vr = vis.width(), vb = vis.height();
    const int W = GetFixedColumnWidth(), H = GetFixedRowHeight();
    const QColor fixedBk = ToQColor(GetFixedBkColour()), textBk = ToQColor(GetTextBkColour()), bk = ToQColor(GetBkColour());

    // The fill order is the fixed-column strip, then the heading strip starting at W - 1, then the
    // cell area in the text background, and last the right and bottom margins.
    if (cl < W && ct < vb)
        FillEdges(dc, cl, ct, W, vb, fixedBk);
    if (ct < H && W < cr && cl < vr)
        FillEdges(dc, W - 1, ct, vr, H, fixedBk);
    FillEdges(dc, std::max({cl, 0, W}), std::max({ct, 0, H}), std::min(cr, vr), std::min(cb, vb), textBk);
    if (vr < cr)
        FillEdges(dc, vr, ct, cr, cb, bk);
    if (vb < cb && cl < vr)
        FillEdges(dc, cl, vb, vr, cb, bk);
}

void CGridCtrl::OnDraw(QPainter& dc)
{
    const QRect clip = dc.hasClipping() ? dc.clipBoundingRect().toAlignedRect() : GetClientRect();
    // An empty clip draws nothing.
    if (!clip.isValid())
        return;
    const int clipLeft = clip.left(), clipTop = clip.top(), clipRight = clip.right(), clipBottom = clip.bottom();
    // The background goes first, then the cells, then the grid lines, so the lines lie on top of
    // the cell fills.
    EraseBackground(dc);

    const int nFixedRowHeight = GetFixedRowHeight();
    const int nFixedColWidth = GetFixedColumnWidth();
    QRect visRect;
    const CCellSpan vis = GetVisibleCellSpan(&visRect);
    const int minVisibleRow = vis.minRow, minVisibleCol = vis.minCol;
    const int maxVisibleRow = vis.maxRow, maxVisibleCol = vis.maxCol;

    // Top-left corner.
    int top = 0;
    // The corner cells are drawn without any clip test.
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        int left = 0;
        for (int col = 0; col < m_nFixedCols; ++col) {
            const int w = GetColumnWidth(col);
            DrawFixedCell(dc, row, col, QRect(left, top, w, h), true);
            left += w;
        }
        top += h;
    }

    // Fixed columns of the visible rows.
    top = nFixedRowHeight;
    for (int row = minVisibleRow; row <= maxVisibleRow; ++row) {
        const int h = GetRowHeight(row);
        // A 1-pixel-wide row rectangle is enough for the vertical clip test. A row below the clip
        // ends the loop, and a row above it is skipped.
        const QRect rowRect(0, top, 1, h);
        top += h;
        if (rowRect.top() > clipBottom)
            break;
        if (rowRect.bottom() < clipTop)
            continue;
        int left = 0;
        for (int col = 0; col < m_nFixedCols; ++col) {
            const int w = GetColumnWidth(col);
            const QRect r(left, rowRect.top(), w, h);
            left += w;
            // A cell right of the clip ends the row, and a cell left of it is skipped.
            if (r.left() > clipRight)
                break;
            if (r.right() < clipLeft)
                continue;
            DrawFixedCell(dc, row, col, r, true);
        }
    }

    // Fixed rows of the visible columns.
    top = 0;
    for (int row = 0; row < m_nFixedRows; ++row) {
        const int h = GetRowHeight(row);
        const QRect rowRect(0, top, 1, h);
        top += h;
        if (rowRect.top() > clipBottom)
            break;
        if (rowRect.bottom() < clipTop)
            continue;
        int left = nFixedColWidth;
        for (int col = minVisibleCol; col <= maxVisibleCol; ++col) {
            const int w = GetColumnWidth(col);
            const QRect r(left, rowRect.top(), w, h);
            left += w;
            if (r.left() > clipRight)
                break;
            if (r.right() < clipLeft)
                continue;
            DrawFixedCell(dc, row, col, r, true);
        }
    }

    // The non-fixed cells.
    top = nFixedRowHeight;
    for (int row = minVisibleRow; row <= maxVisibleRow; ++row) {
        const int h = GetRowHeight(row);
        const QRect rowRect(0, top, 1, h);
        top += h;
        if (rowRect.top() > clipBottom)
            break;
        if (rowRect.bottom() < clipTop)
            continue;
        int left = nFixedColWidth;
        for (int col = minVisibleCol; col <= maxVisibleCol; ++col) {
            const int w = GetColumnWidth(col);
            const QRect r(left, rowRect.top(), w, h);
            left += w;
            if (r.left() > clipRight)
                break;
            if (r.right() < clipLeft)
                continue;
            DrawCell(dc, row, col, r, false);
        }
    }

    // Grid lines.
    dc.save();
    dc.setPen(QPen(ToQColor(m_crGridColour), 0));
    if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT) {
        int x = nFixedColWidth;
        for (int col = minVisibleCol; col <= maxVisibleCol; ++col) {
            x += GetColumnWidth(col);
            // Each vertical line sits on its column's last pixel, running from under the headings
            // to the visible bottom. For example, fixed width 30 and a 50-wide column put the line
            // at x 79.
            if (nFixedRowHeight < visRect.height())
                dc.drawLine(x - 1, nFixedRowHeight, x - 1, visRect.height() - 1);
        }
    }
    if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ) {
        int y = nFixedRowHeight;
        for (int row = minVisibleRow; row <= maxVisibleRow; ++row) {
            y += GetRowHeight(row);
            // Each horizontal line sits on its row's last pixel, running from the fixed columns to
            // the visible right end.
            if (nFixedColWidth < visRect.width())
                dc.drawLine(nFixedColWidth, y - 1, visRect.width() - 1, y - 1);
        }
    }
    dc.restore();
}

bool CGridCtrl::DrawFixedCell(QPainter& dc, int nRow, int nCol, QRect rect, bool bEraseBk)
{
    if (!m_bAllowDraw)
        return false;
    const CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;

    // When printing, neither the background nor the bevel is drawn.
    if (!IsPrinting())
        dc.fillRect(rect, ToQColor(pCell->crBkClr == CLR_DEFAULT ? GetFixedBkColour() : pCell->crBkClr));
    dc.save();
    const QColor textColour = ToQColor(pCell->crFgClr == CLR_DEFAULT ? GetFixedTextColour() : pCell->crFgClr);
    dc.setFont(pCell->lfFont);

    const CCellRef focus = m_idCurrentCell;
    if (!IsPrinting()) {
        // The bevel is sunken (dark top and left, light bottom and right, one pixel larger) in the
        // focus cell's row or column. Elsewhere it is raised: light top and left, shadow bottom
        // and right.
        if (IsValid(focus) && (focus.row == nRow || focus.col == nCol)) {
            // Sunken: the heading of the focus cell's row or column.
            const QRect r = rect.adjusted(0, 0, 1, 1);
            dc.setPen(PaletteColour(QPalette::Dark));
            dc.drawLine(r.topLeft(), QPoint(r.right(), r.top()));
            dc.drawLine(r.topLeft(), QPoint(r.left(), r.bottom()));
            dc.setPen(PaletteColour(QPalette::Light));
            dc.drawLine(QPoint(r.left(), r.bottom()), r.bottomRight());
            dc.drawLine(QPoint(r.right(), r.top()), r.bottomRight());
        } else {
            dc.setPen(PaletteColour(QPalette::Light));
            dc.drawLine(QPoint(rect.right(), rect.top()), rect.topLeft());
            dc.drawLine(rect.topLeft(), QPoint(rect.left(), rect.bottom()));
            dc.setPen(PaletteColour(QPalette::Shadow));
            dc.drawLine(QPoint(rect.right(), rect.top()), rect.bottomRight());
            dc.drawLine(rect.bottomRight(), QPoint(rect.left(), rect.bottom()));
        }
    }
    // The text is inset one pixel for the bevel and by the margin on each side. An image takes the
    // left part and pushes the text past it.
    rect.adjust(1, 1, -1, -1);
    rect.adjust(m_nMargin, 0, -m_nMargin, 0);

    if (m_pImageList && pCell->iImage >= 0 && pCell->iImage < int(m_pImageList->size())) {
        const QPixmap& image = (*m_pImageList)[size_t(pCell->iImage)];
        dc.drawPixmap(rect.topLeft(), image);
        rect.setLeft(rect.left() + image.width() + m_nMargin);
    }
    dc.setPen(textColour);
    DrawText(dc, rect, pCell->szText, pCell->nFormat);
    dc.restore();
    return true;
}

bool CGridCtrl::DrawCell(QPainter& dc, int nRow, int nCol, QRect rect, bool bEraseBk)
{
    if (!m_bAllowDraw)
        return false;
    const CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return false;

    const QColor bk = ToQColor(pCell->crBkClr == CLR_DEFAULT ? GetTextBkColour() : pCell->crBkClr);
    QColor text = ToQColor(pCell->crFgClr == CLR_DEFAULT ? GetTextColour() : pCell->crFgClr);
    dc.save();
    // The fill covers one extra pixel to the right and below the cell's inclusive rectangle.
    const QRect grown = rect.adjusted(0, 0, 1, 1);
    // Focus takes precedence over selection. A focused cell gets its own background and a black
    // frame, with the text inset one pixel; a selected cell gets the palette highlight and
    // highlighted text.
    if ((pCell->state & GVIS_FOCUSED) && !IsPrinting()) {
        dc.fillRect(grown, bk);
        dc.setPen(QPen(Qt::black, 0));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(rect.adjusted(0, 0, -1, -1));
        rect.adjust(1, 1, -1, -1);
    } else if ((pCell->state & GVIS_SELECTED) && !IsPrinting()) {
        dc.fillRect(grown, PaletteColour(QPalette::Highlight));
        text = PaletteColour(QPalette::HighlightedText);
    } else {
        dc.fillRect(grown, bk);
    }
    // A drop-highlighted cell gets a frame on top of either look.
    if ((pCell->state & GVIS_DROPHILITED) && !IsPrinting()) {
        dc.setPen(QPen(Qt::black, 0));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(rect.adjusted(0, 0, -1, -1));
    }

    dc.setFont(pCell->lfFont);
    rect.adjust(m_nMargin, 0, -m_nMargin, 0);
    if (m_pImageList && pCell->iImage >= 0 && pCell->iImage < int(m_pImageList->size())) {
        const QPixmap& image = (*m_pImageList)[size_t(pCell->iImage)];
        dc.drawPixmap(rect.topLeft(), image);
        rect.setLeft(rect.left() + image.width() + m_nMargin);
    }
    dc.setPen(text);
    DrawText(dc, rect, pCell->szText, pCell->nFormat);
    dc.restore();
    return true;
}

bool CGridCtrl::RedrawCell(int nRow, int nCol, QPainter* pDC)
{
    if (!m_bAllowDraw || !IsCellVisible(nRow, nCol))
        return false;
    QRect rect;
    if (!GetCellRect(nRow, nCol, &rect))
        return false;
    if (!pDC) {
        // Widgets paint only in their paint event: the cell is repainted there.
        update(rect.adjusted(0, 0, 1, 1));
        return true;
    }
    // With a painter given, the cell is drawn at once. A non-fixed cell also gets its bottom and
    // right grid lines here, since OnDraw's line pass does not run.
    if (nRow < m_nFixedRows || nCol < m_nFixedCols)
        return DrawFixedCell(*pDC, nRow, nCol, rect, true);
    const bool result = DrawCell(*pDC, nRow, nCol, rect, true);
    pDC->save();
    pDC->setPen(QPen(ToQColor(m_crGridColour), 0));
    if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ)
        pDC->drawLine(rect.left(), rect.bottom(), rect.right() + 1, rect.bottom());
    if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT)
        pDC->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom() + 1);
    pDC->restore();
    return result;
}

bool CGridCtrl::RedrawRow(int row)
{
    bool result = true;
    // Every cell is tried even after one fails. The result is true only when all succeed, and
    // hidden cells return false.
    for (int col = 0; col < GetColumnCount(); ++col)
        result = RedrawCell(row, col) && result;
    return result;
}

bool CGridCtrl::RedrawColumn(int col)
{
    bool result = true;
    for (int row = 0; row < GetRowCount(); ++row)
        result = RedrawCell(row, col) && result;
    return result;
}

bool CGridCtrl::InvalidateCellRect(const CCellRef& cell)
{
    if (!m_bAllowDraw || !IsCellVisible(cell.row, cell.col))
        return false;
    QRect rect;
    if (!GetCellRect(cell, &rect))
        return false;
    // The extra pixel right and below covers the grid lines and the fill's overlap.
    update(rect.adjusted(0, 0, 1, 1));
    return true;
}

bool CGridCtrl::InvalidateCellSpan(const CCellSpan& span)
{
    if (!m_bAllowDraw)
        return false;
    const CCellSpan vis = GetVisibleCellSpan();
    // Intersects the span with the visible span, so the dirty rectangle covers only cells on
    // screen.
    const CCellSpan both(std::max(span.minRow, vis.minRow), std::max(span.minCol, vis.minCol),
                         std::min(span.maxRow, vis.maxRow), std::min(span.maxCol, vis.maxCol));
    QRect rect;
    if (!GetCellSpanRect(both, &rect))
        return false;
    update(rect.adjusted(0, 0, 1, 1));
    return true;
}

QSize CGridCtrl::GetCellExtent(int nRow, int nCol)
{
    const CGridItem* pCell = GetCell(nRow, nCol);
    if (!pCell)
        return QSize(0, 0);
    QFont font = pCell->lfFont;
    // Heading cells are measured in demibold.
    if (nRow < m_nFixedRows || nCol < m_nFixedCols)
        font.setWeight(QFont::DemiBold);
    const QFontMetrics fm(font);
    // The width is the text advance plus four margins, and the height is the font height plus two
    // margins. For example, 60-pixel text with margin 3 gives width 72.
    QSize size(fm.horizontalAdvance(pCell->szText) + 4 * m_nMargin, fm.height() + 2 * m_nMargin);
    // An image adds its width and raises the height to its own if it is taller.
    if (m_pImageList && pCell->iImage >= 0 && pCell->iImage < int(m_pImageList->size())) {
        const QPixmap& image = (*m_pImageList)[size_t(pCell->iImage)];
        size = QSize(size.width() + image.width(), std::max(size.height(), image.height()));
    }
    return size;
}

bool CGridCtrl::AutoSizeColumn(int nCol)
{
    if (nCol < 0 || nCol >= m_nCols)
        return false;
    int width = 0;
    for (int row = 0; row < m_nRows; ++row)
        width = std::max(width, GetCellExtent(row, nCol).width());
    // The column becomes as wide as its widest cell, headings included. An all-empty column still
    // gets four margins.
    m_arColWidths[size_t(nCol)] = UINT(width);
    ResetScrollBars();
    return true;
}

bool CGridCtrl::AutoSizeRow(int nRow)
{
    if (nRow < 0 || nRow >= m_nRows)
        return false;
    int height = 0;
    for (int col = 0; col < m_nCols; ++col)
        height = std::max(height, GetCellExtent(nRow, col).height());
    m_arRowHeights[size_t(nRow)] = UINT(height);
    ResetScrollBars();
    return true;
}

void CGridCtrl::AutoSizeColumns()
{
    for (int col = 0; col < m_nCols; ++col)
        AutoSizeColumn(col);
}

void CGridCtrl::AutoSizeRows()
{
    for (int row = 0; row < m_nRows; ++row)
        AutoSizeRow(row);
}

void CGridCtrl::AutoSize()
{
    // Zeroing first lets one pass take the maximum over every cell for each width and height.
    // ResetScrollBars then runs once, instead of once per column and per row.
    std::fill(m_arColWidths.begin(), m_arColWidths.end(), 0);
    std::fill(m_arRowHeights.begin(), m_arRowHeights.end(), 0);
    for (int row = 0; row < m_nRows; ++row) {
        for (int col = 0; col < m_nCols; ++col) {
            const QSize size = GetCellExtent(row, col);
            m_arColWidths[size_t(col)] = std::max(m_arColWidths[size_t(col)], UINT(size.width()));
            m_arRowHeights[size_t(row)] = std::max(m_arRowHeights[size_t(row)], UINT(size.height()));
        }
    }
    ResetScrollBars();
    if (m_bAllowDraw)
        Invalidate();
}

void CGridCtrl::ExpandColumnsToFit()
{
    if (m_nCols <= 0)
        return;
    // The spare width, negative when the content is too wide, is shared evenly, and the remainder
    // goes one pixel each to the first columns. For example, 103 spare pixels over 4 columns give
    // 25 each and one more to columns 0 to 2. No width goes below 0.
    const int difference = GetClientRect().width() - int(GetVirtualWidth());
    const int each = difference / m_nCols;
    for (int i = 0; i < m_nCols; ++i)
        m_arColWidths[size_t(i)] = UINT(std::max(0, int(m_arColWidths[size_t(i)]) + each));
    if (difference > 0) {
        for (int i = 0; i < difference % m_nCols; ++i)
            m_arColWidths[size_t(i)] += 1;
    } else {
        for (int i = 0; i < (-difference) % m_nCols; ++i)
            m_arColWidths[size_t(i)] = UINT(std::max(0, int(m_arColWidths[size_t(i)]) - 1));
    }
    if (m_bAllowDraw)
        Invalidate();
}

void CGridCtrl::ExpandRowsToFit()
{
    if (m_nRows <= 0)
        return;
    // Rows share the spare height the same way columns share width, and no height goes below 0.
    const int difference = GetClientRect().height() - int(GetVirtualHeight());
    const int each = difference / m_nRows;
    for (int i = 0; i < m_nRows; ++i)
        m_arRowHeights[size_t(i)] = UINT(std::max(0, int(m_arRowHeights[size_t(i)]) + each));
    if (difference > 0) {
        for (int i = 0; i < difference % m_nRows; ++i)
            m_arRowHeights[size_t(i)] += 1;
    } else {
        for (int i = 0; i < (-difference) % m_nRows; ++i)
            m_arRowHeights[size_t(i)] = UINT(std::max(0, int(m_arRowHeights[size_t(i)]) - 1));
    }
    if (m_bAllowDraw)
        Invalidate();
}

void CGridCtrl::ExpandToFit()
{
    ExpandColumnsToFit();
    ExpandRowsToFit();
    ExpandColumnsToFit();
}
