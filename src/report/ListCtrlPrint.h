#pragma once
// Prints the rows of a report list as a ruled table scaled to the paper
// width, with a header text and the page number at the top of every page and
// a footer text at the bottom.
#include <vector>

#include <QFont>
#include <QString>
#include <QStringList>

#include "report/PrinterJob.h"

class CListCtrlCl;
class QRect;

class CListCtrlPrint : public CPrinterJob {
public:
    CListCtrlPrint();
    ~CListCtrlPrint() override;

    void OnPrint(QPainter& dc, CPrintInfo& info) override;
    void OnEndPrinting(QPainter& dc, CPrintInfo& info) override;
    void OnBeginPrinting(QPainter& dc, CPrintInfo& info) override;
    bool OnPreparePrinting(CPrintInfo& info, bool preview = false) override;

    // Reads the list's columns; false for no list, no rows or no columns.
    bool ReadColumns();

    CListCtrlCl* pList = nullptr;
    QString csPageHead;
    QString csPageFooter;
    QString csPage; // "%d" for the page, then "%d" for the page count

    // Margins in millimetres.
    int m_nMarginLeft = 10, m_nMarginTop = 10, m_nMarginRight = 10, m_nMarginBottom = 10;
    QString m_strFtPrint = QStringLiteral("Arial");
    int m_nFtPrintPoints = 8;
    QString m_strFtHead = QStringLiteral("Arial");
    int m_nFtHeadPoints = 12;
    QString m_strFtFoot = QStringLiteral("Times New Roman");
    int m_nFtFootPoints = 6;

    int GetRowsPerPage() const { return m_nRowsPerPage; }
    int GetRowHeight() const { return m_nRowHeight; }
    const std::vector<int>& GetColumnPositions() const { return m_pDx; }

private:
    QRect ApplyMargins(const QPaintDevice& device, const QRect& page) const;
    // Each returns the height it takes; with draw false it only measures.
    int PrintHeader(QPainter& dc, const QRect& area, int page, int pages, bool draw);
    int PrintColumnHeadings(QPainter& dc, const QRect& area, bool draw);
    int PrintFooter(QPainter& dc, const QRect& area, bool draw);
    QString PageText(int page, int pages) const;

    QFont m_ftPrint, m_ftHead, m_ftFoot;
    int m_nRowHeight = 0;
    int m_nFooterHeight = 0;
    int m_nItems = 0;
    int m_nRowsPerPage = 1;
    std::vector<int> m_pDx;       // column left edges, then the right edge
    std::vector<int> m_pFormat;   // list column formats
    QStringList m_pColTitle;
};
