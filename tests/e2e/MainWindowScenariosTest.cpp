// The main road of an installer's day through the real window, against the
// simulated processor over loopback TCP: linking strips, the level page
// opened from the output page, and the mix page behind the delay panel's
// switch. The view itself plays the pages' host here.
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "MainWindowFixture.h"
#include "app/DisplayDlg.h"
#include "app/HMX270App.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "platform/SettingsStore.h"
#include "platform/UserMessages.h"
#include "resources/ResourceIds.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/MessageBoxAnswers.h"

using namespace platform;

namespace {

class MainWindowScenariosTest : public e2e::MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        QApplication::setActiveWindow(app->MainFrame());
        Connect();
        ASSERT_TRUE(OutputWritesSettled());
        ClearDeviceLog();
    }
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    void Click(QWidget& w)
    {
        QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        testing_gui::ProcessEvents();
    }
    void Type(CNumEdit& edit, const QString& text)
    {
        QApplication::setActiveWindow(app->MainFrame());
        edit.setFocus(Qt::MouseFocusReason);
        testing_gui::ProcessEvents();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        edit.parentWidget()->setFocus(Qt::OtherFocusReason); // commits on focus loss
        testing_gui::ProcessEvents();
    }
    std::optional<devsim::Frame> Last(const devsim::FrameFilter& filter) const { return core.LastFrame(filter); }
    bool WaitFrames(const devsim::FrameFilter& filter, size_t n)
    {
        return PumpUntil([&] { return core.CountFrames(filter) >= n; });
    }
    static devsim::FrameFilter Row(int channel, int row)
    {
        return devsim::FrameFilter{.command = 0xA1, .type = kBlockOut, .channel = channel, .row = row};
    }
    static int Word(const devsim::Frame& f, int at) { return f.payload[size_t(at)] | (f.payload[size_t(at) + 1] << 8); }

};

// Single clicks on the link buttons of outputs 2 and 5: both muted, output 5
// takes output 2's settings, both restored and sent their group; output 2's
// fader then moves both on the device and strip 5 follows.
TEST_F(MainWindowScenariosTest, LinkingTwoStripsMutesCopiesAndThenMovesBoth)
{
    Type(view->Strip(1)->m_editLevel, "-15"); // output 2 differs from output 5
    ASSERT_TRUE(WaitFrames(Row(1, kOutRowBasic), 1));
    ASSERT_TRUE(OutputWritesSettled());
    ClearDeviceLog();

    for (int i : {1, 4}) {
        QTest::mouseClick(&view->Strip(i)->m_btnLink, Qt::LeftButton);
        timers.Fire(view->Strip(i)->m_btnLink, CBitButton::IDT_CLICK_KIND);
        testing_gui::ProcessEvents();
    }
    ASSERT_TRUE(WaitFrames(Row(1, kOutRowLimiter), 1));
    ASSERT_TRUE(WaitFrames(Row(4, kOutRowLimiter), 1));
    ASSERT_TRUE(OutputWritesSettled());
    for (int ch : {1, 4}) {
        bool muted = false;
        for (const devsim::Frame& f : core.ReceivedFrames())
            muted |= f.type == kBlockOut && f.channel == ch && f.row == kOutRowBasic && f.payload[0] == 0;
        EXPECT_TRUE(muted) << "output " << ch + 1 << " was not muted around the copy";
        EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + ch * kOutBlockSize + kOutRowLimiter * kRowSize, 8)[7], 1);
        EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + ch * kOutBlockSize + kOutRowBasic * kRowSize, 8)[0], 1)
            << "output " << ch + 1 << " was left muted";
    }
    EXPECT_EQ(Out(4).GetGain(), 450);
    EXPECT_EQ(g_nLinkGroup[1], g_nLinkGroup[4]);
    EXPECT_TRUE(view->Strip(4)->IsLinkChecked());

    ClearDeviceLog();
    view->Strip(1)->m_sliderLevel.SetPos(520);
    view->Strip(1)->PostMessage(WM_SLIDER_MOVING, IDC_STRIP_FADER, 520);
    ASSERT_TRUE(WaitFrames(Row(1, kOutRowBasic), 1));
    ASSERT_TRUE(WaitFrames(Row(4, kOutRowBasic), 1));
    ASSERT_TRUE(OutputWritesSettled());
    for (int ch : {1, 4})
        EXPECT_EQ(Word(*Last(Row(ch, kOutRowBasic)), 2), 520) << ch;
    EXPECT_EQ(view->Strip(4)->LevelPos(), 520);
}

