// What the outputs play, from the states a used program meets: recalls and
// loads with the master switch on or off, a recall whose data is refused and
// what the user does after its box, output resets on one device and then
// another, the tweeter guard on outputs that lose their role or that the file
// lacks, and a recall right after a role chosen on the output page. After
// each step the device's map, its current blocks and the program's map,
// records and role menus name the same role for every output.
#include <QFile>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "model/DeviceConstants.h"
#include "model/InitData.h"
#include "model/KTVEQ.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutputDlg.h"
#include "platform/ByteOrder.h"
#include "platform/UserMessages.h"

namespace {

using namespace e2e;

constexpr Roles kEight{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};
// Subwoofers and rear speakers change places on outputs 5 to 8.
constexpr Roles kOtherRoles{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0x0f, 0x12};
constexpr Roles kSix{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0};
constexpr size_t kGainByte = size_t(kOutRowBasic) * kRowSize + 2;
constexpr size_t kXoverRow = size_t(kOutRowXover) * kRowSize;
constexpr size_t kMasterOnByte = offsetof(SysLevelBlock, byMasterOn);
// The stored preset that holds kOtherRoles, and one never stored.
constexpr int kOtherSlot = 3;
constexpr int kEmptySlot = 5;

std::string HexByte(int v)
{
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

bool IsItemWrite(const devsim::Frame& f, int item)
{
    return f.command == dev::kCmdWrite && f.type == kBlockSystem && f.channel == item;
}

Roles MapOf(const devsim::DeviceState& s)
{
    Roles m{};
    std::copy_n(s.m_outputMap.begin(), kMaxOutputs, m.begin());
    return m;
}

std::string RolesText(const Roles& r) { return Hex(r.data(), r.size()); }

class RolesMapAttackTest : public MainWindowFixture {
public:
    // A used device: its own level on every output of every preset, `map`
    // as its map and in every block, stored preset kOtherSlot holding
    // kOtherRoles and kEmptySlot never stored.
    void PrepareDevice(int outputs, const Roles& map, int gains, uint8_t masterOn = 1)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        core.Modify([&](devsim::DeviceState& s) {
            std::copy(map.begin(), map.end(), s.m_outputMap.begin());
            s.m_sysLevel[kMasterOnByte] = masterOn;
        });
        for (int slot = 0; slot <= kPresetSlots; ++slot)
            for (int o = 0; o < kMaxOutputs; ++o) {
                std::vector<uint8_t> block = core.ImageBytes(slot, OutAt(o), kOutBlockSize);
                platform::WriteLE16(block.data() + kGainByte, uint16_t(gains + 10 * slot + o));
                block[kOutRoleByte] = (slot == kOtherSlot ? kOtherRoles : map)[size_t(o)];
                core.SetImageBytes(slot, OutAt(o), block);
            }
        const size_t blocks = kOutBlockOffset + kOutBlockSize * kMaxOutputs - kMusicBlockOffset;
        core.SetImageBytes(kEmptySlot, kMusicBlockOffset, std::vector<uint8_t>(blocks, 0));
    }
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }
    bool Settled() { return PumpUntilIdle() && OutputWritesSettled(); }
    void RecallPreset(int slot)
    {
        ClearDeviceLog();
        RecallDevicePreset(slot, [&] {
            return core.CountFrames({.command = dev::kCmdRequest, .type = kBlockOut, .slot = slot, .row = 0})
                    >= size_t(g_nOutChannels)
                && g_bOnline == 1 && g_bBusy == 0;
        });
    }
    void LoadPresetFile(const QString& path)
    {
        ClearDeviceLog();
        boxes.Clear();
        AnswerFileDialogs(path);
        PresetMenu(ID_LOAD_PRESET_FILE);
    }
    // Where the device's map, its current blocks and the program (its map,
    // records, image and role menus) disagree on what an output plays, or a
    // role is played twice; with `expected`, where the map is not it.
    std::string RoleFaults(const Roles* expected = nullptr)
    {
        std::ostringstream f;
        const devsim::DeviceState s = core.Snapshot();
        for (int o = 0; o < s.m_outputs; ++o) {
            const int map = s.m_outputMap[size_t(o)];
            const auto check = [&](const char* where, int got) {
                if (got != map)
                    f << " output " << o + 1 << ' ' << where << ' ' << HexByte(got) << " not the device map's "
                      << HexByte(map) << ';';
            };
            if (expected && map != (*expected)[size_t(o)])
                f << " output " << o + 1 << " device map " << HexByte(map) << " not " << HexByte((*expected)[size_t(o)])
                  << ';';
            check("device block", s.m_images[0][OutAt(o) + kOutRoleByte]);
            check("program map", g_byOutputMap[o]);
            check("record", Record(o)->GetRole());
            check("image block", g_CurrentImage.out[o].bytes[kOutRoleByte]);
            check("role menu", OutputRole(o));
            for (int p = 0; p < o; ++p)
                if (map && s.m_outputMap[size_t(p)] == map)
                    f << " outputs " << p + 1 << " and " << o + 1 << " both play " << HexByte(map) << ';';
        }
        return f.str();
    }
};

