// Device data goes through the table of legal ranges as PC files do: a value
// outside it raises "File Data Error!" once, its Yes leaves every block and
// system value legal (the music inputs included) on the program and the
// device, the stored presets stay as they were, and a file saved afterwards
// loads again. What the table does not bound (a word kept whole, a switch
// read as zero or nonzero, rows no page shows, a second source the status
// report brings) raises nothing and leaves the device as it was.
#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "DeviceImages.h"
#include "MainWindowFixture.h"
#include "model/LegalRanges.h"
#include "model/Music_InData.h"
#include "presets/ProgramDlg.h"
#include "resources/ResourceIds.h"
#include "widgets/grid/ComboGridCtrl.h"

using platform::IDCANCEL;
using platform::IDYES;

namespace {

constexpr int kDownloadAllMs = 30000;

class DeviceDataRangesTest : public e2e::MainWindowFixture {
protected:
    // A program that has been used: a level set and saved offline, then a
    // device whose stored preset 2 was changed since.
    void StartUsed()
    {
        core.FactoryReset();
        core.SetOutputCount(kMaxOutputs);
        StartProgram();
        app->Document()->m_data.GetOutData(0)->SetGain(321);
        SaveThroughMenu("offline");
        PutDeviceGain(2, 1, 222);
    }
    QString SaveThroughMenu(const QString& base)
    {
        boxes.Clear();
        AnswerFileDialogs(dir.filePath(base));
        PresetMenu(ID_SAVE_PRESET_FILE);
        const QString path = dir.filePath(base + '.' + g_strPresetExt);
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path); })) << path.toStdString();
        EXPECT_EQ(boxes.Count(), 0);
        return path;
    }
    QString SaveAllThroughMenu(const QString& base)
    {
        boxes.Clear();
        AnswerFileDialogs(dir.filePath(base));
        PresetMenu(ID_SAVE_ALL_FILE);
        const QString path = dir.filePath(base + '.' + g_strAllExt);
        // Save All Presets first downloads the six stored presets.
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs))
            << path.toStdString();
        EXPECT_TRUE(PumpUntilIdle());
        EXPECT_EQ(boxes.Count(), 0);
        return path;
    }
    // Loads `path` through the preset menu's `command` and waits until what
    // the load sends has reached the device.
    void LoadAndSettle(int command, const QString& path)
    {
        LoadThroughMenu(command, path, ReadFile(path));
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    void RecallAndSettle(int slot)
    {
        RecallDevicePreset(slot, [slot] { return g_byCurPreset == slot && g_bBusy == 0 && g_bOnline == 1; });
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    // The first bytes of the device that differ from `before`: the images
    // (each from byte `from` on; the current setting only when `current`),
    // the input and level items and the output map.
    std::string DeviceChanges(const devsim::DeviceState& before, size_t from = 0, bool current = true) const
    {
        const devsim::DeviceState now = core.Snapshot();
        std::string changes;
        const auto compare = [&](const std::string& what, const auto& a, const auto& b, size_t first) {
            for (size_t k = first; k < a.size() && changes.size() < 200; ++k)
                if (a[k] != b[k])
                    changes += " " + what + "[" + std::to_string(k) + "] " + std::to_string(a[k]) + "->"
                        + std::to_string(b[k]);
        };
        for (int slot = current ? 0 : 1; slot < devsim::kSlots; ++slot)
            compare("image " + std::to_string(slot), before.m_images[size_t(slot)], now.m_images[size_t(slot)], from);
        compare("input", before.m_sysInput, now.m_sysInput, 0);
        compare("level", before.m_sysLevel, now.m_sysLevel, 0);
        compare("map", before.m_outputMap, now.m_outputMap, 0);
        return changes;
    }
    // The stored presets' blocks, without their names.
    std::vector<std::vector<uint8_t>> StoredBlocks() const
    {
        std::vector<std::vector<uint8_t>> stored;
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            stored.push_back(core.ImageBytes(slot, kImageReservedOffset, dev::kImageSize - kImageReservedOffset));
        return stored;
    }
    std::string LastBox() const { return boxes.Count() ? boxes.Last().text.toStdString() : std::string(); }
    void PutOut(int slot, int output, size_t byte, std::vector<uint8_t> bytes)
    {
        core.SetImageBytes(slot, kOutBlockOffset + kOutBlockSize * size_t(output) + byte, bytes);
    }
    void PutMusic(int slot, int input, size_t byte, std::vector<uint8_t> bytes)
    {
        core.SetImageBytes(slot, kMusicBlockOffset + kMusicBlockSize * size_t(input) + byte, bytes);
    }
    std::vector<std::vector<uint8_t>> StoredPresets() const
    {
        std::vector<std::vector<uint8_t>> stored;
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            stored.push_back(core.ImageBytes(slot, 0, dev::kImageSize));
        return stored;
    }
    // Every music input and present output of `image` holds settings inside
    // the table, and so do the system values.
    static std::string IllegalParts(const PresetImage& image, int outputs, const SysInputBlock& input,
                                    const SysLevelBlock& level)
    {
        std::string bad;
        for (int i = 0; i < kMusicInputs; ++i)
            if (!legal::MusicBlockHeld(image.music[i]) || !legal::MusicBlockInRange(image.music[i]))
                bad += " music " + std::to_string(i + 1);
        for (int o = 0; o < outputs; ++o)
            if (!legal::OutBlockHeld(image.out[o]) || !legal::OutBlockInRange(image.out[o]))
                bad += " output " + std::to_string(o + 1);
        if (!legal::SystemValuesInRange(input, level))
            bad += " system values";
        return bad;
    }
    std::string ProgramIllegalParts()
    {
        std::lock_guard lock(g_csSend);
        app->Document()->m_data.WriteAllToImage();
        return IllegalParts(g_CurrentImage, g_nOutChannels, g_SysInput, g_SysLevel);
    }
    std::string DeviceIllegalParts() const
    {
        const devsim::DeviceState state = core.Snapshot();
        PresetImage image;
        std::memcpy(&image, state.m_images[0].data(), sizeof image);
        SysInputBlock input;
        SysLevelBlock level;
        std::memcpy(&input, state.m_sysInput.data(), sizeof input);
        std::memcpy(&level, state.m_sysLevel.data(), sizeof level);
        return IllegalParts(image, state.m_outputs, input, level);
    }
    // The roles the device's map gives its outputs now.
    e2e::Roles DeviceMap() const
    {
        e2e::Roles map{};
        std::copy_n(core.Snapshot().m_outputMap.begin(), kMaxOutputs, map.begin());
        return map;
    }
    // After the one "File Data Error!" has been answered Yes: every block is
    // legal on both sides, the stored presets are untouched, and a file saved
    // now loads again; it, the device and the program give every output the
    // role `map` (the device's map before) gives it.
    void ExpectYesLeftEverythingLegal(const std::vector<std::vector<uint8_t>>& storedBefore, const e2e::Roles& map)
    {
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() >= 1; }));
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(boxes.Count(), 1);
        if (boxes.Count() > 0) {
            EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!")) << boxes.Last().text.toStdString();
        }
        EXPECT_EQ(ProgramIllegalParts(), "");
        EXPECT_EQ(DeviceIllegalParts(), "");
        EXPECT_TRUE(StoredPresets() == storedBefore);

        const QString saved = SaveThroughMenu("after-yes");
        EXPECT_EQ(e2e::BlockRolesOf(e2e::CurrentOf(ReadFile(saved), false), g_nOutChannels), map) << "the saved file";
        EXPECT_EQ(DeviceRoleFaults(map), "") << "after Yes";
        EXPECT_EQ(ProgramRoleFaults(map), "") << "after Yes";
        LoadThroughMenu(ID_LOAD_PRESET_FILE, saved, ReadFile(saved));
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(DeviceRoleFaults(map), "") << "after the saved file was loaded";
        EXPECT_EQ(ProgramRoleFaults(map), "") << "after the saved file was loaded";
    }
};

