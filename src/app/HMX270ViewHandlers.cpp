// The view's handlers of device data, lock state, the preset name and the
// output count.
#include <algorithm>
#include <cstring>

#include <QLineEdit>
#include <QMenu>
#include <QStringDecoder>
#include <QStringEncoder>

#include "app/HMX270View.h"
#include "app/MessageBox.h"
#include "controls/GradientProgressCtrl.h"
#include "controls/Show_Link.h"
#include "link/LinkGlobals.h"
#include "model/DataDefine.h"
#include "model/DeviceConstants.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/SendDataQueue.h"
#include "model/SendScheduler.h"
#include "model/SpeakerRoles.h"
#include "link/KTVCommand.h"
#include "platform/UserMessages.h"
#include "pages/input/Adv_Seting.h"
#include "pages/input/SourceController.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "presets/LockedPageDlg.h"
#include "widgets/BitButton.h"

using namespace platform;

namespace {
// Output 0's name row: the lock marker and the six password bytes.
uint8_t* LockRow() { return reinterpret_cast<uint8_t*>(&g_CurrentImage) + CHMX270Doc::kLockMarkerOffset; }

// A locked upload scrambles the whole block, name row included, so a read
// unscrambles it all: only output 0's marker and its password bytes, which
// the lock record put there, stay as they came.
bool KeepsScrambled(int output, size_t byte)
{
    return output == 0 && (byte == kOutLockMarkerByte ||
                           (byte >= kOutLockPasswordByte && byte < kOutLockPasswordByte + kLockPasswordLen));
}
} // namespace

void CHMX270View::RefreshOutputStrips() { CLinkSession::RefreshOutputStrips(); }

void CHMX270View::SaveLineSetSetting() { m_settings.SaveLineSetSetting(); }

void CHMX270View::DecodeLockedImage()
{
    // The lock is read from output 0's marker alone, also in the first image
    // after an old all-presets file (which carries no lock record): a
    // locked image read as plain would be taken for corrupt data.
    g_bOldAllFile = 0;
    uint8_t* row = LockRow();
    // Only the lock marker means locked: an unlocked device keeps output 0's
    // name in this row, and its first letter is no marker.
    if (row[0] != kLockMarker) {
        g_bDataLocked = 0;
        return;
    }
    // The device sends only its own outputs' blocks scrambled.
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    for (int i = 0; i < outputs; ++i) {
        auto* block = reinterpret_cast<uint8_t*>(&g_CurrentImage.out[i]);
        for (size_t k = 0; k < kOutBlockSize; ++k)
            if (!KeepsScrambled(i, k))
                block[k] ^= dev::kDataLockMask;
    }
    char password[6] = {};
    for (int k = 0; k < 6; ++k)
        password[k] = char(row[2 + k] ^ dev::kDataLockMask);
    g_strLockPassword = QByteArray(password, qsizetype(strnlen(password, sizeof password)));
    g_bDataLocked = 1;
}

void CHMX270View::ShowLockOrPages()
{
    const bool locked = g_bDataLocked != 0;
    g_bDeviceDataLocked = locked ? 1 : 0;
    SetLockButtonChecked(locked);
    ShowOutputOrMixPage(locked);
}

void CHMX270View::LoadDownloadedImage(int slot)
{
    // Runs under g_csSend from the session's data-ready handler.
    DecodeLockedImage();
    ShowLockOrPages();
    CLinkSession::LoadDownloadedImage(slot);
    // The same table that refuses a PC file decides what device data is
    // corrupt; the error is asked later, once, outside the model lock.
    const bool legal = legal::DeviceSettingInRange(g_CurrentImage, g_nOutChannels, g_SysInput, g_SysLevel);
    if (!legal)
        SendMessage(WM_FILE_DATA_ERROR, 0, 0);
    // Refused data says nothing of what the outputs play: the map stands.
    FollowDownloadedRoles(legal ? slot : 0);
    g_bEditedSinceLoad = 0;
    RefreshOutputStrips();
    RefreshAllControls();
    RefreshPresetName();
    if (g_pAdvDlg)
        g_pAdvDlg->RefreshFromGlobals();
    ResetCopyState(g_CopyState);
    SetFileKinds();
}

