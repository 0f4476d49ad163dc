// A PC file loaded through the main window onto a used device, across the
// states that loads meet: a single-preset or an all-presets file, saved on a
// six- or an eight-output device, loaded onto a six- or an eight-output
// device, with the data lock on the file, on the device, on both or on
// neither, onto a device whose stored presets are all filled, never stored or
// partly filled, and with the saving and the loading device's output map
// agreeing with their current blocks' role bytes or not (as a preset file
// that changed the blocks and not the map leaves a device). For every case
// the load, a reconnect by a fresh program and a recall of every stored
// preset the device holds raise no box; every output of the device is in one
// lock state; the device holds the file's values where the file held them
// and its own values elsewhere (the output reset's block only where it held
// nothing), the file's input and level items (an all-presets file) or its
// own (a single preset); and the device's map, each current block's role
// byte, the program's records and each output's role menu name one role per
// output: the file's (a preset file's blocks, an all-presets file's map), the
// device's map's for outputs the file lacked unless the file took the role,
// and after a recall the stored preset's. Outputs 1-4 play a tweeter on one
// device and a woofer on the other, so a preset file's load gives each
// output the tweeter crossover rule of the role it plays after the load
// (not before it); an all-presets load and a recall send the crossovers as
// they were stored.
//
// The expected device is built from the device's bytes and the file's bytes
// as they were before the load, never from the program's own routines.
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "model/DeviceConstants.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTVEQ.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/ByteOrder.h"
#include "presets/DataLockDlg.h"
#include "widgets/XPButton.h"

