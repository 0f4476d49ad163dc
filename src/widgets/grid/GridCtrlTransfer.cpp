// The grid's clipboard, drag and drop, printing, comma-separated text file
// and sorting.
#include <algorithm>
#include <ctime>

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QFile>
#include <QFontMetrics>
#include <QMimeData>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>

#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/gui/DialogTemplate.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"
#include "platform/RegularFile.h"
#include "widgets/grid/GridCtrl.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {

// Grid text files are in the system code page, GBK for the Chinese texts.
QByteArray ToFileBytes(const QString& text)
{
    // Load decodes with the same codec through FromFileBytes, so a file written by Save reads back
    // unchanged. The local 8-bit encoding is used only when this Qt build cannot provide a GBK
    // encoder.
    QStringEncoder encoder("GBK");
    if (!encoder.isValid())
        return text.toLocal8Bit();
    return encoder.encode(text);
}

QString FromFileBytes(const QByteArray& bytes)
{
    // This mirrors ToFileBytes: it tries a GBK decoder first and uses the local 8-bit decoding
    // only when that codec is unavailable.
    QStringDecoder decoder("GBK");
    if (!decoder.isValid())
        return QString::fromLocal8Bit(bytes);
    return decoder.decode(bytes);
}

void ShowFileError(const QString& fileName, const QString& reason)
{
    const QString text = Tr(QStringLiteral("Cannot open the file %1: %2").arg(fileName, reason),
                            QStringLiteral("无法打开文件 %1: %2").arg(fileName, reason));
    devlink::Ui().ShowMessage(text, g_bChinese ? -2 : -3);
}

QString ApplicationTitle()
{
    // The display name is preferred and the plain application name is the fallback when it is
    // unset; the result names the print job and appears in every page header.
    const QString name = QApplication::applicationDisplayName();
    return name.isEmpty() ? QApplication::applicationName() : name;
}

} // namespace

// ---- clipboard ----

std::unique_ptr<QMimeData> CGridCtrl::CopySelection()
{
    // CopySelection spans the bounding rectangle of the selection and yields nullptr when that
    // span is invalid, which makes copy, cut and drag do nothing.
    const CCellSpan selection = GetSelectedCellSpan();
    if (!IsValidSpan(selection))
        return nullptr;
    QString text;
    for (int row = selection.minRow; row <= selection.maxRow; ++row) {
        for (int col = selection.minCol; col <= selection.maxCol; ++col) {
            // A cell inside the span that is not selected adds no text but still gets its
            // separators, so columns stay aligned: a row of selected "a", unselected, selected "c"
            // gives "a\t\tc".
            if (const CGridItem* pCell = GetCell(row, col); pCell && (pCell->state & GVIS_SELECTED)) {
                // An empty selected cell still takes its place in the row.
                text += pCell->szText.isEmpty() ? QStringLiteral(" ") : pCell->szText;
            }
            // Tabs go only between columns and newlines only between rows, so the text has no
            // trailing separator.
            if (col != selection.maxCol)
                text += QLatin1Char('\t');
        }
        if (row != selection.maxRow)
            text += QLatin1Char('\n');
    }
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return data;
}

