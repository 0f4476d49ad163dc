// The input page and its connector panel, offscreen: band edits by keys,
// clicks and the fader reach the music-input record; the source, AUX layout
// and second-source rules keep the globals and the buttons in step.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QTest>

#include "app/MessageBox.h"
#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/Music_InData.h"
#include "model/PresetImage.h"
#include "pages/PageHost.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/InputSourcePort.h"
#include "platform/UserMessages.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"
#include "support/RecordingReceiver.h"

using namespace platform;

namespace {

// Gives the page a recording window, its own link session and an empty group table, so whatever
// the page posts or queues stays inside the test.
class FakeHost : public CPageHost {
public:
    MessageTarget* HostWindow() override { return &window; }
    CLinkSession& Link() override { return session; }
    CLinkGroupTable& Groups() override { return groups; }

    RecordingReceiver window;
    CLinkSession session;
    CLinkGroupTable groups;
};

// Records each level-page sync as a (modeFlag, oldSource) pair and counts user source choices.
// Tests assign a fresh one just before the step they check.
class RecordingPort : public CInputSourcePort {
public:
    void SyncLevelPage(int modeFlag, int oldSource) override { syncs.push_back({modeFlag, oldSource}); }
    void SourceChosenByUser() override { ++chosen; }
    std::vector<std::pair<int, int>> syncs;
    int chosen = 0;
};

class InputPageTest : public ::testing::Test {
protected:
    // Globals are set after InitData and before the page is created. The data root goes to the
    // session first, and the music record is put in PEQ mode before the page reads it.
    void SetUp() override
    {
        testing_gui::EnsureApp();
        InitData();
        g_bChinese = 0;
        g_bOnline = 0;
        g_nCurInput = 1;
        g_nAuxLayout = 0;
        data = std::make_unique<CKTV_Data>();
        host.session.SetDataRoot(data.get());
        data->GetMusicData(1)->SetEqMode(0); // PEQ: every row of edits shows
        // Confirmation boxes go through ShowMessageBox, which MessageBoxAnswers can script;
        // TearDown removes the hook again.
        SetModelMessageBox(&ShowMessageBox);
        page = std::make_unique<CInPutDlg>();
        page->SetHost(&host);
        page->SetSourcePort(&port);
        ASSERT_TRUE(page->Create(nullptr));
        page->SetSourceRecords(data.get());
        // SetSourceRecords must come before RefreshFromRecord, which loads the current input's
        // bands into the controls.
        page->RefreshFromRecord();
        page->show();
        QApplication::setActiveWindow(page.get());
        Events();
    }
    void TearDown() override
    {
        // The page is destroyed before the session loses its data root. The globals that tests
        // change are then put back for the next test.
        page.reset();
        host.session.SetDataRoot(nullptr);
        SetModelMessageBox(nullptr);
        g_bOnline = 0;
        g_bChinese = 0;
        g_SysLevel.modeFlag = 0;
    }

    static void Events() { testing_gui::ProcessEvents(); }
    // Follows g_nCurInput, so after a source change it names the new source's record.
    CMusic_InData& Record() { return *data->GetMusicData(g_nCurInput); }
    CFilter& Band(int i) { return *Record().GetFilter(i); }
    void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, w.rect().center()); }
    // Types into a band's edit and moves the focus away, which commits it.
    void Type(CNumEdit& edit, const QString& text)
    {
        // The click selects the band and puts the focus in the edit; selectAll makes the typed
        // text replace the old value.
        Click(edit);
        Events();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        page->setFocus(Qt::OtherFocusReason);
        Events();
    }

    testing_gui::ManualTimers timers; // before the page: the graph starts its timer
    FakeHost host;
    RecordingPort port;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CInPutDlg> page;
};

