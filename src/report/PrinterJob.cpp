/*
 * Runs a print job. DoPrint creates a high-resolution, full-page printer and lets
 * OnPreparePrinting set it up through the print dialog or an installed chooser. PrintTo then opens
 * a painter and calls OnBeginPrinting, OnPrint once for each page of the chosen range, and
 * OnEndPrinting. The printer pointer is set only while DoPrint prepares, so DoPreparePrinting
 * works only when reached from DoPrint.
 */
#include "report/PrinterJob.h"

#include <algorithm>
#include <memory>
#include <utility>

#include <QApplication>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/ModalGuard.h"
#include "platform/ModalScope.h"

namespace {
CPrinterJob::PrinterChooser& Chooser()
{
    // Empty until a test installs one, so by default the real dialog runs.
    static CPrinterJob::PrinterChooser chooser;
    return chooser;
}
} // namespace

void CPrinterJob::SetPrinterChooserForTesting(PrinterChooser chooser)
{
    Chooser() = std::move(chooser);
}

CPrinterJob::CPrinterJob() : m_strTitle(QStringLiteral("senza nome")) {}

CPrinterJob::~CPrinterJob() = default;

bool CPrinterJob::OnPreparePrinting(CPrintInfo& info, bool preview)
{
    // A preview skips the dialog and always proceeds.
    return preview ? true : DoPreparePrinting(info);
}

bool CPrinterJob::DoPreparePrinting(CPrintInfo& info)
{
    if (!m_pPrinter)
        return false;
    // Raises the last page to the first so the dialog never gets an inverted range.
    if (info.m_nMaxPage < info.m_nMinPage)
        info.m_nMaxPage = info.m_nMinPage;
    platform::CheckNoGuardedLockForModal("The print dialog");
    // Held until the function returns, so the chooser or the dialog runs inside it.
    const platform::ModalScope modal;
    if (Chooser())
        return Chooser()(*m_pPrinter, info);
    QPrintDialog dialog(m_pPrinter, QApplication::activeWindow());
    dialog.setMinMax(info.m_nMinPage, info.m_nMaxPage);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // An accepted dialog still fails when the printer is not valid.
    return m_pPrinter->isValid();
}

bool CPrinterJob::DoPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true); // the job keeps its own margins
    m_pPrinter = &printer;
    CPrintInfo info;
    const bool prepared = OnPreparePrinting(info, false);
    m_pPrinter = nullptr;
    if (!prepared)
        return false;
    printer.setDocName(m_strTitle);
    // A fromPage of zero means no range was chosen, so info keeps its whole range.
    if (printer.fromPage() > 0) {
        info.m_nFromPage = printer.fromPage();
        info.m_nToPage = printer.toPage();
    }
    return PrintTo(printer, info, [&printer] { return printer.newPage(); });
}

bool CPrinterJob::PrintTo(QPaintDevice& device, CPrintInfo& info, const std::function<bool()>& newPage)
{
    QPainter dc;
    if (!dc.begin(&device))
        return false;
    info.m_rectDraw = QRect(0, 0, device.width(), device.height());
    OnBeginPrinting(dc, info);

    // OnBeginPrinting has already run, so a page count it set with SetMaxPage bounds the clamp.
    // For example, with pages 1 to 3 a to-page of kOpenEnd becomes 3. A maximum below the minimum
    // collapses the range to the minimum.
    auto clamp = [&info](int page) { return std::clamp(page, info.m_nMinPage, std::max(info.m_nMinPage, info.m_nMaxPage)); };
    const int from = clamp(info.m_nFromPage);
    const int to = clamp(info.m_nToPage);
    // A reversed range prints backwards.
    const int step = to < from ? -1 : 1;
    bool ok = true;
    for (int page = from;; page += step) {
        info.m_nCurPage = page;
        // Every page but the first starts a new sheet first; a refused sheet ends the loop, and
        // OnEndPrinting still runs.
        if (page != from && !newPage()) {
            ok = false;
            break;
        }
        // Reset for each page because OnPrint may change the area.
        info.m_rectDraw = QRect(0, 0, device.width(), device.height());
        dc.save();
        OnPrint(dc, info);
        dc.restore();
        // Stops after the last page, or as soon as OnPrint clears m_bContinuePrinting.
        if (page == to || !info.m_bContinuePrinting)
            break;
    }
    OnEndPrinting(dc, info);
    dc.end();
    return ok;
}
