#pragma once
// A program's link half (records, scheduler, connection and batches) against
// the simulated processor: over loopback TCP and on the fake HID bus. The
// test thread plays the view's message loop through RecordingReceiver::Pump.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <thread>
#include <vector>

#include "platform/UserMessages.h"
#include "devsim/FakeHidBackend.h"
#include "devsim/TcpServer.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/SendScheduler.h"
#include "support/LinkTestSupport.h"
#include "support/PollMark.h"
#include "support/RecordingReceiver.h"
#include "support/TestTime.h"

namespace e2e {

class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        devlink::UsbDeviceLock::SetDirectoryForTesting(linktest::MakeTempDir());
        devlink::SetUi(&ui);
        InitData();
        g_bOnline = 0;
        g_bBusy = 0;
        g_nConnectType = 0;
        g_bLinkOpen = 0;
        g_bUpgradeMode = 0;
        g_bHandshakePending = 0;
        g_bFirmwareRequired = 0;
        g_bLoggedIn = 0;
        g_bFactoryResetRequest = 0;
        g_bChinese = 0;
        g_byCurPreset = 0;
        g_strDevicePassword.clear();
        g_strHidPath.clear();
        g_nOutChannels = 8;
        g_strWifiIP = "127.0.0.1";
        data = std::make_unique<CKTV_Data>();
        ASSERT_TRUE(server.Start("127.0.0.1", 0));
        bus = std::make_shared<devsim::FakeHidBackend>();
        MakeSession();
    }
    void MakeSession()
    {
        session = std::make_unique<linktest::TestSession>(bus, std::make_shared<linktest::TcpConnectProbe>());
        session->SetNotifyTarget(&rx);
        session->SetDataRoot(data.get());
        session->NetSocket().SetTarget("127.0.0.1", server.Port());
    }
    // Installs another timing table. The link's threads read the table
    // without a lock, so the session and its threads are made anew around it.
    void RestartSessionWithTiming(const devlink::LinkTiming& t)
    {
        session.reset();
        devlink::SetTiming(t);
        MakeSession();
    }
    void TearDown() override
    {
        session.reset();
        data.reset();
        devlink::SetUi(nullptr);
        devlink::UsbDeviceLock::SetDirectoryForTesting({});
        ClearLinkState();
        g_bOnline = 0;
        g_bChinese = 0;
    }

    // Hands the posted messages to the session until done() holds (the limit
    // grows with slower builds, see testtime::Factor).
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000)
    {
        return rx.Pump([this](const platform::Message& m) { session->OnLinkMessage(m); }, done, timeoutMs);
    }
    bool PumpUntilMessage(uint32_t msg, int n = 1, int timeoutMs = 5000)
    {
        return PumpUntil([&] { return rx.Count(msg) >= n; }, timeoutMs);
    }
    bool PumpUntilOnline(int timeoutMs = 5000)
    {
        return PumpUntil([] { return g_bOnline == 1; }, timeoutMs);
    }
    // Hands on every message posted so far (the late notice of an unplug or
    // of a link that has closed), so that none reaches the next step.
    bool PumpUntilHandled()
    {
        return PumpUntil([&] { return rx.AllHandled(); });
    }
    // Hands the messages on until everything edited or queued so far has
    // reached `device` (see PollMark): the wait before checking what was sent,
    // or that nothing was. The messages already posted go first, since
    // handling them can queue more (the end of a batch or a download).
    bool PumpUntilSent(const devsim::DeviceCore& device)
    {
        if (!PumpUntilHandled())
            return false;
        const linktest::PollMark mark(device);
        return PumpUntil([&] { return mark.Passed(); });
    }
    bool PumpUntilSent() { return PumpUntilSent(core); }
    // Clears `device`'s log of received frames once everything queued so far
    // has reached it (a closed link sends nothing more), so that nothing sent
    // before is counted as sent after.
    void ClearDeviceLog() { ClearDeviceLog(core); }
    void ClearDeviceLog(devsim::DeviceCore& device)
    {
        const linktest::PollMark mark(device);
        EXPECT_TRUE(PumpUntil([&] { return mark.Passed() || !session->IsConnected(); }))
            << "the link did not settle before the device's log was cleared";
        device.ClearLog();
    }

    // Each connect returns once the download is in and everything the connect
    // queued has reached the device.
    void ConnectTcp()
    {
        session->NetSocket().SetReachable(1);
        ASSERT_TRUE(session->ConnectNet());
        ASSERT_TRUE(PumpUntilOnline());
        ASSERT_TRUE(PumpUntilSent());
    }
    void ConnectUsb(devsim::DeviceCore& device, const std::string& path = "fake-hid-1")
    {
        // No WiFi module here: the poll that starts when a link closes would
        // otherwise find the simulator's TCP port and connect to it.
        session->NetSocket().SetTarget("127.0.0.1", 1);
        bus->Attach(device, path);
        ASSERT_TRUE(session->ConnectUsb(QString::fromStdString(path)));
        ASSERT_TRUE(PumpUntilOnline());
        ASSERT_TRUE(PumpUntilSent(device));
    }

    // Device frames other than the idle status poll, in arrival order.
    std::vector<devsim::Frame> Traffic(const devsim::DeviceCore& device) const
    {
        std::vector<devsim::Frame> out;
        for (const devsim::Frame& f : device.ReceivedFrames())
            if (!(f.type == 9 && f.channel == SYS_ITEM_STATUS))
                out.push_back(f);
        return out;
    }
    static std::vector<uint8_t> Bytes(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        return std::vector<uint8_t>(b, b + n);
    }

    // A further simulated device that lives as long as the fixture: the
    // transfer thread may still write to it until TearDown stops the link.
    devsim::DeviceCore& AddDevice(int outputs = 8) { return moreDevices.emplace_back(outputs); }

    linktest::ScopedTiming timing{linktest::TestTiming()};
    linktest::RecordingLinkUi ui;
    RecordingReceiver rx;
    std::list<devsim::DeviceCore> moreDevices;
    devsim::DeviceCore core;
    devsim::TcpServer server{core};
    std::shared_ptr<devsim::FakeHidBackend> bus;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<linktest::TestSession> session;
};

} // namespace e2e
