/*
 * Exercises CGridCtrl through its public calls and through simulated mouse, key and wheel events.
 * The areas covered are cell storage, sizing, scrolling, selection rules, in-place editing, the
 * clipboard, saving and loading files, sorting and printing. Each test gets a new fixture with a
 * fresh grid. The fixture's owner widget records the click ids, notifications and menu commands
 * the grid sends, and the tests compare those records with expected sequences. The popup menu is
 * replaced by a recorder that counts each menu shown, keeps its action texts and returns a chosen
 * command, so no real menu loop runs. Settings are written to an ini file in a temporary
 * directory.
 */
#include "widgets/grid/GridCtrl.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include "model/Globals.h"
#include "platform/SettingsStore.h"
#include "widgets/grid/InPlaceEdit.h"
#include "widgets/grid/GridTestSupport.h"
#include "support/LinkTestSupport.h"

using namespace platform;

namespace {

// Base fixture: one grid created inside the owner, plus the menu recorder state that the
// right-click tests read.
class GridCtrlTest : public ::testing::Test {
protected:
    // The order matters here: the application must exist before any widget, and g_bChinese is
    // cleared before the grid is built because the menu language is fixed at construction.
    void SetUp() override
    {
        testing_gui::EnsureApp();
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(m_dir.isValid());
        // Settings go to a file inside the temporary directory, so tests such as the wheel test
        // can write values without touching real settings.
        SettingsStore::SetFileForTesting(m_dir.filePath("settings.ini"));
        g_bChinese = 0;
        grid = std::make_unique<CGridCtrl>();
        // The id 2724 given here is the value the owner later receives in clickedIds on each
        // release over a cell.
        grid->Create(QRect(10, 10, 380, 200), &owner, 2724);
        owner.grid = grid.get();
        // The runner replaces the real menu: it counts the call, copies the action texts and
        // returns menuAnswer, which the grid then passes on to the owner as a command.
        CGridCtrl::SetPopupMenuRunnerForTesting([this](QMenu& menu, const QPoint&) {
            ++menusShown;
            // Cleared on every show, so menuTexts holds only the most recent menu.
            menuTexts.clear();
            for (QAction* a : menu.actions())
                menuTexts.push_back(a->text());
            return menuAnswer;
        });
    }
    void TearDown() override
    {
        // The runner is static and its lambda captures this fixture, so it must be reset before
        // the fixture goes away.
        CGridCtrl::SetPopupMenuRunnerForTesting({});
        // The owner's pointer is cleared before the grid is destroyed, so the owner never holds a
        // dangling grid.
        owner.grid = nullptr;
        grid.reset();
        SettingsStore::SetFileForTesting({});
    }
    // Clicks at the centre of a cell, worked out from the grid's current layout. The event queue
    // is then drained, so the grid's handling and notifications are finished before the test reads
    // any state.
    void Click(int row, int col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.get(), Qt::LeftButton, mods, CellCentre(*grid, row, col));
        testing_gui::ProcessEvents();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        // The queue is drained after the key as well, for the same reason as in Click.
        QTest::keyClick(grid.get(), key, mods);
        testing_gui::ProcessEvents();
    }
    // Scans every cell, fixed ones included, in row-major order, so the result can be compared
    // directly with expected vectors. It reads each cell's own GVIS_SELECTED bit rather than the
    // grid's selected count.
    std::vector<CCellRef> Selected() const
    {
        std::vector<CCellRef> out;
        for (int r = 0; r < grid->GetRowCount(); ++r)
            for (int c = 0; c < grid->GetColumnCount(); ++c)
                if (grid->GetItemState(r, c) & GVIS_SELECTED)
                    out.emplace_back(r, c);
        return out;
    }
    // A plain editable grid of n x m cells named "r,c" (one fixed row and column).
    void FillPlain(int rows, int cols)
    {
        grid->SetRowCount(rows);
        grid->SetColumnCount(cols);
        grid->SetFixedRowCount(1);
        grid->SetFixedColumnCount(1);
        // Fixed cells get text too, so cell (2,1) reads "2,1" and the heading cell (0,2) reads
        // "0,2". Calling this again on a filled grid resizes it and rewrites every cell.
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                grid->SetItemText(r, c, QString("%1,%2").arg(r).arg(c));
    }

    testing_gui::AppFirst m_app; // before any widget member
    QTemporaryDir m_dir;
    GridOwner owner;
    std::unique_ptr<CGridCtrl> grid;
    // menusShown counts runner calls, menuAnswer is what the runner returns, and menuTexts holds
    // the texts of the last menu shown.
    int menusShown = 0;
    int menuAnswer = 0;
    std::vector<QString> menuTexts;
};

// ---- cells, rows, columns, attributes ----

TEST_F(GridCtrlTest, CountsShrinkFixedPartsAndDropTheFocusCell)
{
    FillPlain(5, 4);
    // Setting the count the grid already has still returns true.
    EXPECT_TRUE(grid->SetRowCount(5));
    EXPECT_EQ(grid->GetItemText(4, 3), "4,3");

    grid->SetFixedRowCount(3);
    grid->SetFocusCell(CCellRef(4, 2));
    ASSERT_EQ(grid->GetFocusCell(), CCellRef(4, 2));
    // The grid shrinks to 2 rows. The fixed count of 3 is clamped to the new count, and the focus
    // cell (4,2), now outside the grid, is reset to (-1,-1).
    EXPECT_TRUE(grid->SetRowCount(2));
    EXPECT_EQ(grid->GetFixedRowCount(), 2);
    EXPECT_EQ(grid->GetFocusCell(), CCellRef(-1, -1));
    EXPECT_EQ(grid->GetCell(2, 0), nullptr);
    EXPECT_EQ(grid->GetItemText(4, 3), "");

    // Zero columns also clamps the fixed column count to 0.
    EXPECT_TRUE(grid->SetColumnCount(0));
    EXPECT_EQ(grid->GetFixedColumnCount(), 0);
}

