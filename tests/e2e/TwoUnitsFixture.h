#pragma once
// Two used units on one USB path, one at a time: unit A (the fixture's
// `core`, eight outputs at levels 200..207 with stored presets of its own)
// and unit B (`other`, six outputs at 400..405 with its own map and volume).
// Tests pull and plug them while the program's boxes show and check that
// each unit keeps what it holds and the window shows the open one.
#include <string>

#include "MainWindowFixture.h"
#include "pages/output/OutRoute_Dlg.h"

namespace e2e {

class TwoUnitsFixture : public MainWindowFixture {
protected:
    static inline const std::string kPath = "fake-hid-1";
    static constexpr Roles kMapA{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12};
    static constexpr Roles kMapB{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0};

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        PrepareDevice(6, kMapB, kMapB, 400, 37);
        const devsim::DeviceState b = core.Snapshot();
        other.Modify([&](devsim::DeviceState& s) { s = b; });
        PrepareDevice(8, kMapA, kMapA, 200, 44);
        view->NetSocket().SetTarget("127.0.0.1", 1); // no WiFi module
    }

    // The current level of `output` as the device holds it (unscrambled when
    // its setting is locked).
    static int DeviceGain(const devsim::DeviceState& s, int output)
    {
        const bool locked = s.m_images[0][OutAt(0) + kOutLockMarkerByte] == kLockMarker;
        const uint8_t mask = locked ? dev::kDataLockMask : 0;
        const size_t at = OutAt(output) + size_t(kOutRowBasic) * kRowSize + 2;
        return (s.m_images[0][at] ^ mask) | ((s.m_images[0][at + 1] ^ mask) << 8);
    }
    // The unit kept everything it held: the current setting from the name on
    // (a connect writes the name back), the stored presets, items 2 and 5 and
    // the map.
    static void ExpectKept(const devsim::DeviceState& now, const devsim::DeviceState& before, const std::string& who)
    {
        ExpectDeviceHolds(now, before, who);
    }
    // Plugs `unit` in at the path without the program hearing of it, as a
    // unit plugged in before the program started: only the start-up connect
    // finds it.
    void PlugInUnseen(devsim::DeviceCore& unit)
    {
        bus->SetChangeCallback(nullptr);
        bus->Attach(unit, kPath);
        view->RegisterHidNotification();
    }
    // The view's start-up timer fires (its connect runs on the message it posts).
    void FireStartUpConnect()
    {
        ASSERT_TRUE(timers.Fire(*view, CHMX270View::IDT_AUTO_CONNECT)) << "the start-up timer was not running";
        testing_gui::ProcessEvents();
    }
    // Connects unit A (the simulator's WiFi module) over WiFi.
    void ConnectAOverWifi()
    {
        view->NetSocket().SetTarget("127.0.0.1", server.Port());
        view->NetSocket().SetReachable(1);
        ASSERT_TRUE(view->ConnectNet());
    }
    // The WiFi module drops the link and answers again: unit A itself, or
    // `unit` at the same address (every module has the same one). Returns
    // once the program's link has reached the unit that answers now;
    // `aAtDrop` is what unit A held when its connection ended.
    void DropWifi(devsim::DeviceCore* unit = nullptr)
    {
        if (unit && !m_otherServer)
            m_otherServer = std::make_unique<devsim::TcpServer>(*unit);
        devsim::TcpServer& answering = unit ? *m_otherServer : server;
        devsim::DeviceCore& now = unit ? *unit : core;
        const size_t connections = answering.Connections();
        const uint32_t link = view->LinkSerial();
        if (unit) {
            const uint16_t port = server.Port();
            server.Stop();
            aAtDrop = core.Snapshot();
            ASSERT_TRUE(m_otherServer->Start("127.0.0.1", port));
        } else {
            const size_t ended = server.ConnectionsEnded();
            server.DropClient();
            ASSERT_TRUE(PumpUntil([&] { return server.ConnectionsEnded() > ended; }));
            aAtDrop = core.Snapshot();
        }
        now.ClearLog();
        // The reachability probe's connection, then the link's own, which
        // reads back what tells the unit from another: unit A goes on where
        // it was, another unit is a new link, held until the view reads it
        // (at once when no box shows, so the hold itself may pass unseen).
        ASSERT_TRUE(PumpUntil([&] {
            return answering.Connections() >= connections + 2
                && (unit ? view->IsRelinkHeld() || view->LinkSerial() != link
                         : !view->IsNetReconnecting() && !now.ReceivedFrames().empty());
        })) << "the WiFi link did not come back";
    }

    // Once the boxes are answered the link is on `unit`, read and quiet,
    // and the window is free.
    bool SettledOn(const devsim::DeviceCore& unit)
    {
        if (!PumpUntil([&] {
                return view->IsConnected() && !view->IsRelinkHeld() && g_bOnline == 1 && g_bBusy == 0
                    && view->Command().GetQueueCount() == 0;
            }))
            return false;
        return LinkQuiet(unit) && PumpUntilIdle();
    }
    // Unit A's module takes no new connection; `unit` answers at its address
    // from now on. The program's connection to A goes on until it ends.
    void AnswerInsteadOfA(devsim::DeviceCore& unit)
    {
        if (!m_otherServer)
            m_otherServer = std::make_unique<devsim::TcpServer>(unit);
        server.StopListening();
        ASSERT_TRUE(m_otherServer->Start("127.0.0.1", server.Port()));
    }

    // `unit` is open over USB at the path, which the program has locked,
    // no box showed, and the window shows the unit.
    void ExpectOpenOverUsb(const devsim::DeviceCore& unit)
    {
        EXPECT_EQ(g_nConnectType, 1);
        EXPECT_EQ(devlink::HidPath().toStdString(), kPath);
        EXPECT_FALSE(view->IsDevicePathFree(QString::fromStdString(kPath)));
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        ExpectWindowShows(unit);
    }
    // The window shows `unit`'s output count and levels.
    void ExpectWindowShows(const devsim::DeviceCore& unit)
    {
        const devsim::DeviceState s = unit.Snapshot();
        EXPECT_EQ(g_nOutChannels, s.m_outputs);
        for (int o = 0; o < s.m_outputs; ++o)
            EXPECT_EQ(view->Strip(o)->LevelPos(), DeviceGain(s, o)) << "strip " << o + 1;
    }

    devsim::DeviceCore other;
    devsim::DeviceState aAtDrop;

private:
    // Serves `other` at the WiFi module's address once it answers there.
    std::unique_ptr<devsim::TcpServer> m_otherServer;
};

} // namespace e2e
