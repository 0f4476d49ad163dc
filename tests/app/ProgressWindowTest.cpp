/*
 * Tests the progress window that CDisplayDlg shows over a view while g_bBusy is set. The 200 ms
 * timer is fired by hand through ManualTimers, so each tick is one step. Each test sets g_bBusy
 * and g_bChinese, calls ShowProgress, fires ticks, and checks texts, colors, progress position and
 * whether the view is enabled. Clearing g_bBusy and then ticking is what ends the work and hides
 * the window. The fixture resets both globals around every test so their values don't carry over.
 */
#include <QTest>

#include <gtest/gtest.h>

#include "app/DisplayDlg.h"
#include "model/Globals.h"
#include "platform/gui/Wnd.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_gui::ManualTimers;

namespace {

using testing_gui::AppFirst;

// AppFirst is a base, so it is constructed before the timers, view and dlg members.
class ProgressWindowTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        g_bChinese = 0;
        g_bBusy = 0;
        view.resize(400, 300);
        view.show();
        dlg.Create();
        // Each test starts from a hidden window, so its ShowProgress call is a first show.
        dlg.HideProgress(); // as the view does right after creating it
    }
    void TearDown() override
    {
        g_bBusy = 0;
        g_bChinese = 0;
    }

    // Fires the window's 200 ms timer n times.
    void Tick(int n = 1)
    {
        // ASSERT_TRUE in a helper returns only from Tick; the calling test keeps running after a
        // failed Fire.
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(timers.Fire(dlg, CDisplayDlg::kTimer));
    }

    ManualTimers timers;
    Wnd view;
    // Declared after view because it takes &view, so view is built first and outlives the dialog.
    CDisplayDlg dlg{&view};
};

} // namespace

TEST_F(ProgressWindowTest, BatchDisablesTheViewAndReenablesItWhenDone)
{
    EXPECT_TRUE(view.isEnabled());
    g_bBusy = 1;
    dlg.ShowProgress(0);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(view.isEnabled());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Data transmission"));
    EXPECT_EQ(dlg.m_text.GetWindowText(), QStringLiteral("Data transmission"));
    EXPECT_EQ(timers.Period(dlg, CDisplayDlg::kTimer), 200u);

    // The text blinks between navy and red while the work goes on.
    Tick();
    // Ticks alternate the color: the first gives navy, the second red.
    EXPECT_EQ(dlg.m_text.GetTextColor(), RGB(0, 0, 128));
    Tick();
    EXPECT_EQ(dlg.m_text.GetTextColor(), RGB(255, 0, 0));
    EXPECT_TRUE(dlg.isVisible());

    // The next tick sees the cleared flag and finishes: the text changes, the window hides, the
    // view is re-enabled and the timer stops.
    g_bBusy = 0;
    Tick();
    EXPECT_EQ(dlg.m_text.GetWindowText(), QStringLiteral("End of data transmission"));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_TRUE(view.isEnabled());
    EXPECT_FALSE(timers.IsRunning(dlg, CDisplayDlg::kTimer));
}

TEST_F(ProgressWindowTest, ChineseTexts)
{
    g_bChinese = 1;
    g_bBusy = 1;
    dlg.ShowProgress(0);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("数据传输"));
    EXPECT_EQ(dlg.m_text.GetWindowText(), QStringLiteral("数据转换中,请勿中断"));
    g_bBusy = 0;
    Tick();
    EXPECT_EQ(dlg.m_text.GetWindowText(), QStringLiteral("数据传输结束"));
}

TEST_F(ProgressWindowTest, FactoryResetCreepsFillsAndClosesTwelveTicksLater)
{
    g_bBusy = 1;
    dlg.SetFactoryResetMode();
    dlg.ShowProgress(1);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Advanced"));
    EXPECT_EQ(dlg.m_text.GetWindowText(), QStringLiteral("Load factory defaults"));
    // Mode 1 with factory reset uses a range up to 110.
    EXPECT_EQ(dlg.m_progress.GetUpper(), 110);
    Tick();
    EXPECT_EQ(dlg.m_progress.GetPos(), 1);
    Tick(200);
    // One tick plus 200 more would reach 201, but the position holds at 108 while busy.
    EXPECT_EQ(dlg.m_progress.GetPos(), 108); // stops short of the end while busy

    g_bBusy = 0;
    Tick();
    EXPECT_EQ(dlg.m_progress.GetPos(), 110); // full at once
    // After the fill, 11 ticks keep the window open; the 12th hides it.
    Tick(11);
    EXPECT_TRUE(dlg.isVisible());
    Tick();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.m_text.GetWindowText(), QStringLiteral("Load factory default success"));
    EXPECT_TRUE(view.isEnabled());

    // The reset mode ends with the hide: the next batch is a normal one.
    g_bBusy = 1;
    dlg.ShowProgress(0);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Data transmission"));
    dlg.HideProgress();
}

TEST_F(ProgressWindowTest, DialogTaskWithNoDialogOpenLeavesTheViewAlone)
{
    g_bBusy = 1;
    dlg.ShowProgress(1);
    // With no dialog open, mode 1 leaves the view enabled, and IsOwnerDialog reads 1 until the
    // hide clears it.
    EXPECT_TRUE(view.isEnabled());
    EXPECT_EQ(dlg.IsOwnerDialog(), 1);
    dlg.HideProgress();
    EXPECT_EQ(dlg.IsOwnerDialog(), 0);
    EXPECT_TRUE(view.isEnabled());
}

TEST_F(ProgressWindowTest, NeitherCloseBoxNorKeysCloseTheWindow)
{
    g_bBusy = 1;
    dlg.ShowProgress(0);
    dlg.close();
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_Escape);
    QTest::keyClick(&dlg, Qt::Key_Return);
    QTest::keyClick(&dlg, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(dlg.isVisible());
    dlg.HideProgress();
    EXPECT_TRUE(view.isEnabled());
}

TEST_F(ProgressWindowTest, HideWithoutShowChangesNothing)
{
    view.setEnabled(false); // disabled by someone else
    dlg.HideProgress();
    // A hide with no matching show must not re-enable a view that something else disabled.
    EXPECT_FALSE(view.isEnabled());
    view.setEnabled(true);
}

TEST_F(ProgressWindowTest, ShowsFixedInSizeWithItsWholeTitle)
{
    // Under a window manager a window that may be resized may be maximised.
    for (int chinese : {0, 1}) {
        for (bool reset : {false, true}) {
            g_bChinese = chinese;
            g_bBusy = 1;
            if (reset)
                dlg.SetFactoryResetMode();
            dlg.ShowProgress(0);
            SCOPED_TRACE(dlg.windowTitle().toStdString());
            EXPECT_FALSE(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
            EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
            EXPECT_EQ(dlg.size(), dlg.minimumSize());
            // The width is at least the title bar width for the title, so the title is not cut.
            EXPECT_GE(dlg.width(), Dialog::TitleBarWidth(dlg.windowTitle()));
            for (QWidget* w : {static_cast<QWidget*>(&dlg.m_text), static_cast<QWidget*>(&dlg.m_progress)})
                EXPECT_TRUE(dlg.rect().contains(w->geometry()));
            g_bBusy = 0;
            dlg.HideProgress();
        }
    }
}
