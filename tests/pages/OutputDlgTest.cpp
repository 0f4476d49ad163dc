// The output page driven as a user drives it: typing, spins, buttons and list
// choices; asserts on the records, the dirty flags and what reaches the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <deque>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutputDlg.h"
#include "platform/MessageBoxTypes.h"
#include "platform/UserMessages.h"
#include "support/GuiTestHooks.h"
#include "devsim/FakeHidBackend.h"
#include "pages/OutputPageHost.h"

using namespace platform;

namespace {

// Scripted replies for model message boxes, consumed front first; each test sets them just before
// the action that prompts.
std::deque<int> g_answers;
std::vector<QString> g_prompts;
// Stands in for the model's message box: it records every prompt text and returns the next
// scripted reply, or IDNO once the queue is empty, so a prompt with no scripted answer behaves as
// the user pressing No.
int AnswerBox(const QString& text, unsigned, int)
{
    g_prompts.push_back(text);
    if (g_answers.empty())
        return IDNO;
    const int a = g_answers.front();
    g_answers.pop_front();
    return a;
}

class OutputDlgTest : public ::testing::Test {
protected:
    // Every global the page reads is reset here, because the tests change them and gtest reuses
    // the process; the fixture then builds the model, the session, the host and the page in that
    // order.
    void SetUp() override
    {
        testing_gui::EnsureApp();
        InitData();
        g_bChinese = 0;
        g_bOnline = 0;
        g_bDataLocked = 0;
        g_bMapLocked = 0;
        g_nOutChannels = 8;
        g_nCurOutput = 0;
        g_nDelayUnit = 0;
        for (int i = 0; i < kMaxOutputs; ++i) {
            g_nLinkGroup[i] = 0;
            g_bCurveOverlay[i] = 0;
        }
        g_answers.clear();
        g_prompts.clear();
        // Routes model prompts to AnswerBox so no real dialog blocks the run and each prompt text
        // can be asserted.
        SetModelMessageBox(&AnswerBox);
        data = std::make_unique<CKTV_Data>();
        // The session runs over a fake HID backend, so commands queued while online are only
        // counted and never sent to hardware.
        session = std::make_unique<linktest::TestSession>(std::make_shared<devsim::FakeHidBackend>(),
                                                          std::make_shared<linktest::TcpConnectProbe>());
        session->SetDataRoot(data.get());
        host = std::make_unique<testing_pages::OutputPageHost>(*session);
        page = std::make_unique<COutputDlg>(host.get());
        // The page is created, attached to the data and shown before its first refresh; the window
        // is made active so that focus and key clicks reach its edits.
        page->Create(nullptr);
        page->AttachGraph(data.get());
        page->m_pData = data.get();
        page->show();
        QApplication::setActiveWindow(page.get());
        page->RefreshFromChannel();
        Events();
    }
    // Objects are torn down in reverse order of creation: the page first, since it was built on
    // the host and attached to the data.
    void TearDown() override
    {
        page.reset();
        host.reset();
        session.reset();
        data.reset();
        // Removes AnswerBox, which reads the fixture's globals, so no later code calls it.
        SetModelMessageBox(nullptr);
        g_bOnline = 0;
    }
    static void Events() { testing_gui::ProcessEvents(); }
    // Removes the role of every output, giving tests an empty map to fill before RelayoutRoleMap.
    static void ClearRoles()
    {
        for (int o = 0; o < kMaxOutputs; ++o)
            SetOutputRole(o, 0);
    }
    // Dereferences GetOutData directly, so i must name an existing output.
    CKTV_OutData& Out(int i) { return *data->GetOutData(i); }
    // Types text into an edit and leaves it with Tab, as the user does.
    void Type(CNumEdit& edit, const QString& text)
    {
        edit.setFocus();
        // Selecting everything first makes the typed text replace the old value instead of
        // extending it.
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Tab);
        Events();
        // Moving focus back to the page and pumping events again lets any focus-out handling on
        // the edit finish before the test asserts.
        page->setFocus();
        Events();
    }
    // Sets the row, then sends the page the notification a real list would post, with the row as
    // the lParam.
    void Choose(int notifyId, CComBoxBtn& list, int row)
    {
        list.SetCurSel(row);
        page->SendMessage(WM_COMBO_ITEM_CHOSEN, WPARAM(notifyId), row);
    }

