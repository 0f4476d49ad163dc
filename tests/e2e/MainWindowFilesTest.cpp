// The all-presets PC file through the main window: saved from a download of
// the device's six presets, loaded back by a fresh program, and refused whole
// when damaged.
#include <cstring>
#include <vector>

#include <QDir>
#include <QFileInfo>

#include "MainWindowFixture.h"
#include "app/RegistrySettings.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "pages/input/InPutDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "widgets/BitButton.h"

namespace {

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
    ASSERT_TRUE(PumpUntil([&] { return QFile::exists(path) && g_bBusy == 0; }));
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
    core.ClearLog();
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
    core.ClearLog();
    app->Document()->m_data.GetOutData(2)->SetGain(111);
    view->RefreshAllControls();
    ASSERT_TRUE(EditReachedTheDevice(2));
    ASSERT_TRUE(OutputWritesSettled());

    QByteArray foreignTag = whole;
    foreignTag[1] = 'X';
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"one byte short", whole.left(whole.size() - 1)},
        {"one byte long", whole + '\0'},
        {"a foreign tag", foreignTag},
        {"a single-preset file", QByteArray("\x0fTRV350_File_3.0") + QByteArray(4392, '\0')},
    };
    const std::vector<uint8_t> images = AllImages();
    const QString name = view->PresetNameButton()->GetWindowText();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("damaged.qzda");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        boxes.Clear();
        core.ClearLog();
        AnswerFileDialogs(path);
        PresetMenu(ID_LOAD_ALL_FILE);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, "Read all presets file error!");
        EXPECT_EQ(AllImages(), images);
        EXPECT_EQ(app->Document()->m_data.GetOutData(2)->GetGain(), 111);
        EXPECT_EQ(view->Strip(2)->LevelPos(), 111);
        EXPECT_EQ(view->PresetNameButton()->GetWindowText(), name);
        EXPECT_EQ(ReadFile(path), c.bytes);
        EXPECT_EQ(core.CountFrames({.command = 0xA1, .type = 4}), 0u); // nothing went to the device
    }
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
