/*
 * Drives the gain panel offscreen beside eight output strips held by a fake host, and checks what
 * the panel posts to the view window and writes into the output records and globals. SetUp builds
 * the data root first. It gives each strip its record and level and registers it with the host
 * before the panel exists, because pair mode later reads the last two strips. Then it sets up the
 * panel's bitmaps, range and volume, shows the view and empties its log. Each test acts through Qt
 * clicks, key presses or posted messages and pumps events before checking.
 */
#include <memory>

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "link/LinkSession.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "pages/input/GainDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "support/FakePageHost.h"
#include "support/GuiTestHooks.h"
#include "support/RecordingReceiver.h"

using namespace platform;
using testing_gui::FakePageHost;

namespace {

// The view's window as the panel sees it: records what the panel posts.
using ViewWindow = testing_gui::RecordingDialog;

using testing_gui::AppFirst;

class GainPanelTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        InitData();
        g_nOutChannels = 8;
        g_bOnline = 1;
        g_bChinese = 0;
        // Output 2 is the current one, so a master edit must mark slot 2 of the host's
        // m_nOutEdited.
        g_nCurOutput = 2;
        data = std::make_unique<CKTV_Data>();
        session.SetDataRoot(data.get());
        view.resize(1284, 300);
        // Each strip starts at its own record's gain, so a strip's level and its record agree
        // until a test moves one of them.
        for (int i = 0; i < 8; ++i) {
            auto* s = new COutRoute_Dlg(&view);
            s->m_nChannel = i;
            s->m_pOutData = data->GetOutData(i);
            s->SetHost(&host);
            s->Create(&view);
            s->SetLevel(data->GetOutData(i)->GetGain());
            host.strips.push_back(s);
        }
        panel = new CGainDlg(&view);
        panel->Create(&view);
        panel->SetHost(&host);
        panel->SetDataRoot(data.get());
        panel->SetSliderBitmaps(357);
        panel->SetThumbBitmaps(358, 282);
        // With range 0..75 and volume 60 shown as "0dB", one code is one dB: 75 is +15 dB, the
        // clamp the edit test relies on.
        panel->SetSliderRange(0, 75);
        panel->MoveWindow(10, 20, 84, 236);
        panel->SetVolume(60);
        view.show();
        QApplication::setActiveWindow(&view);
        Events();
        // Posts made while the panel was being set up are dropped here, so Posted() sees only what
        // the test itself caused.
        view.log.clear();
    }
    void TearDown() override { g_bOnline = 0; }

    static void Events() { testing_gui::ProcessEvents(); }
    // Keeps the log's order, so back() is the latest post of that message.
    std::vector<Message> Posted(uint32_t msg)
    {
        std::vector<Message> out;
        for (const Message& m : view.log)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
    void EnterPairMode()
    {
        // The mode button toggles: a second click leaves pair mode again.
        QTest::mouseClick(&panel->m_btnMode, Qt::LeftButton);
        Events();
    }

    std::unique_ptr<CKTV_Data> data;
    CLinkSession session;
    FakePageHost host{session};
    ViewWindow view;
    CGainDlg* panel = nullptr;
};

TEST_F(GainPanelTest, MasterFaderAndEditPostTheMasterValueToTheView)
{
    EXPECT_EQ(panel->m_editMaster.text(), "0dB");
    panel->m_sliderMaster.setFocus();
    // One Up key moves the fader one code. The post carries the panel's control id and the new
    // volume, and the spin follows the fader.
    QTest::keyClick(&panel->m_sliderMaster, Qt::Key_Up);
    Events();
    auto posted = Posted(WM_MASTER_LEVEL_CHANGED);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().wParam, WPARAM(panel->GetDlgCtrlID()));
    EXPECT_EQ(posted.back().lParam, panel->GetVolume());
    EXPECT_EQ(panel->m_spinMaster.GetPos(), panel->GetVolume());

    view.log.clear();
    panel->m_editMaster.setFocus();
    panel->m_editMaster.selectAll();
    QTest::keyClicks(&panel->m_editMaster, "40"); // beyond +15 dB: clamped
    // Moving the focus off the edit commits the typed text; 40 dB lies above the top code 75, so
    // the volume is clamped to 75.
    view.setFocus();
    Events();
    posted = Posted(WM_MASTER_LEVEL_CHANGED);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().lParam, 75);
    EXPECT_EQ(panel->GetVolume(), 75);
    EXPECT_EQ(host.groups.m_nOutEdited[2], 1);
}

