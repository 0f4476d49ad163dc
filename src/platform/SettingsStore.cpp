/*
 * Every call takes one mutex and opens a fresh QSettings on the INI file, either the test override
 * or the default path. This means a path change made through SetFileForTesting applies from the
 * next call on. Registry-style key paths become slash-separated QSettings keys. The setters and
 * Sync flush with sync() and report success from the status that follows.
 */
#include "platform/SettingsStore.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex g_mutex;
QString g_overridePath;

QString DefaultPath()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Falls back to the home folder's .config when Qt knows no configuration location.
    if (dir.isEmpty())
        dir = QDir::homePath() + "/.config";
    return dir + "/dspcontrol/settings.ini";
}

std::unique_ptr<QSettings> Open()
{
    return std::make_unique<QSettings>(g_overridePath.isEmpty() ? DefaultPath() : g_overridePath,
                                       QSettings::IniFormat);
}

// Registry key paths use backslashes; QSettings groups use slashes.
QString Key(const QString& keyPath, const QString& valueName)
{
    QString path = keyPath;
    path.replace('\\', '/');
    // For example, "Software\\TRV350_1.exe\\PC_File" with "File_Path" gives
    // "Software/TRV350_1.exe/PC_File/File_Path".
    return path + '/' + valueName;
}

} // namespace

void SettingsStore::SetFileForTesting(const QString& iniPath)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_overridePath = iniPath;
}

QString SettingsStore::FilePath()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_overridePath.isEmpty() ? DefaultPath() : g_overridePath;
}

QString SettingsStore::GetString(const QString& keyPath, const QString& valueName, const QString& defaultValue)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Open()->value(Key(keyPath, valueName), defaultValue).toString();
}

bool SettingsStore::SetString(const QString& keyPath, const QString& valueName, const QString& value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto s = Open();
    s->setValue(Key(keyPath, valueName), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

int SettingsStore::GetInt(const QString& keyPath, const QString& valueName, int defaultValue)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    bool ok = false;
    // A stored value that does not convert to int, such as plain text, yields the caller's default
    // rather than 0.
    int v = Open()->value(Key(keyPath, valueName), defaultValue).toInt(&ok);
    return ok ? v : defaultValue;
}

bool SettingsStore::SetInt(const QString& keyPath, const QString& valueName, int value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto s = Open();
    s->setValue(Key(keyPath, valueName), value);
    s->sync();
    return s->status() == QSettings::NoError;
}

bool SettingsStore::Contains(const QString& keyPath, const QString& valueName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return Open()->contains(Key(keyPath, valueName));
}

void SettingsStore::Remove(const QString& keyPath, const QString& valueName)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Calls no explicit sync; the removal is written when the temporary QSettings is destroyed at
    // the end of the statement.
    Open()->remove(Key(keyPath, valueName));
}

bool SettingsStore::Sync()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto s = Open();
    s->sync();
    return s->status() == QSettings::NoError;
}

} // namespace platform
