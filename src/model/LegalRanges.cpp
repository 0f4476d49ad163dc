#include "model/LegalRanges.h"

#include <algorithm>

#include "platform/ByteOrder.h"

using platform::ReadLE16;

namespace legal {

namespace {

// Band rows of each record: the rows its equaliser loads.
constexpr int kMusicBands = 31;
constexpr int kMusicXoverRow = 32;
constexpr int kOutBands = 31;

bool FreqInRange(int hz) { return InRange(hz, kFreqMin, kFreqMax); }

// An EqBand row: frequency, gain code + 400, bandwidth code.
bool BandsInRange(const uint8_t* rows, int bands)
{
    for (int i = 0; i < bands; ++i) {
        const uint8_t* row = rows + size_t(i) * kRowSize;
        if (!FreqInRange(ReadLE16(row)) || !InRange(ReadLE16(row + 2) - kBandGainRowBias, 0, kBandGainMax)
            || !InRange(ReadLE16(row + 4), 0, kBandwidthMax))
            return false;
    }
    return true;
}

} // namespace

bool XoverInRange(const uint8_t* row) { return FreqInRange(ReadLE16(row)) && FreqInRange(ReadLE16(row + 4)); }

bool OutBlockHeld(const OutBlock& out)
{
    const uint8_t* xover = out.Row(kOutRowXover);
    return ReadLE16(xover) != 0 || ReadLE16(xover + 4) != 0;
}

bool MusicBlockHeld(const MusicBlock& music)
{
    const uint8_t* xover = music.Row(kMusicXoverRow);
    return ReadLE16(xover) != 0 || ReadLE16(xover + 4) != 0;
}

bool OutBlockInRange(const OutBlock& out)
{
    const uint8_t* basic = out.Row(kOutRowBasic);
    return BandsInRange(out.bytes, kOutBands) && XoverInRange(out.Row(kOutRowXover))
        && InRange(ReadLE16(basic + 2), 0, kOutLevelMax) && InRange(ReadLE16(basic + 4), 0, kDelayMax)
        && InRange(basic[7], 0, kRoleMax);
}

bool MusicBlockInRange(const MusicBlock& music)
{
    return BandsInRange(music.bytes, kMusicBands) && XoverInRange(music.Row(kMusicXoverRow));
}

bool ImageInRange(const PresetImage& image)
{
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
        && (InRange(input.secondSource, 0, kSecondSourceMax) || input.secondSource == kSecondSourceNone)
        && InRange(level.wMasterVolume, 0, kMasterVolumeMax);
}

bool RolesInRange(const uint8_t* roles, int outputs)
{
    const int present = std::clamp(outputs, 0, kMaxOutputs);
    return std::all_of(roles, roles + present, [](uint8_t role) { return InRange(role, 0, kRoleMax); });
}

} // namespace legal
