// What each output plays is one thing: after a PC file load or a recall of a
// stored preset, the device's output map, each current output block's role
// byte, the program's map, records, role menus and both pages that lay the
// roles out name the same role for every output, and so do a fresh
// program's connect and the next Save All Presets. A single-preset file's
// roles are its blocks'; an all-presets file's are its map's.
//
// The device's bytes after a load are compared whole with what the file and
// the device held before, never with the program's own routines.
#include <QFile>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "model/KTV_Data.h"
#include "model/KTVEQ.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "platform/ByteOrder.h"

namespace {

using namespace e2e;

// Save All Presets first downloads the six stored presets: time for a loaded machine.
constexpr int kDownloadAllMs = 30000;

constexpr Roles kSix{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0};
constexpr Roles kSixSwapped{0x03, 0x09, 0x04, 0x0a, 0x17, 0x16, 0, 0};
constexpr Roles kSixRear{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0, 0};
constexpr Roles kEight{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};

constexpr size_t kXoverRow = size_t(kOutRowXover) * kRowSize;

// An output's crossover row: high-pass frequency, type and slope, then the
// low-pass's (frequencies 16-bit little-endian; slope 8 is off).
struct Xover {
    uint16_t hpf = 20;
    uint8_t hpfType = 0, hpfSlope = 1;
    uint16_t lpf = 20000;
    uint8_t lpfType = 0, lpfSlope = 1;

    std::vector<uint8_t> Row() const
    {
        return {uint8_t(hpf), uint8_t(hpf >> 8), hpfType, hpfSlope, uint8_t(lpf), uint8_t(lpf >> 8), lpfType, lpfSlope};
    }
};

std::string XoverText(const uint8_t* row)
{
    std::ostringstream s;
    s << "HPF " << platform::ReadLE16(row) << " Hz type " << int(row[2]) << " slope " << int(row[3]) << ", LPF "
      << platform::ReadLE16(row + 4) << " Hz type " << int(row[6]) << " slope " << int(row[7]);
    return s.str();
}

class RolesAcrossLoadsTest : public e2e::MainWindowFixture {
protected:
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }

    QString SaveThroughMenu(int command, const QString& base)
    {
        AnswerFileDialogs(dir.filePath(base));
        PresetMenu(command);
        const QString path = dir.filePath(base + '.' + (command == ID_SAVE_ALL_FILE ? g_strAllExt : g_strPresetExt));
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs)) << path.toStdString();
        EXPECT_TRUE(PumpUntilIdle());
        EXPECT_EQ(boxes.Count(), 0);
        return path;
    }
    void Load(int command, const QString& path)
    {
        boxes.Clear();
        AnswerFileDialogs(path);
        PresetMenu(command);
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    void ConnectFresh()
    {
        StartProgram();
        boxes.Clear();
        Connect();
        ASSERT_TRUE(OutputWritesSettled());
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    }
    // A fresh program connects, then saves all presets: it shows the roles the
    // device was left with, and its backup holds them in its map and in its
    // current setting's blocks.
    void ExpectFreshProgramKeeps(const Roles& expected, const std::string& name)
    {
        const devsim::DeviceState before = core.Snapshot();
        ConnectFresh();
        EXPECT_EQ(ProgramRoleFaults(expected), "") << "after a fresh program's connect";
        const QByteArray backup = ReadFile(SaveThroughMenu(ID_SAVE_ALL_FILE, QString::fromStdString(name)));
        ASSERT_EQ(backup.size(), qsizetype(kAllFileTag + 7 * dev::kImageSize + kAllFileSysValues));
        Roles present{};
        std::copy_n(expected.begin(), g_nOutChannels, present.begin());
        EXPECT_EQ(MapOf(backup), present) << "the next Save All's map";
        EXPECT_EQ(BlockRolesOf(CurrentOf(backup, true), g_nOutChannels), present) << "the next Save All's blocks";
        // Neither the connect nor the save changed the device.
        const devsim::DeviceState after = core.Snapshot();
        // (The connect writes the current setting's name back as it read it.)
        for (int slot = 0; slot <= kPresetSlots; ++slot)
            EXPECT_EQ(Differences(after.m_images[size_t(slot)], before.m_images[size_t(slot)], slot ? 0 : kImageNameSize), "")
                << "preset " << slot;
        EXPECT_EQ(after.m_outputMap, before.m_outputMap);
    }
};

