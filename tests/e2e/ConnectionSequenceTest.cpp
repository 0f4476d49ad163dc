// Connecting to the simulated processor: handshake, identity check, the
// names-and-items batch, the password request, the first download, going
// online, the login, and the connect button's choices.
#include "SessionFixture.h"

namespace {

using e2e::SessionFixture;
using ConnectionSequenceTest = SessionFixture;

// One expected request header, compared field by field against the simulator's traffic in the
// order the frames arrived.
struct Expected {
    uint8_t command, type, channel, row, slot;
};

// Writes a distinct gain into output 0 of the simulator's current setting
// (built by a record, so the bytes are what the device would hold).
int PutDeviceGain(devsim::DeviceCore& device, CKTV_Data& records, int gain)
{
    // The gain goes in through the program's own record, so the block's bytes are encoded the way
    // the program encodes them. WriteToImage fills g_CurrentImage.out[0], and that block is then
    // copied into the simulator's setting 0 at the output block offset.
    CKTV_OutData* out = records.GetOutData(0);
    const int before = out->GetGain();
    out->SetGain(gain);
    out->WriteToImage();
    device.SetImageBytes(0, kOutBlockOffset,
                         std::vector<uint8_t>(g_CurrentImage.out[0].bytes, g_CurrentImage.out[0].bytes + kOutBlockSize));
    // The record gets its old gain back and is rewritten, so only the simulator holds the new
    // gain. Since the caller asserts that the old gain differs, a record that later reads the new
    // gain can only have got it from the download.
    out->SetGain(before);
    out->WriteToImage();
    out->SetAllDirty(0);
    return before;
}

// A full first connect over TCP, checked frame by frame; then one edit and its single row write;
// then the connect button closing the link.
TEST_F(ConnectionSequenceTest, TcpConnectRunsHandshakeBatchDownloadThenGoesOnline)
{
    const int before = PutDeviceGain(core, *data, 480);
    ASSERT_NE(before, 480);
    ConnectTcp();

    // Handshake, identity, 11 numbered names and items, password, 6 + 8 blocks.
    std::vector<Expected> expected = {{0xA2, 9, SYS_ITEM_HANDSHAKE, 0, 0}, {0xA2, 9, SYS_ITEM_IDENTITY, 0, 0}};
    // Six numbered name slots plus the five unnumbered items make the 11 names and items. With
    // handshake, identity and password that is 14 requests, followed by 14 block reads: 28 frames
    // in all.
    for (uint8_t s = 1; s <= 6; ++s)
        expected.push_back({0xA2, 9, SYS_ITEM_NAME, 0, s});
    for (uint8_t item : {SYS_ITEM_NAME, SYS_ITEM_CUR_PRESET, SYS_ITEM_INPUT, SYS_ITEM_LEVEL, SYS_ITEM_OUTPUT_MAP})
        expected.push_back({0xA2, 9, item, 0, 0});
    expected.push_back({0xA2, 9, SYS_ITEM_PASSWORD, 0, 0});
    // Each block read asks for row 0x77. Type 3 is used for the six blocks and type 4 for the
    // eight outputs.
    for (uint8_t i = 0; i < 6; ++i)
        expected.push_back({0xA2, 3, i, 0x77, 0});
    for (uint8_t o = 0; o < 8; ++o)
        expected.push_back({0xA2, 4, o, 0x77, 0});
    const std::vector<devsim::Frame> traffic = Traffic(core);
    // Only the leading frames are compared, so later traffic does not fail the test.
    // SCOPED_TRACE(k) names the position that differs.
    ASSERT_GE(traffic.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(traffic[k].command, expected[k].command);
        EXPECT_EQ(traffic[k].type, expected[k].type);
        EXPECT_EQ(traffic[k].channel, expected[k].channel);
        EXPECT_EQ(traffic[k].row, expected[k].row);
        EXPECT_EQ(traffic[k].slot, expected[k].slot);
    }

    // Exactly one output-count notice is posted. Its wParam is 0 on this TCP connect and 1 on the
    // USB connect below; its lParam is the number of outputs.
    ASSERT_EQ(rx.Count(WM_OUTPUT_COUNT), 1);
    EXPECT_EQ(rx.Messages(WM_OUTPUT_COUNT)[0].wParam, 0u);
    EXPECT_EQ(rx.Messages(WM_OUTPUT_COUNT)[0].lParam, 8);
    ASSERT_EQ(rx.Count(WM_PRESET_DATA_READY), 1);
    EXPECT_EQ(rx.Messages(WM_PRESET_DATA_READY)[0].wParam, 0u);
    // Names and items take 0..10, the six music blocks take 11..16 and the eight outputs take
    // 17..24, so the last output sits at 24.
    EXPECT_EQ(ui.BatchRange(), 24); // 11 names and items, 6 music, then the last output at 24
    EXPECT_EQ(g_nConnectType, 2);
    EXPECT_TRUE(session->connectedUi);
    EXPECT_EQ(g_bBusy, 0);
    // The records now hold the device's setting.
    EXPECT_EQ(data->GetOutData(0)->GetGain(), 480);
    // Output 8 (index 7), the last block of the download, must match the simulator's bytes at
    // kOutBlockOffset + 7 * kOutBlockSize.
    EXPECT_EQ(Bytes(g_CurrentImage.out[7].bytes, kOutBlockSize), core.ImageBytes(0, kOutBlockOffset + 7 * kOutBlockSize, kOutBlockSize));
    EXPECT_TRUE(ui.Messages().empty());

    // One edit, one row write.
    ClearDeviceLog();
    // 520 differs from the downloaded 480, so there is a real change to send.
    data->GetOutData(0)->SetGain(520);
    devsim::FrameFilter gainRow;
    gainRow.command = 0xA1;
    gainRow.type = 4;
    gainRow.channel = 0;
    ASSERT_TRUE(PumpUntilSent());
    ASSERT_GE(core.CountFrames(gainRow), 1u);
    // Besides the setting's rename to "Custom" (system item 0), exactly one row.
    std::vector<devsim::Frame> rows;
    // Type 9 frames are system items, such as the rename. Filtering them out leaves only output
    // rows.
    for (const devsim::Frame& f : Traffic(core))
        if (f.type != 9)
            rows.push_back(f);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].row, kOutRowBasic);
    // The basic row is 8 bytes long at kOutRowBasic * 8 within output 0's block. The simulator
    // must now hold exactly the record's row.
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + kOutRowBasic * 8, 8),
              Bytes(g_CurrentImage.out[0].Row(kOutRowBasic), 8));
    session->OnConnect(); // the connect button while connected closes the link
    EXPECT_FALSE(session->IsConnected());
    EXPECT_EQ(g_bOnline, 0);
    EXPECT_FALSE(session->connectedUi);
}