// ---------------------------------------------------- the master switch's hold

struct HoldCase {
    const char* name;
    uint8_t masterOn; // the switch as the user left it
    bool recall;      // a recall of kOtherSlot, else a preset file with kOtherRoles
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

class MasterSwitchAttackTest : public RolesMapAttackTest, public ::testing::WithParamInterface<HoldCase> {};

// The device never plays the new blocks through the old map with its
// outputs on: from the first frame that brings the new blocks to the map,
// the switch stays off; and it ends as the user left it, on or off.
TEST_P(MasterSwitchAttackTest, NewBlocksNeverPlayThroughTheOldMapWithTheSwitchOn)
{
    const HoldCase& c = GetParam();
    PrepareDevice(8, kEight, 200, c.masterOn);
    Connect();
    ASSERT_TRUE(Settled());
    ASSERT_EQ(g_byMasterOn, c.masterOn);
    const QString path = c.recall ? QString() : PresetFileWithRoles("other", kOtherRoles);

    if (c.recall)
        RecallPreset(kOtherSlot);
    else
        LoadPresetFile(path);
    ASSERT_TRUE(PumpUntil([&] { return MapOf(core.Snapshot()) == kOtherRoles; }));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();

    uint8_t master = c.masterOn;
    bool newBlocks = false, mapped = false;
    int maps = 0;
    for (const devsim::Frame& f : core.ReceivedFrames()) {
        if (f.type == kBlockOut && f.row == 0
            && ((f.command == dev::kCmdRequest && f.slot == kOtherSlot) || (f.command == dev::kCmdWrite && f.slot == 0)))
            newBlocks = true;
        if (IsItemWrite(f, SYS_ITEM_LEVEL) && f.payload.size() > kMasterOnByte) {
            master = f.payload[kMasterOnByte];
            EXPECT_FALSE(master != 0 && newBlocks && !mapped)
                << "the switch went on while the new blocks played through the old map";
        }
        if (IsItemWrite(f, SYS_ITEM_OUTPUT_MAP)) {
            ++maps;
            mapped = true;
            EXPECT_EQ(master, 0) << "map " << maps << " arrived with the switch on";
        }
    }
    EXPECT_GE(maps, 1);
    EXPECT_EQ(master, c.masterOn) << "the last switch frame";
    EXPECT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], c.masterOn);
    EXPECT_EQ(g_byMasterOn, c.masterOn);
    EXPECT_EQ(RoleFaults(&kOtherRoles), "");
}

