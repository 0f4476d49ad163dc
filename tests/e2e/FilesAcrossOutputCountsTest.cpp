// PC files saved with a six- or an eight-output device, or offline, load again
// through the main window: offline and on a device of either kind. The blocks
// a file never held (the outputs its device lacked, stored presets it left
// empty) are neither applied nor sent; a damaged held block is still refused.
#include <QFileInfo>

#include <array>
#include <cstring>
#include <functional>

#include <set>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "app/HMX270Doc.h"
#include "model/KTV_Data.h"
#include "model/InitData.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/ByteOrder.h"
#include "widgets/XPButton.h"

namespace {

// Save All Presets first downloads the six stored presets: time for a loaded machine.
constexpr int kDownloadAllMs = 30000;

class FilesAcrossOutputCountsTest : public e2e::MainWindowFixture {
protected:
    // A program connected to a device with `outputs` outputs (0: none, the
    // program offline with eight), its output 0 at `gain`.
    void StartWith(int outputs, int gain)
    {
        core.FactoryReset();
        core.SetOutputCount(outputs ? outputs : kMaxOutputs);
        StartProgram();
        PutDeviceGain(0, 0, gain);
        if (outputs) {
            Connect();
            ASSERT_TRUE(OutputWritesSettled());
        } else {
            Record(0)->SetGain(gain);
        }
        ASSERT_EQ(g_nOutChannels, outputs ? outputs : kMaxOutputs);
    }
    CKTV_OutData* Record(int output) { return app->Document()->m_data.GetOutData(output); }
    QString SaveThroughMenu(int command, const QString& base)
    {
        AnswerFileDialogs(dir.filePath(base));
        PresetMenu(command);
        const QString ext = command == ID_SAVE_ALL_FILE ? g_strAllExt : g_strPresetExt;
        const QString path = dir.filePath(base + '.' + ext);
        EXPECT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs)) << path.toStdString();
        EXPECT_TRUE(PumpUntilIdle());
        EXPECT_EQ(boxes.Count(), 0);
        return path;
    }
    // Whole output blocks the device received, as (slot, output).
    std::set<std::pair<int, int>> OutputBlocksWritten() const
    {
        std::set<std::pair<int, int>> written;
        for (const devsim::Frame& f : core.ReceivedFrames())
            if (f.command == 0xA1 && f.type == kBlockOut && f.payload.size() == kOutBlockSize)
                written.insert({f.slot, f.channel});
        return written;
    }
    // Whether any band or crossover of any output block of any preset on the
    // device holds 0 Hz.
    bool DeviceHoldsAZeroHzBand() const
    {
        for (int slot = 0; slot <= kPresetSlots; ++slot)
            for (int o = 0; o < core.Snapshot().m_outputs; ++o) {
                const std::vector<uint8_t> block = core.ImageBytes(slot, kOutBlockOffset + kOutBlockSize * size_t(o), kOutBlockSize);
                for (int row = 0; row <= kOutRowXover; ++row)
                    if (platform::ReadLE16(&block[size_t(row) * kRowSize]) == 0)
                        return true;
            }
        return false;
    }
    std::vector<uint8_t> DeviceOutputBlock(int slot, int output) const
    {
        return core.ImageBytes(slot, kOutBlockOffset + kOutBlockSize * size_t(output), kOutBlockSize);
    }
    // The device's six stored presets, whole: names and every block.
    std::vector<std::vector<uint8_t>> DeviceStoredPresets() const
    {
        std::vector<std::vector<uint8_t>> stored;
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            stored.push_back(core.ImageBytes(slot, 0, dev::kImageSize));
        return stored;
    }
    void NameDeviceStoredPreset(int slot, const std::string& name)
    {
        std::vector<uint8_t> field(kImageNameSize, ' ');
        std::copy(name.begin(), name.end(), field.begin());
        field.back() = 0;
        core.SetImageBytes(slot, kImageNameOffset, field);
    }
    static std::vector<std::string> ProgramStoredNames()
    {
        std::vector<std::string> names;
        for (const PresetImage& stored : g_PresetImages)
            names.emplace_back(reinterpret_cast<const char*>(stored.name), kImageNameSize);
        return names;
    }
    void SetDeviceMap(const std::array<uint8_t, kMaxOutputs>& map)
    {
        core.Modify([&](devsim::DeviceState& s) { std::copy(map.begin(), map.end(), s.m_outputMap.begin()); });
    }
    std::array<uint8_t, kMaxOutputs> DeviceMap() const
    {
        std::array<uint8_t, kMaxOutputs> map{};
        const devsim::DeviceState state = core.Snapshot();
        std::copy_n(state.m_outputMap.begin(), kMaxOutputs, map.begin());
        return map;
    }
    void LoadAllThroughMenu(const QString& path)
    {
        boxes.Clear();
        AnswerFileDialogs(path);
        PresetMenu(ID_LOAD_ALL_FILE);
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ASSERT_TRUE(PumpUntilIdle());
    }
};

