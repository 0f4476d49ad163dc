// The links a firmware update opens, through the update dialog the settings
// popup opens, against two used units: unit A (eight outputs, levels
// 200..207) and unit B (six outputs, levels 400..405).
// - A start whose link never opens (the unit taken by another program, the
//   WiFi module not answering) leaves no link type, path or lock behind once
//   the dialog closes: the connect button, a replug and the WiFi poll connect
//   again, and the unit keeps its bytes.
// - With both units plugged in, the update writes only to the unit chosen in
//   the dialog's popup: its connects and its reopen after the restart open
//   that unit and no other, waiting for a unit slow to come back, and a unit
//   that does not come back ends the update as failed. The other unit
//   receives nothing and keeps every byte.
// - The unit chosen is known by its place on the bus: back from its restart
//   at another node (alone, beside another unit, or with another unit at its
//   old node), and whether or not its loader and its new firmware report
//   another serial string, it is the one updated and connected, and no other.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include "TwoUnitsFixture.h"
#include "app/UpgradeDlg.h"
#include "link/HidBackend.h"
#include "model/DeviceConstants.h"
#include "support/FirmwareFiles.h"

namespace e2e {
namespace {

using Buf = std::vector<uint8_t>;

const std::string kPathB = "fake-hid-2";

devsim::FrameFilter Step(int code) { return {.command = 0xA1, .type = 9, .channel = code}; }

// Update frames and boot-entry reports that reached `device` since its log was cleared.
size_t UpdateTraffic(const devsim::DeviceCore& device)
{
    size_t n = device.BootEntryReports();
    for (int code = HEXApply; code <= IAP_DSP_END_INF; ++code)
        n += device.CountFrames(Step(code));
    return n;
}

// Chooses the entry `command` from the next popup menu the program opens,
// after `meanwhile` has run while the menu shows; `offered` gets its entries.
class PopupChoice {
public:
    PopupChoice(int command, std::function<void()> meanwhile = {})
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, command, meanwhile] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible())
                return;
            m_timer.stop();
            if (meanwhile)
                meanwhile();
            for (QAction* a : menu->actions()) {
                offered << a->text();
                if (a->data().toInt() == command)
                    menu->setActiveAction(a);
            }
            QTest::keyClick(menu, Qt::Key_Return);
        });
        m_timer.start();
    }
    QStringList offered;

private:
    QTimer m_timer;
};

class FirmwareUpdateLinksTest : public TwoUnitsFixture {
protected:
    FirmwareUpdateLinksTest()
    {
        // The reopen first looks 200 ms after the restart began, and goes on
        // looking for the updated unit well past the time it takes here.
        devlink::LinkTiming t = linktest::TestTiming();
        t.reopenSleepMs = 200;
        t.reopenWaitMs = uint32_t(testtime::Limit(2000));
        devlink::SetTiming(t);
    }
    void SetUp() override
    {
        TwoUnitsFixture::SetUp();
        // A new process remembers no unit (an earlier test's would linger).
        devlink::SetHidPath(QString());
        devlink::SetHidPaths({});
        for (devsim::DeviceCore* unit : {&core, &other}) {
            unit->SetEraseDelayMs(20);
            unit->SetRestartDelayMs(20);
        }
        path = dir.filePath("update.bin");
        fwtest::WriteFile(path.toStdString(), file);
        g_bUpgradeSucceeded = 0;
        g_bCommAbort = 0;
    }
    void TearDown() override
    {
        bus->WaitForRestarts();
        TwoUnitsFixture::TearDown();
        g_strFirmwarePath.clear();
        g_bUpgradeMode = 0;
    }

