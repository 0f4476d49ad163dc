// The level and delay page, offscreen, driven with the mouse and keys:
// what reaches the records, the system values and the view.
#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QTest>

#include "controls/DisplayTypes.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "model/SendScheduler.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/PageTestHost.h"
#include "platform/UserMessages.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"

using namespace platform;
using testing_pages::PageTestHost;

namespace {

// Stands in for the input page: records what the source controller tells it.
struct SourceWatcher : CSourceListener {
    std::vector<SourceChange> seen;
    void OnSourceChanged(const SourceChange& change) override { seen.push_back(change); }
};

class LevelDelayDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        testing_pages::ResetPageModel(8);
        g_bOnline = 0;
        data = std::make_unique<CKTV_Data>();
        // Outputs 0..5 play front-left tweeter and woofer, front-right
        // tweeter and woofer, centre woofer and subwoofer; 6 and 7 play none.
        const int roles[8] = {1, 3, 7, 9, 20, 24, 0, 0};
        for (int i = 0; i < 8; ++i) {
            SetOutputRole(i, roles[i]);
            Out(i)->SetRoleNoXover(roles[i]);
            Out(i)->SetDelay(10 * i);
        }
        ClassifyChannelRoles();
        g_bOnline = 1;
        CSourceController::Instance().AddListener(&watcher);

        window.resize(1280, 413); // the main window's page frame
        page = std::make_unique<CLevel_Delay_Dlg>();
        page->SetView(&host);
        page->SetDataRoot(data.get());
        page->Create(&window);
        page->MoveWindow(0, 0, 1280, 413);
        window.show();
        page->ShowWindow(SW_SHOW);
        QApplication::setActiveWindow(&window);
        Events();
    }
    void TearDown() override
    {
        page.reset();
        CSourceController::Instance().RemoveListener(&watcher);
        g_bOnline = 0;
        g_bChinese = 0;
        g_nDelayUnit = 0;
    }

    CKTV_OutData* Out(int i) { return data->GetOutData(i); }
    void Events() { testing_gui::ProcessEvents(); }
    void Click(QWidget& w) { QTest::mouseClick(&w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); Events(); }
    // Types into a numeric edit and commits it by moving the focus away.
    void Type(CNumEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        page->setFocus();
        Events();
    }

    testing_gui::AppFirst appFirst;
    CLinkSession link;
    PageTestHost host{link};
    std::unique_ptr<CKTV_Data> data;
    SourceWatcher watcher;
    QWidget window;
    std::unique_ptr<CLevel_Delay_Dlg> page;
};

TEST_F(LevelDelayDlgTest, ShowingThePageLoadsTheRecordsAndRoles)
{
    EXPECT_EQ(page->MasterFader().GetPos(), int(g_wMasterVolume));
    EXPECT_TRUE(page->MasterSwitch().GetCheck());
    // A role lays out its delay position: front-left woofer is edit 2.
    EXPECT_EQ(page->AssignedOutputOfDelay(2), 1);
    EXPECT_TRUE(page->DelayEdit(2).isVisibleTo(page.get()));
    EXPECT_EQ(page->DelaySpin(2).GetPos(), 10);
    // Outputs without a role show their blank plate instead of the controls.
    EXPECT_FALSE(page->OutputFader(6).isVisibleTo(page.get()));
    EXPECT_TRUE(page->GetDlgItem(CLevel_Delay_Dlg::PlateId(6))->isVisibleTo(page.get()));
    EXPECT_TRUE(page->OutputFader(0).isVisibleTo(page.get()));
    // Positions nobody plays stay hidden and act on nothing.
    EXPECT_EQ(page->AssignedOutputOfDelay(1), -1); // front-left midrange
    EXPECT_FALSE(page->RoleButton(1).isVisibleTo(page.get()));
}

