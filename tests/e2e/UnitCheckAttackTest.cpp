// The WiFi link's check of which unit answers after its own reconnect, tried
// from a used program. Another unit that shares most of what tells units
// apart (unit A's identity, map and stored presets' names with one field of
// its own, or only a password other than the one A is being sent) is a new
// link and gets nothing meant for A; unit A found again after finished or
// cut work (a store, a password, a data lock) goes on as the same link; and
// a module that retries or answers late while it is read back goes on as
// the same link, one that drops again or stays silent ends in a reported
// failure, never a hang.
// Unit A is a used eight-output device with named stored presets; unit B
// starts as a copy of A with its own levels and volume (see TwoUnitsFixture).
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "UnitLikeAFixture.h"

#include "presets/PWDlg.h"

namespace e2e {
namespace {

class UnitCheckAttackTest : public UnitLikeAFixture {
protected:
    bool SettledOn(devsim::DeviceCore& unit)
    {
        if (!PumpUntil([&] {
                return view->IsConnected() && !view->IsRelinkHeld() && g_bOnline == 1 && g_bBusy == 0
                    && view->Command().GetQueueCount() == 0;
            }))
            return false;
        return LinkQuiet(unit) && PumpUntilIdle();
    }
    // The program reads `unit`'s master volume as the unit holds it.
    static void ExpectVolumeOf(const devsim::DeviceCore& unit)
    {
        const devsim::DeviceState s = unit.Snapshot();
        EXPECT_EQ(std::memcmp(&g_SysLevel, s.m_sysLevel.data(), 2), 0)
            << "the program holds the master volume of another unit";
    }
    void ExpectWindowFree()
    {
        EXPECT_TRUE(view->isEnabled()) << "the window stayed disabled";
        EXPECT_FALSE(g_pDisplayDlg->isVisible()) << "the progress window stayed up";
        EXPECT_EQ(g_bBusy, 0);
    }
    // Sets the device password through the settings popup's dialog.
    void SetDevicePassword(const char* password)
    {
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog& d) {
            QTest::keyClicks(static_cast<CPWDlg&>(d).Edit(), password);
            QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton);
            return platform::IDCANCEL; // not reached: OK ended the dialog
        });
        ChooseFromPopup(ID_DEVICE_PASSWORD);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        testing_gui::ProcessEvents();
        EXPECT_EQ(script.Shown(), 1);
    }
};

// ------------------------------------- another unit that shares most of A's marks

enum class OwnField { Password, OneStoredName, Map };

class AnotherUnitLikeATest : public UnitCheckAttackTest, public ::testing::WithParamInterface<OwnField> {};

TEST_P(AnotherUnitLikeATest, IsANewLinkReadAsItHolds)
{
    MakeBLikeA([](devsim::DeviceState& s) {
        switch (GetParam()) {
        case OwnField::Password: {
            const auto p = TextField("222222", 8);
            std::copy(p.begin(), p.end(), s.m_password.begin());
            break;
        }
        case OwnField::OneStoredName: s.m_images[4][3] = 'l'; break; // "Solo" -> "Soll"
        case OwnField::Map: std::swap(s.m_outputMap[0], s.m_outputMap[1]); break;
        }
    });
    const devsim::DeviceState bBefore = other.Snapshot();
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const uint32_t link = view->LinkSerial();
    boxes.Clear();
    DropWifi(&other); // returns once the link is held for another unit
    ASSERT_FALSE(HasFatalFailure()) << "unit B was taken for unit A";
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    EXPECT_NE(view->LinkSerial(), link);
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectKept(core.Snapshot(), aAtDrop, "unit A");
    ExpectWindowShows(other);
    ExpectVolumeOf(other);
    ExpectWindowFree();
}

INSTANTIATE_TEST_SUITE_P(Fields, AnotherUnitLikeATest,
                         ::testing::Values(OwnField::Password, OwnField::OneStoredName, OwnField::Map),
                         [](const ::testing::TestParamInfo<OwnField>& info) {
                             switch (info.param) {
                             case OwnField::Password: return "Password";
                             case OwnField::OneStoredName: return "OneStoredName";
                             case OwnField::Map: return "Map";
                             }
                             return "";
                         });