void CHMX270View::FollowDownloadedRoles(int slot)
{
    if (slot == 0) {
        // The connect laid the roles out from the device's map, which is
        // what the outputs play: the records and the image follow it, and the
        // blocks whose role byte disagrees are remembered, for the next load
        // to send. A recall whose data was refused comes here too: it
        // changes no role.
        ApplyOutputRoles();
        SetOutputsWithStaleRole(WriteRolesIntoImage());
        return;
    }
    // A recalled preset's blocks say what the outputs play now: when that is
    // not the device's map, the map goes out, and a block that lost a role
    // two outputs carried goes back without it.
    uint8_t deviceMap[kMaxOutputs];
    std::memcpy(deviceMap, g_byOutputMap, sizeof deviceMap);
    const uint8_t lost = LayOutRolesOfRecords();
    SetOutputsWithStaleRole(lost);
    if (std::memcmp(deviceMap, g_byOutputMap, sizeof deviceMap) != 0)
        SendOutputMap(lost);
    else
        for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
            if (lost & (1u << i))
                SendOutputChannel(i);
}

void CHMX270View::OnLockStateChanged()
{
    if (g_bDataLocked == 1) {
        g_strLockPassword = CHMX270Doc::LockPasswordFromImage(g_CurrentImage);
        ShowOutputOrMixPage(true);
    } else {
        ShowOutputOrMixPage(false);
    }
    RefreshAllControls();
    update();
    SetLockButtonChecked(g_bDataLocked == 1);
}

void CHMX270View::ShowPresetName(int sendFlag)
{
    const QString name = FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(sizeof g_CurrentImage.name));
    m_btnPresetName->SetCheck(name.isEmpty() ? 0 : 1);
    if (m_editName)
        m_editName->setText(name);
    m_btnPresetName->SetWindowText(name);
    g_bSendName = sendFlag;
}

void CHMX270View::RefreshPresetName()
{
    const QString name = FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(sizeof g_CurrentImage.name));
    if (name.isEmpty()) {
        m_btnPresetName->SetCheck(0);
        m_btnPresetName->SetWindowText(QString());
        return;
    }
    m_btnPresetName->SetCheck(1);
    if (g_byCurPreset == 0 && name == g_strCustomName)
        m_btnPresetName->SetWindowText(Tr(g_strCustomName, QStringLiteral("自定义")));
    else
        m_btnPresetName->SetWindowText(name);
}

void CHMX270View::OnPresetModified()
{
    // A notice the scheduler posted before its link closed: the closed link
    // shows no name, and nothing is sent.
    if (!IsConnected())
        return;
    m_btnPresetName->SetCheck(1);
    m_btnPresetName->SetWindowText(Tr(g_strCustomName, QStringLiteral("自定义")));
    std::lock_guard lock(g_csSend); // the scheduler takes the flag on the transfer thread
    g_bSendName = 1;
}

void CHMX270View::SetPresetNameFromFile(const QString& name)
{
    // The name as the file system spells it, in the bytes the device's
    // character set gives it; the device keeps only its ASCII bytes.
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.encode(name);
    const int n = std::min<int>(int(bytes.size()), 13);
    int shown = n;
    if (n == 13 && uchar(bytes[11]) < 0x80)
        shown = 12;
    QStringDecoder decoder("GBK");
    const QString display = decoder.decode(bytes.left(shown));
    // The device takes the ASCII bytes of what is shown, so that the name it
    // reports after a reconnect is the one the top row showed.
    QByteArray deviceName;
    for (int i = 0; i < shown; ++i)
        if (uchar(bytes[i]) < 0x80)
            deviceName.append(bytes[i]);
    if (m_editName)
        m_editName->setText(display);
    m_btnPresetName->SetWindowText(display);
    m_btnPresetName->SetCheck(display.isEmpty() ? 0 : 1);
    std::lock_guard lock(g_csSend);
    CStringToFixed(reinterpret_cast<char*>(g_CurrentImage.name), int(sizeof g_CurrentImage.name),
                   deviceName.isEmpty() ? g_strCustomName : QString::fromLatin1(deviceName));
    g_strSentName = display;
    g_bSendName = 1;
}

