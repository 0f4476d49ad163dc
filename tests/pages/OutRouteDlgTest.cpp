/*
 * Tests one output strip for each output, hosted in a plain dialog with a fake page host, covering
 * level, on state, polarity, delay, link groups, copy and paste, and the role menu. Message boxes
 * from the model are routed to Boxes, and TestStrip answers the copy menu instead of showing it,
 * so no test waits for a user. Before each test the fixture resets every link, copy and output
 * global and rebuilds the model and strips, because these globals outlive the fixture. Build can
 * be called again inside a test to change the output count. The checks read the records, the
 * globals, the strips' faces and the messages posted to the fake view or output page.
 */
#include <algorithm>
#include <deque>
#include <memory>

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/MessageBoxTypes.h"
#include "platform/UserMessages.h"
#include "support/FakePageHost.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_gui::FakePageHost;

namespace {

// Message boxes the strips raise, answered from a queue (No when empty).
struct Boxes {
    // These are static so that the plain function given to SetModelMessageBox can reach them.
    // SetUp clears all three before each test.
    static inline std::vector<QString> texts;
    static inline std::vector<int> codes;
    static inline std::deque<int> answers;
    // Records each box's text and caption code, then pops the next queued answer. When the queue
    // is empty, the box is answered IDNO.
    static int Show(const QString& text, unsigned, int code)
    {
        texts.push_back(text);
        codes.push_back(code);
        if (answers.empty())
            return IDNO;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
};

// A strip whose copy menu is answered by the test.
class TestStrip : public COutRoute_Dlg {
public:
    using COutRoute_Dlg::COutRoute_Dlg;
    int menuAnswer = 0;
    bool pasteEnabled = false;
    int menus = 0;

protected:
    // Counts the menus, notes whether the second action, paste, is enabled, and returns menuAnswer
    // as the chosen command without showing the menu.
    int RunCopyMenu(QMenu& menu, const QPoint&) override
    {
        ++menus;
        const auto actions = menu.actions();
        pasteEnabled = actions.size() > 1 && actions[1]->isEnabled();
        return menuAnswer;
    }
};

class StripTest : public ::testing::Test {
protected:
    // InitData and the link, copy and group-byte resets come before Build, which sets the output
    // count and initialises links from that state.
    void SetUp() override
    {
        testing_gui::EnsureApp();
        InitData();
        g_nOutChannels = 8;
        g_bOnline = 1;
        g_bChinese = 0;
        g_nCurOutput = 0;
        g_nLinkSelOutput = -1;
        g_nLinkSelGroup = -1;
        g_bLinkGroupStarted = 0;
        g_bLinkOn = 0;
        g_nDelayUnit = 0;
        ResetCopyState(g_CopyState);
        for (auto& b : g_CurrentImage.out)
            b.bytes[kOutLinkGroupByte] = 0;
        data = std::make_unique<CKTV_Data>();
        session.SetDataRoot(data.get());
        SetModelMessageBox(&Boxes::Show);
        Boxes::texts.clear();
        Boxes::codes.clear();
        Boxes::answers.clear();
        Build(8);
    }
    void TearDown() override
    {
        // Unhooks Boxes first. The host's and the fixture's strip pointers are then cleared before
        // parent is destroyed, so neither list holds a strip after it is gone.
        SetModelMessageBox(nullptr);
        host.strips.clear();
        strips.clear();
        parent.reset();
        g_bOnline = 0;
    }

    // Strips are 129 pixels wide at a 134-pixel pitch from x = 5, so output 7 starts at 943. Each
    // strip is loaded from its record, and only the current output is selected. The view's log is
    // cleared at the end, so setup messages never count in a test.
    void Build(int outputs)
    {
        host.strips.clear();
        strips.clear();
        parent = std::make_unique<Dialog>(nullptr);
        parent->resize(1284, 260);
        g_nOutChannels = outputs;
        data->InitLinks();
        for (int i = 0; i < outputs; ++i) {
            auto* s = new TestStrip(parent.get());
            s->m_nChannel = i;
            s->m_pOutData = data->GetOutData(i);
            s->SetHost(&host);
            s->Create(parent.get());
            s->MoveWindow(5 + 134 * i, 10, 129, 240);
            CKTV_OutData* rec = data->GetOutData(i);
            s->SetLevel(rec->GetGain());
            s->SetOnState(rec->GetOn());
            s->SetPolarityState(rec->GetPolarity());
            s->SetDelayValue(rec->GetDelay());
            s->SetSelected(i == g_nCurOutput);
            s->show();
            strips.push_back(s);
            host.strips.push_back(s);
        }
        parent->show();
        QApplication::setActiveWindow(parent.get());
        Events();
        host.view.Clear();
    }