    testing_gui::ManualTimers timers;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<linktest::TestSession> session;
    std::unique_ptr<testing_pages::OutputPageHost> host;
    std::unique_ptr<COutputDlg> page;
};

// Gain codes here are 200 plus tenths of a dB: typing 6 gives 200 + 60 = 260, and an untouched
// band stays at 200 (0 dB).
TEST_F(OutputDlgTest, TypedGainReachesTheOutputAndItsLinkGroupOnly)
{
    // Output 0 is the current output, so outputs 0 and 2 share link group 1 and output 1 stays
    // outside it.
    g_nLinkGroup[0] = g_nLinkGroup[2] = 1;
    Type(page->m_editGain[1], "6");
    EXPECT_EQ(Out(0).GetFilter(1)->GetGainCode(), 260);
    EXPECT_EQ(Out(2).GetFilter(1)->GetGainCode(), 260);
    EXPECT_EQ(Out(1).GetFilter(1)->GetGainCode(), 200);
    EXPECT_EQ(page->m_fader[1].GetPos(), 260);
    // The host's edited flag for output 0 is expected to be set as well.
    EXPECT_EQ(host->groups.m_nOutEdited[0], 1);
    // Offline: the record changed but nothing is marked for sending.
    EXPECT_EQ(Out(0).GetFilter(1)->IsDirty(), 0);
}

TEST_F(OutputDlgTest, OnlineEditsMarkTheBandDirty)
{
    // Only online edits are expected to mark the band dirty, unlike the offline case above.
    g_bOnline = 1;
    Type(page->m_editFreq[3], "1500");
    EXPECT_EQ(Out(0).GetFilter(3)->GetFreq(), 1500);
    EXPECT_NE(Out(0).GetFilter(3)->IsDirty(), 0);
}

TEST_F(OutputDlgTest, ZeroGainSwitchesTheBandOffAndShowsZero)
{
    // The band is raised to 3 dB first so that typing 0 is a real change from the current value.
    Type(page->m_editGain[2], "3");
    Type(page->m_editGain[2], "0");
    EXPECT_EQ(page->m_btnOff[2].GetCheck(), 1);
    EXPECT_EQ(page->m_editGain[2].text(), QStringLiteral("0.0"));
}

// Gain 320 is +12 dB, the top of the spin; a code above it is clamped on screen while the record
// keeps its own value.
TEST_F(OutputDlgTest, GainBeyondTheSpinIsShownClampedAndOnlyCorruptGainIsReported)
{
    const struct {
        int code;
        int reports; // WM_FILE_DATA_ERROR to the view
    } cases[] = {
        {350, 0}, // +15 dB: the record may hold it, the spin shows +12 dB
        {450, 1}, // +25 dB: beyond the record's own range, corrupt data
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // EditFilter yields a handle that tests true only when the band can be edited, so the code
        // is written only through a valid handle.
        if (FilterEdit band = Out(0).EditFilter(0))
            band->SetGainCode(c.code);
        // The host's window log is cleared on each pass, so the count of data-error messages
        // belongs to this case alone.
        host->window.Clear();
        page->RefreshFromChannel();
        EXPECT_EQ(page->m_spinGain[0].GetPos(), 320);
        EXPECT_EQ(Out(0).GetFilter(0)->GetGainCode(), c.code); // the record keeps its value
        EXPECT_EQ(host->window.Count(WM_FILE_DATA_ERROR) > 0, c.reports > 0);
    }
}

// One high-pass case: the role given to output 0, the low-pass frequency set beforehand, the text
// typed and the frequency expected afterwards.
struct HpfCase {
    int role;
    int lpf;
    const char* typed;
    int expected;
};

TEST_F(OutputDlgTest, HighPassFrequencyRules)
{
    const HpfCase cases[] = {
        {kRoleFLTweeter, 20000, "500", 1000}, // a tweeter refuses less than 1 kHz
        {kRoleFLWoofer, 20000, "500", 500},
        {kRoleFLWoofer, 3000, "5000", 3000},  // never above the low-pass
    };
    for (const HpfCase& c : cases) {
        SetOutputRole(0, c.role);
        // Each case sets the low-pass limit and puts the high-pass back to 20 Hz, so no case
        // depends on the one before it.
        if (FilterEdit lpf = Out(0).EditFilter(Out(0).GetLPFIndex()))
            lpf->SetFreq(c.lpf, false);
        if (FilterEdit hpf = Out(0).EditFilter(Out(0).GetHPFIndex()))
            hpf->SetFreq(20, false);
        page->RefreshFromChannel();
        Type(page->m_editHpf, c.typed);
        // Checked in the record and on the spin, so a clamp must reach both.
        EXPECT_EQ(Out(0).GetHPF()->GetFreq(), c.expected) << c.typed << " role " << c.role;
        EXPECT_EQ(page->m_spinHpf.GetPos(), c.expected);
    }
}