void CHMX270View::ClearLinkDisplay()
{
    // What only a live link shows: the level lamps, the setting's name and
    // the progress of a transfer.
    if (m_levelPage)
        m_levelPage->ClearLevelMeters();
    if (m_editName)
        m_editName->clear();
    m_btnPresetName->SetWindowText(QString());
    m_btnPresetName->SetCheck(0);
    if (m_progress)
        m_progress->SetPos(0);
}

void CHMX270View::ApplyOutputRoles()
{
    if (!m_pData)
        return;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
        if (CKTV_OutData* out = m_pData->GetOutData(i))
            out->SetRoleNoXover(g_byRoleState[kRoleCodeEntry + i]);
}

uint8_t CHMX270View::WriteRolesIntoImage()
{
    std::lock_guard lock(g_csSend);
    uint8_t changed = 0;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        const CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr;
        uint8_t& byte = g_CurrentImage.out[i].bytes[kOutRoleByte];
        if (!out || byte == out->GetRole())
            continue;
        byte = uint8_t(out->GetRole());
        changed |= uint8_t(1u << i);
    }
    return changed;
}

uint8_t CHMX270View::LayOutRolesOfRecords()
{
    std::lock_guard lock(g_csSend);
    const int present = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    ResetRoleState();
    for (int i = 0; i < present; ++i)
        if (const CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr)
            SetOutputRole(i, out->GetRole());
    uint8_t lost = 0;
    if (RemoveDuplicateRoles())
        for (int i = 0; i < present; ++i)
            if (const CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr)
                if (out->GetRole() != OutputRole(i))
                    lost |= uint8_t(1u << i);
    for (int i = 0; i < present; ++i)
        g_byOutputMap[i] = uint8_t(OutputRole(i));
    ApplyOutputRoles();
    WriteRolesIntoImage();
    RefreshRoleState();
    return lost;
}

void CHMX270View::ProtectTweeters(uint8_t outputs)
{
    std::lock_guard lock(g_csSend);
    const uint8_t changed = FixTweeterCrossover(g_CurrentImage, outputs);
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr;
        if (out && (changed & (1u << i)))
            out->SetFromBlock(g_CurrentImage.out[i]);
    }
}

void CHMX270View::ReloadOutputMap(bool keepLock)
{
    std::lock_guard lock(g_csSend);
    TakeOutputMap(g_byOutputMap);
    RefreshRoleState();
    if (!keepLock && g_bMapLocked)
        UnlockOutputMap();
}

void CHMX270View::UnlockOutputMap()
{
    g_bMapLocked = 0;
    if (m_outPage)
        m_outPage->ApplyMapLock();
}

void CHMX270View::OnOutputMapReady(const uint8_t* map, size_t size)
{
    std::lock_guard lock(g_csSend);
    // The parser posts a copy of the map bytes; they are the device's map.
    if (map && size >= sizeof g_byOutputMap)
        std::memcpy(g_byOutputMap, map, sizeof g_byOutputMap);
    g_SysLevel.modeFlag = 0;
    // A code outside the role table or a role two outputs play is no role;
    // the corrected map goes back, so the device's map says what each output
    // plays and no reset, file or stored preset carries such a code.
    if (TakeOutputMap(g_byOutputMap))
        SendCommand(6, 0);
    ApplyOutputRoles();
    RefreshRoleState();
    if (g_bMapLocked)
        UnlockOutputMap();
    TakeItemSource();
    SetSourceType(g_SysInput.source, false);
    if (m_outPage)
        m_outPage->RelayoutRoleMap();
    // The current name goes back to the device.
    if (auto frame = BuildSysFrame(SYS_ITEM_NAME, 0))
        Command().AddCommand(std::move(frame));
}