INSTANTIATE_TEST_SUITE_P(LoadsAndRecalls, MasterSwitchAttackTest,
                         ::testing::Values(HoldCase{"PresetFileSwitchOn", 1, false},
                                           HoldCase{"PresetFileUsersSwitchOff", 0, false},
                                           HoldCase{"RecallSwitchOn", 1, true},
                                           HoldCase{"RecallUsersSwitchOff", 0, true}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------ a refused recall

// A recall of a preset never stored is refused; after "Yes" (or after "No"
// and a fresh program's "Yes" at its connect) the outputs keep the map's
// roles, and a good recall and a preset file's load that follow lay their
// own roles out as usual.
TEST_F(RolesMapAttackTest, RefusedRecallThenYesOrNoThenARecallAndALoad)
{
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No, then a fresh program's Yes");
        StartProgram();
        PrepareDevice(8, kEight, 200);
        Connect();
        ASSERT_TRUE(Settled());
        const QString file = PresetFileWithRoles(yes ? "eight-a" : "eight-b", kEight);

        boxes.Clear();
        boxes.Answer(yes ? platform::IDYES : platform::IDNO);
        ClearDeviceLog();
        if (yes) {
            RecallDevicePreset(kEmptySlot, [&] { return boxes.Count() >= 1 && g_bBusy == 0; });
            ASSERT_TRUE(Settled());
            EXPECT_EQ(core.Snapshot().m_sysLevel[kMasterOnByte], 1) << "the recall's hold was not ended";
        } else {
            RecallDevicePreset(kEmptySlot, [&] { return boxes.Count() >= 1; });
            ASSERT_TRUE(PumpUntil([&] { return !app->MainFrame()->isVisible(); }));
        }
        ASSERT_EQ(boxes.Count(), 1) << BoxTexts();
        EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!"));
        EXPECT_EQ(core.CountFrames({.command = dev::kCmdWrite, .type = kBlockSystem, .channel = SYS_ITEM_OUTPUT_MAP}),
                  0u)
            << "a refused recall sent the map";
        EXPECT_EQ(RolesText(MapOf(core.Snapshot())), RolesText(kEight));
        if (!yes) {
            // The device still plays the never-stored blocks: the next
            // program's connect raises the box again.
            StartProgram();
            boxes.Clear();
            boxes.Answer(platform::IDYES);
            Connect();
            // The box comes once the download is in; its Yes uploads.
            ASSERT_TRUE(PumpUntil([&] { return boxes.Count() >= 1; }));
            ASSERT_TRUE(Settled());
            EXPECT_EQ(boxes.Count(), 1) << BoxTexts();
        }
        EXPECT_EQ(RoleFaults(&kEight), "") << "after Yes";

        boxes.Clear();
        RecallPreset(kOtherSlot);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(RoleFaults(&kOtherRoles), "") << "after the good recall";

        LoadPresetFile(file);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(RoleFaults(&kEight), "") << "after the preset file's load";
    }
}

// --------------------------------------------- resets, then another device

// Output 3's current block holds nothing legal: the connect raises "File
// Data Error!".
void SpoilCurrentOutput(devsim::DeviceCore& core)
{
    core.SetImageBytes(0, OutAt(2), std::vector<uint8_t>(kOutBlockSize, 0));
}

// A six-output device met after an eight-output one: its "Yes" resets its six
// outputs with its own map's roles; a preset file saved then holds six
// outputs, and loaded on the eight-output device leaves outputs 7 and 8
// (block and map) as that device holds them.
TEST_F(RolesMapAttackTest, ResetOnASixOutputDeviceAfterAnEightOutputOne)
{
    PrepareDevice(8, kEight, 200);
    Connect();
    ASSERT_TRUE(Settled());
    Disconnect();

    PrepareDevice(6, kSix, 300);
    SpoilCurrentOutput(core);
    boxes.Clear();
    boxes.Answer(platform::IDYES);
    Connect();
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() >= 1; }));
    ASSERT_TRUE(Settled());
    ASSERT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(boxes.Count(), 1) << BoxTexts();
    EXPECT_EQ(RoleFaults(&kSix), "") << "after Yes";
    for (int o = 0; o < 6; ++o)
        EXPECT_EQ(int(core.Snapshot().m_images[0][OutAt(o) + kGainByte]), int(g_DefaultBands.bytes[kGainByte]))
            << "output " << o + 1 << " was not reset";
    const QString six = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "six-after-reset");
    ASSERT_FALSE(six.isEmpty());
    const QByteArray bytes = ReadFile(six);
    for (int o = 0; o < 6; ++o)
        EXPECT_EQ(int(uint8_t(bytes[qsizetype(kPresetFileTag + OutAt(o) + kOutRoleByte)])), int(kSix[size_t(o)]))
            << "the file's output " << o + 1;
    Disconnect();

    PrepareDevice(8, kEight, 400);
    Connect();
    ASSERT_TRUE(Settled());
    const devsim::DeviceState before = core.Snapshot();
    LoadPresetFile(six);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    // Roles 0x16 and 0x17 went to outputs 5 and 6: outputs 7 and 8 lost them.
    const Roles expected{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0};
    EXPECT_EQ(RoleFaults(&expected), "");
    const devsim::DeviceState after = core.Snapshot();
    for (int o = 6; o < 8; ++o) {
        std::vector<uint8_t> kept(before.m_images[0].begin() + ptrdiff_t(OutAt(o)),
                                  before.m_images[0].begin() + ptrdiff_t(OutAt(o) + kOutBlockSize));
        kept[kOutRoleByte] = 0;
        EXPECT_EQ(Hex(after.m_images[0].data() + OutAt(o), kOutBlockSize), Hex(kept.data(), kept.size()))
            << "output " << o + 1 << " changed more than its role";
    }
}

