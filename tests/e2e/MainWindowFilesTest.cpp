// The all-presets PC file through the main window: saved from a download of
// the device's six presets, loaded back by a fresh program, and refused whole
// when damaged.
#include <cstring>
#include <random>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "MainWindowFixture.h"
#include "app/RegistrySettings.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SpeakerRoles.h"
#include "pages/input/GainDlg.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/output/OutRoute_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/RoleSlotTable.h"
#include "widgets/BitButton.h"

namespace {

// Save All Presets first downloads the six stored presets: time for a loaded machine.
constexpr int kDownloadAllMs = 30000;

using MainWindowFilesTest = e2e::MainWindowFixture;

std::vector<uint8_t> Bytes(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return {b, b + n};
}
std::vector<uint8_t> AllImages()
{
    std::vector<uint8_t> all;
    for (const PresetImage& image : g_PresetImages) {
        const auto b = Bytes(&image, sizeof image);
        all.insert(all.end(), b.begin(), b.end());
    }
    const auto cur = Bytes(&g_CurrentImage, sizeof g_CurrentImage);
    all.insert(all.end(), cur.begin(), cur.end());
    return all;
}

TEST_F(MainWindowFilesTest, AllPresetsFileSavedFromTheDeviceLoadsIntoAFreshProgramUnchanged)
{
    // Each stored preset on the device gets its own gain on output 0, the
    // current setting its own on output 1: nothing here is a start-up default.
    for (int slot = 1; slot <= kPresetSlots; ++slot) {
        PutDeviceGain(slot, 0, 200 + 20 * slot);
        core.SetImageBytes(slot, 0, Bytes("Stored", 7));
    }
    PutDeviceGain(0, 1, 456);
    Connect();
    ASSERT_EQ(view->Strip(1)->LevelPos(), 456);

    AnswerFileDialogs(dir.filePath("All"));
    PresetMenu(ID_SAVE_ALL_FILE);
    const QString path = dir.filePath("All.qzda");
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(boxes.Count(), 0);
    for (int slot = 1; slot <= kPresetSlots; ++slot)
        EXPECT_EQ(Bytes(&g_PresetImages[slot - 1].out[0], kOutBlockSize), core.ImageBytes(slot, kOutBlockOffset, kOutBlockSize))
            << "preset " << slot;
    const std::vector<uint8_t> saved = AllImages();
    const QByteArray file = ReadFile(path);
    EXPECT_EQ(file.size(), qsizetype(CHMX270Doc::kAllFileSize));

    // A fresh program on a device that was reset meanwhile: the menu offers
    // the load only while connected, and the load sends everything it read.
    core.FactoryReset();
    StartProgram();
    Connect();
    ASSERT_NE(AllImages(), saved);
    EXPECT_NE(view->Strip(1)->LevelPos(), 456);
    ClearDeviceLog();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(AllImages(), saved);
    EXPECT_EQ(app->Document()->m_data.GetOutData(1)->GetGain(), 456);
    EXPECT_EQ(view->Strip(1)->LevelPos(), 456);
    EXPECT_EQ(view->PresetNameButton()->GetWindowText(),
              FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize)));
    // The input page marks the loaded source, and only it.
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(view->InputPage()->Button(CInPutDlg::IDC_SOURCE + s).GetCheck(), s == g_nCurInput ? 1 : 0) << s;
    ASSERT_TRUE(PumpUntilIdle());
    for (int slot = 0; slot <= kPresetSlots; ++slot) {
        const PresetImage& image = slot ? g_PresetImages[slot - 1] : g_CurrentImage;
        EXPECT_EQ(core.ImageBytes(slot, kOutBlockOffset, kOutBlockSize * 8), Bytes(&image.out[0], kOutBlockSize * 8))
            << "preset " << slot;
    }
    EXPECT_EQ(ReadFile(path), file); // loading leaves the file as it was
}