// The pasted text is laid out from the anchor cell: line n goes to row cell.row+n and field k to
// column cell.col+k. Targets outside the grid are skipped one by one, and the rest of the paste
// still proceeds.
bool CGridCtrl::PasteText(CCellRef cell, const QMimeData* pDataObject)
{
    if (!IsValid(cell) || !IsCellEditable(cell) || !pDataObject || !pDataObject->hasText())
        return false;
    QString text = pDataObject->text();
    // The loop ends once no text remains, so a trailing newline adds no extra empty row.
    for (int nLine = 0; !text.isEmpty(); ++nLine) {
        const int lineEnd = text.indexOf(QLatin1Char('\n'));
        QString line = lineEnd >= 0 ? text.left(lineEnd) : text;
        text = lineEnd >= 0 ? text.mid(lineEnd + 1) : QString();
        // An interior blank line becomes one blank field, which clears the first target cell of
        // that row. Without this it would produce no fields at all.
        if (line.isEmpty() && !text.isEmpty())
            line = QStringLiteral(" ");
        // Tabs and commas both separate fields, and SkipEmptyParts collapses runs of them, so
        // "a,,b" puts b in the column next to a. Trimming removes a '\r' left over from "\r\n"
        // line ends.
        const QStringList fields = line.split(QRegularExpression(QStringLiteral("[\t,\n]")), Qt::SkipEmptyParts);
        for (int nColumn = 0; nColumn < int(fields.size()); ++nColumn) {
            const CCellRef target(cell.row + nLine, cell.col + nColumn);
            if (!IsValid(target))
                continue;
            const QString value = fields[nColumn].trimmed();
            // Each cell is wrapped in begin and end label-edit notifications, with the modified
            // flag set before the end notification, so the parent sees the paste as ordinary
            // edits.
            NotifyParent(target.row, target.col, LVN_BEGINLABELEDIT);
            SetItemText(target.row, target.col, value);
            SetModified(true, target.row, target.col);
            NotifyParent(target.row, target.col, LVN_ENDLABELEDIT);
            // Pasted cells lose their selection.
            SetItemState(target.row, target.col, GetItemState(target.row, target.col) & ~GVIS_SELECTED);
        }
    }
    Invalidate();
    return true;
}

void CGridCtrl::ClearSelectedText()
{
    if (!m_bEditable)
        return;
    // The loop iterates a snapshot of the selection, so any change that EmptyCell or the
    // notifications make to m_SelectedCellMap cannot disturb it.
    const auto selected = m_SelectedCellMap;
    for (const auto& [key, cell] : selected) {
        // Read-only cells inside the selection keep their text.
        if (!IsCellEditable(cell))
            continue;
        CGridItem* pCell = GetCell(cell.row, cell.col);
        if (!pCell)
            continue;
        NotifyParent(cell.row, cell.col, LVN_BEGINLABELEDIT);
        EmptyCell(pCell, cell.row, cell.col);
        SetModified(true, cell.row, cell.col);
        NotifyParent(cell.row, cell.col, LVN_ENDLABELEDIT);
    }
    Invalidate();
}

void CGridCtrl::OnEditCopy()
{
    // release() hands the mime data to the clipboard, which takes ownership of it.
    if (std::unique_ptr<QMimeData> data = CopySelection())
        QApplication::clipboard()->setMimeData(data.release());
}

void CGridCtrl::OnEditCut()
{
    if (!m_bEditable)
        return;
    // Cut is copy followed by clear. Nothing is cleared when the selection gave no data.
    std::unique_ptr<QMimeData> data = CopySelection();
    if (!data)
        return;
    QApplication::clipboard()->setMimeData(data.release());
    ClearSelectedText();
}

void CGridCtrl::OnEditPaste()
{
    if (!m_bEditable)
        return;
    // The paste anchors at the focus cell and falls back to the cell GetTopLeftCell returns.
    CCellRef cell = m_idCurrentCell;
    if (!IsValid(cell))
        cell = GetTopLeftCell();
    if (!IsValid(cell))
        return;
    PasteText(cell, QApplication::clipboard()->mimeData());
}

void CGridCtrl::OnEditSelectAll() { SelectAllCells(); }

bool CGridCtrl::CanEditCopy() const
{
    const CCellSpan span = GetSelectedCellSpan();
    // Copy is enabled only for a non-empty, valid selection span.
    return span.Count() > 0 && IsValidSpan(span);
}

bool CGridCtrl::CanEditCut() const { return m_bEditable && CanEditCopy(); }

bool CGridCtrl::CanEditPaste() const
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Unlike OnEditPaste, this check uses only the focus cell and does not try the top-left
    // fallback.
    return IsValid(m_idCurrentCell) && IsCellEditable(m_idCurrentCell) && data && data->hasText();
}

// ---- drag and drop ----

