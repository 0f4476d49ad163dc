// The self-contained drop button: its list opens under it, a chosen row
// becomes the caption while the caption flag is on, and the parent hears the
// notification id.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/UserMessages.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/DropBtn.h"
#include "widgets/DropListBox.h"
#include "widgets/DropListWnd.h"

using namespace platform;

namespace {

class DropBtnTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        parent.setGeometry(100, 100, 300, 200);
        // The control id is 1900; Initialize gives the list the notification id 1950, which the
        // parent is expected to hear.
        button.Create("", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, QRect(20, 30, 120, 22), &parent, 1900);
        ASSERT_TRUE(button.Initialize("Pick", &parent, 1950));
        for (const char* row : {"One", "Two", "Three"})
            button.AddString(row);
        parent.show();
        // The cursor hook always answers the list's centre, so every release counts as inside the
        // list.
        CDropListWnd::SetCursorPosForTesting([this] { return button.GetDropList()->GetScreenRect().center(); });
    }
    void TearDown() override { CDropListWnd::SetCursorPosForTesting({}); }
    void Choose(int row)
    {
        QTest::mouseClick(&button, Qt::LeftButton, {}, {5, 5});
        ASSERT_TRUE(button.GetDropList()->IsShown());
        CDropListBox* box = button.GetListBox();
        // Press and release at the row's centre choose that row.
        QTest::mouseClick(box, Qt::LeftButton, {}, box->GetItemRect(row).center());
    }
    testing_gui::RecordingParent parent;
    CDropBtn button;
};

TEST_F(DropBtnTest, ChosenRowBecomesTheCaptionWhileTheFlagIsOn)
{
    Choose(2);
    testing_gui::ProcessEvents();
    const QRect list = button.GetDropList()->GetScreenRect();
    // The list's top is the button's last pixel row, overlapping it by one.
    EXPECT_EQ(list.top(), button.mapToGlobal(QPoint(0, button.height() - 1)).y()) << "under the button";
    EXPECT_EQ(button.GetWindowText(), "Three");
    auto chosen = parent.Of(WM_COMBO_ITEM_CHOSEN);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0].wParam, 1950u);
    EXPECT_EQ(chosen[0].lParam, 2);

    // With the flag off, the caption keeps "Three" but the choice is still reported, the second
    // one in all.
    button.SetCaptionFollowsChoice(false);
    Choose(0);
    testing_gui::ProcessEvents();
    EXPECT_EQ(button.GetWindowText(), "Three");
    EXPECT_EQ(parent.Of(WM_COMBO_ITEM_CHOSEN).size(), 2u);
}

} // namespace
