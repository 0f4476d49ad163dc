// A WiFi drop while the link still reads its unit, tried from a used
// program's states. The read starts again on whichever unit answers, so
// nothing the user asked for is lost or left unreported: a factory reset by
// the master code, a login due for a password-protected unit, a data-locked
// unit, a connect the WiFi poll started, two drops in one read. Once a read
// has ended, however it ended, an ordinary hiccup is the same link again: a
// cut store on unit A goes on without a box, and on another unit it is told
// as not done. Unit A is a used eight-output device with named stored
// presets; unit B a copy of A with its own levels, volume and password, or
// the two-unit fixture's six-output unit (see TwoUnitsFixture).
#include <QFile>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>

#include "UnitLikeAFixture.h"

#include "presets/LockedPageDlg.h"
#include "presets/PWDlg.h"
#include "widgets/XPButton.h"

namespace e2e {
namespace {

const char* const kMasterCode = "Qz4711";
const QString kRestoring = QStringLiteral("Restoring factory settings, please wait\u00B7\u00B7\u00B7");

devsim::FrameFilter BlockRead(int output, int slot = 0)
{
    return {.command = 0xA2, .type = kBlockOut, .channel = output, .slot = slot};
}

devsim::FrameFilter SysRead(int item, int slot = 0)
{
    return {.command = 0xA2, .type = kBlockSystem, .channel = item, .slot = slot};
}

enum class Back { A, B };

std::string BackName(Back b) { return b == Back::A ? "ThenA" : "ThenB"; }

class ReadRestartAttackTest : public UnitLikeAFixture {
protected:
    void SetUp() override
    {
        UnitLikeAFixture::SetUp();
        platform::SettingsStore::SetString("Security", "MasterCode", kMasterCode);
    }
    // Unit B becomes a copy of A with its own levels and volume and the
    // password 222222 (`protect`: asked at the login).
    void MakeBLikeAWithPassword(bool protect)
    {
        MakeBLikeA();
        other.SetPassword("222222", protect);
    }
    devsim::DeviceCore& Unit(Back b) { return b == Back::A ? core : other; }
    // From the drop on, `b` answers at the module's address.
    void AnswerAfterTheDrop(Back b)
    {
        if (b == Back::B)
            AnswerInsteadOfA(other);
    }
    bool BoxShown(const QString& text) const
    {
        return std::any_of(boxes.Shown().begin(), boxes.Shown().end(), [&](const auto& box) { return box.text == text; });
    }
    // The program holds and the window shows `unit` alone: its levels, master
    // volume, map and password, and the window is free.
    void ExpectOnly(const devsim::DeviceCore& unit)
    {
        ExpectWindowShows(unit);
        const devsim::DeviceState s = unit.Snapshot();
        EXPECT_EQ(std::memcmp(&g_SysLevel, s.m_sysLevel.data(), 2), 0) << "the program holds another unit's volume";
        EXPECT_EQ(std::memcmp(g_byOutputMap, s.m_outputMap.data(), sizeof g_byOutputMap), 0)
            << "the program holds another unit's map";
        const QString password = QString::fromLatin1(reinterpret_cast<const char*>(s.m_password.data()),
                                                     qsizetype(strnlen(reinterpret_cast<const char*>(s.m_password.data()),
                                                                       s.m_password.size())));
        EXPECT_EQ(g_strDevicePassword.trimmed().toStdString(), password.trimmed().toStdString())
            << "the program holds another unit's password";
        EXPECT_TRUE(view->isEnabled()) << "the window stayed disabled";
        EXPECT_FALSE(g_pDisplayDlg->isVisible()) << "the progress window stayed up";
        EXPECT_EQ(g_bBusy, 0);
    }
    // The login's step once the connect's read has ended: the module will
    // drop on `cut`, `back` answers from the drop on, and the master code is
    // typed, so the unit restores its factory settings.
    testing_gui::ModalScript::Step MasterCodeWithADropAt(devsim::FrameFilter cut, Back back)
    {
        return [this, cut, back](platform::Dialog& d) {
            EXPECT_TRUE(PumpUntil([] { return g_bOnline == 1; }));
            core.AddFault({devsim::FailureMode::DropConnection, 1, cut});
            AnswerAfterTheDrop(back);
            return TypePassword<CPWDlg>(kMasterCode)(d);
        };
    }
    // A login step: types the password the user knows for the unit the
    // program reads (`password`() at the time of the prompt) and presses Enter.
    static testing_gui::ModalScript::Step Login(std::function<const char*()> password)
    {
        return [password](platform::Dialog& d) { return TypePassword<CPWDlg>(password())(d); };
    }
};

// ------------------------------------------- the read after a factory reset

// The master code at the login: the device restores its factory settings and
// the program reads it again. The module drops on the reset's own write,
// which unit A stores, or in the read that follows; unit A or B answers.
// B shares A's identity, as every unit of the model does, but its stored
// names and password are its own: it never gets A's reset and is read as it
// holds; A is read as the reset left it. A reset cut by another unit is told
// as not done; a cut read shows no box but the reset's own.
enum class ResetCut { OnItsWrite, InItsRead };

class ResetCutTest : public ReadRestartAttackTest,
                     public ::testing::WithParamInterface<std::tuple<ResetCut, Back>> {};

TEST_P(ResetCutTest, TheResetStaysOnAAndTheUnitThatAnswersIsReadWhole)
{
    const auto [cut, back] = GetParam();
    core.SetPassword("111111", true);
    MakeBLikeAWithPassword(false);
    devsim::DeviceState aReset = core.Snapshot();
    aReset.FactoryReset();
    const devsim::DeviceState bBefore = other.Snapshot();
    const size_t ended = server.ConnectionsEnded();
    const devsim::FrameFilter resetWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_FACTORY_RESET};
    testing_gui::ModalScript script;
    script.Then(MasterCodeWithADropAt(cut == ResetCut::OnItsWrite ? resetWrite : BlockRead(3), back));
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = Unit(back);
    ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(resetWrite) > 0; }));
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    EXPECT_EQ(other.CountFrames(resetWrite), 0u) << "unit B got A's factory reset";
    ExpectKept(core.Snapshot(), aReset, "unit A");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    if (cut == ResetCut::InItsRead) {
        EXPECT_EQ(BoxTexts(), " \"" + kRestoring.toStdString() + "\"");
    } else if (back == Back::B) {
        EXPECT_TRUE(BoxShown(QStringLiteral("Connection failure!"))) << "the cut reset was not told:" << BoxTexts();
    }
    ExpectOnly(unit);
}