// A password set for A whose write the module drops: unit B, which differs
// from A only in its password, answers instead and must not be given it.
TEST_F(UnitCheckAttackTest, PasswordWriteCutByADropNeverReachesAnotherUnit)
{
    MakeBLikeA([](devsim::DeviceState& s) {
        const auto p = TextField("222222", 8);
        std::copy(p.begin(), p.end(), s.m_password.begin());
    });
    const devsim::DeviceState bBefore = other.Snapshot();
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const uint32_t link = view->LinkSerial();
    AnswerInsteadOfA(other);
    ASSERT_FALSE(HasFatalFailure());
    core.AddFault({devsim::FailureMode::DropConnection, 1,
                   {.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_PASSWORD, .slot = 0}});
    other.ClearLog();
    SetDevicePassword("654321");
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    EXPECT_EQ(other.Snapshot().m_password, bBefore.m_password) << "unit B was given A's new password";
    EXPECT_EQ(other.CountFrames({.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_PASSWORD}), 0u);
    EXPECT_NE(view->LinkSerial(), link) << "unit B was taken for unit A";
    ExpectWindowShows(other);
    ExpectWindowFree();
}

// ---------------------------------------- unit A itself after finished work

enum class Done { Store, PasswordSet, DataLock, PasswordSetCut, DataLockCut };

class SameUnitAfterWorkTest : public UnitCheckAttackTest, public ::testing::WithParamInterface<Done> {};

TEST_P(SameUnitAfterWorkTest, AHiccupIsTheSameLink)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const uint32_t link = view->LinkSerial();
    const size_t ended = server.ConnectionsEnded();
    switch (GetParam()) {
    case Done::Store: StoreDevicePreset(3, "Stage A"); break;
    case Done::PasswordSetCut:
        core.AddFault({devsim::FailureMode::DropConnection, 1,
                       {.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_PASSWORD, .slot = 0}});
        [[fallthrough]];
    case Done::PasswordSet: SetDevicePassword("654321"); break;
    case Done::DataLockCut:
        core.AddFault({devsim::FailureMode::DropConnection, 1, {.command = 0xA1, .type = kBlockOut, .channel = 3, .slot = 0}});
        [[fallthrough]];
    case Done::DataLock: ToggleDataLock("123456"); break;
    }
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    if (GetParam() == Done::PasswordSetCut || GetParam() == Done::DataLockCut) {
        EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    }
    boxes.Clear();
    const devsim::DeviceState before = core.Snapshot();
    DropWifi();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(view->IsRelinkHeld()) << "unit A found again was taken for another unit";
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    EXPECT_EQ(view->LinkSerial(), link) << "the hiccup was taken for a new link";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), before, "unit A", 0, 0);
    if (GetParam() == Done::PasswordSet || GetParam() == Done::PasswordSetCut) {
        const auto typed = TextField("654321", 8);
        const auto held = core.Snapshot().m_password;
        EXPECT_TRUE(std::equal(typed.begin(), typed.end(), held.begin())) << "unit A lost its new password";
    }
}

INSTANTIATE_TEST_SUITE_P(Work, SameUnitAfterWorkTest,
                         ::testing::Values(Done::Store, Done::PasswordSet, Done::DataLock, Done::PasswordSetCut,
                                           Done::DataLockCut),
                         [](const ::testing::TestParamInfo<Done>& info) {
                             switch (info.param) {
                             case Done::Store: return "Store";
                             case Done::PasswordSet: return "PasswordSet";
                             case Done::DataLock: return "DataLock";
                             case Done::PasswordSetCut: return "PasswordSetCut";
                             case Done::DataLockCut: return "DataLockCut";
                             }
                             return "";
                         });

// -------------------------------------------- a module troubled in the read-back

enum class ReadBack { DropsAgain, DropsTwice, RetriesOnce, AnswersLate, NeverAnswers };