TEST_F(GridCtrlTest, NewCellsTakeTheFormatOfTheCellAbove)
{
    grid->SetColumnCount(2);
    grid->SetRowCount(1);
    grid->SetItemFormat(0, 1, DT_RIGHT);
    // Rows 1 and 2 are new, and each of their cells copies the format of the cell above in the
    // same column. Column 1 gets DT_RIGHT from (0,1), while column 0 stays 0.
    grid->SetRowCount(3);
    EXPECT_EQ(grid->GetItemFormat(0, 0), 0u);
    EXPECT_EQ(grid->GetItemFormat(1, 1), DT_RIGHT);
    EXPECT_EQ(grid->GetItemFormat(2, 1), DT_RIGHT);
    EXPECT_EQ(grid->GetItemFormat(2, 0), 0u);
}

TEST_F(GridCtrlTest, OutOfRangeAccessGivesEmptyValuesAndRefusesWrites)
{
    FillPlain(3, 3);
    // Reads outside the grid return neutral values: empty text, image -1, state 0, data 0, the
    // grid's own font and -1 for sizes.
    EXPECT_EQ(grid->GetItemText(-1, 0), "");
    EXPECT_EQ(grid->GetItemImage(3, 0), -1);
    EXPECT_EQ(grid->GetItemState(0, 9), 0u);
    EXPECT_EQ(grid->GetItemData(9, 9), 0);
    EXPECT_EQ(grid->GetItemFont(9, 9), grid->GetFont());
    EXPECT_EQ(grid->GetRowHeight(-1), -1);
    EXPECT_EQ(grid->GetColumnWidth(3), -1);
    // Writes outside the grid, a negative height and a null item pointer are all refused with
    // false.
    EXPECT_FALSE(grid->SetItemText(3, 0, "x"));
    EXPECT_FALSE(grid->SetRowHeight(0, -5));
    EXPECT_FALSE(grid->SetColumnWidth(7, 10));
    GRID_ITEM item;
    item.row = 5;
    item.mask = GVIF_TEXT;
    EXPECT_FALSE(grid->SetItem(&item));
    EXPECT_FALSE(grid->SetItem(nullptr));
}

TEST_F(GridCtrlTest, SetItemStoresStateWithoutTheSelectionWhileSetItemStateKeepsItInStep)
{
    FillPlain(3, 3);
    // All -1 clears the selection, so the selected count starts at 0.
    grid->SetSelectedRange(-1, -1, -1, -1);
    GRID_ITEM item;
    item.row = 1;
    item.col = 1;
    item.mask = GVIF_STATE | GVIF_TEXT | GVIF_PARAM;
    item.nState = GVIS_SELECTED;
    item.strText = "named";
    item.lParam = 42;
    // SetItem writes the GVIS_SELECTED bit into the cell, but the grid's selected count stays 0.
    EXPECT_TRUE(grid->SetItem(&item));
    EXPECT_EQ(grid->GetItemState(1, 1), GVIS_SELECTED);
    EXPECT_EQ(grid->GetSelectedCount(), 0);
    EXPECT_EQ(grid->GetItemData(1, 1), 42);

    // SetItemState, unlike SetItem, adds the cell to the selected count and removes it again as
    // the bit is set and cleared.
    grid->SetItemState(2, 2, GVIS_SELECTED | GVIS_READONLY);
    EXPECT_EQ(grid->GetSelectedCount(), 1);
    grid->SetItemState(2, 2, GVIS_READONLY);
    EXPECT_EQ(grid->GetSelectedCount(), 0);

    GRID_ITEM back;
    back.row = 1;
    back.col = 1;
    back.mask = GVIF_TEXT | GVIF_PARAM;
    // GetItem fills only the fields named in the mask.
    EXPECT_TRUE(grid->GetItem(&back));
    EXPECT_EQ(back.strText, "named");
    EXPECT_EQ(back.lParam, 42);
}

TEST_F(GridCtrlTest, NewFontReachesEveryCellAndOnlyNewRowsTakeTheNewHeight)
{
    FillPlain(3, 2);
    const int oldHeight = grid->GetRowHeight(1);
    QFont big = grid->GetFont();
    big.setPixelSize(40);
    // The new font is applied to every existing cell, but existing rows keep their height. Only
    // rows added afterwards are sized for the new font.
    grid->SetFont(big);
    EXPECT_EQ(grid->GetItemFont(2, 1).pixelSize(), 40);
    EXPECT_EQ(grid->GetRowHeight(1), oldHeight);
    grid->SetRowCount(4);
    EXPECT_GT(grid->GetRowHeight(3), oldHeight);
}

TEST_F(GridCtrlTest, InsertAndDeleteRowsAndColumnsKeepTheFocusOnItsCell)
{
    FillPlain(4, 3);
    // With 4 rows and 3 columns, positions 9 and 3 are both past the end and are refused with -1.
    // Only a call without a position appends.
    EXPECT_EQ(grid->InsertRow("new", 9), -1);
    EXPECT_EQ(grid->InsertColumn("col", DT_CENTER, 3), -1);
    EXPECT_EQ(grid->InsertRow("tail"), 4);
    EXPECT_EQ(grid->GetItemText(4, 0), "tail");
    // Inserting at row 1 pushes the old row 1 down, so cell (2,1) now holds "1,1".
    EXPECT_EQ(grid->InsertRow("mid", 1), 1);
    EXPECT_EQ(grid->GetItemText(2, 1), "1,1");
    // With no position the column is appended at index 3. Its text goes into heading row 0, and
    // its format is applied to every row down to row 5.
    const int col = grid->InsertColumn("head", DT_RIGHT);
    EXPECT_EQ(col, 3);
    EXPECT_EQ(grid->GetItemText(0, 3), "head");
    EXPECT_EQ(grid->GetItemFormat(5, 3), DT_RIGHT);

    // Deleting row 1 removes the "mid" row, which brings "1,1" back to row 1.
    EXPECT_TRUE(grid->DeleteRow(1));
    EXPECT_EQ(grid->GetItemText(1, 1), "1,1");
    EXPECT_FALSE(grid->DeleteRow(9));
    // Removing column 0 drops the fixed column count from 1 to 0 and shifts every column left by
    // one.
    EXPECT_TRUE(grid->DeleteColumn(0));
    EXPECT_EQ(grid->GetFixedColumnCount(), 0);
    EXPECT_EQ(grid->GetItemText(1, 0), "1,1");
    // Only the single fixed row survives.
    EXPECT_TRUE(grid->DeleteNonFixedRows());
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_TRUE(grid->DeleteAllItems());
    EXPECT_EQ(grid->GetRowCount() + grid->GetColumnCount(), 0);
}