TEST_F(FilesAcrossOutputCountsTest, FilesSavedWithEitherOutputCountLoadOfflineAndOnEitherDevice)
{
    struct Saved {
        int outputs;
        QString preset, all;
    };
    std::vector<Saved> saved;
    for (const int outputs : {6, 8}) {
        StartWith(outputs, 300 + outputs);
        const QString base = QString("saved-with-%1").arg(outputs);
        saved.push_back({outputs, SaveThroughMenu(ID_SAVE_PRESET_FILE, base), SaveThroughMenu(ID_SAVE_ALL_FILE, base)});
    }

    for (const Saved& file : saved) {
        for (const int target : {0, 6, 8}) {
            SCOPED_TRACE("saved with " + std::to_string(file.outputs) + " outputs, loaded on "
                         + (target ? std::to_string(target) + " outputs" : std::string("no device")));
            const int present = target ? target : kMaxOutputs;
            // Outputs the file lacks keep what the program and the device hold now.
            StartWith(target, 123);
            Record(6)->SetGain(77);
            Record(7)->SetGain(88);
            if (target) {
                ASSERT_TRUE(OutputWritesSettled());
            }
            const std::vector<uint8_t> device6 = DeviceOutputBlock(0, 6), device7 = DeviceOutputBlock(0, 7);
            ClearDeviceLog();
            boxes.Clear();

            AnswerFileDialogs(file.preset);
            PresetMenu(ID_LOAD_PRESET_FILE);
            ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
            EXPECT_EQ(Record(0)->GetGain(), 300 + file.outputs);
            EXPECT_EQ(view->Strip(0)->LevelPos(), 300 + file.outputs);
            if (present == 8) {
                const bool lacked = file.outputs == 6;
                EXPECT_EQ(Record(6)->GetGain() == 77, lacked);
                EXPECT_EQ(Record(7)->GetGain() == 88, lacked);
                EXPECT_EQ(view->Strip(7)->LevelPos() == 88, lacked);
                for (int o = 0; o < kMaxOutputs; ++o)
                    EXPECT_GE(Record(o)->GetEQ().GetAt(0)->GetSendFreq(), 20) << "output " << o;
            }
            if (!target)
                continue;
            ASSERT_TRUE(PumpUntilIdle());
            const std::set<std::pair<int, int>> written = OutputBlocksWritten();
            for (int o = 0; o < present; ++o)
                EXPECT_EQ(written.count({0, o}), o < file.outputs ? 1u : 0u) << "output " << o;
            EXPECT_EQ(platform::ReadLE16(&DeviceOutputBlock(0, 0)[kOutRowBasic * kRowSize + 2]), 300 + file.outputs);
            if (present == 8 && file.outputs == 6) {
                EXPECT_EQ(DeviceOutputBlock(0, 6), device6);
                EXPECT_EQ(DeviceOutputBlock(0, 7), device7);
            }
            EXPECT_FALSE(DeviceHoldsAZeroHzBand());

            // The all-presets file: only connected through the menu.
            ClearDeviceLog();
            const std::vector<uint8_t> stored7 = DeviceOutputBlock(3, present - 1);
            AnswerFileDialogs(file.all);
            PresetMenu(ID_LOAD_ALL_FILE);
            ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
            ASSERT_TRUE(PumpUntilIdle());
            EXPECT_EQ(Record(0)->GetGain(), 300 + file.outputs);
            const std::set<std::pair<int, int>> all = OutputBlocksWritten();
            for (int slot = 0; slot <= kPresetSlots; ++slot)
                for (int o = 0; o < present; ++o)
                    EXPECT_EQ(all.count({slot, o}), o < file.outputs ? 1u : 0u) << "preset " << slot << " output " << o;
            if (present == 8 && file.outputs == 6) {
                EXPECT_EQ(DeviceOutputBlock(3, 7), stored7);
            }
            EXPECT_FALSE(DeviceHoldsAZeroHzBand());
        }
    }
}