TEST_F(OutputDlgTest, SixDbSlopeDisablesTheTypeListAndCopiesToTheGroup)
{
    // Outputs 0 and 1 share group 2, so slope changes on output 0 are expected to reach output 1.
    g_nLinkGroup[0] = g_nLinkGroup[1] = 2;
    Choose(COutputDlg::ID_HPF_SLOPE, page->m_cbHpfSlope, 1);
    Choose(COutputDlg::ID_HPF_TYPE, page->m_cbHpfType, 1); // Bessel
    ASSERT_EQ(Out(0).GetHPF()->GetXoverType(), 1);
    // Slope row 0 turns the earlier Bessel type into type 2, and the type list then shows "NULL";
    // choosing slope row 1 again shows "Butter_W".
    Choose(COutputDlg::ID_HPF_SLOPE, page->m_cbHpfSlope, 0);
    EXPECT_EQ(Out(0).GetHPF()->GetSlope(), 0);
    EXPECT_EQ(Out(0).GetHPF()->GetXoverType(), 2); // Butterworth
    EXPECT_EQ(Out(1).GetHPF()->GetSlope(), 0);
    EXPECT_EQ(page->m_cbHpfType.ShownText(), QStringLiteral("NULL"));
    Choose(COutputDlg::ID_HPF_SLOPE, page->m_cbHpfSlope, 1);
    EXPECT_EQ(page->m_cbHpfType.ShownText(), QStringLiteral("Butter_W"));
}

TEST_F(OutputDlgTest, AllBypassPromptsAndNoLeavesTheBandsAlone)
{
    // 5 dB gives code 250, so the band is not flat and the bypass click has to prompt.
    Type(page->m_editGain[4], "5");
    // Answering No must leave the button unchecked and the band on at 250; the Yes pass then
    // checks the button and switches the band off.
    g_answers = {IDNO};
    QTest::mouseClick(&page->m_btnAllBypass, Qt::LeftButton);
    EXPECT_EQ(g_prompts.back(), QStringLiteral("Whether ByPass All EQ?"));
    EXPECT_EQ(page->m_btnAllBypass.GetCheck(), 0);
    EXPECT_EQ(Out(0).GetFilter(4)->IsOff(), 0);
    EXPECT_EQ(Out(0).GetFilter(4)->GetGainCode(), 250);

    g_answers = {IDYES};
    QTest::mouseClick(&page->m_btnAllBypass, Qt::LeftButton);
    EXPECT_EQ(page->m_btnAllBypass.GetCheck(), 1);
    EXPECT_NE(Out(0).GetFilter(4)->IsOff(), 0);
}

TEST_F(OutputDlgTest, RestoringFlatBandsKeepsBypassWithoutPrompt)
{
    // After SetUp every band is flat, so the button starts checked and clicking it is expected to
    // keep it checked without a prompt.
    page->RefreshFromChannel();
    ASSERT_EQ(page->m_btnAllBypass.GetCheck(), 1); // every band at 0 dB counts as bypassed
    QTest::mouseClick(&page->m_btnAllBypass, Qt::LeftButton);
    EXPECT_TRUE(g_prompts.empty());
    EXPECT_EQ(page->m_btnAllBypass.GetCheck(), 1);
}

TEST_F(OutputDlgTest, EqModeNoChangesNothingYesSwitchesTheLayout)
{
    // No reply is scripted here, so the prompt gets IDNO and the mode stays 0 with the frequency
    // edits still shown.
    QTest::mouseClick(&page->m_btnEqMode, Qt::LeftButton);
    EXPECT_EQ(Out(0).GetEqMode(), 0);
    EXPECT_TRUE(page->m_editFreq[0].isVisibleTo(page.get()));
    g_answers = {IDYES};
    QTest::mouseClick(&page->m_btnEqMode, Qt::LeftButton);
    EXPECT_EQ(Out(0).GetEqMode(), 1);
    EXPECT_FALSE(page->m_editFreq[0].isVisibleTo(page.get()));
    EXPECT_TRUE(page->m_btnGeqLegend.isVisibleTo(page.get()));
}

