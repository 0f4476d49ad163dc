/*
 * Checks CListCtrlCl by what appears on screen. SetUp builds a grey list with 3 columns and 8 rows
 * and shows it. Each test then drives it through its colour, selection, key, mouse or header calls
 * and reads pixels from a grab of the viewport or header. A test calls ProcessEvents before
 * grabbing whenever a change needs a repaint or layout first.
 */
#include "report/ListCtrlCl.h"

#include <memory>

#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

#include "model/Globals.h"
#include "support/GuiTestHooks.h"

using platform::COLORREF;
using platform::RGB;
using platform::ToQColor;

namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        // The language flag is a global that other tests change, so it is reset before each list
        // is built.
        g_bChinese = 0;
        m_list = std::make_unique<CListCtrlCl>();
        m_list->resize(300, 220);
        m_list->SetBkColor(kGrey);
        m_list->SetRowHeight(18);
        m_list->InsertColumn(0, "Channel", CListCtrlCl::LVCFMT_CENTER, 60);
        m_list->InsertColumn(1, "Map", CListCtrlCl::LVCFMT_CENTER, 90);
        m_list->InsertColumn(2, "Edit", CListCtrlCl::LVCFMT_CENTER, 60);
        for (int i = 0; i < 8; ++i)
            m_list->InsertItem(i, QString("CH%1").arg(i + 1));
        // The list is shown and events are run so that it is laid out and painted before the first
        // grab.
        m_list->show();
        testing_gui::ProcessEvents();
    }

    // The colour the user sees near the left edge of a cell (clear of text).
    QColor Pixel(int row, int col)
    {
        const QImage image = m_list->viewport()->grab().toImage();
        const QRect r = m_list->GetCellRect(row, col);
        // Two pixels in from the left edge, at mid-height, lies inside the cell but clear of its
        // centred text.
        return image.pixelColor(r.left() + 2, r.center().y());
    }

    std::unique_ptr<CListCtrlCl> m_list;
};

TEST_F(ReportListTest, CellColourRulesShowAsTheListKeepsThem)
{
    // The list keeps one cell colour: the second cell wins, the first goes back.
    m_list->SetCellBkColor(2, 1, kRed);
    // SetCellBkColor takes the column first, then the row, so (2, 1) is read back as Pixel(1, 2).
    // Only this second colour is kept, so row 1 falls back to grey.
    m_list->SetCellBkColor(2, 3, kBlue);
    EXPECT_EQ(Pixel(1, 2), ToQColor(kGrey));
    EXPECT_EQ(Pixel(3, 2), ToQColor(kBlue));

    // Of two column entries the older one is found first.
    m_list->SetColumnBkColor(1, kGreen);
    // The first entry for column 1 is the one used, so cells in that column stay green.
    m_list->SetColumnBkColor(1, kRed);
    EXPECT_EQ(Pixel(4, 1), ToQColor(kGreen));

    // A single cell colour after a row colour removes the row's colours.
    m_list->SetRowBkColor(5, kRed);
    EXPECT_EQ(Pixel(5, 0), ToQColor(kRed));
    // This clears row 5's red while colouring row 6.
    m_list->SetCellBkColor(0, 6, kBlue);
    EXPECT_EQ(Pixel(5, 0), ToQColor(kGrey));
    EXPECT_EQ(Pixel(6, 0), ToQColor(kBlue));
}

TEST_F(ReportListTest, SelectedRowShowsHighlightWithItsOwnTextColour)
{
    m_list->SetDefaultTextColor(RGB(255, 255, 255));
    m_list->SelectRow(2);
    testing_gui::ProcessEvents();
    // A selected cell shows the palette highlight instead of any background colour.
    EXPECT_EQ(Pixel(2, 1), m_list->palette().color(QPalette::Highlight));
    EXPECT_EQ(m_list->CellTextColor(2, 1), RGB(255, 255, 255));
}

TEST_F(ReportListTest, NavigationKeysOtherThanPageUpDoNothing)
{
    m_list->setFocus();
    m_list->SelectRow(4);
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown, Qt::Key_Left,
                        Qt::Key_Right, Qt::Key_Tab, Qt::Key_Delete}) {
        QTest::keyClick(m_list.get(), key);
        EXPECT_EQ(m_list->GetSelectedRow(), 4) << "key " << key;
    }
    QTest::keyClick(m_list.get(), Qt::Key_PageUp);
    // The test only requires PageUp to move the selection above row 4, not by a set number of
    // rows.
    EXPECT_LT(m_list->GetSelectedRow(), 4);
}

TEST_F(ReportListTest, ColumnBordersCannotBeDragged)
{
    QHeaderView* header = m_list->header();
    // With no scroll this is 0 + 60 - 1 = 59, the last pixel of column 0.
    const int border = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, QPoint(border, y));
    QTest::mouseMove(header->viewport(), QPoint(border + 40, y));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, QPoint(border + 40, y));
    // The drag of 40 pixels leaves the width at 60.
    EXPECT_EQ(m_list->GetColumnWidth(0), 60);
}

TEST_F(ReportListTest, HeaderGradientReachesBlackAfterSixtyRows)
{
    m_list->SetHeaderHeight(4.0f);
    m_list->updateGeometry();
    // Growing the list by one pixel forces a new layout with the taller header. The ASSERT makes
    // sure rows 60 and 61 exist in the grab.
    m_list->resize(301, 260);
    testing_gui::ProcessEvents();
    QHeaderView* header = m_list->header();
    ASSERT_GT(header->height(), 62);
    const QImage image = header->viewport()->grab().toImage();
    // Right of the last column: the same gradient, no text over it.
    const int x = 250;
    // The red channel falls 3 per row: 180 - 3 × 60 = 0, so rows 60 and 61 are black.
    EXPECT_EQ(image.pixelColor(x, 0), QColor(180, 179, 179));
    EXPECT_EQ(image.pixelColor(x, 1), QColor(177, 176, 176));
    EXPECT_EQ(image.pixelColor(x, 60), QColor(0, 0, 0));
    EXPECT_EQ(image.pixelColor(x, 61), QColor(0, 0, 0));
}

TEST_F(ReportListTest, ColumnsKeepTheirAlignmentAndRowsTheirHeight)
{
    CListCtrlCl other;
    other.InsertColumn(0, "a", CListCtrlCl::LVCFMT_LEFT, 10);
    other.InsertColumn(1, "b", CListCtrlCl::LVCFMT_RIGHT, 10);
    other.InsertColumn(2, "c", CListCtrlCl::LVCFMT_CENTER, 10);
    // 7 is not a named format. The string shows it as '1', the same character as centre, giving
    // "0211".
    other.InsertColumn(3, "d", 7, 10);
    EXPECT_EQ(other.GetHeaderCtrl().m_Format, QString("0211"));
    EXPECT_EQ(m_list->visualItemRect(m_list->topLevelItem(0)).height(), 18);
    // Clearing the headings keeps the alignment string.
    other.ClearHeadings();
    EXPECT_TRUE(other.GetHeaderCtrl().m_HChar.isEmpty());
    EXPECT_EQ(other.GetHeaderCtrl().m_Format.size(), 4);
}

TEST_F(ReportListTest, EmptyListShowsItsBackground)
{
    m_list->DeleteAllItems();
    testing_gui::ProcessEvents();
    const QImage image = m_list->viewport()->grab().toImage();
    // After DeleteAllItems, the middle of the viewport shows the grey set in SetUp.
    EXPECT_EQ(image.pixelColor(150, 100), ToQColor(kGrey));
}

} // namespace
