/*
 * Exercises a grid whose non-fixed columns can hold a fixed list of option texts. With no list,
 * any text is stored and a double-click opens an edit box. With a list, rows below the headings
 * accept only those texts, and editing goes through a drop-down list editor that reports its end
 * once. The fixture builds a 4 x 3 grid with one fixed row and one fixed column and a 100-pixel
 * column 2, inside a GridOwner that records notification codes. Tests drive cells with mouse and
 * key events, then read back cell texts, editor children found on the grid, and the owner's codes.
 * The title tip over text that does not fit and the grid's drop target are checked the same way.
 */
#include "widgets/grid/ComboGridCtrl.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "model/Globals.h"
#include "widgets/grid/GridDropTarget.h"
#include "widgets/grid/GridTestSupport.h"
#include "widgets/grid/InPlaceEdit.h"
#include "widgets/grid/InPlaceList.h"
#include "widgets/grid/TitleTip.h"

using namespace platform;

namespace {

class ComboGridTest : public ::testing::Test {
protected:
    // The global flag is cleared before each grid is created, so every test starts from the same
    // value.
    void SetUp() override
    {
        testing_gui::EnsureApp();
        g_bChinese = 0;
        grid = std::make_unique<CComboGridCtrl>();
        // Created with id 2724 inside the owner. owner.grid then points at it, and TearDown clears
        // that pointer before destroying the grid, so the owner never holds a dead one.
        grid->Create(QRect(10, 10, 380, 200), &owner, 2724);
        owner.grid = grid.get();
        grid->SetRowCount(4);
        grid->SetColumnCount(3);
        grid->SetFixedRowCount(1);
        grid->SetFixedColumnCount(1);
        grid->SetColumnWidth(2, 100);
        Activate(owner);
    }
    void TearDown() override
    {
        owner.grid = nullptr;
        grid.reset();
    }
    // Double-clicks the cell centre, which is how these tests open the in-place editor for a cell.
    void OpenEditor(int row, int col)
    {
        DoubleClick(grid.get(), CellCentre(*grid, row, col));
    }

    // Members are built in declaration order and destroyed in reverse. So the application helper
    // comes up before the owner and grid and goes down after them.
    testing_gui::AppFirst m_app; // before any widget member
    GridOwner owner;
    std::unique_ptr<CComboGridCtrl> grid;
    const QStringList options{"Front", "Rear", "Sub"};
};

TEST_F(ComboGridTest, WithoutOptionListsEveryTextIsStoredAndTheEditBoxOpens)
{
    EXPECT_TRUE(grid->SetItemText(2, 2, "anything"));
    EXPECT_EQ(grid->GetItemText(2, 2), "anything");
    OpenEditor(2, 2);
    EXPECT_NE(grid->findChild<CInPlaceEdit*>(), nullptr);
    EXPECT_EQ(grid->findChild<CInPlaceList*>(), nullptr);
}

// Column 0 is fixed, so its list is refused and FindColumnOptions gives -1. A second list for
// column 2 is accepted but not used, so "Other" is still refused. Row 0 takes any text. Row 1
// takes "Rear", while "rear" is refused, so case matters. SetItem with a refused text must also
// leave lParam at 0.
TEST_F(ComboGridTest, AnOptionColumnTakesOnlyItsTextsBelowTheHeadings)
{
    EXPECT_FALSE(grid->SetColumnOptions(0, options)); // a fixed column
    EXPECT_EQ(grid->FindColumnOptions(0), -1);
    ASSERT_TRUE(grid->SetColumnOptions(2, options));
    EXPECT_TRUE(grid->SetColumnOptions(2, {"Other"})); // kept, never used
    EXPECT_EQ(grid->FindColumnOptions(2), 0);

    struct Case {
        int row;
        const char* text;
        bool stored;
    } cases[] = {{0, "Heading", true}, {1, "Rear", true}, {2, "rear", false}, {3, "Other", false}};
    for (const Case& c : cases) {
        grid->SetItemText(c.row, 2, "before");
        EXPECT_EQ(grid->SetItemText(c.row, 2, c.text), c.stored) << c.text;
        GRID_ITEM item;
        item.row = c.row;
        item.col = 2;
        item.mask = GVIF_TEXT | GVIF_PARAM;
        item.strText = c.text;
        item.lParam = 7;
        grid->SetItemData(c.row, 2, 0);
        EXPECT_EQ(grid->SetItem(&item), c.stored) << c.text;
        // A refused text changes no other field either.
        EXPECT_EQ(grid->GetItemData(c.row, 2), c.stored ? 7 : 0) << c.text;
    }
    // Row 2 was only ever given refused texts, "before" and "rear", so it is still empty.
    EXPECT_EQ(grid->GetItemText(2, 2), "");
    // SetItemOption indexes the column's list: 2 gives "Sub". Indexes 3 and -1 fall outside the
    // three options, and column 1 has no list.
    EXPECT_TRUE(grid->SetItemOption(2, 2, 2));
    EXPECT_EQ(grid->GetItemText(2, 2), "Sub");
    EXPECT_FALSE(grid->SetItemOption(2, 2, 3));
    EXPECT_FALSE(grid->SetItemOption(2, 2, -1));
    EXPECT_FALSE(grid->SetItemOption(2, 1, 0));
}

// Setting the text through the base class skips the option check. The editor must then show
// "Legacy" with no option selected (index -1), list all 3 options, drop down 4 lines, and be at
// least as wide as the 100-pixel column.
TEST_F(ComboGridTest, ListEditorShowsAForeignTextWithoutSelectingAnOption)
{
    grid->SetColumnOptions(2, options);
    grid->CGridCtrl::SetItemText(2, 2, "Legacy");
    OpenEditor(2, 2);
    auto* list = grid->findChild<CInPlaceList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->currentText(), "Legacy");
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->DropDownHeightLines(), 4);
    EXPECT_GE(list->width(), 100);
}