TEST_F(OutputDlgTest, LowShelfAboveTwoKilohertzMovesToTwoKilohertz)
{
    // 5000 Hz is above the 2 kHz limit for a low shelf, so switching band 1 to a shelf moves it to
    // 2000 in the record and on the spin.
    Type(page->m_editFreq[0], "5000");
    QTest::mouseClick(&page->m_btnB1Shelf, Qt::LeftButton);
    EXPECT_EQ(Out(0).GetFilter(0)->GetType(), 1);
    EXPECT_EQ(Out(0).GetFilter(0)->GetFreq(), 2000);
    EXPECT_EQ(page->m_spinFreq[0].GetPos(), 2000);
    // A shelf has no bandwidth edit; going back to a peak shows it again and keeps 2000 Hz.
    EXPECT_FALSE(page->m_editBw[0].isVisibleTo(page.get()));
    QTest::mouseClick(&page->m_btnB1Peak, Qt::LeftButton);
    EXPECT_EQ(Out(0).GetFilter(0)->GetFreq(), 2000);
    EXPECT_TRUE(page->m_editBw[0].isVisibleTo(page.get()));
}

TEST_F(OutputDlgTest, SharedDelayEditStandsForTheOutputLaidOutLast)
{
    ClearRoles();
    // Role codes 2 and 4 share one delay edit; after relayout only output 1, set last, points to
    // it and output 0 has none.
    SetOutputRole(0, 2); // FL-Midrange
    SetOutputRole(1, 4); // FL-M&T shares the same delay edit
    Out(0).SetDelay(10);
    Out(1).SetDelay(20);
    page->RelayoutRoleMap();
    EXPECT_EQ(page->m_pDelayEditOf[0], nullptr);
    EXPECT_EQ(page->m_pDelayEditOf[1], &page->m_editDelay[1]);
    Type(page->m_editDelay[1], "1");
    // Delay is stored in 48 units per ms here, so typing 1 gives 48 and only output 1 changes.
    EXPECT_EQ(Out(1).GetDelay(), 48); // 1 ms
    EXPECT_EQ(Out(0).GetDelay(), 10);
}

TEST_F(OutputDlgTest, SlotsWithoutAnOutputAreInertAndSlotsSelect)
{
    ClearRoles();
    SetOutputRole(3, kRoleRLTweeter);
    page->RelayoutRoleMap();
    const RoleSlotInfo& used = RoleSlot(kRoleRLTweeter);
    const RoleSlotInfo& unused = RoleSlot(kRoleSub);
    // The unused slot is shown on purpose so the click reaches it; it must leave the current
    // output at 0.
    page->m_btnSlot[unused.slot].show();
    QTest::mouseClick(&page->m_btnSlot[unused.slot], Qt::LeftButton);
    EXPECT_EQ(g_nCurOutput, 0);
    QTest::mouseClick(&page->m_btnSlot[used.slot], Qt::LeftButton);
    EXPECT_EQ(g_nCurOutput, 3);
    EXPECT_EQ(page->m_btnSlot[used.slot].GetCheck(), 1);
}

TEST_F(OutputDlgTest, LinkedDelayStepMovesTheGroupUpToTheLimit)
{
    ClearRoles();
    SetOutputRole(0, kRoleFLWoofer);
    SetOutputRole(1, kRoleFLTweeter);
    // Delays of 96 and 380 put the tweeter four steps from where it stops: six steps take the
    // woofer from 96 to 102 but the tweeter only to 384.
    Out(0).SetDelay(96);
    Out(1).SetDelay(380);
    page->RelayoutRoleMap();
    const int woofer = RoleSlot(kRoleFLWoofer).delay;
    // Switch the front-left delay link on with its visible switch.
    ASSERT_EQ(g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid], 0);
    CBtnPng* frontLeft = nullptr;
    // The link switches are found by visibility, and the last visible one among the first four is
    // taken as the front-left switch.
    for (int i = 0; i < 4; ++i)
        if (page->m_btnLink[i].isVisibleTo(page.get()))
            frontLeft = &page->m_btnLink[i];
    ASSERT_NE(frontLeft, nullptr);
    QTest::mouseClick(frontLeft, Qt::LeftButton);
    EXPECT_EQ(frontLeft->GetCheck(), 1);
    ASSERT_EQ(g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid], 1);
    // Once linked, the woofer's delay edit is read-only, so the steps go through its spin.
    EXPECT_TRUE(page->m_editDelay[woofer].isReadOnly());
    for (int step = 0; step < 6; ++step) {
        page->m_spinDelay[woofer].StepBy(1);
        Events();
    }
    EXPECT_EQ(Out(0).GetDelay(), 102);
    EXPECT_EQ(Out(1).GetDelay(), 384);
}

