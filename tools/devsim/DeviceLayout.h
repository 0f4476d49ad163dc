#pragma once
// The simulated processor's own view of its parameter image and system items.
// Kept apart from the program's model so that the simulator checks the
// program instead of mirroring it; only the shared constants come from
// model/DeviceConstants.h.
#include <cstddef>
#include <cstdint>

#include "model/DeviceConstants.h"

namespace devsim {

constexpr uint8_t kDeviceAddress = 1;
constexpr uint8_t kRowBlockRequest = 0x77; // row byte of a block read without recall
constexpr uint8_t kBadReplyCommand = 0x54; // a command byte no reply may carry

// Block types (frame byte 7).
constexpr uint8_t kTypeMic = 1;
constexpr uint8_t kTypeEffect = 2;
constexpr uint8_t kTypeMusic = 3;
constexpr uint8_t kTypeOut = 4;
constexpr uint8_t kTypeSystem = 9;

constexpr size_t kRowBytes = 8;
constexpr int kSlots = 7; // 0 = current setting, 1..6 = stored presets

// Image layout.
constexpr size_t kNameOffset = 0;
constexpr size_t kNameBytes = 16;
constexpr size_t kNameReplyBytes = 15;
constexpr size_t kEffectOffset = 32;
constexpr size_t kEffectBytes = 152;
constexpr size_t kEffectFrameBytes = 96; // block frames carry rows 0..11 only
constexpr int kEffectRows = 19;
constexpr size_t kMicOffset = 184;
constexpr size_t kMicBytes = 112;
constexpr int kMicRows = 14;
constexpr size_t kMusicOffset = 296;
constexpr size_t kMusicBytes = 288;
constexpr int kMusicRows = 36;
constexpr int kMusicInputs = 6;
constexpr size_t kOutOffset = 2024;
constexpr size_t kOutBytes = 296;
constexpr int kOutRows = 37;
constexpr int kOutBlocks = 8;
constexpr size_t kLockMarkerOffset = kOutOffset + 288; // output 0, row 36 byte 0
static_assert(kOutOffset + kOutBlocks * kOutBytes == dev::kImageSize);

// System items (frame byte 8 of block type 9).
constexpr uint8_t kItemName = 0;
constexpr uint8_t kItemInput = 2;
constexpr uint8_t kItemStatus = 3;
constexpr uint8_t kItemIdentity = 4;
constexpr uint8_t kItemLevel = 5;
constexpr uint8_t kItemOutputMap = 6;
constexpr uint8_t kItemPassword = 32;
constexpr uint8_t kItemCurPreset = 52;
constexpr uint8_t kItemModeTable = 64;
constexpr uint8_t kItemWifiReset = 65;
constexpr uint8_t kItemFactoryReset = 96;
constexpr uint8_t kItemHandshake = 0xCC;
// Firmware update steps.
constexpr uint8_t kStepHexApply = 0x36;
constexpr uint8_t kStepLast = 0x3B;
constexpr uint8_t kStepAbort = 0xFF;
constexpr uint8_t kStepHexStart = 0x37;
constexpr uint8_t kStepHexData = 0x38;
constexpr uint8_t kStepHexEnd = 0x39;
constexpr uint8_t kStepErase = 0x3A;
constexpr uint8_t kStepDspData = 0x3B;
// The loader's memories and update frame payloads.
constexpr size_t kDspFlashBytes = 0x3FFFF;
constexpr size_t kDspDataPayload = 48; // address (LE32) and 44 bytes
constexpr size_t kDspChunkBytes = 44;
constexpr size_t kMcuStartBytes = 4;
constexpr size_t kMcuChunkBytes = 48;

constexpr size_t kSysItemBytes = 8;
constexpr size_t kStatusBytes = 16;
constexpr size_t kModeTableBytes = 66;
constexpr size_t kIdentityBytes = 11;
constexpr size_t kIdentityCompared = 10;

// SysLevel bytes the simulator itself looks at.
constexpr size_t kLevelPasswordSwitch = 7;
// SysInput bytes mirrored into the status report.
constexpr size_t kInputSource = 0;
constexpr size_t kInputSecondSource = 4;
constexpr size_t kStatusLampOffset = 6;
constexpr size_t kStatusSourceByte = 14;
constexpr size_t kStatusSecondSourceByte = 15;

constexpr const char* kIdentity8 = "MPQZ-DV2.00";
constexpr const char* kIdentity6 = "MDQZ-MV2.00";

} // namespace devsim