// A USB unplug resets the outputs offline with the unplugged device's roles;
// a preset file saved offline carries them, and on a device whose map
// differs its load lays them out and sends the map.
TEST_F(RolesMapAttackTest, UnplugResetOfflineThenADeviceWhoseMapDiffers)
{
    PrepareDevice(8, kEight, 200);
    ConnectUsb();
    ASSERT_TRUE(Settled());
    // The removal reaches the program first, so the unplug resets the outputs.
    ASSERT_TRUE(bus->DetachReportedFirst("fake-hid-1"));
    ASSERT_TRUE(PumpUntil([&] { return !view->IsConnected(); }));
    testing_gui::ProcessEvents();
    for (int o = 0; o < 8; ++o) {
        EXPECT_EQ(int(g_byOutputMap[o]), int(kEight[size_t(o)])) << "output " << o + 1;
        EXPECT_EQ(Record(o)->GetRole(), int(kEight[size_t(o)])) << "output " << o + 1;
        EXPECT_EQ(int(g_CurrentImage.out[o].bytes[kOutRoleByte]), int(kEight[size_t(o)])) << "output " << o + 1;
        EXPECT_EQ(OutputRole(o), int(kEight[size_t(o)])) << "output " << o + 1;
    }
    AnswerFileDialogs(dir.filePath("offline"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    const QString offline = dir.filePath("offline." + g_strPresetExt);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(offline); }));
    const QByteArray bytes = ReadFile(offline);
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(int(uint8_t(bytes[qsizetype(kPresetFileTag + OutAt(o) + kOutRoleByte)])), int(kEight[size_t(o)]))
            << "the offline file's output " << o + 1;

    PrepareDevice(8, kOtherRoles, 300);
    view->NetSocket().SetTarget("127.0.0.1", server.Port());
    Connect();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(RoleFaults(&kOtherRoles), "") << "after the connect";
    LoadPresetFile(offline);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(RoleFaults(&kEight), "") << "after the offline file's load";
}

// ------------------------------------------------------------ the tweeter guard

// An output's crossover row: high-pass frequency, type and slope, then the
// low-pass's.
std::vector<uint8_t> XoverRow(uint16_t hpf, uint8_t hpfSlope, uint16_t lpf)
{
    return {uint8_t(hpf), uint8_t(hpf >> 8), 0, hpfSlope, uint8_t(lpf), uint8_t(lpf >> 8), 0, 1};
}

std::string XoverText(const uint8_t* row)
{
    std::ostringstream s;
    s << "HPF " << platform::ReadLE16(row) << " slope " << int(row[3]) << ", LPF " << platform::ReadLE16(row + 4);
    return s.str();
}