int CGridCtrl::OnDragEnter(const QMimeData* pDataObject, UINT dwKeyState, const QPoint& point)
{
    // The returned effect is copy when Ctrl is held and move otherwise.
    if (!m_bAllowDragAndDrop || !pDataObject || !pDataObject->hasText())
        return DROPEFFECT_NONE;
    // The cell under the pointer is remembered, because OnDrop pastes into this cell rather than
    // recomputing it from the drop point.
    m_LastDragOverCell = GetCellFromPoint(point, false);
    if (!IsValid(m_LastDragOverCell) || !IsCellEditable(m_LastDragOverCell))
        return DROPEFFECT_NONE;
    SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                 GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) | GVIS_DROPHILITED);
    RedrawCell(m_LastDragOverCell);
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

int CGridCtrl::OnDragOver(const QMimeData* pDataObject, UINT dwKeyState, const QPoint& point)
{
    if (!m_bAllowDragAndDrop || !m_bEditable || !pDataObject || !pDataObject->hasText())
        return DROPEFFECT_NONE;
    const CCellRef cell = GetCellFromPoint(point, false);
    // Off the cells, the highlight is removed and the cell is forgotten, so a later move back onto
    // a cell highlights it afresh.
    if (!IsValid(cell)) {
        OnDragLeave();
        m_LastDragOverCell = CCellRef(-1, -1);
        return DROPEFFECT_NONE;
    }
    // Over a read-only cell the drop is refused, but the previously remembered cell keeps its
    // highlight.
    if (!IsCellEditable(cell))
        return DROPEFFECT_NONE;
    // The highlight moves only when the pointer enters a different cell, so repeated drag-over
    // events on one cell cause no redraws.
    if (cell != m_LastDragOverCell) {
        if (IsValid(m_LastDragOverCell)) {
            SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                         GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
            RedrawCell(m_LastDragOverCell);
        }
        m_LastDragOverCell = cell;
        SetItemState(cell.row, cell.col, GetItemState(cell.row, cell.col) | GVIS_DROPHILITED);
        RedrawCell(cell);
    }
    return (dwKeyState & MK_CONTROL) ? DROPEFFECT_COPY : DROPEFFECT_MOVE;
}

void CGridCtrl::OnDragLeave()
{
    if (IsValid(m_LastDragOverCell)) {
        SetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col,
                     GetItemState(m_LastDragOverCell.row, m_LastDragOverCell.col) & ~GVIS_DROPHILITED);
        RedrawCell(m_LastDragOverCell);
    }
}

bool CGridCtrl::OnDrop(const QMimeData* pDataObject, int dropEffect, const QPoint& point)
{
    // The drop target is the last cell tracked during drag-over. The mouse mode is reset and the
    // highlight cleared before the paste.
    if (!m_bAllowDragAndDrop || !IsCellEditable(m_LastDragOverCell))
        return false;
    m_MouseMode = 0;
    OnDragLeave();
    return PasteText(m_LastDragOverCell, pDataObject);
}

void CGridCtrl::StartDrag()
{
    if (!m_bAllowDragAndDrop)
        return;
    // The drag carries the same tab and newline text that copy puts on the clipboard.
    std::unique_ptr<QMimeData> source = CopySelection();
    if (!source)
        return;
    const CCellSpan span = GetSelectedCellSpan();
    NotifyParent(span.minRow, span.minCol, LVN_BEGINDRAG);
    // exec() blocks until the drag ends. A drop onto this grid runs OnDrop within it, which resets
    // the mode itself; the check afterwards handles drags that ended elsewhere.
    m_MouseMode = 12;
    auto* drag = new QDrag(this);
    drag->setMimeData(source.release());
    QPoint hotSpot;
    const QPixmap image = CreateDragImage(&hotSpot);
    if (!image.isNull()) {
        drag->setPixmap(image);
        drag->setHotSpot(hotSpot);
    }
    const Qt::DropAction result = drag->exec(Qt::CopyAction | Qt::MoveAction);
    if (m_MouseMode == 12)
        m_MouseMode = 0; // the drag's end releases the mouse
    // On a move, the source cells are emptied only after exec() returns, so the text has already
    // landed at the target.
    if (result == Qt::MoveAction)
        ClearSelectedText();
}