TEST_F(MainWindowFilesTest, DamagedAllPresetsFileShowsTheErrorAndChangesNothing)
{
    Connect();
    app->Document()->m_data.GetOutData(2)->SetGain(333);
    view->RefreshOutputStrips();
    view->RefreshAllControls();
    const QString good = dir.filePath("good.qzda");
    ASSERT_TRUE(app->Document()->SaveAllFile(good));
    const QByteArray whole = ReadFile(good);
    ASSERT_EQ(whole.size(), qsizetype(CHMX270Doc::kAllFileSize));
    ClearDeviceLog();
    app->Document()->m_data.GetOutData(2)->SetGain(111);
    view->RefreshAllControls();
    ASSERT_TRUE(EditReachedTheDevice(2));
    ASSERT_TRUE(OutputWritesSettled());

    QByteArray foreignTag = whole;
    foreignTag[1] = 'X';
    // Right tag and size, but a body no program wrote: random bytes, or one
    // value outside its legal range.
    QByteArray randomBody = whole;
    std::mt19937 random(6);
    for (qsizetype i = 19; i < randomBody.size(); ++i)
        randomBody[i] = char(random());
    const qsizetype sys = 19 + 7 * qsizetype(dev::kImageSize);
    QByteArray loudMaster = whole, strangeSource = whole, strangeRole = whole;
    loudMaster[sys + 2] = char(0xCD); // 17,101
    loudMaster[sys + 3] = char(0x42);
    strangeSource[sys + 6] = char(0x8D);
    strangeRole[sys + 15 + 3] = char(129);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"one byte short", whole.left(whole.size() - 1)},
        {"one byte long", whole + '\0'},
        {"a foreign tag", foreignTag},
        {"a single-preset file", QByteArray("\x0fTRV350_File_3.0") + QByteArray(4392, '\0')},
        {"a random body", randomBody},
        {"master volume 17101", loudMaster},
        {"input source 0x8D", strangeSource},
        {"role 129", strangeRole},
    };
    const std::vector<uint8_t> images = AllImages();
    const SysInputBlock input = g_SysInput;
    const SysLevelBlock level = g_SysLevel;
    const std::vector<uint8_t> map = Bytes(g_byOutputMap, kMaxOutputs);
    const int master = view->GainPanel()->GetVolume();
    const QString name = view->PresetNameButton()->GetWindowText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("damaged.qzda");
        ClearDeviceLog();
        LoadThroughMenu(ID_LOAD_ALL_FILE, path, c.bytes);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Read all presets file error!");
        EXPECT_EQ(AllImages(), images);
        EXPECT_EQ(app->Document()->m_data.GetOutData(2)->GetGain(), 111);
        EXPECT_EQ(view->Strip(2)->LevelPos(), 111);
        EXPECT_EQ(view->PresetNameButton()->GetWindowText(), name);
        EXPECT_EQ(ReadFile(path), c.bytes);
        EXPECT_EQ(Bytes(&g_SysInput, sizeof g_SysInput), Bytes(&input, sizeof input));
        EXPECT_EQ(Bytes(&g_SysLevel, sizeof g_SysLevel), Bytes(&level, sizeof level));
        EXPECT_EQ(Bytes(g_byOutputMap, kMaxOutputs), map);
        EXPECT_EQ(view->GainPanel()->GetVolume(), master);
        EXPECT_EQ(core.CountFrames({.command = 0xA1}), 0u); // nothing went to the device
    }
}

// A single-preset file with the right tag and size but a damaged body shows
// the read error before anything is applied or sent.
TEST_F(MainWindowFilesTest, PresetFileWithADamagedBodyShowsTheReadErrorAndChangesNothing)
{
    Connect();
    const QString good = dir.filePath("good.qzds");
    ASSERT_TRUE(app->Document()->SavePresetFile(good));
    const QByteArray whole = ReadFile(good);
    ASSERT_EQ(whole.size(), qsizetype(CHMX270Doc::kPresetFileSize));
    QByteArray randomBody = whole;
    std::mt19937 random(27);
    for (qsizetype i = 16; i < randomBody.size(); ++i)
        randomBody[i] = char(random());
    // Output 2's delay 0x4000, far beyond the longest delay.
    QByteArray longDelay = whole;
    longDelay[16 + qsizetype(kOutBlockOffset + kOutBlockSize + kOutRowBasic * kRowSize) + 5] = char(0x40);
    {
        // The settings were edited since the last load; a refused file keeps that.
        std::lock_guard lock(g_csSend);
        g_bEditedSinceLoad = 1;
    }
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    const std::vector<uint8_t> images = AllImages();
    const int gain = RecordGain(1);
    ClearDeviceLog();
    for (const QByteArray& bytes : {randomBody, longDelay}) {
        LoadThroughMenu(ID_LOAD_PRESET_FILE, dir.filePath("damaged.qzds"), bytes);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Read presets file  error!");
        EXPECT_EQ(AllImages(), images);
        EXPECT_EQ(RecordGain(1), gain);
        EXPECT_EQ(view->Strip(1)->LevelPos(), gain);
        EXPECT_EQ(core.CountFrames({.command = 0xA1}), 0u);
        std::lock_guard lock(g_csSend);
        EXPECT_EQ(g_bEditedSinceLoad, 1);
    }
}

