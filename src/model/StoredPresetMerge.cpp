/*
 * Fills the outputs that a stored preset file lacks with the device's output blocks, keeping the
 * lock encoding and one role per output. Lock state is read from output 0's marker byte, and
 * FlipOutputLock both encodes and decodes a block. CompleteStoredPreset decodes each device block,
 * settles its role, encodes it in the preset's lock state and reports which outputs differ from
 * the device.
 */
#include "model/StoredPresetMerge.h"

#include <algorithm>
#include <cstring>

#include "model/InitData.h"
#include "model/LegalRanges.h"

namespace {

// Only outputs below present whose bit is set in the file's mask are checked.
bool RoleTakenBy(uint8_t role, const PresetImage& plain, uint8_t outputs, int present)
{
    for (int j = 0; j < present; ++j)
        if ((outputs & (1u << j)) && plain.out[j].bytes[kOutRoleByte] == role)
            return true;
    return false;
}

} // namespace

bool StoredOutputsLocked(const PresetImage& image) { return image.out[0].bytes[kOutLockMarkerByte] == kLockMarker; }

// XOR with the same mask undoes itself, so one call locks a block and a second unlocks it. Output
// 0's marker byte is skipped so StoredOutputsLocked can still read it.
void FlipOutputLock(OutBlock& block, int output)
{
    for (size_t i = 0; i < kOutBlockSize; ++i)
        if (output != 0 || i != kOutLockMarkerByte)
            block.bytes[i] ^= dev::kDataLockMask;
}

PresetImage PlainOutputsCopy(const PresetImage& image)
{
    PresetImage plain = image;
    if (!StoredOutputsLocked(image))
        return plain;
    // Only blocks accepted by legal::OutBlockHeld are decoded; the others are copied as they are.
    for (int k = 0; k < kMaxOutputs; ++k)
        if (legal::OutBlockHeld(plain.out[k]))
            FlipOutputLock(plain.out[k], k);
    return plain;
}

uint8_t CompleteStoredPreset(PresetImage& preset, uint8_t fileOutputs, const PresetImage& device, int outputs,
                             const uint8_t* mapRoles)
{
    const int present = std::clamp(outputs, 0, kMaxOutputs);
    // The preset's lock state is output 0's, the file's when it held that block.
    const bool locked = StoredOutputsLocked((fileOutputs & 1u) ? preset : device);
    const bool deviceLocked = StoredOutputsLocked(device);
    const PresetImage filePlain = PlainOutputsCopy(preset);
    uint8_t changed = 0;
    for (int k = 0; k < present; ++k) {
        if (fileOutputs & (1u << k))
            continue;
        OutBlock block = device.out[k];
        const bool held = legal::OutBlockHeld(block);
        if (held && deviceLocked)
            FlipOutputLock(block, k);
        // The role comes from a held block's own role byte, otherwise from mapRoles[k], or is 0
        // without a map.
        uint8_t role = held ? block.bytes[kOutRoleByte] : mapRoles ? mapRoles[k] : uint8_t(0);
        // One role per output: the file's outputs keep theirs.
        if (role != 0 && RoleTakenBy(role, filePlain, fileOutputs, present))
            role = 0;
        // An output the device held nothing for gets its reset block, for
        // the role it plays in this preset.
        if (held)
            block.bytes[kOutRoleByte] = role;
        else
            block = ResetOutputBlock(k, role);
        if (locked)
            FlipOutputLock(block, k);
        preset.out[k] = block;
        // Compared with the device's stored bytes, which stay encoded when the device is locked.
        // Example: present 4 with fileOutputs 0b0101 fills only outputs 1 and 3, and sets bit 1 or
        // bit 3 in the result when that block differs.
        if (std::memcmp(block.bytes, device.out[k].bytes, kOutBlockSize) != 0)
            changed |= uint8_t(1u << k);
    }
    return changed;
}