// The image shows only the focus cell, not the whole selection. An empty pixmap means StartDrag
// uses the default drag cursor.
QPixmap CGridCtrl::CreateDragImage(QPoint* pHotSpot)
{
    QRect rect;
    if (!GetCellRect(m_idCurrentCell, &rect))
        return QPixmap();
    // A hot spot at the bottom-right corner makes the cell image trail up and to the left of the
    // cursor.
    if (pHotSpot)
        *pHotSpot = QPoint(rect.width(), rect.height());
    QPixmap image(rect.size());
    // The pixmap starts with undefined contents, so it is filled with the background before
    // DrawCell paints over it.
    image.fill(ToQColor(GetTextBkColour()));
    QPainter dc(&image);
    DrawCell(dc, m_idCurrentCell.row, m_idCurrentCell.col, QRect(QPoint(0, 0), rect.size()), true);
    return image;
}

// ---- printing ----

bool CGridCtrl::Print(QPrinter* printer)
{
    // Without a given printer, a dialog configures one owned here for the duration of the call.
    // Cancelling returns false before anything is drawn.
    std::unique_ptr<QPrinter> chosen;
    if (!printer) {
        chosen = std::make_unique<QPrinter>(QPrinter::HighResolution);
        QPrintDialog dialog(chosen.get(), this);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        const platform::ModalScope modal;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        printer = chosen.get();
    }
    printer->setDocName(ApplicationTitle());
    QPainter dc;
    // If the painter cannot start, the call returns before m_bPrinting or any per-print state is
    // touched.
    if (!dc.begin(printer))
        return false;
    m_bPrinting = true;
    OnBeginPrinting(dc, *printer);
    bool ok = true;
    // A failed newPage stops the loop, and the job is aborted after the end-printing cleanup.
    // OnEndPrinting and the m_bPrinting reset run on both success and failure.
    for (int page = 1; page <= m_nLastPage && ok; ++page) {
        if (page > 1)
            ok = printer->newPage();
        if (ok)
            OnPrint(dc, *printer, page);
    }
    OnEndPrinting(dc, *printer);
    m_bPrinting = false;
    if (!ok)
        printer->abort();
    dc.end();
    return ok;
}

void CGridCtrl::OnBeginPrinting(QPainter& dc, QPrinter& printer)
{
    // With no data rows the page count stays 0, and Print's loop draws nothing.
    m_nLastPage = 0;
    if (GetRowCount() - GetFixedRowCount() <= 0)
        return;
    m_PrinterFont = MakeFont(QStringLiteral("Times New Roman"), -9, 400);
    const QFontMetrics fm(m_PrinterFont);
    static const QString kAlphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ");
    // The average character width is the advance of the first 52 letters divided by 52. Clamping
    // to 1 keeps the margins and layout non-zero for a degenerate font.
    m_CharSize = QSize(std::max(1, fm.horizontalAdvance(kAlphabet.left(52)) / 52), std::max(1, fm.height()));
    // Eight character widths in total, four per side: OnPrint shifts the origin by -4 widths and
    // narrows the header and footer by 8.
    const int nMargins = 8 * m_CharSize.width();
    m_PaperSize = QSize(printer.width(), printer.height());
    const int logicalWidth = int(GetVirtualWidth()) + nMargins;
    // The logical page is exactly as wide as the grid plus margins, and its height follows the
    // paper's aspect ratio, so the whole width fits across. Example: width 792 with a char width
    // of 6 gives 840, and paper of 4960×7016 gives a height of about 1188.
    m_LogicalPageSize = QSize(logicalWidth, MulDiv(logicalWidth, m_PaperSize.height(), std::max(1, m_PaperSize.width())));
    // Row space is the logical height less the heading rows and six character lines kept for the
    // header, the gap and the footer.
    m_nPageHeight = m_LogicalPageSize.height() - GetFixedRowHeight() - 6 * m_CharSize.height();

    // A row that would overflow the page starts the next page and counts there: with a page height
    // of 100 and rows of 40, 40, 40, the third row opens page 2 with a running total of 40.
    int pages = 1, total = 0;
    for (int row = GetFixedRowCount(); row < GetRowCount(); ++row) {
        total += GetRowHeight(row);
        if (total > m_nPageHeight) {
            ++pages;
            total = GetRowHeight(row);
        }
    }
    m_nLastPage = pages;
}

