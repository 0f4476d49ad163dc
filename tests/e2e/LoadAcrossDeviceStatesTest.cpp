// A PC file loaded through the main window onto a used device, across the
// states that loads meet: a single-preset or an all-presets file, saved on a
// six- or an eight-output device, loaded onto a six- or an eight-output
// device, with the data lock on the file, on the device, on both or on
// neither, onto a device whose stored presets are all filled, never stored or
// partly filled. For every case the load, a reconnect by a fresh program and a
// recall of every stored preset the device holds raise no box; every output
// of the device is in one lock state and every role on one output; and the
// device holds the file's values where the file held them and its own values
// elsewhere (the default output block only where it held nothing).
//
// The expected device is built from the device's bytes and the file's bytes
// as they were before the load, never from the program's own routines.
#include <QLineEdit>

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

#include "MainWindowFixture.h"
#include "model/DeviceConstants.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "platform/ByteOrder.h"
#include "presets/DataLockDlg.h"
#include "widgets/XPButton.h"

namespace {

using Image = devsim::Image;
using Roles = std::array<uint8_t, kMaxOutputs>;

enum class FileKind { Preset, All };
enum class Lock { Neither, File, Device, Both };
enum class Stored { Filled, Never, Partly };

using Case = std::tuple<FileKind, int, int, Lock, Stored>;

constexpr size_t kBasicRow = size_t(kOutRowBasic) * kRowSize;
constexpr size_t kRoleByte = kBasicRow + 7;
constexpr size_t kGainByte = kBasicRow + 2;
constexpr size_t kXoverRow = size_t(kOutRowXover) * kRowSize;
constexpr size_t kMarkerAt = kOutBlockOffset + kOutLockMarkerByte; // output 0's lock marker
constexpr size_t kFileLockedFrom = kOutBlockOffset; // an all-presets file scrambles the output blocks only

// The roles of the saving device (six or eight outputs) and of the device the
// file is loaded onto. A six-output file gives 0x16 and 0x17 to outputs 5 and
// 6, which the eight-output device plays on outputs 7 and 8. No tweeter roles:
// their crossover rule would blur what the file held.
constexpr Roles kFileRoles6{0x03, 0x09, 0x05, 0x0b, 0x16, 0x17, 0, 0};
constexpr Roles kFileRoles8{0x03, 0x09, 0x05, 0x0b, 0x16, 0x17, 0x0f, 0x12};
constexpr Roles kDeviceRoles6{0x03, 0x09, 0x05, 0x0b, 0x0f, 0x12, 0, 0};
constexpr Roles kDeviceRoles8{0x03, 0x09, 0x05, 0x0b, 0x0f, 0x12, 0x16, 0x17};

// The saving device left this stored preset empty: the file holds nothing of it.
constexpr int kFileEmptySlot = 3;
constexpr uint16_t kFileVolume = 50;
constexpr uint16_t kDeviceVolume = 40;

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

std::vector<uint8_t> Scrambled(const uint8_t* block)
{
    std::vector<uint8_t> out(block, block + kOutBlockSize);
    for (uint8_t& b : out)
        b ^= dev::kDataLockMask;
    return out;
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
    uint16_t volume = 0;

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
            // 22 system values: source, level byte 2, volume (16 bits), ... then the eight roles.
            f.volume = platform::ReadLE16(p + at + 2);
            std::memcpy(f.map.data(), p + at + 15, kMaxOutputs);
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

// The device as the load must leave it.
struct ExpectedDevice {
    Image current{}; // raw, only the music blocks and the device's outputs judged
    std::array<Image, kPresetSlots> stored{};
    std::set<size_t> freeStored[kPresetSlots]; // bytes not judged (a defaulted output's role)
    Roles map{};
    // A single-preset file holds its outputs' roles in their blocks, not the
    // map; only the roles of the outputs it lacked are judged in the map.
    std::array<bool, kMaxOutputs> mapJudged{};
    uint16_t volume = 0;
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

    // Current setting: the file's music inputs (the lock scrambles only output
    // blocks on the device); the file's outputs as the file holds them, the
    // device's other outputs in the file's lock state.
    e.current = before.m_images[0];
    std::memcpy(e.current.data() + kMusicBlockOffset, file.plain.data() + kMusicBlockOffset,
                kMusicBlockSize * kMusicInputs);
    const Roles fileRoles = file.RolesOf(0, fileOutputs);
    for (int o = 0; o < outputs; ++o) {
        uint8_t* dst = e.current.data() + kOutBlockOffset + size_t(o) * kOutBlockSize;
        if (o < fileOutputs) {
            std::memcpy(dst, file.raw.data() + kOutBlockOffset + size_t(o) * kOutBlockSize, kOutBlockSize);
            continue;
        }
        std::vector<uint8_t> plain(dst, dst + kOutBlockSize);
        if (deviceLocked)
            plain = Scrambled(plain.data());
        GiveAwayRole(plain.data(), fileRoles);
        const std::vector<uint8_t> now = file.locked ? Scrambled(plain.data()) : plain;
        std::memcpy(dst, now.data(), kOutBlockSize);
    }
    for (int o = 0; o < kMaxOutputs; ++o) {
        const uint8_t* plain = e.current.data() + kOutBlockOffset + size_t(o) * kOutBlockSize;
        const uint8_t role = o >= outputs ? 0 : file.locked ? Scrambled(plain)[kRoleByte] : plain[kRoleByte];
        e.map[size_t(o)] = role;
        e.mapJudged[size_t(o)] = o < outputs && (file.kind == FileKind::All || o >= fileOutputs);
    }
    e.volume = file.kind == FileKind::All ? file.volume : platform::ReadLE16(before.m_sysLevel.data());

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
                // Nothing held here on either side: the default output block,
                // with whatever role keeps the roles apart.
                std::memcpy(image.data() + at, g_DefaultBands.bytes, kOutBlockSize);
                e.freeStored[slot - 1].insert(at + kRoleByte);
            }
        }
    }
    return e;
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    const auto& [kind, fileOutputs, deviceOutputs, lock, stored] = info.param;
    static const char* locks[] = {"NoLock", "FileLocked", "DeviceLocked", "BothLocked"};
    static const char* storeds[] = {"StoredFilled", "StoredNever", "StoredPartly"};
    return std::string(kind == FileKind::Preset ? "PresetFile" : "AllPresetsFile") + "_SavedOn"
        + std::to_string(fileOutputs) + "_LoadedOn" + std::to_string(deviceOutputs) + "_" + locks[int(lock)] + "_"
        + storeds[int(stored)];
}