// A single-preset file's roles are its blocks': on an eight-output device a
// six-output file takes the subwoofer roles of outputs 7 and 8, an
// eight-output file loaded afterwards gives them back, on a six-output device
// a file that swaps the roles of outputs 5 and 6 swaps them in the map too,
// and the recall of a stored preset whose roles differ from the map is such a
// load. A used program, which has known devices of both output counts and
// downloaded their stored presets, loads each file.
TEST_F(RolesAcrossLoadsTest, SinglePresetFileRolesReachTheDevicesMap)
{
    // The files, saved by this program from devices whose map and blocks agree.
    PrepareDevice(6, kSixSwapped, kSixSwapped, 100, 40);
    Connect();
    const QString swapped = SaveThroughMenu(ID_SAVE_PRESET_FILE, "swapped");
    Disconnect();
    PrepareDevice(6, kSix, kSix, 150, 40);
    Connect();
    const QString six = SaveThroughMenu(ID_SAVE_PRESET_FILE, "six");
    Disconnect();
    PrepareDevice(8, kEight, kEight, 200, 40);
    Connect();
    const QString eight = SaveThroughMenu(ID_SAVE_PRESET_FILE, "eight");
    SaveThroughMenu(ID_SAVE_ALL_FILE, "used");

    int n = 0;
    const auto loadAndCheck = [&](const QString& path, int fileOutputs, const Roles& roles) {
        const devsim::DeviceState before = core.Snapshot();
        const Image file = CurrentOf(ReadFile(path), false);
        Load(ID_LOAD_PRESET_FILE, path);
        EXPECT_EQ(DeviceRoleFaults(roles), "") << "after the load";
        EXPECT_EQ(ProgramRoleFaults(roles), "") << "after the load";

        // The device holds the file's music inputs and outputs, its own other
        // outputs and, in every block, the role its output now plays; its
        // stored presets and system items are as they were.
        const devsim::DeviceState after = core.Snapshot();
        Image expected = before.m_images[0];
        std::memcpy(expected.data() + kMusicBlockOffset, file.data() + kMusicBlockOffset, kMusicBlockSize * kMusicInputs);
        for (int o = 0; o < before.m_outputs; ++o) {
            if (o < fileOutputs)
                std::memcpy(expected.data() + OutAt(o), file.data() + OutAt(o), kOutBlockSize);
            expected[OutAt(o) + kOutRoleByte] = roles[size_t(o)];
        }
        EXPECT_EQ(Differences(after.m_images[0], expected, kImageNameSize), "") << "current setting";
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            EXPECT_EQ(Differences(after.m_images[size_t(slot)], before.m_images[size_t(slot)]), "") << "preset " << slot;
        EXPECT_EQ(after.m_sysInput, before.m_sysInput);
        EXPECT_EQ(after.m_sysLevel, before.m_sysLevel);

        ExpectFreshProgramKeeps(roles, "after-" + std::to_string(n++));
    };

    // Another eight-output device: the six-output file takes the roles of
    // outputs 7 and 8; kept as stored preset 2.
    Disconnect();
    PrepareDevice(8, kEight, kEight, 250, 40);
    Connect();
    {
        SCOPED_TRACE("six-output file on an eight-output device");
        loadAndCheck(six, 6, kSix);
    }
    StoreDevicePreset(2, "Six");
    {
        SCOPED_TRACE("eight-output file loaded afterwards");
        loadAndCheck(eight, 8, kEight);
    }
    {
        // The recall copies stored preset 2 into the current setting.
        SCOPED_TRACE("recall of a stored preset whose roles differ from the map");
        const Image stored = core.Snapshot().m_images[2];
        ClearDeviceLog();
        RecallDevicePreset(2, [&] {
            return core.CountFrames({.command = 0xA2, .type = kBlockOut, .slot = 2, .row = 0}) >= size_t(kMaxOutputs)
                && g_bOnline == 1 && g_bBusy == 0;
        });
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_EQ(DeviceRoleFaults(kSix), "") << "after the recall";
        EXPECT_EQ(ProgramRoleFaults(kSix), "") << "after the recall";
        EXPECT_EQ(Differences(core.Snapshot().m_images[0], stored, kMusicBlockOffset), "") << "current setting";
        ExpectFreshProgramKeeps(kSix, "after-recall");
    }

    // A six-output device: the file swaps the roles of outputs 5 and 6.
    Disconnect();
    PrepareDevice(6, kSix, kSix, 300, 40);
    Connect();
    {
        SCOPED_TRACE("roles of outputs 5 and 6 swapped on a six-output device");
        loadAndCheck(swapped, 6, kSixSwapped);
    }
}

