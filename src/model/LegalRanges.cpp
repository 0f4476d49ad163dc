/*
 * Judges preset images, blocks and system values against the legal table. Each check reads
 * little-endian words and bytes at fixed row offsets and stops at the first value out of range.
 * Image checks skip blocks that hold nothing, while the device-setting check requires every block
 * to be filled and in range. Band checks look only at the rows a page shows.
 */
#include "model/LegalRanges.h"

#include <algorithm>

#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "platform/ByteOrder.h"

using platform::ReadLE16;

namespace legal {

namespace {

// Band rows judged: those a page shows. The rows behind them are not.
constexpr int kMusicBands = CMusic_InData::kShownBands;
constexpr int kMusicRowBasic = CMusic_InData::kRowBasic;
constexpr int kMusicRowGate = CMusic_InData::kRowGate;
constexpr int kOutBands = CKTV_OutData::kShownBands;

bool FreqInRange(int hz) { return InRange(hz, kFreqMin, kFreqMax); }
bool SwitchInRange(int v) { return InRange(v, 0, kSwitchMax); }

// An EqBand row: frequency, gain code + 400, bandwidth code, slope, type.
bool BandsInRange(const uint8_t* rows, int bands)
{
    for (int i = 0; i < bands; ++i) {
        const uint8_t* row = rows + size_t(i) * kRowSize;
        // Row layout: bytes 0-1 frequency, 2-3 gain code plus bias, 4-5 bandwidth, 6 slope, 7
        // type. A stored gain word of 600 gives code 200, which is 0 dB; a word below 400 gives a
        // negative code and fails.
        if (!FreqInRange(ReadLE16(row)) || !InRange(ReadLE16(row + 2) - kBandGainRowBias, 0, kBandGainMax)
            || !InRange(ReadLE16(row + 4), 0, kBandwidthMax) || !InRange(row[6], 0, kSlopeMax)
            || !InRange(row[7], 0, kBandTypeMax))
            return false;
    }
    return true;
}

// Compressor and limiter rows share threshold, attack and release words.
bool DynamicsInRange(const uint8_t* row)
{
    // Bytes 0-1 threshold, 2-3 attack, 4-5 release; bytes 6-7 are not read.
    return InRange(ReadLE16(row), 0, kThresholdMax) && InRange(ReadLE16(row + 2), 0, kAttackMax)
        && InRange(ReadLE16(row + 4), 0, kReleaseMax);
}

} // namespace

bool XoverInRange(const uint8_t* row)
{
    // Two four-byte halves, each a frequency word, a type byte and a slope byte; a zero frequency
    // fails the 20 Hz minimum.
    return FreqInRange(ReadLE16(row)) && InRange(row[2], 0, kXoverTypeMax) && InRange(row[3], 0, kSlopeMax)
        && FreqInRange(ReadLE16(row + 4)) && InRange(row[6], 0, kXoverTypeMax) && InRange(row[7], 0, kSlopeMax);
}

bool OutBlockHeld(const OutBlock& out)
{
    const uint8_t* xover = out.Row(kOutRowXover);
    // Only the two crossover frequency words decide, so a block whose band rows are set but whose
    // crossover words are both zero counts as empty.
    return ReadLE16(xover) != 0 || ReadLE16(xover + 4) != 0;
}

bool MusicBlockHeld(const MusicBlock& music)
{
    // Any nonzero byte anywhere in the block counts as filled.
    return std::any_of(music.bytes, music.bytes + sizeof music.bytes, [](uint8_t b) { return b != 0; });
}

bool OutBlockInRange(const OutBlock& out)
{
    // Basic row: bytes 0, 1 and 6 are switches, word 2-3 is the level up to 600, word 4-5 the
    // delay and byte 7 the role. Only mix bytes 0..3 are judged.
    const uint8_t* basic = out.Row(kOutRowBasic);
    const uint8_t* mix = out.Row(kOutRowMix);
    const uint8_t* comp = out.Row(kOutRowCompressor);
    // Mix row bytes 6-7 and limiter row byte 6 are written by no record; mix
    // levels 5 and 6 are switches and the compressor row's mix on/off word
    // (bytes 6-7) is kept whole.
    return BandsInRange(out.bytes, kOutBands) && XoverInRange(out.Row(kOutRowXover))
        && SwitchInRange(basic[0]) && SwitchInRange(basic[1]) && InRange(ReadLE16(basic + 2), 0, kOutLevelMax)
        && InRange(ReadLE16(basic + 4), 0, kDelayMax) && SwitchInRange(basic[6]) && InRange(basic[7], 0, kRoleMax)
        && std::all_of(mix, mix + kJudgedMixLevels, [](uint8_t level) { return InRange(level, 0, kMixLevelMax); })
        && DynamicsInRange(comp)
        && DynamicsInRange(out.Row(kOutRowLimiter)) && InRange(out.bytes[kOutLinkGroupByte], 0, kLinkGroupMax);
}

bool MusicBlockInRange(const MusicBlock& music)
{
    // Basic row: byte 0 and the delay have no range; the crossover row (32)
    // and the level row (34) hold values no page sets or shows.
    const uint8_t* basic = music.Row(kMusicRowBasic);
    // Read as signed, so a word of 0x8000 or more is negative and fails the 0 minimum.
    const int gain = int16_t(ReadLE16(basic + 6));
    return BandsInRange(music.bytes, kMusicBands) && SwitchInRange(basic[1]) && SwitchInRange(basic[2])
        && SwitchInRange(basic[3]) && InRange(gain, 0, kMusicGainMax)
        && InRange(music.Row(kMusicRowGate)[0], 0, kNoiseGateMax);
}

bool ImageInRange(const PresetImage& image)
{
    // Music blocks are checked first, then outputs; an empty block passes, and the first filled
    // block that is out of range fails the image.
    for (const MusicBlock& music : image.music)
        if (MusicBlockHeld(music) && !MusicBlockInRange(music))
            return false;
    for (const OutBlock& out : image.out)
        if (OutBlockHeld(out) && !OutBlockInRange(out))
            return false;
    return true;
}

bool SystemValuesInRange(const SysInputBlock& input, const SysLevelBlock& level)
{
    return InRange(input.source, 0, kSourceMax) && InRange(input.auxLayout, 0, kAuxLayoutMax)
        && InRange(input.wayMode, 0, kWayModeMax)
        && InRange(input.advanced1, 0, kMixerLevelMax) && InRange(input.advanced2, 0, kMixerLevelMax)
        && InRange(input.advanced3, kMixerReleaseMin, kMixerReleaseMax)
        && InRange(level.wMasterVolume, 0, kMasterVolumeMax) && InRange(level.advanced4, 0, kGroupDelayMax)
        && InRange(level.advanced5, 0, kNoiseThresholdMax);
}

bool DeviceSettingInRange(const PresetImage& image, int outputs, const SysInputBlock& input,
                          const SysLevelBlock& level)
{
    // Outputs past the clamped count are never read, and a count above kMaxOutputs is cut to it.
    const int present = std::clamp(outputs, 0, kMaxOutputs);
    // Every music input must be filled as well as in range, so an all-zero block fails here even
    // though ImageInRange would pass it.
    const bool music = std::all_of(image.music, image.music + kMusicInputs, [](const MusicBlock& m) {
        return MusicBlockHeld(m) && MusicBlockInRange(m);
    });
    const bool out = std::all_of(image.out, image.out + present, [](const OutBlock& o) {
        return OutBlockHeld(o) && OutBlockInRange(o);
    });
    return music && out && SystemValuesInRange(input, level);
}

bool RolesInRange(const uint8_t* roles, int outputs)
{
    const int present = std::clamp(outputs, 0, kMaxOutputs);
    // An outputs count of zero or less passes without reading anything.
    return std::all_of(roles, roles + present, [](uint8_t role) { return InRange(role, 0, kRoleMax); });
}

} // namespace legal
