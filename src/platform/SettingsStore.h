#pragma once
// Persistent settings in the user's configuration folder (an INI file through
// QSettings), addressed like registry values: a key path such as
// "Software\\TRV350_1.exe\\PC_File" and a value name such as "File_Path".
#include <QString>

namespace platform {

class SettingsStore {
public:
    // Redirects the store to a file (tests use a temporary one). An empty path
    // restores the user's configuration folder.
    static void SetFileForTesting(const QString& iniPath);
    static QString FilePath();

    static QString GetString(const QString& keyPath, const QString& valueName, const QString& defaultValue = {});
    // The setters write through at once and return false when the file could
    // not be written.
    static bool SetString(const QString& keyPath, const QString& valueName, const QString& value);
    static int GetInt(const QString& keyPath, const QString& valueName, int defaultValue = 0);
    static bool SetInt(const QString& keyPath, const QString& valueName, int value);
    static bool Contains(const QString& keyPath, const QString& valueName);
    static void Remove(const QString& keyPath, const QString& valueName);
    // Writes pending changes to disk; returns false when the file cannot be written.
    static bool Sync();
};

} // namespace platform
