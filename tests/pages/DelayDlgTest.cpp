/*
 * Tests the delay panel CDelayDlg as a child of a RecordingDialog, which logs every message the
 * panel posts, so each click is judged by what reaches the view. SetUp builds and places the panel
 * as the view does, checks the ms unit and shows the window. Posted flushes pending events before
 * filtering the log. The unit buttons also set g_nDelayUnit, the program's one delay unit.
 */
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "model/Globals.h"
#include "pages/output/DelayDlg.h"
#include "platform/UserMessages.h"
#include "support/GuiTestHooks.h"

using namespace platform;

namespace {

// The view's window as the panel sees it: records what the panel posts.
using ViewWindow = testing_gui::RecordingDialog;

using testing_gui::AppFirst;

// Bases are built before members, so AppFirst is in place before the view widget is constructed.
class DelayPanelTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        g_bChinese = 0;
        g_nDelayUnit = 0;
        view.resize(300, 300);
        panel = new CDelayDlg(&view);
        panel->Create(&view);
        panel->MoveWindow(112, 20, 89, 240);
        panel->SetMsCheck(1); // as the view does after creating it
        view.show();
        QApplication::setActiveWindow(&view);
        testing_gui::ProcessEvents();
    }
    std::vector<Message> Posted(uint32_t msg)
    {
        testing_gui::ProcessEvents();
        std::vector<Message> out;
        for (const Message& m : view.log)
            if (m.msg == msg)
                out.push_back(m);
        return out;
    }
    ViewWindow view;
    CDelayDlg* panel = nullptr;
};

TEST_F(DelayPanelTest, UnitButtonsSelectOneUnitAndPostItsCode)
{
    EXPECT_EQ(panel->m_btnMs.CurrentBitmapId(), 4322u);
    struct Case {
        CBitButton CDelayDlg::*button;
        int unit, ms, cm, inch;
        unsigned msFace, cmFace, inchFace;
    };
    // Unit codes are 0 for ms, 1 for inch and 2 for cm. Clicking the cm button while it is already
    // selected still posts once. The clicked button's own face is not checked because it shows its
    // hover face.
    const Case cases[] = {
        {&CDelayDlg::m_btnInch, 1, 0, 0, 1, 4320, 4323, 4328},
        {&CDelayDlg::m_btnCm, 2, 0, 1, 0, 4320, 4325, 4326},
        {&CDelayDlg::m_btnCm, 2, 0, 1, 0, 4320, 4325, 4326}, // the selected one posts again
        {&CDelayDlg::m_btnMs, 0, 1, 0, 0, 4322, 4323, 4326},
    };
    for (const Case& c : cases) {
        view.log.clear();
        QTest::mouseClick(&(panel->*c.button), Qt::LeftButton);
        const auto posted = Posted(WM_DELAY_UNIT_CHANGED);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].lParam, c.unit);
        EXPECT_EQ(g_nDelayUnit, c.unit); // the program's one delay unit
        EXPECT_EQ(panel->m_bMs, c.ms);
        EXPECT_EQ(panel->m_bCm, c.cm);
        EXPECT_EQ(panel->m_bInch, c.inch);
        // The clicked button shows its hover face; the others their plain ones.
        if (c.unit != 0) {
            EXPECT_EQ(panel->m_btnMs.CurrentBitmapId(), c.msFace);
        }
        if (c.unit != 2) {
            EXPECT_EQ(panel->m_btnCm.CurrentBitmapId(), c.cmFace);
        }
        if (c.unit != 1) {
            EXPECT_EQ(panel->m_btnInch.CurrentBitmapId(), c.inchFace);
        }
    }
}

TEST_F(DelayPanelTest, MixerSwitchTogglesBetweenMixAndOutputPage)
{
    // Two clicks post 1 and then 0, leaving the switch unchecked.
    QTest::mouseClick(&panel->m_btnMixer, Qt::LeftButton);
    QTest::mouseClick(&panel->m_btnMixer, Qt::LeftButton);
    const auto posted = Posted(WM_DELAY_PANEL_TOGGLE);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].lParam, 1);
    EXPECT_EQ(posted[1].lParam, 0);
    EXPECT_EQ(panel->m_btnMixer.GetCheck(), 0);
}

TEST_F(DelayPanelTest, LanguageSwitchTakesTheChineseFaces)
{
    g_bChinese = 1;
    // With g_bChinese set, RefreshButtons picks other face ids for the cm, ms and mixer buttons.
    panel->RefreshButtons(0, 1, 0);
    EXPECT_EQ(panel->m_btnCm.CurrentBitmapId(), 4335u);
    EXPECT_EQ(panel->m_btnMs.CurrentBitmapId(), 4330u);
    EXPECT_EQ(panel->m_btnMixer.CurrentBitmapId(), 799u);
    g_bChinese = 0;
}

TEST_F(DelayPanelTest, EnterAndEscapeKeepThePanel)
{
    panel->setFocus();
    // Escape and Return must neither close the panel nor post a unit change.
    QTest::keyClick(panel, Qt::Key_Escape);
    QTest::keyClick(panel, Qt::Key_Return);
    testing_gui::ProcessEvents();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Posted(WM_DELAY_UNIT_CHANGED).empty());
}

} // namespace
