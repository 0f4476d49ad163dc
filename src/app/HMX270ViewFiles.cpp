// The view's PC file commands: the file dialogs, the folders they remember,
// loading and saving through the document and what a load refreshes and sends.
#include <cstring>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

#include "app/HMX270View.h"
#include "app/MessageBox.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_OutData.h"
#include "model/SendDataQueue.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "pages/input/SourceController.h"
#include "pages/output/OutputDlg.h"
#include "platform/UserMessages.h"
#include "widgets/BitButton.h"
#include "widgets/FileDialogST.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {
CHMX270View::FileChooser& FileChooserSlot()
{
    static CHMX270View::FileChooser chooser;
    return chooser;
}

// The extension of "Data File (*.qzds)|*.qzds||": the save dialog adds it to
// a name typed without one, so its own overwrite question sees the full name.
QString FilterExtension(const QString& filter)
{
    const QStringList parts = filter.split('|', Qt::SkipEmptyParts);
    if (parts.size() < 2 || !parts[1].startsWith(QLatin1String("*.")))
        return QString();
    return parts[1].mid(2);
}
} // namespace

void CHMX270View::SetFileChooserForTesting(FileChooser chooser) { FileChooserSlot() = std::move(chooser); }

QString CHMX270View::ChooseFile(bool save, int folderKind, const QString& filter, const QString& proposedName)
{
    m_settings.ReadFolderSetting(folderKind);
    const QString folder = m_settings.GetFolder(folderKind);
    // The dialog opens in the remembered folder; a save proposes the name.
    QString name = proposedName.trimmed();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString start = name.isEmpty() ? folder : QDir(folder).filePath(name);
    const uint32_t link = LinkSerial();
    QString path;
    if (FileChooserSlot()) {
        const platform::ModalScope modal;
        path = FileChooserSlot()(save, start, filter);
    } else {
        const CFileDialogST::DWORD flags = save ? CFileDialogST::OFN_OVERWRITEPROMPT | CFileDialogST::OFN_PATHMUSTEXIST
                                                : CFileDialogST::OFN_HIDEREADONLY | CFileDialogST::OFN_PATHMUSTEXIST
                                                      | CFileDialogST::OFN_FILEMUSTEXIST;
        QString buffer = start;
        CFileDialogST dialog(!save, FilterExtension(filter), &buffer, flags, filter, this);
        dialog.SetDefaultExtOverOtherExt(true); // as SaveName writes it
        if (dialog.DoModal() == IDOK)
            path = dialog.GetPathName();
    }
    if (path.isEmpty())
        return path;
    // A file to load goes to the unit the dialog was asked over, never to one
    // the WiFi link found while it showed (that unit is read afresh).
    if (!save && LinkChangedSince(link))
        return QString();
    m_settings.SetFolder(folderKind, QFileInfo(path).absolutePath());
    m_settings.WriteFolderSetting(folderKind);
    return path;
}

void CHMX270View::ShowFileError(CHMX270Doc::FileKind kind, bool saving)
{
    AppMessageBox(this, CHMX270Doc::FileErrorText(kind, saving), QString(), MB_OK, 0,
                  g_bChinese ? kCaptionPromptCn : kCaptionPromptEn);
}

bool CHMX270View::SavePresetFile()
{
    QString path = ChooseFile(true, CRegistrySettings::kFolderPreset, g_strPresetFilter,
                              PresetNameButton() ? PresetNameButton()->GetWindowText() : QString());
    if (path.isEmpty())
        return false;
    path = CHMX270Doc::SaveName(CHMX270Doc::FileKind::Preset, path);
    if (!m_doc.SavePresetFile(path)) {
        ShowFileError(CHMX270Doc::FileKind::Preset, true);
        return false;
    }
    RefreshAllControls();
    SetPresetNameFromFile(QFileInfo(path).completeBaseName());
    if (g_bDataLocked)
        SetLockButtonChecked(true);
    std::lock_guard lock(g_csSend);
    g_bEditedSinceLoad = 0;
    return true;
}

bool CHMX270View::LoadPresetFile()
{
    const QString path = ChooseFile(false, CRegistrySettings::kFolderPreset, g_strPresetFilter);
    if (path.isEmpty())
        return false;
    {
        std::unique_lock lock(g_csSend);
        if (!m_doc.LoadPresetFile(path)) {
            // A failed read changed nothing; the box runs without the lock.
            lock.unlock();
            ShowFileError(CHMX270Doc::FileKind::Preset, false);
            return false;
        }
        g_bEditedSinceLoad = 0;
        RefreshOutputStrips();
        SetPresetNameFromFile(QFileInfo(path).completeBaseName());
        // The file's blocks say what its outputs play: the map follows them,
        // and goes out when it changed, so the next connect finds the roles
        // the blocks carry.
        uint8_t deviceMap[kMaxOutputs];
        std::memcpy(deviceMap, g_byOutputMap, sizeof deviceMap);
        const uint8_t taken = WriteRolesTakenByTheFile();
        const uint8_t lost = LayOutRolesOfRecords();
        ProtectTweeters(m_doc.FileOutputs());
        const bool mapChanged = std::memcmp(deviceMap, g_byOutputMap, sizeof deviceMap) != 0;
        if (IsConnected()) {
            // The upload writes the file's own lock state: an old all-presets
            // file no longer says what the device holds.
            g_bOldAllFile = 0;
            UploadPreset(0, 0, m_doc.FileOutputs() | taken | lost | OutputsWithStaleRole(), mapChanged);
        }
        if (m_outPage)
            m_outPage->CheckMapLock();
        ResetCopyState(g_CopyState);
    }
    PostMessage(WM_LOCK_STATE_CHANGED, 0, 0);
    return true;
}

