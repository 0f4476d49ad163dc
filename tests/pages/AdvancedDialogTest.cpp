#include "pages/input/Adv_Seting.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "platform/UserMessages.h"
#include "presets/ListCtrlCl.h"
#include "support/GuiTestHooks.h"
#include "widgets/BitButton.h"

namespace {

class AdvancedDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        InitData();
        g_bChinese = 0;
        g_nOutChannels = 8;
        g_bOnline = 1;
        g_bLinkOn = 1;
        for (int& group : g_nLinkGroup)
            group = 0;
        g_strWifiIP = "127.0.0.1";
        g_nTcpPort = 8899;
        g_bSendSysLevel = 0;
        g_bSendSysInput = 0;
        data = std::make_unique<CKTV_Data>();
    }
    void TearDown() override
    {
        g_bOnline = 0;
        g_bLinkOn = 0;
        for (int& group : g_nLinkGroup)
            group = 0;
        g_nOutChannels = 8;
    }

    // Opens the dialog as the view does and runs the user's steps on it.
    void WithDialog(const std::function<void(CAdv_Seting&)>& steps)
    {
        {
            CAdv_Seting dlg;
            dlg.SetData(data.get());
            dlg.m_sendCommand = [this](int item, int value) { sent.emplace_back(item, value); };
            dlg.m_setSourcePending = [](int flag) { g_bSendSysInput = flag; };
            dlg.m_setMasterPending = [](int flag) { g_bSendSysLevel = flag; };
            testing_gui::ModalScript script;
            script.Then([&](platform::Dialog&) {
                EXPECT_EQ(g_pAdvDlg, &dlg);
                QApplication::setActiveWindow(&dlg);
                steps(dlg);
                return platform::IDCANCEL;
            });
            dlg.DoModal();
            ASSERT_EQ(script.Shown(), 1);
        }
        EXPECT_EQ(g_pAdvDlg, nullptr);
    }
    static void Type(CAdv_Seting& dlg, QLineEdit* edit, const QString& text, bool leave = true)
    {
        ASSERT_NE(edit, nullptr);
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        testing_gui::ProcessEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        if (leave) {
            dlg.setFocus();
            testing_gui::ProcessEvents();
        }
    }
    static void Click(CAdv_Seting& dlg, int id) { QTest::mouseClick(dlg.Button(id), Qt::LeftButton); }
    static uint8_t SysLevel(int i) { return reinterpret_cast<uint8_t*>(&g_SysLevel)[i]; }
    static uint8_t SysInput(int i) { return reinterpret_cast<uint8_t*>(&g_SysInput)[i]; }

    std::unique_ptr<CKTV_Data> data;
    std::vector<std::pair<int, int>> sent;
};

TEST_F(AdvancedDialogTest, NoiseThresholdSendsOnlyAChangeAndKeepsThePasswordSwitch)
{
    reinterpret_cast<uint8_t*>(&g_SysLevel)[3] = 0;
    g_byPasswordOn = 1;
    WithDialog([&](CAdv_Seting& dlg) {
        CNumEdit* noise = dlg.Edit(IDC_ADV_NOISE);
        EXPECT_EQ(noise->text(), "OFF");
        Type(dlg, noise, "-120"); // the stored value again
        EXPECT_EQ(g_bSendSysLevel, 0);
        Type(dlg, noise, "-60dBu");
        EXPECT_EQ(SysLevel(3), 60);
        EXPECT_EQ(g_bSendSysLevel, 1);
        EXPECT_EQ(g_byPasswordOn, 1);
        EXPECT_TRUE(sent.empty());
    });
}