TEST_F(GridCtrlTest, MenuLanguageIsFixedWhenTheGridIsMade)
{
    // The flag is read only while the grid is being constructed. Resetting it right afterwards
    // still leaves this grid's menu in Chinese, and each action carries its command id in data().
    g_bChinese = 1;
    CGridCtrl chinese;
    g_bChinese = 0;
    const auto actions = chinese.GetPopupMenu()->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_EQ(actions[0]->text(), QString("加载 机器预置场景(&E)"));
    EXPECT_EQ(actions[0]->data().toInt(), ID_PRESET_LOAD);
    EXPECT_EQ(actions[1]->text(), QString("另存为 机器预置场景(&I)"));
    EXPECT_EQ(actions[1]->data().toInt(), ID_PRESET_SAVE_AS);
    EXPECT_EQ(actions[2]->data().toInt(), ID_PRESET_DELETE);
}

// ---- layout and scrolling ----

TEST_F(GridCtrlTest, CellsAreFoundFromPointsWithOrWithoutFixedCells)
{
    FillPlain(4, 3);
    // Columns are set to 50 pixels wide and rows to 20 high. Cell (r,c) therefore covers x from
    // 50c to 50c+49 and y from 20r to 20r+19, so the point (60,30) lands in (1,1). A point past
    // the last column, or at a negative x, gives column -1; a point past the last row gives row
    // -1. When fixed cells are not allowed, a point in the fixed row or column gives -1 for that
    // part.
    for (int i = 0; i < 3; ++i)
        grid->SetColumnWidth(i, 50);
    for (int i = 0; i < 4; ++i)
        grid->SetRowHeight(i, 20);
    struct Case {
        QPoint point;
        bool allowFixed;
        CCellRef expected;
    } cases[] = {
        {{10, 10}, true, {0, 0}},   {{10, 10}, false, {-1, -1}}, {{60, 30}, true, {1, 1}},
        {{149, 79}, true, {3, 2}},  {{150, 30}, true, {1, -1}},  {{60, 80}, true, {-1, 1}},
        {{-1, 30}, true, {1, -1}},  {{10, 30}, false, {1, -1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grid->GetCellFromPoint(c.point, c.allowFixed), c.expected) << c.point.x() << "," << c.point.y();
    QRect r;
    // Cell (2,1) starts at x 50 and y 40 and is 50 by 20 pixels.
    ASSERT_TRUE(grid->GetCellRect(2, 1, &r));
    EXPECT_EQ(r, QRect(50, 40, 50, 20));
}

TEST_F(GridCtrlTest, ScrollBarsAppearOnlyWhenTheCellsDoNotFit)
{
    FillPlain(4, 3);
    // Four rows fit within the grid's 200-pixel height, so both scroll ranges are 0 and the
    // vertical bar stays hidden.
    EXPECT_EQ(grid->GetScrollMax(SB_VERT), 0);
    EXPECT_EQ(grid->GetScrollMax(SB_HORZ), 0);
    EXPECT_TRUE(grid->ScrollBar(SB_VERT)->isHidden());

    // The same grid is refilled with 60 rows, which no longer fit, so only the vertical range
    // grows.
    FillPlain(60, 3);
    EXPECT_GT(grid->GetScrollMax(SB_VERT), 0);
    EXPECT_FALSE(grid->ScrollBar(SB_VERT)->isHidden());
    EXPECT_EQ(grid->GetScrollMax(SB_HORZ), 0);
}

TEST_F(GridCtrlTest, LineAndPageScrollingMoveTheTopLeftCell)
{
    FillPlain(60, 3);
    // At scroll position 0 the top-left cell is the first non-fixed cell, (1,1).
    EXPECT_EQ(grid->GetTopLeftCell(), CCellRef(1, 1));
    grid->OnVScroll(SB_LINEUP); // already at the top
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), 0);
    grid->OnVScroll(SB_LINEDOWN);
    EXPECT_EQ(grid->GetTopLeftCell().row, 2);
    grid->OnVScroll(SB_PAGEDOWN);
    EXPECT_GT(grid->GetTopLeftCell().row, 5);
    // SB_BOTTOM scrolls until the last row, 59, is visible. From there a further line down is
    // clamped.
    grid->OnVScroll(SB_BOTTOM);
    EXPECT_TRUE(grid->IsCellVisible(59, 1));
    const int bottom = grid->GetScrollPos32(SB_VERT);
    grid->OnVScroll(SB_LINEDOWN); // clamped: nothing moves
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), bottom);
    grid->OnVScroll(SB_TOP);
    EXPECT_EQ(grid->GetTopLeftCell().row, 1);
    EXPECT_FALSE(grid->IsCellVisible(59, 1));
    // EnsureVisible scrolls just enough for row 40 to come into view.
    grid->EnsureVisible(40, 1);
    EXPECT_TRUE(grid->IsCellVisible(40, 1));
}

