/*
 * Defines the band frequency tables and default rows, and the routines that put the current image
 * and program-wide state into their start values or bring parts of it back into legal range. Every
 * routine here that changes g_CurrentImage or the system blocks holds g_csSend for the whole
 * change. GuardTweeterBlock, GuardTweeterXover and ResetOutputBlock take no lock and work only on
 * the block they are given. Output loops stop at g_nOutChannels clamped to 0..kMaxOutputs.
 */
#include "model/InitData.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "model/SendDataQueue.h"
#include "model/Globals.h"
#include "model/SpeakerRoles.h"
#include "model/LegalRanges.h"
#include "model/Music_InData.h"
#include "platform/ByteOrder.h"

// constexpr: the default output block below is built from it at compile time.
constexpr int g_nOutBandFreq[kOutBands] = {31,   65,   125,  250,  500,  1000, 2000, 4000,  8000,  16000, 200,
                                       250,  315,  400,  500,  630,  800,  1000, 1250,  1600,  2000,  2500,
                                       3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
const int g_nInBandFreq[kInBandFreqCount] = {20,   32,   53,   87,   143,   235,   386, 632,
                                             1035, 1696, 2778, 4551, 7455,  12210, 20000, 40,
                                             80,   160,  317,  632,  1261,  2515,  5018, 10000};
const int g_nEffectBandFreq[kEffectBands] = {100, 1000, 10000};

// Frequency 0x03E8 = 1000 and gain 0x0258 = 600 (0 dB), both low byte first as MakeDefaultBands
// writes them; every other byte is zero.
const uint8_t g_DefaultBandRow[kRowSize] = {0xE8, 0x03, 0x58, 0x02, 0x00, 0x00, 0x00, 0x00};

int g_nSysReadList[kSysReadCount]{};

namespace {

// Each band row gets its frequency from g_nOutBandFreq low byte first. For example, 16000 = 0x3E80
// is stored as 0x80, 0x3E. Each row also gets 0 dB gain and bandwidth code 52, and its other bytes
// stay zero.
constexpr OutBlock MakeDefaultBands()
{
    OutBlock block{};
    for (int r = 0; r < kOutBands; ++r) {
        uint8_t* row = block.bytes + r * kRowSize;
        const int freq = g_nOutBandFreq[r];
        row[0] = uint8_t(freq & 0xFF);
        row[1] = uint8_t(freq >> 8);
        row[2] = 0x58; // gain 600: 0 dB
        row[3] = 0x02;
        row[4] = 52;   // bandwidth code 52 (Q 2.515)
    }
    const uint8_t tail[6][kRowSize] = {
        {0x01, 0x00, 0x58, 0x02, 0x00, 0x00, 0x00, 0x01}, // on, pol+, 0 dB, no delay, PEQ, role 1
        {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01}, // HPF 20 Hz, LPF 20000 Hz, 12 dB/Oct
        {0x64, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, // mix level 1 = 100
        {0xA4, 0x01, 0x38, 0x00, 0xF4, 0x01, 0x00, 0x00}, // compressor 420/56/500
        {0xA4, 0x01, 0x38, 0x00, 0xF4, 0x01, 0x00, 0x00}, // limiter 420/56/500, link group 0
        {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x00}, // blank name
    };
    // The six tail rows go to the six rows starting at kOutRowBasic, in the order of the table's
    // comments.
    for (int t = 0; t < 6; ++t)
        for (int b = 0; b < kRowSize; ++b)
            block.bytes[(kOutRowBasic + t) * kRowSize + b] = tail[t][b];
    return block;
}

// Both ends are inclusive: Zero(row, 4, 7) clears four bytes.
void Zero(uint8_t* row, int from, int to)
{
    for (int b = from; b <= to; ++b)
        row[b] = 0;
}

void DefaultBandRows(uint8_t* block, int rows)
{
    for (int r = 0; r < rows; ++r)
        std::memcpy(block + r * kRowSize, g_DefaultBandRow, kRowSize);
}

// The clamp keeps loops inside the image's arrays: a negative count runs no iterations and a count
// above kMaxOutputs stops at kMaxOutputs.
int PresentOutputs() { return std::clamp(g_nOutChannels, 0, kMaxOutputs); }

constexpr int kMusicRowBasic = CMusic_InData::kRowBasic;
constexpr int kMusicRowXover = CMusic_InData::kRowXover;
constexpr int kMusicRowName = CMusic_InData::kRowName;

// Band rows 0..30 take the default row; only the basic and crossover rows are set besides, so
// every other row, the name row included, stays zero.
MusicBlock MakeDefaultMusicBlock()
{
    MusicBlock block{};
    DefaultBandRows(block.bytes, 31);
    const uint8_t basic[kRowSize] = {0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x58, 0x02}; // GEQ, on, 0 dB
    const uint8_t xover[kRowSize] = {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01}; // 20 Hz..20 kHz, 12 dB/Oct
    std::memcpy(block.Row(kMusicRowBasic), basic, kRowSize);
    std::memcpy(block.Row(kMusicRowXover), xover, kRowSize);
    return block;
}

// Puts back the start value of one field when the field alone, among start
// values, lies outside the table.
template <typename Block, typename Field, typename Legal>
bool ResetField(Block& current, const Block& start, Field Block::*field, const Legal& legalWith)
{
    // Each field is judged alone, with every other field at its start value. The field is put back
    // only when that probe is illegal, and the return value tells whether it was put back.
    Block probe = start;
    probe.*field = current.*field;
    if (legalWith(probe))
        return false;
    current.*field = start.*field;
    return true;
}

} // namespace

const OutBlock g_DefaultBands = MakeDefaultBands();

// Only selected bytes of the listed rows are set; other bytes of those rows are left as they were.
void InitData()
{
    std::lock_guard lock(g_csSend);
    PresetImage& img = g_CurrentImage;

    for (MusicBlock& music : img.music) {
        music.Row(31)[0] = 0;
        music.Row(31)[2] = 1;
        Zero(music.Row(33), 1, 7);
        Zero(music.Row(34), 4, 7);
        DefaultBandRows(music.bytes, 31);
    }

    Zero(img.mic.Row(11), 1, 7);
    Zero(img.mic.Row(12), 4, 7);
    DefaultBandRows(img.mic.bytes, 9);

    // Only present outputs are reset; blocks of absent outputs keep their bytes.
    for (int i = 0; i < PresentOutputs(); ++i) {
        OutBlock& out = img.out[i];
        out.Row(kOutRowBasic)[6] = 0;
        // The first six mix bytes go to 100, then bytes 6 and 7 are cleared.
        std::fill_n(out.Row(kOutRowMix), 6, uint8_t(100));
        Zero(out.Row(kOutRowMix), 6, 7);
        Zero(out.Row(kOutRowCompressor), 0, 5);
        Zero(out.Row(kOutRowLimiter), 6, 7);
        Zero(out.Row(kOutRowName), 0, 1);
        DefaultBandRows(out.bytes, 9);
    }

    uint8_t* fx16 = img.effect.Row(16);
    fx16[2] = fx16[4] = fx16[5] = fx16[7] = 0;
    uint8_t* fx17 = img.effect.Row(17);
    fx17[4] = fx17[5] = fx17[6] = 0;
    DefaultBandRows(img.effect.bytes, 8);

    // Each stored preset's name becomes spaces with a terminating zero in its last byte.
    for (PresetImage& stored : g_PresetImages) {
        std::memset(stored.name, ' ', kImageNameSize - 1);
        stored.name[kImageNameSize - 1] = 0;
    }

    std::memset(g_byModeTable, 0, sizeof g_byModeTable);
    g_SysInput = kSysInputStart;
    g_SysLevel = kSysLevelStart;

    // Page 1 is the output page.
    g_nCurPage = 1;
    g_nCurOutput = 0;
    g_nCurInput = 0;
    g_nAuxLayout = 0;

    std::fill(std::begin(g_nDevStatus), std::end(g_nDevStatus), 0);
    const int readList[kSysReadCount] = {SYS_ITEM_NAME,  SYS_ITEM_CUR_PRESET, SYS_ITEM_INPUT,
                                         SYS_ITEM_LEVEL, SYS_ITEM_OUTPUT_MAP, SYS_ITEM_IDENTITY};
    std::copy(std::begin(readList), std::end(readList), g_nSysReadList);

    ResetRoleState();
    // SetOutputRole runs before the copy, so g_byRoleStateCopy holds the new roles; the output map
    // receives the same role list. Classification and refresh run only after both are in place.
    const uint8_t roles[kMaxOutputs] = {3, 9, 4, 10, 15, 18, 22, 23};
    for (int i = 0; i < kMaxOutputs; ++i)
        SetOutputRole(i, roles[i]);
    std::memcpy(g_byRoleStateCopy, g_byRoleState, sizeof g_byRoleState);
    std::memcpy(g_byOutputMap, roles, sizeof roles);
    ClassifyChannelRoles();
    RefreshRoleState();

    for (LinkPair& pair : g_OrderedLinkPairs)
        pair.used = 0;
    g_bLinkOn = 0;
    g_bMapLocked = 1;

    ClearLinkState();
    // The source matrix is filled here, after which its lookups give real answers.
    InitSourceMatrix(g_SourceMatrix);
    ResetCopyState(g_CopyState);
    std::fill(std::begin(g_bCurveOverlay), std::end(g_bCurveOverlay), 0);
}

// outputs is a bit mask of the blocks to check, and the result is the mask of those the guard
// changed. For example, a mask of 0b101 where only output 2 changed returns 0b100. Bits at or
// above the present-output count are ignored.
uint8_t FixTweeterCrossover(PresetImage& image, uint8_t outputs)
{
    std::lock_guard lock(g_csSend);
    uint8_t changed = 0;
    for (int i = 0; i < PresentOutputs(); ++i)
        if ((outputs & (1u << i)) && GuardTweeterBlock(image.out[i], OutputRole(i)))
            changed |= uint8_t(1u << i);
    return changed;
}

bool GuardTweeterBlock(OutBlock& block, int role)
{
    // Non-tweeter roles and blocks that hold no settings are left untouched and report no change.
    if (!IsTweeterRole(role) || !legal::OutBlockHeld(block))
        return false;
    uint8_t* row = block.Row(kOutRowXover);
    XoverRecord xover = XoverRecord::FromRow(row);
    if (!GuardTweeterXover(xover))
        return false;
    // The record is written back to the crossover row only when the guard changed it.
    std::memcpy(row, &xover, sizeof xover);
    return true;
}

bool GuardTweeterXover(XoverRecord& xover)
{
    constexpr uint8_t kSlopeOff = 8;
    const XoverRecord before = xover;
    // The frequencies are read as signed, as the device's rows hold them.
    if (int16_t(xover.wHpfFreq) < kTweeterLowestHpf) {
        xover.wHpfFreq = uint16_t(kTweeterLowestHpf);
        // A low-pass also below the floor would sit under the new high-pass, so it is set to 20000
        // instead.
        if (int16_t(xover.wLpfFreq) < kTweeterLowestHpf)
            xover.wLpfFreq = 20000;
    }
    if (xover.byHpfSlope == kSlopeOff)
        xover.byHpfSlope = 1;
    // The result is true when any byte of the record differs from its value on entry.
    return std::memcmp(&before, &xover, sizeof xover) != 0;
}

OutBlock ResetOutputBlock(int output, uint8_t role)
{
    OutBlock block = g_DefaultBands;
    block.bytes[kOutRoleByte] = role;
    // Outputs 1-3 and 5-7 take music input (i mod 4) alone.
    if (output % 4 != 0) {
        uint8_t* mix = block.Row(kOutRowMix);
        mix[0] = 0;
        mix[output % 4] = 100;
    }
    // The guard changes the block only for a tweeter role and a block that counts as held.
    GuardTweeterBlock(block, role);
    return block;
}

void ResetOutputBlocksToDefaults()
{
    std::lock_guard lock(g_csSend);
    // Each output keeps playing the role the map gives it.
    for (int i = 0; i < PresentOutputs(); ++i)
        g_CurrentImage.out[i] = ResetOutputBlock(i, uint8_t(OutputRole(i)));
}

void ResetIllegalMusicBlocks()
{
    std::lock_guard lock(g_csSend);
    // Built once, on the first call.
    static const MusicBlock defaults = MakeDefaultMusicBlock();
    for (MusicBlock& music : g_CurrentImage.music) {
        // Blocks that are both held and in range stay as they are. A block that holds no settings
        // is replaced as well, but keeps its name row.
        if (legal::MusicBlockHeld(music) && legal::MusicBlockInRange(music))
            continue;
        uint8_t name[kRowSize];
        std::memcpy(name, music.Row(kMusicRowName), kRowSize);
        music = defaults;
        std::memcpy(music.Row(kMusicRowName), name, kRowSize);
    }
}

bool ResetIllegalSystemValues()
{
    std::lock_guard lock(g_csSend);
    const auto inputLegal = [](const SysInputBlock& input) {
        return legal::SystemValuesInRange(input, kSysLevelStart);
    };
    const auto levelLegal = [](const SysLevelBlock& level) {
        return legal::SystemValuesInRange(kSysInputStart, level);
    };
    bool changed = false;
    // Input fields are probed against the start level block and level fields against the start
    // input block. Each probe uses only start values, so the order of the fields does not change
    // the outcome.
    for (auto field : {&SysInputBlock::source, &SysInputBlock::auxLayout, &SysInputBlock::wayMode,
                       &SysInputBlock::secondSource, &SysInputBlock::advanced1, &SysInputBlock::advanced2,
                       &SysInputBlock::advanced3})
        changed |= ResetField(g_SysInput, kSysInputStart, field, inputLegal);
    for (auto field : {&SysLevelBlock::advanced4, &SysLevelBlock::advanced5})
        changed |= ResetField(g_SysLevel, kSysLevelStart, field, levelLegal);
    // The master volume, for example, goes back to its start value when it alone is out of range,
    // and the call then returns true.
    changed |= ResetField(g_SysLevel, kSysLevelStart, &SysLevelBlock::wMasterVolume, levelLegal);
    return changed;
}