TEST_F(AdvancedDialogTest, MixerValuesGoToTheInputBlockAndTheSourceOffIs255)
{
    reinterpret_cast<uint8_t*>(&g_SysLevel)[4] = 1;
    g_SourceMatrix.nCurSecond = 1;
    WithDialog([&](CAdv_Seting& dlg) {
        Type(dlg, dlg.Edit(IDC_ADV_MIX_THRESHOLD), "-20");
        EXPECT_EQ(SysInput(5), 100);
        EXPECT_EQ(g_bSendSysInput, 1);
        Type(dlg, dlg.Edit(IDC_ADV_MIX_RELEASE), "12");
        EXPECT_EQ(SysInput(7), 12);

        dlg.SelectSecondSource(1); // already current
        EXPECT_TRUE(sent.empty());
        dlg.SendMessage(platform::WM_COMMAND, platform::MakeWParam(ID_SOURCE_DIGITAL + 6, 0), 0);
        EXPECT_EQ(g_SysInput.secondSource, 255);
        EXPECT_EQ(g_SourceMatrix.nCurSecond, 6);
        EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{2, 0}}));

        // The refresh reads the mixer threshold from the same block.
        reinterpret_cast<uint8_t*>(&g_SysInput)[5] = 30;
        reinterpret_cast<uint8_t*>(&g_SysLevel)[5] = 99;
        dlg.RefreshFromGlobals();
        EXPECT_EQ(dlg.Edit(IDC_ADV_MIX_THRESHOLD)->GetValue(), 30);
    });
}

TEST_F(AdvancedDialogTest, PortClampsAndApplyStoresTheAddressWithoutSending)
{
    WithDialog([&](CAdv_Seting& dlg) {
        CBitButton* apply = dlg.Button(IDC_ADV_APPLY);
        EXPECT_FALSE(apply->isEnabled());
        CNumEdit* port = dlg.Edit(IDC_ADV_PORT);
        EXPECT_EQ(port->text(), "8899");
        Type(dlg, port, "70000", false);
        EXPECT_EQ(port->text(), "65535");
        EXPECT_TRUE(apply->isEnabled());
        port->selectAll();
        QTest::keyClick(port, Qt::Key_Backspace);
        dlg.setFocus();
        testing_gui::ProcessEvents();
        EXPECT_EQ(port->text(), "1");

        Type(dlg, port, "9000");
        Type(dlg, dlg.AddressEdit(), "127.0.0.2");
        Click(dlg, IDC_ADV_APPLY);
        EXPECT_EQ(g_strWifiIP, "127.0.0.2");
        EXPECT_EQ(g_nTcpPort, 9000);
        EXPECT_TRUE(apply->isEnabled()); // apply stays possible
        EXPECT_TRUE(sent.empty());
        EXPECT_EQ(g_bSendSysInput + g_bSendSysLevel, 0);
    });
}