TEST_F(OutputDlgTest, CurveOverlayButtonsSetTheFlags)
{
    // Each click toggles the overlay flag of that curve's button: on, then off again,
    // independently of the others.
    CBitButton& other = page->m_curveLine.ButtonOf(2);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(g_bCurveOverlay[2], 1);
    EXPECT_EQ(other.GetCheck(), 1);
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(g_bCurveOverlay[2], 0);
    QTest::mouseClick(&page->m_curveLine.ButtonOf(0), Qt::LeftButton);
    EXPECT_EQ(g_bCurveOverlay[0], 1);
}

TEST_F(OutputDlgTest, BackgroundFollowsConnectionLockAndOutputCount)
{
    struct Case {
        int connected, locked, outputs, chinese, id;
    };
    // Each row sets whether a device was ever connected, the lock, the output count and the
    // language, then gives the background id expected from them.
    const Case cases[] = {
        {0, 1, 6, 0, 915}, {0, 0, 8, 1, 914}, {1, 1, 8, 0, 785}, {1, 0, 8, 0, 286}, {1, 0, 6, 1, 901},
    };
    for (const Case& c : cases) {
        host->everConnected = c.connected;
        g_bDataLocked = c.locked;
        g_nOutChannels = c.outputs;
        g_bChinese = c.chinese;
        EXPECT_EQ(page->BackgroundId(), c.id);
    }
    // The globals are put back to the values SetUp gives them.
    g_bDataLocked = 0;
    g_nOutChannels = 8;
    g_bChinese = 0;
}

TEST_F(OutputDlgTest, LevelPageButtonAsksTheView)
{
    QTest::mouseClick(&page->m_btnLevelPage, Qt::LeftButton);
    EXPECT_EQ(host->window.Count(WM_SHOW_LEVEL_PAGE), 1);
}

TEST_F(OutputDlgTest, PolarityIsNotCopiedToTheGroup)
{
    // Outputs 0 and 1 are linked, yet the polarity flip must stay on output 0 and show the
    // inverted picture.
    g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
    QTest::mouseClick(&page->m_btnPolarity, Qt::LeftButton);
    EXPECT_EQ(Out(0).GetPolarity(), 1);
    EXPECT_EQ(Out(1).GetPolarity(), 0);
    EXPECT_TRUE(page->m_picInverted.isVisibleTo(page.get()));
}

TEST_F(OutputDlgTest, LanguageSwitchKeepsListSelections)
{
    Choose(COutputDlg::ID_LPF_TYPE, page->m_cbLpfType, 1);
    // Row 1 must stay selected through the switch and be shown with its Chinese text; the language
    // is restored afterwards.
    g_bChinese = 1;
    page->UpdateLanguage();
    EXPECT_EQ(page->m_cbLpfType.GetCurSel(), 1);
    EXPECT_EQ(page->m_cbLpfType.ShownText(), QStringLiteral("贝塞尔"));
    g_bChinese = 0;
}

TEST_F(OutputDlgTest, KeyboardWalkFollowsTheBandRows)
{
    struct Step {
        bool lowShelf;
        int from;
        int key; // 39 VK_RIGHT (and Tab), 37 VK_LEFT
        int to;
    };
    const Step steps[] = {
        {false, 5200, 39, 5201}, {false, 5209, 39, 4500}, {true, 5209, 39, 4501}, {true, 4501, 37, 5209},
        {false, 4501, 37, 4500}, {false, 5009, 39, 1004}, {false, 1004, 39, 1005}, {false, 5000, 37, 4509},
    };
    for (const Step& s : steps) {
        // Each step first sets band 1 to a peak or a low shelf, since the walk differs: from 5209
        // Right reaches 4500 for a peak but 4501 for a shelf.
        page->SendMessage(WM_COMMAND, WPARAM(s.lowShelf ? COutputDlg::IDC_B1_SHELF : COutputDlg::IDC_B1_PEAK), 0);
        page->SendMessage(WM_FOCUS_NEXT, WPARAM(s.from), s.key);
        Events();
        EXPECT_EQ(ControlId(QApplication::focusWidget()), s.to) << s.from << " key " << s.key;
    }
}