TEST_F(GridCtrlTest, WheelScrollsByTheDesktopLinesPerNotch)
{
    // With 3 lines per notch, one notch down (-120) moves the top row from 1 to 4. A quarter notch
    // (-30) moves nothing. With 1 line per notch, two notches move the top row from 1 to 3.
    struct Case {
        int lines;
        int delta;
        int expectedRow;
    } cases[] = {{3, -120, 4}, {3, -30, 1}, {1, -240, 3}};
    for (const Case& c : cases) {
        // The setting is written before a new grid is made for each case, so every case starts at
        // the top with that setting in place.
        SettingsStore::SetString("Control Panel\\Desktop", "WheelScrollLines", QString::number(c.lines));
        grid = std::make_unique<CGridCtrl>();
        grid->Create(QRect(10, 10, 380, 200), &owner, 2724);
        FillPlain(60, 3);
        // A negative vertical angle delta scrolls down.
        QWheelEvent wheel(QPointF(50, 50), grid->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, c.delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(grid.get(), &wheel);
        testing_gui::ProcessEvents();
        EXPECT_EQ(grid->GetTopLeftCell().row, c.expectedRow) << c.lines << " " << c.delta;
    }
}

TEST_F(GridCtrlTest, PaintsSelectionInHighlightAndHeadingsOfTheFocusRowSunken)
{
    Activate(owner);
    SetUpPresetList(*grid);
    Click(3, 1);
    const QImage image = grid->grab().toImage();
    const QColor highlight = QApplication::palette().color(QPalette::Highlight);
    // Pixels are sampled 120 pixels left of the centres of rows 3 and 2. The clicked row's sample
    // is the palette highlight and the other row's is not.
    EXPECT_EQ(image.pixelColor(CellCentre(*grid, 3, 1) + QPoint(-120, 0)), highlight);
    EXPECT_NE(image.pixelColor(CellCentre(*grid, 2, 1) + QPoint(-120, 0)), highlight);
    // Grid lines in the line colour on the cells' bottom edge.
    QRect r;
    grid->GetCellRect(4, 1, &r);
    EXPECT_EQ(image.pixelColor(r.left() + 5, r.bottom()), QColor(51, 153, 255));
}

// ---- focus, selection, mouse and keyboard ----

TEST_F(GridCtrlTest, PresetListMouseRules)
{
    Activate(owner);
    SetUpPresetList(*grid);
    struct Case {
        const char* name;
        int row, col;
        CCellRef focus;
        std::vector<CCellRef> selected;
    } cases[] = {
        {"name cell", 3, 1, {3, 1}, {{3, 1}}},
        {"number column selects the name", 5, 0, {5, 1}, {{5, 1}}},
        {"heading row is ignored", 0, 1, {5, 1}, {{5, 1}}},
    };
    // The cases run in order on one grid, and state carries over between them. The heading-row
    // click therefore leaves the focus and selection at (5,1), where the previous case put them.
    for (const Case& c : cases) {
        owner.Clear();
        Click(c.row, c.col);
        EXPECT_EQ(grid->GetFocusCell(), c.focus) << c.name;
        EXPECT_EQ(Selected(), c.selected) << c.name;
        // Every release over a cell tells the owner.
        EXPECT_EQ(owner.clickedIds, std::vector<int>{2724}) << c.name;
    }
    // A new focus cell is announced after the old one is let go.
    owner.Clear();
    Click(2, 1);
    EXPECT_EQ(owner.notes, (std::vector<GridNote>{{LVN_ITEMCHANGING, 5, 1}, {LVN_ITEMCHANGED, 2, 1}}));
}

TEST_F(GridCtrlTest, ShiftClickExtendsTheSelectionFromTheFocusCell)
{
    Activate(owner);
    FillPlain(6, 4);
    Click(1, 1);
    // The span runs from the focus cell (1,1) to the clicked cell (3,3), which is 3 by 3 = 9
    // cells. The focus then moves to the clicked cell.
    Click(3, 3, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetSelectedCellSpan(), CCellSpan(1, 1, 3, 3));
    EXPECT_EQ(grid->GetSelectedCount(), 9);
    EXPECT_EQ(grid->GetFocusCell(), CCellRef(3, 3));
}

TEST_F(GridCtrlTest, PresetListKeyboardRules)
{
    Activate(owner);
    SetUpPresetList(*grid);
    // In the preset list the focus stays in the name column of rows 1 to 6 and wraps around: Up
    // from row 1 goes to row 6 and Down from row 6 goes to row 1. Tab acts like Down and Backtab
    // like Up, Left does nothing, and Home and End jump to rows 1 and 6. The selection always
    // follows the focus as a single cell.
    struct Case {
        CCellRef start;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        CCellRef expected;
    } cases[] = {
        {{3, 1}, Qt::Key_Down, {}, {4, 1}},  {{1, 1}, Qt::Key_Up, {}, {6, 1}},   {{6, 1}, Qt::Key_Down, {}, {1, 1}},
        {{6, 1}, Qt::Key_Tab, {}, {1, 1}},   {{3, 1}, Qt::Key_Tab, {}, {4, 1}},  {{3, 1}, Qt::Key_Left, {}, {3, 1}},
        {{3, 1}, Qt::Key_End, {}, {6, 1}},   {{4, 1}, Qt::Key_Home, {}, {1, 1}}, {{4, 1}, Qt::Key_Backtab, {}, {3, 1}},
    };
    for (const Case& c : cases) {
        Click(c.start.row, c.start.col);
        Key(c.key, c.mods);
        EXPECT_EQ(grid->GetFocusCell(), c.expected) << c.start.row << " key " << c.key;
        EXPECT_EQ(Selected(), std::vector<CCellRef>{c.expected}) << c.start.row << " key " << c.key;
    }
}

TEST_F(GridCtrlTest, DeleteEmptiesTheFocusCellBeforeTellingTheOwnerUnlessReadOnly)
{
    Activate(owner);
    SetUpPresetList(*grid);
    Click(2, 1);
    owner.Clear();
    Key(Qt::Key_Delete);
    // The text is already empty when LVN_DELETEITEM arrives, as textsAtNote shows, and the cell is
    // marked modified.
    EXPECT_EQ(grid->GetItemText(2, 1), "");
    ASSERT_EQ(owner.notes, (std::vector<GridNote>{{LVN_DELETEITEM, 2, 1}}));
    EXPECT_EQ(owner.textsAtNote[0], "");
    EXPECT_TRUE(grid->GetModified(2, 1));

    Click(3, 1);
    // Once the focus cell is read-only, Delete keeps its text and sends no notification.
    grid->SetItemState(3, 1, grid->GetItemState(3, 1) | GVIS_READONLY);
    owner.Clear();
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid->GetItemText(3, 1), "Preset 3");
    EXPECT_TRUE(owner.notes.empty());
}

