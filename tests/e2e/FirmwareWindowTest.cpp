// The firmware update and the advanced dialog as the running program shows
// them: the settings popup opens the update dialog, whose buttons drive the
// link and link UI that CHMX270App set up, against the simulator's boot
// loader over the fake HID bus and loopback TCP.
#include <condition_variable>
#include <mutex>

#include <QLineEdit>

#include "MainWindowFixture.h"
#include "app/UpgradeDlg.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/NumSpin.h"
#include "link/HidBackend.h"
#include "link/LinkUi.h"
#include "model/DeviceConstants.h"
#include "pages/input/Adv_Seting.h"
#include "support/FirmwareFiles.h"
#include "widgets/FileDialogST.h"

namespace {

using Buf = std::vector<uint8_t>;
using testing_gui::ModalScript;

// A DSP and MCU update whose images both hold runs of the boot-entry pattern:
// to the device they are data like any other.
Buf FileWithBootPattern()
{
    Buf f = fwtest::DspFile(300);
    auto put = [&](size_t at) {
        for (size_t i = 0; i < 32; i += 2) {
            f[at + i] = dev::kBootEntry0;
            f[at + i + 1] = dev::kBootEntry1;
        }
    };
    put(4 + 1000);         // DSP image
    put(0x40008 + 4 + 60); // MCU image, after its start record
    return f;
}

// The fake HID bus with a gate: while armed, the next Open waits until the
// test lets it through, so a test can act while a connect is under way.
class GatedHid final : public devlink::HidBackend {
public:
    explicit GatedHid(std::shared_ptr<devsim::FakeHidBackend> inner) : m_inner(std::move(inner)) {}
    std::vector<devlink::HidDeviceInfo> Enumerate() override { return m_inner->Enumerate(); }
    std::unique_ptr<devlink::HidDevice> Open(const std::string& path) override
    {
        std::unique_lock lock(m_mutex);
        if (m_armed) {
            m_armed = false;
            m_waiting = true;
            m_changed.notify_all();
            m_changed.wait_for(lock, std::chrono::seconds(10), [&] { return m_released; });
            m_waiting = false;
        }
        lock.unlock();
        return m_inner->Open(path);
    }
    void SetChangeCallback(devlink::HidChangeCallback callback) override { m_inner->SetChangeCallback(callback); }

    void Arm()
    {
        std::lock_guard lock(m_mutex);
        m_armed = true;
        m_released = false;
    }
    bool Waiting()
    {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }
    void Release()
    {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::shared_ptr<devsim::FakeHidBackend> m_inner;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_armed = false;
    bool m_waiting = false;
    bool m_released = false;
};

class FirmwareWindowTest : public e2e::MainWindowFixture {
protected:
    FirmwareWindowTest()
    {
        // The link waits for an erase as long as the program does: an erase
        // the simulator holds for seconds ends by its answer or by Quit,
        // however slowly the test gets to Quit.
        devlink::LinkTiming t = linktest::TestTiming();
        const devlink::LinkTiming full;
        t.eraseLimitMs = full.eraseLimitMs;
        t.fwNetEraseMs = full.fwNetEraseMs;
        devlink::SetTiming(t);
    }
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        core.SetEraseDelayMs(300);
        core.SetRestartDelayMs(20);
        path = dir.filePath("update.bin");
        g_bUpgradeSucceeded = 0;
        g_bCommAbort = 0;
    }
    void TearDown() override
    {
        CFileDialogST::SetChooserForTesting({});
        MainWindowFixture::TearDown();
        g_strFirmwarePath.clear();
        g_bUpgradeMode = 0;
    }

