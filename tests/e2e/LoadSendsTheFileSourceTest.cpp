// Load All Presets through the main window while status reports answering
// polls sent before the load still wait to be handled: they name the device's
// old source, and the load must send the file's source all the same, whether
// it sends at once or first reads the device's stored presets (a six-output
// backup on an eight-output device). The program that loads has already
// saved the backup from another device; both devices have their own levels,
// names, roles and system items. The device must end with the file's system
// items (2 and 5), the file's map and the file's blocks where the file held
// them, its own bytes elsewhere, and the window must show the file's source.
#include <array>
#include <chrono>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "devsim/DeviceLayout.h"
#include "model/DeviceConstants.h"
#include "model/PresetImage.h"
#include "pages/input/InPutDlg.h"
#include "platform/ByteOrder.h"
#include "widgets/XPButton.h"

namespace {

using namespace e2e;

using Item = std::array<uint8_t, devsim::kSysItemBytes>;

constexpr size_t kBasicRow = size_t(kOutRowBasic) * kRowSize;
constexpr size_t kGainByte = kBasicRow + 2;
constexpr size_t kRoleByte = kBasicRow + 7;

// Roles chosen so that the file takes no role the loading device keeps on an
// output the file lacks: only the system items and the blocks are at stake.
constexpr Roles kRoles6{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0, 0};
constexpr Roles kRoles8{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};

// The saving device: input source 4 with second source 2, master volume 45.
constexpr Item kFileInput{4, 0, 3, 0, 2, 0, 0, 2};
constexpr Item kFileLevel{45, 0, 0, 0, 0, 0, 1, 0};
// The loading device as it left the factory: source 1, no second source, volume 60.
constexpr Item kDeviceInput{1, 0, 3, 0, 255, 0, 0, 2};
constexpr Item kDeviceLevel{60, 0, 0, 0, 0, 0, 1, 0};

// An all-presets file as this program writes it: the tag, six stored
// presets, the current setting, then the system values and the map.
struct AllFile {
    std::array<Image, kPresetSlots> stored{};
    Image current{};
    Item input{}; // item 2 as the file gives it (byte 2, the page layout, is not in the file)
    Item level{}; // item 5 as the file gives it (byte 7, the password switch, is not in the file)
    Roles map{};