    static void Events() { testing_gui::ProcessEvents(); }
    TestStrip& Strip(int i) { return *strips[i]; }
    CKTV_OutData& Rec(int i) { return *data->GetOutData(i); }

    // The edit commits when it loses the focus, so the focus moves to the parent after typing.
    // Events are processed after each focus change so it is delivered before the next step.
    void TypeInto(CNumEdit& edit, const QString& text)
    {
        edit.setFocus(Qt::MouseFocusReason);
        Events();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        parent->setFocus(Qt::OtherFocusReason); // the edit commits when it loses the focus
        Events();
    }
    void SingleClickLink(int i)
    {
        QTest::mouseClick(&Strip(i).m_btnLink, Qt::LeftButton);
        // Firing the click-kind timer by hand settles the click as a single one without waiting.
        // DoubleClickLink does not fire it.
        timers.Fire(Strip(i).m_btnLink, CBitButton::IDT_CLICK_KIND);
        Events();
    }
    void DoubleClickLink(int i)
    {
        QTest::mouseDClick(&Strip(i).m_btnLink, Qt::LeftButton);
        Events();
    }
    void RightClickLink(int i)
    {
        QTest::mouseClick(&Strip(i).m_btnLink, Qt::RightButton);
        Events();
    }
    std::vector<Message> Posted(uint32_t msg) { return host.view.Messages(msg); }