// An edit made after the identity reply but before the download finishes is dropped. It is not
// written to the device, and the downloaded setting overwrites it.
TEST_F(ConnectionSequenceTest, EditDuringTheFirstDownloadIsNotSentFromStaleRecords)
{
    devsim::FrameFilter outputs;
    outputs.type = 4;
    // Output-block frames (type 4) are answered 20 ms late, eight of them, which keeps the
    // download open long enough to edit in.
    core.AddFault({devsim::FailureMode::ReplyDelay, 8, outputs, 20});
    session->NetSocket().SetReachable(1);
    ASSERT_TRUE(session->ConnectNet());
    ASSERT_TRUE(PumpUntilMessage(WM_DEVICE_IDENTITY));
    data->GetOutData(1)->SetGain(333); // the download has not finished
    ASSERT_TRUE(PumpUntilOnline());
    ASSERT_TRUE(PumpUntilSent());
    devsim::FrameFilter writes;
    writes.command = 0xA1;
    // No write frame (0xA1) of any kind reaches the device.
    EXPECT_EQ(core.CountFrames(writes), 0u);
    EXPECT_NE(data->GetOutData(1)->GetGain(), 333); // replaced by the device's setting
}

// One identity tag and what the connect must do with it. outputs 0 means the tag is refused; old
// is the expected g_bOldDevice; asksPassword says whether exactly one password request is sent.
struct IdentityCase {
    const char* identity;
    int outputs;     // 0: refused
    int old;
    bool asksPassword;
};

