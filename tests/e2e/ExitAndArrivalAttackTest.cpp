// The close button's exit and a USB arrival, from a used program's states,
// through the real window against the simulator. The exit answered Yes saves
// a file that holds a value typed just before, and the device gets it; a
// slow device still gets it, a silent one lets the program end in bounded
// time with its other bytes kept. An arrival after the remembered unit was
// pulled opens a free unit present, never one another program holds; an
// arrival while a WiFi link is open leaves that link alone.
#include <QApplication>
#include <QFile>
#include <QTest>

#include <string>

#include "DeviceImages.h"
#include "TwoUnitsFixture.h"
#include "controls/NumEdit.h"
#include "link/UsbDeviceLock.h"
#include "model/Filter.h"
#include "model/KTV_OutData.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"

namespace e2e {
namespace {

constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
const std::string kPathB = "fake-hid-2";
const std::string kPathC = "fake-hid-3";

class ExitAndArrivalAttackTest : public TwoUnitsFixture {
protected:
    // Unit A over USB, output 1 playing from 80 Hz to 8 kHz, the output page shown.
    void UseAOverUsb()
    {
        core.SetImageBytes(0, OutAt(0) + kXover, {0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01});
        ConnectUsb(kPath);
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(g_nCurOutput, 0);
        ASSERT_EQ(app->Document()->m_data.GetOutData(0)->GetLPF()->GetFreq(), 8000);
    }
    CNumEdit& Lpf() { return view->OutputPage()->m_editLpf; }
    // Types 400 into the low-pass field without Enter; returns the device's
    // whole state as it is once the value has been sent.
    devsim::DeviceState TypeLowPass()
    {
        CNumEdit& field = Lpf();
        QTest::mouseClick(&field, Qt::LeftButton, Qt::NoModifier, field.rect().center());
        testing_gui::ProcessEvents();
        EXPECT_TRUE(field.hasFocus());
        ClearDeviceLog();
        devsim::DeviceState expected = core.Snapshot();
        platform::WriteLE16(expected.m_images[0].data() + OutAt(0) + kXover + 4, 400);
        QTest::keyClicks(&field, "400");
        return expected;
    }
    // Clicks the close button and answers its prompt with `button`; true
    // once the window has gone.
    bool CloseAnswering(int button)
    {
        testing_gui::ModalScript script;
        script.Then([button](platform::Dialog& d) {
            testing_gui::ProcessEvents();
            QTest::mouseClick(d.GetDlgItem(button), Qt::LeftButton);
            return platform::IDOK;
        });
        QTest::mouseClick(view->GetDlgItem(IDC_CLOSE), Qt::LeftButton);
        const bool gone = PumpUntil([&] { return !app->MainFrame()->isVisible(); });
        EXPECT_EQ(script.Shown(), 1);
        return gone;
    }
};

// Yes on the exit's prompt saves a preset file that holds the typed
// low-pass, and the device gets it before the link closes.
TEST_F(ExitAndArrivalAttackTest, ExitAnsweredYesSavesAndSendsTheTypedValue)
{
    UseAOverUsb();
    if (HasFatalFailure())
        return;
    const devsim::DeviceState expected = TypeLowPass();
    const QString file = dir.filePath(QStringLiteral("on-exit.") + g_strPresetExt);
    AnswerFileDialogs(file);
    ASSERT_TRUE(CloseAnswering(platform::IDOK));
    ExpectDeviceHolds(core.Snapshot(), expected, "unit A");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "the prompt's Yes saved no file";
    const Image saved = CurrentOf(f.readAll(), false);
    EXPECT_EQ(platform::ReadLE16(saved.data() + OutAt(0) + kXover + 4), 400) << "the file's low-pass";
}

// A device whose every reply comes late, within the link's limits, still
// gets the typed value and its ramp before the program ends.
TEST_F(ExitAndArrivalAttackTest, ExitToASlowDeviceStillSendsTheTypedValue)
{
    UseAOverUsb();
    if (HasFatalFailure())
        return;
    const devsim::DeviceState expected = TypeLowPass();
    core.AddFault({devsim::FailureMode::ReplyDelay, -1, {}, devlink::Timing().usbReplyLimitMs / 4});
    ASSERT_TRUE(CloseAnswering(IDC_SAVE_DATA_NO));
    core.ClearFaults();
    ExpectDeviceHolds(core.Snapshot(), expected, "unit A");
}

// A device that goes silent with the typed value pending: the program ends
// in bounded time and the device keeps every byte but the row being sent.
TEST_F(ExitAndArrivalAttackTest, ExitFromASilentDeviceEndsAndTheDeviceKeepsItsBytes)
{
    UseAOverUsb();
    if (HasFatalFailure())
        return;
    devsim::DeviceState kept = TypeLowPass();
    core.AddFault({devsim::FailureMode::Silence, -1});
    ASSERT_TRUE(CloseAnswering(IDC_SAVE_DATA_NO)) << "the exit hung on a silent device";
    const devsim::DeviceState now = core.Snapshot();
    std::copy_n(now.m_images[0].begin() + OutAt(0) + kXover, kRowSize, kept.m_images[0].begin() + OutAt(0) + kXover);
    ExpectDeviceHolds(now, kept, "unit A");
}

// Unit A's link closed and its cable pulled; unit B arrives at a path that
// another copy of the program holds, then a third unit at a path of its own:
// B is neither opened nor spoken to, the third unit opens.
TEST_F(ExitAndArrivalAttackTest, AnArrivalOpensTheFreeUnitAndNeverOneAnotherProgramHolds)
{
    bus->Attach(core, kPath);
    ASSERT_TRUE(view->ConnectUsb(QString::fromStdString(kPath)));
    ASSERT_TRUE(ConnectSettled());
    view->OnConnectButton();
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected() && g_nConnectType == 0; }));
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(bus->DetachReportedFirst(kPath));
    testing_gui::ProcessEvents();
    boxes.Clear();

    devlink::UsbDeviceLock elsewhere;
    ASSERT_TRUE(elsewhere.Lock(kPathB));
    const devsim::DeviceState bBefore = other.Snapshot();
    other.ClearLog();
    bus->Attach(other, kPathB);
    testing_gui::ProcessEvents();
    EXPECT_FALSE(view->IsConnected()) << "a unit another program holds was opened";
    EXPECT_EQ(other.FramesReceived(), 0u);

    static devsim::DeviceCore third; // outlives the bus, which keeps it plugged in
    third.SetOutputCount(6);
    bus->Attach(third, kPathC);
    ASSERT_TRUE(PumpUntil([&] { return view->IsConnected(); })) << "the free unit's arrival opened nothing";
    ASSERT_TRUE(SettledOn(third)) << BoxTexts();
    EXPECT_EQ(devlink::HidPath().toStdString(), kPathC);
    EXPECT_EQ(other.FramesReceived(), 0u) << "the unit another program holds was spoken to";
    ExpectKept(other.Snapshot(), bBefore, "unit B");
    ExpectWindowShows(third);
}

// A unit plugged in while a WiFi link is open leaves that link alone.
TEST_F(ExitAndArrivalAttackTest, AnArrivalLeavesAnOpenWifiLinkAlone)
{
    ConnectAOverWifi();
    ASSERT_TRUE(ConnectSettled());
    const uint32_t link = view->LinkSerial();
    other.ClearLog();
    bus->Attach(other, kPathB);
    testing_gui::ProcessEvents();
    ASSERT_TRUE(SettledOn(core));
    EXPECT_EQ(g_nConnectType, 2);
    EXPECT_EQ(view->LinkSerial(), link);
    EXPECT_TRUE(view->IsDevicePathFree(QString::fromStdString(kPathB)));
    EXPECT_EQ(other.FramesReceived(), 0u);
    ExpectWindowShows(core);
}

} // namespace
} // namespace e2e