TEST_F(GainPanelTest, MuteButtonSwitchesTheMasterOnByteAndInvertsItsCheck)
{
    // The check state ends opposite to g_byMasterOn: on 1 gives unchecked, and each click flips
    // both.
    g_byMasterOn = 1;
    QTest::mouseClick(&panel->m_btnMute, Qt::LeftButton);
    Events();
    EXPECT_EQ(g_byMasterOn, 0);
    EXPECT_EQ(panel->m_btnMute.GetCheck(), 1);
    QTest::mouseClick(&panel->m_btnMute, Qt::LeftButton);
    Events();
    EXPECT_EQ(g_byMasterOn, 1);
    EXPECT_EQ(panel->m_btnMute.GetCheck(), 0);
}

TEST_F(GainPanelTest, PairModeStartsAtTheLowerLevelOfTheLastTwoOutputs)
{
    // The pair fader takes the lower of the two levels, 300. At ten codes per dB with 600 at 0 dB,
    // that is (300 - 600) / 10 = -30.0 dB.
    host.strips[7]->SetLevel(450);
    host.strips[6]->SetLevel(300);
    EnterPairMode();
    EXPECT_TRUE(panel->IsPairMode());
    EXPECT_TRUE(panel->m_sliderPair.isVisible());
    EXPECT_FALSE(panel->m_sliderMaster.isVisible());
    EXPECT_EQ(panel->m_sliderPair.GetPos(), 300);
    EXPECT_EQ(panel->m_editPair.text(), "-30.0dB");
    QTest::mouseClick(&panel->m_btnMode, Qt::LeftButton);
    Events();
    EXPECT_FALSE(panel->IsPairMode());
    EXPECT_TRUE(panel->m_sliderMaster.isVisible());
}

TEST_F(GainPanelTest, PairFaderAtZeroSetsBothLastOutputsOffAndSwitchesThemOn)
{
    struct Case {
        int outputs;
        int a, b;
    };
    // The pair is always the last two of g_nOutChannels: 7 and 6 for eight outputs, 5 and 4 for
    // six. Output a - 2 is given gain 400 to prove outputs outside the pair stay put.
    for (const Case c : {Case{8, 7, 6}, Case{6, 5, 4}}) {
        g_nOutChannels = c.outputs;
        for (int i : {c.a, c.b}) {
            data->GetOutData(i)->SetGain(400);
            data->GetOutData(i)->SetOn(0);
            host.strips[i]->SetOnState(0);
        }
        data->GetOutData(c.a - 2)->SetGain(400);
        // Pair mode carries over into the second case, and clicking the mode button again would
        // leave it.
        if (!panel->IsPairMode())
            EnterPairMode();
        panel->m_sliderPair.SetPos(0);
        // Setting the position and then posting the fader's move notice stands in for a drag. Code
        // 0 means OFF: gain 0, muted, switched on, marked dirty, and both strips show "OFF".
        panel->PostMessage(WM_SLIDER_MOVED, IDC_GAIN_PAIR_FADER, 0);
        Events();
        for (int i : {c.a, c.b}) {
            EXPECT_EQ(data->GetOutData(i)->GetGain(), 0) << i;
            EXPECT_EQ(data->GetOutData(i)->GetMute(), 1) << i;
            EXPECT_EQ(data->GetOutData(i)->GetOn(), 1) << i;
            EXPECT_EQ(data->GetOutData(i)->GetBasicDirty(), 1) << i;
            EXPECT_EQ(host.strips[i]->m_bOnShown, 1) << i;
            EXPECT_EQ(host.strips[i]->m_editLevel.text(), "OFF") << i;
        }
        EXPECT_EQ(data->GetOutData(c.a - 2)->GetGain(), 400); // untouched
        EXPECT_EQ(panel->m_editPair.text(), "OFF");
    }
}

TEST_F(GainPanelTest, EnterAndEscapeNeverClosePanel)
{
    // Neither key may close or hide the panel, and the focus ends on the panel itself rather than
    // on the edit.
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        panel->m_editMaster.setFocus();
        QTest::keyClick(&panel->m_editMaster, Qt::Key(key));
        Events();
        EXPECT_TRUE(panel->isVisible());
        EXPECT_TRUE(panel->hasFocus()) << key;
    }
}

TEST_F(GainPanelTest, TheModeButtonSitsBelowTheMasterHeadingInBothLanguages)
{
    // For each background bitmap, the mode button must start at or below the heading's bottom and
    // end at most 3 pixels below the master fader's top.
    for (int id : {854, 818}) {
        panel->SetBackBitmap(id);
        const int titleBottom = resources::BackgroundTitleBottom(panel->size());
        EXPECT_GE(panel->m_btnMode.geometry().top(), titleBottom) << id;
        EXPECT_LE(panel->m_btnMode.geometry().bottom(), panel->m_sliderMaster.geometry().top() + 3) << id;
    }
}

} // namespace