    testing_gui::ManualTimers timers;
    std::unique_ptr<CKTV_Data> data;
    CLinkSession session;
    FakePageHost host{session};
    std::unique_ptr<Dialog> parent;
    std::vector<TestStrip*> strips;
};

// --- Level

TEST_F(StripTest, LevelFromEditSpinAndFaderReachesRecordViewAndDirtyFlag)
{
    enum Way { kTyped, kSpin, kFader };
    struct Case {
        Way way;
        int output;
    };
    // Three ways to change a level from 300, on outputs at indices 2, 3 and 1. Typing -12.5 dB
    // gives 600 - 125 = 475, one spin step gives 301, and the Up key moves the fader to some level
    // other than 300, which is read back.
    for (const Case c : {Case{kTyped, 2}, Case{kSpin, 3}, Case{kFader, 1}}) {
        SCOPED_TRACE(int(c.way));
        TestStrip& s = Strip(c.output);
        Rec(c.output).SetGain(300);
        // The dirty flag is cleared and the log emptied first, so the checks see only this change.
        Rec(c.output).SetBasicDirty(0);
        s.SetLevel(300);
        host.view.Clear();
        int expected = 0;
        switch (c.way) {
        case kTyped:
            TypeInto(s.m_editLevel, "-12.5");
            expected = 475;
            break;
        case kSpin:
            s.m_spinLevel.StepBy(+1);
            Events();
            expected = 301;
            break;
        case kFader:
            s.m_sliderLevel.setFocus();
            QTest::keyClick(&s.m_sliderLevel, Qt::Key_Up); // towards the top: a larger level
            QTest::keyRelease(&s.m_sliderLevel, Qt::Key_Up);
            Events();
            expected = s.m_sliderLevel.GetPos();
            EXPECT_NE(expected, 300);
            break;
        }
        EXPECT_EQ(Rec(c.output).GetGain(), expected);
        EXPECT_EQ(Rec(c.output).GetBasicDirty(), 1);
        EXPECT_EQ(s.m_sliderLevel.GetPos(), expected);
        // The last level message names the output in wParam and carries the new level in lParam.
        const auto posted = Posted(WM_STRIP_LEVEL_CHANGED);
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(posted.back().wParam, WPARAM(c.output));
        EXPECT_EQ(posted.back().lParam, LPARAM(expected));
    }
}

TEST_F(StripTest, LevelZeroMutesAndShowsOffThenRaisingSwitchesOn)
{
    TestStrip& s = Strip(5);
    // Levels are typed as dB = (level - 600) / 10, so -60 dB is level 0, which mutes the output
    // and shows OFF.
    TypeInto(s.m_editLevel, "-60");
    EXPECT_EQ(Rec(5).GetGain(), 0);
    EXPECT_EQ(Rec(5).GetMute(), 1);
    EXPECT_EQ(s.m_editLevel.text(), "OFF");

    Rec(5).SetOn(0);
    s.SetOnState(0);
    // -10 dB is level 500. Raising the level of a switched-off output turns it back on and shows
    // the on face.
    TypeInto(s.m_editLevel, "-10");
    EXPECT_EQ(Rec(5).GetGain(), 500);
    EXPECT_EQ(Rec(5).GetOn(), 1);
    EXPECT_EQ(s.m_bOnShown, 1);
    EXPECT_EQ(s.m_btnOn.CurrentBitmapId(), 526u);
}

TEST_F(StripTest, OfflineEditsChangeTheRecordButMarkNothing)
{
    g_bOnline = 0;
    TestStrip& s = Strip(2);
    Rec(2).SetBasicDirty(0);
    TypeInto(s.m_editLevel, "-20");
    QTest::mouseClick(&s.m_btnPolarity, Qt::LeftButton);
    Events();
    // -20 dB is level 400, and one polarity click sets polarity 1.
    EXPECT_EQ(Rec(2).GetGain(), 400);
    EXPECT_EQ(Rec(2).GetPolarity(), 1);
    EXPECT_EQ(Rec(2).GetBasicDirty(), 0);
}

TEST_F(StripTest, LastTwoOutputsFeedTheMasterPanelsPairFaderWithTheLowerLevel)
{
    struct Case {
        int outputs, edited, partnerLevel, typed, expected;
    };
    const Case cases[] = {
        {8, 7, 450, 300, 300}, // last output, partner higher: its own level
        {8, 6, 200, 400, 200}, // one before the last, partner lower
        {6, 5, 100, 500, 100}, // six outputs: indices 4 and 5
        {6, 4, 550, 500, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edited);
        Build(c.outputs);
        // The partner of the last output is the one before it, and the partner of the one before
        // the last is the last, so with six outputs 4 and 5 partner each other. The pair fader
        // gets the lower of the two levels: typing 500 against a partner at 100 reports 100.
        const int partner = c.edited == c.outputs - 1 ? c.edited - 1 : c.edited + 1;
        Strip(partner).SetLevel(c.partnerLevel);
        host.pairLevels.clear();
        // The level is typed as dB, so level 300 is typed as -30.0.
        TypeInto(Strip(c.edited).m_editLevel, QString::number((c.typed - 600) / 10.0, 'f', 1));
        ASSERT_FALSE(host.pairLevels.empty());
        EXPECT_EQ(host.pairLevels.back(), c.expected);
    }
    host.pairLevels.clear();
    TypeInto(Strip(1).m_editLevel, "-30");
    // Output 1 is not one of the last two, so nothing reaches the pair fader.
    EXPECT_TRUE(host.pairLevels.empty()); // other outputs have no partner
}

// --- Buttons

TEST_F(StripTest, OnOffAndPolarityToggleOnlyTheirOwnOutput)
{
    // Output 3 and 4 are linked: on state and polarity still stay per output.
    g_nLinkGroup[3] = g_nLinkGroup[4] = 1;
    Rec(3).SetOn(1);
    Rec(4).SetOn(1);
    // Both clicks go to output 3 only. Output 4 shares its link group, yet keeps on state 1 and
    // polarity 0.
    QTest::mouseClick(&Strip(3).m_btnOn, Qt::LeftButton);
    QTest::mouseClick(&Strip(3).m_btnPolarity, Qt::LeftButton);
    Events();
    EXPECT_EQ(Rec(3).GetOn(), 0);
    EXPECT_EQ(Strip(3).m_bOnShown, 0);
    EXPECT_EQ(Rec(3).GetPolarity(), 1);
    EXPECT_EQ(Strip(3).m_btnPolarity.CurrentBitmapId(), 4373u);
    EXPECT_EQ(Rec(4).GetOn(), 1);
    EXPECT_EQ(Rec(4).GetPolarity(), 0);
    EXPECT_TRUE(Posted(WM_STRIP_LEVEL_CHANGED).empty()); // nothing posted for these
}

TEST_F(StripTest, SelectAndMixSwitchesPostToTheView)
{
    // Mix switch index 1 is clicked twice, so it posts on and then off and ends on its off face.
    // Index 4 stays hidden.
    QTest::mouseClick(&Strip(4).m_btnSelect, Qt::LeftButton);
    for (int k = 0; k < 4; ++k)
        QTest::mouseClick(&Strip(4).m_btnMix[k], Qt::LeftButton);
    QTest::mouseClick(&Strip(4).m_btnMix[1], Qt::LeftButton);
    Events();
    const auto select = Posted(WM_SELECT_OUTPUT);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].wParam, 4u);
    for (int k = 0; k < 4; ++k) {
        const auto toggles = Posted(WM_STRIP_TOGGLE_1 + k);
        // Each first toggle carries output 4 and state 1. Only index 1 has a second message, with
        // state 0.
        ASSERT_EQ(toggles.size(), k == 1 ? 2u : 1u) << k;
        EXPECT_EQ(toggles[0].wParam, 4u);
        EXPECT_EQ(toggles[0].lParam, 1);
    }
    EXPECT_EQ(Posted(WM_STRIP_TOGGLE_2).back().lParam, 0);
    EXPECT_EQ(Strip(4).m_btnMix[1].CurrentBitmapId(), 860u); // off face again
    EXPECT_FALSE(Strip(4).m_btnMix[4].isVisible());
}