TEST_F(FilesAcrossOutputCountsTest, AllPresetsFileWhoseStoredPresetsWereNeverFilledLoadsAndSendsNone)
{
    // Saved offline: no device ever filled the stored presets.
    StartWith(0, 222);
    const QString path = dir.filePath("offline.qzda");
    ASSERT_TRUE(app->Document()->SaveAllFile(path));
    Record(0)->SetGain(50);
    ASSERT_TRUE(app->Document()->LoadAllFile(path));
    EXPECT_EQ(Record(0)->GetGain(), 222);

    StartWith(8, 123);
    const std::vector<uint8_t> stored = core.ImageBytes(1, 0, dev::kImageSize);
    ClearDeviceLog();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(Record(0)->GetGain(), 222);
    for (const auto& [slot, output] : OutputBlocksWritten())
        EXPECT_EQ(slot, 0) << "output " << output;
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockMusic, .slot = 1}), 0u);
    EXPECT_EQ(core.ImageBytes(1, kMusicBlockOffset, dev::kImageSize - kMusicBlockOffset),
              std::vector<uint8_t>(stored.begin() + kMusicBlockOffset, stored.end()));
    EXPECT_FALSE(DeviceHoldsAZeroHzBand());
}

TEST_F(FilesAcrossOutputCountsTest, OneIllegalValueInABlockTheFileHeldIsStillRefused)
{
    StartWith(6, 306);
    const QString path = SaveThroughMenu(ID_SAVE_PRESET_FILE, "six");
    QByteArray bytes = ReadFile(path);
    // Output 6's band 3 gain code: +40 dB.
    const qsizetype at = bytes.size() - qsizetype(dev::kImageSize) + qsizetype(kOutBlockOffset + 5 * kOutBlockSize + 3 * kRowSize + 2);
    bytes[at] = char(0x20);
    bytes[at + 1] = char(0x04);

    StartWith(8, 123);
    ClearDeviceLog();
    LoadThroughMenu(ID_LOAD_PRESET_FILE, dir.filePath("damaged." + g_strPresetExt), bytes);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Read presets file  error!");
    EXPECT_EQ(Record(0)->GetGain(), 123);
    EXPECT_EQ(core.CountFrames({.command = 0xA1}), 0u);
}

} // namespace

namespace {

// An all-presets file whose stored presets no device filled (saved offline)
// leaves the device's stored presets alone, names included, in a program
// that has used them and in one that only connected; one saved from a device
// writes its stored presets whole, names included.
TEST_F(FilesAcrossOutputCountsTest, AllPresetsLoadSendsOnlyTheStoredPresetsTheFileHeld)
{
    StartWith(0, 222);
    const QString empty = dir.filePath("offline." + g_strAllExt);
    ASSERT_TRUE(app->Document()->SaveAllFile(empty));

    // A used program: its copy of the stored presets downloaded by a save,
    // then preset 3 changed on the device.
    core.FactoryReset();
    core.SetOutputCount(8);
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        NameDeviceStoredPreset(slot, "Stage " + std::to_string(slot));
    PutDeviceGain(3, 0, 333);
    StartProgram();
    Connect();
    const QString used = SaveThroughMenu(ID_SAVE_ALL_FILE, "used");
    ASSERT_EQ(platform::ReadLE16(g_PresetImages[2].out[0].Row(kOutRowBasic) + 2), 333);
    PutDeviceGain(3, 0, 444);

    for (const bool fresh : {false, true}) {
        SCOPED_TRACE(fresh ? "a program that only connected" : "a used program");
        if (fresh) {
            StartProgram();
            Connect();
        }
        const std::vector<std::vector<uint8_t>> before = DeviceStoredPresets();
        const std::vector<std::string> names = ProgramStoredNames();
        ASSERT_EQ(names[2].substr(0, 7), "Stage 3");
        ClearDeviceLog();
        LoadAllThroughMenu(empty);
        EXPECT_EQ(Record(0)->GetGain(), 222);
        EXPECT_EQ(DeviceStoredPresets(), before);
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            EXPECT_EQ(core.CountFrames({.command = 0xA1, .slot = slot}), 0u) << "preset " << slot;
        EXPECT_EQ(ProgramStoredNames(), names);
    }

    // The file saved from the device puts back its stored presets, names and all.
    NameDeviceStoredPreset(3, "Other");
    LoadAllThroughMenu(used);
    const QByteArray file = ReadFile(used);
    const qsizetype firstStored = 1 + qsizetype(std::strlen(CHMX270Doc::kTagAllFile));
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        const auto* image = reinterpret_cast<const uint8_t*>(file.constData()) + firstStored + (slot - 1) * qsizetype(dev::kImageSize);
        EXPECT_EQ(core.ImageBytes(slot, kImageNameOffset, kImageNameSize), std::vector<uint8_t>(image, image + kImageNameSize))
            << "preset " << slot;
        EXPECT_EQ(core.ImageBytes(slot, kMusicBlockOffset, dev::kImageSize - kMusicBlockOffset),
                  std::vector<uint8_t>(image + kMusicBlockOffset, image + dev::kImageSize))
            << "preset " << slot;
    }
    EXPECT_EQ(platform::ReadLE16(&DeviceOutputBlock(3, 0)[kOutRowBasic * kRowSize + 2]), 333);
}

