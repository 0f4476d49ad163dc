#pragma once
// What the closes that meet a role change's mute hold share: a used unit (its
// own map, levels and stored presets, stored preset 2 "Rock" current, the
// master switch on, output 3 playing from 80 Hz to 8 kHz), the frames of the
// hold, and what the device log says of output 3's crossover. A role chosen
// for output 3 holds the switch off while the map and the crossover go.
#include <QApplication>

#include <algorithm>
#include <optional>
#include <vector>

#include "CloseTerms.h"
#include "DeviceImages.h"
#include "MainWindowFixture.h"

namespace e2e {

inline constexpr Roles kMap{0x03, 0x01, 0x09, 0x07, 0x0f, 0x12, 0x16, 0x17};
inline constexpr int kOutput = 2;
inline constexpr int kNewRole = 0x13; // the centre tweeter, a role no output plays
inline constexpr int kCurrent = 2;    // the stored preset the unit plays
inline constexpr size_t kMasterOnByte = 6; // of the device's level item
inline const std::vector<uint8_t> kXoverBytes{0x50, 0x00, 0x00, 0x01, 0x40, 0x1f, 0x00, 0x01};
inline const devsim::FrameFilter kMapWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_OUTPUT_MAP};
inline const devsim::FrameFilter kLevelWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_LEVEL};
inline const devsim::FrameFilter kOutputXover{.command = 0xA1, .type = kBlockOut, .channel = kOutput,
                                             .row = kOutRowXover};

class RoleHoldFixture : public MainWindowFixture {
protected:
    // The close waits for the switch as long as the program's own close
    // does, and at least for a late refusal and the silence after it, which
    // slower builds stretch; as in the program's own table, a whole reply
    // may take longer than the silence the link waits out after a refusal.
    RoleHoldFixture()
    {
        devlink::LinkTiming t = linktest::TestTiming();
        t.closeMasterWaitMs =
            std::max({t.closeMasterWaitMs, devlink::LinkTiming{}.closeMasterWaitMs, 2 * t.netRecvTimeoutMs});
        t.netReplyLimitMs = std::max(t.netReplyLimitMs, 2 * t.netRecvTimeoutMs);
        t.usbReplyLimitMs = std::max(t.usbReplyLimitMs, 2 * t.usbReportTimeoutMs);
        devlink::SetTiming(t);
    }

    static std::vector<uint8_t> NameBytes(const char* name)
    {
        std::vector<uint8_t> bytes(devsim::kNameBytes, 0);
        CStringToFixed(reinterpret_cast<char*>(bytes.data()), int(bytes.size()), QString::fromLatin1(name));
        return bytes;
    }

    // The used unit, before the program connects.
    void PrepareUsedUnit(int outputs = 8)
    {
        PrepareDevice(outputs, kMap, kMap, 200, 52);
        core.SetImageBytes(kCurrent, devsim::kNameOffset, NameBytes("Rock"));
        for (int slot : {0, kCurrent})
            core.SetImageBytes(slot, OutAt(kOutput) + kXover, kXoverBytes);
        core.Modify([](devsim::DeviceState& s) {
            s.m_sysLevel[kMasterOnByte] = 1;
            s.m_images[0] = s.m_images[kCurrent];
            s.m_curPreset = kCurrent;
        });
    }

    // The used unit, connected over USB or WiFi, with the main window active
    // and no box shown; the unit plays its stored preset.
    void ConnectUsedUnit(bool usb)
    {
        PrepareUsedUnit();
        if (usb)
            ConnectUsb();
        else
            Connect();
        QApplication::setActiveWindow(app->MainFrame());
        ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
        ASSERT_EQ(int(g_byCurPreset), kCurrent);
    }

    // Output 3 is given the new role on the output page, and the map has
    // reached the unit: the hold turned the switch off before it. A unit
    // that refuses the map refuses every try. One that takes it answers the
    // crossover late, within the link's limit, so a close that follows
    // meets the hold however fast the machine sends the map.
    void ChangeRoleUnderTheHold(bool mapRefused)
    {
        if (mapRefused)
            core.AddFault({devsim::FailureMode::RetryAlways, -1, kMapWrite});
        else
            core.AddFault({devsim::FailureMode::ReplyDelay, 1, kOutputXover, devlink::Timing().netRecvTimeoutMs / 2});
        view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(kOutput), platform::LPARAM(kNewRole));
        testing_gui::ProcessEvents();
        ASSERT_TRUE(PumpUntil([&] { return core.CountFrames(kMapWrite) > 0; }));
    }

    // Output 3's crossover as the device log shows it: the last row the unit
    // got, whether a write of it came while the switch was on, and whether
    // the switch came back after it. The switch is followed through the level
    // writes the unit took (none where it refused item 5).
    struct XoverArrival {
        std::optional<std::vector<uint8_t>> row;
        bool withSwitchOn = false;
        bool switchBackAfter = false;
    };
    XoverArrival OutputXoverArrival(uint8_t masterBefore, bool levelWritesTaken = true)
    {
        XoverArrival arrival;
        uint8_t master = masterBefore;
        for (const devsim::Frame& f : core.ReceivedFrames()) {
            if (levelWritesTaken && kLevelWrite.Matches(f) && f.payload.size() > kMasterOnByte) {
                master = f.payload[kMasterOnByte];
                arrival.switchBackAfter = arrival.row && master == 1;
            }
            if (kOutputXover.Matches(f)) {
                arrival.withSwitchOn = arrival.withSwitchOn || master != 0;
                arrival.row = f.payload;
            }
        }
        return arrival;
    }

    // The close told the user once that the edits did not reach the unit.
    void ExpectToldNotSentOnce()
    {
        EXPECT_EQ(boxes.Count(), 1) << BoxTexts();
        if (boxes.Count() > 0) {
            EXPECT_EQ(boxes.Shown().front().text.toStdString(), kNotSentText);
        }
    }

    // `unit` with output 3's crossover row as `arrival` says it went.
    static void TakeXover(const XoverArrival& arrival, devsim::DeviceState& unit)
    {
        if (arrival.row && arrival.row->size() == kRowSize)
            std::copy(arrival.row->begin(), arrival.row->end(),
                      unit.m_images[0].begin() + std::ptrdiff_t(OutAt(kOutput) + kXover));
    }
};

} // namespace e2e
