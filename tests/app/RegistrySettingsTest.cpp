/*
 * Checks CRegistrySettings against a throwaway INI file. Each test points SettingsStore at a file
 * in a fresh temporary directory and builds the settings object with a Documents folder inside
 * that directory. It then calls the Read, Write and Save methods and inspects the file directly
 * through QSettings. Three keys are exercised: PC_File holds four folder kinds, DspMcu holds the
 * firmware file name and folder (the name also lives in g_strFirmwarePath), and Line_Set holds the
 * curve flag in g_bShowAllCurves. Reads create a missing key with defaults and replace a stored
 * folder that is not an existing directory with Documents, while the save methods write only keys
 * that already exist.
 */
#include "app/RegistrySettings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "model/Globals.h"
#include "platform/SettingsStore.h"

using platform::SettingsStore;

namespace {

// Keys use backslash separators, as the settings store takes them; Stored turns them into the
// slash-separated group path that QSettings uses.
const QString kPcFile = "Software\\TRV350_1.exe\\PC_File";
const QString kDspMcu = "Software\\TRV350_1.exe\\DspMcu";
const QString kLineSet = "Software\\TRV350_1.exe\\Line_Set";

class RegistrySettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QTemporaryDir can fail to create its directory; the assertion then ends SetUp and the
        // test before anything is written.
        ASSERT_TRUE(m_dir.isValid());
        m_ini = m_dir.filePath("settings.ini");
        // Sends every SettingsStore call to the per-test file, so no test reads or writes real
        // settings; TearDown undoes this by passing an empty path.
        SettingsStore::SetFileForTesting(m_ini);
        m_docs = m_dir.filePath("Documents");
        // Documents must exist, so that it passes the existing-folder check itself and every
        // fallback can be compared against it.
        QDir().mkpath(m_docs);
        // Both globals are read and written by CRegistrySettings and outlive a test, so each test
        // starts from the same values.
        g_strFirmwarePath.clear();
        g_bShowAllCurves = 1;
    }
    void TearDown() override { SettingsStore::SetFileForTesting({}); }

    // What the settings file itself holds, read independently of the store.
    QString Stored(const QString& key, const QString& value)
    {
        QSettings ini(m_ini, QSettings::IniFormat);
        // Works on a copy because key is const: for PC_File and "Hex" the lookup is the
        // slash-joined group path plus "/Hex", and a missing entry reads back as an empty string.
        return ini.value(QString(key).replace('\\', '/') + '/' + value).toString();
    }
    QString MakeDir(const QString& name)
    {
        // Returns a folder that really exists, so a read keeps it rather than falling back to
        // Documents.
        const QString path = m_dir.filePath(name);
        QDir().mkpath(path);
        return path;
    }

    QTemporaryDir m_dir;
    QString m_ini;
    QString m_docs;
};

TEST_F(RegistrySettingsTest, MissingPcFileKeyIsCreatedWithDocumentsInAllFourValues)
{
    CRegistrySettings settings(m_docs);
    settings.ReadFolderSetting(CRegistrySettings::kFolderPreset);
    // Reading a single kind with no PC_File key writes Documents into all four path values at
    // once.
    for (const char* name : {"File_Path", "AllFile_Path", "Map_Path", "Hex"})
        EXPECT_EQ(Stored(kPcFile, name), m_docs) << name;
    // Indices 1 through 4 all return Documents, so the in-memory folders are filled for every
    // kind, not only the kind that was read.
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(settings.GetFolder(n), m_docs);
    EXPECT_FALSE(SettingsStore::Contains(kPcFile, "Hex_Name"));
}

TEST_F(RegistrySettingsTest, ChosenFolderPersistsAndIsReadBackPerKind)
{
    const QString presets = MakeDir("presets");
    const QString all = MakeDir("all presets");
    {
        CRegistrySettings settings(m_docs);
        settings.WriteFolderSetting(0); // start-up: makes sure the key exists
        settings.SetFolder(CRegistrySettings::kFolderPreset, presets);
        settings.WriteFolderSetting(CRegistrySettings::kFolderPreset);
        settings.SetFolder(CRegistrySettings::kFolderAll, all);
        settings.WriteFolderSetting(CRegistrySettings::kFolderAll);
    }
    EXPECT_EQ(Stored(kPcFile, "File_Path"), presets);
    EXPECT_EQ(Stored(kPcFile, "AllFile_Path"), all);
    // Map_Path was never chosen and keeps the default written by the start-up call.
    EXPECT_EQ(Stored(kPcFile, "Map_Path"), m_docs);

    // A fresh object has no folders in memory, so both values must come from the file.
    CRegistrySettings next(m_docs);
    next.ReadFolderSetting(CRegistrySettings::kFolderPreset);
    next.ReadFolderSetting(CRegistrySettings::kFolderAll);
    EXPECT_EQ(next.GetFolder(CRegistrySettings::kFolderPreset), presets);
    EXPECT_EQ(next.GetFolder(CRegistrySettings::kFolderAll), all);
}

TEST_F(RegistrySettingsTest, FolderThatIsGoneOrAFileFallsBackToDocumentsAndIsWrittenBack)
{
    const QString file = m_dir.filePath("not-a-folder.txt");
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        QString stored;
    } cases[] = {{m_dir.filePath("deleted")}, {file}, {QString()}};
    for (const Case& c : cases) {
        CRegistrySettings settings(m_docs);
        // Creates the key first, so SetString below overwrites an entry that the read then finds
        // and rejects.
        settings.WriteFolderSetting(0);
        SettingsStore::SetString(kPcFile, "File_Path", c.stored);
        settings.ReadFolderSetting(CRegistrySettings::kFolderPreset);
        EXPECT_EQ(settings.GetFolder(CRegistrySettings::kFolderPreset), m_docs) << c.stored.toStdString();
        // The fallback is also written back, replacing the bad value in the file.
        EXPECT_EQ(Stored(kPcFile, "File_Path"), m_docs) << c.stored.toStdString();
    }
}