TEST_F(InputPageTest, BandEditsReachTheRecordAndAreDirtyOnlyOnline)
{
    // Gain codes are 200 + 10 × dB: "-4" gives 160 and "3.5" gives 235. The band is marked dirty
    // only while online. Either way the fader follows, the band's label turns red and its gain
    // edit is highlighted.
    for (int online : {0, 1}) {
        g_bOnline = online;
        Band(2).SetDirty(0);
        Type(page->GainEdit(2), online ? QStringLiteral("3.5") : QStringLiteral("-4"));
        EXPECT_EQ(Band(2).GetGainCode(), online ? 235 : 160) << online;
        EXPECT_EQ(Band(2).IsDirty(), online) << online;
        EXPECT_EQ(page->Fader(2).GetPos(), Band(2).GetGainCode());
        EXPECT_EQ(page->SelectedLabel(), &page->BandLabel(2));
        EXPECT_EQ(page->BandLabel(2).GetTextColor(), RGB(255, 0, 0));
        EXPECT_EQ(page->HighlightedEdit(), &page->GainEdit(2));
    }

    g_bOnline = 1;
    Type(page->FreqEdit(4), QStringLiteral("1000"));
    EXPECT_EQ(Band(4).GetFreq(), 1000);
    EXPECT_EQ(page->HighlightedEdit(), &page->FreqEdit(4));

    // The fader moved by its keys: the gain edit and the record follow.
    const int before = Band(6).GetGainCode();
    page->Fader(6).setFocus(Qt::OtherFocusReason);
    // One Up key on a fader is one code, a tenth of a dB. The record and the gain spin both move
    // by exactly one.
    QTest::keyClick(&page->Fader(6), Qt::Key_Up);
    Events();
    EXPECT_EQ(Band(6).GetGainCode(), before + 1);
    EXPECT_EQ(page->GainSpin(6).GetPos(), before + 1);

    // A gain beyond the controls' +-12 dB shows clamped; selecting the band
    // by a click is no edit of it.
    if (FilterEdit f = Record().EditFilter(7))
        f->SetGainCode(330);
    // Code 330 is +13 dB. The spin shows the clamped 320 (+12 dB), while retyping the shown text
    // leaves the record at 330.
    page->RefreshFromRecord();
    EXPECT_EQ(page->GainSpin(7).GetPos(), 320);
    Type(page->GainEdit(7), page->GainEdit(7).text());
    EXPECT_EQ(Band(7).GetGainCode(), 330);

    // Typing the value the band already holds writes nothing.
    Band(6).SetDirty(0);
    Type(page->GainEdit(6), page->GainEdit(6).text());
    EXPECT_EQ(Band(6).IsDirty(), 0);
}

TEST_F(InputPageTest, GraphDragLoadsTheBandIntoItsControls)
{
    g_bOnline = 1;
    CFStatic& graph = page->Graph();
    const FilterRect& r = Band(2).m_rcMarker;
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QPoint to(from.x(), from.y() - 30);
    QTest::mouseMove(&graph, from);
    // The press starts at the centre of band 2's marker, and the release comes 30 pixels higher,
    // which must raise the gain above 0 dB (code 200).
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    QTest::mouseMove(&graph, to);
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, to);
    // The graph reports the drag only when its notify timer fires. ManualTimers holds that timer,
    // so it is fired by hand, and the assertion proves it was pending.
    ASSERT_TRUE(timers.Fire(graph, CFStatic::kNotifyTimer));
    Events();
    EXPECT_GT(Band(2).GetGainCode(), 200);
    EXPECT_EQ(Band(2).IsDirty(), 1);
    EXPECT_EQ(page->GainSpin(2).GetPos(), Band(2).GetGainCode());
    EXPECT_EQ(page->Fader(2).GetPos(), Band(2).GetGainCode());
    EXPECT_FALSE(page->BypassButton(2).GetCheck());
    EXPECT_EQ(page->SelectedLabel(), &page->BandLabel(2));
    EXPECT_EQ(graph.m_bClickEnded, 0);

    // Notices for another channel or a band past the list are ignored; a
    // click that ended on another input is not reported again.
    graph.m_bClickEnded = 1;
    // The notice carries the band in wParam and the channel in lParam. For another channel nothing
    // is loaded, yet the graph's click-ended flag is still cleared.
    page->SendMessage(WM_EQ_POINT_DRAGGED, 5, g_nCurInput + 1);
    EXPECT_EQ(graph.m_bClickEnded, 0);
    // Band 40 lies past the band list, so the selection stays on band 2.
    page->SendMessage(WM_EQ_POINT_DRAGGED, 40, g_nCurInput);
    EXPECT_EQ(page->SelectedLabel(), &page->BandLabel(2));
}

