/*
 * Defines the live image, the six stored presets and the system items outside the image, and turns
 * a slot, block type, channel and row into a pointer to image bytes. BlockPtr and RowPtr build on
 * BlockOffset and BlockSize, so an unknown type, a channel outside the layout or a row past the
 * block's end gives nullptr. SysInputNow and SysLevelNow copy a system item whole while holding
 * g_csSend.
 */
#include "model/PresetImage.h"

#include "model/RecordCommon.h"
#include "model/SendDataQueue.h"

PresetImage g_CurrentImage{};
PresetImage g_PresetImages[kPresetSlots]{};

SysInputBlock g_SysInput{};
SysLevelBlock g_SysLevel{};
uint16_t& g_wMasterVolume = g_SysLevel.wMasterVolume;
uint8_t& g_byMasterOn = g_SysLevel.byMasterOn;
uint8_t& g_byPasswordOn = g_SysLevel.passwordSwitch;
uint8_t g_byOutputMap[kMaxOutputs]{};
uint8_t g_byCurPreset = 0;
uint8_t g_byModeTable[kModeTableSize]{};
char g_szDevIdentity[kIdentitySize + 1]{};
int g_nDevStatus[kDevStatusSize]{};

SysInputBlock SysInputNow()
{
    ModelLock lock(g_csSend);
    return g_SysInput;
}

SysLevelBlock SysLevelNow()
{
    ModelLock lock(g_csSend);
    return g_SysLevel;
}

// Slot 3, for example, gives g_PresetImages[2], while a negative slot or one above 6 gives
// nullptr.
PresetImage* ImageForSlot(int slot)
{
    if (slot == 0)
        return &g_CurrentImage;
    if (slot >= 1 && slot <= kPresetSlots)
        return &g_PresetImages[slot - 1];
    return nullptr;
}

long BlockOffset(int blockType, int channel)
{
    switch (blockType) {
    case kBlockMic:
        return long(kMicBlockOffset);
    case kBlockEffect:
        return long(kEffectBlockOffset);
    case kBlockMusic:
        // Music channel 2 starts at 296 + 288 × 2 = 872.
        if (channel < 0 || channel >= kMusicInputs)
            return -1;
        return long(kMusicBlockOffset + kMusicBlockSize * size_t(channel));
    case kBlockOut:
        if (channel < 0 || channel >= kMaxOutputs)
            return -1;
        // Output channel 7 starts at 2024 + 296 × 7 = 4096, and its 296 bytes end at 4392, the
        // image's end.
        return long(kOutBlockOffset + kOutBlockSize * size_t(channel));
    default:
        return -1;
    }
}

size_t BlockSize(int blockType)
{
    switch (blockType) {
    case kBlockMic:
        return kMicBlockSize;
    case kBlockEffect:
        return kEffectBlockSize;
    case kBlockMusic:
        return kMusicBlockSize;
    case kBlockOut:
        return kOutBlockSize;
    default:
        return 0;
    }
}

const uint8_t* BlockPtr(const PresetImage& image, int blockType, int channel)
{
    const long offset = BlockOffset(blockType, channel);
    return offset < 0 ? nullptr : image.Bytes() + offset;
}

uint8_t* BlockPtr(PresetImage& image, int blockType, int channel)
{
    // The non-const overloads reuse the const one, and the cast only gives back the mutability the
    // caller's image already had.
    return const_cast<uint8_t*>(BlockPtr(static_cast<const PresetImage&>(image), blockType, channel));
}

const uint8_t* RowPtr(const PresetImage& image, int blockType, int channel, int row)
{
    const uint8_t* block = BlockPtr(image, blockType, channel);
    // Checking row × 8 against the type's size bounds the row per block. A music block's 288 bytes
    // allow rows 0..35, so row 36 gives nullptr. An unknown type fails earlier because its offset
    // is -1.
    if (!block || row < 0 || size_t(row) * kRowSize >= BlockSize(blockType))
        return nullptr;
    return block + size_t(row) * kRowSize;
}

uint8_t* RowPtr(PresetImage& image, int blockType, int channel, int row)
{
    return const_cast<uint8_t*>(RowPtr(static_cast<const PresetImage&>(image), blockType, channel, row));
}
