// The drop-down selector: where its list opens, how a row is chosen or the
// choice abandoned, wheel steps, the disabled "NULL" caption and what the
// parent is told.
#include <gtest/gtest.h>

#include <QFocusEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWheelEvent>

#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

using namespace platform;
using testing_gui::RecordingParent;

namespace {

// The control id and the notification id differ, so each test can tell which one the parent was
// sent.
constexpr int kControlId = 1010;
constexpr UINT kNotifyId = 1014;

class ComBoxBtnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        parent.setGeometry(100, 100, 300, 200);
        // Created 10 by 10; setting the faces resizes the button to the 96 by 20 face.
        button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(20, 30, 10, 10), &parent, kControlId);
        button.SetBitmaps(697, 698); // 96 x 20 selector faces
        button.SetDisabledBitmap(699);
        // The drop list reports choices to the parent under the notification id given here.
        button.CreateDropList(&parent, kNotifyId);
        for (const char* row : {"Butterworth", "Linkwitz-Riley", "Bessel"})
            button.AddString(row);
        button.SetCurSel(0);
        parent.show();
        // The drop list asks this function for the cursor position, so setting the fixture's
        // cursor decides whether a release or a key counts as over the list.
        CDropListWnd::SetCursorPosForTesting([this] { return cursor; });
    }
    // Puts an empty function back so the hook does not outlive the fixture whose cursor it reads.
    void TearDown() override { CDropListWnd::SetCursorPosForTesting({}); }

    CDropListWnd& List() { return *button.GetDropList(); }
    CDropListBox& Box() { return *button.GetListBox(); }
    QRect ButtonOnScreen() { return QRect(button.mapToGlobal(QPoint(0, 0)), button.size()); }
    void Open()
    {
        QTest::mouseClick(&button, Qt::LeftButton, {}, {5, 5});
        ASSERT_TRUE(List().IsShown());
    }
    // Clicks a row of the open list with the cursor at the release point.
    void ClickRow(int row, QPoint releaseOffset = {})
    {
        // The fake cursor is moved to the release point before the release, so the list's cursor
        // check and the release event agree.
        const QPoint pt = Box().GetItemRect(row).center();
        QTest::mousePress(&Box(), Qt::LeftButton, {}, pt);
        cursor = Box().mapToGlobal(pt + releaseOffset);
        QTest::mouseRelease(&Box(), Qt::LeftButton, {}, pt + releaseOffset);
    }
    std::vector<std::pair<WPARAM, LPARAM>> Chosen()
    {
        // Notifications are posted, so events are processed first; the log is then cleared so each
        // call returns only what came since the last one.
        testing_gui::ProcessEvents();
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const auto& m : parent.Of(WM_COMBO_ITEM_CHOSEN))
            out.emplace_back(m.wParam, m.lParam);
        parent.messages.clear();
        return out;
    }
    void Wheel(int delta)
    {
        // The vertical angle delta carries the step: positive is away from the user, negative
        // towards the user.
        QWheelEvent wheel(QPointF(5, 5), button.mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&button, &wheel);
    }

    RecordingParent parent;
    CComBoxBtn button;
    QPoint cursor;
};

TEST_F(ComBoxBtnTest, ListOpensUnderTheButtonOverlappingItsLastRow)
{
    EXPECT_EQ(button.size(), QSize(96, 20)) << "the button takes its face's size";
    Open();
    const QRect b = ButtonOnScreen();
    // Worked: 3 rows of 14 give 42, plus one row of pixels shared with the button gives 43; the
    // list's top is the button's last pixel row.
    EXPECT_EQ(List().GetScreenRect(), QRect(b.left(), b.bottom(), 96, 43)) << "3 rows of 14 plus the shared row";
    EXPECT_FALSE(Box().HasVerticalScrollBar());
    EXPECT_EQ(Box().GetItemHeight(), 14);
}

