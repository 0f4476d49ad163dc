#pragma once
// Helpers of the window tests that compare the simulated device's images.
#include <QByteArray>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "devsim/DeviceState.h"
#include "model/DataDefine.h"
#include "model/DeviceConstants.h"
#include "model/InitData.h"
#include "model/PresetImage.h"

namespace e2e {

using Image = devsim::Image;
using Roles = std::array<uint8_t, kMaxOutputs>;

// Bytes as hexadecimal numbers, a space between them.
inline std::string Hex(const uint8_t* bytes, size_t n)
{
    std::ostringstream out;
    out << std::hex;
    for (size_t i = 0; i < n; ++i)
        out << (i ? " " : "") << int(bytes[i]);
    return out.str();
}

// Where output `output`'s block starts in an image.
inline size_t OutAt(int output) { return kOutBlockOffset + size_t(output) * kOutBlockSize; }

// An output block as the device holds it under the data lock.
inline std::vector<uint8_t> Scrambled(const uint8_t* block)
{
    std::vector<uint8_t> out(block, block + kOutBlockSize);
    for (uint8_t& b : out)
        b ^= dev::kDataLockMask;
    return out;
}

// Where two images differ from byte `from` on, at most a few places.
inline std::string Differences(const Image& actual, const Image& expected, size_t from = 0)
{
    std::ostringstream out;
    int total = 0;
    for (size_t i = from; i < actual.size(); ++i) {
        if (actual[i] == expected[i] || ++total > 6)
            continue;
        out << " [";
        if (i >= kOutBlockOffset)
            out << "output " << (i - kOutBlockOffset) / kOutBlockSize + 1 << " byte " << (i - kOutBlockOffset) % kOutBlockSize;
        else
            out << "image byte " << i;
        out << ": 0x" << std::hex << int(actual[i]) << " not 0x" << int(expected[i]) << std::dec << "]";
    }
    if (total > 6)
        out << " and " << total - 6 << " more";
    return out.str();
}

// The device's whole state `now` holds `expected`, each difference named
// after `who`: the current setting from byte `currentFrom` on (a connect
// writes the name back as it read it), every stored preset from byte
// `storedFrom` on, items 2 and 5 and the output map.
inline void ExpectDeviceHolds(const devsim::DeviceState& now, const devsim::DeviceState& expected, const std::string& who,
                              size_t currentFrom = kImageNameSize, size_t storedFrom = 0)
{
    EXPECT_EQ(Differences(now.m_images[0], expected.m_images[0], currentFrom), "") << who << ": current setting";
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        EXPECT_EQ(Differences(now.m_images[size_t(slot)], expected.m_images[size_t(slot)], storedFrom), "")
            << who << ": stored preset " << slot;
    EXPECT_EQ(now.m_sysInput, expected.m_sysInput) << who << ": item 2";
    EXPECT_EQ(now.m_sysLevel, expected.m_sysLevel) << who << ": item 5";
    EXPECT_EQ(Hex(now.m_outputMap.data(), kMaxOutputs), Hex(expected.m_outputMap.data(), kMaxOutputs)) << who << ": map";
}

// A byte as "0x..".
inline std::string HexByte(int v)
{
    std::ostringstream out;
    out << "0x" << std::hex << v;
    return out.str();
}

// PC files as the program writes them (plain: not locked).
constexpr size_t kPresetFileTag = 1 + 15; // a single-preset file's tag, its length first
constexpr size_t kAllFileTag = 1 + 18;    // an all-presets file's
constexpr size_t kAllFileSysValues = 23;  // the all-presets file's system values, the map last

// The current image a single-preset (`all` false) or all-presets file holds.
inline Image CurrentOf(const QByteArray& file, bool all)
{
    Image image{};
    const size_t at = all ? kAllFileTag + size_t(kPresetSlots) * dev::kImageSize : kPresetFileTag;
    if (size_t(file.size()) >= at + image.size())
        std::memcpy(image.data(), file.constData() + at, image.size());
    return image;
}

// Stored preset `slot` (1-6) of an all-presets file.
inline Image StoredOf(const QByteArray& file, int slot)
{
    Image image{};
    const size_t at = kAllFileTag + size_t(slot - 1) * dev::kImageSize;
    if (size_t(file.size()) >= at + image.size())
        std::memcpy(image.data(), file.constData() + at, image.size());
    return image;
}

// An all-presets file's output map, its last bytes.
inline Roles MapOf(const QByteArray& file)
{
    Roles map{};
    if (size_t(file.size()) >= kMaxOutputs)
        std::memcpy(map.data(), file.constData() + file.size() - kMaxOutputs, kMaxOutputs);
    return map;
}

// The role bytes of an image's first `outputs` blocks; 0 for the others.
inline Roles BlockRolesOf(const Image& image, int outputs)
{
    Roles roles{};
    for (int o = 0; o < outputs; ++o)
        roles[size_t(o)] = image[OutAt(o) + kOutRoleByte];
    return roles;
}

// The block an output reset writes for output `output` (0-7) playing
// `role`: the default block with that role; outputs 2-4 and 6-8 mixing music
// input (output mod 4) + 1 alone; a tweeter (front, rear or centre) with the
// guard's crossover, high-pass 1000 Hz at 12 dB/Oct and low-pass 20 kHz.
inline std::vector<uint8_t> ResetBlock(int output, uint8_t role)
{
    std::vector<uint8_t> block(g_DefaultBands.bytes, g_DefaultBands.bytes + kOutBlockSize);
    block[kOutRoleByte] = role;
    uint8_t* mix = block.data() + size_t(kOutRowMix) * kRowSize;
    if (output % 4 != 0) {
        mix[0] = 0;
        mix[output % 4] = 100;
    }
    constexpr uint8_t kGuardedXover[kRowSize] = {0xE8, 0x03, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01};
    if (role == 0x01 || role == 0x07 || role == 0x0d || role == 0x10 || role == 0x13)
        std::memcpy(block.data() + size_t(kOutRowXover) * kRowSize, kGuardedXover, kRowSize);
    return block;
}

} // namespace e2e
