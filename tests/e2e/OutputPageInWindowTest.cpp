// The output page inside the real main window: everything it shows lies in
// the page frame's client rectangle, and the view answers the page's L/R-link
// and map-reset questions with the real dialogs.
#include <QTest>
#include <gtest/gtest.h>

#include "MainWindowFixture.h"
#include "app/HMX270App.h"
#include "app/HMX270Doc.h"
#include "app/HMX270View.h"
#include "app/MainFrm.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/output/All_Link_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "platform/SettingsStore.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/MessageBoxAnswers.h"

using namespace platform;

namespace {

class OutputPageInWindowTest : public e2e::MainWindowFixture {
protected:
    void SetUp() override
    {
        g_bLinkOn = 0;
        g_bMapLocked = 0;
        MainWindowFixture::SetUp();
        page = view->OutputPage();
        ASSERT_NE(page, nullptr);
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        g_bLinkOn = 0;
        g_bMapLocked = 0;
    }
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    void SetRoles(std::initializer_list<int> roles)
    {
        int o = 0;
        for (int role : roles)
            SetOutputRole(o++, role);
        for (; o < 8; ++o)
            SetOutputRole(o, 0);
        page->RelayoutRoleMap();
        page->Refresh();
        testing_gui::ProcessEvents();
    }
    void ExpectPageInsideFrame(const char* state)
    {
        QWidget* frame = view->PageFrame();
        ASSERT_TRUE(page->isVisible()) << state;
        EXPECT_EQ(frame->rect().size(), QSize(1280, 413)) << state;
        int checked = 0;
        for (QObject* o : page->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            ++checked;
            const QRect inFrame(w->mapTo(frame, QPoint(0, 0)), w->size());
            EXPECT_TRUE(frame->rect().contains(inFrame))
                << state << ": id " << ControlId(w) << " at " << inFrame.x() << "," << inFrame.y() << " "
                << inFrame.width() << "x" << inFrame.height();
        }
        EXPECT_GT(checked, 40) << state;
    }

    COutputDlg* page = nullptr;
};

TEST_F(OutputPageInWindowTest, EveryVisibleControlLiesInThePageFrame)
{
    SetRoles({kRoleFLTweeter, 2, kRoleFLWoofer, kRoleFRTweeter, 8, kRoleFRWoofer, kRoleLSub, kRoleRSub});
    ExpectPageInsideFrame("English");
    view->ToggleLanguage(true);
    testing_gui::ProcessEvents();
    ExpectPageInsideFrame("Chinese");
}

TEST_F(OutputPageInWindowTest, LrLinkDialogsAnswerReachesThePage)
{
    SetRoles({kRoleFLTweeter, kRoleFRTweeter});
    Out(0).EditFilter(0)->SetGainCode(260);
    Out(1).EditFilter(0)->SetGainCode(140);
    testing_gui::ModalScript script;
    script.ThenAnswer(IDCANCEL);
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_LR_LINK), 0);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_EQ(g_bLinkOn, 0);
    EXPECT_EQ(Out(0).GetFilter(0)->GetGainCode(), 260);

    // The second choice copies each right output into its left partner.
    script.Then([](Dialog& dlg) {
        EXPECT_NE(dynamic_cast<CAll_Link_Dlg*>(&dlg), nullptr);
        QTest::mouseClick(dlg.GetDlgItem(IDC_ALL_LINK_SECOND), Qt::LeftButton);
        return IDOK;
    });
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_LR_LINK), 0);
    EXPECT_EQ(script.Shown(), 2);
    EXPECT_EQ(g_bLinkOn, 1);
    EXPECT_EQ(g_bMapLocked, 1);
    EXPECT_EQ(Out(0).GetFilter(0)->GetGainCode(), 140);
    EXPECT_EQ(Out(1).GetFilter(0)->GetGainCode(), 140);
}

TEST_F(OutputPageInWindowTest, MapResetDialogsAnswerEmptiesOrRestoresTheMap)
{
    SetRoles({kRoleFLTweeter, kRoleFRTweeter});
    for (int o = 0; o < 8; ++o)
        g_byRoleStateCopy[kRoleCodeEntry + o] = uint8_t(o == 2 ? kRoleSub : 0);
    testing_gui::ModalScript script;
    script.ThenAnswer(IDCANCEL);
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_RESET), 0);
    EXPECT_EQ(OutputRole(0), kRoleFLTweeter);

    script.Then([](Dialog& dlg) {
        EXPECT_NE(dynamic_cast<CReMap_Dlg*>(&dlg), nullptr);
        QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton); // "Emptied"
        return IDOK;
    });
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_RESET), 0);
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(OutputRole(o), 0) << o;
    EXPECT_EQ(page->m_pDelayEditOf[0], nullptr);

    script.Then([](Dialog& dlg) {
        QTest::mouseClick(dlg.GetDlgItem(IDC_REMAP_DEFAULT), Qt::LeftButton);
        return IDCANCEL; // ignored: the click ended the dialog
    });
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_RESET), 0);
    EXPECT_EQ(script.Shown(), 3);
    EXPECT_EQ(OutputRole(2), kRoleSub);
    EXPECT_EQ(Out(2).GetRole(), kRoleSub);
    EXPECT_TRUE(page->m_btnSlot[RoleSlot(kRoleSub).slot].isVisibleTo(page));
}

} // namespace