TEST_F(ComBoxBtnTest, ListStaysOpenAfterAClickInTheActiveWindow)
{
    // A window manager makes the clicked window active: the button's focus
    // must not end the list the press opened.
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent));
    Open();
    testing_gui::ProcessEvents();
    EXPECT_TRUE(List().IsShown());
    EXPECT_TRUE(Box().hasFocus()) << "the open list holds the keyboard focus";
    ClickRow(2);
    EXPECT_EQ(Chosen(), (std::vector<std::pair<WPARAM, LPARAM>>{{kNotifyId, 2}}));

    Open();
    QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(List().IsShown()) << "a press on the button closes the open list";
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5});
}

TEST_F(ComBoxBtnTest, ListHeightIsCappedAndAnEmptyListOpensFullHeight)
{
    struct Case {
        int rows;
        int height;
        bool scrollBar;
    } cases[] = {{0, 131, false}, {9, 127, false}, {10, 131, true}};
    for (const Case& c : cases) {
        button.ResetContent();
        for (int i = 0; i < c.rows; ++i)
            button.AddString(QString::number(i));
        Open();
        EXPECT_EQ(List().GetScreenRect().height(), c.height) << c.rows << " rows";
        EXPECT_EQ(Box().HasVerticalScrollBar(), c.scrollBar) << c.rows << " rows";
        // Hidden directly so each case opens a closed list with fresh rows.
        List().hide();
    }
}

TEST_F(ComBoxBtnTest, ListOpensAboveWhenTheWorkAreaEndsBelow)
{
    const QRect work = button.screen()->availableGeometry();
    // The 43-pixel list no longer fits below, so it opens above.
    parent.move(100, work.bottom() - 60); // the button ends 10 pixels above the work area's end
    Open();
    const QRect b = ButtonOnScreen();
    // Above the button there is no shared row: 42 pixels, the last of them just over the button's
    // top.
    EXPECT_EQ(List().GetScreenRect(), QRect(b.left(), b.top() - 42, 96, 42));
}

TEST_F(ComBoxBtnTest, ChoosingARowSetsTheCaptionAndPostsTheNotificationId)
{
    Open();
    ClickRow(1);
    // The pointer is still over the button after the choice; leaving it brings back the normal
    // face.
    EXPECT_EQ(button.CurrentBitmapId(), 698u) << "the hover face shows after a choice";
    EXPECT_FALSE(List().IsShown());
    EXPECT_EQ(button.GetWindowText(), "Linkwitz-Riley");
    EXPECT_EQ(button.GetCurSel(), 1);
    EXPECT_EQ(Chosen(), (std::vector<std::pair<WPARAM, LPARAM>>{{kNotifyId, 1}})) << "the notification id, not the control id";
    testing_gui::LeaveMouse(&button);
    EXPECT_EQ(button.CurrentBitmapId(), 697u);

    Open();
    ClickRow(1);
    // Choosing the row that is already selected still notifies the parent.
    EXPECT_EQ(Chosen(), (std::vector<std::pair<WPARAM, LPARAM>>{{kNotifyId, 1}})) << "the same row is reported again";
}

TEST_F(ComBoxBtnTest, ReleasingOutsideTheListAbandonsTheChoice)
{
    Open();
    ClickRow(2);
    ASSERT_EQ(button.GetCurSel(), 2);
    Open();
    // Both the event and the fake cursor are 200 pixels below the row, outside the list.
    ClickRow(0, QPoint(0, 200)); // released far below the list
    EXPECT_FALSE(List().IsShown());
    EXPECT_EQ(Chosen(), (std::vector<std::pair<WPARAM, LPARAM>>{{kNotifyId, 2}})) << "only the first choice";
    EXPECT_EQ(button.GetCurSel(), 2) << "the selection goes back to the last choice";
    EXPECT_EQ(button.GetWindowText(), "Bessel");
}

