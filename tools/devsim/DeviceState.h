#pragma once
// Everything the simulated processor keeps: seven parameter images (slot 0 is
// the current setting, 1..6 the stored presets), the system items, the
// password, the identity and the output count. Plain data; DeviceCore guards
// it with its lock. Blocks are opaque bytes: the device never interprets rows.
#include <array>
#include <cstdint>
#include <string>

#include "DeviceLayout.h"

namespace devsim {

using Image = std::array<uint8_t, dev::kImageSize>;

struct DeviceState {
    std::array<Image, kSlots> m_images{};
    std::array<uint8_t, kSysItemBytes> m_sysInput{};
    std::array<uint8_t, kSysItemBytes> m_sysLevel{};
    std::array<uint8_t, kSysItemBytes> m_outputMap{};
    std::array<uint8_t, kSysItemBytes> m_password{};
    std::array<uint8_t, kModeTableBytes> m_modeTable{};
    std::array<uint8_t, kStatusBytes> m_status{}; // bytes 14/15 follow m_sysInput
    uint8_t m_curPreset = 0;
    std::string m_identity = kIdentity8;
    int m_outputs = 8;

    // Factory contents for the given output count and identity (kept as given).
    static DeviceState Defaults(int outputs = 8, const std::string& identity = kIdentity8);
    // Restores the factory contents of the images, SysInput, SysLevel, output
    // map, current preset and password, keeping the identity, the output
    // count, the mode table and the status lamps.
    void FactoryReset();
    // Sets the identity; a known model name also sets the output count.
    void SetIdentity(const std::string& identity);

    // Sets the password (up to 6 characters, NUL-padded; empty = 8 spaces as
    // a fresh device holds) and the password switch in SysLevel byte 7.
    void SetPassword(const std::string& password, bool protect);
    void SyncStatusSource();

    // Offset and size of a block (type 1..4, channel) in an image; false when
    // the type or channel is out of range.
    static bool BlockSpan(uint8_t type, uint8_t channel, size_t& offset, size_t& size);
};

} // namespace devsim