// A six-output all-presets file loaded on an eight-output device: outputs 7
// and 8 keep their roles on the device and in the program, unless the file
// gives a role of theirs to one of its own outputs.
TEST_F(FilesAcrossOutputCountsTest, SixOutputAllPresetsFileKeepsTheRolesOfOutputsItLacked)
{
    using Map = std::array<uint8_t, kMaxOutputs>;
    const Map device{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17};
    const struct {
        Map saved;
        Map loaded;
    } cases[] = {
        {{0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0, 0}, device},
        {{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0}, {0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(n));
        core.FactoryReset();
        core.SetOutputCount(6);
        SetDeviceMap(c.saved);
        StartProgram();
        Connect();
        const QString path = SaveThroughMenu(ID_SAVE_ALL_FILE, QString("six-%1").arg(n++));

        core.FactoryReset();
        core.SetOutputCount(8);
        SetDeviceMap(device);
        StartProgram();
        Connect();
        ASSERT_EQ(OutputRole(7), 0x17);
        ClearDeviceLog();
        LoadAllThroughMenu(path);
        EXPECT_EQ(DeviceMap(), c.loaded);
        for (int o = 0; o < kMaxOutputs; ++o) {
            EXPECT_EQ(g_byOutputMap[o], c.loaded[size_t(o)]) << "output " << o + 1;
            EXPECT_EQ(OutputRole(o), c.loaded[size_t(o)]) << "output " << o + 1;
            EXPECT_EQ(Record(o)->GetRole(), c.loaded[size_t(o)]) << "output " << o + 1;
            EXPECT_EQ(view->LevelPage()->AssignedRoleButton(o) != nullptr, c.loaded[size_t(o)] != 0) << "output " << o + 1;
        }
    }
}

// A program that held outputs 7 and 8 (from an eight-output device) saves
// with a six-output device: the files hold no outputs 7 and 8, so loading
// them on an eight-output device leaves the device's and shows them.
TEST_F(FilesAcrossOutputCountsTest, SixOutputFilesHoldNoOutputsTheProgramHeldBefore)
{
    core.FactoryReset();
    core.SetOutputCount(8);
    PutDeviceGain(0, 7, 502);
    PutDeviceGain(3, 7, 502);
    StartProgram();
    Connect();
    SaveThroughMenu(ID_SAVE_ALL_FILE, "eight");
    ASSERT_EQ(Record(7)->GetGain(), 502);
    ASSERT_EQ(platform::ReadLE16(g_PresetImages[2].out[7].Row(kOutRowBasic) + 2), 502);
    Disconnect();
    core.SetOutputCount(6);
    Connect();
    ASSERT_EQ(g_nOutChannels, 6);
    const QString preset = SaveThroughMenu(ID_SAVE_PRESET_FILE, "six");
    const QString all = SaveThroughMenu(ID_SAVE_ALL_FILE, "six");
    // The map bytes of the outputs the device lacks.
    EXPECT_EQ(ReadFile(all).right(2), QByteArray(2, '\0'));

    core.FactoryReset();
    core.SetOutputCount(8);
    PutDeviceGain(0, 7, 99);
    PutDeviceGain(3, 7, 99);
    // The device's current blocks play what its map says.
    core.Modify([&](devsim::DeviceState& s) {
        for (int o = 0; o < kMaxOutputs; ++o)
            s.m_images[0][kOutBlockOffset + size_t(o) * kOutBlockSize + kOutRoleByte] = s.m_outputMap[size_t(o)];
    });
    StartProgram();
    Connect();
    const std::vector<std::vector<uint8_t>> before = DeviceStoredPresets();
    const std::vector<uint8_t> output8 = DeviceOutputBlock(0, 7);
    for (const QString& path : {preset, all}) {
        SCOPED_TRACE(path.toStdString());
        ClearDeviceLog();
        boxes.Clear();
        AnswerFileDialogs(path);
        PresetMenu(path == preset ? ID_LOAD_PRESET_FILE : ID_LOAD_ALL_FILE);
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = kBlockOut, .channel = 7}), 0u);
        EXPECT_EQ(DeviceOutputBlock(0, 7), output8);
        EXPECT_EQ(Record(7)->GetGain(), 99);
        EXPECT_EQ(view->Strip(7)->LevelPos(), 99);
    }
    const std::vector<std::vector<uint8_t>> after = DeviceStoredPresets();
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        EXPECT_EQ(std::vector<uint8_t>(after[size_t(slot - 1)].begin() + kOutBlockOffset + 7 * kOutBlockSize, after[size_t(slot - 1)].end()),
                  std::vector<uint8_t>(before[size_t(slot - 1)].begin() + kOutBlockOffset + 7 * kOutBlockSize, before[size_t(slot - 1)].end()))
            << "preset " << slot;
    EXPECT_EQ(platform::ReadLE16(&DeviceOutputBlock(3, 7)[kOutRowBasic * kRowSize + 2]), 99);
}

} // namespace