TEST_F(ComBoxBtnTest, AnArrowKeyClosesTheListAndCountsOnlyWithTheMouseOverIt)
{
    Open();
    // With the cursor over the list, Down moves from row 0 to row 1, reports it and closes the
    // list.
    cursor = List().GetScreenRect().center();
    QTest::keyClick(&Box(), Qt::Key_Down);
    EXPECT_FALSE(List().IsShown()) << "the first key closes the list";
    EXPECT_EQ(Chosen(), (std::vector<std::pair<WPARAM, LPARAM>>{{kNotifyId, 1}}));

    Open();
    // With the cursor outside, the key closes the list but reports nothing; row 1 is still the
    // choice from the first part.
    cursor = List().GetScreenRect().bottomRight() + QPoint(50, 50);
    QTest::keyClick(&Box(), Qt::Key_Down);
    EXPECT_FALSE(List().IsShown());
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(button.GetCurSel(), 1);
}

TEST_F(ComBoxBtnTest, PressOnTheButtonOrLosingTheFocusClosesTheOpenList)
{
    Open();
    QTest::mousePress(&button, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(List().IsShown());
    QTest::mouseRelease(&button, Qt::LeftButton, {}, {5, 5});

    Open();
    // Losing the focus closes the list without reporting a row.
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(&Box(), &out);
    EXPECT_FALSE(List().IsShown());
    EXPECT_TRUE(Chosen().empty());
}

TEST_F(ComBoxBtnTest, SeparatorRowsAreNotChosen)
{
    button.ResetContent();
    button.AddString("6dB");
    // Group numbers must come in order: group 3 before group 2 returns -1, and group 2 goes in as
    // row 1 between the two plain rows.
    EXPECT_EQ(Box().AddGroupString("Steep", 3, 0xFFFFFF, 0xFFFFFF), -1) << "group 3 before group 2 is refused";
    EXPECT_EQ(Box().AddGroupString("Steep", 2, 0x00FFFF, 0xFFFFFF), 1);
    button.AddString("24dB");
    Open();
    // Row 1 is the separator: the click neither closes the list nor reports it.
    ClickRow(1);
    EXPECT_TRUE(List().IsShown()) << "a separator keeps the list open";
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Box().DeleteString(1), 1) << "a separator goes with its group";
    EXPECT_EQ(Box().GetGroupCount(), 1);
}

TEST_F(ComBoxBtnTest, WheelStepsOneRowPerFullNotch)
{
    // The wheel steps only a focused button, so the test makes sure of the focus first.
    parent.activateWindow();
    button.setFocus();
    testing_gui::ProcessEvents();
    ASSERT_TRUE(button.hasFocus());
    struct Case {
        const char* what;
        int start;
        std::vector<int> deltas;
        std::vector<LPARAM> posted;
    } cases[] = {
        {"towards the user", 0, {-120}, {1}},
        {"away from the user", 2, {120}, {1}},
        {"at the last row", 2, {-120}, {2}},
        {"at the first row", 0, {120}, {0}},
        {"half notches add up", 0, {-60, -60}, {1}},
        {"a big delta is one step", 0, {-360}, {1}},
        {"opposite halves cancel", 1, {-60, 60, 60}, {}},
        {"no selection, down", -1, {-120}, {0}},
        {"no selection, up", -1, {120}, {0}},
    };
    for (const Case& c : cases) {
        button.SetCurSel(c.start);
        // One notch against the case's direction brings the wheel sum back to 0.
        Wheel(120 * (c.deltas.front() > 0 ? -1 : 1));
        Chosen();
        button.SetCurSel(c.start);
        for (int d : c.deltas)
            Wheel(d);
        std::vector<LPARAM> rows;
        for (const auto& [w, l] : Chosen()) {
            EXPECT_EQ(w, kNotifyId) << c.what;
            rows.push_back(l);
        }
        EXPECT_EQ(rows, c.posted) << c.what;
        if (!c.posted.empty()) {
            // The caption follows the reported row.
            EXPECT_EQ(button.GetWindowText(), Box().GetText(int(c.posted.back()))) << c.what;
        }
    }
}

