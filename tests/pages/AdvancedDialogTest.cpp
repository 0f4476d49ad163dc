/*
 * Drives CAdv_Seting end to end against the device simulator from e2e::SessionFixture. Each test
 * opens the dialog modally through WithDialog, whose ModalScript runs the test's steps while the
 * dialog is shown and then cancels it. Edits are made with real mouse and key events, so focus-out
 * commits happen as in use. Sent and LastPayload then read the frames the simulator received with
 * command 0xA1 and the system block type, filtered by item. TestHost stands in for the view, and
 * SetUp and TearDown clear g_nLinkGroup and g_bLinkOn so link state does not carry between tests.
 */
#include "pages/input/Adv_Seting.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "controls/COM_EXT_LIMStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "link/Net_Socket.h"
#include "e2e/SessionFixture.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "platform/UserMessages.h"
#include "report/ListCtrlCl.h"
#include "support/GuiTestHooks.h"
#include "widgets/BitButton.h"

namespace {

// The view as the dialog sees it: the link session to the simulator.
class TestHost : public CPageHost {
public:
    explicit TestHost(CLinkSession& link) : m_link(link) {}
    platform::MessageTarget* HostWindow() override { return nullptr; }
    CLinkSession& Link() override { return m_link; }
    CLinkGroupTable& Groups() override { return m_groups; }
    void RefreshInputPage() override { ++inputRefreshes; }
    void SaveLineSetSetting() override { ++curveSaves; }
    // The counters record how often the dialog asked the view to refresh the input page or to save
    // the curve setting.
    int inputRefreshes = 0;
    int curveSaves = 0;

private:
    CLinkSession& m_link;
    CLinkGroupTable m_groups;
};

class AdvancedDialogTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        SessionFixture::SetUp();
        for (int& group : g_nLinkGroup)
            group = 0;
        // The host takes the session by reference, so it is made after SessionFixture::SetUp and
        // reset before its TearDown.
        host = std::make_unique<TestHost>(*session);
    }
    void TearDown() override
    {
        host.reset();
        for (int& group : g_nLinkGroup)
            group = 0;
        g_bLinkOn = 0;
        SessionFixture::TearDown();
    }

    // Opens the dialog as the view does and runs the user's steps on it.
    void WithDialog(const std::function<void(CAdv_Seting&)>& steps)
    {
        {
            // The inner scope destroys the dialog before g_pAdvDlg is checked, and the pointer
            // must then be null again.
            CAdv_Seting dlg;
            dlg.SetHost(host.get());
            dlg.SetData(data.get());
            testing_gui::ModalScript script;
            script.Then([&](platform::Dialog&) {
                EXPECT_EQ(g_pAdvDlg, &dlg);
                QApplication::setActiveWindow(&dlg);
                steps(dlg);
                // Returning IDCANCEL closes the dialog once the steps are done. Shown must then
                // report that the script ran exactly once.
                return platform::IDCANCEL;
            });
            dlg.DoModal();
            ASSERT_EQ(script.Shown(), 1);
        }
        EXPECT_EQ(g_pAdvDlg, nullptr);
    }
    // Click to focus, select all, then type. With leave false, focus stays in the edit, so the
    // commit on focus loss has not happened yet.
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
    // Byte views of the global system blocks, indexed as the frame payloads are.
    static uint8_t SysLevel(int i) { return reinterpret_cast<uint8_t*>(&g_SysLevel)[i]; }
    static uint8_t SysInput(int i) { return reinterpret_cast<uint8_t*>(&g_SysInput)[i]; }
    // Device frames of one system item, once at least `expected` arrived (or
    // once everything edited so far has been sent).
    size_t Sent(int item, size_t expected = SIZE_MAX)
    {
        const devsim::FrameFilter filter{0xA1, kBlockSystem, item};
        // Without an expected count, Sent waits until everything queued has been sent. With one,
        // it waits up to 5000 ms for that many frames. Either way it returns the count then
        // received.
        if (expected == SIZE_MAX)
            EXPECT_TRUE(PumpUntilSent());
        else
            PumpUntil([&] { return core.CountFrames(filter) >= expected; }, 5000);
        return core.CountFrames(filter);
    }
    std::vector<uint8_t> LastPayload(int item) const
    {
        std::vector<uint8_t> payload;
        // Keeps overwriting the result, so it ends as the payload of the last matching frame, or
        // empty if none arrived.
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (f.command == 0xA1 && f.type == kBlockSystem && f.channel == item)
                payload = f.payload;
        return payload;
    }

    std::unique_ptr<TestHost> host;
};