TEST_F(GridCtrlTest, RightClickSelectsTheRowAndOffersThePresetMenu)
{
    Activate(owner);
    SetUpPresetList(*grid);
    Click(2, 1);
    // The recorder returns this id as the chosen command, and the grid forwards it to the owner.
    menuAnswer = ID_PRESET_DELETE;
    QTest::mouseClick(grid.get(), Qt::RightButton, {}, CellCentre(*grid, 4, 1));
    testing_gui::ProcessEvents();
    EXPECT_EQ(menusShown, 1);
    // The texts are in English because g_bChinese was 0 when the grid was made.
    EXPECT_EQ(menuTexts, (std::vector<QString>{"Load Machine Preset(&E)", "Save As Machine Preset(&I)", "Delete Machine Preset(&D)"}));
    EXPECT_EQ(grid->GetRClickCell(), CCellRef(4, 1));
    EXPECT_EQ(owner.commands, std::vector<int>{ID_PRESET_DELETE});
    EXPECT_EQ(Selected(), std::vector<CCellRef>{CCellRef(4, 1)});

    // Until the next left release the keys leave the focus alone.
    const CCellRef focus = grid->GetFocusCell();
    Key(Qt::Key_Down);
    EXPECT_EQ(grid->GetFocusCell(), focus);

    // The heading row shows no menu and keeps the last right-click cell.
    QTest::mouseClick(grid.get(), Qt::RightButton, {}, CellCentre(*grid, 0, 1));
    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(grid->GetRClickCell(), CCellRef(4, 1));
}

TEST_F(GridCtrlTest, DoubleClickOnAReadOnlyGridTellsTheOwnerAndOpensNoEditor)
{
    Activate(owner);
    SetUpPresetList(*grid);
    owner.Clear();
    DoubleClick(grid.get(), CellCentre(*grid, 4, 1));
    // NM_DBLCLK may come among other codes, so it is searched for first and then checked to be the
    // last note, carrying the cell (4,1).
    const auto codes = owner.Codes();
    EXPECT_NE(std::find(codes.begin(), codes.end(), NM_DBLCLK), codes.end());
    EXPECT_EQ(owner.notes.back(), (GridNote{NM_DBLCLK, 4, 1}));
    EXPECT_EQ(grid->findChild<CInPlaceEdit*>(), nullptr);
}

// ---- in-place editing ----

class GridEditTest : public GridCtrlTest {
protected:
    // The base SetUp runs first so the grid exists. The owner is then activated and a 5x4 grid
    // filled, so every edit test starts from the text "r,c".
    void SetUp() override
    {
        GridCtrlTest::SetUp();
        Activate(owner);
        FillPlain(5, 4);
    }
    // Returns the grid's in-place editor child, or null when no edit is open.
    CInPlaceEdit* Editor() const { return grid->findChild<CInPlaceEdit*>(); }
    // The first character goes to the grid, which opens the editor, and the rest are typed into
    // the editor. The owner is cleared after the click so that only edit notes remain. If no
    // editor opens, null is returned and the remaining characters are never sent.
    CInPlaceEdit* OpenByTyping(int row, int col, const char* text)
    {
        Click(row, col);
        owner.Clear();
        QTest::keyClicks(grid.get(), QString(text).left(1));
        CInPlaceEdit* edit = Editor();
        if (edit && std::strlen(text) > 1)
            QTest::keyClicks(edit, QString(text).mid(1));
        return edit;
    }
};

TEST_F(GridEditTest, EnterStoresTheTextMarksTheCellAndNotifiesOnce)
{
    CInPlaceEdit* edit = OpenByTyping(2, 2, "hello");
    ASSERT_NE(edit, nullptr);
    // Opening the editor sends only LVN_BEGINLABELEDIT.
    EXPECT_EQ(owner.Codes(), std::vector<int>{LVN_BEGINLABELEDIT});
    // Return commits the edit: the cell takes the text, both the cell and grid modified flags are
    // set, and one LVN_ENDLABELEDIT follows.
    QTest::keyClick(edit, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), "hello");
    EXPECT_TRUE(grid->GetModified(2, 2));
    EXPECT_TRUE(grid->GetModified());
    EXPECT_EQ(owner.Codes(), (std::vector<int>{LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT}));
    EXPECT_EQ(grid->GetFocusCell(), CCellRef(2, 2)); // Enter stays on the cell
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(GridEditTest, EscapeRestoresTheTextAndChangesNothing)
{
    CInPlaceEdit* edit = OpenByTyping(2, 2, "xyz");
    ASSERT_NE(edit, nullptr);
    // Escape puts "2,2" back, but LVN_ENDLABELEDIT is still sent.
    QTest::keyClick(edit, Qt::Key_Escape);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), "2,2");
    EXPECT_FALSE(grid->GetModified(2, 2));
    EXPECT_EQ(owner.Codes(), (std::vector<int>{LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT}));
}

TEST_F(GridEditTest, FocusLossEndsTheEdit)
{
    // A second focusable widget sits on the owner below the grid, which ends at y 210, so focus
    // can be moved away from the editor.
    QLineEdit other(&owner);
    other.setGeometry(0, 230, 100, 20);
    other.show();
    CInPlaceEdit* edit = OpenByTyping(3, 1, "ab");
    ASSERT_NE(edit, nullptr);
    // Moving the focus away commits the typed text and closes the editor.
    other.setFocus();
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(3, 1), "ab");
    EXPECT_EQ(owner.Codes(), (std::vector<int>{LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT}));
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(GridEditTest, TabMovesOnAndEditsTheNextCell)
{
    CInPlaceEdit* edit = OpenByTyping(1, 2, "q");
    ASSERT_NE(edit, nullptr);
    // Tab commits "q" and moves the focus right to (1,3). A new editor opens there holding that
    // cell's text, with all of it selected.
    QTest::keyClick(edit, Qt::Key_Tab);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(1, 2), "q");
    EXPECT_EQ(grid->GetFocusCell(), CCellRef(1, 3));
    CInPlaceEdit* next = Editor();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->GetColumn(), 3);
    EXPECT_EQ(next->text(), "1,3");
    EXPECT_EQ(next->selectedText(), "1,3"); // started by a key: all selected
}