    // The settings popup's "Firmware Update"; `step` runs in the open dialog,
    // which it closes by Quit.
    void WithUpdateDialog(const std::function<void(CUpgradeDlg&)>& step)
    {
        RunUpdateDialog([&](CUpgradeDlg& dlg) {
            dlg.PathEdit()->setText(path);
            step(dlg);
            Click(dlg, IDC_UPGRADE_QUIT);
        });
        testing_gui::ProcessEvents();
    }
    static void Click(CUpgradeDlg& dlg, int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }
    bool BoxShown(const QString& text) const
    {
        for (const auto& look : boxes.Shown())
            if (look.text == text)
                return true;
        return false;
    }
    bool UpdateFailedShown() const
    {
        return BoxShown("The firmware update failed") || BoxShown("The firmware update failed!");
    }
    // The arrival of `unit` at `at` has connected the idle program to it.
    void PlugInAndConnect(devsim::DeviceCore& unit, const std::string& at)
    {
        bus->Attach(unit, at);
        ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); })) << "the arrival did not connect";
        ASSERT_TRUE(ConnectSettled(unit));
        ExpectWindowShows(unit);
    }
    // The updated A, back from its last restart, has been connected over USB
    // at the node the bus gave it.
    void ExpectConnectedAsItArrives()
    {
        ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); }));
        ASSERT_TRUE(ConnectSettled());
        EXPECT_EQ(g_nConnectType, 1);
        EXPECT_EQ(devlink::HidPath().toStdString(), bus->NodeOf(core));
        EXPECT_FALSE(view->IsDevicePathFree(devlink::HidPath()));
        ExpectWindowShows(core);
    }
    void ExpectMcuImage(const devsim::DeviceCore& device)
    {
        const Buf image = fwtest::McuImageOf(file);
        const Buf got = device.McuData();
        ASSERT_GE(got.size(), image.size() - 4);
        EXPECT_EQ(Buf(got.begin(), got.begin() + long(image.size() - 4)), Buf(image.begin() + 4, image.end()));
    }
    // `unit` received nothing since `before` and holds every byte it held then.
    static void ExpectUntouched(const devsim::DeviceCore& unit, const devsim::DeviceState& before, const std::string& who)
    {
        EXPECT_EQ(unit.FramesReceived(), 0u) << who;
        EXPECT_EQ(unit.BootEntryReports(), 0u) << who;
        EXPECT_EQ(unit.UpdatesCompleted(), 0) << who;
        EXPECT_TRUE(unit.McuData().empty()) << who;
        EXPECT_EQ(unit.Mode(), devsim::DeviceCore::FirmwareMode::Normal) << who;
        ExpectDeviceHolds(unit.Snapshot(), before, who, 0);
    }

    const Buf file = fwtest::McuFile(48 * 20 + 4);
    QString path;
};

// ------------------------------------------------ a start that never opens

enum class Start { UsbTaken, UsbTakenToTheLastAttempt, WifiSilent };
enum class Then { ConnectButton, Replug, WifiPoll };

struct NoLinkCase {
    Start start;
    Then then;
};

void PrintTo(const NoLinkCase& c, std::ostream* os)
{
    static const char* starts[] = {"UsbTaken", "UsbTakenToTheLastAttempt", "WifiSilent"};
    static const char* thens[] = {"ConnectButton", "Replug", "WifiPoll"};
    *os << starts[int(c.start)] << "Then" << thens[int(c.then)];
}

class FailedUpdateStartTest : public FirmwareUpdateLinksTest, public ::testing::WithParamInterface<NoLinkCase> {};