TEST_F(AdvancedDialogTest, NoiseThresholdSendsOnlyAChangeAndKeepsThePasswordSwitch)
{
    ConnectTcp();
    // Byte 3 at 0 shows OFF and stands for -120. Typing -120 therefore changes nothing and sends
    // nothing.
    reinterpret_cast<uint8_t*>(&g_SysLevel)[3] = 0;
    const uint8_t passwordSwitch = g_byPasswordOn;
    const size_t before = Sent(SYS_ITEM_LEVEL);
    WithDialog([&](CAdv_Seting& dlg) {
        CNumEdit* noise = dlg.Edit(IDC_ADV_NOISE);
        EXPECT_EQ(noise->text(), "OFF");
        Type(dlg, noise, "-120"); // the stored value again
        EXPECT_EQ(Sent(SYS_ITEM_LEVEL), before);
        // -60 dBu is stored as 60, that is -60 + 120. One frame follows, and its byte 7 carries
        // the password switch read before the dialog opened.
        Type(dlg, noise, "-60dBu");
        EXPECT_EQ(SysLevel(3), 60);
        ASSERT_EQ(Sent(SYS_ITEM_LEVEL, before + 1), before + 1);
        const std::vector<uint8_t> payload = LastPayload(SYS_ITEM_LEVEL);
        ASSERT_EQ(payload.size(), 8u);
        EXPECT_EQ(payload[3], 60);
        EXPECT_EQ(payload[7], passwordSwitch);
    });
}

TEST_F(AdvancedDialogTest, MixerValuesGoToTheInputBlockAndTheSourceOffIs255)
{
    ConnectTcp();
    reinterpret_cast<uint8_t*>(&g_SysLevel)[4] = 1;
    g_SourceMatrix.nCurSecond = 1;
    const size_t before = Sent(SYS_ITEM_INPUT);
    WithDialog([&](CAdv_Seting& dlg) {
        // The click that focuses the field already resends the block as it is.
        Type(dlg, dlg.Edit(IDC_ADV_MIX_THRESHOLD), "-20");
        EXPECT_EQ(SysInput(5), 100);
        ASSERT_TRUE(PumpUntil([&] {
            const std::vector<uint8_t> p = LastPayload(SYS_ITEM_INPUT);
            return p.size() == 8 && p[5] == 100;
        }));
        const size_t after = Sent(SYS_ITEM_INPUT);
        EXPECT_GT(after, before);

        dlg.SelectSecondSource(1); // already current
        EXPECT_EQ(Sent(SYS_ITEM_INPUT), after);
        // The menu command for source 6 stores 255 (source off) in the input block, makes 6
        // current, sends one frame with byte 4 at 255, and asks the host to refresh once.
        dlg.SendMessage(platform::WM_COMMAND, platform::MakeWParam(ID_SOURCE_DIGITAL + 6, 0), 0);
        EXPECT_EQ(g_SysInput.secondSource, 255);
        EXPECT_EQ(g_SourceMatrix.nCurSecond, 6);
        ASSERT_EQ(Sent(SYS_ITEM_INPUT, after + 1), after + 1);
        EXPECT_EQ(LastPayload(SYS_ITEM_INPUT).at(4), 255);
        EXPECT_EQ(host->inputRefreshes, 1);

        // The refresh reads the mixer threshold from the same block.
        reinterpret_cast<uint8_t*>(&g_SysInput)[5] = 30;
        reinterpret_cast<uint8_t*>(&g_SysLevel)[5] = 99;
        dlg.RefreshFromGlobals();
        EXPECT_EQ(dlg.Edit(IDC_ADV_MIX_THRESHOLD)->GetValue(), 30);
    });
}

