#pragma once
// The values the records and system items may legally hold. A value outside
// them is corrupt data: the output page reports one it is given to show
// ("File Data Error!"), and a PC file that holds one is refused whole.
#include <cstdint>

#include "model/PresetImage.h"

namespace legal {

constexpr int kFreqMin = 20;           // band and crossover frequencies, Hz
constexpr int kFreqMax = 20000;
constexpr int kBandwidthMax = 295;     // bandwidth code
constexpr int kBandGainMax = 400;      // band gain code, 200 = 0 dB; a row holds code + 400
constexpr int kBandGainRowBias = 400;
constexpr int kOutLevelMax = 600;      // output level code, 600 = 0 dB
constexpr int kDelayMax = 384;         // output delay code
constexpr int kMasterVolumeMax = 75;
constexpr int kSourceMax = 6;          // music inputs 0..5, 6 none
constexpr int kAuxLayoutMax = 2;
constexpr int kWayModeMax = 1;
constexpr int kSecondSourceMax = 5;    // or kSecondSourceNone
constexpr int kSecondSourceNone = 255;
constexpr int kRoleMax = 24;           // speaker-role codes 0..24

constexpr bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Whether an image block holds settings at all. A block that no record and
// no device ever filled (an output the saving device lacked, a stored preset
// it left empty) has both crossover frequencies 0, which every filled block
// has at 20 Hz or more. Such a block is neither checked, applied nor sent.
bool OutBlockHeld(const OutBlock& out);
bool MusicBlockHeld(const MusicBlock& music);

// Every value of a filled block lies inside its legal range.
bool OutBlockInRange(const OutBlock& out);
bool MusicBlockInRange(const MusicBlock& music);

// Every filled music-input and output block of an image is in range. The
// effect and microphone blocks are not checked: the device's stored presets
// never carry them, so they are zero in a sound file.
bool ImageInRange(const PresetImage& image);
// The system items a file carries: input source, AUX layout, way mode,
// second source and master volume.
bool SystemValuesInRange(const SysInputBlock& input, const SysLevelBlock& level);
// Speaker-role codes of outputs 0 .. outputs - 1.
bool RolesInRange(const uint8_t* roles, int outputs);
// A crossover row's two frequencies.
bool XoverInRange(const uint8_t* row);

} // namespace legal