namespace {

using namespace e2e;

using Item = std::array<uint8_t, 8>;

enum class FileKind { Preset, All };
enum class Lock { Neither, File, Device, Both };
enum class Stored { Filled, Never, Partly };
// Whether the saving and the loading device's map agree with their current
// blocks' role bytes.
enum class Maps { Agree, SaverDiffers, LoaderDiffers, BothDiffer };

using Case = std::tuple<FileKind, int, int, Lock, Stored, Maps>;

constexpr size_t kBasicRow = size_t(kOutRowBasic) * kRowSize;
constexpr size_t kRoleByte = kBasicRow + 7;
constexpr size_t kGainByte = kBasicRow + 2;
constexpr size_t kXoverRow = size_t(kOutRowXover) * kRowSize;
constexpr size_t kMarkerAt = kOutBlockOffset + kOutLockMarkerByte; // output 0's lock marker
constexpr size_t kFileLockedFrom = kOutBlockOffset; // an all-presets file scrambles the output blocks only
constexpr size_t kPageLayoutByte = 2;               // item 2: no file carries it
constexpr size_t kPasswordSwitchByte = 7;           // item 5: no file carries it

// A used device: what its map says each output plays, the role bytes its
// current blocks carry (the map's, or others when they disagree), and its
// input and level items (item 2: source, AUX layout, page layout, way mode,
// second source, advanced 1-3; item 5: master volume, advanced 4 and 5, mode
// flag, spare, master on, password switch). Every device its own values, so
// a value taken from the wrong one shows. Crossover rows that differ from
// the program's default, as {output, row}.
struct DeviceSetup {
    int outputs = 8;
    Roles map{};
    Roles blocks{};
    Item input{};
    Item level{};
    std::vector<std::pair<int, std::array<uint8_t, kRowSize>>> xovers;
};

// Crossover rows: high-pass frequency (16-bit little-endian), type, slope,
// then the low-pass's; slope 8 is off.
constexpr std::array<uint8_t, kRowSize> kTweeterBelowRange{0xf4, 0x01, 1, 8, 0x20, 0x03, 1, 1}; // 500 Hz off, 800 Hz
constexpr std::array<uint8_t, kRowSize> kWooferXover{40, 0, 0, 2, 0x84, 0x03, 0, 3};            // 40 Hz, 900 Hz

// The saving device. Its outputs 1 and 4 play the tweeters (0x01, 0x07) and
// 2 and 3 the woofers (0x09, 0x03) that the loading device's outputs 3 and 2
// play; output 1 has a tweeter's crossover below the guard's range, output 2
// a woofer's, the others the default. A six-output one plays 0x16 and 0x17
// on outputs 5 and 6, which the eight-output loading device plays on outputs
// 7 and 8; when its map differs, its map gives outputs 5 and 6 the loading
// device's 0x0f and 0x12 while the blocks still carry 0x16 and 0x17. An
// eight-output one whose map differs has its blocks' outputs 5-6 and 7-8
// swapped.
DeviceSetup Saver(int outputs, bool mapDiffers)
{
    DeviceSetup d;
    d.outputs = outputs;
    d.xovers = {{0, kTweeterBelowRange}, {1, kWooferXover}};
    if (outputs == 6) {
        d.blocks = {0x01, 0x09, 0x03, 0x07, 0x16, 0x17, 0, 0};
        d.map = mapDiffers ? Roles{0x01, 0x09, 0x03, 0x07, 0x0f, 0x12, 0, 0} : d.blocks;
        d.input = {4, 0, 3, 1, 2, 30, 40, 5};
        d.level = {45, 0, 20, 60, 0, 0, 1, 0};
    } else {
        d.map = {0x01, 0x09, 0x03, 0x07, 0x16, 0x17, 0x0f, 0x12};
        d.blocks = mapDiffers ? Roles{0x01, 0x09, 0x03, 0x07, 0x0f, 0x12, 0x16, 0x17} : d.map;
        d.input = {3, 0, 3, 0, 5, 50, 70, 9};
        d.level = {50, 0, 30, 0, 0, 0, 1, 0};
    }
    return d;
}

// The loading device: woofers on outputs 1 and 4, tweeters on 2 and 3; when
// its map differs, the blocks of outputs 5 and 6 (and 7 and 8) carry each
// other's roles.
DeviceSetup Loader(int outputs, bool mapDiffers)
{
    DeviceSetup d;
    d.outputs = outputs;
    if (outputs == 6) {
        d.map = {0x03, 0x07, 0x01, 0x09, 0x0f, 0x12, 0, 0};
        d.blocks = mapDiffers ? Roles{0x03, 0x07, 0x01, 0x09, 0x12, 0x0f, 0, 0} : d.map;
        d.input = {2, 1, 3, 1, 0, 10, 20, 12};
        d.level = {35, 0, 10, 80, 0, 0, 1, 0};
    } else {
        d.map = {0x03, 0x07, 0x01, 0x09, 0x0f, 0x12, 0x16, 0x17};
        d.blocks = mapDiffers ? Roles{0x03, 0x07, 0x01, 0x09, 0x16, 0x17, 0x0f, 0x12} : d.map;
        d.input = {1, 1, 3, 0, 255, 0, 0, 2};
        d.level = {40, 0, 5, 90, 0, 0, 1, 0};
    }
    return d;
}

// The saving device left this stored preset empty: the file holds nothing of it.
constexpr int kFileEmptySlot = 3;

// Output levels: each preset and output of each device its own.
int FileGain(int slot, int output) { return 300 + 10 * slot + output; }
int DeviceGain(int slot, int output) { return 380 + 10 * slot + output; }

bool DeviceSlotFilled(Stored stored, int slot)
{
    return stored == Stored::Filled || (stored == Stored::Partly && slot % 2 == 1);
}

// A block holds settings unless both its crossover frequencies are 0, as a
// block that nobody ever filled has them.
bool BlockHeld(const uint8_t* block)
{
    return platform::ReadLE16(block + kXoverRow) != 0 || platform::ReadLE16(block + kXoverRow + 4) != 0;
}

OutBlock AsOutBlock(const uint8_t* bytes)
{
    OutBlock block;
    std::memcpy(block.bytes, bytes, kOutBlockSize);
    return block;
}

// An output of the device's current image is in the lock state output 0's
// marker says ("!" locked, anything else plain): a locked output's plain bytes (raw XOR mask) are a legal block and its
// raw bytes are not; an unlocked output the other way round.
std::string LockStateFaults(const Image& current, int outputs)
{
    const bool locked = current[kMarkerAt] == kLockMarker;
    std::ostringstream faults;
    for (int o = 1; o < outputs; ++o) {
        const uint8_t* raw = current.data() + kOutBlockOffset + size_t(o) * kOutBlockSize;
        const bool rawLegal = legal::OutBlockInRange(AsOutBlock(raw));
        const bool plainLegal = legal::OutBlockInRange(AsOutBlock(Scrambled(raw).data()));
        if (locked ? !(plainLegal && !rawLegal) : !(rawLegal && !plainLegal))
            faults << " output " << o + 1 << (locked ? " is plain" : " is scrambled") << " while output 1 is "
                   << (locked ? "locked" : "plain") << ";";
    }
    return faults.str();
}

// Nonzero roles that more than one output plays.
std::string RepeatedRoles(const std::vector<int>& roles)
{
    std::map<int, std::vector<int>> players;
    for (size_t o = 0; o < roles.size(); ++o)
        if (roles[o] != 0)
            players[roles[o]].push_back(int(o) + 1);
    std::ostringstream repeated;
    for (const auto& [role, outputs] : players)
        if (outputs.size() > 1) {
            repeated << " role 0x" << std::hex << role << std::dec << " on outputs";
            for (int o : outputs)
                repeated << ' ' << o;
            repeated << ';';
        }
    return repeated.str();
}

// Where `actual` differs from `expected` (bytes in `free` are not judged), as
// block, row and byte, at most a few.
std::string Differences(const uint8_t* actual, const uint8_t* expected, size_t size, size_t base,
                        const std::set<size_t>& free = {})
{
    std::ostringstream out;
    int shown = 0, total = 0;
    for (size_t i = 0; i < size; ++i) {
        if (actual[i] == expected[i] || free.count(base + i))
            continue;
        if (++total > 6)
            continue;
        ++shown;
        const size_t at = base + i;
        out << " [";
        if (at >= kOutBlockOffset)
            out << "output " << (at - kOutBlockOffset) / kOutBlockSize + 1 << " row " << (at - kOutBlockOffset) % kOutBlockSize / kRowSize
                << " byte " << (at - kOutBlockOffset) % kRowSize;
        else if (at >= kMusicBlockOffset)
            out << "music " << (at - kMusicBlockOffset) / kMusicBlockSize + 1 << " row "
                << (at - kMusicBlockOffset) % kMusicBlockSize / kRowSize << " byte " << (at - kMusicBlockOffset) % kRowSize;
        else
            out << "image byte " << at;
        out << ": 0x" << std::hex << int(actual[i]) << " not 0x" << int(expected[i]) << std::dec << "]";
    }
    if (total > shown)
        out << " and " << total - shown << " more";
    return out.str();
}

// What a saved file holds, read from its bytes as the file format lays them out.
struct FileContent {
    FileKind kind = FileKind::Preset;
    bool locked = false;
    Image raw{};   // the current image as the file holds it (scrambled when locked)
    Image plain{}; // the same unscrambled
    std::array<Image, kPresetSlots> stored{};
    Roles map{};
    // Items 2 and 5 as an all-presets file holds them; the page layout and
    // the password switch are not in the file (left 0 here).
    Item input{};
    Item level{};

