#pragma once
// Which blocks of an image hold settings at all (legal::OutBlockHeld and
// MusicBlockHeld): a bit per music input and per output. A file load keeps
// it for each image it read, so the upload that follows sends only what the
// file held.
#include <array>
#include <cstdint>

#include "model/PresetImage.h"

struct HeldBlocks {
    uint8_t music = 0; // bit i: music input i
    uint8_t out = 0;   // bit k: output k

    // A stored preset a file holds nothing of (one its device left empty) is
    // no preset of the file: neither its blocks nor its name are applied or sent.
    bool Any() const { return music != 0 || out != 0; }
    bool operator==(const HeldBlocks&) const = default;

    static constexpr HeldBlocks All() { return {uint8_t((1u << kMusicInputs) - 1), uint8_t((1u << kMaxOutputs) - 1)}; }
};

using StoredHeldBlocks = std::array<HeldBlocks, kPresetSlots>;

constexpr StoredHeldBlocks AllStoredHeld()
{
    StoredHeldBlocks all;
    all.fill(HeldBlocks::All());
    return all;
}

HeldBlocks HeldBlocksOf(const PresetImage& image);
