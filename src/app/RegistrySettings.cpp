#include "app/RegistrySettings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "model/Globals.h"
#include "platform/SettingsStore.h"

using platform::SettingsStore;

namespace {

// Decimal value of the text's leading number, 0 when it does not start with one
// (the stored setting is plain decimal text; anything else counts as 0).
int LeadingDecimal(const QString& text)
{
    const QByteArray s = text.toLatin1();
    size_t i = 0;
    while (i < size_t(s.size()) && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < size_t(s.size()) && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    long long value = 0;
    while (i < size_t(s.size()) && s[i] >= '0' && s[i] <= '9') {
        value = value * 10 + (s[i++] - '0');
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    return int(negative ? -value : value);
}

} // namespace

CRegistrySettings::CRegistrySettings(const QString& documentsFolder)
    : m_strDocuments(documentsFolder)
{
    if (m_strDocuments.isEmpty()) {
        // A desktop without a Documents folder starts the dialogs at home: a
        // file dialog pointed at a folder that is not there opens its parent
        // and proposes the missing folder's name as the file name.
        m_strDocuments = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (!QFileInfo(m_strDocuments).isDir())
            m_strDocuments = QDir::homePath();
    }
    // The view fills the firmware folder with Documents before reading its setting.
    m_strFolder[kFolderFirmware] = m_strDocuments;
}

QString CRegistrySettings::GetFolder(int n) const
{
    return (n >= 1 && n <= 4) ? m_strFolder[n] : QString();
}

void CRegistrySettings::SetFolder(int n, const QString& folder)
{
    if (n >= 1 && n <= 4)
        m_strFolder[n] = folder;
}

QString CRegistrySettings::ValueNameOfFolder(int n)
{
    switch (n) {
    case kFolderPreset:
        return kValFilePath;
    case kFolderAll:
        return kValAllFilePath;
    case kFolderMap:
        return kValMapPath;
    case kFolderFirmware:
        return kValHex;
    default:
        return {};
    }
}

// The store keeps values, not empty keys: a key exists once one of its values does.
bool CRegistrySettings::PcFileKeyExists()
{
    for (int n = 1; n <= 4; ++n)
        if (SettingsStore::Contains(kKeyPcFile, ValueNameOfFolder(n)))
            return true;
    return false;
}

void CRegistrySettings::CreatePcFileKey()
{
    for (int n = 1; n <= 4; ++n) {
        m_strFolder[n] = m_strDocuments;
        SettingsStore::SetString(kKeyPcFile, ValueNameOfFolder(n), m_strFolder[n]);
    }
}

bool CRegistrySettings::IsNotDirectory(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QFileInfo info(path);
    return !(info.exists() && info.isDir());
}

QString CRegistrySettings::OpenFolderValue(int n)
{
    if (!PcFileKeyExists()) {
        CreatePcFileKey();
        return QString();
    }
    return ValueNameOfFolder(n);
}

bool CRegistrySettings::ReadFolderSetting(int n)
{
    const QString name = OpenFolderValue(n);
    if (name.isEmpty())
        return true;
    const bool stored = SettingsStore::Contains(kKeyPcFile, name);
    const QString folder = SettingsStore::GetString(kKeyPcFile, name);
    if (!stored || IsNotDirectory(folder)) {
        m_strFolder[n] = m_strDocuments;
        SettingsStore::SetString(kKeyPcFile, name, m_strFolder[n]);
    } else {
        m_strFolder[n] = folder;
    }
    return true;
}

bool CRegistrySettings::WriteFolderSetting(int n)
{
    const QString name = OpenFolderValue(n);
    if (name.isEmpty())
        return true;
    if (!SettingsStore::SetString(kKeyPcFile, name, m_strFolder[n])) {
        m_strFolder[n] = m_strDocuments;
        SettingsStore::SetString(kKeyPcFile, name, m_strFolder[n]);
    }
    return true;
}

bool CRegistrySettings::ReadFirmwareSetting()
{
    const bool hasName = SettingsStore::Contains(kKeyDspMcu, kValName);
    const bool hasPath = SettingsStore::Contains(kKeyDspMcu, kValPath);
    if (!hasName && !hasPath) {
        SettingsStore::SetString(kKeyDspMcu, kValName, g_strFirmwarePath);
        SettingsStore::SetString(kKeyDspMcu, kValPath, m_strFolder[kFolderFirmware]);
        return true;
    }
    g_strFirmwarePath = SettingsStore::GetString(kKeyDspMcu, kValName);
    const QString folder = SettingsStore::GetString(kKeyDspMcu, kValPath);
    // An unusable folder falls back to Documents without being written back.
    m_strFolder[kFolderFirmware] = (!hasPath || IsNotDirectory(folder)) ? m_strDocuments : folder;
    return true;
}

bool CRegistrySettings::SaveFirmwareSetting()
{
    // Only an existing key is written; a missing one is not created here.
    if (SettingsStore::Contains(kKeyDspMcu, kValName) || SettingsStore::Contains(kKeyDspMcu, kValPath)) {
        SettingsStore::SetString(kKeyDspMcu, kValName, g_strFirmwarePath);
        SettingsStore::SetString(kKeyDspMcu, kValPath, m_strFolder[kFolderFirmware]);
    }
    return true;
}

bool CRegistrySettings::ReadLineSetSetting()
{
    if (!SettingsStore::Contains(kKeyLineSet, kValLineSet)) {
        SettingsStore::SetString(kKeyLineSet, kValLineSet, QString::number(g_bShowAllCurves));
        return true;
    }
    g_bShowAllCurves = LeadingDecimal(SettingsStore::GetString(kKeyLineSet, kValLineSet));
    return true;
}

bool CRegistrySettings::SaveLineSetSetting()
{
    if (SettingsStore::Contains(kKeyLineSet, kValLineSet))
        SettingsStore::SetString(kKeyLineSet, kValLineSet, QString::number(g_bShowAllCurves));
    if (m_onLineSetSaved)
        m_onLineSetSaved();
    return true;
}