namespace {

constexpr size_t kRoleByte = size_t(kOutRowBasic) * kRowSize + 7;
constexpr qsizetype kFirstStored = 1 + 18; // the all-presets file's tag

qsizetype StoredInFile(int slot) { return kFirstStored + (slot - 1) * qsizetype(dev::kImageSize); }
qsizetype CurrentInFile() { return StoredInFile(kPresetSlots + 1); }

// An output block with every byte but output 0's marker turned by the lock mask.
std::vector<uint8_t> Flipped(std::vector<uint8_t> block, int output)
{
    for (size_t i = 0; i < block.size(); ++i)
        if (output != 0 || i != kOutLockMarkerByte)
            block[i] ^= dev::kDataLockMask;
    return block;
}

// The output's on switch and its crossover row tell a plain block from a
// scrambled one.
bool LegalBlock(const std::vector<uint8_t>& bytes)
{
    return bytes[size_t(kOutRowBasic) * kRowSize] <= 1 && legal::XoverInRange(&bytes[size_t(kOutRowXover) * kRowSize]);
}

// 0 when the block is legal as it stands, 1 when it is legal scrambled, -1 when neither.
int LockStateOf(const std::vector<uint8_t>& block, int output)
{
    if (LegalBlock(block))
        return 0;
    return LegalBlock(Flipped(block, output)) ? 1 : -1;
}

std::vector<uint8_t> PlainBlock(const std::vector<uint8_t>& block, int output)
{
    return LockStateOf(block, output) == 1 ? Flipped(block, output) : block;
}

int GainOf(const std::vector<uint8_t>& plain) { return platform::ReadLE16(&plain[size_t(kOutRowBasic) * kRowSize + 2]); }

class FileLoadLeavesDeviceWholeTest : public FilesAcrossOutputCountsTest {
protected:
    // The lock state every output the device has in `slot` shares (1 locked,
    // 0 plain), as output 0's marker says; -1 when they differ.
    int DeviceLockState(int slot) const
    {
        const int outputs = core.Snapshot().m_outputs;
        const int state = DeviceOutputBlock(slot, 0)[kOutLockMarkerByte] == kLockMarker ? 1 : 0;
        for (int o = 0; o < outputs; ++o)
            if (LockStateOf(DeviceOutputBlock(slot, o), o) != state)
                return -1;
        return state;
    }
    int DeviceGain(int slot, int output) const { return GainOf(PlainBlock(DeviceOutputBlock(slot, output), output)); }
    int DeviceRole(int slot, int output) const { return PlainBlock(DeviceOutputBlock(slot, output), output)[kRoleByte]; }
    void SaveWith(int outputs, bool locked, const std::function<void()>& prepare = {})
    {
        core.FactoryReset();
        core.SetOutputCount(outputs);
        core.FactoryReset();
        StartProgram();
        if (prepare)
            prepare();
        Connect();
        if (locked) {
            ToggleDataLock("lock12");
            ASSERT_EQ(g_bDataLocked, 1);
        }
    }
    void Load(bool all, const QString& path)
    {
        boxes.Clear();
        AnswerFileDialogs(path);
        PresetMenu(all ? ID_LOAD_ALL_FILE : ID_LOAD_PRESET_FILE);
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
    }
    void ReconnectFresh()
    {
        boxes.Clear();
        StartProgram();
        Connect();
        ASSERT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
    }
};

// A backup whose stored preset holds a value outside the table (as the
// device held it) restores everything else, leaves that stored preset as the
// device holds it and says which one it left out; a damaged current setting
// still refuses the whole file.
TEST_F(FileLoadLeavesDeviceWholeTest, BackupWithADamagedStoredPresetRestoresEverythingElse)
{
    SaveWith(8, false, [&] {
        for (int slot = 1; slot <= kPresetSlots; ++slot)
            NameDeviceStoredPreset(slot, "Stage " + std::to_string(slot));
        PutDeviceGain(0, 0, 111);
        PutDeviceGain(2, 0, 222);
    });
    const QByteArray saved = ReadFile(SaveThroughMenu(ID_SAVE_ALL_FILE, "backup"));
    QByteArray damaged = saved;
    // Stored preset 3, output 2's first mix level: 101 %.
    damaged[StoredInFile(3) + qsizetype(kOutBlockOffset + kOutBlockSize + size_t(kOutRowMix) * kRowSize)] = char(101);

    // The device has moved on since.
    PutDeviceGain(0, 0, 444);
    PutDeviceGain(2, 0, 555);
    PutDeviceGain(3, 0, 666);
    NameDeviceStoredPreset(3, "Other");
    ReconnectFresh();
    const std::vector<uint8_t> preset3 = core.ImageBytes(3, 0, dev::kImageSize);
    ClearDeviceLog();
    LoadThroughMenu(ID_LOAD_ALL_FILE, dir.filePath("damaged." + g_strAllExt), damaged);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text,
              "Machine preset 3 in the file holds invalid data\nand was not loaded; everything else was loaded.");
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(PumpUntil([&] { return DeviceGain(0, 0) == 111; }));
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(Record(0)->GetGain(), 111);
    EXPECT_EQ(core.ImageBytes(3, 0, dev::kImageSize), preset3);
    EXPECT_EQ(core.CountFrames({.command = 0xA1, .slot = 3}), 0u);
    const auto* file = reinterpret_cast<const uint8_t*>(saved.constData());
    for (int slot : {1, 2, 4, 5, 6}) {
        const uint8_t* image = file + StoredInFile(slot);
        EXPECT_EQ(core.ImageBytes(slot, kImageNameOffset, kImageNameSize), std::vector<uint8_t>(image, image + kImageNameSize))
            << "preset " << slot;
        EXPECT_EQ(core.ImageBytes(slot, kMusicBlockOffset, dev::kImageSize - kMusicBlockOffset),
                  std::vector<uint8_t>(image + kMusicBlockOffset, image + dev::kImageSize))
            << "preset " << slot;
    }
    EXPECT_EQ(DeviceGain(2, 0), 222);
    ASSERT_TRUE(OutputWritesSettled());