TEST_P(FailedUpdateStartTest, LeavesNoLinkOnceTheDialogCloses)
{
    const NoLinkCase c = GetParam();
    const uint16_t modulePort = server.Port();
    // A used program: unit A plugged in and read, then closed by the user.
    // For the WiFi start the module is in reach meanwhile and then stops
    // answering.
    PlugInAndConnect(core, kPath);
    if (c.start == Start::WifiSilent) {
        view->NetSocket().SetTarget("127.0.0.1", modulePort);
        ASSERT_TRUE(PumpUntil([&] { return view->NetSocket().IsReachable() == 1; })) << "the poll did not find the module";
        server.Stop();
    } else {
        Disconnect();
    }
    const devsim::DeviceState aBefore = core.Snapshot();
    core.ClearLog();
    boxes.Clear();

    std::unique_ptr<devlink::HidDevice> taker;
    if (c.start != Start::WifiSilent)
        taker = bus->Open(kPath); // another program holds unit A
    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        if (c.start == Start::WifiSilent) {
            // The update closes the USB link and offers both: WiFi is chosen.
            PopupChoice choice(CLinkSession::ID_LINK_NETWORK);
            Click(dlg, IDC_UPGRADE_UPDATE);
            EXPECT_EQ(choice.offered, QStringList({"USB", "127.0.0.1"}));
        } else {
            Click(dlg, IDC_UPGRADE_UPDATE);
        }
        ASSERT_TRUE(dlg.RetryThread()->IsTimerRunning()) << "the start opened a link";
        if (c.start == Start::UsbTakenToTheLastAttempt)
            ASSERT_TRUE(PumpUntil([&] { return BoxShown("The firmware update failed!"); }));
        else
            ASSERT_TRUE(PumpUntil([&] { return dlg.RetryThread()->Ticks() >= 2; }));
    });
    // Nothing is open, and nothing says otherwise: a USB start forgets the
    // path it chose, a WiFi start leaves the unit last used as it was.
    EXPECT_FALSE(view->IsConnected());
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_EQ(devlink::HidPath().toStdString(), c.start == Start::WifiSilent ? kPath : "");
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    EXPECT_EQ(UpdateTraffic(core), 0u);
    taker.reset();
    boxes.Clear();

    switch (c.then) {
    case Then::ConnectButton:
        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        break;
    case Then::Replug:
        bus->Detach(kPath);
        testing_gui::ProcessEvents();
        bus->Attach(core, kPath);
        break;
    case Then::WifiPoll:
        // The module comes into reach with no USB unit plugged in.
        bus->Detach(kPath);
        if (c.start == Start::WifiSilent)
            ASSERT_TRUE(server.Start("127.0.0.1", modulePort));
        else
            view->NetSocket().SetTarget("127.0.0.1", modulePort);
        break;
    }
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); })) << "no connect:" << BoxTexts();
    ASSERT_TRUE(ConnectSettled());
    if (c.then == Then::WifiPoll) {
        EXPECT_EQ(g_nConnectType, 2);
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        ExpectWindowShows(core);
    } else {
        ExpectOpenOverUsb(core);
    }
    ExpectKept(core.Snapshot(), aBefore, "A");
    EXPECT_EQ(UpdateTraffic(core), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EveryStartAndConnect, FailedUpdateStartTest,
    ::testing::Values(NoLinkCase{Start::UsbTaken, Then::ConnectButton}, NoLinkCase{Start::UsbTaken, Then::Replug},
                      NoLinkCase{Start::UsbTaken, Then::WifiPoll},
                      NoLinkCase{Start::UsbTakenToTheLastAttempt, Then::ConnectButton},
                      NoLinkCase{Start::UsbTakenToTheLastAttempt, Then::Replug},
                      NoLinkCase{Start::UsbTakenToTheLastAttempt, Then::WifiPoll},
                      NoLinkCase{Start::WifiSilent, Then::ConnectButton}, NoLinkCase{Start::WifiSilent, Then::Replug},
                      NoLinkCase{Start::WifiSilent, Then::WifiPoll}),
    [](const ::testing::TestParamInfo<NoLinkCase>& info) {
        std::ostringstream name;
        PrintTo(info.param, &name);
        return name.str();
    });

// ------------------------------------------- only the chosen unit is updated

enum class UnitA {
    BackLate,      // back on the bus after the reopen's first look
    NeverBack,     // does not come back from the restart
    Taken,         // held by another program for the whole start
    TakenThenFree, // held by another program for the first attempts
    // restarts as it takes the end frame, its answer never read, and is
    // back (at another node: the update still holds its old one) before
    // the update ends
    BackAtOnceFromTheEnd,
};

void PrintTo(UnitA a, std::ostream* os)
{
    static const char* names[] = {"BackLate", "NeverBack", "Taken", "TakenThenFree", "BackAtOnceFromTheEnd"};
    *os << names[int(a)];
}

class ChosenUnitUpdateTest : public FirmwareUpdateLinksTest, public ::testing::WithParamInterface<UnitA> {};