class IdentityTest : public SessionFixture, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IdentityTest, IdentityDecidesOutputsPasswordRequestOrRefusal)
{
    const IdentityCase& c = GetParam();
    // The simulator's output count is set to match the tag only for six-output rows. The identity
    // itself is set separately.
    if (c.outputs == 6)
        core.SetOutputCount(6);
    core.SetIdentity(c.identity);
    session->NetSocket().SetReachable(1);
    ASSERT_TRUE(session->ConnectNet());
    devsim::FrameFilter pw;
    pw.type = 9;
    pw.channel = SYS_ITEM_PASSWORD;
    devsim::FrameFilter outBlocks;
    outBlocks.type = 4;
    // A refused tag closes the link before any block read or output-count notice, and no message
    // is shown.
    if (c.outputs == 0) {
        ASSERT_TRUE(PumpUntil([&] { return !session->IsConnected(); }));
        EXPECT_EQ(g_nConnectType, 0);
        EXPECT_EQ(rx.Count(WM_OUTPUT_COUNT), 0);
        EXPECT_EQ(core.CountFrames(outBlocks), 0u);
        EXPECT_TRUE(ui.Messages().empty()); // refused without a message
        // The identity buffer is left as 11 spaces, the length of a tag such as "MPQZ-DV2.00".
        EXPECT_EQ(std::string(g_szDevIdentity), std::string(11, ' '));
        return;
    }
    ASSERT_TRUE(PumpUntilOnline());
    EXPECT_EQ(g_nOutChannels, c.outputs);
    EXPECT_EQ(g_bOldDevice, c.old);
    EXPECT_EQ(session->IsSixOutputs(), c.outputs == 6);
    // The password request is counted against the row's flag: one request when the flag is set,
    // none otherwise.
    EXPECT_EQ(core.CountFrames(pw) == 1, c.asksPassword);
    EXPECT_EQ(core.CountFrames(outBlocks), size_t(c.outputs));
    ASSERT_EQ(rx.Count(WM_OUTPUT_COUNT), 1);
    EXPECT_EQ(rx.Messages(WM_OUTPUT_COUNT)[0].lParam, c.outputs);
}

// The tags ending 2.00 and 2.0Z connect as new devices and ask for the password. The tags ending
// 1.00 connect as old and do not ask. The last two rows are refused.
INSTANTIATE_TEST_SUITE_P(Tags, IdentityTest,
                         ::testing::Values(IdentityCase{"MPQZ-DV2.00", 8, 0, true},
                                           IdentityCase{"MDQZ-MV2.00", 6, 0, true},
                                           IdentityCase{"MPQZ-DV1.00", 8, 1, false},
                                           IdentityCase{"MDQZ-MV1.00", 6, 1, false},
                                           IdentityCase{"MPQZ-DV2.0Z", 8, 0, true},
                                           IdentityCase{"MPQZ-DV3.00", 0, 0, false},
                                           IdentityCase{"XXXX-DV2.00", 0, 0, false}));

// With the WiFi target at port 1 there is no module to find, so auto-connect takes the attached
// six-output USB device.
TEST_F(ConnectionSequenceTest, UsbAutoConnectOfASixOutputDevice)
{
    devsim::DeviceCore& six = AddDevice(6);
    session->NetSocket().SetTarget("127.0.0.1", 1); // no WiFi module
    bus->Attach(six, "fake-hid-1");
    session->OnAutoConnectUsb();
    ASSERT_TRUE(PumpUntilOnline());
    EXPECT_EQ(g_nConnectType, 1);
    EXPECT_EQ(g_nOutChannels, 6);
    ASSERT_EQ(rx.Count(WM_OUTPUT_COUNT), 1);
    EXPECT_EQ(rx.Messages(WM_OUTPUT_COUNT)[0].wParam, 1u);
    // The session holds the HID path while connected. The connect button closes the link and frees
    // the path.
    EXPECT_FALSE(session->IsDevicePathFree("fake-hid-1"));
    session->OnConnect();
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_TRUE(session->IsDevicePathFree("fake-hid-1"));
}