TEST_F(OutputDlgTest, TabInAnEditWalksAndEnterGoesDownTheBand)
{
    page->m_editFreq[2].setFocus();
    // Enter moves down the band from frequency to bandwidth and marks that band's label red.
    QTest::keyClick(&page->m_editFreq[2], Qt::Key_Return);
    Events();
    EXPECT_EQ(QApplication::focusWidget(), &page->m_editBw[2]);
    EXPECT_EQ(page->m_label[2].PaintTextColor(), COutputDlg::kLabelRed);
    // Tab from a bandwidth edit moves across to the same edit in the next band.
    QTest::keyClick(&page->m_editBw[2], Qt::Key_Tab);
    Events();
    EXPECT_EQ(QApplication::focusWidget(), &page->m_editBw[3]);
}

TEST_F(OutputDlgTest, MapLockRefusesAnEmptyMapAndAsksBeforeUnlocking)
{
    ClearRoles();
    // With no roles the lock is refused with exactly one prompt and the map stays unlocked.
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_LOCK), 0);
    ASSERT_EQ(g_prompts.size(), 1u);
    EXPECT_EQ(g_prompts.back(), QStringLiteral("All output map is empty, the output map could not be locked."));
    EXPECT_EQ(g_bMapLocked, 0);

    SetOutputRole(2, kRoleFLWoofer);
    g_answers = {IDYES};
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_LOCK), 0);
    EXPECT_EQ(g_bMapLocked, 1);
    // CheckMapLock returns the first output with a role, here output 2.
    EXPECT_EQ(page->CheckMapLock(), 2); // the first output with a role
    // No reply is scripted, so the unlock prompt gets IDNO and the map stays locked.
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_LOCK), 0); // No: stays locked
    EXPECT_EQ(g_prompts.back(), QStringLiteral("Whether unlocked output map?"));
    EXPECT_EQ(g_bMapLocked, 1);
    ClearRoles();
    // With every role cleared, CheckMapLock returns -1 and drops the lock itself.
    EXPECT_EQ(page->CheckMapLock(), -1); // a locked map with no role unlocks itself
    EXPECT_EQ(g_bMapLocked, 0);
}

TEST_F(OutputDlgTest, DelayEditsFollowTheProgramsDelayUnit)
{
    ClearRoles();
    SetOutputRole(0, kRoleFLTweeter);
    Out(0).SetDelay(48);
    page->RelayoutRoleMap();
    const int k = RoleSlot(kRoleFLTweeter).delay;
    const QString ms = page->m_editDelay[k].text();
    // The message's wParam becomes the program's delay unit; unit 2 shows the edit in centimetres
    // with different text, while the stored 48 stays unchanged.
    page->SendMessage(WM_DELAY_UNIT_CHANGED, 2, 0);
    EXPECT_EQ(g_nDelayUnit, 2);
    EXPECT_EQ(page->m_editDelay[k].GetType(), displaytypes::kDelayCm);
    EXPECT_NE(page->m_editDelay[k].text(), ms);
    g_nDelayUnit = 0; // changed elsewhere: the next refresh follows
    page->RefreshFromChannel();
    EXPECT_EQ(page->m_editDelay[k].GetType(), displaytypes::kDelayMs);
    EXPECT_EQ(Out(0).GetDelay(), 48);
}

TEST_F(OutputDlgTest, SelectingAnOutputShowsItsOwnEqModeLayout)
{
    // Only output 1 is in mode 1, so showing it hides the frequency edits and showing output 0
    // brings them back.
    Out(1).SetEqMode(1);
    g_nCurOutput = 1;
    page->RefreshFromChannel();
    EXPECT_FALSE(page->m_editFreq[3].isVisibleTo(page.get()));
    EXPECT_EQ(page->m_btnEqMode.GetCheck(), 1);
    g_nCurOutput = 0;
    page->RefreshFromChannel();
    EXPECT_TRUE(page->m_editFreq[3].isVisibleTo(page.get()));
}