class ReadBackTroubleTest : public UnitCheckAttackTest, public ::testing::WithParamInterface<ReadBack> {};

TEST_P(ReadBackTroubleTest, EndsOnTheSameLinkOrAReportedFailure)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const uint32_t link = view->LinkSerial();
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::FrameFilter identity{.command = 0xA2, .type = kBlockSystem, .channel = SYS_ITEM_IDENTITY, .slot = 0};
    switch (GetParam()) {
    case ReadBack::DropsAgain: core.AddFault({devsim::FailureMode::DropConnection, 1, identity}); break;
    case ReadBack::DropsTwice: core.AddFault({devsim::FailureMode::DropConnection, 2, identity}); break;
    case ReadBack::RetriesOnce: core.AddFault({devsim::FailureMode::RetryOnce, 1, identity}); break;
    case ReadBack::AnswersLate:
        // Late, yet well inside the receive limit even on a loaded machine.
        core.AddFault({devsim::FailureMode::ReplyDelay, 1, identity,
                       std::min(devlink::Timing().netRecvTimeoutMs, devlink::Timing().netReplyLimitMs) / 4});
        break;
    case ReadBack::NeverAnswers: core.AddFault({devsim::FailureMode::Silence, -1, identity}); break;
    }
    boxes.Clear();
    core.ClearLog();
    const size_t ended = server.ConnectionsEnded();
    server.DropClient();
    ASSERT_TRUE(PumpUntil([&] { return server.ConnectionsEnded() > ended; }));
    // A drop in the read-back is a second drop for the frame the first one
    // cut: like a frame that went twice unanswered, the link is reported
    // lost once and closes, whatever the machine's speed. A silent unit
    // is reported once its requests have had their tries.
    if (GetParam() != ReadBack::RetriesOnce && GetParam() != ReadBack::AnswersLate) {
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && boxes.Count() > 0; }, 60000))
            << "the link hung";
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_FALSE(view->IsRelinkHeld()) << "unit A was taken for another unit";
        EXPECT_EQ(view->LinkSerial(), link) << "unit A was taken for another unit";
        EXPECT_EQ(BoxTexts(), " \"Connection failure!\"");
        ExpectWindowFree();
        ExpectDeviceHolds(core.Snapshot(), aBefore, "unit A", 0, 0);
        ExpectWindowShows(core);
        return;
    }
    // The link is back on unit A once the unit has been read back and
    // polled after it (a poll sent before the drop was seen shows nothing).
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<devsim::Frame> frames = core.ReceivedFrames();
        const auto readBack = std::find_if(frames.rbegin(), frames.rend(),
                                           [&](const devsim::Frame& f) { return identity.Matches(f); });
        const devsim::FrameFilter poll{.command = 0xA2, .type = kBlockSystem, .channel = SYS_ITEM_STATUS};
        return readBack != frames.rend() && !view->IsNetReconnecting()
            && std::any_of(frames.rbegin(), readBack, [&](const devsim::Frame& f) { return poll.Matches(f); });
    }, 30000)) << "the link did not come back";
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    EXPECT_TRUE(view->IsConnected());
    EXPECT_FALSE(view->IsRelinkHeld());
    EXPECT_EQ(view->LinkSerial(), link) << "unit A was taken for another unit";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectDeviceHolds(core.Snapshot(), aBefore, "unit A", 0, 0);
    ExpectWindowShows(core);
    ExpectWindowFree();
}

INSTANTIATE_TEST_SUITE_P(Troubles, ReadBackTroubleTest,
                         ::testing::Values(ReadBack::DropsAgain, ReadBack::DropsTwice, ReadBack::RetriesOnce,
                                           ReadBack::AnswersLate, ReadBack::NeverAnswers),
                         [](const ::testing::TestParamInfo<ReadBack>& info) {
                             switch (info.param) {
                             case ReadBack::DropsAgain: return "DropsAgain";
                             case ReadBack::DropsTwice: return "DropsTwice";
                             case ReadBack::RetriesOnce: return "RetriesOnce";
                             case ReadBack::AnswersLate: return "AnswersLate";
                             case ReadBack::NeverAnswers: return "NeverAnswers";
                             }
                             return "";
                         });

