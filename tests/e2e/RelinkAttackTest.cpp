// The WiFi link comes back while a box shows. Unit A itself answering is the
// link going on as it was; another unit answering is a new link: the
// transfer thread holds still, and once the last box is answered the unit is
// read as at a connect. These tests drop
// the link inside the presets dialog, inside its nested name dialog, in the
// middle of a recall's download, twice in one box, inside the quit prompt
// and inside the login, plug a USB unit in while the link is held, end the
// program by a signal while it is held, take the module away again before
// the read, and fire the start-up connect inside the firmware dialog; and a
// module that keeps missing the connect's ping. Unit A is a used
// eight-output device, unit B a used six-output one (see TwoUnitsFixture).
#include <atomic>
#include <cstddef>

#include "TwoUnitsFixture.h"

#include "app/UpgradeDlg.h"
#include "presets/PWDlg.h"

namespace e2e {
namespace {

constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);

class RelinkAttackTest : public TwoUnitsFixture {
protected:
    void TearDown() override
    {
        bServer.Stop();
        TwoUnitsFixture::TearDown();
    }
    // Unit A answers again while the box shows (the link goes on), then its
    // module goes and unit B answers at the same address (the link holds).
    void DropTwiceThenB()
    {
        DropWifi();
        ASSERT_FALSE(view->IsRelinkHeld()) << "unit A found again was taken for another unit";
        BAnswersInstead();
    }
    // Unit A's module goes and unit B answers at its address: the link holds.
    void BAnswersInstead()
    {
        const uint16_t port = server.Port();
        server.Stop();
        aAtDrop = core.Snapshot();
        ASSERT_TRUE(bServer.Start("127.0.0.1", port));
        ASSERT_TRUE(PumpUntil([&] { return view->IsRelinkHeld(); })) << "the link was not held for unit B";
    }
    // Nothing but the reads that tell one unit from another reached unit B:
    // no write, and no connect's read, which begins with the handshake.
    static void ExpectOnlyRead(const devsim::DeviceCore& unit, const char* who)
    {
        EXPECT_EQ(unit.CountFrames({.command = 0xA1}), 0u) << who << " was written to";
        EXPECT_EQ(unit.CountFrames({.command = 0xA2, .type = kBlockSystem, .channel = SYS_ITEM_HANDSHAKE}), 0u)
            << who << " was read as at a connect";
    }
    void ExpectWindowFree()
    {
        EXPECT_TRUE(view->isEnabled()) << "the window stayed disabled";
        EXPECT_FALSE(g_pDisplayDlg->isVisible()) << "the progress window stayed up";
        EXPECT_EQ(g_bBusy, 0);
    }