TEST_F(GridEditTest, WhichKeysEndAnEditDependsOnHowItStarted)
{
    struct Case {
        const char* name;
        bool byMouse;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool ends;
        CCellRef focusAfter;
    } cases[] = {
        {"typed, Down", false, Qt::Key_Down, {}, true, {3, 2}},
        {"typed, Home", false, Qt::Key_Home, {}, false, {2, 2}},
        {"typed, End", false, Qt::Key_End, {}, false, {2, 2}},
        {"mouse, Down", true, Qt::Key_Down, {}, false, {2, 2}},
        {"mouse, Ctrl+Right", true, Qt::Key_Right, Qt::ControlModifier, true, {2, 3}},
    };
    // Each case clicks (2,2) first and presses Escape at the end, so the next case starts with no
    // open editor.
    for (const Case& c : cases) {
        Click(2, 2);
        if (c.byMouse)
            DoubleClick(grid.get(), CellCentre(*grid, 2, 2));
        else
            QTest::keyClicks(grid.get(), "z");
        CInPlaceEdit* edit = Editor();
        ASSERT_NE(edit, nullptr) << c.name;
        QTest::keyClick(edit, c.key, c.mods);
        testing_gui::ProcessEvents();
        EXPECT_EQ(grid->GetFocusCell(), c.focusAfter) << c.name;
        CInPlaceEdit* now = Editor();
        if (c.ends) {
            // The edit goes on in the cell the key moved to.
            ASSERT_NE(now, nullptr) << c.name;
            EXPECT_EQ(CCellRef(now->GetRow(), now->GetColumn()), c.focusAfter) << c.name;
        } else {
            EXPECT_EQ(now, edit) << c.name;
        }
        if (now) {
            QTest::keyClick(now, Qt::Key_Escape);
            testing_gui::ProcessEvents();
        }
    }
}

// Space opens the editor on the existing text, selected, and is not inserted.
TEST_F(GridEditTest, SpaceStartingAnEditSelectsTheTextWithoutTypingIt)
{
    Click(2, 2);
    QTest::keyClick(grid.get(), Qt::Key_Space);
    CInPlaceEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "2,2");
    EXPECT_EQ(edit->selectedText(), "2,2");
}

TEST_F(GridEditTest, UnchangedTextIsNotMarkedModified)
{
    Click(2, 1);
    QTest::keyClick(grid.get(), Qt::Key_F2); // no character: no editor
    EXPECT_EQ(Editor(), nullptr);
    DoubleClick(grid.get(), CellCentre(*grid, 2, 1));
    CInPlaceEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    // Started with the mouse: the arrows move the caret and keep editing.
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(Editor(), edit);
    // Cleared so that only the closing note is checked. Return on unchanged text sends
    // LVN_ENDLABELEDIT but sets no modified mark.
    owner.Clear();
    QTest::keyClick(edit, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_EQ(owner.Codes(), std::vector<int>{LVN_ENDLABELEDIT});
    EXPECT_FALSE(grid->GetModified(2, 1));
}

TEST_F(GridEditTest, EditorTakesAtMostEightCharactersAndNoDoubleByteText)
{
    // Eleven typed characters are cut to the first eight.
    CInPlaceEdit* edit = OpenByTyping(2, 2, "abcdefghijk");
    ASSERT_NE(edit, nullptr);
    // A key press with no key code and a double-byte character as its text is rejected too.
    QKeyEvent wide(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("中"));
    QApplication::sendEvent(edit, &wide);
    EXPECT_EQ(edit->text(), "abcdefgh");
}

TEST_F(GridEditTest, LongCellTextIsShownWholeAndOnlyTypingIsLimited)
{
    grid->SetItemText(2, 2, "abcdefghijkl");
    DoubleClick(grid.get(), CellCentre(*grid, 2, 2));
    CInPlaceEdit* edit = Editor();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "abcdefghijkl");
    QTest::keyClick(edit, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), "abcdefghijkl"); // nothing typed, nothing changed
    EXPECT_FALSE(grid->GetModified(2, 2));

    DoubleClick(grid.get(), CellCentre(*grid, 2, 2));
    edit = Editor();
    ASSERT_NE(edit, nullptr);
    QTest::keyClicks(edit, "x"); // longer than eight already: it may not grow
    EXPECT_EQ(edit->text(), "abcdefghijkl");
    // Backspace removes "l", leaving 11 characters. The "y" is then refused because the text is
    // still longer than eight.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "y");
    EXPECT_EQ(edit->text(), "abcdefghijk");
    // Replacing the whole text lets typing run only up to eight characters, so "short1234" becomes
    // "short123".
    edit->selectAll();
    QTest::keyClicks(edit, "short1234");
    EXPECT_EQ(edit->text(), "short123");
    QTest::keyClick(edit, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), "short123");
}

TEST_F(GridEditTest, DeleteAndEscapeNeverBecomeCellText)
{
    // As X11 delivers them: Delete carries DEL, Escape carries ESC.
    struct Case {
        Qt::Key key;
        char16_t text;
        const char* after;
        std::vector<int> codes;
    } cases[] = {
        {Qt::Key_Delete, 0x7F, "", {LVN_DELETEITEM}},
        {Qt::Key_Escape, 0x1B, "2,2", {LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT}},
    };
    for (const Case& c : cases) {
        // Each case resets the text and the marks. SetModified(false) also clears cell marks, as
        // ModifiedMarkOnAHeadingOnlySetsTheGridFlag shows.
        grid->SetItemText(2, 2, "2,2");
        grid->SetModified(false);
        Click(2, 2);
        owner.Clear();
        // With DEL as its text, Delete empties the cell and sends LVN_DELETEITEM without opening
        // an editor. With ESC as its text, Escape opens an edit and ends it without storing
        // anything.
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString(QChar(c.text)));
        QApplication::sendEvent(grid.get(), &press);
        testing_gui::ProcessEvents();
        EXPECT_EQ(Editor(), nullptr) << c.key;
        EXPECT_EQ(grid->GetItemText(2, 2), c.after) << c.key;
        EXPECT_EQ(owner.Codes(), c.codes) << c.key;
    }
    EXPECT_FALSE(grid->GetModified(2, 2)); // Escape stored nothing
}