// The guard judges the role an output ends with: of two outputs whose
// blocks in the file carry the same tweeter role, the one that keeps it is
// guarded and the one that lost it keeps its crossover; outputs 7 and 8,
// tweeters that a six-output file lacks, keep their own bytes.
TEST_F(RolesMapAttackTest, TweeterGuardOnOutputsThatLoseTheirRoleOrThatTheFileLacks)
{
    const Roles tweeters{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x01, 0x0b};
    // The file: outputs 1 and 7 both front-left tweeter at 500 Hz.
    PrepareDevice(8, kEight, 200);
    core.SetImageBytes(0, OutAt(0) + kXoverRow, XoverRow(500, 2, 20000));
    core.SetImageBytes(0, OutAt(6) + kXoverRow, XoverRow(500, 2, 20000));
    Connect();
    ASSERT_TRUE(Settled());
    Roles dup = kEight;
    dup[0] = 0x01;
    dup[6] = 0x01;
    const QString dupFile = PresetFileWithRoles("dup-tweeter", dup);
    Disconnect();
    // A six-output file from a six-output device.
    PrepareDevice(6, kSix, 250);
    Connect();
    ASSERT_TRUE(Settled());
    const QString sixFile = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "six");
    ASSERT_FALSE(sixFile.isEmpty());
    Disconnect();

    // The device: tweeters on outputs 7 and 8 with a 500 Hz high-pass of its
    // own (device data is not guarded).
    const auto prepare = [&] {
        PrepareDevice(8, tweeters, 300);
        for (int o : {6, 7})
            core.SetImageBytes(0, OutAt(o) + kXoverRow, XoverRow(500, 2, 20000));
    };

    {
        SCOPED_TRACE("duplicate tweeter roles");
        prepare();
        Connect();
        ASSERT_TRUE(Settled());
        LoadPresetFile(dupFile);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(RoleFaults(), "");
        const devsim::DeviceState s = core.Snapshot();
        int tweeters = 0;
        for (int o : {0, 6}) {
            const uint8_t* row = s.m_images[0].data() + OutAt(o) + kXoverRow;
            const bool plays = s.m_outputMap[size_t(o)] == 0x01;
            tweeters += plays;
            EXPECT_EQ(XoverText(row), XoverText(XoverRow(plays ? 1000 : 500, 2, 20000).data()))
                << "output " << o + 1 << (plays ? ", the tweeter" : ", which lost the role");
            XoverRecord shown{};
            Record(o)->GetXoverRecord(shown);
            uint8_t record[kRowSize];
            shown.ToRow(record);
            EXPECT_EQ(XoverText(record), XoverText(row)) << "output " << o + 1 << "'s record";
        }
        EXPECT_EQ(tweeters, 1);
        Disconnect();
    }
    {
        SCOPED_TRACE("a six-output file on eight outputs whose outputs 7 and 8 are tweeters");
        prepare();
        Connect();
        ASSERT_TRUE(Settled());
        const devsim::DeviceState before = core.Snapshot();
        LoadPresetFile(sixFile);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        Roles expected = kSix;
        expected[6] = 0x01;
        expected[7] = 0x0b;
        EXPECT_EQ(RoleFaults(&expected), "");
        const devsim::DeviceState after = core.Snapshot();
        for (int o : {6, 7})
            EXPECT_EQ(Hex(after.m_images[0].data() + OutAt(o), kOutBlockSize),
                      Hex(before.m_images[0].data() + OutAt(o), kOutBlockSize))
                << "output " << o + 1;
    }
}

// ------------------------------------------- a recall after a role choice

// A role chosen on the output page changes the map, not the block; a recall
// right after lays the recalled blocks' roles out and sends the map.
TEST_F(RolesMapAttackTest, RecallRightAfterARoleChosenOnTheOutputPage)
{
    PrepareDevice(8, kEight, 200);
    Connect();
    ASSERT_TRUE(Settled());
    view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(6), platform::LPARAM(0x13));
    testing_gui::ProcessEvents();
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_outputMap[6] == 0x13; }));
    RecallPreset(2);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(RoleFaults(&kEight), "") << "after the recall";
}

} // namespace
