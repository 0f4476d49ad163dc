// Loads, source changes and the master code's reset from the states a used
// program meets: a preset file whose blocks give two outputs the same role, a
// device whose second source is 6 (none to the source matrix) when the user
// picks another source, a device whose current blocks disagree with its map
// when Save All runs, and a locked device reset over USB. After each load the
// device's map and current blocks, the program's map and records name the
// same role for every output, no role twice, and a fresh program connects
// without a box.
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "devsim/DeviceLayout.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutputDlg.h"
#include "platform/UserMessages.h"
#include "pages/input/InPutDlg.h"
#include "presets/PWDlg.h"
#include "presets/PassWordEdit.h"
#include "platform/ByteOrder.h"
#include "widgets/XPButton.h"

namespace {

using Image = devsim::Image;
using Roles = std::array<uint8_t, kMaxOutputs>;

constexpr Roles kEight{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};
constexpr size_t kGainByte = size_t(kOutRowBasic) * kRowSize + 2;
constexpr size_t kPresetTag = 1 + 15; // a single-preset file's tag, its length first

size_t OutAt(int output) { return kOutBlockOffset + size_t(output) * kOutBlockSize; }

std::string Hex(int v)
{
    std::ostringstream s;
    s << "0x" << std::hex << v;
    return s.str();
}

class LoadRolesResetAttackTest : public e2e::MainWindowFixture {
protected:
    // A fresh program connects with no box and finds the roles in agreement.
    void ExpectAFreshProgramConnectsAlike()
    {
        StartProgram();
        boxes.Clear();
        Connect();
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(RoleFaults(), "") << "after a fresh program's connect";
    }
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }

    // A used device: its own level on every output of every preset, `map`
    // as its map and in every block.
    void PrepareDevice(int outputs, const Roles& map, int gains) { PrepareDevice(outputs, map, map, gains); }
    // The same, with the current setting's blocks carrying `blocks`.
    void PrepareDevice(int outputs, const Roles& map, const Roles& blocks, int gains)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        core.Modify([&](devsim::DeviceState& s) { std::copy(map.begin(), map.end(), s.m_outputMap.begin()); });
        for (int slot = 0; slot <= kPresetSlots; ++slot)
            for (int o = 0; o < kMaxOutputs; ++o) {
                std::vector<uint8_t> block = core.ImageBytes(slot, OutAt(o), kOutBlockSize);
                platform::WriteLE16(block.data() + kGainByte, uint16_t(gains + 10 * slot + o));
                block[kOutRoleByte] = slot ? map[size_t(o)] : blocks[size_t(o)];
                core.SetImageBytes(slot, OutAt(o), block);
            }
    }
    // Chooses `role` for output `output` on the output page, as its strip's
    // role menu reports a choice.
    bool ChooseRole(int output, int role)
    {
        view->OutputPage()->PostMessage(WM_OUTPUT_ROLE_CHANGED, platform::WPARAM(output), platform::LPARAM(role));
        testing_gui::ProcessEvents();
        return true;
    }
    // Where the device's map, its current blocks and the program disagree on
    // what an output plays, or a role is played twice.
    std::string RoleFaults()
    {
        std::ostringstream f;
        const devsim::DeviceState s = core.Snapshot();
        for (int o = 0; o < s.m_outputs; ++o) {
            const int map = s.m_outputMap[size_t(o)];
            const auto check = [&](const char* where, int got) {
                if (got != map)
                    f << " output " << o + 1 << ' ' << where << ' ' << Hex(got) << " not the device map's " << Hex(map) << ';';
            };
            check("device block", s.m_images[0][OutAt(o) + kOutRoleByte]);
            check("program map", g_byOutputMap[o]);
            check("record", Record(o)->GetRole());
            check("image block", g_CurrentImage.out[o].bytes[kOutRoleByte]);
            for (int p = 0; p < o; ++p)
                if (map && s.m_outputMap[size_t(p)] == map)
                    f << " outputs " << p + 1 << " and " << o + 1 << " both play " << Hex(map) << ';';
        }
        return f.str();
    }
};