    static FileContent Read(FileKind kind, const QByteArray& bytes)
    {
        FileContent f;
        f.kind = kind;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
        size_t at = 1 + p[0]; // the tag, its length first
        if (kind == FileKind::All) {
            for (Image& image : f.stored) {
                std::memcpy(image.data(), p + at, image.size());
                at += image.size();
            }
        }
        std::memcpy(f.raw.data(), p + at, f.raw.size());
        at += f.raw.size();
        f.plain = f.raw;
        f.locked = f.raw[kMarkerAt] != kLockMarkerClear;
        if (f.locked)
            for (size_t i = kind == FileKind::All ? kFileLockedFrom : 0; i < f.plain.size(); ++i)
                if (i != kMarkerAt)
                    f.plain[i] ^= dev::kDataLockMask;
        if (kind == FileKind::All) {
            // The system values: source, advanced 4, master volume (16 bits),
            // AUX layout, advanced 5, source again (this copy counts), way
            // mode, second source, advanced 1-3, mode flag, spare, master on;
            // then the eight roles.
            const uint8_t* v = p + at;
            f.input = {v[6], v[4], 0, v[7], v[8], v[9], v[10], v[11]};
            f.level = {v[2], v[3], v[1], v[5], v[12], v[13], v[14], 0};
            std::memcpy(f.map.data(), v + 15, kMaxOutputs);
        }
        return f;
    }
    // The roles the file gives its outputs in `image` (0 the current setting).
    Roles RolesOf(int slot, int outputs) const
    {
        Roles roles{};
        if (kind == FileKind::All && slot == 0)
            std::copy_n(map.begin(), outputs, roles.begin());
        else {
            const Image& image = slot == 0 ? plain : stored[size_t(slot - 1)];
            for (int o = 0; o < outputs; ++o)
                if (BlockHeld(image.data() + kOutBlockOffset + size_t(o) * kOutBlockSize))
                    roles[size_t(o)] = image[kOutBlockOffset + size_t(o) * kOutBlockSize + kRoleByte];
        }
        return roles;
    }
};

bool IsTweeter(int role) { return role == 0x01 || role == 0x07 || role == 0x0d || role == 0x10 || role == 0x13; }

// A tweeter's crossover as a preset file's load must send it: a high-pass
// below 1000 Hz at 1000 Hz (with a low-pass below that opened to 20000 Hz)
// and a high-pass that is off at the first slope.
void GuardTweeter(uint8_t* xover)
{
    if (platform::ReadLE16(xover) < 1000) {
        platform::WriteLE16(xover, 1000);
        if (platform::ReadLE16(xover + 4) < 1000)
            platform::WriteLE16(xover + 4, 20000);
    }
    if (xover[3] == 8)
        xover[3] = 1;
}

// The device as the load must leave it.
struct ExpectedDevice {
    Image current{}; // raw, only the music blocks and the device's outputs judged
    std::array<Image, kPresetSlots> stored{};
    std::set<size_t> freeStored[kPresetSlots]; // bytes not judged (a defaulted output's role)
    Roles roles{}; // what each output plays after the load; also the map's bytes
    Item input{};
    Item level{};
};

// A block the device keeps where the file holds none: a role that the file
// gives to one of its own outputs is no longer this output's.
void GiveAwayRole(uint8_t* plainBlock, const Roles& fileRoles)
{
    if (plainBlock[kRoleByte] != 0
        && std::find(fileRoles.begin(), fileRoles.end(), plainBlock[kRoleByte]) != fileRoles.end())
        plainBlock[kRoleByte] = 0;
}

ExpectedDevice BuildExpected(const devsim::DeviceState& before, const FileContent& file, int fileOutputs)
{
    const int outputs = before.m_outputs;
    ExpectedDevice e;
    const bool deviceLocked = before.m_images[0][kMarkerAt] == kLockMarker;

    // Roles: the file's for the outputs it holds (a preset file's in its
    // blocks, an all-presets file's in its map, whatever its blocks say);
    // the others keep what the device's map gives them, unless the file
    // gives that role to one of its outputs.
    Roles fileRoles{};
    std::array<bool, kMaxOutputs> fileHeld{};
    for (int o = 0; o < std::min(fileOutputs, outputs); ++o) {
        fileHeld[size_t(o)] = BlockHeld(file.plain.data() + kOutBlockOffset + size_t(o) * kOutBlockSize);
        if (fileHeld[size_t(o)])
            fileRoles[size_t(o)] = file.RolesOf(0, fileOutputs)[size_t(o)];
    }
    for (int o = 0; o < outputs; ++o) {
        const uint8_t kept = before.m_outputMap[size_t(o)];
        const bool takenByFile = kept != 0 && std::find(fileRoles.begin(), fileRoles.end(), kept) != fileRoles.end();
        e.roles[size_t(o)] = fileHeld[size_t(o)] ? fileRoles[size_t(o)] : takenByFile ? 0 : kept;
    }

    // Current setting: the file's music inputs (the lock scrambles only output
    // blocks on the device); the file's outputs as the file holds them, the
    // device's other outputs in the file's lock state; every block with its
    // output's role.
    e.current = before.m_images[0];
    std::memcpy(e.current.data() + kMusicBlockOffset, file.plain.data() + kMusicBlockOffset,
                kMusicBlockSize * kMusicInputs);
    for (int o = 0; o < outputs; ++o) {
        uint8_t* dst = e.current.data() + kOutBlockOffset + size_t(o) * kOutBlockSize;
        std::vector<uint8_t> plain;
        if (fileHeld[size_t(o)]) {
            plain.assign(file.plain.data() + kOutBlockOffset + size_t(o) * kOutBlockSize,
                         file.plain.data() + kOutBlockOffset + size_t(o + 1) * kOutBlockSize);
        } else {
            plain.assign(dst, dst + kOutBlockSize);
            if (deviceLocked)
                plain = Scrambled(plain.data());
        }
        plain[kRoleByte] = e.roles[size_t(o)];
        if (file.kind == FileKind::Preset && fileHeld[size_t(o)] && IsTweeter(e.roles[size_t(o)]))
            GuardTweeter(plain.data() + kXoverRow);
        const std::vector<uint8_t> now = file.locked ? Scrambled(plain.data()) : plain;
        std::memcpy(dst, now.data(), kOutBlockSize);
        if (o == 0 && file.locked) // the marker is never scrambled
            dst[kOutLockMarkerByte] = file.raw[kMarkerAt];
    }
    for (int o = outputs; o < kMaxOutputs; ++o)
        e.roles[size_t(o)] = before.m_outputMap[size_t(o)];

    // Items 2 and 5: an all-presets file's, but for the bytes it does not
    // carry; a single preset leaves the device's.
    std::copy(before.m_sysInput.begin(), before.m_sysInput.begin() + 8, e.input.begin());
    std::copy(before.m_sysLevel.begin(), before.m_sysLevel.begin() + 8, e.level.begin());
    if (file.kind == FileKind::All) {
        for (size_t i = 0; i < 8; ++i) {
            if (i != kPageLayoutByte)
                e.input[i] = file.input[i];
            if (i != kPasswordSwitchByte)
                e.level[i] = file.level[i];
        }
    }

    // Stored presets: a single-preset file and an empty file slot touch none.
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        Image& image = e.stored[size_t(slot - 1)];
        image = before.m_images[size_t(slot)];
        if (file.kind != FileKind::All)
            continue;
        const Image& from = file.stored[size_t(slot - 1)];
        bool held = false;
        for (int i = 0; i < kMusicInputs; ++i)
            held |= BlockHeld(from.data() + kMusicBlockOffset + size_t(i) * kMusicBlockSize);
        for (int o = 0; o < kMaxOutputs; ++o)
            held |= BlockHeld(from.data() + kOutBlockOffset + size_t(o) * kOutBlockSize);
        if (!held)
            continue;
        std::memcpy(image.data() + kImageNameOffset, from.data() + kImageNameOffset, kImageNameSize);
        for (int i = 0; i < kMusicInputs; ++i) {
            const size_t at = kMusicBlockOffset + size_t(i) * kMusicBlockSize;
            if (BlockHeld(from.data() + at))
                std::memcpy(image.data() + at, from.data() + at, kMusicBlockSize);
        }
        const Roles storedRoles = file.RolesOf(slot, fileOutputs);
        for (int o = 0; o < outputs; ++o) {
            const size_t at = kOutBlockOffset + size_t(o) * kOutBlockSize;
            if (o < fileOutputs && BlockHeld(from.data() + at)) {
                std::memcpy(image.data() + at, from.data() + at, kOutBlockSize);
            } else if (BlockHeld(image.data() + at)) {
                GiveAwayRole(image.data() + at, storedRoles);
            } else {
                // Nothing held here on either side: the output reset's block,
                // with whatever role keeps the roles apart (no loading
                // device here plays a tweeter on an output a file lacks).
                const std::vector<uint8_t> reset = ResetBlock(o, 0);
                std::memcpy(image.data() + at, reset.data(), kOutBlockSize);
                e.freeStored[slot - 1].insert(at + kRoleByte);
            }
        }
    }
    return e;
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    const auto& [kind, fileOutputs, deviceOutputs, lock, stored, maps] = info.param;
    static const char* locks[] = {"NoLock", "FileLocked", "DeviceLocked", "BothLocked"};
    static const char* storeds[] = {"StoredFilled", "StoredNever", "StoredPartly"};
    static const char* mapss[] = {"MapsAgree", "SaverMapDiffers", "LoaderMapDiffers", "BothMapsDiffer"};
    return std::string(kind == FileKind::Preset ? "PresetFile" : "AllPresetsFile") + "_SavedOn"
        + std::to_string(fileOutputs) + "_LoadedOn" + std::to_string(deviceOutputs) + "_" + locks[int(lock)] + "_"
        + storeds[int(stored)] + "_" + mapss[int(maps)];
}

