#pragma once
// Values that the program, its files and the device simulator must agree on.
// Defined once here; the program's globals and the simulator take them from here.
#include <cstddef>
#include <cstdint>

namespace dev {

// Frame layout: sync 6D 6D 6D EE, command, address, slot, block type, channel,
// row, link flag, zero, length (LE16), payload, XOR, end byte.
constexpr uint8_t kSync0 = 0x6D;
constexpr uint8_t kSyncLast = 0xEE;
constexpr uint8_t kEndByte = 0xAA;
constexpr size_t kFrameHeaderSize = 14;   // bytes before the payload
constexpr size_t kFrameOverhead = 16;     // header + XOR + end byte
constexpr size_t kMaxPayload = 296;       // the largest block (an output block)

constexpr uint8_t kCmdWrite = 0xA1;
constexpr uint8_t kCmdRequest = 0xA2;
constexpr uint8_t kReplyAck = 0x51;
constexpr uint8_t kReplyRetry = 0x52;
constexpr uint8_t kReplyData = 0x53;

// Row byte of a block request whose reply belongs in the slot's stored image
// (the reply carries it back); 0 makes a stored preset arrive as the current one.
constexpr uint8_t kRowRequestStored = 0x77;

// Parameter image.
constexpr size_t kImageSize = 4392;

// The obfuscation mask that locked data carries in files and frames (it hides
// values from casual reading; it is not encryption).
constexpr uint8_t kDataLockMask = 0x5A;

// USB identity of the processor's HID interface; reports are 65 bytes.
constexpr uint16_t kUsbVid = 0x0483;
constexpr uint16_t kUsbPid = 0x5750;
constexpr uint16_t kUsbVer = 0x0200;
constexpr size_t kHidReportSize = 65;

// WiFi module factory defaults.
constexpr const char* kWifiDefaultAddress = "10.10.100.254";
constexpr uint16_t kWifiDefaultPort = 8899;

// Serial link.
constexpr int kSerialBaud = 57600;

// Firmware update.
constexpr uint8_t kBootEntry0 = 0xA5;
constexpr uint8_t kBootEntry1 = 0x5A;
constexpr uint8_t kFirmwareChecksumStart = 0x00;

} // namespace dev
