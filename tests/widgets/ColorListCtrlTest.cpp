// The coloured list: cell and row colours as drawn, records that keep their
// row numbers when an item is deleted, and columns that cannot be resized.
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QTest>

#include "support/GuiTestHooks.h"
#include "widgets/ColorListCtrl.h"

using namespace platform;

namespace {

class ColorListCtrlTest : public ::testing::Test {
protected:
    // Creates the application once for the suite, before any fixture builds its list.
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        list.resize(400, 220);
        // Three columns of 120 pixels and five rows with "0.0dB" in column 1, so the sampled point
        // near each cell's right edge stays clear of the text.
        list.InsertColumn(0, "Output", 120);
        list.InsertColumn(1, "Gain", 120);
        list.InsertColumn(2, "Delay", 120);
        for (int r = 0; r < 5; ++r) {
            list.InsertItem(r, QString("Output %1").arg(r + 1));
            list.SetItemText(r, 1, "0.0dB");
        }
        list.show();
        // Lets the list lay itself out and paint before the first grab.
        testing_gui::ProcessEvents();
    }
    // The background of a cell as drawn, sampled away from its text.
    QColor Drawn(int row, int column)
    {
        const QRect cell = list.visualRect(list.model()->index(row, column));
        // The viewport is grabbed anew on every call, so a test sees the colours as drawn, not as
        // stored.
        const QImage img = list.viewport()->grab().toImage();
        return img.pixelColor(cell.right() - 3, cell.center().y());
    }
    CColorListCtrl list;
};

TEST_F(ColorListCtrlTest, LastRecordForACellWinsAndBothAreKept)
{
    // Two records for the same cell: both are kept, the later one is drawn, and the second colour
    // of a call is the one the background shows.
    list.SetCellColor(1, 1, RGB(0, 0, 0), RGB(255, 0, 0));
    list.SetCellColor(1, 1, RGB(255, 255, 255), RGB(0, 128, 0));
    EXPECT_EQ(list.Records().size(), 2u);
    EXPECT_EQ(Drawn(1, 1), QColor(0, 128, 0));
    EXPECT_EQ(Drawn(1, 0), QColor(255, 255, 255)) << "other cells keep the window colours";
    EXPECT_EQ(list.CellColors(1, 1).first, RGB(255, 255, 255));

    // A row colour reaches all three columns.
    list.SetRowColor(3, RGB(0, 0, 0), RGB(0, 0, 255));
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Drawn(3, c), QColor(0, 0, 255)) << "column " << c;

    list.ClearColors();
    EXPECT_TRUE(list.Records().empty());
    EXPECT_EQ(Drawn(1, 1), QColor(255, 255, 255));
}

TEST_F(ColorListCtrlTest, DeletingAnItemDropsItsRecordsOnly)
{
    list.SetRowColor(2, RGB(0, 0, 0), RGB(255, 0, 0));
    list.SetRowColor(3, RGB(0, 0, 0), RGB(0, 0, 255));
    // Deleting row 2 moves "Output 4" up into it.
    ASSERT_TRUE(list.DeleteItem(2));
    EXPECT_EQ(list.GetItemText(2, 0), "Output 4");
    EXPECT_EQ(Drawn(2, 0), QColor(255, 255, 255)) << "row 2's colours went with it";
    EXPECT_EQ(Drawn(3, 0), QColor(0, 0, 255)) << "row 3's record now colours the item that moved up into row 3";
    EXPECT_FALSE(list.DeleteItem(9));
    // Two row colours over three columns made 6 records; deleting row 2 dropped its 3, and the
    // out-of-range delete at row 9 changed nothing.
    EXPECT_EQ(list.Records().size(), 3u);
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_TRUE(list.Records().empty());
}

TEST_F(ColorListCtrlTest, RowColourNeedsColumnsAndDividersDoNotMove)
{
    CColorListCtrl bare;
    // With no columns, a row colour makes no records at all.
    bare.SetRowColor(0, RGB(1, 2, 3), RGB(4, 5, 6));
    EXPECT_TRUE(bare.Records().empty()) << "no header, no records";

    QHeaderView* header = list.header();
    const int before = header->sectionSize(0);
    // One pixel inside the right edge of the first section, where a resizable header would start
    // dragging the divider; it is dragged 60 pixels right.
    const QPoint divider(header->sectionViewportPosition(0) + before - 1, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, divider);
    QTest::mouseMove(header->viewport(), divider + QPoint(60, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, divider + QPoint(60, 0));
    EXPECT_EQ(header->sectionSize(0), before);
}

} // namespace