// ------------------------------------------------------------------ login

TEST_F(ConnectionSequenceTest, ProtectedDeviceAsksOnceAndRightPasswordLogsIn)
{
    core.SetPassword("123456", true);
    // Both scripted entries are used within one dialog: LoginDialogs stays at 1 even though the
    // first entry is wrong.
    session->ScriptLogin({"654321", "123456"}); // a wrong entry, then the right one
    ConnectUsb(core);
    ASSERT_TRUE(PumpUntil([&] { return session->LoginDialogs() == 1 && !ui.Messages().empty(); }));
    EXPECT_EQ(g_bLoggedIn, 1);
    EXPECT_EQ(ui.Messages().back(), "Login success!");
    // The success text comes with code 2000.
    EXPECT_EQ(ui.Codes().back(), 2000);
    EXPECT_TRUE(session->IsConnected());
    EXPECT_EQ(session->closeRequests, 0);
    // A second password reply does not ask again.
    session->OnDevicePassword();
    EXPECT_EQ(session->LoginDialogs(), 1);
}

// A wrong entry followed by Quit. The test asks for one close request, the session exiting, the
// comm thread stopped and the HID path free again.
TEST_F(ConnectionSequenceTest, QuitAtTheLoginClosesTheProgramAndFreesTheDevice)
{
    core.SetPassword("123456", true);
    session->ScriptLogin({"000000", "Quit"});
    session->NetSocket().SetTarget("127.0.0.1", 1); // no WiFi module
    bus->Attach(core, "fake-hid-1");
    ASSERT_TRUE(session->ConnectUsb("fake-hid-1"));
    ASSERT_TRUE(PumpUntil([&] { return session->closeRequests == 1; }));
    EXPECT_TRUE(session->IsExiting());
    EXPECT_EQ(g_bLoggedIn, 0);
    EXPECT_FALSE(session->IsCommThreadAlive());
    EXPECT_TRUE(session->IsDevicePathFree("fake-hid-1"));
}

// An unprotected device still sends its password reply, but no dialog opens. The scripted Quit is
// never used, so no close is requested.
TEST_F(ConnectionSequenceTest, UnprotectedDeviceGetsThePasswordRequestButNoDialog)
{
    core.SetPassword("123456", false);
    session->ScriptLogin({"Quit"});
    ConnectTcp();
    ASSERT_TRUE(PumpUntilMessage(WM_DEVICE_PASSWORD));
    ASSERT_TRUE(PumpUntilSent());
    EXPECT_EQ(session->LoginDialogs(), 0);
    EXPECT_EQ(session->closeRequests, 0);
}

// Disconnecting resets g_bLoggedIn. A second device on another path must then get its own dialog,
// and its password ends up as g_strDevicePassword.
TEST_F(ConnectionSequenceTest, SecondDeviceAfterADisconnectAsksForItsOwnPassword)
{
    core.SetPassword("111111", true);
    session->ScriptLogin({"111111", "222222"});
    ConnectUsb(core);
    ASSERT_TRUE(PumpUntil([&] { return g_bLoggedIn == 1; }));
    session->OnConnect();
    ASSERT_FALSE(session->IsConnected());
    EXPECT_EQ(g_bLoggedIn, 0);
    bus->Detach("fake-hid-1");

    devsim::DeviceCore& second = AddDevice();
    second.SetPassword("222222", true);
    // The first connect's messages are dropped, so the second connect's notices are not mixed with
    // them.
    rx.Clear();
    ConnectUsb(second, "fake-hid-2");
    ASSERT_TRUE(PumpUntil([&] { return session->LoginDialogs() == 2 && g_bLoggedIn == 1; }));
    EXPECT_EQ(g_strDevicePassword, "222222");
    EXPECT_EQ(session->closeRequests, 0);
}