// A single-preset file the program saved, with one of output 1's values put
// outside its legal range, is refused through the preset menu: the read error
// shows, the record and the strips keep their values, nothing reaches the device.
TEST_F(MainWindowFilesTest, PresetFileWithAnOutputValueOutsideItsRangeIsRefused)
{
    Connect();
    const QString good = dir.filePath("good.qzds");
    ASSERT_TRUE(app->Document()->SavePresetFile(good));
    const QByteArray whole = ReadFile(good);
    ASSERT_EQ(whole.size(), qsizetype(CHMX270Doc::kPresetFileSize));
    const qsizetype out1 = 16 + qsizetype(kOutBlockOffset);
    ASSERT_EQ(whole[out1 + qsizetype(kOutLockMarkerByte)], ' '); // unlocked: output bytes stand plain
    auto row = [&](int r) { return out1 + qsizetype(r) * qsizetype(kRowSize); };
    const struct {
        const char* what;
        qsizetype offset;
        QByteArray bytes;
    } cases[] = {
        {"mix level 250", row(kOutRowMix), QByteArray(1, char(250))},
        {"limiter threshold 5000", row(kOutRowLimiter), QByteArray("\x88\x13", 2)},
        {"on 7", row(kOutRowBasic), QByteArray(1, char(7))},
        {"EQ mode 9", row(kOutRowBasic) + 6, QByteArray(1, char(9))},
        {"high-pass slope code 200", row(kOutRowXover) + 3, QByteArray(1, char(200))},
        {"link group 200", out1 + qsizetype(kOutLinkGroupByte), QByteArray(1, char(200))},
    };
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    CKTV_OutData* out = app->Document()->m_data.GetOutData(0);
    const COutRoute_Dlg& strip = *view->Strip(0);
    const std::vector<uint8_t> images = AllImages();
    const std::vector<int> record = {out->GetGain(),           out->GetMixLevel(0),       out->GetLimitThreshold(),
                                     out->GetOn(),             out->GetEqMode(),          out->GetHPF()->GetSlope(),
                                     g_nLinkGroup[0]};
    const std::vector<int> shown = {strip.LevelPos(), strip.m_btnOn.GetCheck(), strip.m_bMixOn[0],
                                    strip.IsLinkChecked()};
    ClearDeviceLog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray bytes = whole;
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        LoadThroughMenu(ID_LOAD_PRESET_FILE, dir.filePath("out-of-range.qzds"), bytes);
        EXPECT_EQ(boxes.Count(), 1);
        if (boxes.Count() > 0) {
            EXPECT_EQ(boxes.Last().text, "Read presets file  error!");
        }
        EXPECT_EQ(AllImages(), images);
        EXPECT_EQ((std::vector<int>{out->GetGain(), out->GetMixLevel(0), out->GetLimitThreshold(), out->GetOn(),
                                    out->GetEqMode(), out->GetHPF()->GetSlope(), g_nLinkGroup[0]}),
                  record);
        EXPECT_EQ((std::vector<int>{strip.LevelPos(), strip.m_btnOn.GetCheck(), strip.m_bMixOn[0],
                                    strip.IsLinkChecked()}),
                  shown);
        EXPECT_EQ(core.CountFrames({.command = 0xA1}), 0u);
    }
}