TEST_F(InputPageTest, BypassButtonKeepsTheGainAndAFlatBandStaysOff)
{
    Type(page->GainEdit(3), QStringLiteral("3"));
    ASSERT_EQ(Band(3).GetGainCode(), 230);
    ASSERT_FALSE(page->BypassButton(3).GetCheck());

    // Bypassing shows 0.0 and puts the fader at 200, while the record keeps its +3 dB.
    // Un-bypassing brings code 230 back into the spin and the fader.
    Click(page->BypassButton(3));
    EXPECT_TRUE(Band(3).IsOff());
    EXPECT_TRUE(page->BypassButton(3).GetCheck());
    EXPECT_EQ(page->GainEdit(3).text(), QStringLiteral("0.0"));
    EXPECT_EQ(page->Fader(3).GetPos(), 200);
    EXPECT_NEAR(Band(3).GetGain(), 3.0, 1e-9); // kept for later

    Click(page->BypassButton(3));
    EXPECT_FALSE(Band(3).IsOff());
    EXPECT_EQ(page->GainSpin(3).GetPos(), 230);
    EXPECT_EQ(page->Fader(3).GetPos(), 230);

    // 0 dB is off; clicking its "BY" leaves it off.
    Type(page->GainEdit(3), QStringLiteral("0"));
    EXPECT_TRUE(page->BypassButton(3).GetCheck());
    Click(page->BypassButton(3));
    EXPECT_TRUE(Band(3).IsOff());
    EXPECT_TRUE(page->BypassButton(3).GetCheck());
}

TEST_F(InputPageTest, TabAndEnterWalkTheEditsInBothLayouts)
{
    // Control ids add the band index to a column's base id, so IDC_FREQ_EDIT alone is band 0's
    // frequency edit.
    auto focused = [] { return ControlId(QApplication::focusWidget()); };
    // PEQ: Tab from the last gain edit wraps to the first frequency edit.
    page->GainEdit(14).setFocus(Qt::OtherFocusReason);
    // Band 14 is the last band, and Tab from it wraps to band 0's frequency edit and selects band
    // 0.
    QTest::keyClick(&page->GainEdit(14), Qt::Key_Tab);
    Events();
    EXPECT_EQ(focused(), CInPutDlg::IDC_FREQ_EDIT);
    EXPECT_EQ(page->SelectedLabel(), &page->BandLabel(0));
    // Enter goes down the band's column, then on to the next band.
    QTest::keyClick(&page->FreqEdit(0), Qt::Key_Return);
    Events();
    EXPECT_EQ(focused(), CInPutDlg::IDC_BW_EDIT);
    // The focus-next notice from the frequency column lands on the last band's gain edit.
    page->SendMessage(WM_FOCUS_NEXT, CInPutDlg::IDC_FREQ_EDIT, 37);
    EXPECT_EQ(focused(), CInPutDlg::IDC_GAIN_EDIT + 14);

    // GEQ: only the gain edits, in a ring; frequency and bandwidth hidden.
    testing_gui::MessageBoxAnswers boxes;
    // The mode switch asks first, so the Yes answer is queued before the click converts PEQ to
    // GEQ.
    boxes.Answer(IDYES);
    Click(page->Button(CInPutDlg::IDC_EQ_MODE));
    ASSERT_EQ(page->EqMode(), 1);
    EXPECT_FALSE(page->FreqEdit(0).isVisible());
    EXPECT_FALSE(page->BwEdit(0).isVisible());
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_GEQ_LABEL).isVisible());
    page->GainEdit(14).setFocus(Qt::OtherFocusReason);
    // In GEQ, Enter from the last gain edit wraps to the first one.
    QTest::keyClick(&page->GainEdit(14), Qt::Key_Return);
    Events();
    EXPECT_EQ(focused(), CInPutDlg::IDC_GAIN_EDIT);
}

TEST_F(InputPageTest, EqModeNoChangesNothingAndYesResetsEveryBand)
{
    // "5" is code 250, which the No answer below must leave alone.
    Type(page->GainEdit(1), QStringLiteral("5"));
    const int mode = Record().GetEqMode();
    testing_gui::MessageBoxAnswers boxes;
    boxes.Answer(IDNO);
    Click(page->Button(CInPutDlg::IDC_EQ_MODE));
    // Exactly one box is asked, and No keeps both the record's mode and the button's check state.
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Whether the PEQ Mode convert to GEQ Mode?"));
    EXPECT_EQ(Record().GetEqMode(), mode);
    EXPECT_EQ(Band(1).GetGainCode(), 250);
    EXPECT_EQ(page->Button(CInPutDlg::IDC_EQ_MODE).GetCheck(), mode);

    // Reset all with Yes: the band is flat again (no link: nothing queued).
    boxes.Answer(IDYES);
    // Resetting all makes every band flat again, so band 1 goes back to code 200.
    Click(page->Button(CInPutDlg::IDC_RESET_ALL));
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Whether the reset All EQ?"));
    EXPECT_TRUE(Band(1).IsOff());
    EXPECT_EQ(page->GainSpin(1).GetPos(), 200);
}