// Save All Presets first downloads the six stored presets: time for a loaded machine.
constexpr int kDownloadAllMs = 30000;

class LoadAcrossDeviceStatesTest : public e2e::MainWindowFixture, public testing::WithParamInterface<Case> {
protected:
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }

    // An output block as the program writes it, at `gain` with `role`.
    std::vector<uint8_t> ProgramBlock(int output, int gain, uint8_t role)
    {
        CKTV_OutData* out = Record(output);
        const int before = out->GetGain();
        out->SetGain(gain);
        out->WriteToImage();
        std::vector<uint8_t> block(g_CurrentImage.out[output].bytes, g_CurrentImage.out[output].bytes + kOutBlockSize);
        out->SetGain(before);
        out->WriteToImage();
        out->SetAllDirty(0);
        block[kRoleByte] = role;
        return block;
    }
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
    // A device used with its own settings: levels and roles on every output
    // of the current setting and of each filled stored preset; the others
    // never stored (all zero).
    void PrepareDevice(int outputs, const Roles& roles, int (*gain)(int, int), const std::string& prefix,
                       uint16_t volume, const std::function<bool(int)>& filled)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        core.Modify([&](devsim::DeviceState& s) {
            std::copy(roles.begin(), roles.end(), s.m_outputMap.begin());
            platform::WriteLE16(s.m_sysLevel.data(), volume);
        });
        for (int o = 0; o < kMaxOutputs; ++o)
            PutBlock(0, o, ProgramBlock(o, gain(0, o), roles[size_t(o)]));
        for (int slot = 1; slot <= kPresetSlots; ++slot) {
            if (!filled(slot)) {
                core.SetImageBytes(slot, 0, std::vector<uint8_t>(dev::kImageSize, 0));
                continue;
            }
            PutName(slot, prefix + std::to_string(slot));
            for (int o = 0; o < kMaxOutputs; ++o)
                PutBlock(slot, o, ProgramBlock(o, gain(slot, o), roles[size_t(o)]));
        }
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
    void Disconnect()
    {
        QTest::mouseClick(view->ConnectButton(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    }
    std::string BoxTexts() const
    {
        std::string texts;
        for (const auto& box : boxes.Shown())
            texts += " \"" + box.text.toStdString() + "\"";
        return texts;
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
    std::string DeviceMapRepeats() const
    {
        const devsim::DeviceState s = core.Snapshot();
        return RepeatedRoles(std::vector<int>(s.m_outputMap.begin(), s.m_outputMap.begin() + kMaxOutputs));
    }
};

TEST_P(LoadAcrossDeviceStatesTest, LoadLeavesTheDeviceWholeAndEveryStoredPresetRecalls)
{
    const FileKind kind = std::get<0>(GetParam());
    const int fileOutputs = std::get<1>(GetParam());
    const int deviceOutputs = std::get<2>(GetParam());
    const Lock lock = std::get<3>(GetParam());
    const Stored stored = std::get<4>(GetParam());
    const bool fileLocked = lock == Lock::File || lock == Lock::Both;
    const bool deviceLocked = lock == Lock::Device || lock == Lock::Both;

    // The file: saved by this program from a device with its own settings.
    PrepareDevice(fileOutputs, fileOutputs == 6 ? kFileRoles6 : kFileRoles8, FileGain, "File stage ", kFileVolume,
                  [](int slot) { return slot != kFileEmptySlot; });
    Connect();
    ASSERT_EQ(g_nOutChannels, fileOutputs);
    if (fileLocked)
        ToggleDataLock("f1le p");
    const QString path = SaveThroughMenu(kind);
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    const FileContent file = FileContent::Read(kind, ReadFile(path));
    ASSERT_EQ(file.locked, fileLocked);
    if (fileLocked)
        ToggleDataLock("f1le p"); // unlocked again before the next device
    Disconnect();

    // Another used device, locked by the program where the case says.
    PrepareDevice(deviceOutputs, deviceOutputs == 6 ? kDeviceRoles6 : kDeviceRoles8, DeviceGain, "Device stage ",
                  kDeviceVolume, [stored](int slot) { return DeviceSlotFilled(stored, slot); });
    Connect();
    ASSERT_EQ(g_nOutChannels, deviceOutputs);
    ASSERT_EQ(g_bDataLocked, 0);
    if (deviceLocked)
        ToggleDataLock("dev pw");
    ASSERT_EQ(boxes.Count(), 0) << BoxTexts();
    const devsim::DeviceState before = core.Snapshot();
    ASSERT_EQ(before.m_images[0][kMarkerAt] == kLockMarker, deviceLocked);
    const ExpectedDevice expected = BuildExpected(before, file, fileOutputs);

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
    for (int o = 0; o < deviceOutputs; ++o) {
        if (expected.mapJudged[size_t(o)]) {
            EXPECT_EQ(int(after.m_outputMap[size_t(o)]), int(expected.map[size_t(o)])) << "map, output " << o + 1;
        }
    }
    EXPECT_EQ(platform::ReadLE16(after.m_sysLevel.data()), expected.volume) << "master volume";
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
    {
        Image plain = expected.current;
        if (file.locked)
            for (size_t i = kOutBlockOffset; i < plain.size(); ++i)
                if (i != kMarkerAt)
                    plain[i] ^= dev::kDataLockMask;
        EXPECT_EQ(RecordFaults(plain, deviceOutputs), "") << "after the reconnect";
    }
    EXPECT_EQ(LockStateFaults(core.Snapshot().m_images[0], deviceOutputs), "") << "after the reconnect";
    EXPECT_EQ(DeviceMapRepeats(), "") << "device map after the reconnect";

    // Every stored preset the device holds recalls without a box.
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        const Image held = core.Snapshot().m_images[size_t(slot)];
        bool any = false;
        for (int o = 0; o < deviceOutputs; ++o)
            any |= BlockHeld(held.data() + kOutBlockOffset + size_t(o) * kOutBlockSize);
        if (!any)
            continue;
        SCOPED_TRACE("recall of stored preset " + std::to_string(slot));
        core.ClearLog();
        RecallDevicePreset(slot, [&] {
            return boxes.Count() > 0
                || (core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = slot, .row = 0}) >= size_t(deviceOutputs)
                    && g_bBusy == 0);
        });
        ASSERT_EQ(boxes.Count(), 0) << "the recall showed" << BoxTexts();
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(boxes.Count(), 0) << "the recall showed" << BoxTexts();
        EXPECT_EQ(RecordFaults(expected.stored[size_t(slot - 1)], deviceOutputs, expected.freeStored[slot - 1]), "");
        EXPECT_EQ(LockStateFaults(core.Snapshot().m_images[0], deviceOutputs), "");
        EXPECT_EQ(DeviceMapRepeats(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadAcrossDeviceStatesTest,
                         testing::Combine(testing::Values(FileKind::Preset, FileKind::All), testing::Values(6, 8),
                                          testing::Values(6, 8),
                                          testing::Values(Lock::Neither, Lock::File, Lock::Device, Lock::Both),
                                          testing::Values(Stored::Filled, Stored::Never, Stored::Partly)),
                         CaseName);

} // namespace
