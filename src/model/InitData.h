#pragma once
// Start values of the parameter images, the system items and the model's
// shared state, the band-frequency tables the equaliser builders use, and
// the default output block used to reset outputs.
#include <cstdint>

#include "model/KTVEQ.h"
#include "model/PresetImage.h"

constexpr int kOutBands = 31;
constexpr int kInBandFreqCount = 24;
constexpr int kEffectBands = 3;

// Band frequencies in Hz: outputs, inputs (microphone and music inputs) and the effect block.
extern const int g_nOutBandFreq[kOutBands];
extern const int g_nInBandFreq[kInBandFreqCount];
extern const int g_nEffectBandFreq[kEffectBands];

// A complete default output block: flat bands at the output band
// frequencies, output on at 0 dB, role 1, 20 Hz..20 kHz 12 dB/Oct crossovers,
// mix level 1 at 100, compressor and limiter 420/56/500, blank name. Written
// only as ResetOutputBlock makes it into an output's own.
extern const OutBlock g_DefaultBands;

// The band row that the start-up image carries: 1000 Hz, 0 dB, PEQ.
extern const uint8_t g_DefaultBandRow[kRowSize];

// System items read after connecting, in this order.
constexpr int kSysReadCount = 6;
extern int g_nSysReadList[kSysReadCount];

// Fills the images, the system items and the shared state with their start
// values. Called once at start-up, before any record or thread exists.
void InitData();

// Keeps tweeter outputs from playing low frequencies: on every present output
// in `outputs` whose role in the role map is a tweeter, a high-pass below
// 1000 Hz moves to 1000 Hz (and a low-pass below it opens to 20000 Hz), and a
// high-pass that is off becomes 12 dB/Oct. Works on row 32 of an image; a
// block that holds no settings is left as it is. Returns the outputs changed.
uint8_t FixTweeterCrossover(PresetImage& image = g_CurrentImage, uint8_t outputs = 0xFF);
// The same rule on one block whose output plays `role`; returns whether the
// block changed.
bool GuardTweeterBlock(OutBlock& block, int role);
// The same rule on a tweeter's crossover; returns whether it changed.
bool GuardTweeterXover(XoverRecord& xover);

// The block an output reset gives output `output` (0..7) playing `role`:
// the default block with that role, output i mixing music input (i mod 4) + 1
// alone where i mod 4 is not 0, and the tweeter rule above. Every default
// block the program writes, in the current setting, a stored preset or a
// file, is this one.
OutBlock ResetOutputBlock(int output, uint8_t role);

// The current image's blocks of the present outputs become their reset
// blocks, each with the role the map gives its output. The caller reloads
// the records.
void ResetOutputBlocksToDefaults();

// After corrupt device data: each music block of the current image that holds
// no settings or a value outside the table of legal ranges becomes the
// default music block (flat bands as at start-up, on at 0 dB, polarity +,
// 20 Hz..20 kHz 12 dB/Oct crossovers, noise gate off); its name stays. The
// caller reloads the records.
void ResetIllegalMusicBlocks();

// Each system value outside its legal range takes its start value; the
// others stay. Returns whether any changed.
bool ResetIllegalSystemValues();
