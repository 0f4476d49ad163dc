#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/PresetImage.h"
#include "model/StoredPresetMerge.h"

namespace {

std::vector<int> Row(const OutBlock& block, int row) { return std::vector<int>(block.Row(row), block.Row(row) + kRowSize); }

// A six-output file's stored preset on an eight-output device that never
// stored it: outputs 7 and 8 get the output reset's block for the role each
// plays in the preset, the tweeter guard and the mix of music inputs 3 and 4
// included. A role the file gives one of its own outputs is no role there,
// and no tweeter's crossover is forced on it.
TEST(StoredPresetMergeTest, OutputsTheDeviceNeverHeldGetTheirResetBlocks)
{
    struct Case {
        std::array<uint8_t, kMaxOutputs> map;
        uint8_t role7, role8;
        std::vector<int> xover7, xover8;
    };
    const std::vector<int> guarded{0xE8, 0x03, 0, 1, 0x20, 0x4E, 0, 1}; // 1000 Hz..20 kHz, 12 dB/Oct
    const std::vector<int> open{0x14, 0x00, 0, 1, 0x20, 0x4E, 0, 1};    // 20 Hz..20 kHz
    const Case cases[] = {
        {{0x16, 0x17, 0x03, 0x09, 0x04, 0x0a, 0x01, 0x07}, 0x01, 0x07, guarded, guarded},
        // The file's output 1 plays the front-left tweeter, output 2 a woofer.
        {{0x01, 0x09, 0x03, 0x17, 0x04, 0x0a, 0x01, 0x16}, 0x00, 0x16, open, open},
    };
    const int saved = g_nOutChannels;
    g_nOutChannels = kMaxOutputs;
    for (const Case& c : cases) {
        PresetImage preset{};
        for (int k = 0; k < 6; ++k) {
            preset.out[k] = g_DefaultBands;
            preset.out[k].bytes[kOutRoleByte] = c.map[size_t(k)];
        }
        const PresetImage device{};
        EXPECT_EQ(CompleteStoredPreset(preset, 0x3F, device, kMaxOutputs, c.map.data()), 0xC0);
        EXPECT_EQ(preset.out[6].bytes[kOutRoleByte], c.role7);
        EXPECT_EQ(preset.out[7].bytes[kOutRoleByte], c.role8);
        EXPECT_EQ(Row(preset.out[6], kOutRowXover), c.xover7);
        EXPECT_EQ(Row(preset.out[7], kOutRowXover), c.xover8);
        EXPECT_EQ(Row(preset.out[6], kOutRowMix), (std::vector<int>{0, 0, 100, 0, 0, 0, 0, 0}));
        EXPECT_EQ(Row(preset.out[7], kOutRowMix), (std::vector<int>{0, 0, 0, 100, 0, 0, 0, 0}));
    }
    g_nOutChannels = saved;
}

} // namespace