TEST_F(LevelDelayDlgTest, ReloadsWhenShownAgainAndFollowsTheAuxLayout)
{
    page->ShowWindow(SW_HIDE);
    Out(3)->SetGain(123);
    data->GetMusicData(1)->SetGain(456);
    g_nAuxLayout = 2;
    page->ShowWindow(SW_SHOW);
    Events();
    EXPECT_EQ(page->OutputFader(3).GetPos(), 123);
    EXPECT_EQ(page->InputFader(1).GetPos(), 456);
    EXPECT_TRUE(page->SourceButton(3).isVisibleTo(page.get()));
    EXPECT_FALSE(page->SourceButton(4).isVisibleTo(page.get()));
    EXPECT_FALSE(page->InputEdit(5).isVisibleTo(page.get()));
}

TEST_F(LevelDelayDlgTest, OutputLevelTurnsAnOffOutputOnAndMarksItsRow)
{
    struct Case {
        const char* typed;
        int code;
        const char* shown;
        int muted;
    };
    const Case cases[] = {{"-30", 300, "-30.0dB", 0}, {"-60", 0, "OFF", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Out(2)->SetOn(0);
        Out(2)->SetBasicDirty(0);
        page->RefreshFromRecords();
        ASSERT_FALSE(page->OnOffButton(2).GetCheck());
        Type(page->OutputEdit(2), QString::fromLatin1(c.typed));
        EXPECT_EQ(Out(2)->GetGain(), c.code);
        EXPECT_EQ(Out(2)->GetMute(), c.muted);
        EXPECT_EQ(Out(2)->GetOn(), 1);
        EXPECT_TRUE(page->OnOffButton(2).GetCheck());
        EXPECT_EQ(Out(2)->GetBasicDirty(), 1);
        EXPECT_EQ(page->OutputFader(2).GetPos(), c.code);
        EXPECT_EQ(page->OutputEdit(2).text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(page->SelectedOutput(), 2);
    }
}

TEST_F(LevelDelayDlgTest, LinkedOutputsMirrorTheirGainAndLightTheirRoles)
{
    g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
    // A member was selected before: its highlight must not swallow the mirror's.
    Click(page->PolarityButton(1));
    Out(1)->SetPolarity(0);
    Type(page->OutputEdit(0), QStringLiteral("-20"));
    EXPECT_EQ(Out(0)->GetGain(), 400);
    EXPECT_EQ(Out(1)->GetGain(), 400); // the record copies it to the group
    EXPECT_EQ(page->OutputFader(1).GetPos(), 400);
    EXPECT_EQ(page->OutputSpin(1).GetPos(), 400);
    EXPECT_TRUE(page->AssignedRoleButton(0)->GetCheck());
    EXPECT_TRUE(page->AssignedRoleButton(1)->GetCheck());
    EXPECT_EQ(Out(2)->GetGain(), 600);
}

TEST_F(LevelDelayDlgTest, OnOffAndPolarityToggleOnlyTheirOwnOutput)
{
    g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
    Out(0)->SetBasicDirty(0);
    Click(page->OnOffButton(0));
    EXPECT_EQ(Out(0)->GetOn(), 0);
    EXPECT_FALSE(page->OnOffButton(0).GetCheck());
    Click(page->PolarityButton(0));
    EXPECT_EQ(Out(0)->GetPolarity(), 1);
    EXPECT_EQ(Out(0)->GetBasicDirty(), 1);
    EXPECT_EQ(Out(1)->GetOn(), 1);
    EXPECT_EQ(Out(1)->GetPolarity(), 0);
}

TEST_F(LevelDelayDlgTest, MasterFaderStoresTheVolumeAndSwitchesTheMasterOn)
{
    g_byMasterOn = 0;
    g_wMasterVolume = 10;
    page->RefreshFromRecords();
    Type(page->MasterEdit(), QStringLiteral("0"));
    EXPECT_EQ(int(g_wMasterVolume), 60);
    EXPECT_EQ(int(g_byMasterOn), 1);
    EXPECT_TRUE(page->MasterSwitch().GetCheck());
    EXPECT_EQ(page->MasterFader().GetPos(), 60);
    Click(page->MasterSwitch());
    EXPECT_EQ(int(g_byMasterOn), 0);
    EXPECT_FALSE(page->MasterSwitch().GetCheck());
}

TEST_F(LevelDelayDlgTest, InputLevelGoesIntoTheMusicRecord)
{
    // A tenth of a dB is kept although the short fader has fewer pixels than codes.
    Type(page->InputEdit(3), QStringLiteral("-6.3"));
    EXPECT_EQ(data->GetMusicData(3)->GetGain(), 537);
    EXPECT_EQ(data->GetMusicData(3)->GetBasicDirty(), 1);
    EXPECT_EQ(page->InputFader(3).GetPos(), 537);
}

TEST_F(LevelDelayDlgTest, ShortInputFaderDraggedReachesBothEndsOfTheRange)
{
    CBitmapSlider& fader = page->InputFader(2);
    const int x = 45; // on the thumb
    const struct {
        int y;
        int code;
        const char* shown;
    } ends[] = {{0, 600, "0.0dB"}, {fader.height() - 1, 0, "OFF"}};
    for (const auto& end : ends) {
        SCOPED_TRACE(end.y);
        QTest::mousePress(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(x, fader.PixelOf(fader.GetRawPos())));
        testing_gui::MoveMouse(&fader, QPoint(x, end.y), Qt::LeftButton);
        QTest::mouseRelease(&fader, Qt::LeftButton, Qt::NoModifier, QPoint(x, end.y));
        Events();
        EXPECT_EQ(data->GetMusicData(2)->GetGain(), end.code);
        EXPECT_EQ(page->InputEdit(2).text(), QString::fromLatin1(end.shown));
    }
}

TEST_F(LevelDelayDlgTest, SourceButtonsFollowTheSourceRules)
{
    struct Case {
        int modeFlag;
        int current;
        int clicked;
        bool changes;
    };
    const Case cases[] = {
        {0, 1, 2, true},   // Bluetooth after high level
        {1, 1, 4, true},   // another source also clears the mode flag
        {1, 3, 3, false},  // the current source only clears the mode flag
        {0, 0, 0, false},  // nothing at all, yet the input page hears of it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flag " << c.modeFlag << " from " << c.current << " to " << c.clicked);
        g_SysLevel.modeFlag = uint8_t(c.modeFlag);
        g_nCurInput = c.current;
        g_SysInput.source = uint8_t(c.current);
        page->RefreshFromRecords();
        watcher.seen.clear();
        const uint32_t seq = g_nSourceChangeSeq;
        Click(page->SourceButton(c.clicked));
        EXPECT_EQ(g_nCurInput, c.clicked);
        EXPECT_EQ(int(g_SysInput.source), c.clicked);
        EXPECT_EQ(int(g_SysLevel.modeFlag), 0);
        EXPECT_EQ(g_nSourceChangeSeq - seq, c.changes ? 1u : 0u);
        for (int j = 0; j < CLevel_Delay_Dlg::kInputs; ++j)
            EXPECT_EQ(page->SourceButton(j).GetCheck(), j == c.clicked ? 1 : 0) << j;
        // Checked faces are the pressed ones once the mode flag is clear.
        EXPECT_EQ(page->SourceButton(c.clicked).CurrentBitmapId(), 4830u + c.clicked);
        ASSERT_EQ(watcher.seen.size(), 1u);
        EXPECT_EQ(watcher.seen[0].oldSource, c.current);
        EXPECT_EQ(watcher.seen[0].oldModeFlag, c.modeFlag);
        EXPECT_FALSE(watcher.seen[0].fromDevice);
    }
}

TEST_F(LevelDelayDlgTest, ADeviceReportMovesTheButtonsUnlessItPredatesTheUsersChoice)
{
    Click(page->SourceButton(2));
    const uint32_t before = g_nSourceChangeSeq - 1; // stamped before the click
    EXPECT_FALSE(CSourceController::Instance().OnDeviceSource(before, 1, 255));
    EXPECT_EQ(g_nCurInput, 2);
    EXPECT_TRUE(page->SourceButton(2).GetCheck());

    EXPECT_TRUE(CSourceController::Instance().OnDeviceSource(g_nSourceChangeSeq, 3, 255));
    EXPECT_EQ(g_nCurInput, 3);
    EXPECT_EQ(int(g_SysInput.source), 3);
    EXPECT_EQ(g_SourceMatrix.nCurSecond, kSecondSourceNone);
    EXPECT_TRUE(page->SourceButton(3).GetCheck());
    EXPECT_FALSE(page->SourceButton(2).GetCheck());
    EXPECT_TRUE(watcher.seen.back().fromDevice);
    // The view's own message for the same source leaves the buttons as they are.
    page->PostMessage(WM_INPUT_SOURCE_CHANGED, 0, 3);
    Events();
    EXPECT_TRUE(page->SourceButton(3).GetCheck());
    // A corrupt source is ignored.
    EXPECT_FALSE(CSourceController::Instance().OnDeviceSource(g_nSourceChangeSeq, 9, 0));
    EXPECT_EQ(g_nCurInput, 3);
}

TEST_F(LevelDelayDlgTest, StatusByteLightsTheLampAndClearingDarkensIt)
{
    g_nDevStatus[6 + 2] = 0x19;
    page->UpdateLevelMeters();
    for (int s = 0; s < CSLamp::kLevelSegments; ++s)
        EXPECT_TRUE(page->Lamp(2).IsLit(s)) << s;
    int warnings = 0;
    for (int s = CSLamp::kLevelSegments; s < CSLamp::kSegments; ++s)
        warnings += page->Lamp(2).IsLit(s);
    EXPECT_EQ(warnings, 1);
    EXPECT_FALSE(page->Lamp(1).IsLit(0));
    page->ClearLevelMeters();
    EXPECT_FALSE(page->Lamp(2).IsLit(0));
}

TEST_F(LevelDelayDlgTest, UnitButtonsCompareUnitCodesAndTellTheView)
{
    Click(page->UnitButton(2)); // centimetres
    EXPECT_EQ(g_nDelayUnit, 2);
    EXPECT_EQ(page->DelayEdit(2).GetType(), displaytypes::kDelayCm);
    EXPECT_TRUE(page->UnitButton(2).GetCheck());
    EXPECT_FALSE(page->UnitButton(0).GetCheck());
    ASSERT_EQ(host.rx.Count(WM_DELAY_UNIT_CHANGED), 1);
    EXPECT_EQ(host.rx.Messages(WM_DELAY_UNIT_CHANGED)[0].lParam, 2);
    Click(page->UnitButton(2)); // the unit already in use
    EXPECT_EQ(host.rx.Count(WM_DELAY_UNIT_CHANGED), 1);
    Click(page->UnitButton(1)); // inches
    EXPECT_EQ(g_nDelayUnit, 1);
    EXPECT_EQ(page->DelayEdit(2).GetType(), displaytypes::kDelayInch);
    Click(page->UnitButton(0)); // back to milliseconds: a 0 check state must not block it
    EXPECT_EQ(g_nDelayUnit, 0);
    EXPECT_EQ(page->DelayEdit(2).GetType(), displaytypes::kDelayMs);
}

TEST_F(LevelDelayDlgTest, DelayEditsWriteTheirOutputAndLinkedGroupsStepTogether)
{
    Type(page->DelayEdit(2), QStringLiteral("1"));
    EXPECT_EQ(Out(1)->GetDelay(), 48);
    EXPECT_EQ(page->SelectedOutput(), 1);

    // Front left holds a tweeter and a woofer: its link switch flips the group.
    ASSERT_EQ(g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid], 0);
    const int layoutKind = g_RoleGroups.G[RoleGroupIndex::kFrontLeftLayout];
    CBtnPng& sw = page->LinkSwitch(layoutKind >= 1 && layoutKind <= 3 ? layoutKind : 0);
    ASSERT_TRUE(sw.isVisibleTo(page.get()));
    Click(sw);
    EXPECT_EQ(g_RoleGroups.G[RoleGroupIndex::kFrontLeftValid], 1);
    EXPECT_TRUE(sw.GetCheck());
    EXPECT_TRUE(page->DelayEdit(0).isReadOnly());
    EXPECT_TRUE(page->DelayEdit(2).isReadOnly());

    const int tweeter = Out(0)->GetDelay();
    const int woofer = Out(1)->GetDelay();
    page->DelaySpin(0).StepBy(1);
    Events();
    EXPECT_EQ(Out(0)->GetDelay(), tweeter + 1);
    EXPECT_EQ(Out(1)->GetDelay(), woofer + 1);
    EXPECT_EQ(page->DelaySpin(2).GetPos(), woofer + 1);
    EXPECT_EQ(Out(2)->GetDelay(), 20); // another group
}

TEST_F(LevelDelayDlgTest, ArrowKeysWalkTheEditsAndWrapAround)
{
    // Outputs 6 and 7 have no role, so output 5's edit is the last visible one.
    CNumEdit& last = page->OutputEdit(5);
    last.setFocus();
    QTest::keyClick(&last, Qt::Key_Right);
    Events();
    EXPECT_TRUE(page->MasterEdit().hasFocus());
    QTest::keyClick(&page->MasterEdit(), Qt::Key_Left);
    Events();
    EXPECT_TRUE(last.hasFocus());
    EXPECT_EQ(page->SelectedOutput(), 5);
    EXPECT_TRUE(page->AssignedRoleButton(5)->GetCheck());
}

TEST_F(LevelDelayDlgTest, LanguageSwitchGivesEveryButtonItsFaces)
{
    EXPECT_EQ(page->MasterSwitch().CurrentBitmapId(), 4893u);
    EXPECT_EQ(page->SourceButton(0).CurrentBitmapId(), 4810u);
    g_bChinese = 1;
    page->UpdateLanguage();
    EXPECT_EQ(page->MasterSwitch().CurrentBitmapId(), 4903u);
    EXPECT_EQ(page->SourceButton(0).CurrentBitmapId(), 4850u);
    EXPECT_EQ(page->UnitButton(0).CurrentBitmapId(), 4332u); // checked milliseconds
    EXPECT_EQ(page->PolarityButton(0).CurrentBitmapId(), 4380u);
}

} // namespace

namespace {

TEST_F(LevelDelayDlgTest, InputPageSyncAndRoleClicksReachTheRightControls)
{
    // The input page cleared the mode flag and changed the source itself.
    g_SysLevel.modeFlag = 1;
    page->RefreshFromRecords();
    EXPECT_EQ(page->SourceButton(0).CurrentBitmapId(), 4810u);
    g_SysLevel.modeFlag = 0;
    g_nCurInput = 4;
    page->PostMessage(WM_INPUT_SOURCE_SYNC, 1, 1);
    Events();
    EXPECT_TRUE(page->SourceButton(4).GetCheck());
    EXPECT_FALSE(page->SourceButton(1).GetCheck());
    EXPECT_EQ(page->SourceButton(4).CurrentBitmapId(), 4834u); // checked face is the pressed one again

    // A role button selects the output that plays it and focuses its delay.
    CBtnPng* woofer = page->AssignedRoleButton(3);
    ASSERT_NE(woofer, nullptr);
    Click(*woofer);
    EXPECT_EQ(page->SelectedOutput(), 3);
    EXPECT_TRUE(woofer->GetCheck());
    EXPECT_TRUE(page->DelayEdit(5).hasFocus());
}

} // namespace