bool CHMX270View::LoadAllPresetsFile()
{
    const QString path = ChooseFile(false, CRegistrySettings::kFolderAll, g_strAllFilter);
    if (path.isEmpty())
        return false;
    std::unique_lock lock(g_csSend);
    if (!m_doc.LoadAllFile(path)) {
        lock.unlock();
        ShowFileError(CHMX270Doc::FileKind::All, false);
        return false;
    }
    g_bEditedSinceLoad = 0;
    // The file's source is what goes out, now or after the stored presets
    // have been read: a status report answering a poll sent before the load
    // still names the device's old source and must not take it back.
    ++g_nSourceChangeSeq;
    TakeItemSource();
    // A source the program moved is its own choice: the file's second source
    // takes the rule a user's choice takes before item 2 goes out.
    if (m_doc.SourceMovedByLoad())
        CSourceController::ApplySecondSourceRule();
    SetSourceType(g_SysInput.source, false);
    RefreshOutputStrips();
    const uint8_t taken = WriteRolesTakenByTheFile();
    ReloadOutputMap(false);
    // The file's map gives the outputs their roles, their blocks included;
    // RefreshAllControls below lays the role map out for them. UploadAll
    // sends the map.
    ApplyOutputRoles();
    const uint8_t outputs = m_doc.FileOutputs() | taken | WriteRolesIntoImage() | OutputsWithStaleRole();
    if (IsConnected()) {
        if (m_doc.FileStoredPresetsLackOutputs()) {
            // What the device's stored presets hold on the outputs the file
            // lacked decides what they get: read them first.
            m_byLoadOutputs = outputs;
            ReadStoredOutputsBeforeLoad();
        } else {
            UploadAll(outputs, m_doc.FileStoredPresets());
        }
    }
    if (m_outPage)
        m_outPage->CheckMapLock();
    ResetCopyState(g_CopyState);
    ShowOutputOrMixPage(g_bDataLocked != 0);
    SetLockButtonChecked(g_bDataLocked != 0);
    RefreshAllControls();
    update();
    ShowImagePresetName();
    const uint8_t leftOut = m_doc.LeftOutStoredPresets();
    lock.unlock();
    if (leftOut)
        AppMessageBox(this, CHMX270Doc::LeftOutStoredText(leftOut), QString(), MB_OK, 0,
                      g_bChinese ? kCaptionPromptCn : kCaptionPromptEn);
    return true;
}

void CHMX270View::CompleteAllPresetsLoad() { UploadAll(m_byLoadOutputs, m_doc.CompleteFileStoredPresets()); }

uint8_t CHMX270View::WriteRolesTakenByTheFile()
{
    std::lock_guard lock(g_csSend);
    const uint8_t taken = m_doc.RolesTakenByTheFile();
    for (int k = 0; k < g_nOutChannels && k < kMaxOutputs; ++k) {
        CKTV_OutData* out = m_pData ? m_pData->GetOutData(k) : nullptr;
        if (!(taken & (1u << k)) || !out)
            continue;
        out->SetRoleNoXover(0);
        out->WriteToImage();
        g_byOutputMap[k] = 0;
    }
    return taken;
}

void CHMX270View::ShowImagePresetName()
{
    const QString name = FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(sizeof g_CurrentImage.name));
    PresetNameButton()->SetCheck(name.isEmpty() ? 0 : 1);
    PresetNameButton()->SetWindowText(g_bChinese && name == g_strCustomName ? QStringLiteral("自定义") : name);
    g_bSendName = 1;
}

bool CHMX270View::ChooseAllPresetsFile()
{
    QString path = ChooseFile(true, CRegistrySettings::kFolderAll, g_strAllFilter);
    if (path.isEmpty())
        return false;
    g_strAllPresetsPath = CHMX270Doc::SaveName(CHMX270Doc::FileKind::All, path);
    return true;
}

void CHMX270View::WriteAllPresetsFile()
{
    if (g_strAllPresetsPath.isEmpty())
        return;
    if (!m_doc.SaveAllFile(g_strAllPresetsPath))
        ShowFileError(CHMX270Doc::FileKind::All, true);
}

bool CHMX270View::SaveOutputMapFile()
{
    QString path = ChooseFile(true, CRegistrySettings::kFolderMap, g_strMapFilter);
    if (path.isEmpty())
        return false;
    path = CHMX270Doc::SaveName(CHMX270Doc::FileKind::Map, path);
    if (!m_doc.SaveMapFile(path)) {
        ShowFileError(CHMX270Doc::FileKind::Map, true);
        return false;
    }
    return true;
}

bool CHMX270View::LoadOutputMapFile()
{
    const QString path = ChooseFile(false, CRegistrySettings::kFolderMap, g_strMapFilter);
    if (path.isEmpty())
        return false;
    if (!m_doc.LoadMapFile(path)) {
        ShowFileError(CHMX270Doc::FileKind::Map, false);
        return false;
    }
    // A role the file gives two outputs stays with the first, as at a connect.
    std::lock_guard lock(g_csSend);
    TakeOutputMap(g_byOutputMap);
    return true;
}
