#pragma once
// Builders of every frame the program sends: write a row, a block or a system
// item, request a block or a system item. Each builds its frame in storage of
// its own, so the user-interface thread and the transfer thread may build at
// the same time. A builder returns nullptr for an address that does not exist
// (block type, channel, row, slot or item out of range).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "model/SendData.h"
#include "model/PresetImage.h"

constexpr uint8_t kRowRequestStored = dev::kRowRequestStored;

// Writes bytes 0..13 of a frame: sync, command, address (g_nDevAddr), slot,
// block type, channel or item, row, link flag, 0, payload length.
void WriteFrameHeader(uint8_t* buffer, uint8_t command, int slot, int blockType, int channel, int row,
                      int linkFlag, size_t payloadLen);
// Closes a frame whose header and payload are in place: the XOR of bytes
// 4 .. length - 3 into byte length - 2, and the end byte. Returns the checksum.
uint8_t FinishFrame(uint8_t* buffer, size_t length);
// A complete frame around a payload (the firmware packetisers use it too).
std::unique_ptr<CSendData> BuildFrame(uint8_t command, int slot, int blockType, int channel, int row,
                                      int linkFlag, const uint8_t* payload, size_t payloadLen);

// One row of the current settings (slot 0). Block type 7 builds the status
// poll instead (a request for system item 3 with a zero payload).
std::unique_ptr<CSendData> BuildParamFrame(int blockType, int channel, int row);
// A whole block: of g_CurrentImage when fromCurrent is nonzero, else of the
// stored preset `slot` (1..6). The effect block carries its first 96 bytes.
std::unique_ptr<CSendData> BuildBlockFrame(int slot, int blockType, int channel, int fromCurrent, int fifth = 1);
// Request for one block (types 3 and 4). Row byte 0 when recall and slot are
// both nonzero (the stored preset comes back as the current settings), else 0x77.
std::unique_ptr<CSendData> BuildRequestFrame(int slot, int blockType, int channel, int recall, int fifth = 1);
// Request for a system item; the address argument is ignored (g_nDevAddr is sent).
std::unique_ptr<CSendData> BuildSysRequestFrame(int item, int slot, int address = 0);
// Write of system item 0, 2, 5, 6, 32, 52, 64, 65 or 96; slot selects the
// image whose name item 0 carries.
std::unique_ptr<CSendData> BuildSysFrame(int item, int slot);

// 1 when output `channel` is in a nonzero link group shared by another
// output below g_nOutChannels.
int IsChannelLinked(int channel);

// Receive status of the firmware file loader; the loader clears it before it
// reads an update file.
struct RxStatusRecord {
    uint8_t bytes[16];
};
extern RxStatusRecord g_RxStatus;
void ClearRxStatus();