// A preset file whose blocks give two outputs the same role (written by hand
// or by another tool): the load keeps one output per role, on the device and
// in the program alike, and the next connect finds them so.
TEST_F(LoadRolesResetAttackTest, APresetFileWithDuplicateRolesLeavesOneOutputPerRole)
{
    PrepareDevice(8, kEight, 200);
    Connect();
    const QString saved = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "eight");
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_TRUE(PumpUntilIdle());
    const QByteArray good = ReadFile(saved);
    ASSERT_EQ(size_t(good.size()), kPresetTag + dev::kImageSize);

    const struct {
        const char* name;
        Roles roles;
    } files[] = {
        {"outputs 5 and 6 both rear left", {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x0f, 0x16, 0x17}},
        {"outputs 1 and 8 both front left", {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x03}},
    };
    int n = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        Disconnect();
        PrepareDevice(8, kEight, 300);
        Connect();
        QByteArray bytes = good;
        for (int o = 0; o < 8; ++o)
            bytes[qsizetype(kPresetTag + OutAt(o) + kOutRoleByte)] = char(file.roles[size_t(o)]);
        LoadThroughMenu(ID_LOAD_PRESET_FILE, dir.filePath(QString("dup-%1.").arg(n++) + g_strPresetExt), bytes);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(RoleFaults(), "") << "after the load";

        const Roles map = [&] {
            Roles m{};
            const devsim::DeviceState s = core.Snapshot();
            std::copy_n(s.m_outputMap.begin(), kMaxOutputs, m.begin());
            return m;
        }();
        ExpectAFreshProgramConnectsAlike();
        for (int o = 0; o < 8; ++o)
            EXPECT_EQ(int(core.Snapshot().m_outputMap[size_t(o)]), int(map[size_t(o)])) << "the connect changed the map";
    }
}

// The device's own panel left input 2 with second source 6. The user picks
// another source on the input page: the device takes it, with a second
// source that is none, and a fresh program connects without a box.
TEST_F(LoadRolesResetAttackTest, SecondSourceSixThenAUserSourceChoice)
{
    PrepareDevice(8, kEight, 200);
    core.SetInputSource(2, 6);
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    ASSERT_EQ(g_nCurInput, 2);
    ASSERT_TRUE(OutputWritesSettled());

    QTest::mouseClick(&view->InputPage()->Button(CInPutDlg::IDC_SOURCE + 3), Qt::LeftButton);
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_sysInput[devsim::kInputSource] == 3; }));
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(g_nCurInput, 3);
    const uint8_t second = core.Snapshot().m_sysInput[devsim::kInputSecondSource];
    EXPECT_TRUE(second >= 6) << "second source " << int(second) << " is a real source";
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();

    // Save All holds the device's values, and the backup loads back.
    const QString path = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(PumpUntilIdle());
    core.SetInputSource(2, 6);
    ASSERT_TRUE(PumpUntil([&] { return g_nCurInput == 2; }));
    boxes.Clear();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(core.Snapshot().m_sysInput[devsim::kInputSource], 3);
    EXPECT_EQ(g_nCurInput, 3);

    StartProgram();
    boxes.Clear();
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(g_nCurInput, 3);
}

// Save All right after the connect to a device whose current blocks carry
// other roles than its map: the backup's blocks carry the map's roles, and
// loading it back leaves the device's blocks agreeing with its map.
TEST_F(LoadRolesResetAttackTest, SaveAllAfterConnectingToADeviceWhoseBlocksDisagree)
{
    PrepareDevice(8, kEight, {0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0x0f, 0x12}, 200);
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    const QString path = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
    ASSERT_FALSE(path.isEmpty());
    ASSERT_TRUE(PumpUntilIdle());
    const QByteArray backup = ReadFile(path);
    const size_t current = 1 + 18 + size_t(kPresetSlots) * dev::kImageSize;
    ASSERT_GE(size_t(backup.size()), current + dev::kImageSize + kMaxOutputs);
    for (int o = 0; o < 8; ++o) {
        EXPECT_EQ(int(uint8_t(backup[qsizetype(current + OutAt(o) + kOutRoleByte)])), int(kEight[size_t(o)]))
            << "the backup's block of output " << o + 1;
        EXPECT_EQ(int(uint8_t(backup[backup.size() - kMaxOutputs + o])), int(kEight[size_t(o)]))
            << "the backup's map, output " << o + 1;
    }

    boxes.Clear();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(RoleFaults(), "") << "after loading the backup";
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(int(core.Snapshot().m_outputMap[size_t(o)]), int(kEight[size_t(o)])) << "map, output " << o + 1;
}