void CHMX270View::SetConnectedUI(bool connected)
{
    if (connected)
        m_bEverConnected = 1;
    ApplyLanguage();
    if (connected)
        m_linkText->StopBlink();
    else
        m_linkText->StartBlink();
    update();
}

void CHMX270View::ResetOutputsToDefaults()
{
    {
        std::lock_guard lock(g_csSend);
        g_bDataLocked = 0;
        g_bClearLockMark = 0;
        g_bDeviceDataLocked = 0;
        // The reload below reads every block of the image: those kept must
        // hold what the records hold (offline, before any save, nothing wrote
        // the music inputs' crossover rows yet).
        if (m_pData)
            m_pData->WriteAllToImage();
        ResetOutputBlocksToDefaults();
        if (m_pData)
            m_pData->SetFromImage(g_CurrentImage, -1);
    }
    RefreshOutputStrips();
    RefreshAllControls();
    if (IsConnected())
        UploadPreset(0, 1);
    SetLockButtonChecked(false);
    ShowOutputOrMixPage(false);
    update();
}

void CHMX270View::ClearCorruptData()
{
    bool systemChanged = false;
    bool sourceChanged = false;
    {
        std::lock_guard lock(g_csSend);
        const SysInputBlock before = g_SysInput;
        // The outputs' reset below rewrites the image from the records: the
        // music inputs and system values are made legal in the records first.
        if (m_pData)
            m_pData->WriteAllToImage();
        ResetIllegalMusicBlocks();
        systemChanged = ResetIllegalSystemValues();
        // The shown source follows the device's item, as when the map arrives;
        // but this source is the program's choice, so its second source takes
        // the rule a user's choice takes before item 2 goes out.
        sourceChanged = g_SysInput.source != before.source || g_SysInput.auxLayout != before.auxLayout;
        if (sourceChanged) {
            TakeItemSource();
            CSourceController::ApplySecondSourceRule();
        }
        if (m_pData)
            m_pData->SetFromImage(g_CurrentImage, -1);
    }
    // Sends the music inputs and outputs as the records now hold them.
    ResetOutputsToDefaults();
    if (!systemChanged)
        return;
    SendCommand(SYS_ITEM_INPUT, 0);
    SendCommand(SYS_ITEM_LEVEL, 0);
    if (sourceChanged)
        SetSourceType(g_SysInput.source, false);
    if (g_pAdvDlg)
        g_pAdvDlg->RefreshFromGlobals();
    RefreshAllControls();
}

QString CHMX270View::FileDataErrorText()
{
    return Tr("File Data Error!\n Click 'Yes', clear the current data. Click on 'No' to exit the program!",
              QStringLiteral("文件数据错误!\n点击 '是' ,清空当前数据。点击 '否' ,退出程序!"));
}

void CHMX270View::OnFileDataError()
{
    // One box at a time: data judged corrupt while it shows (another unit
    // connected meanwhile) is asked about once it has been answered.
    for (;;) {
        const uint32_t link = m_nFileErrorLink;
        const int answer = AppMessageBox(this, FileDataErrorText(), QString(), MB_YESNO, 0, 0);
        if (answer != IDYES) {
            m_bFileErrorQueued = false;
            // "No" leaves the program through the whole shutdown sequence.
            SetExiting();
            ShutdownLinks();
            CloseMainWindow();
            return;
        }
        // The clearing is for the data the box was about: while no other
        // link has started it is still the program's (and, connected, the
        // device's); a unit connected meanwhile keeps its own.
        if (!UnitGoneSince(link))
            ClearCorruptData();
        if (m_nFileErrorLink == link)
            break;
    }
    m_bFileErrorQueued = false;
}