std::string Hex(int value)
{
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

std::string XoverText(const std::array<uint8_t, kRowSize>& row)
{
    std::ostringstream out;
    out << " HPF " << platform::ReadLE16(row.data()) << " Hz slope " << int(row[3]) << ", LPF "
        << platform::ReadLE16(row.data() + 4) << " Hz slope " << int(row[7]);
    return out.str();
}

std::string ItemText(const Item& item)
{
    std::ostringstream out;
    for (uint8_t b : item)
        out << ' ' << int(b);
    return out.str();
}

// Save All Presets first downloads the six stored presets: time for a loaded machine.
constexpr int kDownloadAllMs = 30000;

class LoadAcrossDeviceStatesTest : public e2e::MainWindowFixture, public testing::WithParamInterface<Case> {
protected:
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }

    void PutBlock(int slot, int output, const std::vector<uint8_t>& block)
    {
        core.SetImageBytes(slot, kOutBlockOffset + kOutBlockSize * size_t(output), block);
    }
    void PutName(int slot, const std::string& name)
    {
        std::vector<uint8_t> field(kImageNameSize, ' ');
        std::copy(name.begin(), name.end(), field.begin());
        field.back() = 0;
        core.SetImageBytes(slot, kImageNameOffset, field);
    }
    // A device used with its own settings: its map, items 2 and 5, levels on
    // every output of the current setting and of each filled stored preset;
    // the current blocks carry the setup's block roles, the stored presets
    // the map's; the presets not filled were never stored (all zero).
    void PrepareDevice(const DeviceSetup& d, int (*gain)(int, int), const std::string& prefix,
                       const std::function<bool(int)>& filled)
    {
        core.FactoryReset();
        core.SetOutputCount(d.outputs);
        core.Modify([&](devsim::DeviceState& s) {
            std::copy(d.map.begin(), d.map.end(), s.m_outputMap.begin());
            std::copy(d.input.begin(), d.input.end(), s.m_sysInput.begin());
            std::copy(d.level.begin(), d.level.end(), s.m_sysLevel.begin());
            s.SyncStatusSource();
        });
        for (int o = 0; o < kMaxOutputs; ++o)
            PutBlock(0, o, ProgramBlock(o, gain(0, o), d.blocks[size_t(o)]));
        for (const auto& [o, row] : d.xovers)
            core.SetImageBytes(0, kOutBlockOffset + size_t(o) * kOutBlockSize + kXoverRow,
                               std::vector<uint8_t>(row.begin(), row.end()));
        for (int slot = 1; slot <= kPresetSlots; ++slot) {
            if (!filled(slot)) {
                core.SetImageBytes(slot, 0, std::vector<uint8_t>(dev::kImageSize, 0));
                continue;
            }
            PutName(slot, prefix + std::to_string(slot));
            for (int o = 0; o < kMaxOutputs; ++o)
                PutBlock(slot, o, ProgramBlock(o, gain(slot, o), d.map[size_t(o)]));
        }
    }
    // Gives the device's current blocks the setup's block roles in place (in
    // whatever lock state they are), as a load that changed only the blocks
    // leaves them.
    void PutBlockRoles(const DeviceSetup& d)
    {
        core.Modify([&](devsim::DeviceState& s) {
            const bool locked = s.m_images[0][kMarkerAt] == kLockMarker;
            for (int o = 0; o < d.outputs; ++o)
                s.m_images[0][kOutBlockOffset + size_t(o) * kOutBlockSize + kRoleByte] =
                    uint8_t(d.blocks[size_t(o)] ^ (locked ? dev::kDataLockMask : 0));
        });
    }

    // The role output `output`'s role menu names as its own: the entry that
    // is checked and open to choose (0 when none is).
    struct RoleMenu {
        bool shown = false;
        int own = 0;
    };
    RoleMenu ReadRoleMenu(int output)
    {
        RoleMenu seen;
        COutRoute_Dlg* strip = view->Strip(output);
        if (!strip)
            return seen;
        QTimer reader;
        reader.setInterval(0);
        QObject::connect(&reader, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            reader.stop();
            seen.shown = true;
            for (QAction* a : menu->actions()) {
                const int role = a->data().toInt() - kRoleMenuCommandBase;
                if (role > 0 && role < kRoleCount && a->isEnabled() && a->isChecked())
                    seen.own = role;
            }
            menu->close();
        });
        reader.start();
        strip->SendMessage(platform::WM_COMMAND, IDC_STRIP_ROLE, 0);
        reader.stop();
        testing_gui::ProcessEvents();
        return seen;
    }
    // Every place that names the role of each of the device's outputs: the
    // device's map, its current block's role byte, the program's record, its
    // role table and map, and the output's role menu. Each must name
    // `expected`, but for the outputs in `free`, whose role is whatever the
    // device's map names.
    std::string RoleFaults(int outputs, const Roles& expected, const std::set<int>& free = {})
    {
        const devsim::DeviceState s = core.Snapshot();
        const bool locked = s.m_images[0][kMarkerAt] == kLockMarker;
        std::vector<int> want(static_cast<size_t>(outputs));
        for (int o = 0; o < outputs; ++o)
            want[size_t(o)] = free.count(o) ? s.m_outputMap[size_t(o)] : expected[size_t(o)];
        std::ostringstream faults;
        for (int o = 0; o < outputs; ++o) {
            int programMap = 0, table = 0;
            {
                std::lock_guard lock(g_csSend);
                programMap = g_byOutputMap[o];
                table = OutputRole(o);
            }
            const int block =
                s.m_images[0][kOutBlockOffset + size_t(o) * kOutBlockSize + kRoleByte] ^ (locked ? dev::kDataLockMask : 0);
            const RoleMenu menu = ReadRoleMenu(o);
            const int w = want[size_t(o)];
            if (s.m_outputMap[size_t(o)] != w || block != w || Record(o)->GetRole() != w || programMap != w
                || table != w || !menu.shown || menu.own != w) {
                faults << " output " << o + 1 << " plays " << Hex(w) << ": device map " << Hex(s.m_outputMap[size_t(o)])
                       << ", block " << Hex(block) << ", record " << Hex(Record(o)->GetRole()) << ", program map "
                       << Hex(programMap) << ", role table " << Hex(table) << ", menu ";
                faults << (menu.shown ? Hex(menu.own) : std::string("not shown")) << ';';
            }
        }
        return faults.str();
    }
    // Items 2 and 5 as the device and the program hold them.
    std::string ItemFaults(const Item& input, const Item& level)
    {
        const devsim::DeviceState s = core.Snapshot();
        Item deviceInput{}, deviceLevel{}, programInput{}, programLevel{};
        std::copy_n(s.m_sysInput.begin(), 8, deviceInput.begin());
        std::copy_n(s.m_sysLevel.begin(), 8, deviceLevel.begin());
        {
            std::lock_guard lock(g_csSend);
            std::memcpy(programInput.data(), &g_SysInput, 8);
            std::memcpy(programLevel.data(), &g_SysLevel, 8);
        }
        std::ostringstream faults;
        if (deviceInput != input)
            faults << " device item 2" << ItemText(deviceInput) << " not" << ItemText(input) << ";";
        if (deviceLevel != level)
            faults << " device item 5" << ItemText(deviceLevel) << " not" << ItemText(level) << ";";
        if (programInput != input)
            faults << " program's item 2" << ItemText(programInput) << " not" << ItemText(input) << ";";
        if (programLevel != level)
            faults << " program's item 5" << ItemText(programLevel) << " not" << ItemText(level) << ";";
        return faults.str();
    }
    QString SaveThroughMenu(FileKind kind)
    {
        const int command = kind == FileKind::All ? ID_SAVE_ALL_FILE : ID_SAVE_PRESET_FILE;
        AnswerFileDialogs(dir.filePath("saved"));
        PresetMenu(command);
        const QString path = dir.filePath("saved." + (kind == FileKind::All ? g_strAllExt : g_strPresetExt));
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs))
            << path.toStdString();
        EXPECT_TRUE(PumpUntilIdle());
        return path;
    }
    // What the program's records hold for the device's outputs.
    std::string RecordFaults(const Image& expected, int outputs, const std::set<size_t>& freeRoles = {})
    {
        std::ostringstream faults;
        std::vector<int> roles;
        for (int o = 0; o < outputs; ++o) {
            const size_t at = kOutBlockOffset + size_t(o) * kOutBlockSize;
            const int gain = platform::ReadLE16(expected.data() + at + kGainByte);
            if (Record(o)->GetGain() != gain)
                faults << " output " << o + 1 << " level " << Record(o)->GetGain() << " not " << gain << ";";
            if (!freeRoles.count(at + kRoleByte) && Record(o)->GetRole() != expected[at + kRoleByte])
                faults << " output " << o + 1 << " role 0x" << std::hex << Record(o)->GetRole() << " not 0x"
                       << int(expected[at + kRoleByte]) << std::dec << ";";
            roles.push_back(Record(o)->GetRole());
        }
        const std::string repeated = RepeatedRoles(roles);
        if (!repeated.empty())
            faults << " records:" << repeated;
        return faults.str();
    }
    // Each output's crossover row on the device's current setting (read
    // plain whatever its lock state) and in the program's record, against
    // `expected` (plain).
    std::string XoverFaults(const Image& expected, int outputs)
    {
        const Image current = core.Snapshot().m_images[0];
        const uint8_t mask = current[kMarkerAt] == kLockMarker ? dev::kDataLockMask : 0;
        std::ostringstream faults;
        for (int o = 0; o < outputs; ++o) {
            const size_t at = kOutBlockOffset + size_t(o) * kOutBlockSize + kXoverRow;
            std::array<uint8_t, kRowSize> want{}, device{}, record{};
            std::copy_n(expected.begin() + at, kRowSize, want.begin());
            for (size_t b = 0; b < kRowSize; ++b)
                device[b] = current[at + b] ^ mask;
            XoverRecord xover{};
            Record(o)->GetXoverRecord(xover);
            xover.ToRow(record.data());
            if (device != want)
                faults << " output " << o + 1 << " device" << XoverText(device) << " not" << XoverText(want) << ";";
            if (record != want)
                faults << " output " << o + 1 << " record" << XoverText(record) << " not" << XoverText(want) << ";";
        }
        return faults.str();
    }
    std::string DeviceMapRepeats() const
    {
        const devsim::DeviceState s = core.Snapshot();
        return RepeatedRoles(std::vector<int>(s.m_outputMap.begin(), s.m_outputMap.begin() + kMaxOutputs));
    }
};