TEST_F(InputPageTest, BypassAllAsksAndRestoringFlatBandsAsksNothing)
{
    testing_gui::MessageBoxAnswers boxes;
    // Every band is flat at start: restoring has nothing to restore.
    page->RefreshFromRecord();
    // With every band at 0 dB, the bypass-all button shows checked, and clicking it has nothing to
    // restore: no box and no change.
    ASSERT_TRUE(page->Button(CInPutDlg::IDC_BYPASS_ALL).GetCheck());
    Click(page->Button(CInPutDlg::IDC_BYPASS_ALL));
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_BYPASS_ALL).GetCheck());

    // "2" is code 220, which unchecks bypass-all. A No answer then leaves the band on.
    Type(page->GainEdit(0), QStringLiteral("2"));
    ASSERT_FALSE(page->Button(CInPutDlg::IDC_BYPASS_ALL).GetCheck());
    boxes.Answer(IDNO);
    Click(page->Button(CInPutDlg::IDC_BYPASS_ALL));
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Whether ByPass All EQ?"));
    EXPECT_FALSE(Band(0).IsOff());
    EXPECT_FALSE(page->Button(CInPutDlg::IDC_BYPASS_ALL).GetCheck());

    boxes.Answer(IDYES);
    // Yes bypasses every band and checks each band's own bypass button.
    Click(page->Button(CInPutDlg::IDC_BYPASS_ALL));
    EXPECT_TRUE(Band(0).IsOff());
    EXPECT_TRUE(page->BypassButton(0).GetCheck());
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_BYPASS_ALL).GetCheck());

    boxes.Answer(IDYES);
    // A second Yes restores the bands, and band 0 gets its kept gain back: code 220.
    Click(page->Button(CInPutDlg::IDC_BYPASS_ALL));
    EXPECT_EQ(boxes.Last().text, QStringLiteral("Whether Restore All EQ?"));
    EXPECT_FALSE(Band(0).IsOff());
    EXPECT_EQ(page->GainSpin(0).GetPos(), 220);
}

// Choosing an AUX layout maps main sources the layout lacks to AUX1.
TEST_F(InputPageTest, AuxLayoutMapsTheMainSourceAndHidesItsButtons)
{
    // Each case gives the source, the new layout, the expected source and whether source buttons 4
    // and 5 hide. Layout 2 maps sources 4 and 5 to 3, layout 1 maps only 5 to 3, and sources 0 and
    // 1 never move.
    struct Case { int source, layout, expect; bool hide4, hide5; };
    const Case cases[] = {
        {5, 2, 3, true, true}, {4, 2, 3, true, true}, {1, 2, 1, true, true}, {5, 1, 3, false, true},
        {4, 1, 4, false, true}, {0, 1, 0, false, true}, {5, 0, 5, false, false},
    };
    for (const Case& c : cases) {
        // A different layout is set first so the checked call is always a change. The port is
        // reset after the refresh, so only that call is counted.
        page->SetAuxLayout(c.layout == 0 ? 1 : 0);
        g_nCurInput = c.source;
        g_SysInput.source = uint8_t(c.source);
        page->RefreshFromRecord();
        port = RecordingPort{};
        page->SetAuxLayout(c.layout);
        EXPECT_EQ(g_nCurInput, c.expect) << c.source << "/" << c.layout;
        EXPECT_EQ(g_SysInput.source, c.expect);
        EXPECT_EQ(g_SysInput.auxLayout, c.layout);
        // A real layout change counts as one user source choice, even when the source is kept, as
        // in 4 under layout 1.
        EXPECT_EQ(port.chosen, 1);
        EXPECT_EQ(page->Button(CInPutDlg::IDC_SOURCE + 4).isVisible(), !c.hide4);
        EXPECT_EQ(page->Button(CInPutDlg::IDC_SOURCE + 5).isVisible(), !c.hide5);
        EXPECT_TRUE(page->Button(CInPutDlg::IDC_AUX_LAYOUT + c.layout).GetCheck());
        EXPECT_TRUE(page->Button(CInPutDlg::IDC_SOURCE + c.expect).GetCheck());
        EXPECT_EQ(page->CurrentRecord(), data->GetMusicData(c.expect));
    }
    // The same layout again: only the level page hears of it.
    port = RecordingPort{};
    // Repeating the current layout makes no choice and sends only one level-page sync.
    page->SetAuxLayout(g_nAuxLayout);
    EXPECT_EQ(port.chosen, 0);
    EXPECT_EQ(port.syncs.size(), 1u);
}