    // Starts the program again with the gated bus in front of the fake one.
    void StartWithGatedBus()
    {
        app->ExitInstance();
        gate = std::make_shared<GatedHid>(bus);
        app = std::make_unique<CHMX270App>();
        ASSERT_TRUE(app->InitInstance({"dspcontrol"}, gate, std::make_shared<linktest::TcpConnectProbe>(), false));
        g_bChinese = 0;
        view = app->View();
        view->ToggleLanguage(false);
        app->MainFrame()->show();
        testing_gui::ProcessEvents();
    }
    // The settings popup's "Firmware Update"; `step` runs in the open dialog.
    void WithUpdateDialog(const std::function<void(CUpgradeDlg&)>& step) { RunUpdateDialog(step); }
    void UseUsb()
    {
        view->NetSocket().SetTarget("127.0.0.1", 1); // no WiFi module: no question which link
        view->NetSocket().SetReachable(0);
        // Plugged in once: a new arrival would have the idle program connect.
        if (!usbAttached)
            bus->Attach(core, "fake-hid-1");
        usbAttached = true;
    }
    void UseTcp()
    {
        bus->Detach("fake-hid-1");
        usbAttached = false;
        view->NetSocket().SetTarget("127.0.0.1", server.Port());
        view->NetSocket().SetReachable(1);
    }
    void ProcessEventsFor(int ms)
    {
        PumpUntil([] { return false; }, ms);
    }
    static void Type(CUpgradeDlg& dlg, const QString& text)
    {
        dlg.PathEdit()->clear();
        QTest::keyClicks(dlg.PathEdit(), text);
    }
    static void Click(CUpgradeDlg& dlg, int id) { QTest::mouseClick(dlg.GetDlgItem(id), Qt::LeftButton); }
    // Update frames and boot-entry reports that reached the device.
    size_t UpdateTraffic() const
    {
        size_t n = core.BootEntryReports();
        for (int code = HEXApply; code <= IAP_DSP_END_INF; ++code)
            n += core.CountFrames({.command = 0xA1, .type = 9, .channel = code});
        return n;
    }
    bool BoxShown(const QString& text) const
    {
        for (const auto& look : boxes.Shown())
            if (look.text == text)
                return true;
        return false;
    }

