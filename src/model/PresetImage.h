#pragma once
// The device's whole parameter set as one 4,392-byte image, its blocks of
// 8-byte rows, their frame addresses, and the system items that live outside
// the image. Everything else reaches image bytes through these names and
// helpers, never through offsets of its own.
#include <bit>
#include <cstddef>
#include <cstdint>

#include "model/DeviceConstants.h"

// Block types as they stand in byte 7 of a frame.
constexpr int kBlockMic = 1;
constexpr int kBlockEffect = 2;
constexpr int kBlockMusic = 3;
constexpr int kBlockOut = 4;
constexpr int kBlockStatusPoll = 7; // pseudo-type of the frame builders only
constexpr int kBlockSystem = 9;

constexpr int kRowSize = 8;

// Image layout.
constexpr size_t kImageNameOffset = 0;
constexpr size_t kImageNameSize = 16;        // 15 characters and a NUL
constexpr size_t kImageReservedOffset = 16;
constexpr size_t kImageReservedSize = 16;
constexpr size_t kEffectBlockOffset = 32;
constexpr size_t kEffectBlockSize = 152;
constexpr int kEffectRows = 19;
constexpr size_t kEffectFrameBytes = 96;     // a block frame carries rows 0..11 only
constexpr size_t kMicBlockOffset = 184;
constexpr size_t kMicBlockSize = 112;
constexpr int kMicRows = 14;
constexpr size_t kMusicBlockOffset = 296;
constexpr size_t kMusicBlockSize = 288;
constexpr int kMusicRows = 36;
constexpr int kMusicInputs = 6;
constexpr size_t kOutBlockOffset = 2024;
constexpr size_t kOutBlockSize = 296;
constexpr int kOutRows = 37;
constexpr int kMaxOutputs = 8;
constexpr int kPresetSlots = 6;              // stored presets 1..6

// Output rows with a fixed meaning.
constexpr int kOutRowBasic = 31;
constexpr int kOutRowXover = 32;
constexpr int kOutRowMix = 33;
constexpr int kOutRowCompressor = 34;
constexpr int kOutRowLimiter = 35;
constexpr int kOutRowName = 36;
constexpr size_t kOutRoleByte = 255;         // row 31, byte 7: the speaker role
constexpr size_t kOutLinkGroupByte = 287;    // row 35, byte 7
constexpr size_t kOutLockMarkerByte = 288;   // row 36, byte 0 (output 0's lock record)
constexpr size_t kOutLockPasswordByte = 290; // row 36, bytes 2..7
constexpr size_t kLockPasswordLen = 6;
constexpr uint8_t kLockMarker = 0x21;        // "!"
constexpr uint8_t kLockMarkerClear = 0x20;   // space
static_assert(kOutRoleByte == size_t(kOutRowBasic) * kRowSize + 7);

// Channel names are 8-byte fields; names from the device keep 13 characters.
constexpr size_t kChannelNameSize = 8;
constexpr size_t kDeviceNameChars = 13;

// System items (block type 9): the item number stands in the channel byte.
constexpr int SYS_ITEM_NAME = 0;
constexpr int SYS_ITEM_INPUT = 2;
constexpr int SYS_ITEM_STATUS = 3;
constexpr int SYS_ITEM_IDENTITY = 4;
constexpr int SYS_ITEM_LEVEL = 5;
constexpr int SYS_ITEM_OUTPUT_MAP = 6;
constexpr int SYS_ITEM_PASSWORD = 32;
constexpr int SYS_ITEM_CUR_PRESET = 52;
constexpr int SYS_ITEM_MODE_TABLE = 64;
constexpr int SYS_ITEM_WIFI_RESET = 65;
constexpr int SYS_ITEM_FACTORY_RESET = 96;
constexpr int SYS_ITEM_HANDSHAKE = 0xCC;

constexpr size_t kModeTableSize = 66;
constexpr size_t kIdentitySize = 11;
constexpr size_t kDevStatusSize = 16;
constexpr size_t kDevicePasswordField = 8;   // item 32's payload

// A block is a run of 8-byte rows. Row() returns nullptr for a row the block
// does not have, so an index taken from data can never reach past the block.
template <size_t Size>
struct RowBlock {
    static constexpr size_t kSize = Size;
    static constexpr int kRows = int(Size / kRowSize);
    uint8_t bytes[Size];