// ------------------------------------------------------- the connect button

TEST_F(ConnectionSequenceTest, ConnectButtonOffersUsbAndWifiAndConnectsTheChoice)
{
    // popupAnswer picks the menu item in advance. One USB device and a reachable module give the
    // two plain items, and the WiFi choice sets connect type 2.
    bus->Attach(core, "fake-hid-1");
    session->NetSocket().SetReachable(1);
    session->popupAnswer = CLinkSession::ID_LINK_NETWORK;
    session->OnConnect();
    ASSERT_EQ(session->popupItems.size(), 2u);
    EXPECT_EQ(session->popupItems[0].text, "USB");
    EXPECT_EQ(session->popupItems[1].text, "WIFI");
    EXPECT_EQ(g_nConnectType, 2);
    ASSERT_TRUE(PumpUntilOnline());
}

// Two USB devices are numbered USB1 and USB2, and the module is listed by its address. Choosing
// FIRST+1 opens the second free HID path.
TEST_F(ConnectionSequenceTest, ConnectButtonNumbersSeveralDevicesAndShowsTheModuleAddress)
{
    devsim::DeviceCore& second = AddDevice();
    bus->Attach(core, "fake-hid-1");
    bus->Attach(second, "fake-hid-2");
    session->NetSocket().SetReachable(1);
    session->popupAnswer = CLinkSession::ID_USB_DEVICE_FIRST + 1;
    session->OnConnect();
    ASSERT_EQ(session->popupItems.size(), 3u);
    EXPECT_EQ(session->popupItems[0].text, "USB1");
    EXPECT_EQ(session->popupItems[1].text, "USB2");
    EXPECT_EQ(session->popupItems[2].text, "127.0.0.1");
    EXPECT_EQ(g_nConnectType, 1);
    EXPECT_EQ(g_strHidPath, g_FreeHidPaths[1]);
    ASSERT_TRUE(PumpUntilOnline());
}

TEST_F(ConnectionSequenceTest, ConnectButtonWithNothingToOpenSaysSo)
{
    // With no USB device and no reachable module, no menu is shown; only the one message appears.
    session->NetSocket().SetReachable(0);
    session->OnConnect();
    EXPECT_EQ(session->popups, 0);
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "No connection can be opened");
    EXPECT_EQ(g_nConnectType, 0);
}

// A processor the user may not open (no udev rule, or another program holds
// it) is listed but refuses to open: the USB failure text, no link.
TEST_F(ConnectionSequenceTest, UsbDeviceThatRefusesToOpenShowsTheUsbFailureText)
{
    // The test opens the path itself and holds it for the whole test, so the session's open fails.
    // The path still reads free, because the session never took it.
    bus->Attach(core, "fake-hid-1");
    const auto heldElsewhere = bus->Open("fake-hid-1");
    ASSERT_TRUE(heldElsewhere);
    session->NetSocket().SetReachable(0);
    session->OnConnect();
    ASSERT_EQ(ui.Messages().size(), 1u);
    EXPECT_EQ(ui.Messages()[0], "Connection failure!");
    EXPECT_EQ(g_nConnectType, 0);
    EXPECT_EQ(g_bLinkOpen, 0);
    EXPECT_TRUE(session->IsDevicePathFree("fake-hid-1"));
}