TEST_F(GridEditTest, ReadOnlyCellsAndReadOnlyGridsOpenNoEditor)
{
    grid->SetItemState(2, 2, GVIS_READONLY);
    Click(2, 2);
    // The click paints the cell selected but keeps it read-only.
    EXPECT_EQ(grid->GetItemState(2, 2), GVIS_SELECTED | GVIS_READONLY);
    QTest::keyClicks(grid.get(), "a");
    EXPECT_EQ(Editor(), nullptr);
    // SetEditable(false) blocks editing in every cell, even those that are not read-only.
    grid->SetEditable(false);
    Click(3, 2);
    QTest::keyClicks(grid.get(), "a");
    EXPECT_EQ(Editor(), nullptr);
}

TEST_F(GridCtrlTest, TypingWithoutAFocusCellNeitherEditsNorScrolls)
{
    Activate(owner);
    FillPlain(60, 12);
    // Both scroll positions are moved away from 0 without ever clicking, so no focus cell exists.
    grid->OnVScroll(SB_PAGEDOWN);
    grid->OnHScroll(SB_PAGERIGHT);
    const int v = grid->GetScrollPos32(SB_VERT), h = grid->GetScrollPos32(SB_HORZ);
    ASSERT_GT(v, 0);
    ASSERT_GT(h, 0);
    // The grid gets keyboard focus but has no focus cell. Typing must neither scroll back to the
    // top-left nor open an editor.
    grid->setFocus();
    QTest::keyClicks(grid.get(), "a");
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), v);
    EXPECT_EQ(grid->GetScrollPos32(SB_HORZ), h);
    EXPECT_EQ(grid->findChild<CInPlaceEdit*>(), nullptr);
}

TEST_F(GridEditTest, ModifiedMarkOnAHeadingOnlySetsTheGridFlag)
{
    // Cell (0,3) is a fixed heading, so marking it sets only the grid's flag and not the cell's
    // GVIS_MODIFIED bit.
    grid->SetModified(true, 0, 3);
    EXPECT_TRUE(grid->GetModified());
    EXPECT_EQ(grid->GetItemState(0, 3) & GVIS_MODIFIED, 0u);
    grid->SetModified(true, 2, 2);
    // Clearing without naming a cell also removes the cell mark set on (2,2) just before.
    grid->SetModified(false);
    EXPECT_EQ(grid->GetItemState(2, 2) & GVIS_MODIFIED, 0u);
}

// ---- clipboard, file, sorting, printing ----

TEST_F(GridCtrlTest, CopyGivesSelectedTextsRowByRowWithASpaceForEmptyCells)
{
    FillPlain(4, 3);
    grid->SetItemText(1, 1, "A");
    grid->SetItemText(2, 1, "");
    // With one column selected, the rows are joined by "\n" and the empty cell (2,1) is copied as
    // a single space.
    grid->SetSelectedRange(1, 1, 2, 1);
    std::unique_ptr<QMimeData> data = grid->CopySelection();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), "A\n ");

    // With two columns, the cells within a row are separated by tabs.
    grid->SetSelectedRange(1, 1, 2, 2);
    EXPECT_EQ(grid->CopySelection()->text(), "A\t1,2\n \t2,2");
    // With nothing selected, there is no data at all.
    grid->SetSelectedRange(-1, -1, -1, -1);
    EXPECT_EQ(grid->CopySelection(), nullptr);
}

TEST_F(GridCtrlTest, PasteFillsCellsFromTheFocusCellAndDropsWhatDoesNotFit)
{
    Activate(owner);
    FillPlain(3, 3);
    Click(1, 1);
    owner.Clear();
    QMimeData data;
    // Fields are split on commas and trimmed, so " y " becomes "y". The third field would land in
    // column 3, which does not exist, so it is dropped and the column count stays 3. The second
    // line fills row 2, starting again at column 1.
    data.setText("x, y ,overflow\nz");
    EXPECT_TRUE(grid->PasteText(CCellRef(1, 1), &data));
    EXPECT_EQ(grid->GetItemText(1, 1), "x");
    EXPECT_EQ(grid->GetItemText(1, 2), "y");
    EXPECT_EQ(grid->GetItemText(2, 1), "z");
    EXPECT_EQ(grid->GetColumnCount(), 3);
    // Each of the three pasted cells gets its own pair of begin and end notes.
    EXPECT_EQ(owner.Codes(), (std::vector<int>{LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT, LVN_BEGINLABELEDIT,
                                               LVN_ENDLABELEDIT, LVN_BEGINLABELEDIT, LVN_ENDLABELEDIT}));
    EXPECT_TRUE(grid->GetModified(2, 1));
}

TEST_F(GridCtrlTest, PresetListCopiesTheSelectedNameAndNeverCutsOrPastes)
{
    Activate(owner);
    SetUpPresetList(*grid);
    Click(3, 1);
    QApplication::clipboard()->clear();
    // Ctrl+C copies the focus name. Ctrl+V and Ctrl+X then leave the text as it was, and Ctrl+A
    // selects only the name column of rows 1 to 6.
    Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), "Preset 3");
    QApplication::clipboard()->setText("Other");
    Key(Qt::Key_V, Qt::ControlModifier);
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(grid->GetItemText(3, 1), "Preset 3");
    Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(grid->GetSelectedCellSpan(), CCellSpan(1, 1, 6, 1));
}

