/*
 * Prints a CListCtrlCl as a ruled table through CPrinterJob. OnPreparePrinting snapshots column
 * widths, formats and headings via ReadColumns, and OnBeginPrinting builds fonts for the device.
 * It also turns the widths into cumulative x positions scaled to the printable width, and measures
 * headings, header and footer to derive rows per page and the page count. OnPrint draws the
 * header, the headings, that page's slice of rows and the footer; OnEndPrinting drops the fonts.
 * The Print functions measure only when draw is false and return the height either way.
 */
#include "report/ListCtrlPrint.h"

#include <algorithm>

#include <QPaintDevice>
#include <QPainter>

#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"
#include "report/ListCtrlCl.h"

using namespace platform;

namespace {
// Windows line endings become a single newline, so measuring and drawing see the same lines.
QString PlainLines(const QString& text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return out;
}

// Height a text takes in a rectangle's width with DrawText-style flags.
int TextHeight(QPainter& dc, const QRect& area, const QString& text, UINT flags)
{
    if (text.isEmpty())
        return 0;
    // Only word wrap and horizontal alignment are translated for measuring; other flags do not
    // affect the height.
    int qtFlags = Qt::AlignTop | ((flags & DT_WORDBREAK) ? Qt::TextWordWrap : 0);
    qtFlags |= (flags & DT_RIGHT) ? Qt::AlignRight : (flags & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    return dc.boundingRect(area, qtFlags, PlainLines(text)).height();
}

UINT AlignFlag(int format)
{
    if (format == CListCtrlCl::LVCFMT_CENTER)
        return DT_CENTER;
    if (format == CListCtrlCl::LVCFMT_RIGHT)
        return DT_RIGHT;
    return DT_LEFT;
}
} // namespace

CListCtrlPrint::CListCtrlPrint() = default;

CListCtrlPrint::~CListCtrlPrint() = default;

bool CListCtrlPrint::ReadColumns()
{
    m_pDx.clear();
    m_pFormat.clear();
    m_pColTitle.clear();
    if (!pList || pList->GetItemCount() == 0 || pList->GetColumnCount() == 0)
        return false;
    const int columns = pList->GetColumnCount();
    // m_pDx gets columns + 1 entries, with [0] = 0 and [c+1] the width of column c; widths 100 and
    // 50 give {0, 100, 50}.
    m_pDx.assign(columns + 1, 0);
    for (int c = 0; c < columns; ++c) {
        m_pDx[c + 1] = pList->GetColumnWidth(c);
        m_pFormat.push_back(pList->GetColumnFormat(c));
        // Headings are cut to 128 characters.
        m_pColTitle.append(pList->GetHeading(c).left(128));
    }
    m_nItems = pList->GetItemCount();
    return true;
}

bool CListCtrlPrint::OnPreparePrinting(CPrintInfo& info, bool preview)
{
    info.SetMinPage(1);
    if (!ReadColumns())
        return false;
    return CPrinterJob::OnPreparePrinting(info, preview);
}

QRect CListCtrlPrint::ApplyMargins(const QPaintDevice& device, const QRect& page) const
{
    // Millimetres become device pixels, e.g. 10 mm at 600 dpi is 236 px.
    const auto mmX = [&device](int mm) { return int(mm * device.logicalDpiX() / 25.4); };
    const auto mmY = [&device](int mm) { return int(mm * device.logicalDpiY() / 25.4); };
    return page.adjusted(mmX(m_nMarginLeft), mmY(m_nMarginTop), -mmX(m_nMarginRight), -mmY(m_nMarginBottom));
}

QString CListCtrlPrint::PageText(int page, int pages) const
{
    // The format is the program's own; fill its two numbers without printf.
    QString text = csPage;
    // The first %d receives the page and the second the total, so "Page %d of %d" with 2 and 5
    // becomes "Page 2 of 5"; text without %d is returned unchanged.
    const int first = text.indexOf(QStringLiteral("%d"));
    if (first >= 0)
        text.replace(first, 2, QString::number(page));
    const int second = text.indexOf(QStringLiteral("%d"));
    if (second >= 0)
        text.replace(second, 2, QString::number(pages));
    return text;
}

void CListCtrlPrint::OnBeginPrinting(QPainter& dc, CPrintInfo& info)
{
    QPaintDevice* device = dc.device();
    auto makeFont = [device](const QString& face, int points) {
        QFont font(ResolveFontFamily(face));
        font.setPointSize(points);
        return QFont(font, device);
    };
    m_ftPrint = makeFont(m_strFtPrint, m_nFtPrintPoints);
    m_ftHead = makeFont(m_strFtHead, m_nFtHeadPoints);
    m_ftFoot = makeFont(m_strFtFoot, m_nFtFootPoints);
    m_nRowHeight = QFontMetrics(m_ftPrint, device).height() + 4;

    QRect area = ApplyMargins(*device, info.m_rectDraw);
    for (size_t c = 1; c < m_pDx.size(); ++c)
        m_pDx[c] += m_pDx[c - 1];
    const int total = m_pDx.empty() ? 0 : m_pDx.back();
    if (total > 0)
        for (int& x : m_pDx)
            x = int(qint64(x) * area.width() / total);

    // The header is measured with page 1 of 1, and that height is used for every page.
    area.setTop(area.top() + PrintColumnHeadings(dc, area, false));
    area.setTop(area.top() + PrintHeader(dc, area, 1, 1, false));
    const int footer = PrintFooter(dc, area, false);
    // PrintFooter later uses m_nFooterHeight to place the footer box against the bottom of the
    // area.
    m_nFooterHeight = footer + 2;
    area.setBottom(area.bottom() - footer);

    // A page too small for a row still prints one row per page.
    m_nRowsPerPage = std::max(1, area.height() / (m_nRowHeight + 1) - 1);
    // Ceiling division: 100 items at 39 per page give 3 pages.
    const int pages = std::max(1, (m_nItems + m_nRowsPerPage - 1) / m_nRowsPerPage);
    info.SetMaxPage(pages);
}

int CListCtrlPrint::PrintHeader(QPainter& dc, const QRect& area, int page, int pages, bool draw)
{
    dc.setFont(m_ftHead);
    int pageWidth = 0, pageHeight = 0;
    if (!csPage.isEmpty()) {
        const QString text = PageText(page, pages);
        const QRect need = dc.boundingRect(area, Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, text);
        pageWidth = need.width();
        pageHeight = need.height();
        if (draw)
            DrawText(dc, QRect(area.right() - pageWidth, area.top(), pageWidth + 1, pageHeight), text,
                     DT_WORDBREAK | DT_RIGHT | DT_NOPREFIX);
    }
    int headHeight = 0;
    if (!csPageHead.isEmpty()) {
        // The header text wraps in the width left of the page number.
        const QRect room(area.left(), area.top(), std::max(1, area.width() - pageWidth - 10), area.height());
        headHeight = TextHeight(dc, room, csPageHead, DT_WORDBREAK);
        if (draw)
            DrawText(dc, QRect(room.left(), room.top(), room.width(), headHeight), PlainLines(csPageHead),
                     DT_WORDBREAK | DT_NOPREFIX);
    }
    // The page number and the header text sit side by side, so the block is as tall as the taller
    // of the two.
    return std::max(pageHeight, headHeight);
}

int CListCtrlPrint::PrintColumnHeadings(QPainter& dc, const QRect& area, bool draw)
{
    if (draw) {
        dc.setFont(m_ftPrint);
        dc.setPen(Qt::black);
        const int left = area.left();
        // The outer frame spans the whole table width, the last cumulative edge.
        dc.drawRect(QRect(left, area.top(), m_pDx.back(), m_nRowHeight));
        for (int c = 0; c + 1 < int(m_pDx.size()); ++c) {
            const QRect cell(left + m_pDx[c], area.top(), m_pDx[c + 1] - m_pDx[c], m_nRowHeight);
            dc.drawRect(cell);
            DrawText(dc, cell.adjusted(2, 0, -2, 0), m_pColTitle.value(c),
                     AlignFlag(m_pFormat[c]) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    return m_nRowHeight;
}

int CListCtrlPrint::PrintFooter(QPainter& dc, const QRect& area, bool draw)
{
    dc.setFont(m_ftFoot);
    const int height = TextHeight(dc, area, csPageFooter, DT_WORDBREAK);
    if (draw && height > 0) {
        const QRect box(area.left(), area.bottom() - m_nFooterHeight + 1, area.width(), m_nFooterHeight);
        DrawText(dc, box, PlainLines(csPageFooter), DT_WORDBREAK | DT_NOPREFIX);
    }
    return height;
}

void CListCtrlPrint::OnPrint(QPainter& dc, CPrintInfo& info)
{
    QRect area = ApplyMargins(*dc.device(), info.m_rectDraw);
    dc.setBackgroundMode(Qt::TransparentMode);
    dc.setPen(Qt::black);
    const int page = info.m_nCurPage;
    area.setTop(area.top() + PrintHeader(dc, area, page, info.GetMaxPage(), true));
    area.setTop(area.top() + PrintColumnHeadings(dc, area, true));

    dc.setFont(m_ftPrint);
    const int left = area.left();
    int y = area.top();
    // Pages are 1-based: page 3 at 39 rows per page starts at row 78.
    const int first = (page - 1) * m_nRowsPerPage;
    for (int row = first; row < first + m_nRowsPerPage; ++row) {
        for (int c = 0; c + 1 < int(m_pDx.size()); ++c) {
            const QRect cell(left + m_pDx[c], y, m_pDx[c + 1] - m_pDx[c], m_nRowHeight);
            // Rows past m_nItems on the last page get no text but still get their rules, so the
            // grid fills the page's full row count.
            if (row < m_nItems && pList)
                DrawText(dc, cell.adjusted(2, 0, -2, 0), pList->GetItemText(row, c),
                         AlignFlag(m_pFormat[c]) | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            // Each cell draws its left and top edges; the line after the loop closes the right
            // edge, and the one after the rows closes the bottom.
            dc.drawLine(cell.topLeft(), cell.bottomLeft());
            dc.drawLine(cell.topLeft(), QPoint(cell.right(), cell.top()));
        }
        dc.drawLine(QPoint(left + m_pDx.back(), y), QPoint(left + m_pDx.back(), y + m_nRowHeight));
        // The extra pixel leaves room for the rule, matching the m_nRowHeight + 1 used when rows
        // per page were computed.
        y += m_nRowHeight + 1;
    }
    dc.drawLine(QPoint(left, y), QPoint(left + m_pDx.back(), y));

    PrintFooter(dc, area, true);
}

void CListCtrlPrint::OnEndPrinting(QPainter&, CPrintInfo&)
{
    // The fonts were made for the printer device, so they are reset once the job ends.
    m_ftPrint = m_ftHead = m_ftFoot = QFont();
}