// A late USB auto-connect arriving while WiFi is open must not take the USB device or disturb the
// WiFi link.
TEST_F(ConnectionSequenceTest, AutoConnectLeavesAnOpenWifiLinkAlone)
{
    ConnectTcp();
    devsim::DeviceCore& usbDevice = AddDevice();
    bus->Attach(usbDevice, "fake-hid-1");
    session->OnLinkMessage({WM_AUTO_CONNECT_USB, 0, 0, {}}); // start-up's late auto-connect
    EXPECT_EQ(g_nConnectType, 2);
    EXPECT_TRUE(session->IsDevicePathFree("fake-hid-1"));

    // Edits still reach the WiFi device, and the button closes the WiFi link.
    ClearDeviceLog();
    // The gain is toggled between 500 and 510, so the edit always changes the value whatever it
    // was before.
    data->GetOutData(0)->SetGain(data->GetOutData(0)->GetGain() == 500 ? 510 : 500);
    devsim::FrameFilter rows;
    rows.command = 0xA1;
    rows.type = 4;
    EXPECT_TRUE(core.WaitForFrames(rows, 1, testtime::Limit(3000)));
    // The USB device received no frame at all, so the edit went only over WiFi.
    EXPECT_EQ(usbDevice.FramesReceived(), 0u);
    session->OnConnect();
    EXPECT_EQ(g_nConnectType, 0);
    // Closing the link drops the simulated server's connection count to zero.
    EXPECT_TRUE(server.WaitForConnections(0, testtime::Limit(2000)));
}

// Passes the poll's WM_WIFI_REACHABLE on to the test's message loop and holds
// the poll thread until the loop has handled it: the window thread connects
// before the poll thread takes another step.
class WindowThreadFirst final : public platform::MessageTarget {
public:
    // Every message is forwarded to the recorder. The gate only holds the posting thread for
    // WM_WIFI_REACHABLE, and for at most the scaled 5 s.
    explicit WindowThreadFirst(RecordingReceiver& rx) : m_rx(rx) {}
    // Setting the event on destruction releases any poll thread still waiting on it.
    ~WindowThreadFirst() override { handled.Set(); }
    bool PostMessage(const platform::Message& m) override
    {
        const bool posted = m_rx.PostMessage(m);
        if (m.msg == WM_WIFI_REACHABLE)
            handled.Wait(uint32_t(testtime::Limit(5000)));
        return posted;
    }
    using platform::MessageTarget::PostMessage;
    // Sent messages pass straight through and never wait on the gate.
    platform::LRESULT SendMessage(uint32_t msg, platform::WPARAM w, platform::LPARAM l) override
    {
        return m_rx.SendMessage(msg, w, l);
    }
    platform::ManualResetEvent handled;

private:
    RecordingReceiver& m_rx;
};

// The gate outlives the session, which the base's TearDown ends.
class WifiAutoConnectTest : public SessionFixture {
protected:
    WindowThreadFirst gate{rx};
};

TEST_F(WifiAutoConnectTest, ModuleFoundAtStartUpConnectsWhenTheWindowHandlesTheNewsFirst)
{
    // Link messages now go through the gate, so the poll thread stops after posting reachability
    // news.
    session->SetNotifyTarget(&gate);
    // Start-up's automatic connect finds no USB device and starts the poll.
    session->OnLinkMessage({WM_AUTO_CONNECT_USB, 0, 0, {}});
    // Each message is handled on the test thread. After WM_WIFI_REACHABLE is handled, the gate is
    // opened for the poll thread. Pumping stops once the view is online, and on failure the first
    // UI message is printed.
    ASSERT_TRUE(rx.Pump(
        [this](const platform::Message& m) {
            session->OnLinkMessage(m);
            if (m.msg == WM_WIFI_REACHABLE)
                gate.handled.Set();
        },
        [] { return g_bOnline == 1; }))
        << (ui.Messages().empty() ? std::string("no message") : ui.Messages()[0].toStdString());
    EXPECT_TRUE(ui.Messages().empty());
    EXPECT_EQ(g_nConnectType, 2);
    EXPECT_GE(core.FramesReceived(), 1u);
    EXPECT_FALSE(session->NetSocket().IsPolling()); // the open link ends the poll
    session->OnConnect();
    EXPECT_EQ(g_nConnectType, 0);
}