TEST_P(LoadAcrossDeviceStatesTest, LoadLeavesTheDeviceWholeAndEveryStoredPresetRecalls)
{
    const auto [kind, fileOutputs, deviceOutputs, lock, stored, maps] = GetParam();
    const bool fileLocked = lock == Lock::File || lock == Lock::Both;
    const bool deviceLocked = lock == Lock::Device || lock == Lock::Both;
    const DeviceSetup saver = Saver(fileOutputs, maps == Maps::SaverDiffers || maps == Maps::BothDiffer);
    const DeviceSetup loader = Loader(deviceOutputs, maps == Maps::LoaderDiffers || maps == Maps::BothDiffer);

    // The file: saved by this program from a device with its own settings.
    PrepareDevice(saver, FileGain, "File stage ", [](int slot) { return slot != kFileEmptySlot; });
    Connect();
    ASSERT_EQ(g_nOutChannels, fileOutputs);
    if (fileLocked)
        ToggleDataLock("f1le p");
    const QString path = SaveThroughMenu(kind);
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    FileContent file = FileContent::Read(kind, ReadFile(path));
    ASSERT_EQ(file.locked, fileLocked);
    {
        // The file's roles are what the saving device plays: its map's.
        const Roles saved = file.RolesOf(0, fileOutputs);
        EXPECT_EQ(std::vector<int>(saved.begin(), saved.end()), std::vector<int>(saver.map.begin(), saver.map.end()))
            << "the roles the file holds";
    }
    if (kind == FileKind::All && saver.blocks != saver.map) {
        // A backup as an earlier version wrote it from this device: its
        // current blocks carry the device's block roles, its map the map's.
        QByteArray bytes = ReadFile(path);
        const size_t image = 1 + uint8_t(bytes[0]) + size_t(kPresetSlots) * dev::kImageSize;
        for (int o = 0; o < fileOutputs; ++o)
            bytes[qsizetype(image + kOutBlockOffset + size_t(o) * kOutBlockSize + kRoleByte)] =
                char(saver.blocks[size_t(o)] ^ (fileLocked ? dev::kDataLockMask : 0));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        file = FileContent::Read(kind, bytes);
    }
    if (kind == FileKind::All) {
        // The backup holds the saving device's items.
        Item input = saver.input, level = saver.level;
        input[kPageLayoutByte] = 0;
        level[kPasswordSwitchByte] = 0;
        EXPECT_EQ(ItemText(file.input), ItemText(input)) << "the file's item 2";
        EXPECT_EQ(ItemText(file.level), ItemText(level)) << "the file's item 5";
    }
    if (fileLocked)
        ToggleDataLock("f1le p"); // unlocked again before the next device
    Disconnect();

    // Another used device, locked by the program where the case says.
    PrepareDevice(loader, DeviceGain, "Device stage ", [stored](int slot) { return DeviceSlotFilled(stored, slot); });
    Connect();
    ASSERT_EQ(g_nOutChannels, deviceOutputs);
    ASSERT_EQ(g_bDataLocked, 0);
    if (deviceLocked)
        ToggleDataLock("dev pw");
    if (deviceLocked && loader.blocks != loader.map) {
        // The lock wrote every block from the program's records: the device
        // gets its blocks' roles back, and a fresh program meets it so.
        PutBlockRoles(loader);
        StartProgram();
        Connect();
        ASSERT_EQ(g_bDataLocked, 1);
    }
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    const devsim::DeviceState before = core.Snapshot();
    ASSERT_EQ(before.m_images[0][kMarkerAt] == kLockMarker, deviceLocked);
    const ExpectedDevice expected = BuildExpected(before, file, fileOutputs);
    Image expectedPlain = expected.current;
    if (file.locked)
        for (size_t i = kOutBlockOffset; i < expectedPlain.size(); ++i)
            if (i != kMarkerAt)
                expectedPlain[i] ^= dev::kDataLockMask;

    // The load.
    AnswerFileDialogs(path);
    PresetMenu(kind == FileKind::All ? ID_LOAD_ALL_FILE : ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << "the load showed" << BoxTexts();

    const devsim::DeviceState after = core.Snapshot();
    for (int o = 0; o < deviceOutputs; ++o) {
        const size_t at = kOutBlockOffset + size_t(o) * kOutBlockSize;
        EXPECT_EQ(Differences(after.m_images[0].data() + at, expected.current.data() + at, kOutBlockSize, at), "")
            << "current setting, output " << o + 1;
    }
    EXPECT_EQ(Differences(after.m_images[0].data() + kMusicBlockOffset, expected.current.data() + kMusicBlockOffset,
                          kMusicBlockSize * kMusicInputs, kMusicBlockOffset),
              "")
        << "current setting, music inputs";
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        EXPECT_EQ(Differences(after.m_images[size_t(slot)].data(), expected.stored[size_t(slot - 1)].data(),
                              dev::kImageSize, 0, expected.freeStored[slot - 1]),
                  "")
            << "stored preset " << slot;
    for (int o = deviceOutputs; o < kMaxOutputs; ++o)
        EXPECT_EQ(int(after.m_outputMap[size_t(o)]), int(expected.roles[size_t(o)])) << "map, output " << o + 1;
    EXPECT_EQ(ItemFaults(expected.input, expected.level), "") << "items after the load";
    EXPECT_EQ(RoleFaults(deviceOutputs, expected.roles), "") << "roles after the load";
    EXPECT_EQ(XoverFaults(expectedPlain, deviceOutputs), "") << "crossovers after the load";
    EXPECT_EQ(LockStateFaults(after.m_images[0], deviceOutputs), "") << "after the load";
    EXPECT_EQ(DeviceMapRepeats(), "") << "device map after the load";

    // A fresh program connects: no box, every output in one lock state, every
    // role on one output, and the records hold what the device was left with.
    StartProgram();
    boxes.Clear();
    view->NetSocket().SetReachable(1);
    ASSERT_TRUE(view->ConnectNet());
    ASSERT_TRUE(PumpUntil([&] { return g_bOnline == 1 || boxes.Count() > 0; }));
    ASSERT_EQ(boxes.Count(), 0) << "the reconnect showed" << BoxTexts();
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(boxes.Count(), 0) << "the reconnect showed" << BoxTexts();
    EXPECT_EQ(RecordFaults(expectedPlain, deviceOutputs), "") << "after the reconnect";
    EXPECT_EQ(XoverFaults(expectedPlain, deviceOutputs), "") << "crossovers after the reconnect";
    EXPECT_EQ(ItemFaults(expected.input, expected.level), "") << "items after the reconnect";
    EXPECT_EQ(RoleFaults(deviceOutputs, expected.roles), "") << "roles after the reconnect";
    EXPECT_EQ(LockStateFaults(core.Snapshot().m_images[0], deviceOutputs), "") << "after the reconnect";
    EXPECT_EQ(DeviceMapRepeats(), "") << "device map after the reconnect";

    // Every stored preset the device holds recalls without a box, and its
    // roles become what every place names.
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        const Image held = core.Snapshot().m_images[size_t(slot)];
        bool any = false;
        for (int o = 0; o < deviceOutputs; ++o)
            any |= BlockHeld(held.data() + kOutBlockOffset + size_t(o) * kOutBlockSize);
        if (!any)
            continue;
        SCOPED_TRACE("recall of stored preset " + std::to_string(slot));
        ClearDeviceLog();
        RecallDevicePreset(slot, [&] {
            return boxes.Count() > 0
                || (core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = slot, .row = 0}) >= size_t(deviceOutputs)
                    && g_bBusy == 0);
        });
        ASSERT_EQ(boxes.Count(), 0) << "the recall showed" << BoxTexts();
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(boxes.Count(), 0) << "the recall showed" << BoxTexts();
        const Image& recalled = expected.stored[size_t(slot - 1)];
        Roles roles{};
        std::set<int> free;
        for (int o = 0; o < deviceOutputs; ++o) {
            const size_t at = kOutBlockOffset + size_t(o) * kOutBlockSize + kRoleByte;
            roles[size_t(o)] = recalled[at];
            if (expected.freeStored[slot - 1].count(at))
                free.insert(o);
        }
        EXPECT_EQ(RecordFaults(recalled, deviceOutputs, expected.freeStored[slot - 1]), "");
        EXPECT_EQ(RoleFaults(deviceOutputs, roles, free), "") << "roles after the recall";
        EXPECT_EQ(XoverFaults(recalled, deviceOutputs), "") << "crossovers after the recall";
        EXPECT_EQ(LockStateFaults(core.Snapshot().m_images[0], deviceOutputs), "");
        EXPECT_EQ(DeviceMapRepeats(), "");
    }
}