    // The same value in the current setting refuses the whole file.
    QByteArray current = saved;
    current[CurrentInFile() + qsizetype(kOutBlockOffset + kOutBlockSize + size_t(kOutRowMix) * kRowSize)] = char(101);
    ClearDeviceLog();
    LoadThroughMenu(ID_LOAD_ALL_FILE, dir.filePath("current." + g_strAllExt), current);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Read all presets file error!");
    EXPECT_EQ(core.CountFrames({.command = 0xA1}), 0u);
}

// A setting stored on the device while the data was locked keeps its outputs
// scrambled there; a backup holding it loads back and restores it byte for
// byte, and its recall shows the locked setting.
TEST_F(FileLoadLeavesDeviceWholeTest, BackupOfAPresetStoredUnderTheDataLockLoadsBack)
{
    SaveWith(8, true, [&] { PutDeviceGain(0, 0, 321); });
    StoreDevicePreset(3, "Locked");
    ASSERT_EQ(DeviceLockState(3), 1);
    const QString path = SaveThroughMenu(ID_SAVE_ALL_FILE, "locked");
    const std::vector<std::vector<uint8_t>> stored = DeviceStoredPresets();
    core.SetImageBytes(3, kMusicBlockOffset, std::vector<uint8_t>(dev::kImageSize - kMusicBlockOffset, 0));

    ReconnectFresh();
    Load(true, path);
    // Names come back as the program reads them, 13 characters.
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        const std::vector<uint8_t>& was = stored[size_t(slot - 1)];
        EXPECT_EQ(core.ImageBytes(slot, 0, kDeviceNameChars), std::vector<uint8_t>(was.begin(), was.begin() + kDeviceNameChars))
            << "preset " << slot;
        EXPECT_EQ(core.ImageBytes(slot, kMusicBlockOffset, dev::kImageSize - kMusicBlockOffset),
                  std::vector<uint8_t>(was.begin() + qsizetype(kMusicBlockOffset), was.end()))
            << "preset " << slot;
    }
    RecallDevicePreset(3, [&] { return g_bOnline == 1 && g_bBusy == 0 && Record(0)->GetGain() == 321; });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(g_bDataLocked, 1);
}

