#pragma once
// The values the records and system items may legally hold. A value outside
// them is corrupt data: the output page reports one it is given to show
// ("File Data Error!"), and a PC file that holds one is refused whole.
//
// Each range is the field's legal range, widened where the program itself
// writes more than a page's control offers (the default output block's
// compressor threshold 420 against the system page's 0..360, the release 0
// of the start-up image against the pages' 50 ms), so every file the program
// writes loads again.
//
// Only what has a bound and is shown or sent as a value is judged. Never
// judged, in a file or from the device: what the program keeps whole or
// reads as zero or nonzero (an output's 16-bit mix on/off word, its mix
// levels 5 and 6, which the strips show as switches, the master switch, the
// source-mode flag), a second source the input item holds (one past the
// music inputs counts as none), bytes no record writes, the device's spares,
// and rows no page shows (band rows past the bands a page shows, the music
// inputs' crossover rows, which the scheduler never sends).
#include <cstdint>

#include "model/LinkGroupTable.h"
#include "model/PresetImage.h"

namespace legal {

// Equaliser rows (EqBand, XoverRecord).
constexpr int kFreqMin = 20;           // band and crossover frequencies, Hz
constexpr int kFreqMax = 20000;
constexpr int kBandwidthMax = 295;     // bandwidth code
constexpr int kBandGainMax = 400;      // band gain code, 200 = 0 dB; a row holds code + 400
constexpr int kBandGainRowBias = 400;
constexpr int kBandTypeMax = 2;        // band row filter type: 0 PEQ, 1 low shelf, 2 high shelf
constexpr int kXoverTypeMax = 2;       // 0 Link_Ril, 1 Bessel, 2 Butter_W
constexpr int kSlopeMax = 8;           // crossover slope 0..7 = 6..48 dB/Oct, 8 off; shelf slopes 0, 1 lie within

// Switches: on, polarity, EQ mode (0 PEQ, 1 GEQ).
constexpr int kSwitchMax = 1;

// Output rows 31..35.
constexpr int kOutLevelMax = 600;      // output level code, 600 = 0 dB
constexpr int kDelayMax = 384;         // output delay code
constexpr int kRoleMax = 24;           // speaker-role codes 0..24
constexpr int kJudgedMixLevels = 4;    // mix row bytes 0..3, the levels the mix page shows
constexpr int kMixLevelMax = 100;      // percent
constexpr int kThresholdMax = 420;     // limiter and compressor threshold code, 0 = -30 dBu
constexpr int kAttackMax = 206;        // limiter and compressor attack code
constexpr int kReleaseMax = 5000;      // limiter and compressor release, ms
constexpr int kLinkGroupMax = kLinkGroupSlots; // row 35 byte 7: 0 none, else slot + 1

// Music rows 31..34.
constexpr int kMusicGainMax = 600;     // input level code
constexpr int kNoiseGateMax = 100;     // 0 off, else code - 120 dBu

// System items a file carries.
constexpr int kMasterVolumeMax = 75;
constexpr int kSourceMax = 6;          // music inputs 0..5, 6 none
constexpr int kAuxLayoutMax = 2;
constexpr int kWayModeMax = 1;
constexpr int kSecondSourceMax = 5;    // anything else is none
constexpr int kSecondSourceNone = 255; // the code the program writes for none
constexpr int kMixerLevelMax = 120;    // advanced values 1 and 2: mixer threshold and attenuation
constexpr int kMixerReleaseMin = 2;    // advanced value 3: mixer release, s
constexpr int kMixerReleaseMax = 30;
constexpr int kGroupDelayMax = 100;    // advanced value 4: music group delay, 10 ms steps
constexpr int kNoiseThresholdMax = 100; // advanced value 5: 0 off, else code - 120 dBu

constexpr bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// Whether an image block holds settings at all. A block that no record and
// no device ever filled (an output the saving device lacked, a stored preset
// it left empty) is neither checked, applied nor sent. Such an output block
// has both crossover frequencies 0, which every filled one has at 20 Hz or
// more. Such a music block is zero throughout; a filled one has its band
// rows set (its crossover row, which nothing sends, may well be zero).
bool OutBlockHeld(const OutBlock& out);
bool MusicBlockHeld(const MusicBlock& music);

// Every value of a filled block lies inside its legal range.
bool OutBlockInRange(const OutBlock& out);
bool MusicBlockInRange(const MusicBlock& music);

// Every filled music-input and output block of an image is in range. The
// effect and microphone blocks are not checked: the device's stored presets
// never carry them, so they are zero in a sound file.
bool ImageInRange(const PresetImage& image);
// The system items a file carries: input source, AUX layout, way mode, the
// five advanced values and master volume (the second source is a music input
// or none, the mode flag and the master switch are read as zero or nonzero,
// the spare byte has no range).
bool SystemValuesInRange(const SysInputBlock& input, const SysLevelBlock& level);
// Speaker-role codes of outputs 0 .. outputs - 1.
bool RolesInRange(const uint8_t* roles, int outputs);
// A crossover row: both frequencies, types and slopes.
bool XoverInRange(const uint8_t* row);

// The device's current setting as downloaded: every music input and each of
// its `outputs` outputs holds settings inside the table, and so do the
// system values. The device fills these blocks itself, so one that holds no
// settings (a recalled preset that was never stored) is corrupt here.
bool DeviceSettingInRange(const PresetImage& image, int outputs, const SysInputBlock& input,
                          const SysLevelBlock& level);

} // namespace legal
