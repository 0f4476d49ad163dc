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
#include "controls/FStatic.h"
#include "pages/output/All_Link_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/ReMap_Dlg.h"
#include "platform/SettingsStore.h"
#include "support/GuiTestHooks.h"
#include "support/LinkTestSupport.h"
#include "support/MessageBoxAnswers.h"

using namespace platform;

namespace {

// The fixture opens the real main window, keeps its output page and clears the link and map-lock
// globals before and after each test, so none inherits them from another. Tests drive the page
// with WM_COMMAND messages, mouse events on its graph and clicks on the strips' select buttons,
// while modal dialogs are answered by a script or by the message-box answers. Helpers turn a
// frequency and gain into a graph point, find a band marker's centre and fire one tick of the
// graph's notice timer, which the tests fire after a release before checking its result. Checks
// read the document's output records, the page's controls and the simulated device's frames and
// image.
class OutputPageInWindowTest : public e2e::MainWindowFixture {
protected:
    void SetUp() override
    {
        // Cleared before the base setup, so any value they hold afterwards is one the program's
        // start-up gives them; the map-lock test expects that start-up to leave the map locked.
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
    // Returns the document's record by reference, with no range check; these tests pass 0 to 7.
    CKTV_OutData& Out(int i) { return *app->Document()->m_data.GetOutData(i); }
    // Roles go to outputs in order from output 0 and every output after the list gets role 0; for
    // example {kRoleFLTweeter, kRoleFRTweeter} sets outputs 0 and 1 and clears 2 to 7. The
    // relayout and refresh make the page's map buttons match before anything is checked.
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
        // The frame's size is fixed, so a page that grows or shrinks the frame fails here rather
        // than passing the containment check below.
        EXPECT_EQ(frame->rect().size(), QSize(1280, 413)) << state;
        int checked = 0;
        for (QObject* o : page->children()) {
            auto* w = qobject_cast<QWidget*>(o);
            // Only visible, non-window direct children of the page are checked; hidden controls
            // and dialogs may lie anywhere.
            if (!w || w->isWindow() || !w->isVisible())
                continue;
            ++checked;
            // The widget's origin is mapped into frame coordinates and paired with its own size,
            // so the rectangle compared is where it actually sits in the frame.
            const QRect inFrame(w->mapTo(frame, QPoint(0, 0)), w->size());
            EXPECT_TRUE(frame->rect().contains(inFrame))
                << state << ": id " << ControlId(w) << " at " << inFrame.x() << "," << inFrame.y() << " "
                << inFrame.width() << "x" << inFrame.height();
        }
        // More than 40 checked controls guards against a page with nothing shown passing every
        // containment check vacuously.
        EXPECT_GT(checked, 40) << state;
    }