TEST_P(ChosenUnitUpdateTest, OnlyTheChosenUnitIsWritten)
{
    const UnitA a = GetParam();
    const bool updated = a == UnitA::BackLate || a == UnitA::TakenThenFree || a == UnitA::BackAtOnceFromTheEnd;
    // A used program: unit B open over USB, unit A plugged in beside it.
    PlugInAndConnect(other, kPathB);
    bus->Attach(core, kPath);
    testing_gui::ProcessEvents();
    const devsim::DeviceState aBefore = core.Snapshot();
    devsim::DeviceState bBefore;
    core.ClearLog();
    boxes.Clear();
    if (a == UnitA::BackLate)
        core.SetRestartDelayMs(800);
    if (a == UnitA::NeverBack)
        core.AddFault({devsim::FailureMode::NoRestart, 1, Step(HEXApply)});
    if (a == UnitA::BackAtOnceFromTheEnd)
        core.AddFault({devsim::FailureMode::RestartAtOnce, 1, Step(HEXEnd)});
    std::unique_ptr<devlink::HidDevice> taker;
    if (a == UnitA::Taken || a == UnitA::TakenThenFree)
        taker = bus->Open(kPath);

    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        // The update has closed B's link when it asks which unit: from
        // then on B hears nothing.
        PopupChoice choice(CLinkSession::ID_USB_DEVICE_FIRST, [&] { // USB1: unit A
            EXPECT_FALSE(view->IsConnected());
            bBefore = other.Snapshot();
            other.ClearLog();
        });
        Click(dlg, IDC_UPGRADE_UPDATE);
        EXPECT_EQ(choice.offered, QStringList({"USB1", "USB2"}));
        if (a == UnitA::TakenThenFree) {
            ASSERT_TRUE(PumpUntil([&] { return dlg.RetryThread()->Ticks() >= 2; }));
            taker.reset();
        }
        ASSERT_TRUE(PumpUntil([&] { return g_bUpgradeMode == 0 && !dlg.RetryThread()->IsTimerRunning()
                                           && (BoxShown("Update successfully") || UpdateFailedShown()); },
                              30000))
            << BoxTexts() << " status " << dlg.Status().GetWindowText().toStdString();
        testing_gui::ProcessEvents();
        EXPECT_EQ(dlg.Status().GetWindowText(), updated ? "Update successfully" : "The firmware update failed");
    });
    taker.reset();
    bus->WaitForRestarts();

    EXPECT_EQ(BoxShown("Update successfully"), updated) << BoxTexts();
    EXPECT_EQ(UpdateFailedShown(), !updated) << BoxTexts();
    EXPECT_EQ(g_bUpgradeSucceeded.load(), updated ? 1 : 0);
    ExpectUntouched(other, bBefore, "B");
    EXPECT_EQ(core.UpdatesCompleted(), updated ? 1 : 0);
    if (updated) {
        ExpectMcuImage(core);
    } else if (a == UnitA::NeverBack) {
        // The boot entry and HEXApply, then A was not there to go on with.
        EXPECT_GT(core.BootEntryReports(), 0u);
        EXPECT_EQ(core.CountFrames(Step(HEXApply)), 1u);
        EXPECT_EQ(core.CountFrames(Step(HEXStart)), 0u);
    } else {
        EXPECT_EQ(UpdateTraffic(core), 0u);
    }
    // An updated A, back from its last restart, is connected as it arrives;
    // otherwise nothing is open and no link type or lock is left.
    if (updated) {
        // The kernel gives A the lowest node free when it comes back.
        ExpectConnectedAsItArrives();
        ASSERT_FALSE(HasFatalFailure());
    } else {
        testing_gui::ProcessEvents();
        EXPECT_FALSE(view->IsConnected());
        EXPECT_EQ(g_nConnectType, 0);
        EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPath)));
    }
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPathB)));
    ExpectKept(core.Snapshot(), aBefore, "A");
    ExpectUntouched(other, bBefore, "B");
}