void CGridCtrl::OnPrint(QPainter& dc, QPrinter& printer, int page)
{
    dc.save();
    dc.setFont(m_PrinterFont);
    // The viewport is the whole paper in device units and the window is the logical page, so
    // logical units scale uniformly onto the paper.
    dc.setViewport(0, 0, m_PaperSize.width(), m_PaperSize.height());
    const int cw = m_CharSize.width(), ch = m_CharSize.height();
    // Setting the window origin to (x, y) puts logical (0,0) at (-x, -y). An x of -4 widths
    // therefore leaves a left margin, and each negative y shift moves the later drawing down.
    QPoint origin(-4 * cw, 0);
    auto setOrigin = [&](const QPoint& o) {
        origin = o;
        dc.setWindow(o.x(), o.y(), m_LogicalPageSize.width(), m_LogicalPageSize.height());
    };
    setOrigin(origin);

    QRect draw(0, 0, m_LogicalPageSize.width() - 8 * cw, 2 * ch);
    PrintHeader(dc, draw, page);
    // The two-line header is followed by a one-line gap, so the heading rows begin three character
    // heights down.
    setOrigin(QPoint(origin.x(), origin.y() - 3 * ch));

    draw.setBottom(GetFixedRowHeight() - 1);
    draw.setTop(0);
    PrintHeadingRows(dc, draw);
    // The shifts accumulate, so data rows start right under the heading rows at logical y 0.
    setOrigin(QPoint(origin.x(), origin.y() - GetFixedRowHeight()));

    // The page's first row.
    int row = GetFixedRowCount();
    // This repeats OnBeginPrinting's pagination walk to find the page's first row. Both loops must
    // apply the same rule, or the page count and the page contents disagree.
    for (int current = 1, total = 0; row < GetRowCount(); ++row) {
        total += GetRowHeight(row);
        if (total > m_nPageHeight) {
            ++current;
            total = GetRowHeight(row);
        }
        if (current == page)
            break;
    }
    // A pen width of 0 is cosmetic, so grid lines are one device pixel thick whatever the logical
    // scaling.
    const QPen linePen(ToQColor(m_crGridColour), 0);
    if (row < GetRowCount()) {
        int top = 0;
        const int firstRow = row;
        for (; row < GetRowCount(); ++row) {
            const int h = GetRowHeight(row);
            // The page stops at the first row that would overflow, which matches where the
            // pagination walk started the next page.
            if (top + h > m_nPageHeight)
                break;
            int left = 0;
            for (int col = 0; col < GetColumnCount(); ++col) {
                const int w = GetColumnWidth(col);
                const QRect cell(left, top, w, h);
                DrawCell(dc, row, col, cell, false);
                dc.save();
                dc.setPen(linePen);
                if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ) {
                    // Lines start one unit left of the cell, over the neighbour's right edge, so
                    // the segments join. The outer top edge is drawn only on the page's first row
                    // and the outer left edge only in column 0.
                    const int x0 = col == 0 ? left : left - 1;
                    dc.drawLine(x0, cell.bottom(), cell.right(), cell.bottom());
                    if (row == firstRow)
                        dc.drawLine(x0, top, cell.right(), top);
                }
                if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT) {
                    const int y0 = row == firstRow ? top : top - 1;
                    dc.drawLine(cell.right(), y0, cell.right(), cell.bottom());
                    if (col == 0)
                        dc.drawLine(left, y0, left, cell.bottom());
                }
                dc.restore();
                left += w;
            }
            top += h;
        }
    }

    // A window y of 2 heights minus the page height puts logical 0 two character lines above the
    // page bottom, where the footer goes.
    setOrigin(QPoint(-4 * cw, 2 * ch - m_LogicalPageSize.height()));
    PrintFooter(dc, QRect(0, 0, m_LogicalPageSize.width() - 8 * cw, 2 * ch), page);
    dc.restore();
}