TEST_F(AdvancedDialogTest, PortClampsAndApplyStoresTheAddressWithoutSending)
{
    ConnectTcp();
    WithDialog([&](CAdv_Seting& dlg) {
        CBitButton* apply = dlg.Button(IDC_ADV_APPLY);
        EXPECT_FALSE(apply->isEnabled());
        CNumEdit* port = dlg.Edit(IDC_ADV_PORT);
        EXPECT_EQ(port->text(), QString::number(g_nTcpPort));
        // The port clamps to 65535 while still typing, and the change enables Apply. An emptied
        // port becomes 1 when focus leaves.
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
        ASSERT_TRUE(PumpUntilSent());
        const size_t frames = Traffic(core).size();
        // The poll thread reads the target meanwhile (a race for ThreadSanitizer when unguarded).
        std::atomic<bool> stop{false};
        std::thread poller([&] {
            while (!stop)
                (void)(CNet_Socket::Address().size() + CNet_Socket::Port());
        });
        Click(dlg, IDC_ADV_APPLY);
        stop = true;
        poller.join();
        EXPECT_EQ(CNet_Socket::Address(), "127.0.0.2");
        EXPECT_EQ(CNet_Socket::Port(), 9000);
        EXPECT_TRUE(apply->isEnabled()); // apply stays possible
        ASSERT_TRUE(PumpUntilSent());
        EXPECT_EQ(Traffic(core).size(), frames);
    });
}

TEST_F(AdvancedDialogTest, DbuAndVoltsStayInStepAndReachTheRecord)
{
    // With no connection, dBu and Vpp both edit the output record's limit threshold. 0 dBu is code
    // 300, shown as 2.200Vpp, and one Up key gives 301, which is 0.1 dBu, and the graph follows.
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
        EXPECT_EQ(dlg.Graph()->GetThreshold(), 301);

        // Selecting row 2, whose threshold is 420, shows OFF in both fields. The release typed
        // next lands in row 2's record.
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
        // The list keeps eight rows on a six-output device. Outputs 0, 3 and 4 share link group 1,
        // so the partners show Edit and Link.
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
// Counts every box. Boxes of type 4 get g_answer, and every other type gets IDOK.
int AnswerBox(const QString&, unsigned type, int)
{
    ++g_boxes;
    return type == 4 ? g_answer : platform::IDOK;
}

TEST_F(AdvancedDialogTest, FactoryResetAsksAndOnlyYesSends)
{
    SetModelMessageBox(&AnswerBox);
    ConnectTcp();
    const devsim::FrameFilter reset{0xA1, kBlockSystem, CAdv_Seting::kFactoryResetItem};
    WithDialog([&](CAdv_Seting& dlg) {
        EXPECT_TRUE(dlg.Button(IDC_ADV_RESET)->isEnabled());
        g_boxes = 0;
        // Answering No sends no reset frame. Answering Yes sends exactly one, and the count after
        // the dialog closes shows that closing sent no other.
        g_answer = platform::IDNO;
        Click(dlg, IDC_ADV_RESET);
        EXPECT_EQ(g_boxes, 1);
        ASSERT_TRUE(PumpUntilSent());
        EXPECT_EQ(core.CountFrames(reset), 0u);
        g_answer = platform::IDYES;
        Click(dlg, IDC_ADV_RESET);
        EXPECT_EQ(g_boxes, 2);
        EXPECT_TRUE(core.WaitForFrames(reset, 1, testtime::Limit(3000)));
        dlg.EnableResetButton(false);
        EXPECT_FALSE(dlg.Button(IDC_ADV_RESET)->isEnabled());
    });
    EXPECT_EQ(core.CountFrames(reset), 1u);
    SetModelMessageBox(nullptr);
}

TEST_F(AdvancedDialogTest, LeftAndRightMoveAroundTheFocusRing)
{
    WithDialog([&](CAdv_Seting& dlg) {
        dlg.Edit(IDC_ADV_LIM_VPP)->setFocus();
        // Right from the Vpp field moves focus to the mixer threshold, and Left moves it back.
        dlg.SendMessage(WM_FOCUS_NEXT, IDC_ADV_LIM_VPP, platform::VK_RIGHT);
        EXPECT_TRUE(dlg.Edit(IDC_ADV_MIX_THRESHOLD)->hasFocus());
        dlg.SendMessage(WM_FOCUS_NEXT, IDC_ADV_MIX_THRESHOLD, platform::VK_LEFT);
        EXPECT_TRUE(dlg.Edit(IDC_ADV_LIM_VPP)->hasFocus());
    });
}

} // namespace