TEST_F(AdvancedDialogTest, DbuAndVoltsStayInStepAndReachTheRecord)
{
    WithDialog([&](CAdv_Seting& dlg) {
        Type(dlg, dlg.Edit(IDC_ADV_LIM_DBU), "0");
        EXPECT_EQ(data->GetOutData(0)->GetLimitThreshold(), 300);
        EXPECT_EQ(dlg.Edit(IDC_ADV_LIM_VPP)->GetValue(), 300);
        EXPECT_EQ(dlg.Edit(IDC_ADV_LIM_VPP)->text(), "2.200Vpp");
        CNumEdit* vpp = dlg.Edit(IDC_ADV_LIM_VPP);
        QTest::mouseClick(vpp, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::keyClick(vpp, Qt::Key_Up);
        testing_gui::ProcessEvents();
        EXPECT_EQ(data->GetOutData(0)->GetLimitThreshold(), 301);
        EXPECT_EQ(dlg.Edit(IDC_ADV_LIM_DBU)->text(), "0.1dBu");

        data->GetOutData(2)->SetLimitThreshold(420);
        QTest::mouseClick(dlg.ChannelList()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          dlg.ChannelList()->GetCellRect(2, 0).center());
        EXPECT_EQ(dlg.CurrentRow(), 2);
        EXPECT_EQ(dlg.Edit(IDC_ADV_LIM_DBU)->text(), "OFF");
        EXPECT_EQ(dlg.Edit(IDC_ADV_LIM_VPP)->text(), "OFF");
        Type(dlg, dlg.Edit(IDC_ADV_LIM_RELEASE), "750");
        EXPECT_EQ(data->GetOutData(2)->GetLimitRelease(), 750);
    });
}

TEST_F(AdvancedDialogTest, ChannelListShowsRolesAndLinkPartners)
{
    g_nOutChannels = 6;
    g_byRoleState[kRoleCodeEntry + 0] = 1;
    g_nLinkGroup[0] = 1;
    g_nLinkGroup[3] = 1;
    g_nLinkGroup[4] = 1;
    g_bLinkOn = 1; // after the records were built, which derive it from the image
    WithDialog([&](CAdv_Seting& dlg) {
        CListCtrlCl& list = *dlg.ChannelList();
        EXPECT_EQ(list.GetItemCount(), 8);
        EXPECT_EQ(list.GetItemText(0, 1), "FL-Tweeter");
        EXPECT_EQ(list.GetItemText(0, 2), "Edit");
        for (int partner : {3, 4}) {
            EXPECT_EQ(list.GetItemText(partner, 2), "Edit");
            EXPECT_EQ(list.GetItemText(partner, 3), "Link");
        }
        // The list keeps one cell colour: the last partner shows the red mark.
        EXPECT_EQ(list.CellBkColor(4, 3), CAdv_Seting::kLinkMark);
        EXPECT_EQ(list.CellBkColor(3, 3), CAdv_Seting::kListBk);

        // CH7 and CH8 do nothing on a six-output device.
        data->GetOutData(6)->SetLimitThreshold(100);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, list.GetCellRect(6, 0).center());
        EXPECT_EQ(dlg.CurrentRow(), 0);
        EXPECT_TRUE(list.GetItemText(6, 1).isEmpty());
        EXPECT_EQ(list.GetSelectedRow(), 0);
        EXPECT_NE(dlg.Edit(IDC_ADV_LIM_DBU)->GetValue(), 100);
    });
}

int g_answer = platform::IDNO;
int g_boxes = 0;
int AnswerBox(const QString&, unsigned type, int)
{
    ++g_boxes;
    return type == 4 ? g_answer : platform::IDOK;
}

TEST_F(AdvancedDialogTest, FactoryResetAsksAndOnlyYesSends)
{
    SetModelMessageBox(&AnswerBox);
    WithDialog([&](CAdv_Seting& dlg) {
        g_boxes = 0;
        g_answer = platform::IDNO;
        Click(dlg, IDC_ADV_RESET);
        EXPECT_EQ(g_boxes, 1);
        EXPECT_TRUE(sent.empty());
        g_answer = platform::IDYES;
        Click(dlg, IDC_ADV_RESET);
        EXPECT_EQ(sent, (std::vector<std::pair<int, int>>{{CAdv_Seting::kFactoryResetItem, 0}}));
        dlg.EnableResetButton(false);
        EXPECT_FALSE(dlg.Button(IDC_ADV_RESET)->isEnabled());
    });
    SetModelMessageBox(nullptr);
}

TEST_F(AdvancedDialogTest, LeftAndRightMoveAroundTheFocusRing)
{
    WithDialog([&](CAdv_Seting& dlg) {
        dlg.Edit(IDC_ADV_LIM_VPP)->setFocus();
        dlg.SendMessage(WM_FOCUS_NEXT, IDC_ADV_LIM_VPP, platform::VK_RIGHT);
        EXPECT_TRUE(dlg.Edit(IDC_ADV_MIX_THRESHOLD)->hasFocus());
        dlg.SendMessage(WM_FOCUS_NEXT, IDC_ADV_MIX_THRESHOLD, platform::VK_LEFT);
        EXPECT_TRUE(dlg.Edit(IDC_ADV_LIM_VPP)->hasFocus());
    });
}

} // namespace