TEST_F(DeviceDataRangesTest, AValueOutsideTheTableRaisesTheErrorAndYesLeavesEverythingLegal)
{
    // Rows of an output block: 31 basic, 33 mix, 34 compressor, 35 limiter.
    constexpr size_t kBasic = size_t(kOutRowBasic) * kRowSize;
    constexpr size_t kMix = size_t(kOutRowMix) * kRowSize;
    constexpr size_t kComp = size_t(kOutRowCompressor) * kRowSize;
    constexpr size_t kLim = size_t(kOutRowLimiter) * kRowSize;
    const struct {
        const char* what;
        std::function<void()> put;
    } cases[] = {
        {"mix level 101", [&] { PutOut(0, 1, kMix + 2, {101}); }},
        {"compressor threshold 421", [&] { PutOut(0, 2, kComp, {0xA5, 0x01}); }},
        {"link group 11", [&] { PutOut(0, 3, kOutLinkGroupByte, {11}); }},
        {"limiter attack 207", [&] { PutOut(0, 4, kLim + 2, {207, 0}); }},
        {"compressor release 5001", [&] { PutOut(0, 5, kComp + 4, {0x89, 0x13}); }},
        {"band type 3", [&] { PutOut(0, 6, 7 * kRowSize + 7, {3}); }},
        {"EQ mode 2", [&] { PutOut(0, 7, kBasic + 6, {2}); }},
        {"music EQ mode 2", [&] { PutMusic(0, 4, CMusic_InData::kRowBasic * kRowSize + 2, {2}); }},
        {"noise gate 101", [&] { PutMusic(0, 2, CMusic_InData::kRowGate * kRowSize, {101}); }},
        {"advanced value 3 = 0", [&] { core.Modify([](devsim::DeviceState& s) { s.m_sysInput[7] = 0; }); }},
        {"advanced value 5 = 101", [&] { core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[3] = 101; }); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartUsed();
        c.put();
        const auto stored = StoredPresets();
        const e2e::Roles map = DeviceMap();
        boxes.Clear();
        boxes.Answer(IDYES);
        view->NetSocket().SetReachable(1);
        ASSERT_TRUE(view->ConnectNet());
        ExpectYesLeftEverythingLegal(stored, map);
        if (HasFatalFailure())
            return;
    }
}