// Offline, before any save wrote the records into the image, the data lock's
// reset (the outputs reset to defaults) leaves settings whose files load
// again, offline and on a device of either output count.
TEST_F(MainWindowFilesTest, FilesSavedAfterAnOfflineDataLockResetLoadAgain)
{
    for (const int outputs : {8, 6}) {
        SCOPED_TRACE(outputs);
        // A new process: the images hold nothing before start-up fills them.
        std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
        std::memset(g_PresetImages, 0, sizeof g_PresetImages);
        StartProgram();
        {
            std::lock_guard lock(g_csSend);
            g_bDataLocked = 1;
            g_strLockPassword = "Lk1";
        }
        view->ResetOutputsToDefaults(); // what the data-lock dialog's reset runs
        const QString preset = dir.filePath("reset.qzds"), all = dir.filePath("reset.qzda");
        ASSERT_TRUE(app->Document()->SavePresetFile(preset));
        ASSERT_TRUE(app->Document()->SaveAllFile(all));
        EXPECT_TRUE(app->Document()->LoadPresetFile(preset));
        EXPECT_TRUE(app->Document()->LoadAllFile(all));

        core.SetOutputCount(outputs);
        Connect();
        ASSERT_EQ(g_nOutChannels, outputs);
        boxes.Clear();
        AnswerFileDialogs(preset);
        PresetMenu(ID_LOAD_PRESET_FILE);
        EXPECT_EQ(boxes.Count(), 0);
        EXPECT_TRUE(app->Document()->LoadAllFile(all));
        ASSERT_TRUE(PumpUntilIdle());
    }
}

// Save All Presets, then Load All Presets with the same file, on a device
// with eight outputs: outputs 7 and 8 keep their roles in the program, on
// screen and on the device, and saving again writes the same file.
TEST_F(MainWindowFilesTest, AllPresetsRoundTripKeepsTheRolesOfOutputsSevenAndEight)
{
    Connect();
    const std::vector<uint8_t> deviceMap = {3, 9, 4, 10, 15, 18, 22, 23};
    ASSERT_EQ(Bytes(g_byOutputMap, kMaxOutputs), deviceMap);
    AnswerFileDialogs(dir.filePath("All"));
    PresetMenu(ID_SAVE_ALL_FILE);
    const QString path = dir.filePath("All.qzda");
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }, kDownloadAllMs));
    ASSERT_TRUE(PumpUntilIdle());
    const QByteArray saved = ReadFile(path);

    ClearDeviceLog();
    AnswerFileDialogs(path);
    PresetMenu(ID_LOAD_ALL_FILE);
    EXPECT_EQ(boxes.Count(), 0);
    ASSERT_TRUE(PumpUntilIdle());
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(Bytes(g_byOutputMap, kMaxOutputs), deviceMap);
    const COutputDlg& page = *view->OutputPage();
    for (int ch : {6, 7}) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(app->Document()->m_data.GetOutData(ch)->GetRole(), deviceMap[size_t(ch)]);
        EXPECT_EQ(page.m_pSlotOf[ch], &page.m_btnSlot[RoleSlot(deviceMap[size_t(ch)]).slot]);
        EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + kOutBlockSize * size_t(ch) + kOutRowBasic * kRowSize + 7, 1),
                  std::vector<uint8_t>{deviceMap[size_t(ch)]});
    }
    const auto deviceState = core.Snapshot();
    EXPECT_EQ(std::vector<uint8_t>(deviceState.m_outputMap.begin(), deviceState.m_outputMap.end()), deviceMap);

    AnswerFileDialogs(dir.filePath("Again"));
    PresetMenu(ID_SAVE_ALL_FILE);
    const QString again = dir.filePath("Again.qzda");
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(again) && g_bBusy == 0; }, kDownloadAllMs));
    ASSERT_TRUE(PumpUntilIdle());
    EXPECT_EQ(ReadFile(again), saved);
}

