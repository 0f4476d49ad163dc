#pragma once
// Two units that share most of what tells units apart: unit A (the two-unit
// fixture's eight-output unit) with named stored presets and a password of
// its own, and unit B made a copy of A with its own levels and volume, plus
// whatever a test gives it of its own.
#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "TwoUnitsFixture.h"

namespace e2e {

// `text` in a NUL-padded field of `size` bytes.
inline std::vector<uint8_t> TextField(const char* text, size_t size)
{
    std::vector<uint8_t> bytes(size, 0);
    std::memcpy(bytes.data(), text, std::min(size, std::strlen(text)));
    return bytes;
}

class UnitLikeAFixture : public TwoUnitsFixture {
protected:
    static constexpr uint16_t kVolumeB = 37;

    void SetUp() override
    {
        TwoUnitsFixture::SetUp();
        const char* names[kPresetSlots] = {"Verse", "Chorus", "Bridge", "Solo", "Outro", "Talk"};
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            core.SetImageBytes(slot, 0, TextField(names[slot - 1], kImageNameSize));
        core.SetPassword("111111", false);
    }
    // Unit B becomes an eight-output copy of A with levels 400.. and its own
    // volume, then `differ`, when given, gives it what is its own.
    void MakeBLikeA(const std::function<void(devsim::DeviceState&)>& differ = {})
    {
        const devsim::DeviceState a = core.Snapshot();
        other.Modify([&](devsim::DeviceState& s) {
            s = a;
            platform::WriteLE16(s.m_sysLevel.data(), kVolumeB);
        });
        for (int o = 0; o < kMaxOutputs; ++o)
            other.SetImageBytes(0, OutAt(o), ProgramBlock(o, 400 + o, kMapA[size_t(o)]));
        if (differ)
            other.Modify(differ);
    }
};

} // namespace e2e