TEST_F(DeviceDataRangesTest, OutputsTheDeviceLacksRaiseNothing)
{
    // A program used with eight outputs meets a six-output device whose
    // image holds nothing legal past its sixth output.
    StartUsed();
    core.SetOutputCount(6);
    for (int o = 6; o < kMaxOutputs; ++o)
        PutOut(0, o, 0, std::vector<uint8_t>(kOutBlockSize, 0xFF));
    const auto stored = StoredPresets();
    Connect();
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(g_nOutChannels, 6);
    EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    EXPECT_TRUE(StoredPresets() == stored);
}

TEST_F(DeviceDataRangesTest, RecallOfANeverStoredPresetThenYesLeavesTheMusicInputsLegal)
{
    StartUsed();
    Connect();
    ASSERT_EQ(boxes.Count(), 0);
    // Stored preset 4 was never stored: its music and output blocks are zero,
    // its name the device's blank one.
    const size_t blocks = kOutBlockOffset + kOutBlockSize * kMaxOutputs - kMusicBlockOffset;
    core.SetImageBytes(4, kMusicBlockOffset, std::vector<uint8_t>(blocks, 0));
    const auto stored = StoredPresets();
    const e2e::Roles map = DeviceMap();
    boxes.Answer(IDYES);
    // The dialog stays open until the recall's data has raised a box.
    RecallDevicePreset(4, [&] { return boxes.Count() >= 1 && g_bBusy == 0; });
    ExpectYesLeftEverythingLegal(stored, map);
}

} // namespace