INSTANTIATE_TEST_SUITE_P(Reset, ResetCutTest,
                         ::testing::Combine(::testing::Values(ResetCut::OnItsWrite, ResetCut::InItsRead),
                                            ::testing::Values(Back::A, Back::B)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == ResetCut::OnItsWrite ? "OnItsWrite"
                                                                                                 : "InItsRead")
                                 + BackName(std::get<1>(info.param));
                         });

// ------------------------------------------------ a login due during the read

// Both units ask for their own password at the login. The module drops at the
// connect's password request (before the prompt) or at an output block (the
// prompt for A has shown); unit A or B answers. The user types A's password
// at a prompt for A and B's at a prompt once B answers: each unit is logged
// in with its own password only, and the program goes on.
enum class LoginCut { AtPassword, AtBlock };

class LoginDueReadCutTest : public ReadRestartAttackTest,
                            public ::testing::WithParamInterface<std::tuple<LoginCut, Back>> {};

TEST_P(LoginDueReadCutTest, EachUnitIsLoggedInWithItsOwnPassword)
{
    const auto [cut, back] = GetParam();
    core.SetPassword("111111", true);
    MakeBLikeAWithPassword(true);
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    core.AddFault({devsim::FailureMode::DropConnection, 1, cut == LoginCut::AtPassword ? SysRead(SYS_ITEM_PASSWORD) : BlockRead(3)});
    const size_t ended = server.ConnectionsEnded();
    // The user types the password of the unit a prompt is about (the one the
    // program has read); which link and unit the last prompt was for is kept.
    uint32_t promptLink = 0;
    QString promptFor;
    auto known = [&]() -> const char* {
        promptLink = view->LinkSerial();
        promptFor = g_strDevicePassword;
        return promptFor == "222222" ? "222222" : "111111";
    };
    testing_gui::ModalScript script;
    for (int prompt = 0; prompt < 3; ++prompt)
        script.Then(Login(known));
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    AnswerAfterTheDrop(back);
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = Unit(back);
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    ASSERT_TRUE(PumpUntil([&] { return g_bLoggedIn == 1; })) << "no login for the unit read";
    EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    EXPECT_TRUE(view->isVisible()) << "the program ended";
    // The last prompt was on the link open now, for the unit read, after
    // any prompt for A before the drop.
    EXPECT_GE(script.Shown(), 1);
    EXPECT_LE(script.Shown(), 2);
    EXPECT_EQ(promptLink, view->LinkSerial()) << "the unit read was logged in by a prompt of another link";
    EXPECT_EQ(promptFor.toStdString(), back == Back::B ? "222222" : "111111");
    EXPECT_FALSE(BoxShown(QStringLiteral("Password error!"))) << BoxTexts();
    EXPECT_FALSE(BoxShown(QStringLiteral("Connection failure!"))) << BoxTexts();
    ExpectKept(core.Snapshot(), aBefore, "unit A");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectOnly(unit);
}