// Connect type 2 makes Reconnect try WiFi, and the port-1 target refuses it. The comm thread must
// end, and the view must stay disconnected.
TEST_F(ConnectionSequenceTest, ReconnectOfARefusedWifiLinkLeavesItClosed)
{
    // Nothing reachable: the connect fails, and no thread may mark the view connected.
    g_nConnectType = 2;
    session->NetSocket().SetTarget("127.0.0.1", 1);
    session->Reconnect();
    EXPECT_FALSE(session->IsConnected());
    EXPECT_FALSE(session->IsCommThreadAlive());
}

// The update dialog's status text and the boxes of a failed firmware-update
// connect, in both languages.
class UpgradeUi final : public devlink::LinkUi {
public:
    // Boxes and update-status texts are recorded in order, so each row can check what the user saw
    // and in which language.
    void ShowMessage(const QString& text, int) override { messages.push_back(text); }
    void SetUpgradeStatus(const QString& text) override { status.push_back(text); }
    std::vector<QString> messages;
    std::vector<QString> status;
};

// In each language, both upgrade connects fail and upgrade mode is cleared. The status shows the
// retrying text and then the failure text, and two boxes follow: the link error, then the update
// failure.
TEST_F(ConnectionSequenceTest, FailedWifiUpgradeConnectSpeaksTheCurrentLanguage)
{
    struct Case {
        int chinese;
        const char* retrying;
        const char* failed;
        const char* linkError;
    };
    const Case cases[] = {
        {0, "Connected NetWork", "The firmware update failed", "Connection failure!"},
        {1, "连接网络", "固件更新失败", "连接失败  请检查WIFI是否已连接到设备或\n该设备已经连接上了另一软件!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chinese);
        UpgradeUi upgradeUi;
        // Each row installs its own recorder. The fixture's ui is put back at the end of the row,
        // so later code reports to the fixture again.
        devlink::SetUi(&upgradeUi);
        g_bChinese = c.chinese;
        g_nConnectType = 2;
        g_bUpgradeMode = 1;
        session->NetSocket().SetReachable(0); // the module has not come back
        rx.Clear();
        EXPECT_FALSE(session->ConnectForUpgrade(true));
        EXPECT_FALSE(session->ConnectForUpgrade(false));
        EXPECT_EQ(g_bUpgradeMode, 0);
        ASSERT_EQ(upgradeUi.status.size(), 2u);
        EXPECT_EQ(upgradeUi.status[0], QString::fromUtf8(c.retrying));
        EXPECT_EQ(upgradeUi.status[1], QString::fromUtf8(c.failed));
        // The boxes arrive through the message loop, so the test pumps until both are there.
        ASSERT_TRUE(PumpUntil([&] { return upgradeUi.messages.size() >= 2; }));
        EXPECT_EQ(rx.Count(WM_UPDATE_FAILED), 1);
        ASSERT_EQ(upgradeUi.messages.size(), 2u);
        EXPECT_EQ(upgradeUi.messages[0], QString::fromUtf8(c.linkError));
        EXPECT_EQ(upgradeUi.messages[1], QString::fromUtf8(c.failed));
        EXPECT_FALSE(session->IsConnected());
        devlink::SetUi(&ui);
    }
}

// An empty reply to the first output-block read closes the link and asks for a firmware update,
// and the view never goes online.
TEST_F(ConnectionSequenceTest, EmptyDataReplyClosesTheLinkAndAsksForFirmware)
{
    devsim::FrameFilter outputs;
    outputs.type = 4;
    core.AddFault({devsim::FailureMode::EmptyPayload, 1, outputs});
    session->NetSocket().SetReachable(1);
    ASSERT_TRUE(session->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return !session->IsConnected(); }));
    ASSERT_FALSE(ui.Messages().empty());
    EXPECT_EQ(ui.Messages().back(), "Please Update the Firmware!");
    EXPECT_EQ(g_bOnline, 0);
}

} // namespace