    QPoint MarkerCentre(int output, int band)
    {
        // The midpoint uses integer division of the marker rectangle's edges, in the graph's
        // coordinates, as the mouse events on the graph need.
        const FilterRect& r = Out(output).GetFilter(band)->m_rcMarker;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QPoint At(double hz, double dB) const
    {
        // Frequency maps to a log step across the plot's width and gain to a step down its height,
        // each offset by the plot's top-left corner.
        const QRect plot = page->m_graph.PlotRect();
        return QPoint(plot.left() + FreqToLogStep(hz, plot.width()), plot.top() + GainToStep(dB, plot.height()));
    }
    // One tick of the graph's notice timer, and the page's handling of what it posted.
    void GraphTick()
    {
        timers.Fire(page->m_graph, CFStatic::kNotifyTimer);
        testing_gui::ProcessEvents();
    }

    COutputDlg* page = nullptr;
};

TEST_F(OutputPageInWindowTest, EveryVisibleControlLiesInThePageFrame)
{
    // Eight roles are assigned so every strip and map control is shown, and the check is repeated
    // after switching to Chinese.
    SetRoles({kRoleFLTweeter, 2, kRoleFLWoofer, kRoleFRTweeter, 8, kRoleFRWoofer, kRoleLSub, kRoleRSub});
    ExpectPageInsideFrame("English");
    view->ToggleLanguage(true);
    testing_gui::ProcessEvents();
    ExpectPageInsideFrame("Chinese");
}

TEST_F(OutputPageInWindowTest, LrLinkDialogsAnswerReachesThePage)
{
    SetRoles({kRoleFLTweeter, kRoleFRTweeter});
    // Different gains, 260 and 140, show which side of the pair was copied into the other.
    Out(0).EditFilter(0)->SetGainCode(260);
    Out(1).EditFilter(0)->SetGainCode(140);
    testing_gui::ModalScript script;
    // The first answer cancels: the link stays off and output 0 keeps 260.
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
    // Output 2 is given the sub role in the stored role state and the others 0; choosing the
    // default later must bring back exactly this.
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
    // Emptying the map also leaves output 0 without a delay edit on the page.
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

TEST_F(OutputPageInWindowTest, BandHeldThroughAnUnplugAndReconnectStaysWhereItIsOnHover)
{
    // A USB connection is needed so the bus can detach and reattach the fake device while the
    // button is held.
    ConnectUsb();
    CFStatic& graph = page->m_graph;
    const QPoint from = MarkerCentre(0, 1);
    QTest::mouseMove(&graph, from);
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    QTest::mouseMove(&graph, At(400, 4));
    // Unplugged and plugged in again while the button is held: the page shows
    // the reset outputs, then the downloaded ones.
    bus->Detach("fake-hid-1");
    // Connect type 0 shows the unplug was seen before the device is attached again.
    ASSERT_TRUE(PumpUntil([] { return g_nConnectType == 0; }));
    bus->Attach(core, "fake-hid-1");
    ASSERT_TRUE(PumpUntil([] { return g_bOnline == 1; }));
    ASSERT_TRUE(PumpUntilIdle());
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, At(400, 4));
    GraphTick();
    ASSERT_TRUE(OutputWritesSettled());
    ClearDeviceLog();

    // Read after the reconnect, since the download may have replaced the band; hovering afterwards
    // must change neither value.
    const int freq = Out(0).GetFilter(1)->GetFreq(), gain = Out(0).GetFilter(1)->GetGainCode();
    const QPoint now = MarkerCentre(0, 1);
    // Moves start on the marker and go far from it, yet none may drag the band without a new
    // press.
    for (QPoint pt : {now, QPoint(now.x() + 2, now.y() + 1), At(3000, 8), At(6000, -8)})
        QTest::mouseMove(&graph, pt);
    GraphTick();
    EXPECT_EQ(Out(0).GetFilter(1)->GetFreq(), freq);
    EXPECT_EQ(Out(0).GetFilter(1)->GetGainCode(), gain);
    EXPECT_EQ(page->m_spinGain[1].GetPos(), gain);
    ASSERT_TRUE(OutputWritesSettled());
    // No row write of type 4 for output 0, band 1 reached the device after the log was cleared.
    EXPECT_FALSE(DeviceGot(0xA1, 4, 0, 1));
}

TEST_F(OutputPageInWindowTest, DragReleasedJustBeforeAnotherOutputIsChosenReachesItsLinkedPartner)
{
    Connect();
    // Outputs 0 and 1 share link group 1, so an edit on one is copied to the other.
    g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
    ClearDeviceLog();
    const int untouched = Out(2).GetFilter(1)->GetGainCode();
    CFStatic& graph = page->m_graph;
    const QPoint from = MarkerCentre(0, 1);
    QTest::mouseMove(&graph, from);
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    QTest::mouseMove(&graph, At(1000, 6));
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, At(1000, 6));
    // Output 3 is chosen on its strip before the graph's next tick.
    QTest::mouseClick(view->Strip(2)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(g_nCurOutput, 2);
    GraphTick();

    const CFilter& dragged = *Out(0).GetFilter(1);
    // Gain codes run in 0.1 dB steps from -20 dB, so +6 dB is 200 + 60 = 260; the tolerance of 8
    // codes allows for pixel rounding of the drop point.
    EXPECT_NEAR(dragged.GetGainCode(), 260, 8);
    EXPECT_EQ(Out(1).GetFilter(1)->GetFreq(), dragged.GetFreq());
    EXPECT_EQ(Out(1).GetFilter(1)->GetGainCode(), dragged.GetGainCode());
    EXPECT_EQ(Out(2).GetFilter(1)->GetGainCode(), untouched);
    EXPECT_EQ(page->m_spinGain[1].GetPos(), untouched); // the page shows output 3
    // The tick has cleared the graph's click-ended flag.
    EXPECT_EQ(graph.m_bClickEnded, 0);
    // The partner's band is written to the device, and output 2's is not.
    EXPECT_TRUE(PumpUntil([&] { return DeviceGot(0xA1, 4, 1, 1); }));
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_FALSE(DeviceGot(0xA1, 4, 2, 1));

    // Chosen instead: the partner itself, which the page then shows with the band.
    QTest::mouseClick(view->Strip(0)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    const QPoint second = MarkerCentre(0, 2);
    QTest::mouseMove(&graph, second);
    QTest::mousePress(&graph, Qt::LeftButton, {}, second);
    QTest::mouseMove(&graph, At(3000, -6));
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, At(3000, -6));
    QTest::mouseClick(view->Strip(1)->GetDlgItem(IDC_STRIP_SELECT), Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(g_nCurOutput, 1);
    GraphTick();
    const int gain = Out(0).GetFilter(2)->GetGainCode();
    EXPECT_NEAR(gain, 140, 8);
    EXPECT_EQ(Out(1).GetFilter(2)->GetGainCode(), gain);
    EXPECT_EQ(page->m_spinGain[2].GetPos(), gain);
    EXPECT_EQ(page->m_fader[2].GetPos(), gain);
}

TEST_F(OutputPageInWindowTest, MapLockIsLiftedByTheDeviceMapAndByAFileWithoutRoles)
{
    // The program starts with the map locked. A preset file loaded while it
    // is locked keeps the lock while an output holds a role and lifts it,
    // with the page's lock button, when none does. A preset file's roles are
    // those its output blocks carry.
    ASSERT_EQ(g_bMapLocked, 1);
    // The first map button shows the lock as checked.
    ASSERT_EQ(page->m_btnMap[0].GetCheck(), 1);
    const int saved = OutputRole(0);
    // Two preset files are saved: Setting1 with output 0 as front-left tweeter, Setting0 with no
    // roles; the loads below name them with the .qzds extension the save adds. Output 0's role is
    // restored afterwards.
    for (int roles : {1, 0}) {
        for (int o = 0; o < 8; ++o)
            Out(o).SetRoleNoXover(roles && o == 0 ? kRoleFLTweeter : 0);
        AnswerFileDialogs(dir.filePath(QString("Setting%1").arg(roles)));
        PresetMenu(ID_SAVE_PRESET_FILE);
    }
    Out(0).SetRoleNoXover(saved);
    for (int roles : {1, 0}) {
        AnswerFileDialogs(dir.filePath(QString("Setting%1.qzds").arg(roles)));
        PresetMenu(ID_LOAD_PRESET_FILE);
        // The lock survives only the file whose output block carries a role.
        EXPECT_EQ(g_bMapLocked, roles) << roles;
        EXPECT_EQ(page->m_btnMap[0].GetCheck(), roles) << roles;
        EXPECT_EQ(OutputRole(0), roles ? kRoleFLTweeter : 0) << roles;
    }

    // Locked again, the device's map lifts the lock on connecting.
    SetRoles({kRoleFLTweeter});
    // Yes answers the lock question the map-lock command asks.
    boxes.Answer(IDYES);
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_LOCK), 0);
    ASSERT_EQ(g_bMapLocked, 1);
    ASSERT_EQ(page->m_btnMap[0].GetCheck(), 1);
    Connect();
    EXPECT_EQ(g_bMapLocked, 0);
    EXPECT_EQ(page->m_btnMap[0].GetCheck(), 0);
}

TEST_F(OutputPageInWindowTest, LoadedMapGivesTheOutputsTheFilesRolesAndCrossoversAndSendsThem)
{
    Connect();
    SetRoles({kRoleFLTweeter, kRoleFRTweeter, kRoleSub});
    // The output map is copied from the roles so the saved map file carries them.
    for (int o = 0; o < 8; ++o)
        g_byOutputMap[o] = uint8_t(OutputRole(o));
    auto setXover = [&](int o, int hpf, int lpf) {
        Out(o).EditFilter(Out(o).GetHPFIndex())->SetFreq(hpf, false);
        Out(o).EditFilter(Out(o).GetLPFIndex())->SetFreq(lpf, false);
    };
    setXover(0, 2500, 18000);
    setXover(2, 30, 90);
    AnswerFileDialogs(dir.filePath("Speakers"));
    // The map is saved under the chosen name with the .chac extension added.
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_SAVE), 0);
    ASSERT_TRUE(QFile::exists(dir.filePath("Speakers.chac")));

    // Other roles and crossovers since; the file brings its own back.
    SetRoles({kRoleFRTweeter, kRoleFLTweeter});
    for (int o = 0; o < 8; ++o)
        g_byOutputMap[o] = uint8_t(OutputRole(o));
    setXover(0, 100, 5000);
    setXover(2, 20, 20000);
    ASSERT_TRUE(OutputWritesSettled());
    // The log is cleared so only writes made by the load follow.
    ClearDeviceLog();
    AnswerFileDialogs(dir.filePath("Speakers.chac"));
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_LOAD), 0);
    EXPECT_EQ(OutputRole(0), kRoleFLTweeter);
    EXPECT_EQ(OutputRole(2), kRoleSub);
    EXPECT_EQ(Out(0).GetRole(), kRoleFLTweeter);
    EXPECT_EQ(Out(0).GetHPF()->GetFreq(), 2500);
    EXPECT_EQ(Out(0).GetLPF()->GetFreq(), 18000);
    EXPECT_EQ(Out(2).GetHPF()->GetFreq(), 30);
    EXPECT_EQ(Out(2).GetLPF()->GetFreq(), 90);
    // The current output's crossover edits show the file's values.
    ASSERT_EQ(g_nCurOutput, 0);
    EXPECT_EQ(page->m_editHpf.text(), "2500Hz");

    // The device ends up with the file's crossovers.
    ASSERT_TRUE(OutputWritesSettled());
    // Each output's crossover row sits at the block offset plus the output's index times the block
    // size plus the crossover row's index times the row size.
    for (int o : {0, 2}) {
        XoverRecord want{};
        Out(o).GetXoverRecord(want);
        const std::vector<uint8_t> row =
            core.ImageBytes(0, kOutBlockOffset + kOutBlockSize * size_t(o) + size_t(kOutRowXover) * kRowSize, kRowSize);
        XoverRecord got = XoverRecord::FromRow(row.data());
        EXPECT_EQ(got.wHpfFreq, want.wHpfFreq) << o;
        EXPECT_EQ(got.wLpfFreq, want.wLpfFreq) << o;
    }
    // The HPF frequency is stored low byte first: 2500 is 0x09C4, so the row begins 0xC4, 0x09.
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + size_t(kOutRowXover) * kRowSize, 2),
              (std::vector<uint8_t>{2500 & 0xFF, 2500 >> 8}));
}

} // namespace