TEST_F(ComBoxBtnTest, DisabledThroughItsWindowKeepsTheRowAndTheNormalFace)
{
    // The view disables its whole window while a transfer runs; a selection
    // set meanwhile keeps its text, and nothing paints "NULL" or an empty box.
    button.SetShowNullWhenDisabled(true);
    // The button is disabled only through its parent, not through EnableCombo.
    parent.setEnabled(false);
    button.SetCurSel(2);
    EXPECT_EQ(button.GetWindowText(), "Bessel");
    EXPECT_EQ(button.ShownText(), "Bessel");
    EXPECT_EQ(button.CurrentBitmapId(), 697u) << "the normal face, not the disabled one";
    const QImage dimmed = testing_gui::Shown(&button);
    parent.setEnabled(true);
    EXPECT_EQ(button.GetWindowText(), "Bessel");
    EXPECT_NE(dimmed, testing_gui::Shown(&button)) << "drawn dimmed while disabled";
}

TEST_F(ComBoxBtnTest, DisabledButtonShowsNullAndEnablingBringsTheRowBackWithTheFlag)
{
    struct Case {
        bool flag;
        QString shownDisabled;
        QString captionEnabled;
    } cases[] = {{true, "NULL", "Bessel"}, {false, "NULL", "NULL"}};
    for (const Case& c : cases) {
        button.SetShowNullWhenDisabled(c.flag);
        button.EnableCombo(true);
        button.SetCurSel(0);
        button.EnableCombo(false);
        button.SetCurSel(2);
        EXPECT_EQ(button.GetWindowText(), "NULL") << "SetCurSel on a disabled button, flag " << c.flag;
        EXPECT_EQ(button.ShownText(), c.shownDisabled);
        EXPECT_EQ(button.CurrentBitmapId(), 699u);
        button.EnableCombo(true);
        EXPECT_EQ(button.GetWindowText(), c.captionEnabled) << "flag " << c.flag;
    }

    button.SetShowNullWhenDisabled(true);
    button.SetWindowText("Bessel");
    button.EnableCombo(false);
    EXPECT_EQ(button.ShownText(), "NULL") << "the flag paints NULL over any caption";
    const QImage withText = testing_gui::Shown(&button);
    button.SetWindowText({});
    // With the caption empty, only the disabled face is painted, with no text over it.
    EXPECT_EQ(testing_gui::Shown(&button), testing_gui::AsImage(resources::BitmapArt(699)))
        << "an empty caption paints the bare disabled face";
    EXPECT_NE(withText, testing_gui::AsImage(resources::BitmapArt(699)));
}

TEST_F(ComBoxBtnTest, HoverReportsCarryTheControlIdAndMinusOneWhileTheListIsUp)
{
    // Turns on the hover reports to the parent.
    button.SetMoveNotify(true);
    auto hovers = [&] {
        std::vector<WPARAM> out;
        for (const auto& m : parent.Of(WM_CONTROL_HOVER)) {
            EXPECT_EQ(m.lParam, kControlId);
            out.push_back(m.wParam);
        }
        parent.messages.clear();
        return out;
    };
    testing_gui::MoveMouse(&button, {3, 3});
    EXPECT_EQ(hovers(), std::vector<WPARAM>{WPARAM(-1)}) << "the list counts as up until it is first opened and closed";
    Open();
    testing_gui::MoveMouse(&button, {4, 3});
    EXPECT_TRUE(hovers().empty()) << "the open list already holds the keyboard focus";
    EXPECT_TRUE(Box().hasFocus());
    List().hide();
    button.clearFocus(); // a focused button does not report
    // One move with the left button down, then a second to the same point without it: only the
    // first is reported, carrying the button flag.
    testing_gui::MoveMouse(&button, {5, 3}, Qt::LeftButton);
    testing_gui::MoveMouse(&button, {5, 3});
    EXPECT_EQ(hovers(), std::vector<WPARAM>{MK_LBUTTON}) << "one report per new point, with the key flags";
}

} // namespace