TEST_F(StripTest, DelayEditPostsTheCodeAndFollowsTheUnit)
{
    TestStrip& s = Strip(1);
    // In the default unit the delay code runs at 48 per shown unit: 96 shows 2.000, the highest
    // code 384 shows 8.000, and typing 3 posts 144.
    s.SetDelayValue(96);
    EXPECT_EQ(s.m_editDelay.text(), "2.000");
    struct Case {
        int unit, type;
    };
    // Unit 1 gives edit type 2 and unit 2 gives type 1. Unit 0, or any other value such as 7,
    // gives type 0. The spin keeps code 96 whichever unit is shown.
    for (const Case c : {Case{1, 2}, Case{2, 1}, Case{0, 0}, Case{7, 0}}) {
        s.SetDelayUnit(c.unit);
        EXPECT_EQ(s.m_editDelay.GetType(), c.type) << c.unit;
        EXPECT_EQ(s.m_spinDelay.GetPos(), 96);
    }
    TypeInto(s.m_editDelay, "3");
    const auto posted = Posted(WM_STRIP_VALUE_CHANGED);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back().wParam, 1u);
    EXPECT_EQ(posted.back().lParam, 144);

    // Strips made later show the program's delay unit.
    g_nDelayUnit = 1;
    // Rebuilt strips take their unit from g_nDelayUnit, and the global goes back to 0 at the end.
    Build(8);
    EXPECT_EQ(Strip(0).m_editDelay.GetType(), 2);
    g_nDelayUnit = 0;
}

TEST_F(StripTest, ValuesBeyondTheControlsShowClampedWithoutPromptOrRecordChange)
{
    TestStrip& s = Strip(6);
    // The strip shows the record's 500 as the highest delay code, 384, and the level 700 as 600
    // (0.0 dB). The record keeps 500, and no box or message appears.
    Rec(6).SetDelay(500); // a record value no strip control can show
    s.SetDelayValue(500);
    s.SetLevel(700);
    Events();
    EXPECT_EQ(s.m_spinDelay.GetPos(), 384);
    EXPECT_EQ(s.m_editDelay.text(), "8.000");
    EXPECT_EQ(s.LevelPos(), 600);
    EXPECT_EQ(s.m_editLevel.text(), "0.0dB");
    EXPECT_EQ(Rec(6).GetDelay(), 500);
    EXPECT_TRUE(Boxes::texts.empty());
    EXPECT_TRUE(host.view.Messages().empty());
}

TEST_F(StripTest, EnterEscapeAndTabInTheEditsMoveTheFocusToTheStrip)
{
    TestStrip& s = Strip(0);
    // Each key must move the focus from the level edit to the strip itself and leave the strip
    // visible.
    for (int key : {Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab}) {
        s.m_editLevel.setFocus();
        Events();
        ASSERT_TRUE(s.m_editLevel.hasFocus());
        QTest::keyClick(&s.m_editLevel, Qt::Key(key));
        Events();
        EXPECT_TRUE(s.hasFocus()) << key;
        EXPECT_TRUE(s.isVisible());
    }
}

// --- Link groups