    static AllFile Read(const QByteArray& bytes)
    {
        AllFile f;
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
        size_t at = 1 + p[0];
        for (Image& image : f.stored) {
            std::memcpy(image.data(), p + at, image.size());
            at += image.size();
        }
        std::memcpy(f.current.data(), p + at, f.current.size());
        at += f.current.size();
        const uint8_t* v = p + at;
        f.level[0] = v[2];
        f.level[1] = v[3];
        f.level[2] = v[1];
        f.input[1] = v[4];
        f.level[3] = v[5];
        f.input[0] = v[6];
        f.input[3] = v[7];
        f.input[4] = v[8];
        f.input[5] = v[9];
        f.input[6] = v[10];
        f.input[7] = v[11];
        f.level[4] = v[12];
        f.level[5] = v[13];
        f.level[6] = v[14];
        std::memcpy(f.map.data(), v + 15, kMaxOutputs);
        return f;
    }
};

using Case = std::tuple<int, int>; // outputs of the saving device, of the loading device

class LoadSendsTheFileSourceTest : public e2e::MainWindowFixture, public testing::WithParamInterface<Case> {
protected:
    // A used device: its own level on every output of the current setting
    // and of each stored preset, its own preset names, roles and system items.
    void PrepareDevice(int outputs, const Roles& roles, int gainBase, const char* prefix, const Item& input,
                       const Item& level)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        for (int slot = 0; slot <= kPresetSlots; ++slot) {
            for (int o = 0; o < kMaxOutputs; ++o) {
                std::vector<uint8_t> block = core.ImageBytes(slot, OutAt(o), kOutBlockSize);
                platform::WriteLE16(block.data() + kGainByte, uint16_t(gainBase + 10 * slot + o));
                block[kRoleByte] = roles[size_t(o)];
                core.SetImageBytes(slot, OutAt(o), block);
            }
            if (slot == 0)
                continue;
            std::vector<uint8_t> name(kImageNameSize, ' ');
            const std::string text = prefix + std::to_string(slot);
            std::copy(text.begin(), text.end(), name.begin());
            name.back() = 0;
            core.SetImageBytes(slot, kImageNameOffset, name);
        }
        core.Modify([&](devsim::DeviceState& s) {
            std::copy(roles.begin(), roles.end(), s.m_outputMap.begin());
            s.m_sysInput = input;
            s.m_sysLevel = level;
            s.SyncStatusSource();
        });
    }
    // Lets the link run while the window handles none of its messages, until
    // two more status polls have been answered: the report of at least one
    // waits in the window's queue.
    bool LeaveStatusReportsWaiting()
    {
        const linktest::PollMark mark(core);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testtime::Limit(8000));
        while (!mark.Passed()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The source the input page marks, -1 for none, 99 for more than one.
    int InputPageSource() const
    {
        int checked = -1;
        for (int i = 0; i < 6; ++i)
            if (view->InputPage()->Button(CInPutDlg::IDC_SOURCE + i).GetCheck())
                checked = checked < 0 ? i : 99;
        return checked;
    }
};

TEST_P(LoadSendsTheFileSourceTest, TheDeviceEndsWithTheFilesSystemItemsMapAndBlocks)
{
    const auto [fileOutputs, deviceOutputs] = GetParam();
    const int shared = std::min(fileOutputs, deviceOutputs);

    // The backup, saved by this program from a device at source 4.
    PrepareDevice(fileOutputs, fileOutputs == 6 ? kRoles6 : kRoles8, 300, "File ", kFileInput, kFileLevel);
    Connect();
    ASSERT_EQ(g_nOutChannels, fileOutputs);
    ASSERT_EQ(g_nCurInput, 4);
    AnswerFileDialogs(dir.filePath("backup"));
    PresetMenu(ID_SAVE_ALL_FILE);
    const QString path = dir.filePath("backup." + g_strAllExt);
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, 30000));
    ASSERT_TRUE(PumpUntilIdle());
    const AllFile file = AllFile::Read(ReadFile(path));
    ASSERT_EQ(file.input[0], 4);
    ASSERT_EQ(file.input[4], 2);
    ASSERT_EQ(file.level[0], 45);
    Disconnect();

    // The device the backup goes to, at source 1.
    PrepareDevice(deviceOutputs, deviceOutputs == 6 ? kRoles6 : kRoles8, 380, "Device ", kDeviceInput, kDeviceLevel);
    Connect();
    ASSERT_EQ(g_nOutChannels, deviceOutputs);
    ASSERT_EQ(g_nCurInput, 1);
    ASSERT_TRUE(OutputWritesSettled());
    boxes.Clear();
    const devsim::DeviceState before = core.Snapshot();

    // What the load must leave: the file's items (with the device's own byte
    // where the file holds none), the file's map for the outputs it held,
    // the file's music inputs and outputs, the device's own bytes elsewhere.
    Item input = file.input;
    input[2] = before.m_sysInput[2];
    Item level = file.level;
    level[7] = before.m_sysLevel[7];
    Roles map{};
    for (int o = 0; o < deviceOutputs; ++o)
        map[size_t(o)] = o < fileOutputs ? file.map[size_t(o)] : before.m_outputMap[size_t(o)];
    std::array<Image, kPresetSlots + 1> expected{};
    for (int slot = 0; slot <= kPresetSlots; ++slot) {
        const Image& from = slot == 0 ? file.current : file.stored[size_t(slot - 1)];
        Image& image = expected[size_t(slot)];
        image = before.m_images[size_t(slot)];
        std::memcpy(image.data() + kImageNameOffset, from.data() + kImageNameOffset, kImageNameSize - 1);
        std::memcpy(image.data() + kMusicBlockOffset, from.data() + kMusicBlockOffset, kMusicBlockSize * kMusicInputs);
        std::memcpy(image.data() + OutAt(0), from.data() + OutAt(0), kOutBlockSize * size_t(shared));
    }

    // Reports of polls sent before the load name source 1 when the load runs.
    ASSERT_TRUE(LeaveStatusReportsWaiting());
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();

    const devsim::DeviceState after = core.Snapshot();
    EXPECT_EQ(Hex(after.m_sysInput.data(), devsim::kSysItemBytes), Hex(input.data(), devsim::kSysItemBytes)) << "item 2";
    EXPECT_EQ(Hex(after.m_sysLevel.data(), devsim::kSysItemBytes), Hex(level.data(), devsim::kSysItemBytes)) << "item 5";
    EXPECT_EQ(Hex(after.m_outputMap.data(), kMaxOutputs), Hex(map.data(), kMaxOutputs)) << "map";
    for (int slot = 0; slot <= kPresetSlots; ++slot)
        EXPECT_EQ(Differences(after.m_images[size_t(slot)], expected[size_t(slot)]), "")
            << (slot == 0 ? std::string("current setting") : "stored preset " + std::to_string(slot));

    // The window shows the file's source, and a change made on the device's
    // own panel after the load still reaches it.
    EXPECT_EQ(g_nCurInput, 4);
    EXPECT_EQ(InputPageSource(), 4);
    core.SetInputSource(3, 255);
    EXPECT_TRUE(PumpUntil([&] { return g_nCurInput == 3 && InputPageSource() == 3; }));
    core.SetInputSource(4, 2);
    EXPECT_TRUE(PumpUntil([&] { return g_nCurInput == 4 && InputPageSource() == 4; }));

    // A fresh program shows the file's source too.
    StartProgram();
    boxes.Clear();
    Connect();
    EXPECT_EQ(boxes.Count(), 0) << BoxTexts();
    EXPECT_EQ(g_nCurInput, 4);
    EXPECT_EQ(InputPageSource(), 4);
    EXPECT_EQ(g_SysInput.secondSource, 2);
    EXPECT_EQ(g_SysLevel.wMasterVolume, 45);
}

INSTANTIATE_TEST_SUITE_P(Outputs, LoadSendsTheFileSourceTest,
                         testing::Values(Case{6, 8}, Case{8, 8}, Case{6, 6}, Case{8, 6}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return "SavedOn" + std::to_string(std::get<0>(info.param)) + "_LoadedOn"
                                 + std::to_string(std::get<1>(info.param));
                         });

} // namespace