TEST_F(RegistrySettingsTest, FirmwareSettingIsCreatedAtStartAndSavedAfterAChoice)
{
    // No key: the firmware folder is Documents, and the key is created empty.
    CRegistrySettings settings(m_docs);
    settings.ReadFirmwareSetting();
    EXPECT_EQ(settings.GetFolder(CRegistrySettings::kFolderFirmware), m_docs);
    // The name is created empty and the path as Documents.
    EXPECT_EQ(Stored(kDspMcu, "Name"), QString());
    EXPECT_EQ(Stored(kDspMcu, "Path"), m_docs);

    const QString fw = MakeDir("fw");
    // Save stores g_strFirmwarePath as Name and the firmware folder as Path; the global is cleared
    // afterwards, so the read below must restore it from the file.
    g_strFirmwarePath = fw + "/update.bin";
    settings.SetFolder(CRegistrySettings::kFolderFirmware, fw);
    settings.SaveFirmwareSetting();

    g_strFirmwarePath.clear();
    CRegistrySettings next(m_docs);
    next.ReadFirmwareSetting();
    EXPECT_EQ(g_strFirmwarePath, fw + "/update.bin");
    EXPECT_EQ(next.GetFolder(CRegistrySettings::kFolderFirmware), fw);
}

TEST_F(RegistrySettingsTest, FirmwareFolderThatIsGoneFallsBackWithoutWritingBack)
{
    SettingsStore::SetString(kDspMcu, "Name", "/gone/update.bin");
    SettingsStore::SetString(kDspMcu, "Path", m_dir.filePath("gone"));
    CRegistrySettings settings(m_docs);
    settings.ReadFirmwareSetting();
    // The name is restored even though its folder is gone.
    EXPECT_EQ(g_strFirmwarePath, "/gone/update.bin");
    EXPECT_EQ(settings.GetFolder(CRegistrySettings::kFolderFirmware), m_docs);
    // Unlike the PC_File folders, a missing firmware folder falls back only in memory and the
    // stored Path is left as it was.
    EXPECT_EQ(Stored(kDspMcu, "Path"), m_dir.filePath("gone"));
}

TEST_F(RegistrySettingsTest, SaveFirmwareSettingDoesNotCreateAMissingKey)
{
    g_strFirmwarePath = "/x/update.bin";
    CRegistrySettings settings(m_docs);
    // Without an earlier read the DspMcu key does not exist, so Save writes neither value.
    settings.SaveFirmwareSetting();
    EXPECT_FALSE(SettingsStore::Contains(kDspMcu, "Name"));
    EXPECT_FALSE(SettingsStore::Contains(kDspMcu, "Path"));
}

TEST_F(RegistrySettingsTest, LineSetReadsDecimalTextAndIsCreatedWithOne)
{
    CRegistrySettings settings(m_docs);
    settings.ReadLineSetSetting();
    EXPECT_EQ(g_bShowAllCurves, 1);
    EXPECT_EQ(Stored(kLineSet, "Line_Set"), "1");

    struct Case {
        const char* text;
        int value;
    } cases[] = {{"0", 0}, {"1", 1}, {"7", 7}, {"abc", 0}, {"", 0}, {"12x", 12}, {"-3", -3}};
    for (const Case& c : cases) {
        SettingsStore::SetString(kLineSet, "Line_Set", c.text);
        // 99 matches none of the expected values, so a read that left the global alone would fail
        // the check.
        g_bShowAllCurves = 99;
        settings.ReadLineSetSetting();
        EXPECT_EQ(g_bShowAllCurves, c.value) << c.text;
    }
}

TEST_F(RegistrySettingsTest, SaveLineSetWritesExistingKeyAndAsksForARedraw)
{
    CRegistrySettings settings(m_docs);
    int redraws = 0;
    // The callback runs on every save, including the first one, which writes nothing because the
    // key is missing.
    settings.m_onLineSetSaved = [&] { ++redraws; };

    g_bShowAllCurves = 0;
    settings.SaveLineSetSetting(); // no key yet: nothing is created
    EXPECT_FALSE(SettingsStore::Contains(kLineSet, "Line_Set"));
    EXPECT_EQ(redraws, 1);

    settings.ReadLineSetSetting(); // creates it with the current value
    g_bShowAllCurves = 1;
    settings.SaveLineSetSetting();
    // The read above created the key with 0; the save overwrites it with the current 1.
    EXPECT_EQ(Stored(kLineSet, "Line_Set"), "1");
    EXPECT_EQ(redraws, 2);
}

TEST_F(RegistrySettingsTest, IsNotDirectoryIsTrueUnlessAnExistingFolder)
{
    // Only an existing directory gives false; a missing path, an empty string and a regular file
    // all give true.
    EXPECT_FALSE(CRegistrySettings::IsNotDirectory(m_docs));
    EXPECT_TRUE(CRegistrySettings::IsNotDirectory(m_dir.filePath("missing")));
    EXPECT_TRUE(CRegistrySettings::IsNotDirectory(QString()));
    QFile f(m_dir.filePath("f"));
    f.open(QIODevice::WriteOnly);
    EXPECT_TRUE(CRegistrySettings::IsNotDirectory(m_dir.filePath("f")));
}

} // namespace