    devsim::TcpServer bServer{other};
};

// ------------------------------------------- dropped inside the presets dialog

enum class Where { PresetsDialog, NestedNameDialog, RecallDownload };
enum class Back { SameUnit, OtherUnit, TwiceThenOther };

struct Case {
    Where where;
    Back back;
};

const char* Name(Where w)
{
    switch (w) {
    case Where::PresetsDialog: return "PresetsDialog";
    case Where::NestedNameDialog: return "NestedNameDialog";
    case Where::RecallDownload: return "RecallDownload";
    }
    return "";
}

const char* Name(Back b)
{
    switch (b) {
    case Back::SameUnit: return "SameUnit";
    case Back::OtherUnit: return "OtherUnit";
    case Back::TwiceThenOther: return "TwiceThenOther";
    }
    return "";
}

class RelinkInsideThePresetsDialogTest : public RelinkAttackTest, public ::testing::WithParamInterface<Case> {
protected:
    void Happen()
    {
        switch (GetParam().back) {
        case Back::SameUnit: DropWifi(); break;
        case Back::OtherUnit: DropWifi(&other); break;
        case Back::TwiceThenOther: DropTwiceThenB(); break;
        }
        EXPECT_EQ(view->IsRelinkHeld(), GetParam().back != Back::SameUnit) << "held: another unit answers";
    }
};

TEST_P(RelinkInsideThePresetsDialogTest, TheUnitAnsweringIsReadOnceTheDialogIsAnsweredAndTheWindowIsFree)
{
    const devsim::DeviceState bBefore = other.Snapshot();
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    ASSERT_NE(core.Snapshot().m_sysLevel[kMasterOnByte], 0);
    boxes.Clear();
    testing_gui::ModalScript script;
    switch (GetParam().where) {
    case Where::PresetsDialog:
        script.Then([&](platform::Dialog&) {
            Happen();
            return platform::IDCANCEL;
        });
        PresetMenu(ID_MODE_EXPORT);
        EXPECT_EQ(script.Shown(), 1);
        break;
    case Where::NestedNameDialog:
        script.Then([&](platform::Dialog& d) {
            DoubleClickPresetRow(d, 3);
            testing_gui::ProcessEvents();
            return platform::IDCANCEL;
        });
        script.Then(NameThePreset("Stage A", [&] { Happen(); }));
        PresetMenu(ID_MODE_IMPORT);
        EXPECT_EQ(script.Shown(), 2);
        break;
    case Where::RecallDownload: {
        // The module drops the link on the recall's fourth output block.
        devsim::FrameFilter cut;
        cut.type = kBlockOut;
        cut.slot = 2;
        cut.channel = 3;
        core.AddFault({devsim::FailureMode::DropConnection, 1, cut});
        script.Then([&](platform::Dialog& d) {
            const size_t ended = server.ConnectionsEnded();
            DoubleClickPresetRow(d, 2);
            // Unit A answers again: the recall goes on to its end.
            EXPECT_TRUE(PumpUntil([&] {
                return server.ConnectionsEnded() > ended && g_bBusy == 0 && view->Command().GetQueueCount() == 0;
            })) << "the cut recall did not end";
            EXPECT_FALSE(view->IsRelinkHeld());
            if (GetParam().back == Back::TwiceThenOther)
                BAnswersInstead();
            else
                aAtDrop = core.Snapshot();
            testing_gui::ProcessEvents();
            return platform::IDCANCEL;
        });
        PresetMenu(ID_MODE_EXPORT);
        EXPECT_EQ(script.Shown(), 1);
        break;
    }
    }
    ASSERT_FALSE(HasFatalFailure());
    devsim::DeviceCore& unit = GetParam().back == Back::SameUnit ? core : other;
    ASSERT_TRUE(SettledOn(unit)) << BoxTexts();

    EXPECT_EQ(g_nConnectType, 2);
    ExpectWindowFree();
    ExpectWindowShows(unit);
    // The window's master switch is the open unit's.
    EXPECT_EQ(g_SysLevel.byMasterOn != 0, unit.Snapshot().m_sysLevel[kMasterOnByte] != 0);
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    const devsim::DeviceState a = core.Snapshot();
    if (GetParam().where == Where::RecallDownload) {
        // The recall cut by a hiccup of unit A's module went on to its end:
        // A plays the recalled setting.
        EXPECT_NE(a.m_sysLevel[kMasterOnByte], 0) << "unit A left silent";
        EXPECT_EQ(a.m_curPreset, 2);
        if (GetParam().back == Back::SameUnit)
            ExpectKept(a, aAtDrop, "unit A");
    } else if (GetParam().where == Where::NestedNameDialog && GetParam().back == Back::SameUnit) {
        // The store named after the hiccup reached unit A.
        const std::string name = "Stage A";
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a.m_images[3].data()), name.size()), name);
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    } else {
        ExpectKept(a, aAtDrop, "unit A");
    }
    if (GetParam().where == Where::NestedNameDialog && GetParam().back != Back::SameUnit) {
        EXPECT_TRUE(boxes.Count() >= 1 && boxes.Last().text == "Connection failure!") << BoxTexts();
    }
}

std::vector<Case> AllCases()
{
    std::vector<Case> cases;
    for (Where w : {Where::PresetsDialog, Where::NestedNameDialog, Where::RecallDownload})
        for (Back b : {Back::SameUnit, Back::OtherUnit, Back::TwiceThenOther})
            if (!(w == Where::RecallDownload && b == Back::OtherUnit)) // the cut link finds A first
                cases.push_back({w, b});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Drops, RelinkInsideThePresetsDialogTest, ::testing::ValuesIn(AllCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(Name(info.param.where)) + "Then" + Name(info.param.back);
                         });

// ------------------------------------------------- dropped inside the quit prompt

enum class Quit { No, Yes, Cancel };

class RelinkInsideTheQuitPromptTest : public RelinkAttackTest, public ::testing::WithParamInterface<Quit> {};