INSTANTIATE_TEST_SUITE_P(Cuts, LoginDueReadCutTest,
                         ::testing::Combine(::testing::Values(LoginCut::AtPassword, LoginCut::AtBlock),
                                            ::testing::Values(Back::A, Back::B)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == LoginCut::AtPassword ? "AtPassword" : "AtBlock")
                                 + BackName(std::get<1>(info.param));
                         });

// ---------------------------------------------- a data-locked unit's read cut

// Unit A's setting was locked by this program; a fresh program connects and
// the module drops at an output block. Unit A answers: the window shows it
// locked. Unit B (six outputs, not locked) answers: no lock of A's stays.
class LockedReadCutTest : public ReadRestartAttackTest, public ::testing::WithParamInterface<Back> {};

TEST_P(LockedReadCutTest, TheLockShownIsTheAnsweringUnits)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    ToggleDataLock("123456");
    ASSERT_EQ(core.Snapshot().m_images[0][OutAt(0) + kOutLockMarkerByte], kLockMarker);
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    StartProgram();
    view->NetSocket().SetTarget("127.0.0.1", 1);
    boxes.Clear();
    core.AddFault({devsim::FailureMode::DropConnection, 1, BlockRead(5)});
    const size_t ended = server.ConnectionsEnded();
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    AnswerAfterTheDrop(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = Unit(GetParam());
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    const bool locked = GetParam() == Back::A;
    EXPECT_EQ(g_bDataLocked, locked ? 1 : 0);
    EXPECT_EQ(view->LockPage()->isVisible(), locked);
    EXPECT_EQ(view->DataLockButton()->GetCheck() != 0, locked);
    ExpectKept(core.Snapshot(), aBefore, "unit A");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectWindowShows(unit);
    EXPECT_TRUE(view->isEnabled());
    EXPECT_EQ(g_bBusy, 0);
}

INSTANTIATE_TEST_SUITE_P(Back, LockedReadCutTest, ::testing::Values(Back::A, Back::B),
                         [](const auto& info) { return BackName(info.param); });

// --------------------------------- the read of a connect the WiFi poll started

// The start-up timer starts the WiFi poll, which finds unit A and connects;
// the module drops in that connect's read. The unit that answers is read
// whole, no box shows, and the poll does not run on beside the link.
class PollConnectReadCutTest : public ReadRestartAttackTest, public ::testing::WithParamInterface<Back> {};

TEST_P(PollConnectReadCutTest, TheUnitThatAnswersIsReadAndThePollStops)
{
    MakeBLikeAWithPassword(false);
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    core.AddFault({devsim::FailureMode::DropConnection, 1, SysRead(SYS_ITEM_LEVEL)});
    const size_t ended = server.ConnectionsEnded();
    view->NetSocket().SetTarget("127.0.0.1", server.Port());
    FireStartUpConnect();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); }, 20000)) << "the poll did not connect";
    AnswerAfterTheDrop(GetParam());
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = Unit(GetParam());
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(g_nConnectType, 2);
    EXPECT_FALSE(view->NetSocket().IsPolling()) << "the poll runs beside the link";
    ExpectKept(core.Snapshot(), aBefore, "unit A");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectOnly(unit);
}

INSTANTIATE_TEST_SUITE_P(Back, PollConnectReadCutTest, ::testing::Values(Back::A, Back::B),
                         [](const auto& info) { return BackName(info.param); });

// ------------------------------------------------------- two drops in one read

// The module drops twice before a read ends: A drops at the same block in the
// connect's read and in the read that starts again; or A drops at its
// identity and B, answering from then on, drops at its map in the read the
// new link starts. The third read ends on the unit that answers, with no box.
enum class Twice { ABlockTwice, AIdentityThenBMap };