    uint8_t* Row(int r) { return (r >= 0 && r < kRows) ? bytes + size_t(r) * kRowSize : nullptr; }
    const uint8_t* Row(int r) const { return (r >= 0 && r < kRows) ? bytes + size_t(r) * kRowSize : nullptr; }
};

using EffectBlock = RowBlock<kEffectBlockSize>;
using MicBlock = RowBlock<kMicBlockSize>;
using MusicBlock = RowBlock<kMusicBlockSize>;
using OutBlock = RowBlock<kOutBlockSize>;

struct PresetImage {
    uint8_t name[kImageNameSize];
    uint8_t reserved[kImageReservedSize];
    EffectBlock effect;
    MicBlock mic;
    MusicBlock music[kMusicInputs];
    OutBlock out[kMaxOutputs];

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

static_assert(sizeof(PresetImage) == dev::kImageSize);
static_assert(offsetof(PresetImage, effect) == kEffectBlockOffset);
static_assert(offsetof(PresetImage, mic) == kMicBlockOffset);
static_assert(offsetof(PresetImage, music) == kMusicBlockOffset);
static_assert(offsetof(PresetImage, out) == kOutBlockOffset);
static_assert(kEffectRows == EffectBlock::kRows && kMicRows == MicBlock::kRows);
static_assert(kMusicRows == MusicBlock::kRows && kOutRows == OutBlock::kRows);

// Item 2's payload.
struct SysInputBlock {
    uint8_t source;        // 0..5 the music inputs in image order, 6 off
    uint8_t auxLayout;     // 0..2
    uint8_t pageLayout;    // 0..3
    uint8_t wayMode;       // 0 one-way, 1 two-way
    uint8_t secondSource;  // 0..5, 255 none
    uint8_t advanced1;
    uint8_t advanced2;
    uint8_t advanced3;
};

// Item 5's payload. The device is little-endian; so is every host we build for.
static_assert(std::endian::native == std::endian::little);
struct SysLevelBlock {
    uint16_t wMasterVolume;
    uint8_t advanced4;
    uint8_t advanced5;
    uint8_t modeFlag;       // enables advanced value 1; a manual source choice clears it
    uint8_t spare;
    uint8_t byMasterOn;
    uint8_t passwordSwitch; // nonzero while the device asks for a password
};
static_assert(sizeof(SysInputBlock) == 8 && sizeof(SysLevelBlock) == 8);

// Start values of the two system blocks (InitData copies them).
constexpr SysInputBlock kSysInputStart{1, 0, 3, 0, 255, 0, 0, 2};
constexpr SysLevelBlock kSysLevelStart{60, 0, 0, 0, 0, 1, 0};

// The live image (slot 0) and the six stored presets (slots 1..6).
extern PresetImage g_CurrentImage;
extern PresetImage g_PresetImages[kPresetSlots];

// System items outside the image.
extern SysInputBlock g_SysInput;
extern SysLevelBlock g_SysLevel;
// The master volume, the master switch and the password switch under the
// names the pages use; they are bytes 0..1, 6 and 7 of g_SysLevel, so item 5
// always carries them.
extern uint16_t& g_wMasterVolume;
extern uint8_t& g_byMasterOn;
extern uint8_t& g_byPasswordOn;
extern uint8_t g_byOutputMap[kMaxOutputs];
extern uint8_t g_byCurPreset;
extern uint8_t g_byModeTable[kModeTableSize];
extern char g_szDevIdentity[kIdentitySize + 1];  // NUL-terminated copy of the 11 bytes
extern int g_nDevStatus[kDevStatusSize];

// Copies of the two system items taken under the model lock, for readers on
// the window thread: the transfer thread rewrites the items when the device
// reports them.
SysInputBlock SysInputNow();
SysLevelBlock SysLevelNow();

// Image of a slot: 0 the current settings, 1..6 a stored preset; nullptr otherwise.
PresetImage* ImageForSlot(int slot);

// Offset in the image of a block (block types 1..4), or -1 when the type or
// channel does not exist. The effect and microphone blocks take any channel.
long BlockOffset(int blockType, int channel);
// Size of a block of that type, 0 for other types.
size_t BlockSize(int blockType);
// A block / one row of it inside an image; nullptr when any index is out of range.
uint8_t* BlockPtr(PresetImage& image, int blockType, int channel);
const uint8_t* BlockPtr(const PresetImage& image, int blockType, int channel);
uint8_t* RowPtr(PresetImage& image, int blockType, int channel, int row);
const uint8_t* RowPtr(const PresetImage& image, int blockType, int channel, int row);
