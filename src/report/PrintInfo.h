#pragma once
// What a print job knows about the document while it prints: the page range
// the user chose, the pages the document has, the page being printed and the
// area it may draw in (device pixels).
#include <QRect>

struct CPrintInfo {
    static constexpr int kOpenEnd = 0xFFFF; // no last page known yet
    int m_nMinPage = 1;
    int m_nMaxPage = kOpenEnd;
    int m_nFromPage = 1;
    int m_nToPage = kOpenEnd;
    int m_nCurPage = 1;
    bool m_bContinuePrinting = true;
    QRect m_rectDraw;

    void SetMinPage(int page) { m_nMinPage = page; }
    void SetMaxPage(int page) { m_nMaxPage = page; }
    int GetMinPage() const { return m_nMinPage; }
    int GetMaxPage() const { return m_nMaxPage; }
};