INSTANTIATE_TEST_SUITE_P(EveryWayOfUnitA, ChosenUnitUpdateTest,
                         ::testing::Values(UnitA::BackLate, UnitA::NeverBack, UnitA::Taken, UnitA::TakenThenFree,
                                           UnitA::BackAtOnceFromTheEnd),
                         [](const ::testing::TestParamInfo<UnitA>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// ------------------------------------- the unit pulled out at its end frame

TEST_F(FirmwareUpdateLinksTest, UnitPulledOutAtItsEndFrameFailsOnceAndCanBeUpdatedAgain)
{
    // A used program: unit A (eight outputs) open over USB. A takes the end
    // frame, which it would refuse, and is pulled out before it answers: the
    // failure is told once, and A plugged in again is updated from the same
    // dialog and keeps what it holds.
    PlugInAndConnect(core, kPath);
    const devsim::DeviceState aBefore = core.Snapshot();
    core.ClearLog();
    boxes.Clear();
    core.AddFault({devsim::FailureMode::ChecksumMismatch, 1, Step(HEXEnd)});
    core.AddFault({devsim::FailureMode::ReplyDelay, 1, Step(HEXEnd), uint32_t(testtime::Limit(500))});
    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        Click(dlg, IDC_UPGRADE_UPDATE);
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(Step(HEXEnd)) == 1; }, 20000)) << BoxTexts();
        bus->Detach(bus->NodeOf(core));
        ASSERT_TRUE(PumpUntil([&] { return g_bUpgradeMode == 0 && UpdateFailedShown(); }, 30000)) << BoxTexts();
        testing_gui::ProcessEvents();
        EXPECT_EQ(dlg.Status().GetWindowText(), "The firmware update failed");
        EXPECT_EQ(BoxTexts(), R"( "The firmware update failed" "Connection failure!")");
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
        EXPECT_EQ(core.UpdatesCompleted(), 0);
        EXPECT_FALSE(view->IsConnected());

        core.ClearFaults();
        bus->Attach(core, kPath);
        ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); }));
        ASSERT_TRUE(ConnectSettled());
        boxes.Clear();
        Click(dlg, IDC_UPGRADE_UPDATE);
        const auto ended = [&] {
            return g_bUpgradeMode == 0 && (BoxShown("Update successfully") || UpdateFailedShown());
        };
        ASSERT_TRUE(PumpUntil(ended, 30000)) << BoxTexts();
        testing_gui::ProcessEvents();
        EXPECT_EQ(dlg.Status().GetWindowText(), "Update successfully");
    });
    bus->WaitForRestarts();
    EXPECT_EQ(BoxTexts(), R"( "Update successfully")");
    EXPECT_EQ(core.UpdatesCompleted(), 1);
    ExpectMcuImage(core);
    ExpectConnectedAsItArrives();
    ASSERT_FALSE(HasFatalFailure());
    ExpectKept(core.Snapshot(), aBefore, "A");
}

// ------------------------------ the chosen unit, wherever it comes back

// How the bus stands when unit A restarts into its loader. The node below
// A's is free (a unit there has left) or becomes free, so A comes back at
// another node, as a kernel numbers them.
enum class Comeback {
    AloneAtANewNode,         // A alone on the bus
    BesideAnotherAtANewNode, // B plugged in beside A, chosen from the popup
    AnotherTakesTheOldNode,  // B plugged in while A restarts takes A's old node
};

struct PlaceCase {
    Comeback comeback;
    // A reports one serial string, its loader another and its new firmware a
    // third; B reports the one A had first, as units of one make may.
    bool serialChanges;
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    static const char* names[] = {"AloneAtANewNode", "BesideAnotherAtANewNode", "AnotherTakesTheOldNode"};
    *os << names[int(c.comeback)] << (c.serialChanges ? "WithAnotherSerial" : "");
}

