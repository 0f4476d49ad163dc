#pragma once
// A print job outside any document framework: the print dialog chooses the
// printer (or a PDF file), then the job calls its own page operations for
// each page of the chosen range. Derived jobs say how many pages there are
// (OnBeginPrinting) and draw each one (OnPrint).
#include <functional>

#include <QString>

#include "report/PrintInfo.h"

class QPaintDevice;
class QPainter;
class QPrinter;

class CPrinterJob {
public:
    CPrinterJob();
    virtual ~CPrinterJob();

    // Runs the whole job. False when nothing was printed (declined, cancelled
    // or the printer could not start).
    virtual bool DoPrint();
    // Prints the pages of info's range onto a device that is ready; newPage
    // starts the next sheet and returns false when the device refuses.
    bool PrintTo(QPaintDevice& device, CPrintInfo& info, const std::function<bool()>& newPage);

    virtual void OnPrint(QPainter& dc, CPrintInfo& info) {}
    virtual void OnEndPrinting(QPainter& dc, CPrintInfo& info) {}
    virtual void OnBeginPrinting(QPainter& dc, CPrintInfo& info) {}
    virtual bool OnPreparePrinting(CPrintInfo& info, bool preview = false);

    // Names the print document.
    QString m_strTitle;

    // The print dialog: sets up the printer and returns false on Cancel.
    // Tests install one that prints to a PDF file.
    using PrinterChooser = std::function<bool(QPrinter& printer, CPrintInfo& info)>;
    static void SetPrinterChooserForTesting(PrinterChooser chooser);

protected:
    // Runs the print dialog for the info's page range.
    bool DoPreparePrinting(CPrintInfo& info);

private:
    QPrinter* m_pPrinter = nullptr; // alive from DoPrint's start to its end
};