    QString path;
    std::shared_ptr<GatedHid> gate;
    bool usbAttached = false;
};

TEST_F(FirmwareWindowTest, DialogShowsEveryStepOfAnUpdateOverUsbAndTcp)
{
    const Buf file = FileWithBootPattern();
    fwtest::WriteFile(path.toStdString(), file);
    // The unit may restart as it answers the end frame, before the program
    // can read the answer: the update it took whole is still a success.
    const struct {
        const char* what;
        bool usb;
        bool goneBeforeRead;
    } cases[] = {
        {"USB", true, false},
        {"USB, the unit gone before its last answer is read", true, true},
        {"TCP", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const bool usb = c.usb;
        devsim::DeviceCore& device = core;
        const int completed = device.UpdatesCompleted();
        boxes.Clear();
        if (c.goneBeforeRead)
            device.AddFault({devsim::FailureMode::RestartAtOnce, 1, {.command = 0xA1, .type = 9, .channel = HEXEnd}});
        if (usb)
            UseUsb();
        else
            UseTcp();
        std::vector<QString> statuses;
        bool midway = false;
        WithUpdateDialog([&](CUpgradeDlg& dlg) {
            Type(dlg, path);
            Click(dlg, IDC_UPGRADE_UPDATE);
            const int upper = dlg.Progress().GetUpper();
            EXPECT_EQ(upper, g_nFwPacketCount);
            ASSERT_TRUE(PumpUntil(
                [&] {
                    const QString text = dlg.Status().GetWindowText();
                    if (!text.isEmpty() && (statuses.empty() || statuses.back() != text))
                        statuses.push_back(text);
                    const int pos = dlg.Progress().GetPos();
                    midway = midway || (pos > 0 && pos < upper && text == "Programming Do not interrupt");
                    // The restarted device may be connected again at once
                    // (an arrival at an idle program), so the link is not asked.
                    return g_bUpgradeMode == 0 && BoxShown("Update successfully");
                },
                120000))
                << QStringList(statuses.begin(), statuses.end()).join(" | ").toStdString() << " boxes "
                << boxes.Count() << " connected " << view->IsConnected() << " frames " << device.FramesReceived()
                << " mode " << int(device.Mode());
            testing_gui::ProcessEvents();
            EXPECT_EQ(dlg.Status().GetWindowText(), "Update successfully");
            EXPECT_EQ(dlg.Progress().GetPos(), upper);
            EXPECT_TRUE(dlg.isVisible()); // the dialog stays for the user to close
            Click(dlg, IDC_UPGRADE_QUIT);
        });
        // Over TCP the loader answers HEXApply without a restart, and the
        // erase text replaces the first step's at once.
        std::vector<QString> steps = {usb ? "Connected Usb" : "Connected NetWork", "Erasing......",
                                      "Programming Do not interrupt", "Update successfully"};
        if (usb)
            steps.insert(steps.begin() + 1, "Firmware update begins Do not interrupt");
        auto at = statuses.begin();
        for (const QString& s : steps) {
            at = std::find(at, statuses.end(), s);
            EXPECT_NE(at, statuses.end()) << s.toStdString() << " in " << QStringList(statuses.begin(), statuses.end()).join(" | ").toStdString();
        }
        EXPECT_TRUE(midway);
        for (const auto& look : boxes.Shown())
            EXPECT_FALSE(look.text.contains("failed")) << look.text.toStdString();
        EXPECT_EQ(device.UpdatesCompleted(), completed + 1);
        EXPECT_EQ(device.DspFlash(), fwtest::DspImageOf(file));
        const Buf mcu = fwtest::McuImageOf(file);
        const Buf got = device.McuData();
        ASSERT_GE(got.size(), mcu.size() - 4);
        EXPECT_EQ(Buf(got.begin(), got.begin() + long(mcu.size() - 4)), Buf(mcu.begin() + 4, mcu.end()));
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 1);
        if (usb) {
            bus->WaitForRestarts();
            bus->Detach(bus->NodeOf(device));
            usbAttached = false;
            PumpUntil([&] { return !view->IsConnected(); }, 2000);
        }
    }
}

TEST_F(FirmwareWindowTest, LastFailedUsbAttemptSaysTheUpdateFailed)
{
    fwtest::WriteFile(path.toStdString(), fwtest::McuFile(100));
    UseUsb();
    auto other = bus->Open("fake-hid-1"); // another program holds the device
    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        Type(dlg, path);
        Click(dlg, IDC_UPGRADE_UPDATE);
        EXPECT_TRUE(dlg.RetryThread()->IsTimerRunning());
        ASSERT_TRUE(PumpUntil([&] { return BoxShown("The firmware update failed!"); }, 10000));
        ProcessEventsFor(50);
        EXPECT_EQ(dlg.Status().GetWindowText(), "The firmware update failed");
        EXPECT_FALSE(dlg.RetryThread()->IsTimerRunning());
        Click(dlg, IDC_UPGRADE_QUIT);
    });
    EXPECT_EQ(UpdateTraffic(), 0u);
    EXPECT_FALSE(view->IsConnected());
}

TEST_F(FirmwareWindowTest, QuitStopsTheUpdateAtEveryStep)
{
    // While the simulator flashes, Quit and "Yes" end the update: no update
    // frame reaches the device afterwards and no success is reported.
    const devsim::FrameFilter erase{.command = 0xA1, .type = 9, .channel = IAP_DSP_REQUEST_INFO};
    const devsim::FrameFilter data{.command = 0xA1, .type = 9, .channel = FW_DSP_DATA};
    struct Case {
        const char* what;
        bool usb;
        devsim::FrameFilter waitFor;
        size_t count;
        // The window is busy while the device restarts into its loader and
        // the link opens it again: it handles the restart's removal and
        // arrival only once the erase is under way.
        bool windowBehind = false;
    } cases[] = {
        {"USB erase", true, erase, 1},
        {"USB erase, window behind the link", true, erase, 1, true},
        {"USB mid-transfer", true, data, 200},
        // (last: the simulator serves the next connection only after the
        // long erase's answer has gone out)
        {"TCP mid-transfer", false, data, 200},
        {"TCP erase", false, erase, 1},
    };
    fwtest::WriteFile(path.toStdString(), fwtest::DspFile());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearDeviceLog();
        core.SetEraseDelayMs(c.count == 1 ? 3000 : 20);
        if (c.usb)
            UseUsb();
        else
            UseTcp();
        boxes.Clear();
        size_t traffic = 0;
        WithUpdateDialog([&](CUpgradeDlg& dlg) {
            Type(dlg, path);
            Click(dlg, IDC_UPGRADE_UPDATE);
            const auto reached = [&] { return core.CountFrames(c.waitFor) >= c.count; };
            if (c.windowBehind) {
                ASSERT_TRUE(testtime::WaitUntil(reached, 20000));
                testing_gui::ProcessEvents();
            }
            ASSERT_TRUE(PumpUntil(reached, 20000))
                << dlg.Status().GetWindowText().toStdString() << " boxes " << boxes.Count() << " connected "
                << view->IsConnected() << " frames " << core.FramesReceived() << " boot "
                << core.BootEntryReports() << " mode " << int(core.Mode());
            boxes.Answer(platform::IDYES);
            Click(dlg, IDC_UPGRADE_QUIT);
            EXPECT_FALSE(view->IsConnected());
            traffic = UpdateTraffic();
        });
        ProcessEventsFor(400);
        EXPECT_EQ(UpdateTraffic(), traffic);
        ASSERT_GE(boxes.Count(), 2);
        EXPECT_EQ(boxes.Shown()[0].text,
                  "Update is not completed, will be forced to exit the damaged equipment, whether to exit?");
        EXPECT_TRUE(BoxShown("The firmware update failed!"));
        EXPECT_FALSE(BoxShown("Update successfully"));
        EXPECT_EQ(core.UpdatesCompleted(), 0);
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
        EXPECT_FALSE(view->IsConnected());
    }
}