TEST_F(StripTest, SingleClicksOnTwoOutputsBuildOneGroupAndCopyTheFirstIntoTheSecond)
{
    // Output 1 is clicked first, so its level 420 is copied into output 4, replacing 100. The
    // first group uses slot 0, which is stored as group number 1 in g_nLinkGroup and the image
    // byte, and in the mask as bits 1 and 4.
    Rec(1).SetGain(420);
    Strip(1).SetLevel(420);
    Rec(4).SetGain(100);
    SingleClickLink(1);
    EXPECT_EQ(g_nLinkGroup[1], 1);
    EXPECT_EQ(g_bLinkGroupStarted, 1);
    EXPECT_EQ(g_nLinkSelOutput, 1);
    SingleClickLink(4);
    EXPECT_EQ(g_nLinkGroup[4], 1);
    for (int i : {1, 4}) {
        EXPECT_EQ(Strip(i).IsLinkChecked(), 1) << i;
        EXPECT_EQ(Strip(i).m_btnLink.CurrentBitmapId(), 845u) << i; // slot 0's face
        EXPECT_EQ(g_CurrentImage.out[i].bytes[kOutLinkGroupByte], 1) << i;
        EXPECT_EQ(Rec(i).GetLimitDirty(), 1) << i;
    }
    EXPECT_EQ(Rec(4).GetGain(), 420);
    EXPECT_EQ(host.mutes, (std::vector<std::pair<int, int>>{{1, 1}, {1, 0}}));
    EXPECT_EQ(host.groups.m_nGroupCount[0], 2);
    EXPECT_EQ(host.groups.m_nGroupMask[0], (1 << 1) | (1 << 4));
    EXPECT_EQ(g_bLinkOn, 1);
    EXPECT_EQ(host.graphRedraws, std::vector<int>{-1});
    EXPECT_EQ(Strip(4).LevelPos(), 420); // the view's sync moved the fader

    // Moving output 2's fader now carries the gain to output 5 in the model.
    Strip(1).m_sliderLevel.SetPos(500);
    // The posted slider-moving message makes the strip handle the fader move as if the user had
    // made it, so the gain reaches the linked output in the model.
    Strip(1).PostMessage(WM_SLIDER_MOVING, IDC_STRIP_FADER, 500);
    Events();
    EXPECT_EQ(Rec(4).GetGain(), 500);
}

TEST_F(StripTest, LeavingAndRejoiningFollowTheClickKind)
{
    SingleClickLink(1);
    SingleClickLink(4);
    SingleClickLink(6);
    host.mutes.clear();

    // A right click on an output that is not linked must change nothing.
    RightClickLink(0); // unlinked: nothing
    EXPECT_EQ(g_nLinkGroup[0], 0);
    EXPECT_EQ(Strip(0).IsLinkChecked(), 0);

    // Right click: leave and forget.
    RightClickLink(6);
    EXPECT_EQ(g_nLinkGroup[6], 0);
    // A right click clears both the group and the remembered slot. The group count stays 2, since
    // outputs 1 and 4 remain.
    EXPECT_EQ(host.groups.m_OutGroupRef[6].bLeft, 0);
    EXPECT_EQ(g_CurrentImage.out[6].bytes[kOutLinkGroupByte], 0);
    EXPECT_EQ(host.groups.m_nGroupCount[0], 2);

    // Single click: leave and remember; a second single click rejoins,
    // copying the group's lowest-numbered member.
    SingleClickLink(4);
    EXPECT_EQ(Strip(4).IsLinkChecked(), 0);
    EXPECT_EQ(host.groups.m_OutGroupRef[4].bLeft, 1);
    // Output 1 is the lowest-numbered member left, so rejoining copies its 333 into output 4.
    Rec(1).SetGain(333);
    Rec(4).SetGain(10);
    SingleClickLink(4);
    EXPECT_EQ(g_nLinkGroup[4], 1);
    EXPECT_EQ(Strip(4).IsLinkChecked(), 1);
    EXPECT_EQ(Rec(4).GetGain(), 333);
    EXPECT_EQ(host.mutes.front(), std::make_pair(1, 1));
}