// Dropping the printer font marks the end of the print pass.
void CGridCtrl::OnEndPrinting(QPainter& dc, QPrinter& printer) { m_PrinterFont = QFont(); }

void CGridCtrl::PrintHeadingRows(QPainter& dc, const QRect& draw)
{
    dc.save();
    const QPen linePen(ToQColor(m_crGridColour), 0);
    int top = 0;
    for (int row = 0; row < GetFixedRowCount(); ++row) {
        const int h = GetRowHeight(row);
        int left = 0;
        for (int col = 0; col < GetColumnCount(); ++col) {
            const int w = GetColumnWidth(col);
            const QRect cell(left, top, w, h);
            // Headings print in the printer font.
            CGridItem* pCell = GetCell(row, col);
            // The cell's own font is swapped for the printer font only while DrawFixedCell runs,
            // then restored, so the on-screen headings keep theirs.
            QFont saved;
            if (pCell) {
                saved = pCell->lfFont;
                pCell->lfFont = m_PrinterFont;
            }
            DrawFixedCell(dc, row, col, cell, false);
            if (pCell)
                pCell->lfFont = saved;
            dc.setPen(linePen);
            if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_HORZ) {
                dc.drawLine(col == 0 ? left : left - 1, cell.bottom(), cell.right(), cell.bottom());
                if (row == 0)
                    dc.drawLine(col == 0 ? left : left - 1, top, cell.right(), top);
            }
            if (m_nGridLines == GVL_BOTH || m_nGridLines == GVL_VERT) {
                dc.drawLine(cell.right(), row == 0 ? top : top - 1, cell.right(), cell.bottom());
                if (col == 0)
                    dc.drawLine(left, row == 0 ? top : top - 1, left, cell.bottom());
            }
            left += w;
        }
        top += h;
    }
    dc.restore();
}