class UnitAtItsPlaceTest : public FirmwareUpdateLinksTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(UnitAtItsPlaceTest, TheChosenUnitIsUpdatedWhateverNodeItComesBackAt)
{
    const Comeback c = GetParam().comeback;
    const bool serialChanges = GetParam().serialChanges;
    if (serialChanges) {
        bus->SetSerialNumber(core, "DSP-0001");
        bus->SetSerialNumber(other, "DSP-0001");
    }
    // A used program: unit A open over USB, or unit B open and A beside it.
    std::string aNode;
    devsim::DeviceState bBefore = other.Snapshot();
    if (c == Comeback::BesideAnotherAtANewNode) {
        PlugInAndConnect(other, "fake-hid-1");
        aNode = "fake-hid-3";
        bus->Attach(core, aNode);
        testing_gui::ProcessEvents();
    } else {
        aNode = c == Comeback::AloneAtANewNode ? "fake-hid-2" : "fake-hid-1";
        PlugInAndConnect(core, aNode);
    }
    const devsim::DeviceState aBefore = core.Snapshot();
    core.ClearLog();
    other.ClearLog();
    boxes.Clear();
    bus->HoldRestarts(true);
    if (serialChanges)
        bus->SetSerialNumber(core, "LOADER");

    std::string aBackAt;
    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        std::unique_ptr<PopupChoice> choice;
        if (c == Comeback::BesideAnotherAtANewNode)
            choice = std::make_unique<PopupChoice>(CLinkSession::ID_USB_DEVICE_FIRST + 1, [&] { // USB2: unit A
                bBefore = other.Snapshot();
                other.ClearLog();
            });
        Click(dlg, IDC_UPGRADE_UPDATE);
        if (choice) {
            EXPECT_EQ(choice->offered, QStringList({"USB1", "USB2"}));
        }
        // A has answered HEXApply and left for its loader; the program
        // closes its old node, so the kernel may give it to another unit.
        ASSERT_TRUE(PumpUntil([&] { return bus->NodeOf(core).empty(); })) << BoxTexts();
        const bool nodeFreed = PumpUntil([&] { return !bus->IsHeld(aNode); });
        EXPECT_TRUE(nodeFreed) << "the program still holds A's old node";
        if (c == Comeback::AnotherTakesTheOldNode) {
            ASSERT_TRUE(nodeFreed);
            bBefore = other.Snapshot();
            EXPECT_EQ(bus->Plug(other), aNode);
        }
        bus->ReleaseRestart();
        ASSERT_TRUE(PumpUntil([&] { return !bus->NodeOf(core).empty(); }));
        aBackAt = bus->NodeOf(core);
        EXPECT_NE(aBackAt, aNode);
        ASSERT_TRUE(PumpUntil([&] { return g_bUpgradeMode == 0 && !dlg.RetryThread()->IsTimerRunning()
                                           && (BoxShown("Update successfully") || UpdateFailedShown()); },
                              30000))
            << BoxTexts() << " status " << dlg.Status().GetWindowText().toStdString();
        testing_gui::ProcessEvents();
        EXPECT_EQ(dlg.Status().GetWindowText(), "Update successfully");
    });
    EXPECT_TRUE(BoxShown("Update successfully")) << BoxTexts();
    EXPECT_FALSE(UpdateFailedShown()) << BoxTexts();
    EXPECT_EQ(g_bUpgradeSucceeded.load(), 1);
    EXPECT_EQ(core.UpdatesCompleted(), 1);
    ExpectMcuImage(core);

    // A restarts once more with its new firmware and is connected as it
    // arrives, at the node it is given.
    if (serialChanges)
        bus->SetSerialNumber(core, "DSP-0002");
    ASSERT_TRUE(PumpUntil([&] { return bus->NodeOf(core).empty() && !bus->IsHeld(aBackAt) && !view->IsConnected(); }));
    bus->ReleaseRestart();
    ExpectConnectedAsItArrives();
    ASSERT_FALSE(HasFatalFailure());
    ExpectKept(core.Snapshot(), aBefore, "A");
    ExpectUntouched(other, bBefore, "B");
}

INSTANTIATE_TEST_SUITE_P(EveryBus, UnitAtItsPlaceTest,
                         ::testing::Values(PlaceCase{Comeback::AloneAtANewNode, false},
                                           PlaceCase{Comeback::BesideAnotherAtANewNode, false},
                                           PlaceCase{Comeback::AnotherTakesTheOldNode, false},
                                           PlaceCase{Comeback::AloneAtANewNode, true},
                                           PlaceCase{Comeback::BesideAnotherAtANewNode, true},
                                           PlaceCase{Comeback::AnotherTakesTheOldNode, true}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

} // namespace
} // namespace e2e