TEST_F(InputPageTest, SameSourceOnAButtonIsIgnoredButThePanelChoosesItAgain)
{
    page->OnSourceButton(3);
    ASSERT_EQ(g_nCurInput, 3);
    port = RecordingPort{};
    // Clicking the already current source chooses nothing, but the level page still gets a sync of
    // mode flag 0 and old source 3.
    Click(page->Button(CInPutDlg::IDC_SOURCE + 3));
    EXPECT_EQ(port.chosen, 0);
    ASSERT_EQ(port.syncs.size(), 1u);
    EXPECT_EQ(port.syncs[0], std::make_pair(0, 3));

    // The AUX1 connector for source 3 counts as a choice again, while the source stays 3.
    Click(*page->ConnectorPanel().Connector(CInMode_Dlg::IDC_CONN_AUX1));
    Events();
    EXPECT_EQ(port.chosen, 1);
    EXPECT_EQ(g_nCurInput, 3);

    // A different connector switches the source and its record.
    Click(*page->ConnectorPanel().Connector(CInMode_Dlg::IDC_CONN_HIGH));
    Events();
    EXPECT_EQ(g_nCurInput, 1);
    EXPECT_EQ(page->CurrentRecord(), data->GetMusicData(1));
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_SOURCE + 1).GetCheck());
    EXPECT_FALSE(page->Button(CInPutDlg::IDC_SOURCE + 3).GetCheck());
}

TEST_F(InputPageTest, ASecondSourceNoLongerAllowedBecomesNone)
{
    page->OnSourceButton(0);
    // Digital allows AUX2 (4) in layout 0; the six-channel layout does not.
    ASSERT_TRUE(g_SourceMatrix.nAvailable[4]);
    // Source 0 allows second source 4. The menu enables 4 and disables 0, the source itself.
    page->SetSecondSource(4);
    EXPECT_EQ(g_SysInput.secondSource, 4);
    EXPECT_EQ(page->Button(CInPutDlg::IDC_SECOND_SOURCE).CurrentBitmapId(), 3124u);
    EXPECT_TRUE(page->PrepareSecondSourceMenu().actions()[4]->isEnabled());
    EXPECT_FALSE(page->PrepareSecondSourceMenu().actions()[0]->isEnabled());

    // Layout 2 removes 4 from what may be chosen, so the second source ends as 255 in g_SysInput
    // and 6 in g_SourceMatrix, with a new button face.
    page->SetAuxLayout(2);
    EXPECT_EQ(g_SysInput.secondSource, 255);
    EXPECT_EQ(g_SourceMatrix.nCurSecond, 6);
    EXPECT_EQ(page->Button(CInPutDlg::IDC_SECOND_SOURCE).CurrentBitmapId(), 3126u);
    EXPECT_FALSE(page->PrepareSecondSourceMenu().actions()[4]->isEnabled());
}