// ------------------------------------------- a drop while the connect reads A

// The connect reads A one item after another. The WiFi module drops the link
// at one of them and, in the B rows, unit B answers from then on: B shares
// A's identity and stored presets' names, but has its own map, password,
// volume and levels. Until the read has ended the link cannot tell B from A,
// so it reads whichever unit answers from the start: the window and the
// program's values are that unit's alone, no unit is written, and the
// restart is no failure to report.
enum class ReadItem { Identity, StoredName, Volume, Map, Password, OutputBlock };

class ConnectReadCutTest : public UnitCheckAttackTest,
                           public ::testing::WithParamInterface<std::tuple<ReadItem, bool>> {};

TEST_P(ConnectReadCutTest, TheWindowHoldsOnlyTheUnitThatAnswersAfterTheDrop)
{
    const auto [item, bAnswers] = GetParam();
    MakeBLikeA([](devsim::DeviceState& s) {
        const auto p = TextField("222222", 8);
        std::copy(p.begin(), p.end(), s.m_password.begin());
        std::swap(s.m_outputMap[0], s.m_outputMap[1]);
    });
    const devsim::DeviceState aBefore = core.Snapshot();
    const devsim::DeviceState bBefore = other.Snapshot();
    const auto sys = [](int sysItem, int slot) {
        return devsim::FrameFilter{.command = 0xA2, .type = kBlockSystem, .channel = sysItem, .slot = slot};
    };
    const devsim::FrameFilter cutAt = [&] {
        switch (item) {
        case ReadItem::Identity: return sys(SYS_ITEM_IDENTITY, 0);
        case ReadItem::StoredName: return sys(SYS_ITEM_NAME, 4);
        case ReadItem::Volume: return sys(SYS_ITEM_LEVEL, 0);
        case ReadItem::Map: return sys(SYS_ITEM_OUTPUT_MAP, 0);
        case ReadItem::Password: return sys(SYS_ITEM_PASSWORD, 0);
        case ReadItem::OutputBlock: break;
        }
        return devsim::FrameFilter{.command = 0xA2, .type = kBlockOut, .channel = 3, .slot = 0};
    }();
    core.AddFault({devsim::FailureMode::DropConnection, 1, cutAt});
    const size_t ended = server.ConnectionsEnded();
    ConnectAOverWifi();
    ASSERT_FALSE(HasFatalFailure());
    if (bAnswers)
        AnswerInsteadOfA(other);
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = bAnswers ? other : core;
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();
    EXPECT_GT(server.ConnectionsEnded(), ended) << "the module did not drop";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectKept(core.Snapshot(), aBefore, "unit A");
    ExpectWindowShows(unit);
    ExpectVolumeOf(unit);
    const devsim::DeviceState held = unit.Snapshot();
    EXPECT_EQ(std::memcmp(g_byOutputMap, held.m_outputMap.data(), sizeof g_byOutputMap), 0)
        << "the program holds the map of another unit";
    EXPECT_EQ(g_strDevicePassword.toStdString(), bAnswers ? "222222" : "111111")
        << "the program holds the password of another unit";
    ExpectWindowFree();
}

std::string ConnectReadCutName(const ::testing::TestParamInfo<std::tuple<ReadItem, bool>>& info)
{
    static const char* const kItems[] = {"Identity", "StoredName", "Volume", "Map", "Password", "OutputBlock"};
    return std::string(kItems[int(std::get<0>(info.param))]) + (std::get<1>(info.param) ? "ThenB" : "ThenA");
}

INSTANTIATE_TEST_SUITE_P(Reads, ConnectReadCutTest,
                         ::testing::Combine(::testing::Values(ReadItem::Identity, ReadItem::StoredName,
                                                              ReadItem::Volume, ReadItem::Map, ReadItem::Password,
                                                              ReadItem::OutputBlock),
                                            ::testing::Bool()),
                         ConnectReadCutName);

} // namespace
} // namespace e2e
