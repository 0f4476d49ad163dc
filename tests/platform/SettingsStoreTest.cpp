/*
 * Checks the settings store against a file in a temporary folder: values under
 * backslash-separated, registry-style paths are written, synced and read back, and each setter's
 * return value says whether the file could be written. Each test first points the store at its own
 * file with SetFileForTesting, and passes an empty path at the end before the temporary folder is
 * removed.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::SettingsStore;

TEST(SettingsStoreTest, RegistryStylePathsRoundTripThroughTheFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    SettingsStore::SetFileForTesting(file);
    // Nothing has been written yet, so the lookup falls back to the default passed in, here
    // "none".
    EXPECT_EQ(SettingsStore::GetString("Software\\TRV350_1.exe\\PC_File", "File_Path", "none"), "none");
    SettingsStore::SetString("Software\\TRV350_1.exe\\PC_File", "File_Path", "/tmp/a b");
    SettingsStore::SetInt("Software\\Q3&Q5.exe\\USB", "Line_Set", 7);
    // Sync is asserted so that the reads below run only after the store has reported success.
    ASSERT_TRUE(SettingsStore::Sync());
    EXPECT_EQ(SettingsStore::GetString("Software\\TRV350_1.exe\\PC_File", "File_Path"), "/tmp/a b");
    EXPECT_EQ(SettingsStore::GetInt("Software\\Q3&Q5.exe\\USB", "Line_Set"), 7);
    EXPECT_TRUE(SettingsStore::Contains("Software\\Q3&Q5.exe\\USB", "Line_Set"));
    SettingsStore::Remove("Software\\Q3&Q5.exe\\USB", "Line_Set");
    EXPECT_FALSE(SettingsStore::Contains("Software\\Q3&Q5.exe\\USB", "Line_Set"));
    // A non-numeric value reads as the default rather than 0.
    SettingsStore::SetString("A", "B", "x");
    // "x" is not a number, so GetInt returns the default 5 rather than a converted 0.
    EXPECT_EQ(SettingsStore::GetInt("A", "B", 5), 5);
    SettingsStore::SetFileForTesting({});
}

TEST(SettingsStoreTest, SetterReportsAFileThatCannotBeWritten)
{
    QTemporaryDir dir;
    // A folder where the file should be: QSettings cannot write it.
    const QString blocked = dir.filePath("blocked.ini");
    // mkpath makes a directory at the very path the settings file would take.
    ASSERT_TRUE(QDir().mkpath(blocked));
    SettingsStore::SetFileForTesting(blocked);
    EXPECT_FALSE(SettingsStore::SetString("Software\\TRV350_1.exe\\PC_File", "File_Path", "/x"));
    // A writable file in the same folder makes the setter report success again, so the earlier
    // false came from the blocked path.
    SettingsStore::SetFileForTesting(dir.filePath("ok.ini"));
    EXPECT_TRUE(SettingsStore::SetInt("A", "B", 1));
    SettingsStore::SetFileForTesting({});
}