TEST_F(InputPageTest, DeviceAndLevelPageSourcesAreFollowedWithoutSending)
{
    // The source named in lParam is taken over, and the buttons and the AUX2 connector follow. The
    // port hears nothing: no choice and no sync.
    page->SendMessage(WM_INPUT_SOURCE_CHANGED, 6, 4);
    EXPECT_EQ(g_nCurInput, 4);
    EXPECT_EQ(g_SysInput.source, 4);
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_SOURCE + 4).GetCheck());
    EXPECT_FALSE(page->Button(CInPutDlg::IDC_SOURCE + 1).GetCheck());
    EXPECT_TRUE(page->ConnectorPanel().Connector(CInMode_Dlg::IDC_CONN_AUX2)->GetCheck());
    EXPECT_EQ(port.chosen, 0);
    EXPECT_TRUE(port.syncs.empty());

    // The level page changed the source and cleared the mode flag.
    g_SysLevel.modeFlag = 1;
    page->RefreshFromRecord();
    EXPECT_TRUE(page->GainEdit(0).isReadOnly());
    EXPECT_FALSE(page->Button(CInPutDlg::IDC_BYPASS_ALL).isEnabled());
    EXPECT_EQ(page->Button(CInPutDlg::IDC_SOURCE + 4).CurrentBitmapId(), 8214u);
    g_SysLevel.modeFlag = 0;
    g_nCurInput = 2;
    // After the sync notice, the buttons follow g_nCurInput, set to 2 just before, and the edits
    // become editable again.
    page->SendMessage(WM_INPUT_SOURCE_SYNC, 1, 4);
    EXPECT_FALSE(page->GainEdit(0).isReadOnly());
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_SOURCE + 2).GetCheck());
    EXPECT_FALSE(page->Button(CInPutDlg::IDC_SOURCE + 4).GetCheck());
}

TEST_F(InputPageTest, SourceChoiceClearsTheModeFlag)
{
    g_SysLevel.modeFlag = 1;
    page->RefreshFromRecord();
    // Choosing a source clears the flag and tells the level page the old mode flag 1 and old
    // source 1.
    page->OnSourceButton(3);
    EXPECT_EQ(g_SysLevel.modeFlag, 0);
    ASSERT_EQ(port.syncs.size(), 1u);
    EXPECT_EQ(port.syncs[0], std::make_pair(1, 1));
    EXPECT_FALSE(page->GainEdit(0).isReadOnly());
    EXPECT_TRUE(page->Button(CInPutDlg::IDC_BYPASS_ALL).isEnabled());
}

TEST_F(InputPageTest, TheOffSourceShowsDisabledBands)
{
    // Source 6 has no record, so the band controls are read-only or disabled.
    page->SendMessage(WM_INPUT_SOURCE_CHANGED, 6, 6);
    EXPECT_EQ(g_nCurInput, 6);
    EXPECT_EQ(page->CurrentRecord(), nullptr);
    EXPECT_TRUE(page->GainEdit(0).isReadOnly());
    EXPECT_FALSE(page->BypassButton(0).isEnabled());
    // Edits and graph notices on the off source change nothing and do not crash.
    page->SendMessage(WM_COMMAND, MakeWParam(CInPutDlg::IDC_GAIN_EDIT, 0), 0);
    page->SendMessage(WM_EQ_POINT_DRAGGED, 0, 6);
    Click(page->Button(CInPutDlg::IDC_BYPASS_ALL));
    for (int s = 0; s < 6; ++s)
        EXPECT_FALSE(page->Button(CInPutDlg::IDC_SOURCE + s).GetCheck());
}

TEST(InputConnectorPanel, TheCheckedConnectorFollowsSourceAndLayout)
{
    testing_gui::EnsureApp();
    struct Case { int layout, source, connector; };
    // A connector of 0 means none is checked: source 5 under layout 2, and source 6 under any
    // layout.
    const Case cases[] = {
        {0, 0, CInMode_Dlg::IDC_CONN_DIGITAL}, {0, 2, CInMode_Dlg::IDC_CONN_BLUETOOTH},
        {0, 5, CInMode_Dlg::IDC_CONN_AUX3}, {1, 5, CInMode_Dlg::IDC_CONN_4CH}, {1, 4, CInMode_Dlg::IDC_CONN_4CH_AUX2},
        {2, 4, CInMode_Dlg::IDC_CONN_6CH}, {2, 5, 0}, {0, 6, 0},
    };
    CInMode_Dlg panel;
    ASSERT_TRUE(panel.Create(nullptr));
    for (const Case& c : cases) {
        g_nAuxLayout = c.layout;
        g_nCurInput = c.source;
        panel.ShowLayout();
        panel.CheckCurrentSource();
        // Every listed connector is checked, so exactly the expected one is on and each other one
        // is off.
        for (int id : {2704, 2705, 2706, 2707, 2708, 2710, 2711, 2712, 2713, 2714, 2715})
            EXPECT_EQ(panel.Connector(id)->GetCheck(), id == c.connector) << c.layout << "/" << c.source << " " << id;
    }
    // There is no fixture here, so the globals this test changed are put back by hand.
    g_nAuxLayout = 0;
    g_nCurInput = 1;
}

} // namespace