namespace {

// Values the table does not bound, put into the device's current setting
// and its stored preset 3.
struct UnboundedValue {
    const char* name;
    std::function<void(devsim::DeviceCore&, int slot)> put;
    // What the program holds after the connect, when it has more to say.
    std::function<void(CKTV_Data&)> check;
};

void PrintTo(const UnboundedValue& value, std::ostream* os) { *os << value.name; }

void PutRows(devsim::DeviceCore& core, int slot, size_t block, int firstRow, int lastRow)
{
    core.SetImageBytes(slot, block + size_t(firstRow) * kRowSize,
                       std::vector<uint8_t>(size_t(lastRow - firstRow + 1) * kRowSize, 0));
}

const UnboundedValue kUnboundedValues[] = {
    {"MixWordOfSixInputs",
     [](devsim::DeviceCore& core, int slot) {
         // Output 1 takes mix inputs 1, 5 and 6: the word 0x0031.
         core.SetImageBytes(slot, kOutBlockOffset + size_t(kOutRowCompressor) * kRowSize + 6, {0x31, 0x00});
     },
     [](CKTV_Data& data) { EXPECT_EQ(data.GetOutData(0)->GetSourceBits(), 0x0031); }},
    {"OutputBandRowsNoPageShows",
     [](devsim::DeviceCore& core, int slot) {
         for (int o = 0; o < kMaxOutputs; ++o)
             PutRows(core, slot, kOutBlockOffset + kOutBlockSize * size_t(o), CKTV_OutData::kShownBands,
                     kOutRowBasic - 1);
     },
     {}},
    {"MusicBandRowsNoPageShows",
     [](devsim::DeviceCore& core, int slot) {
         for (int i = 0; i < kMusicInputs; ++i)
             PutRows(core, slot, kMusicBlockOffset + kMusicBlockSize * size_t(i), CMusic_InData::kShownBands,
                     CMusic_InData::kRowBasic - 1);
     },
     {}},
    {"MusicCrossoverRowsZero",
     [](devsim::DeviceCore& core, int slot) {
         for (int i = 0; i < kMusicInputs; ++i)
             PutRows(core, slot, kMusicBlockOffset + kMusicBlockSize * size_t(i), CMusic_InData::kRowXover,
                     CMusic_InData::kRowXover);
     },
     {}},
    {"MasterSwitchTwo",
     [](devsim::DeviceCore& core, int) { core.Modify([](devsim::DeviceState& s) { s.m_sysLevel[6] = 2; }); },
     {}},
    {"MixLevelsFiveAndSixAbove100",
     [](devsim::DeviceCore& core, int slot) {
         core.SetImageBytes(slot, kOutBlockOffset + size_t(kOutRowMix) * kRowSize + 4, {101, 255});
     },
     [](CKTV_Data& data) {
         EXPECT_EQ(data.GetOutData(0)->GetMixLevel5(), 101);
         EXPECT_EQ(data.GetOutData(0)->GetMixLevel6(), 255);
     }},
    // The device's own panel can pair input 2 with second source 6: none.
    {"SecondSourceSix",
     [](devsim::DeviceCore& core, int slot) {
         if (slot == 0)
             core.SetInputSource(2, 6);
     },
     [](CKTV_Data&) {
         EXPECT_EQ(g_nCurInput, 2);
         EXPECT_EQ(g_SysInput.secondSource, 6);
     }},
};

class UnboundedDeviceValuesTest : public DeviceDataRangesTest, public ::testing::WithParamInterface<UnboundedValue> {};

// Neither the connect, a preset file or an all-presets file saved from the
// device and loaded back, nor a recall of the stored preset raises a box or
// changes a byte of the device.
TEST_P(UnboundedDeviceValuesTest, RaiseNothingAndLeaveTheDeviceWhole)
{
    const UnboundedValue& value = GetParam();
    StartUsed();
    value.put(core, 0);
    value.put(core, 3);
    const devsim::DeviceState before = core.Snapshot();

    // Names are not compared: the connect writes the program's name of the
    // setting back, a load names it after the file and sends the stored
    // presets' names as the device reported them.
    Connect();
    ASSERT_TRUE(OutputWritesSettled());
    ASSERT_EQ(boxes.Count(), 0) << LastBox();
    EXPECT_EQ(DeviceChanges(before, kImageReservedOffset), "");
    if (value.check)
        value.check(app->Document()->m_data);

    const QString preset = SaveThroughMenu("device");
    LoadAndSettle(ID_LOAD_PRESET_FILE, preset);
    ASSERT_EQ(boxes.Count(), 0) << LastBox();
    EXPECT_EQ(DeviceChanges(before, kImageReservedOffset), "");
    if (value.check)
        value.check(app->Document()->m_data);

    const QString all = SaveAllThroughMenu("device-all");
    LoadAndSettle(ID_LOAD_ALL_FILE, all);
    ASSERT_EQ(boxes.Count(), 0) << LastBox();
    EXPECT_EQ(DeviceChanges(before, kImageReservedOffset), "");

    // The recall makes stored preset 3 the current setting.
    RecallAndSettle(3);
    EXPECT_EQ(boxes.Count(), 0) << LastBox();
    EXPECT_EQ(DeviceChanges(before, kImageReservedOffset, false), "");
    EXPECT_EQ(core.ImageBytes(0, kImageReservedOffset, dev::kImageSize - kImageReservedOffset),
              core.ImageBytes(3, kImageReservedOffset, dev::kImageSize - kImageReservedOffset));
}

INSTANTIATE_TEST_SUITE_P(Device, UnboundedDeviceValuesTest, ::testing::ValuesIn(kUnboundedValues),
                         [](const ::testing::TestParamInfo<UnboundedValue>& info) { return info.param.name; });

// The status report's second source reaches the input item only as a code
// the item knows: an unknown one is none, so the next all-presets file loads
// and a recall raises nothing.
TEST_F(DeviceDataRangesTest, AnUnknownSecondSourceFromTheStatusReportCountsAsNone)
{
    for (const uint8_t code : {uint8_t(6), uint8_t(254)}) {
        SCOPED_TRACE(int(code));
        StartUsed();
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << LastBox();
        // The device's input item stays as it was; only its report says more.
        core.Modify([code](devsim::DeviceState& s) {
            s.m_status[devsim::kStatusSourceByte] = 3;
            s.m_status[devsim::kStatusSecondSourceByte] = code;
        });
        ASSERT_TRUE(PumpUntil([] { return g_nCurInput == 3; }));
        {
            std::lock_guard lock(g_csSend);
            EXPECT_EQ(g_SysInput.secondSource, legal::kSecondSourceNone);
            EXPECT_EQ(g_SourceMatrix.nCurSecond, kSecondSourceNone);
        }
        const auto stored = StoredBlocks();

        const QString all = SaveAllThroughMenu("status");
        LoadAndSettle(ID_LOAD_ALL_FILE, all);
        ASSERT_EQ(boxes.Count(), 0) << LastBox();
        const devsim::DeviceState loaded = core.Snapshot();
        EXPECT_EQ(loaded.m_sysInput[devsim::kInputSource], 3);
        EXPECT_EQ(loaded.m_sysInput[devsim::kInputSecondSource], legal::kSecondSourceNone);

        RecallAndSettle(2);
        EXPECT_EQ(boxes.Count(), 0) << LastBox();
        EXPECT_TRUE(StoredBlocks() == stored);
        if (HasFatalFailure())
            return;
    }
}

} // namespace