TEST_F(GridCtrlTest, SavedTextFileReadsBack)
{
    grid->SetRowCount(3);
    grid->SetColumnCount(3);
    grid->SetFixedRowCount(1);
    const char* texts[3][3] = {{"No.", "Name", "Note"}, {"1", "Lounge", "quiet"}, {"2", "Club", ""}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            grid->SetItemText(r, c, texts[r][c]);
    const QString path = m_dir.filePath("grid.csv");
    // The file holds the heading row twice: once as the heading line and once as the first data
    // line. The empty last field leaves a trailing comma, as in "2,Club,".
    ASSERT_TRUE(grid->Save(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(QString::fromUtf8(file.readAll()), "No.,Name,Note\nNo.,Name,Note\n1,Lounge,quiet\n2,Club,\n");

    CGridCtrl loaded;
    ASSERT_TRUE(loaded.Load(path));
    // The heading line gives the columns; every later line a row (row 0 again).
    EXPECT_EQ(loaded.GetColumnCount(), 3);
    ASSERT_EQ(loaded.GetRowCount(), 4);
    EXPECT_EQ(loaded.GetItemText(0, 1), "Name");
    EXPECT_EQ(loaded.GetItemText(1, 2), "Note");
    EXPECT_EQ(loaded.GetItemText(2, 1), "Lounge");
    EXPECT_EQ(loaded.GetItemText(3, 0), "2");
    EXPECT_EQ(loaded.GetItemText(3, 2), "");
}

TEST_F(GridCtrlTest, LoadKeepsEmptyFieldsInsideALine)
{
    const QString path = m_dir.filePath("fields.csv");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    // The middle field of "a,,b" is empty and must still take its own column.
    file.write("h1,h2,h3\na,,b\n");
    file.close();
    CGridCtrl loaded;
    ASSERT_TRUE(loaded.Load(path));
    ASSERT_EQ(loaded.GetRowCount(), 2);
    EXPECT_EQ(loaded.GetItemText(1, 0), "a");
    EXPECT_EQ(loaded.GetItemText(1, 1), "");
    EXPECT_EQ(loaded.GetItemText(1, 2), "b");
}

TEST_F(GridCtrlTest, AFileThatCannotBeOpenedIsReportedAndLeavesTheGridAlone)
{
    linktest::RecordingLinkUi ui;
    // Failures are reported to this recording UI, one message each. It is detached again before
    // the checks, so later code never reaches this stack object.
    devlink::SetUi(&ui);
    FillPlain(3, 3);
    EXPECT_FALSE(grid->Load(m_dir.filePath("missing.csv")));
    EXPECT_FALSE(grid->Save(m_dir.filePath("no/such/folder/out.csv")));
    devlink::SetUi(nullptr);
    EXPECT_EQ(ui.Messages().size(), 2u);
    // The failed load leaves the existing cells untouched.
    EXPECT_EQ(grid->GetItemText(2, 2), "2,2");
}

TEST_F(GridCtrlTest, SortsRowsByAColumnBothWays)
{
    grid->SetRowCount(6);
    grid->SetColumnCount(2);
    grid->SetFixedRowCount(1);
    const char* names[] = {"head", "delta", "alpha", "echo", "charlie", "bravo"};
    for (int r = 0; r < 6; ++r) {
        grid->SetItemText(r, 1, names[r]);
        grid->SetItemText(r, 0, QString::number(r));
        // Each row gets its own height, 20+r, so a row's movement can be traced. "alpha" starts in
        // row 2 with "2" in column 0 and height 22, and after the ascending sort all three appear
        // together in row 1.
        grid->SetRowHeight(r, 20 + r);
    }
    // Fixed row 0 ("head") stays in place and only rows 1 to 5 are sorted.
    ASSERT_TRUE(grid->SortTextItems(1, true));
    std::vector<QString> got;
    for (int r = 0; r < 6; ++r)
        got.push_back(grid->GetItemText(r, 1));
    EXPECT_EQ(got, (std::vector<QString>{"head", "alpha", "bravo", "charlie", "delta", "echo"}));
    EXPECT_EQ(grid->GetItemText(1, 0), "2"); // rows move whole
    EXPECT_EQ(grid->GetRowHeight(1), 22);
    ASSERT_TRUE(grid->SortTextItems(1, false));
    EXPECT_EQ(grid->GetItemText(1, 1), "echo");
    EXPECT_EQ(grid->GetItemText(5, 1), "alpha");
    // Column 5 does not exist, so the sort is refused.
    EXPECT_FALSE(grid->SortTextItems(5, true));
}

TEST_F(GridCtrlTest, ListModeHeadingClickSortsAndTogglesTheOrder)
{
    grid->SetRowCount(4);
    grid->SetColumnCount(2);
    // Two fixed rows mean the data is in rows 2 and 3, and row 1 is the heading row that gets
    // clicked.
    grid->SetFixedRowCount(2);
    grid->SetListMode(true);
    grid->SetItemText(2, 1, "b");
    grid->SetItemText(3, 1, "a");
    // The first heading click sorts column 1 ascending and the second reverses it, leaving the
    // order descending.
    Click(1, 1);
    EXPECT_EQ(grid->GetItemText(2, 1), "a");
    Click(1, 1);
    EXPECT_EQ(grid->GetItemText(2, 1), "b");
    EXPECT_FALSE(grid->GetSortAscending());
}

TEST_F(GridCtrlTest, PrintsPagesToAPdfFile)
{
    // Three hundred rows are more than fit on one page, so at least two pages are expected.
    FillPlain(300, 3);
    const QString path = m_dir.filePath("grid.pdf");
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    ASSERT_TRUE(grid->Print(&printer));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The page marker is counted with each possible following character, so "/Type /Pages" is
    // never counted as a page.
    const int pages = int(pdf.count("/Type /Page\n")) + int(pdf.count("/Type /Page\r")) + int(pdf.count("/Type /Page ")) +
                      int(pdf.count("/Type /Page/"));
    EXPECT_GE(pages, 2);
}

} // namespace