// An all-presets file with an old tag, or whose map gives two outputs the
// same role, loaded onto a device whose current blocks disagree with its
// map: every output ends with one role, the same in the device's map, its
// blocks and the program, and a fresh program connects without a box.
TEST_F(LoadRolesResetAttackTest, OldOrDuplicateMapAllPresetsFiles)
{
    PrepareDevice(8, kEight, 200);
    Connect();
    const QString saved = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
    ASSERT_FALSE(saved.isEmpty());
    ASSERT_TRUE(PumpUntilIdle());
    const QByteArray good = ReadFile(saved);

    const struct {
        const char* name;
        const char* tag;
        Roles map;
    } files[] = {
        {"an old tag", CHMX270Doc::kTagAllFileOld1, kEight},
        {"outputs 5 and 6 both rear left in the map", nullptr, {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x0f, 0x16, 0x17}},
        {"outputs 2 and 7 both front right in the map", nullptr, {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x09, 0x17}},
    };
    int n = 0;
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        Disconnect();
        PrepareDevice(8, {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17}, {0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0x0f, 0x12}, 300);
        Connect();
        QByteArray bytes = good;
        if (file.tag)
            bytes.replace(1, int(std::strlen(file.tag)), file.tag);
        for (int o = 0; o < 8; ++o)
            bytes[bytes.size() - kMaxOutputs + o] = char(file.map[size_t(o)]);
        LoadThroughMenu(ID_LOAD_ALL_FILE, dir.filePath(QString("all-%1.").arg(n++) + g_strAllExt), bytes);
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
        EXPECT_EQ(RoleFaults(), "") << "after the load";
        ExpectAFreshProgramConnectsAlike();
    }
}

// A recall of a stored preset right after a preset file's load, as soon as
// the preset menu opens again: the recalled preset's roles stand, in the
// device's map and blocks and in the program alike.
TEST_F(LoadRolesResetAttackTest, RecallRightAfterALoadKeepsTheRecalledRoles)
{
    PrepareDevice(8, kEight, 200);
    Connect();
    const QString saved = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "eight");
    ASSERT_FALSE(saved.isEmpty());
    QByteArray bytes = ReadFile(saved);
    const Roles swapped{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0x0f, 0x12};
    for (int o = 0; o < 8; ++o)
        bytes[qsizetype(kPresetTag + OutAt(o) + kOutRoleByte)] = char(swapped[size_t(o)]);

    ClearDeviceLog();
    LoadThroughMenu(ID_LOAD_PRESET_FILE, dir.filePath("swapped." + g_strPresetExt), bytes);
    // The preset menu opens again once the upload's progress window is gone.
    ASSERT_TRUE(PumpUntilIdle());
    RecallDevicePreset(2, [&] {
        return core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = 2, .row = 0}) >= size_t(kMaxOutputs)
            && g_bOnline == 1 && g_bBusy == 0;
    });
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(RoleFaults(), "") << "after the recall";
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(int(core.Snapshot().m_outputMap[size_t(o)]), int(kEight[size_t(o)])) << "map, output " << o + 1;
    const devsim::DeviceState s = core.Snapshot();
    EXPECT_EQ(std::memcmp(s.m_images[0].data() + kOutBlockOffset, s.m_images[2].data() + kOutBlockOffset,
                          kOutBlockSize * 8),
              0)
        << "the current outputs are not stored preset 2's";
}

