// Device data goes through the table of legal ranges as PC files do: a value
// outside it raises "File Data Error!" once, its Yes leaves every block and
// system value legal (the music inputs included) on the program and the
// device, the stored presets stay as they were, and a file saved afterwards
// loads again.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "model/LegalRanges.h"
#include "model/Music_InData.h"
#include "presets/ProgramDlg.h"
#include "resources/ResourceIds.h"
#include "widgets/grid/ComboGridCtrl.h"

using platform::IDCANCEL;
using platform::IDYES;

namespace {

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
    // After the one "File Data Error!" has been answered Yes: every block is
    // legal on both sides, the stored presets are untouched, and a file saved
    // now loads again.
    void ExpectYesLeftEverythingLegal(const std::vector<std::vector<uint8_t>>& storedBefore)
    {
        EXPECT_TRUE(PumpUntil([&] { return boxes.Count() >= 1; }));
        ASSERT_TRUE(PumpUntilIdle());
        ASSERT_TRUE(OutputWritesSettled());
        EXPECT_EQ(boxes.Count(), 1);
        if (boxes.Count() > 0)
            EXPECT_TRUE(boxes.Last().text.startsWith("File Data Error!")) << boxes.Last().text.toStdString();
        EXPECT_EQ(ProgramIllegalParts(), "");
        EXPECT_EQ(DeviceIllegalParts(), "");
        EXPECT_TRUE(StoredPresets() == storedBefore);

        const QString saved = SaveThroughMenu("after-yes");
        LoadThroughMenu(ID_LOAD_PRESET_FILE, saved, ReadFile(saved));
        ASSERT_TRUE(PumpUntilIdle());
        EXPECT_EQ(boxes.Count(), 0) << boxes.Last().text.toStdString();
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
        {"compressor source bit 0x10", [&] { PutOut(0, 2, kComp + 6, {0x11, 0}); }},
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
        boxes.Clear();
        boxes.Answer(IDYES);
        view->NetSocket().SetReachable(1);
        ASSERT_TRUE(view->ConnectNet());
        ExpectYesLeftEverythingLegal(stored);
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
    boxes.Answer(IDYES);
    // The dialog stays open until the recall's data has raised a box.
    RecallDevicePreset(4, [&] { return boxes.Count() >= 1 && g_bBusy == 0; });
    ExpectYesLeftEverythingLegal(stored);
}

} // namespace