// Offline, "Mix 1" of output 1 switched off on its strip is what a saved
// preset file holds, and loading that file shows it off again.
TEST_F(MainWindowFilesTest, MixSwitchChangedOfflineIsSavedAndLoadedBack)
{
    ASSERT_FALSE(view->IsConnected());
    COutRoute_Dlg& strip = *view->Strip(0);
    CKTV_OutData* out = app->Document()->m_data.GetOutData(0);
    ASSERT_EQ(strip.m_bMixOn[0], 1);
    QTest::mouseClick(&strip.m_btnMix[0], Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(out->GetMixLevel(0), 0);

    AnswerFileDialogs(dir.filePath("mix"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    const QByteArray file = ReadFile(dir.filePath("mix.qzds"));
    ASSERT_EQ(file.size(), qsizetype(CHMX270Doc::kPresetFileSize));
    const qsizetype mixRow = 16 + qsizetype(kOutBlockOffset + kOutRowMix * kRowSize);
    EXPECT_EQ(Bytes(file.constData() + mixRow, 6), (std::vector<uint8_t>{0, 100, 100, 100, 100, 100}));

    QTest::mouseClick(&strip.m_btnMix[0], Qt::LeftButton);
    testing_gui::ProcessEvents();
    ASSERT_EQ(out->GetMixLevel(0), 100);
    AnswerFileDialogs(dir.filePath("mix.qzds"));
    PresetMenu(ID_LOAD_PRESET_FILE);
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(out->GetMixLevel(0), 0);
    EXPECT_EQ(strip.m_bMixOn[0], 0);
    EXPECT_EQ(view->MixPage()->Strip(0)->Fader(1).GetPos(), 0);
}

// A preset file whose effect block is not the start-up one, loaded and saved
// again through the window: the new file holds the loaded effect block.
TEST_F(MainWindowFilesTest, PresetFileLoadedAndSavedAgainKeepsItsEffectBlock)
{
    const QString first = dir.filePath("first.qzds");
    ASSERT_TRUE(app->Document()->SavePresetFile(first));
    QByteArray file = ReadFile(first);
    ASSERT_EQ(file.size(), qsizetype(CHMX270Doc::kPresetFileSize));
    const qsizetype fx = 16 + qsizetype(kEffectBlockOffset);
    file[fx + 16 * kRowSize] = char(33);     // balance
    file[fx + 17 * kRowSize] = char(7);      // time
    file[fx + 1 * kRowSize + 2] = char(0x8A); // band 2 gain row 650
    file[fx + 1 * kRowSize + 3] = char(0x02);
    const QString loaded = dir.filePath("effect.qzds");
    QFile f(loaded);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(file);
    f.close();

    AnswerFileDialogs(loaded);
    PresetMenu(ID_LOAD_PRESET_FILE);
    EXPECT_EQ(boxes.Count(), 0);
    AnswerFileDialogs(dir.filePath("second"));
    PresetMenu(ID_SAVE_PRESET_FILE);
    const QByteArray second = ReadFile(dir.filePath("second.qzds"));
    ASSERT_EQ(second.size(), file.size());
    EXPECT_EQ(second.mid(fx, qsizetype(kEffectBlockSize)), file.mid(fx, qsizetype(kEffectBlockSize)));
}

TEST_F(MainWindowFilesTest, FileDialogsStartInTheRememberedFolderAndASaveProposesThePresetName)
{
    QDir(dir.path()).mkpath("presets");
    const QString folder = dir.filePath("presets");
    platform::SettingsStore::SetString(CRegistrySettings::kKeyPcFile, CRegistrySettings::kValFilePath, folder);
    view->PresetNameButton()->SetWindowText("Studio A");
    QStringList starts;
    QString answer;
    CHMX270View::SetFileChooserForTesting([&](bool, const QString& start, const QString&) {
        starts << start;
        return answer;
    });
    PresetMenu(ID_SAVE_PRESET_FILE); // cancelled
    PresetMenu(ID_LOAD_PRESET_FILE); // cancelled
    ASSERT_EQ(starts.size(), 2);
    EXPECT_EQ(starts[0], QDir(folder).filePath("Studio A"));
    EXPECT_EQ(starts[1], folder);

    // A save elsewhere is remembered for the next dialog of its kind.
    QDir(dir.path()).mkpath("elsewhere");
    answer = dir.filePath("elsewhere/Night.qzds");
    PresetMenu(ID_SAVE_PRESET_FILE);
    ASSERT_TRUE(QFile::exists(answer));
    answer.clear();
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_EQ(starts.size(), 4);
    EXPECT_EQ(starts[3], dir.filePath("elsewhere"));

    // A remembered folder that is gone gives way to the default folder, never
    // to a path whose last part a dialog would offer as the file name.
    platform::SettingsStore::SetString(CRegistrySettings::kKeyPcFile, CRegistrySettings::kValFilePath,
                                       dir.filePath("gone"));
    PresetMenu(ID_LOAD_PRESET_FILE);
    ASSERT_EQ(starts.size(), 5);
    EXPECT_TRUE(QFileInfo(starts[4]).isDir()) << starts[4].toStdString();
}

} // namespace