// A six-output file in one lock state loaded on an eight-output device in
// the other: every output the device has ends in the file's lock state, and
// outputs 7 and 8 keep their values, so the next connect reads them all alike.
TEST_F(FileLoadLeavesDeviceWholeTest, LoadLeavesEveryOutputInTheFilesLockState)
{
    for (const bool all : {false, true}) {
        for (const bool fileLocked : {true, false}) {
            SCOPED_TRACE(std::string(all ? "all presets" : "preset") + (fileLocked ? ", locked file" : ", locked device"));
            SaveWith(6, fileLocked, [&] { PutDeviceGain(0, 0, 306); });
            const QString path = SaveThroughMenu(all ? ID_SAVE_ALL_FILE : ID_SAVE_PRESET_FILE,
                                                 QString("six-%1-%2").arg(int(all)).arg(int(fileLocked)));
            SaveWith(8, !fileLocked, [&] {
                PutDeviceGain(0, 6, 444);
                PutDeviceGain(0, 7, 555);
            });
            ASSERT_EQ(DeviceLockState(0), fileLocked ? 0 : 1);
            Load(all, path);
            EXPECT_EQ(DeviceLockState(0), fileLocked ? 1 : 0);
            EXPECT_EQ(DeviceGain(0, 0), 306);
            EXPECT_EQ(DeviceGain(0, 6), 444);
            EXPECT_EQ(DeviceGain(0, 7), 555);

            ReconnectFresh();
            EXPECT_EQ(g_bDataLocked, fileLocked ? 1 : 0);
            EXPECT_EQ(Record(0)->GetGain(), 306);
            EXPECT_EQ(Record(6)->GetGain(), 444);
            EXPECT_EQ(Record(7)->GetGain(), 555);
        }
    }
}