void CGridCtrl::PrintHeader(QPainter& dc, const QRect& draw, int page)
{
    dc.save();
    QFont bold = m_PrinterFont;
    bold.setWeight(QFont::Bold);
    dc.setFont(bold);
    dc.setPen(Qt::black);
    DrawText(dc, draw, ApplicationTitle(), DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    QString caption;
    // The search climbs the parents until some window gives a non-empty caption, preferring
    // Wnd::GetWindowText and falling back to the Qt window title.
    for (QWidget* w = parentWidget(); w && caption.isEmpty(); w = w->parentWidget()) {
        if (auto* wnd = dynamic_cast<Wnd*>(w))
            caption = wnd->GetWindowText();
        if (caption.isEmpty())
            caption = w->windowTitle();
    }
    // The title is right-aligned and the caption centred on the same line, with a rule under them.
    DrawText(dc, draw, caption, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.drawLine(draw.left(), draw.bottom(), draw.right(), draw.bottom());
    dc.restore();
}

void CGridCtrl::PrintFooter(QPainter& dc, const QRect& draw, int page)
{
    dc.save();
    QFont bold = m_PrinterFont;
    bold.setWeight(QFont::Bold);
    dc.setFont(bold);
    dc.setPen(Qt::black);
    dc.drawLine(draw.left(), draw.top(), draw.right(), draw.top());
    // The footer text sits half a character below its rule, with "Page n of N" on the left and the
    // print time on the right.
    const QRect text = draw.translated(0, m_CharSize.height() / 2);
    DrawText(dc, text, QStringLiteral("Page %1 of %2").arg(page).arg(m_nLastPage), DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    char stamp[128] = {};
    const std::time_t now = std::time(nullptr);
    // %c formats the local date and time as the C library's current locale does, and the bytes are
    // decoded as local 8-bit.
    std::strftime(stamp, sizeof stamp, "%c", std::localtime(&now));
    DrawText(dc, text, QString::fromLocal8Bit(stamp), DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    dc.restore();
}

// ---- comma-separated text file ----

bool CGridCtrl::Save(const QString& filename)
{
    QFile file(filename);
    // Text mode turns each '\n' into the platform's line ending on write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        ShowFileError(filename, file.errorString());
        return false;
    }
    QString out;
    // The headings line, then every row (row 0 again among them).
    for (int col = 0; col < GetColumnCount(); ++col) {
        out += GetItemText(0, col);
        out += col == GetColumnCount() - 1 ? QStringLiteral("\n") : QStringLiteral(",");
    }
    for (int row = 0; row < GetRowCount(); ++row) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            out += GetItemText(row, col);
            out += col == GetColumnCount() - 1 ? QStringLiteral("\n") : QStringLiteral(",");
        }
    }
    const QByteArray bytes = ToFileBytes(out);
    // A short write returns false without a message, and the QFile destructor closes the file.
    if (file.write(bytes) != bytes.size())
        return false;
    file.close();
    return file.error() == QFileDevice::NoError;
}

bool CGridCtrl::Load(const QString& filename)
{
    QFile file;
    QString error;
    // Opening fails before the grid is touched, so on this path the existing items survive.
    if (!platform::OpenRegularFile(file, filename, QIODevice::ReadOnly | QIODevice::Text, &error)) {
        ShowFileError(filename, error);
        return false;
    }
    DeleteAllItems();
    // Each line is decoded, its newline dropped and the rest split on commas, with no quoting. A
    // trailing comma's empty field is removed, so "a,b,\n" gives [a, b].
    auto fieldsOf = [](const QByteArray& raw) {
        QString line = FromFileBytes(raw);
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        QStringList fields = line.split(QLatin1Char(','));
        if (!fields.isEmpty() && fields.last().isEmpty())
            fields.removeLast();
        return fields;
    };
    bool first = true;
    while (!file.atEnd()) {
        // At most 1,023 characters at a time; a longer line comes in pieces.
        const QByteArray raw = file.readLine(1024);
        if (raw.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        const QStringList fields = fieldsOf(raw);
        // The first line creates one column per field, titled by that field.
        if (first) {
            for (const QString& field : fields)
                InsertColumn(field, DT_CENTER | DT_VCENTER | DT_SINGLELINE, -1);
            first = false;
            continue;
        }
        // An empty line splits into one empty field, which the trailing-field rule removes, so it
        // is skipped here.
        if (fields.isEmpty())
            continue;
        // The first field becomes the new row's label text, and the others fill columns 1 onward.
        const int row = InsertRow(fields[0], -1);
        for (int i = 1; i < int(fields.size()); ++i)
            SetItemText(row, i, fields[i]);
    }
    // Columns are sized to the loaded text.
    AutoSizeColumns();
    return true;
}

// ---- sorting ----

bool CGridCtrl::SetCell(int nRow, int nCol, CGridItem* pCell)
{
    // SetCell only stores the pointer in the row's storage: no ownership change, no redraw. It
    // returns false for indices out of range or a row with no storage.
    if (nRow < 0 || nRow >= m_nRows || nCol < 0 || nCol >= m_nCols || !m_RowData[size_t(nRow)])
        return false;
    (*m_RowData[size_t(nRow)])[size_t(nCol)] = pCell;
    return true;
}

bool CGridCtrl::SortTextItems(int nCol, bool bAscending)
{
    // Selection and focus are cleared because rows move beneath them. Only rows below the fixed
    // rows are sorted.
    ResetSelectedRange();
    SetFocusCell(CCellRef(-1, -1));
    return SortTextItems(nCol, bAscending, GetFixedRowCount(), -1);
}

bool CGridCtrl::SortTextItems(int nCol, bool bAscending, int low, int high)
{
    // The sort is a recursive quicksort on the cells' text, with the middle row as pivot and
    // QString::compare's case-sensitive order. The result is false for a bad column or a range of
    // fewer than two rows, and the recursive calls ignore it.
    if (nCol < 0 || nCol >= GetColumnCount())
        return false;
    if (high == -1)
        high = GetRowCount() - 1;
    if (low >= high)
        return false;
    // Each swap moves every cell pointer of both rows together with their heights, so a row keeps
    // its height wherever it lands.
    auto swapRows = [this](int a, int b) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            CGridItem* pCell = GetCell(a, col);
            SetCell(a, col, GetCell(b, col));
            SetCell(b, col, pCell);
        }
        std::swap(m_arRowHeights[size_t(a)], m_arRowHeights[size_t(b)]);
    };
    int lo = low, hi = high;
    // The pivot text is copied once because the swaps can move the pivot row during partitioning.
    const QString midItem = GetItemText((low + high) / 2, nCol);
    while (lo <= hi) {
        if (bAscending) {
            // The bounds keep each scan inside [low, high]. For a descending sort the two
            // comparisons are simply reversed.
            while (lo < high && QString::compare(GetItemText(lo, nCol), midItem) < 0)
                ++lo;
            while (hi > low && QString::compare(GetItemText(hi, nCol), midItem) > 0)
                --hi;
        } else {
            while (lo < high && QString::compare(GetItemText(lo, nCol), midItem) > 0)
                ++lo;
            while (hi > low && QString::compare(GetItemText(hi, nCol), midItem) < 0)
                --hi;
        }
        if (lo <= hi) {
            // Rows with equal text are not swapped, but both indices still advance.
            if (GetItemText(lo, nCol) != GetItemText(hi, nCol))
                swapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    // Each side is sorted only when it holds at least two rows, since the recursion returns at
    // once when low >= high.
    if (low < hi)
        SortTextItems(nCol, bAscending, low, hi);
    if (lo < high)
        SortTextItems(nCol, bAscending, lo, high);
    return true;
}

bool CGridCtrl::SortItems(PFNLVCOMPARE pfnCompare, int nCol, bool bAscending, intptr_t data)
{
    // The comparator receives the two cells' item data and the caller's data value, and its sign
    // orders rows the same way QString::compare does in the text sort.
    ResetSelectedRange();
    SetFocusCell(CCellRef(-1, -1));
    return SortItems(std::move(pfnCompare), nCol, bAscending, data, GetFixedRowCount(), -1);
}

bool CGridCtrl::SortItems(PFNLVCOMPARE pfnCompare, int nCol, bool bAscending, intptr_t data, int low, int high)
{
    // The same quicksort as the text sort, driven by pfnCompare. A null comparator or a bad column
    // returns false.
    if (!pfnCompare || nCol < 0 || nCol >= GetColumnCount())
        return false;
    if (high == -1)
        high = GetRowCount() - 1;
    if (low >= high)
        return false;
    auto swapRows = [this](int a, int b) {
        for (int col = 0; col < GetColumnCount(); ++col) {
            CGridItem* pCell = GetCell(a, col);
            SetCell(a, col, GetCell(b, col));
            SetCell(b, col, pCell);
        }
        std::swap(m_arRowHeights[size_t(a)], m_arRowHeights[size_t(b)]);
    };
    int lo = low, hi = high;
    // The pivot's item data is taken once, before partitioning moves rows.
    const intptr_t pMidCell = GetItemData((low + high) / 2, nCol);
    while (lo <= hi) {
        if (bAscending) {
            while (lo < high && pfnCompare(GetItemData(lo, nCol), pMidCell, data) < 0)
                ++lo;
            while (hi > low && pfnCompare(GetItemData(hi, nCol), pMidCell, data) > 0)
                --hi;
        } else {
            while (lo < high && pfnCompare(GetItemData(lo, nCol), pMidCell, data) > 0)
                ++lo;
            while (hi > low && pfnCompare(GetItemData(hi, nCol), pMidCell, data) < 0)
                --hi;
        }
        if (lo <= hi) {
            // The comparator is called again here: rows it reports as equal stay in place, and the
            // indices still advance.
            if (pfnCompare(GetItemData(lo, nCol), GetItemData(hi, nCol), data) != 0)
                swapRows(lo, hi);
            ++lo;
            --hi;
        }
    }
    if (low < hi)
        SortItems(pfnCompare, nCol, bAscending, data, low, hi);
    if (lo < high)
        SortItems(pfnCompare, nCol, bAscending, data, lo, high);
    return true;
}