TEST_P(RelinkInsideTheQuitPromptTest, TheProgramClosesWithoutTalkingToTheUnitOrStaysAndReadsIt)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const QString path = dir.filePath("at-quit");
    AnswerFileDialogs(path);
    testing_gui::ModalScript script;
    const devsim::DeviceState bBefore = other.Snapshot();
    script.Then([&](platform::Dialog& d) {
        DropWifi(&other);
        EXPECT_TRUE(view->IsRelinkHeld());
        switch (GetParam()) {
        case Quit::No: QTest::mouseClick(d.GetDlgItemAs<platform::Button>(IDC_SAVE_DATA_NO), Qt::LeftButton); break;
        case Quit::Yes: QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDOK), Qt::LeftButton); break;
        case Quit::Cancel: QTest::mouseClick(d.GetDlgItemAs<platform::Button>(platform::IDCANCEL), Qt::LeftButton); break;
        }
        return platform::IDCANCEL;
    });
    const bool closed = view->OnCloseButton();
    EXPECT_EQ(script.Shown(), 1);
    if (GetParam() == Quit::Cancel) {
        EXPECT_FALSE(closed);
        ASSERT_TRUE(SettledOn(other)) << BoxTexts();
        ExpectWindowFree();
        ExpectWindowShows(other);
        ExpectKept(other.Snapshot(), bBefore, "unit B");
        return;
    }
    EXPECT_TRUE(closed);
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    ExpectOnlyRead(other, "the unit found by the closing program");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectKept(core.Snapshot(), aAtDrop, "unit A");
    EXPECT_EQ(QFile::exists(path + '.' + g_strPresetExt), GetParam() == Quit::Yes);
}

INSTANTIATE_TEST_SUITE_P(Answers, RelinkInsideTheQuitPromptTest, ::testing::Values(Quit::No, Quit::Yes, Quit::Cancel),
                         [](const ::testing::TestParamInfo<Quit>& info) {
                             return std::string(info.param == Quit::No ? "No" : info.param == Quit::Yes ? "Yes" : "Cancel");
                         });

// ------------------------------------------- SIGTERM while the link is held

TEST_F(RelinkAttackTest, SignalWhileTheLinkIsHeldEndsTheProgramWithoutTalkingToTheUnit)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    testing_gui::ModalScript script;
    const devsim::DeviceState bBefore = other.Snapshot();
    script.Then([&](platform::Dialog&) {
        DropWifi(&other);
        EXPECT_TRUE(view->IsRelinkHeld());
        app->CloseForSignal();
        return platform::IDCANCEL;
    });
    PresetMenu(ID_MODE_EXPORT);
    EXPECT_EQ(script.Shown(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
    for (int i = 0; i < 5; ++i)
        testing_gui::ProcessEvents();
    EXPECT_FALSE(view->IsCommThreadAlive());
    ExpectOnlyRead(other, "the unit found by the closing program");
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectKept(core.Snapshot(), aAtDrop, "unit A");
}

// ------------------------------------ the module gone again before the read

TEST_F(RelinkAttackTest, ModuleGoneAgainBeforeTheReadSaysSoAndConnectsOnceItAnswers)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    boxes.Clear();
    uint16_t port = 0;
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog&) {
        port = server.Port();
        BAnswersInstead();
        bServer.Stop();
        return platform::IDCANCEL;
    });
    PresetMenu(ID_MODE_EXPORT);
    ASSERT_EQ(script.Shown(), 1);
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && boxes.Count() >= 1; })) << BoxTexts();
    EXPECT_EQ(boxes.Last().text, "Connection failure!");
    ExpectWindowFree();
    // The module answers again: the poll finds it and the program connects.
    ASSERT_TRUE(server.Start("127.0.0.1", port));
    ASSERT_TRUE(SettledOn(core)) << BoxTexts();
    EXPECT_EQ(g_nConnectType, 2);
    ExpectWindowShows(core);
}

// ------------------------------------------------------------ the login

TEST_F(RelinkAttackTest, LoginWhoseUnitWasReplacedAsksTheNewUnitForItsOwnPassword)
{
    core.SetPassword("111111", true);
    other.SetPassword("222222", true);
    const devsim::DeviceState bBefore = other.Snapshot();
    testing_gui::ModalScript script;
    // B answers at the module's address while A's login asks; A's right
    // password typed afterwards logs nothing in and does not end the program.
    script.Then([&](platform::Dialog& d) {
        DropWifi(&other);
        EXPECT_TRUE(view->IsRelinkHeld());
        return TypePassword<CPWDlg>("111111")(d);
    });
    script.Then(TypePassword<CPWDlg>("222222"));
    ConnectAOverWifi();
    ASSERT_TRUE(PumpUntil([&] { return script.Done() && view->IsConnected() && g_bOnline == 1; })) << BoxTexts();
    EXPECT_TRUE(app->MainFrame()->isVisible()) << "the program ended";
    EXPECT_EQ(script.Shown(), 2) << "unit B was not asked for its own password";
    EXPECT_TRUE(PumpUntil([] { return g_bLoggedIn == 1; }));
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    ExpectWindowShows(other);
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    EXPECT_EQ(other.Snapshot().m_password, bBefore.m_password);
}