TEST_F(FirmwareWindowTest, QuitWhileRetryingStartsNothingLater)
{
    // Quit between two attempts, and Quit while an attempt is opening the
    // device that has just come free: neither attempt may start the update.
    StartWithGatedBus();
    fwtest::WriteFile(path.toStdString(), fwtest::McuFile(100));
    UseUsb();
    for (bool midAttempt : {false, true}) {
        SCOPED_TRACE(midAttempt ? "attempt under way" : "between attempts");
        boxes.Clear();
        auto other = bus->Open("fake-hid-1");
        ASSERT_TRUE(other);
        WithUpdateDialog([&](CUpgradeDlg& dlg) {
            Type(dlg, path);
            Click(dlg, IDC_UPGRADE_UPDATE);
            ASSERT_TRUE(PumpUntil([&] { return dlg.RetryThread()->Ticks() >= 2; }, 5000));
            if (midAttempt) {
                gate->Arm();
                other.reset();
                ASSERT_TRUE(PumpUntil([&] { return gate->Waiting(); }, 5000));
            }
            Click(dlg, IDC_UPGRADE_QUIT);
            EXPECT_FALSE(dlg.RetryThread()->IsTimerRunning());
            other.reset(); // the device is free now
            gate->Release();
            ProcessEventsFor(400);
        });
        ProcessEventsFor(200);
        EXPECT_EQ(UpdateTraffic(), 0u);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_FALSE(view->IsConnected());
        EXPECT_FALSE(bus->IsOpen("fake-hid-1"));
        EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
    }
}

TEST_F(FirmwareWindowTest, BrowseThenCancelKeepsTheTypedOrChosenPath)
{
    const QString chosen = dir.filePath("chosen.bin");
    fwtest::WriteFile(chosen.toStdString(), fwtest::McuFile(100));
    fwtest::WriteFile(path.toStdString(), fwtest::McuFile(100));
    QString answer;
    CFileDialogST::SetChooserForTesting([&](const CFileDialogST::Request& r) {
        EXPECT_EQ(r.defaultExt, "bin");
        CFileDialogST::Answer a;
        a.accepted = !answer.isEmpty();
        if (a.accepted)
            a.paths << answer;
        return a;
    });
    UseUsb();
    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        Type(dlg, path);
        answer.clear();
        Click(dlg, IDC_UPGRADE_BROWSE);
        EXPECT_EQ(dlg.PathEdit()->text(), path);
        answer = chosen;
        Click(dlg, IDC_UPGRADE_BROWSE);
        EXPECT_EQ(dlg.PathEdit()->text(), chosen);
        answer.clear();
        Click(dlg, IDC_UPGRADE_BROWSE);
        EXPECT_EQ(dlg.PathEdit()->text(), chosen);
        // The file flashed is the one shown.
        Click(dlg, IDC_UPGRADE_UPDATE);
        EXPECT_EQ(g_strFirmwarePath, chosen);
        ASSERT_TRUE(PumpUntil([&] { return core.UpdatesCompleted() == 1 && g_bUpgradeMode == 0; }, 30000));
        Click(dlg, IDC_UPGRADE_QUIT);
    });
    bus->WaitForRestarts();
}

