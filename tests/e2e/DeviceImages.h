#pragma once
// Helpers of the window tests that compare the simulated device's images.
#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "devsim/DeviceState.h"
#include "model/DataDefine.h"
#include "model/DeviceConstants.h"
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

} // namespace e2e