class TwoDropsInOneReadTest : public ReadRestartAttackTest, public ::testing::WithParamInterface<Twice> {};

TEST_P(TwoDropsInOneReadTest, TheThirdReadEndsOnTheUnitThatAnswers)
{
    MakeBLikeAWithPassword(false);
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    const bool toB = GetParam() == Twice::AIdentityThenBMap;
    if (toB) {
        core.AddFault({devsim::FailureMode::DropConnection, 1, SysRead(SYS_ITEM_IDENTITY)});
        other.AddFault({devsim::FailureMode::DropConnection, 1, SysRead(SYS_ITEM_OUTPUT_MAP)});
    } else {
        core.AddFault({devsim::FailureMode::DropConnection, 2, BlockRead(3)});
    }
    const size_t ended = server.ConnectionsEnded();
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    AnswerAfterTheDrop(toB ? Back::B : Back::A);
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = toB ? other : core;
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    if (toB)
        EXPECT_EQ(other.CountFrames(SysRead(SYS_ITEM_OUTPUT_MAP)) >= 2, true) << "unit B did not drop";
    else
        EXPECT_GE(server.ConnectionsEnded(), ended + 2) << "the module did not drop twice";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectKept(core.Snapshot(), aBefore, "unit A");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectOnly(unit);
}

INSTANTIATE_TEST_SUITE_P(Drops, TwoDropsInOneReadTest, ::testing::Values(Twice::ABlockTwice, Twice::AIdentityThenBMap),
                         [](const auto& info) {
                             return std::string(info.param == Twice::ABlockTwice ? "ABlockTwice" : "AIdentityThenBMap");
                         });

// A module that drops at the same block of every read: the read starts again
// only a few times; the link is then reported lost and closed, and the
// window is free again (it stayed busy and disabled for ever before).
TEST_F(ReadRestartAttackTest, AModuleThatDropsInEveryReadIsReportedLost)
{
    const devsim::DeviceState aBefore = core.Snapshot();
    core.AddFault({devsim::FailureMode::DropConnection, -1, BlockRead(3)});
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    const bool reported = PumpUntil([&] { return !view->IsConnected() && boxes.Count() > 0; }, 30000);
    const size_t reads = core.CountFrames(BlockRead(3));
    core.ClearFaults();
    ASSERT_TRUE(reported) << "the read started " << reads << " times and was never reported";
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_LE(reads, 4u) << "reads cut at the same block";
    EXPECT_EQ(BoxTexts(), " \"" + g_strWifiFailEn.toStdString() + "\"");
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_TRUE(view->isEnabled());
    ExpectKept(core.Snapshot(), aBefore, "unit A");
}

// ------------------------------------- a hiccup once a read has ended, however

// A read that ended in its own way: a connect whose data was corrupt ("File
// Data Error!" answered Yes), a recall refused as corrupt, the read after a
// factory reset by the master code, a preset file loaded. Then a store of
// preset 3 is cut by a drop at its fourth block. Unit A answering goes on as
// the same link with no box and stores; unit B answering is a new link, the
// store is told as not done and nothing of it reaches B.
enum class Ended { CorruptConnect, RefusedRecall, FactoryReset, FileLoad };

const char* EndedName(Ended e)
{
    switch (e) {
    case Ended::CorruptConnect: return "CorruptConnect";
    case Ended::RefusedRecall: return "RefusedRecall";
    case Ended::FactoryReset: return "FactoryReset";
    case Ended::FileLoad: return "FileLoad";
    }
    return "";
}