TEST_F(StripTest, DoubleClickMovesALinkedOutputAloneIntoANewCurrentGroup)
{
    SingleClickLink(1);
    SingleClickLink(4);
    // Both are marked selected first, so the check below shows that the double click deselects
    // every other strip.
    for (int i : {1, 4})
        Strip(i).SetSelected(1);
    // The double click moves output 4 into slot 1 (group 2), makes it the current output, asks the
    // host to refresh for output 4, and leaves output 1 alone in group 1.
    DoubleClickLink(4);
    EXPECT_EQ(g_nLinkGroup[4], 2);
    EXPECT_EQ(g_nLinkGroup[1], 1);
    EXPECT_EQ(g_nCurOutput, 4);
    EXPECT_EQ(host.pageRefreshes, std::vector<int>{4});
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Strip(i).IsSelected(), i == 4 ? 1 : 0) << i;
    EXPECT_EQ(Strip(4).m_btnLink.CurrentBitmapId(), 846u); // slot 1's face
    EXPECT_EQ(host.groups.m_nGroupCount[0], 1);
    EXPECT_EQ(g_CurrentImage.out[4].bytes[kOutLinkGroupByte], 2);
}

TEST_F(StripTest, NewLinkIsRefusedWhenEverySlotIsTaken)
{
    // Marking every slot in use makes the first click of a new link fail with one box that
    // mentions link groups, leaving output 2 unlinked.
    std::fill(std::begin(host.groups.m_nGroupInUse), std::end(host.groups.m_nGroupInUse), 1);
    SingleClickLink(2);
    EXPECT_EQ(g_nLinkGroup[2], 0);
    EXPECT_EQ(Strip(2).IsLinkChecked(), 0);
    ASSERT_EQ(Boxes::texts.size(), 1u);
    EXPECT_TRUE(Boxes::texts[0].contains("link groups"));
    EXPECT_EQ(host.groups.m_nGroupCount[0], 0);
}

TEST_F(StripTest, RejoinIntoASlotWithNoMemberLeftStartsANewGroup)
{
    SingleClickLink(1);
    SingleClickLink(4);
    SingleClickLink(4); // leaves, remembering slot 0
    // Output 2 leaves for good by a double click into a new slot: slot 0 has
    // nobody left to copy from.
    host.groups.m_nGroupMask[0] = 0;
    // Emptying slot 0's mask and output 1's group by hand leaves the remembered slot with no
    // member, so rejoining copies nothing and output 4 is alone in its new slot's mask.
    g_nLinkGroup[1] = 0;
    host.mutes.clear();
    SingleClickLink(4);
    EXPECT_EQ(Strip(4).IsLinkChecked(), 1);
    EXPECT_GT(g_nLinkGroup[4], 0);
    EXPECT_TRUE(host.mutes.empty()); // nothing was copied
    EXPECT_EQ(host.groups.m_nGroupMask[g_nLinkGroup[4] - 1], 1 << 4);
}

// --- Copy and paste

TEST_F(StripTest, CtrlCThenCtrlVAsksAndPostsThePasteToTheOutputPage)
{
    Strip(0).m_editLevel.setFocus();
    QTest::keyClick(&Strip(0).m_editLevel, Qt::Key_C, Qt::ControlModifier);
    Events();
    // Ctrl+C in a strip's edit records that strip's output as the copy source.
    EXPECT_EQ(g_CopyState.nSource, 0);

    // The queued Yes answers the paste question. The box numbers channels as output + 1, so output
    // 0 into output 3 reads CH1 to CH4. The paste goes to the output page with the source in
    // wParam and the target in lParam.
    Boxes::answers = {IDYES};
    Strip(3).m_editDelay.setFocus();
    QTest::keyClick(&Strip(3).m_editDelay, Qt::Key_V, Qt::ControlModifier);
    Events();
    ASSERT_EQ(Boxes::texts.size(), 1u);
    EXPECT_EQ(Boxes::texts[0], "Whether copy CH1 data to CH4");
    EXPECT_EQ(Boxes::codes[0], kCaptionPromptEn); // "Prompting" in the English window
    const auto pastes = host.outputPage.Messages(WM_CHANNEL_PASTE);
    ASSERT_EQ(pastes.size(), 1u);
    EXPECT_EQ(pastes[0].wParam, 0u);
    EXPECT_EQ(pastes[0].lParam, 3);
    EXPECT_TRUE(Posted(WM_SELECT_OUTPUT).empty()); // only a menu paste selects

    // No leaves everything as it was; the source stays for further pastes.
    QTest::keyClick(&Strip(5).m_editDelay, Qt::Key_V, Qt::ControlModifier);
    Events();
    EXPECT_EQ(host.outputPage.Count(WM_CHANNEL_PASTE), 1);
    EXPECT_EQ(g_CopyState.nSource, 0);
}