// ------------------------------------------------ a USB unit meanwhile

TEST_F(RelinkAttackTest, UsbUnitPluggedInWhileTheWifiLinkIsHeldIsLeftAlone)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const devsim::DeviceState bBefore = other.Snapshot();
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog&) {
        BAnswersInstead();
        core.ClearLog();
        bus->Attach(core, kPath);
        testing_gui::ProcessEvents();
        return platform::IDCANCEL;
    });
    PresetMenu(ID_MODE_EXPORT);
    ASSERT_TRUE(SettledOn(other)) << BoxTexts();
    EXPECT_EQ(g_nConnectType, 2);
    EXPECT_TRUE(devlink::HidPath().isEmpty());
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    EXPECT_EQ(core.ReceivedFrames().size(), 0u) << "the USB unit was talked to while WiFi was open";
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectKept(core.Snapshot(), aAtDrop, "unit A");
    ExpectWindowShows(other);
}

// ------------------------------------- the start-up connect in the firmware dialog

TEST_F(RelinkAttackTest, StartUpConnectInsideTheFirmwareDialogConnectsThereAsAnArrivalDoes)
{
    PlugInUnseen(core);
    testing_gui::ModalScript script;
    script.Then([&](platform::Dialog& d) {
        EXPECT_NE(dynamic_cast<CUpgradeDlg*>(&d), nullptr);
        FireStartUpConnect();
        EXPECT_TRUE(PumpUntil([&] { return view->IsConnected() && g_bOnline == 1; }))
            << "the start-up connect waited in the firmware dialog";
        return platform::IDCANCEL;
    });
    ChooseFromPopup(ID_FIRMWARE_UPDATE);
    QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
    CHMX270View::SetPopupRunnerForTesting({});
    ASSERT_EQ(script.Shown(), 1);
    ASSERT_TRUE(ConnectSettled(core)) << BoxTexts();
    ExpectOpenOverUsb(core);
}

} // namespace
} // namespace e2e

namespace e2e {
namespace {

// ----------------------------------- a module that misses every connect's ping

// A probe of the simulator that misses every second call: the poll's probe
// finds the module, the connect's own probe misses it.
class FlakyProbe final : public devlink::ReachabilityProbe {
public:
    bool IsReachable(const std::string& address, uint16_t port, uint32_t timeoutMs,
                     const platform::ManualResetEvent& stop) override
    {
        if (++m_calls % 2 == 0 && flaky)
            return false;
        return m_probe.IsReachable(address, port, timeoutMs, stop);
    }
    int Calls() const { return m_calls; }
    std::atomic<bool> flaky{true};

private:
    std::atomic<int> m_calls{0};
    linktest::TcpConnectProbe m_probe;
};

class FlakyModuleTest : public MainWindowFixture {};

TEST_F(FlakyModuleTest, AModuleThatKeepsMissingTheConnectsPingIsReportedOnceAndConnectedOnceItAnswers)
{
    auto probe = std::make_shared<FlakyProbe>();
    app->ExitInstance();
    app = std::make_unique<CHMX270App>();
    testing_program::ResetProgramGlobals();
    ASSERT_TRUE(app->InitInstance({"dspcontrol"}, bus, probe, false));
    view = app->View();
    view->ToggleLanguage(false);
    app->MainFrame()->show();
    testing_gui::ProcessEvents();
    ASSERT_TRUE(timers.Fire(*view, CHMX270View::IDT_AUTO_CONNECT));
    ASSERT_TRUE(PumpUntil([&] { return probe->Calls() >= 16; }, 30000)) << probe->Calls();
    EXPECT_FALSE(view->IsConnected());
    EXPECT_LE(boxes.Count(), 1) << BoxTexts();
    // The poll keeps trying: once the module answers, it is connected.
    probe->flaky = false;
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected() && g_nConnectType == 2; }, 20000)) << BoxTexts();
    EXPECT_TRUE(ConnectSettled());
    EXPECT_LE(boxes.Count(), 1) << BoxTexts();
}

} // namespace
} // namespace e2e