class HiccupAfterAReadTest : public ReadRestartAttackTest,
                             public ::testing::WithParamInterface<std::tuple<Ended, Back>> {
protected:
    // Brings the program to the read's end on unit A, with no box left open.
    void EndARead(Ended how)
    {
        switch (how) {
        case Ended::CorruptConnect:
            // A link group outside the table in output 4 of the current setting.
            core.SetImageBytes(0, OutAt(3) + kOutLinkGroupByte, {11});
            boxes.Answer(platform::IDYES);
            ConnectAOverWifi();
            ASSERT_TRUE(PumpUntil([&] { return BoxShown(CHMX270View::FileDataErrorText()); })) << BoxTexts();
            ASSERT_TRUE(SettledOn(core)) << BoxTexts();
            return;
        case Ended::RefusedRecall:
            ConnectAOverWifi();
            ASSERT_TRUE(ConnectSettled());
            // Stored preset 4 was never stored on this unit: its blocks are zero.
            core.SetImageBytes(4, kMusicBlockOffset, std::vector<uint8_t>(OutAt(kMaxOutputs) - kMusicBlockOffset, 0));
            boxes.Answer(platform::IDYES);
            RecallDevicePreset(4, [&] { return BoxShown(CHMX270View::FileDataErrorText()) && g_bBusy == 0; });
            ASSERT_TRUE(SettledOn(core)) << BoxTexts();
            return;
        case Ended::FactoryReset: {
            core.SetPassword("111111", true);
            testing_gui::ModalScript script;
            script.Then(TypePassword<CPWDlg>(kMasterCode));
            ConnectAOverWifi();
            ASSERT_TRUE(PumpUntil([&] {
                return core.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_FACTORY_RESET}) > 0;
            })) << "no factory reset after the master code; prompts: " << script.Shown();
            ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(BlockRead(7)) >= 2; })) << "no read after the reset";
            ASSERT_TRUE(SettledOn(core)) << BoxTexts();
            ASSERT_EQ(script.Shown(), 1);
            return;
        }
        case Ended::FileLoad: {
            ConnectAOverWifi();
            ASSERT_TRUE(ConnectSettled());
            const QString path = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "setting");
            ASSERT_FALSE(path.isEmpty());
            LoadThroughMenu(ID_LOAD_PRESET_FILE, path, ReadFile(path));
            ASSERT_TRUE(SettledOn(core)) << BoxTexts();
            return;
        }
        }
    }
    // Stores the current setting as preset 3, "Stage A"; returns once the
    // store has ended or its link has reached another unit.
    void Store()
    {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            DoubleClickPresetRow(d, 3);
            EXPECT_TRUE(PumpUntil([&] {
                return core.CountFrames(kCut) > 0 && g_bBusy == 0
                    && (view->IsRelinkHeld() || view->Command().GetQueueCount() == 0);
            }));
            return platform::IDCANCEL;
        });
        script.Then(NameThePreset("Stage A"));
        PresetMenu(ID_MODE_IMPORT);
        EXPECT_EQ(script.Shown(), 2) << BoxTexts();
    }

    static constexpr devsim::FrameFilter kCut{.command = 0xA1, .type = kBlockOut, .channel = 3, .slot = 3};
};

TEST_P(HiccupAfterAReadTest, TheSameUnitGoesOnAndAnotherIsToldTheStoreWasNotDone)
{
    const auto [how, back] = GetParam();
    EndARead(how);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t link = view->LinkSerial();
    const devsim::DeviceState bBefore = other.Snapshot();
    const size_t ended = server.ConnectionsEnded();
    boxes.Clear();
    ClearDeviceLog(core);
    core.AddFault({devsim::FailureMode::DropConnection, 1, kCut});
    AnswerAfterTheDrop(back);
    ASSERT_FALSE(HasFatalFailure());
    other.ClearLog();
    Store();
    devsim::DeviceCore& unit = Unit(back);
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    if (back == Back::A) {
        EXPECT_EQ(view->LinkSerial(), link) << "the hiccup was taken for a new link";
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(core.ImageBytes(3, 0, 7), TextField("Stage A", 7)) << "the store did not end on unit A";
        const devsim::DeviceState a = core.Snapshot();
        EXPECT_EQ(Differences(a.m_images[3], a.m_images[0], kImageNameSize), "") << "preset 3 is not the setting stored";
    } else {
        EXPECT_NE(view->LinkSerial(), link);
        EXPECT_TRUE(BoxShown(QStringLiteral("Connection failure!"))) << "the cut store was not told:" << BoxTexts();
        EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockOut}), 0u);
        EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_NAME, .slot = 3}), 0u);
        ExpectKept(other.Snapshot(), bBefore, "unit B");
        ExpectWindowShows(other);
    }
    EXPECT_TRUE(view->isEnabled());
    EXPECT_FALSE(g_pDisplayDlg->isVisible());
}

INSTANTIATE_TEST_SUITE_P(Reads, HiccupAfterAReadTest,
                         ::testing::Combine(::testing::Values(Ended::CorruptConnect, Ended::RefusedRecall,
                                                              Ended::FactoryReset, Ended::FileLoad),
                                            ::testing::Values(Back::A, Back::B)),
                         [](const auto& info) {
                             return std::string(EndedName(std::get<0>(info.param))) + BackName(std::get<1>(info.param));
                         });

} // namespace
} // namespace e2e