// A click selects the cell and Space opens the list editor. The space itself must appear as the
// editor's text.
TEST_F(ComboGridTest, ListEditorTypesTheSpaceThatStartedIt)
{
    grid->SetColumnOptions(2, options);
    grid->SetItemOption(1, 2, 0);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, CellCentre(*grid, 1, 2));
    QTest::keyClick(grid.get(), Qt::Key_Space);
    auto* list = grid->findChild<CInPlaceList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), " ");
}

// Enter commits the chosen "Rear" and sends exactly one LVN_ENDLABELEDIT. Escape after choosing
// "Sub" keeps "Rear", still sends one notification, and must not hide the owner.
TEST_F(ComboGridTest, ListEditorEndsWithEnterAndEscapeWithOneNotification)
{
    grid->SetColumnOptions(2, options);
    grid->SetItemOption(1, 2, 0);
    OpenEditor(1, 2);
    auto* list = grid->findChild<CInPlaceList*>();
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(1);
    owner.Clear();
    QTest::keyClick(list, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(1, 2), "Rear");
    EXPECT_EQ(owner.Codes(), std::vector<int>{LVN_ENDLABELEDIT});

    OpenEditor(1, 2);
    list = grid->findChild<CInPlaceList*>();
    ASSERT_NE(list, nullptr);
    list->setCurrentIndex(2);
    owner.Clear();
    QTest::keyClick(list, Qt::Key_Escape);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(1, 2), "Rear");
    EXPECT_EQ(owner.Codes(), std::vector<int>{LVN_ENDLABELEDIT});
    EXPECT_FALSE(owner.isHidden()); // Escape did not close the window
}

// The Escape press carries the escape character 0x1B as its text. A list editor is present
// afterwards, but its text is the cell's "Front", not that character, and Enter commits "Front".
TEST_F(ComboGridTest, ListEditorTakesNoEscapeAsText)
{
    grid->SetColumnOptions(2, options);
    grid->SetItemOption(1, 2, 0);
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, CellCentre(*grid, 1, 2));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
    QApplication::sendEvent(grid.get(), &press);
    auto* list = grid->findChild<CInPlaceList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->currentText(), "Front");
    QTest::keyClick(list, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(1, 2), "Front");
}