// An all-presets file's roles are its map's, for every decision of its load:
// a six-output backup whose map gives outputs 5 and 6 the rear roles while
// their blocks still carry the subwoofer roles takes nothing from outputs 7
// and 8 of an eight-output device, and the blocks it sends carry the map's
// roles. The device loaded onto has its map and current blocks in agreement,
// or not (as an eight-output file loaded without its map leaves it): a
// connect lays the outputs out from the map and a save holds the map's roles,
// and the load leaves every block carrying its output's role.
TEST_F(RolesAcrossLoadsTest, AllPresetsFileRolesComeFromItsMap)
{
    PrepareDevice(6, kSixRear, kSixRear, 100, 45);
    Connect();
    const devsim::DeviceState saver = core.Snapshot();
    QByteArray backup = ReadFile(SaveThroughMenu(ID_SAVE_ALL_FILE, "six"));
    ASSERT_EQ(MapOf(backup), kSixRear);
    // Outputs 5 and 6 of the backup's current setting carry the subwoofer roles.
    const size_t current = kAllFileTag + size_t(kPresetSlots) * dev::kImageSize;
    backup[qsizetype(current + OutAt(4) + kOutRoleByte)] = char(0x16);
    backup[qsizetype(current + OutAt(5) + kOutRoleByte)] = char(0x17);
    const QString path = dir.filePath("disagreeing." + g_strAllExt);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(backup);
    }

    const struct {
        const char* name;
        Roles blocks;
    } devices[] = {
        {"a device whose map and blocks agree", kEight},
        {"a device whose blocks disagree with its map", {0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0x0f, 0x12}},
    };
    int n = 0;
    for (const auto& device : devices) {
        SCOPED_TRACE(device.name);
        Disconnect();
        PrepareDevice(8, kEight, device.blocks, 300, 40);
        Connect();
        ASSERT_EQ(g_nOutChannels, 8);
        EXPECT_EQ(ProgramRoleFaults(kEight), "") << "after the connect";
        const Image saved = CurrentOf(ReadFile(SaveThroughMenu(ID_SAVE_PRESET_FILE, QString("eight-%1").arg(n))), false);
        EXPECT_EQ(BlockRolesOf(saved, 8), kEight) << "a single-preset file saved after the connect";

        const devsim::DeviceState before = core.Snapshot();
        Load(ID_LOAD_ALL_FILE, path);
        EXPECT_EQ(DeviceRoleFaults(kEight), "") << "after the load";
        EXPECT_EQ(ProgramRoleFaults(kEight), "") << "after the load";

        // The device holds the backup's current setting with the map's roles,
        // its own outputs 7 and 8, the backup's stored presets on outputs 1-6
        // and its own on 7 and 8, and the backup's system items.
        const devsim::DeviceState after = core.Snapshot();
        const Image file = CurrentOf(backup, true);
        Image expected = before.m_images[0];
        std::memcpy(expected.data() + kMusicBlockOffset, file.data() + kMusicBlockOffset, OutAt(6) - kMusicBlockOffset);
        for (int o = 0; o < kMaxOutputs; ++o)
            expected[OutAt(o) + kOutRoleByte] = kEight[size_t(o)];
        EXPECT_EQ(Differences(after.m_images[0], expected, kImageNameSize), "") << "current setting";
        for (int slot = 1; slot <= kPresetSlots; ++slot) {
            Image stored = before.m_images[size_t(slot)];
            const Image fromFile = StoredOf(backup, slot);
            std::memcpy(stored.data(), fromFile.data(), kImageNameSize);
            std::memcpy(stored.data() + kMusicBlockOffset, fromFile.data() + kMusicBlockOffset, OutAt(6) - kMusicBlockOffset);
            EXPECT_EQ(Differences(after.m_images[size_t(slot)], stored), "") << "preset " << slot;
        }
        EXPECT_EQ(after.m_sysInput, saver.m_sysInput);
        EXPECT_EQ(after.m_sysLevel, saver.m_sysLevel);
        EXPECT_EQ(platform::ReadLE16(after.m_sysLevel.data()), 45);

        ExpectFreshProgramKeeps(kEight, "after-" + std::to_string(n++));
    }
}