// The output page's Level/Delay button opens the level page in the page
// area; its master fader sends item 5 and Bluetooth sends item 2; a source
// the device reports moves the buttons without sending anything.
TEST_F(MainWindowScenariosTest, LevelPageFromTheOutputPageSendsLevelAndSource)
{
    Click(view->OutputPage()->m_btnLevelPage);
    CLevel_Delay_Dlg& level = *view->LevelPage();
    ASSERT_TRUE(level.isVisible());
    EXPECT_FALSE(view->OutputPage()->isVisible());
    EXPECT_EQ(g_nCurPage, 2);

    const devsim::FrameFilter item5{.command = -1, .type = 9, .channel = SYS_ITEM_LEVEL};
    level.MasterFader().setFocus();
    QTest::keyClick(&level.MasterFader(), Qt::Key_Up);
    testing_gui::ProcessEvents();
    ASSERT_TRUE(WaitFrames(item5, 1));
    EXPECT_EQ(Word(*Last(item5), 0), level.MasterFader().GetPos());
    EXPECT_EQ(Last(item5)->payload[6], 1);

    const devsim::FrameFilter item2{.command = -1, .type = 9, .channel = SYS_ITEM_INPUT};
    Click(level.SourceButton(2));
    ASSERT_TRUE(WaitFrames(item2, 1));
    EXPECT_EQ(Last(item2)->payload[0], 2);
    ASSERT_TRUE(OutputWritesSettled());

    const size_t sent = core.CountFrames(item2);
    core.SetInputSource(3, 255);
    ASSERT_TRUE(PumpUntil([&] { return level.SourceButton(3).GetCheck() == 1; }));
    EXPECT_EQ(level.SourceButton(2).GetCheck(), 0);
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(core.CountFrames(item2), sent);
}

// The delay panel's mixer switch puts the mix page in place of the output
// page; a mix level typed to 0 sends row 33 and turns the strip's switch
// off; the strip's switch then sends row 33 with 100 and the mix page shows it.
TEST_F(MainWindowScenariosTest, MixPageAndStripSwitchesStayInStepOnTheDevice)
{
    Out(0).SetMixLevel(1, 50);
    ASSERT_TRUE(WaitFrames(Row(0, kOutRowMix), 1));
    ASSERT_TRUE(OutputWritesSettled());
    view->RefreshAllControls();
    testing_gui::ProcessEvents();
    EXPECT_EQ(view->Strip(0)->m_bMixOn[1], 1);

    Click(view->DelayPanel()->m_btnMixer);
    CMixInPutCom& mix = *view->MixPage();
    ASSERT_TRUE(mix.isVisible());
    EXPECT_FALSE(view->OutputPage()->isVisible());

    const devsim::FrameFilter mixRow = Row(0, kOutRowMix);
    size_t before = core.CountFrames(mixRow);
    Type(mix.Strip(0)->Edit(2), "0");
    ASSERT_TRUE(WaitFrames(mixRow, before + 1));
    EXPECT_EQ(Last(mixRow)->payload[1], 0);
    ASSERT_TRUE(PumpUntil([&] { return view->Strip(0)->m_bMixOn[1] == 0; }));

    before = core.CountFrames(mixRow);
    Click(view->Strip(0)->m_btnMix[2]);
    ASSERT_TRUE(WaitFrames(mixRow, before + 1));
    EXPECT_EQ(Last(mixRow)->payload[2], 100);
    EXPECT_EQ(Out(0).GetMixLevel(2), 100);
}

} // namespace