// Every device state with maps that agree with their blocks.
INSTANTIATE_TEST_SUITE_P(Cases, LoadAcrossDeviceStatesTest,
                         testing::Combine(testing::Values(FileKind::Preset, FileKind::All), testing::Values(6, 8),
                                          testing::Values(6, 8),
                                          testing::Values(Lock::Neither, Lock::File, Lock::Device, Lock::Both),
                                          testing::Values(Stored::Filled, Stored::Never, Stored::Partly),
                                          testing::Values(Maps::Agree)),
                         CaseName);

// A map that differs from its device's blocks bears on the current setting's
// roles: on which outputs the file holds (the output counts) and on role
// bytes read and written scrambled (file and device locked, or neither; the
// change of lock state itself is the same as with maps that agree). The
// stored presets carry their device's map roles, so one state of them
// (filled, never stored and the one the file left empty) covers the recalls.
INSTANTIATE_TEST_SUITE_P(MapsDiffer, LoadAcrossDeviceStatesTest,
                         testing::Combine(testing::Values(FileKind::Preset, FileKind::All), testing::Values(6, 8),
                                          testing::Values(6, 8), testing::Values(Lock::Neither, Lock::Both),
                                          testing::Values(Stored::Partly),
                                          testing::Values(Maps::SaverDiffers, Maps::LoaderDiffers,
                                                          Maps::BothDiffer)),
                         CaseName);

} // namespace