// The tweeter guard of a preset file's load judges each output by the role
// the file gives it, not by the role the device's map gave it before: a
// file that puts a subwoofer and a tweeter where the device had them the
// other way round, or a woofer where the device had a tweeter, reaches a
// device whose map differs from the file's roles with the same bytes as one
// whose map already equals them.
TEST_F(RolesAcrossLoadsTest, TweeterGuardJudgesTheRolesTheFileGives)
{
    const struct {
        const char* name;
        Roles file;   // the roles the file's blocks carry
        Roles before; // the map of the device whose map differs
        // Crossovers of the file's outputs (the others the program's
        // defaults) and what each reaches the device as.
        std::vector<std::tuple<int, Xover, Xover>> xovers;
    } cases[] = {
        {"a subwoofer and a tweeter where the device had them the other way round",
         {0x16, 0x0b, 0x05, 0x0f, 0x12, 0x15, 0x01, 0x17},
         {0x01, 0x0b, 0x05, 0x0f, 0x12, 0x15, 0x16, 0x17},
         {
             {0, Xover{.hpf = 20, .hpfSlope = 3, .lpf = 80, .lpfSlope = 3},
              Xover{.hpf = 20, .hpfSlope = 3, .lpf = 80, .lpfSlope = 3}},
             {6, Xover{.hpf = 500, .hpfType = 1, .hpfSlope = 3, .lpf = 16000, .lpfType = 1},
              Xover{.hpf = 1000, .hpfType = 1, .hpfSlope = 3, .lpf = 16000, .lpfType = 1}},
         }},
        {"a woofer where the device had a tweeter, a tweeter with its high-pass off where it had a subwoofer",
         {0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x13, 0x17},
         {0x01, 0x0b, 0x05, 0x15, 0x0f, 0x12, 0x16, 0x17},
         {
             {0, Xover{.hpf = 50, .hpfSlope = 2, .lpf = 900}, Xover{.hpf = 50, .hpfSlope = 2, .lpf = 900}},
             {6, Xover{.hpf = 400, .hpfSlope = 8, .lpf = 600}, Xover{.hpf = 1000, .hpfSlope = 1, .lpf = 20000}},
         }},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file, saved from a device that plays its roles.
        PrepareDevice(8, c.file, c.file, 200, 40);
        for (const auto& [o, inFile, onDevice] : c.xovers)
            core.SetImageBytes(0, OutAt(o) + kXoverRow, inFile.Row());
        Connect();
        const QString path = SaveThroughMenu(ID_SAVE_PRESET_FILE, QString("guard-%1").arg(n++));
        const Image file = CurrentOf(ReadFile(path), false);
        for (const auto& [o, inFile, onDevice] : c.xovers)
            ASSERT_EQ(XoverText(file.data() + OutAt(o) + kXoverRow), XoverText(inFile.Row().data()))
                << "output " << o + 1 << " in the file";
        Disconnect();

        // Two devices alike but for their map: it differs from the file's
        // roles, or already equals them.
        std::array<devsim::DeviceState, 2> after;
        for (int d = 0; d < 2; ++d) {
            SCOPED_TRACE(d == 0 ? "map differs" : "map already equal");
            const Roles& map = d == 0 ? c.before : c.file;
            PrepareDevice(8, map, map, 300, 50);
            Connect();
            Load(ID_LOAD_PRESET_FILE, path);
            after[size_t(d)] = core.Snapshot();
            EXPECT_EQ(DeviceRoleFaults(c.file), "");
            EXPECT_EQ(ProgramRoleFaults(c.file), "");
            for (const auto& [o, inFile, onDevice] : c.xovers) {
                const uint8_t* row = after[size_t(d)].m_images[0].data() + OutAt(o) + kXoverRow;
                EXPECT_EQ(XoverText(row), XoverText(onDevice.Row().data())) << "output " << o + 1 << " on the device";
                XoverRecord shown{};
                Record(o)->GetXoverRecord(shown);
                uint8_t record[kRowSize];
                shown.ToRow(record);
                EXPECT_EQ(XoverText(record), XoverText(onDevice.Row().data())) << "output " << o + 1 << "'s record";
            }
            Disconnect();
        }
        EXPECT_EQ(Differences(after[0].m_images[0], after[1].m_images[0]), "") << "current setting";
        EXPECT_EQ(after[0].m_outputMap, after[1].m_outputMap);
        EXPECT_EQ(after[0].m_sysInput, after[1].m_sysInput);
        EXPECT_EQ(after[0].m_sysLevel, after[1].m_sysLevel);
    }
}

} // namespace