TEST_F(StripTest, CopyMenuEnablesPasteOnlyAfterACopyAndSelectsTheTarget)
{
    auto rightClick = [&](int i) {
        // On the strip's own surface: a right click on a control opens no menu.
        const QPoint bare(2, Strip(i).height() - 3);
        ASSERT_EQ(Strip(i).childAt(bare), nullptr);
        QTest::mouseClick(&Strip(i), Qt::RightButton, {}, bare);
        Events();
    };
    // Before any copy, the menu's paste entry is disabled; choosing copy then makes output 2 the
    // source.
    rightClick(2);
    EXPECT_EQ(Strip(2).menus, 1);
    EXPECT_FALSE(Strip(2).pasteEnabled);
    Strip(2).menuAnswer = ID_CHANNEL_COPY;
    rightClick(2);
    EXPECT_EQ(g_CopyState.nSource, 2);

    // Choosing paste on output 6 and answering Yes to the question posts one paste and selects
    // output 6.
    Strip(6).menuAnswer = ID_CHANNEL_PASTE;
    Boxes::answers = {IDYES};
    rightClick(6);
    EXPECT_TRUE(Strip(6).pasteEnabled);
    EXPECT_EQ(host.outputPage.Count(WM_CHANNEL_PASTE), 1);
    const auto select = Posted(WM_SELECT_OUTPUT);
    ASSERT_EQ(select.size(), 1u);
    EXPECT_EQ(select[0].wParam, 6u);
}

TEST_F(StripTest, PasteOntoALinkedOutputIsRefusedInBothLanguages)
{
    // Output 0 is the source, with its first flag set, and outputs 3 and 4 share group 2. Pasting
    // onto output 3 must raise the refusal box once per language and post nothing.
    g_CopyState.nSource = 0;
    g_CopyState.nFlag[0] = 1;
    g_nLinkGroup[3] = g_nLinkGroup[4] = 2;
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        Strip(3).PostMessage(WM_CHANNEL_PASTE, 0, 0);
        Events();
    }
    ASSERT_EQ(Boxes::texts.size(), 2u);
    EXPECT_FALSE(Boxes::texts[0].isEmpty());
    EXPECT_EQ(Boxes::texts[1], QStringLiteral("已经联调,禁止通道拷贝"));
    EXPECT_EQ(host.outputPage.Count(WM_CHANNEL_PASTE), 0);
    // Onto the source itself: silently nothing.
    Strip(0).PostMessage(WM_CHANNEL_PASTE, 0, 0);
    Events();
    EXPECT_EQ(Boxes::texts.size(), 2u);
}

TEST_F(StripTest, HiddenRoleButtonOffersFreeRolesAndReportsAChange)
{
    TestStrip& s = Strip(3);
    EXPECT_FALSE(s.m_btnRole.isVisible());
    const std::vector<uint8_t> before(std::begin(g_byRoleState), std::end(g_byRoleState));
    // Role menu commands are 4100 plus the role code, so 4105 picks role 5. The strip posts output
    // 3 and role 5 but leaves g_byRoleState unchanged.
    s.menuAnswer = 4100 + 5;
    s.SendMessage(WM_COMMAND, IDC_STRIP_ROLE, 0);
    Events();
    EXPECT_EQ(s.menus, 1);
    const auto posted = Posted(WM_OUTPUT_ROLE_CHANGED);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].wParam, 3u);
    EXPECT_EQ(posted[0].lParam, 5);
    EXPECT_EQ(std::vector<uint8_t>(std::begin(g_byRoleState), std::end(g_byRoleState)), before);
    // Picking the output's current role posts nothing.
    s.menuAnswer = 4100 + OutputRole(3); // its own role: nothing to report
    s.SendMessage(WM_COMMAND, IDC_STRIP_ROLE, 0);
    Events();
    EXPECT_EQ(Posted(WM_OUTPUT_ROLE_CHANGED).size(), 1u);
}

TEST_F(StripTest, CurrentOutputIsFramedInGreen)
{
    // Only g_nCurOutput changes here, without SetSelected. The pixel at the left edge, 100 rows
    // down, must be green on output 2 and not on output 3.
    g_nCurOutput = 2;
    const QImage current = Strip(2).grab().toImage();
    const QImage other = Strip(3).grab().toImage();
    EXPECT_EQ(current.pixelColor(0, 100), QColor(13, 200, 39));
    EXPECT_NE(other.pixelColor(0, 100), QColor(13, 200, 39));
}

} // namespace