TEST_F(FirmwareWindowTest, SignalStopsTheUpdateWithoutAQuestion)
{
    // SIGTERM or SIGINT in the middle of an update (the close the signal's
    // notifier makes): the update stops as Quit and Yes stop it, with no
    // question, the main window closes and every event loop ends.
    const devsim::FrameFilter data{.command = 0xA1, .type = 9, .channel = FW_DSP_DATA};
    fwtest::WriteFile(path.toStdString(), fwtest::DspFile());
    core.SetEraseDelayMs(20);
    UseTcp();
    size_t traffic = 0;
    WithUpdateDialog([&](CUpgradeDlg& dlg) {
        Type(dlg, path);
        Click(dlg, IDC_UPGRADE_UPDATE);
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(data) >= 50; }, 20000));
        app->CloseForSignal();
        // The application's quit closes every window that is left.
        dlg.close();
        EXPECT_EQ(g_bUpgradeMode.load(), 0);
        EXPECT_FALSE(view->IsConnected());
        EXPECT_FALSE(view->IsCommThreadAlive());
        EXPECT_FALSE(app->MainFrame()->isVisible());
        traffic = UpdateTraffic();
    });
    ProcessEventsFor(400);
    EXPECT_EQ(UpdateTraffic(), traffic);
    EXPECT_FALSE(BoxShown(
        "Update is not completed, will be forced to exit the damaged equipment, whether to exit?"));
    EXPECT_FALSE(BoxShown("Update successfully"));
    EXPECT_EQ(core.UpdatesCompleted(), 0);
    EXPECT_EQ(g_bUpgradeSucceeded.load(), 0);
}

TEST_F(FirmwareWindowTest, AdvancedDialogFollowsTheLink)
{
    // The advanced dialog, open while the program connects: its reset button
    // follows the link, a download refreshes its values, a source change on
    // the device its second-source button, and the link UI its address.
    core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[2] = 37; }); // music group delay
    ModalScript script;
    script.Then([&](platform::Dialog& d) {
        auto* adv = dynamic_cast<CAdv_Seting*>(&d);
        EXPECT_NE(adv, nullptr);
        if (!adv)
            return platform::IDCANCEL;
        EXPECT_FALSE(adv->Button(IDC_ADV_RESET)->isEnabled());
        Connect();
        EXPECT_TRUE(adv->Button(IDC_ADV_RESET)->isEnabled());
        EXPECT_EQ(adv->SpinOf(IDC_ADV_GROUP_DELAY)->GetPos(), 37);

        core.SetInputSource(2, 4);
        EXPECT_TRUE(PumpUntil([&] { return g_nCurInput == 2; }));
        testing_gui::ProcessEvents();
        EXPECT_EQ(adv->Button(IDC_ADV_SOURCE)->CurrentBitmapId(), 3220u + uint32_t(g_SourceMatrix.nCurSecond));
        EXPECT_NE(g_SourceMatrix.nCurSecond, kSecondSourceNone);

        CNet_Socket::SetTarget("127.0.0.2", 9000);
        devlink::Ui().ShowNetAddress();
        testing_gui::ProcessEvents();
        EXPECT_EQ(adv->AddressEdit()->text(), "127.0.0.2");
        CNet_Socket::SetTarget("127.0.0.1", server.Port());

        view->Disconnect();
        testing_gui::ProcessEvents();
        EXPECT_FALSE(adv->Button(IDC_ADV_RESET)->isEnabled());
        return platform::IDCANCEL;
    });
    view->OnMenuCommand(ID_ADVANCED);
    EXPECT_EQ(script.Shown(), 1);
    EXPECT_EQ(g_pAdvDlg, nullptr);
}

} // namespace