// A role chosen on the output page changes the device's map but not its
// block; a six-output preset file loaded afterwards on the eight-output
// device leaves output 7's block carrying the chosen role, and so does a
// recall followed by another choice and a Save All's backup loaded back.
TEST_F(LoadRolesResetAttackTest, ARoleChosenOnTheOutputPageThenALoad)
{
    const Roles sixRear{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0, 0};
    PrepareDevice(6, sixRear, 100);
    Connect();
    const QString six = SaveFileThroughMenu(ID_SAVE_PRESET_FILE, "six");
    ASSERT_FALSE(six.isEmpty());
    Disconnect();

    PrepareDevice(8, kEight, 200);
    Connect();
    ASSERT_TRUE(ChooseRole(6, 0x13));
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_outputMap[6] == 0x13; }));
    ASSERT_TRUE(OutputWritesSettled());
    Roles expected = kEight;
    expected[6] = 0x13;

    boxes.Clear();
    AnswerFileDialogs(six);
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(RoleFaults(), "") << "after the preset file's load";
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(int(core.Snapshot().m_outputMap[size_t(o)]), int(expected[size_t(o)])) << "map, output " << o + 1;

    // Another choice, then the backup of this state loaded back.
    ASSERT_TRUE(ChooseRole(7, 0x14));
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_outputMap[7] == 0x14; }));
    ASSERT_TRUE(OutputWritesSettled());
    expected[7] = 0x14;
    const QString backup = SaveFileThroughMenu(ID_SAVE_ALL_FILE, "backup");
    ASSERT_FALSE(backup.isEmpty());
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(ChooseRole(7, 0x17));
    ASSERT_TRUE(PumpUntil([&] { return core.Snapshot().m_outputMap[7] == 0x17; }));
    ASSERT_TRUE(OutputWritesSettled());
    boxes.Clear();
    AnswerFileDialogs(backup);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(RoleFaults(), "") << "after the backup's load";
    for (int o = 0; o < 8; ++o)
        EXPECT_EQ(int(core.Snapshot().m_outputMap[size_t(o)]), int(expected[size_t(o)])) << "map, output " << o + 1;

    ExpectAFreshProgramConnectsAlike();
}

// The master code at the login over USB: after the reset the program shows
// what the device then holds, its levels and roles, unlocked.
TEST_F(LoadRolesResetAttackTest, MasterCodeResetOverUsbReadsTheDeviceAgain)
{
    platform::SettingsStore::SetString("Security", "MasterCode", "Qz4711");
    PrepareDevice(8, {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x05, 0x0b}, 380);
    Connect();
    ToggleDataLock("dev pw");
    Disconnect();
    core.SetPassword("Ab12cd", true);
    const devsim::DeviceState factory = devsim::DeviceState::Defaults(8);

    testing_gui::ModalScript script;
    script.Then(TypePassword<CPWDlg>("Qz4711"));
    boxes.Clear();
    ConnectUsb();
    EXPECT_EQ(script.Shown(), 1);
    ASSERT_TRUE(PumpUntil([&] { return DeviceGot(dev::kCmdWrite, kBlockSystem, SYS_ITEM_FACTORY_RESET); }));
    ASSERT_TRUE(PumpUntil([&] {
        size_t reads = 0;
        bool reset = false;
        for (const devsim::Frame& f : core.ReceivedFrames()) {
            reset |= f.command == dev::kCmdWrite && f.type == kBlockSystem && f.channel == SYS_ITEM_FACTORY_RESET;
            reads += reset && f.command == dev::kCmdRequest && f.type == kBlockOut && f.slot == 0;
        }
        return reads >= 8;
    })) << "no output block was read after the factory reset";
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(g_bDataLocked, 0);
    for (int o = 0; o < 8; ++o) {
        EXPECT_EQ(RecordGain(o), int(platform::ReadLE16(factory.m_images[0].data() + OutAt(o) + kGainByte)))
            << "output " << o + 1;
        EXPECT_EQ(Record(o)->GetRole(), int(factory.m_outputMap[size_t(o)])) << "output " << o + 1;
        EXPECT_EQ(int(g_byOutputMap[o]), int(factory.m_outputMap[size_t(o)])) << "output " << o + 1;
    }
}

} // namespace