TEST_F(OutputDlgTest, MuteLinkedGroupQueuesTheGroupsBasicRowsAndRestoresOnStates)
{
    // Outputs 0 and 5 share group 3, and output 5 starts off, so restoring must put it back to
    // off.
    g_nLinkGroup[0] = g_nLinkGroup[5] = 3;
    Out(5).SetOn(0);
    page->MuteLinkedGroup(0, 1); // offline: nothing happens
    EXPECT_EQ(Out(0).GetOn(), 1);
    g_bOnline = 1;
    // Going online, muting must queue two commands, one per group member, and leave output 0's
    // basic-dirty flag clear.
    const int queued = session->Command().GetQueueCount();
    page->MuteLinkedGroup(0, 1);
    EXPECT_EQ(Out(0).GetOn(), 0);
    EXPECT_EQ(Out(0).GetBasicDirty(), 0);
    EXPECT_EQ(session->Command().GetQueueCount(), queued + 2);
    page->MuteLinkedGroup(0, 0);
    // Unmuting restores each member's earlier state, and output 1, outside the group, is never
    // touched.
    EXPECT_EQ(Out(0).GetOn(), 1);
    EXPECT_EQ(Out(5).GetOn(), 0); // restored to what it was
    EXPECT_EQ(Out(1).GetOn(), 1);
}

TEST_F(OutputDlgTest, MapResetEmptiesOrRestoresTheDefaultRoles)
{
    ClearRoles();
    // The stored role copy gives only output 1 a role, so Default rebuilds the map as that single
    // front-right woofer.
    for (int o = 0; o < 8; ++o)
        g_byRoleStateCopy[kRoleCodeEntry + o] = uint8_t(o == 1 ? kRoleFRWoofer : 0);
    SetOutputRole(0, kRoleFLTweeter);
    page->RelayoutRoleMap();
    // The host answers the reset choice: 1 empties the map, hiding every slot and clearing every
    // delay-edit pointer.
    host->mapResetChoice = 1; // Emptied
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_RESET), 0);
    EXPECT_EQ(OutputRole(0), 0);
    for (int s = 0; s < COutputDlg::kRoleSlots; ++s)
        EXPECT_FALSE(page->m_btnSlot[s].isVisibleTo(page.get())) << s;
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(page->m_pDelayEditOf[o], nullptr) << o;

    host->mapResetChoice = 2; // Default
    // Choice 2 restores the copy to both the role map and the output record, and links the slot
    // and delay edit again.
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_MAP_RESET), 0);
    EXPECT_EQ(OutputRole(1), kRoleFRWoofer);
    EXPECT_EQ(Out(1).GetRole(), kRoleFRWoofer);
    EXPECT_TRUE(page->m_btnSlot[RoleSlot(kRoleFRWoofer).slot].isVisibleTo(page.get()));
    EXPECT_EQ(page->m_pDelayEditOf[1], &page->m_editDelay[RoleSlot(kRoleFRWoofer).delay]);
}

TEST_F(OutputDlgTest, LrLinkSwitchesOffWithoutPrompt)
{
    g_bLinkOn = 1;
    // Switching the link off is expected to skip the prompt and ask the host for one strip
    // refresh.
    page->SendMessage(WM_COMMAND, WPARAM(COutputDlg::IDC_LR_LINK), 0);
    EXPECT_EQ(g_bLinkOn, 0);
    EXPECT_TRUE(g_prompts.empty());
    EXPECT_EQ(host->stripRefreshes, 1);
}

TEST_F(OutputDlgTest, PasteWithOutputsOutOfRangeIsIgnored)
{
    const int gain = Out(0).GetFilter(0)->GetGainCode();
    // With eight outputs, -1, 8 and 9 lie outside 0 to 7, so both pastes must leave output 0's
    // gain as it was.
    page->SendMessage(WM_CHANNEL_PASTE, WPARAM(-1), 9);
    page->SendMessage(WM_CHANNEL_PASTE, 0, 8);
    EXPECT_EQ(Out(0).GetFilter(0)->GetGainCode(), gain);
}

} // namespace