// The grid is focused first. "Sub" fits the 100-pixel cell, so the tip stays hidden, while the
// long text shows a tip wider than the cell. The release sent to the grid afterwards completes the
// click begun on the tip.
TEST_F(ComboGridTest, TitleTipOpensOnlyForTextThatDoesNotFit)
{
    CTitleTip& tip = grid->GetTitleTip();
    ASSERT_TRUE(tip.HasWindow());
    grid->setFocus();
    QRect cell;
    grid->GetCellRect(1, 2, &cell);
    tip.Show(cell, "Sub");
    EXPECT_FALSE(tip.isVisible());
    tip.Show(cell, "A text far too long for a hundred pixels");
    ASSERT_TRUE(tip.isVisible());
    EXPECT_GT(tip.width(), cell.width());

    // A click on the tip reaches the cell beneath as an ordinary click.
    const QPoint onTip(5, tip.height() / 2);
    QTest::mousePress(&tip, Qt::LeftButton, {}, onTip);
    testing_gui::ProcessEvents();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(grid->GetFocusCell(), CCellRef(1, 2));
    QTest::mouseRelease(grid.get(), Qt::LeftButton, {}, CellCentre(*grid, 1, 2));
}

// The click makes (1, 2) the focus cell. Down pressed on the visible tip must hide it and move the
// focus to (2, 2), as if pressed on the grid.
TEST_F(ComboGridTest, AKeyOnTheTitleTipHidesItAndReachesTheGrid)
{
    QTest::mouseClick(grid.get(), Qt::LeftButton, {}, CellCentre(*grid, 1, 2));
    CTitleTip& tip = grid->GetTitleTip();
    QRect cell;
    grid->GetCellRect(1, 2, &cell);
    tip.Show(cell, "A text far too long for a hundred pixels");
    ASSERT_TRUE(tip.isVisible());
    QTest::keyClick(&tip, Qt::Key_Down);
    testing_gui::ProcessEvents();
    EXPECT_FALSE(tip.isVisible());
    EXPECT_EQ(grid->GetFocusCell(), CCellRef(2, 2));
}

// The target is registered when the grid is created, and a second Register returns false. A widget
// other than the grid always gets DROPEFFECT_NONE. Drag scroll over the grid with Control gives
// COPY. While drag and drop is off, entering gives NONE and dropping fails. Once it is on, Control
// gives COPY and no key gives MOVE. The drop-highlight follows the cell under the pointer, and
// after the drop the text is expected in (3, 2), with its highlight cleared.
TEST_F(ComboGridTest, DropTargetRegistersOnceAndRefusesDropsTheGridDoesNotAllow)
{
    CGridDropTarget& target = grid->GetDropTarget();
    EXPECT_TRUE(target.IsRegistered());
    EXPECT_FALSE(target.Register(grid.get()));
    QMimeData data;
    data.setText("dropped");
    QWidget other;
    EXPECT_EQ(target.OnDragEnter(&other, &data, 0, QPoint(1, 1)), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDragScroll(&other, MK_CONTROL, QPoint(1, 1)), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDragScroll(grid.get(), MK_CONTROL, QPoint(1, 1)), DROPEFFECT_COPY);

    const QPoint at = CellCentre(*grid, 2, 2);
    EXPECT_EQ(target.OnDragEnter(grid.get(), &data, 0, at), DROPEFFECT_NONE); // drag and drop is off
    EXPECT_FALSE(target.OnDrop(grid.get(), &data, DROPEFFECT_MOVE, at));

    grid->EnableDragAndDrop(true);
    EXPECT_EQ(target.OnDragEnter(grid.get(), &data, MK_CONTROL, at), DROPEFFECT_COPY);
    EXPECT_EQ(grid->GetItemState(2, 2) & GVIS_DROPHILITED, GVIS_DROPHILITED);
    EXPECT_EQ(target.OnDragOver(grid.get(), &data, 0, CellCentre(*grid, 3, 2)), DROPEFFECT_MOVE);
    EXPECT_EQ(grid->GetItemState(2, 2) & GVIS_DROPHILITED, 0u);
    EXPECT_TRUE(target.OnDrop(grid.get(), &data, DROPEFFECT_MOVE, at));
    EXPECT_EQ(grid->GetItemText(3, 2), "dropped");
    EXPECT_EQ(grid->GetItemState(3, 2) & GVIS_DROPHILITED, 0u);
}

} // namespace