// A six-output all-presets file on an eight-output device: each stored
// preset it writes is whole there. Outputs 7 and 8 keep what the device's
// stored preset holds, or get the output reset's block where it held
// nothing, and every stored preset recalls without a box.
TEST_F(FileLoadLeavesDeviceWholeTest, StoredPresetsASixOutputFileWritesAreWholeOnAnEightOutputDevice)
{
    SaveWith(6, false, [&] { PutDeviceGain(2, 0, 222); });
    const QString path = SaveThroughMenu(ID_SAVE_ALL_FILE, "six");
    const QByteArray file = ReadFile(path);

    enum Stored { kFilled, kNeverStored, kPartly };
    for (const Stored device : {kFilled, kNeverStored, kPartly}) {
        SCOPED_TRACE(device == kFilled ? "filled" : device == kNeverStored ? "never stored" : "partly filled");
        SaveWith(8, false, [&] {
            for (int slot = 1; slot <= kPresetSlots; ++slot) {
                if (device == kNeverStored || (device == kPartly && slot > 3)) {
                    core.SetImageBytes(slot, 0, std::vector<uint8_t>(dev::kImageSize, 0));
                } else {
                    PutDeviceGain(slot, 6, 500 + slot);
                    PutDeviceGain(slot, 7, 400 + slot);
                }
            }
        });
        const std::vector<std::vector<uint8_t>> before = DeviceStoredPresets();
        Load(true, path);
        const std::array<uint8_t, kMaxOutputs> map = DeviceMap();
        for (int slot = 1; slot <= kPresetSlots; ++slot) {
            SCOPED_TRACE("preset " + std::to_string(slot));
            const auto* image = reinterpret_cast<const uint8_t*>(file.constData()) + StoredInFile(slot);
            EXPECT_EQ(core.ImageBytes(slot, kImageNameOffset, kImageNameSize), std::vector<uint8_t>(image, image + kImageNameSize));
            EXPECT_EQ(core.ImageBytes(slot, kMusicBlockOffset, kOutBlockOffset + 6 * kOutBlockSize - kMusicBlockOffset),
                      std::vector<uint8_t>(image + kMusicBlockOffset, image + kOutBlockOffset + 6 * kOutBlockSize));
            const bool held = device == kFilled || (device == kPartly && slot <= 3);
            for (int o : {6, 7}) {
                std::vector<uint8_t> expected(before[size_t(slot - 1)].begin() + qsizetype(kOutBlockOffset + o * kOutBlockSize),
                                              before[size_t(slot - 1)].begin() + qsizetype(kOutBlockOffset + (o + 1) * kOutBlockSize));
                uint8_t role = held ? expected[kRoleByte] : map[size_t(o)];
                // One role per output: the file's outputs keep theirs.
                for (int k = 0; k < 6; ++k)
                    if (image[kOutBlockOffset + size_t(k) * kOutBlockSize + kRoleByte] == role)
                        role = 0;
                if (held)
                    expected[kRoleByte] = role;
                else
                    expected = e2e::ResetBlock(o, role); // the output reset's block for the role it plays
                EXPECT_EQ(DeviceOutputBlock(slot, o), expected) << "output " << o + 1;
            }
        }
        ReconnectFresh();
        for (int slot = 1; slot <= kPresetSlots; ++slot) {
            const int gain7 = device == kFilled || (device == kPartly && slot <= 3) ? 500 + slot : 600;
            RecallDevicePreset(slot, [&] { return g_bOnline == 1 && g_bBusy == 0 && g_byCurPreset == slot; });
            EXPECT_EQ(boxes.Count(), 0) << "preset " << slot;
            EXPECT_EQ(Record(6)->GetGain(), gain7) << "preset " << slot;
        }
    }
}

// A six-output all-presets file gives outputs 5 and 6 the roles the device's
// outputs 7 and 8 held: those lose them in their blocks too, so a reconnect
// finds every role on one output, in the map and in the records.
TEST_F(FileLoadLeavesDeviceWholeTest, ARoleTheFileGivesAwayLeavesTheOutputThatHeldIt)
{
    using Map = std::array<uint8_t, kMaxOutputs>;
    SaveWith(6, false, [&] { SetDeviceMap({0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0}); });
    const QString path = SaveThroughMenu(ID_SAVE_ALL_FILE, "roles");
    SaveWith(8, false, [&] { SetDeviceMap({0x03, 0x09, 0x04, 0x0a, 0x0f, 0x12, 0x16, 0x17}); });
    Load(true, path);
    const Map expected{0x03, 0x09, 0x04, 0x0a, 0x16, 0x17, 0, 0};
    EXPECT_EQ(DeviceMap(), expected);
    EXPECT_EQ(DeviceRole(0, 6), 0);
    EXPECT_EQ(DeviceRole(0, 7), 0);

    ReconnectFresh();
    for (int o = 0; o < kMaxOutputs; ++o)
        EXPECT_EQ(Record(o)->GetRole(), expected[size_t(o)]) << "output " << o + 1;
}

} // namespace
