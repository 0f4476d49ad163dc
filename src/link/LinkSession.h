#pragma once
// The main view's connection and synchronisation half, on top of the
// transfer thread and transports of CLinkController: every way a link opens
// and closes, the handshake, identity check, login and first download, the
// firmware update's connects, and the batches that move presets, channels and
// system items between the records, the images and the device. It touches no
// widget: the view derives from it and fills in the display hooks, and
// routes the link's private messages through OnLinkMessage.
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <QString>

#include "link/FirmwareImage.h"
#include "link/LinkController.h"
#include "model/HeldBlocks.h"
#include "model/PresetImage.h"

class CKTV_Data;
class CKTV_OutData;

namespace platform {
struct Message;
}

class CLinkSession : public CLinkController {
public:
    // Commands of the connect button's popup.
    static constexpr int ID_LINK_USB = 732;
    static constexpr int ID_LINK_NETWORK = 733;
    static constexpr int ID_USB_DEVICE_FIRST = 6600;
    static constexpr int ID_USB_DEVICE_LAST = 6700;

    struct PopupItem {
        int id;
        QString text;
    };
    // Runs the password dialog modally in login mode; it sets g_bLoggedIn
    // (and g_bFactoryResetRequest for the master code) when it succeeds.
    using LoginDialog = std::function<void()>;
    // What the password dialog in set mode ended with: OK and the entry, or
    // Cancel, with the delete request when its Delete button ended it.
    struct PasswordEntry {
        bool accepted = false;
        QString password;
        int deleteRequest = 0;
    };
    // Runs the password dialog modally in set mode (delete request cleared).
    using PasswordDialog = std::function<PasswordEntry()>;
    // The settings menu's password command.
    static constexpr int ID_DEVICE_PASSWORD = 32771;

    explicit CLinkSession(std::shared_ptr<devlink::HidBackend> hid = nullptr,
                          std::shared_ptr<devlink::ReachabilityProbe> probe = nullptr);
    ~CLinkSession() override;

    // The records the batches write and the scheduler reads; also installs
    // the send scheduler.
    void SetDataRoot(CKTV_Data* data);
    CKTV_Data* DataRoot() const { return m_pData; }
    void SetLoginDialog(LoginDialog dialog) { m_loginDialog = std::move(dialog); }
    void SetPasswordDialog(PasswordDialog dialog) { m_passwordDialog = std::move(dialog); }

    // Handles the link's own private messages; false for any other message.
    bool OnLinkMessage(const platform::Message& message);

    // --- Connecting (user-interface thread)
    void OnAutoConnectUsb() override;
    void OnConnect();
    void OnSelectUsbDevice(int id);
    void OnMenuUsb();
    bool ConnectUsb(const QString& path);
    bool ConnectNet();
    void OnDeviceVersion(uintptr_t wParam = 0, intptr_t lParam = 0);
    bool ReconnectNet();
    void OnCommRetry(uintptr_t wParam = 0, intptr_t lParam = 0);
    void Reconnect();
    void OnDevicePassword(uintptr_t wParam = 0, intptr_t lParam = 0);
    void OnLogin();
    // ID_DEVICE_PASSWORD: sets, changes or deletes the device's password.
    void OnDevicePasswordSetting();
    // The device acknowledged the password frame: a new password is confirmed.
    void OnPasswordStored(uintptr_t wParam = 0, intptr_t lParam = 0);
    // The device acknowledged the factory reset: it is read again.
    void OnFactoryResetDone(uintptr_t wParam = 0, intptr_t lParam = 0);
    void ShowVersionMismatch();
    void OnFirmwareRequired(uintptr_t wParam = 0, intptr_t lParam = 0);
    void OnWifiReachable(uintptr_t wParam = 0, intptr_t lParam = 0);
    void OnNetConnected(uintptr_t wParam = 0, intptr_t lParam = 0);
    // The WiFi link's own reconnect reached another unit (wParam: work for
    // the old unit was dropped unfinished): once the boxes are answered, the
    // unit that answers now is read as at a connect.
    void OnNetRelinked(uintptr_t cutWork = 0, intptr_t lParam = 0);
    // A completed download: the records load the image and edits go out again.
    void OnPresetDataReady(uintptr_t wParam, intptr_t lParam = 0);
    void OnAllPresetsReady(uintptr_t wParam = 0, intptr_t lParam = 0);
    void OnBatchProgress(uintptr_t wParam = 0, intptr_t lParam = 0);

    // --- Closing
    void DisconnectUsb() override;
    void DisconnectNet() override;
    bool CloseSerial() override;
    // Before a close ends the link: when a mute hold of a batch may have left
    // the device's master switch off, sends the switch's own state. A close
    // that leaves the program running (`programEnds` false), and the
    // program's end with a close deadline (a signal, the display's loss),
    // send the frames the hold covers, then the hold's own restore: where
    // those frames do not go within the budget the switch stays off. Any
    // other end of the program drops the rest of the batch first. Waits for
    // the answer at most one reply limit of the link in use and never past
    // the close's budget (closeMasterWaitMs, and the deadline); every frame
    // gets one try, a frame the unit refuses ahead of the restore is answered
    // by its refusal and the next one goes, and the first silence or failure
    // ends the wait. A WiFi link that pauses to reconnect is waited for
    // within the same budget, as long as its reconnect goes on: the same unit
    // found again gets the frame the drop cut, then the switch; another unit
    // gets nothing.
    void RestoreMasterBeforeClose(bool programEnds = true);
    // Before a link closes: waits until the send scheduler finds nothing left
    // to send, so edits already made (a ramp included) reach the device. Each
    // exchange gets the reply limit of the link in use, and a frame the
    // scheduler repeats is no progress (see QueuedChanges); a WiFi link that
    // pauses to reconnect is waited for as long as its own reconnect goes on
    // (the pause, the connection, then each answer of the unit's read-back
    // within the reply limit), and the edits then go to the same unit. A
    // close with a deadline whose ramps would not reach their targets in
    // time sends the targets at once instead. A frame the unit refuses while
    // a mute hold's restore waits behind it is answered by its refusal: it
    // stays unsent and the frames behind it go, the switch last. `pump` runs
    // between checks. True when the edits went out or none was
    // waiting (nothing waits while no link is open or a download keeps edits
    // from being sent); false when the unit refused one, or the link failed,
    // gave up, reached another unit, stalled or ran past the close's
    // deadline.
    bool SendEditsBeforeClose(const std::function<void()>& pump = {});
    // Where an edit of the master volume and switch (item 5), of the source
    // (item 2) or of the output map (item 6) did not go (still queued, or
    // refused while the close waited), those items hold
    // again what the unit last gave or took: the source as its last status
    // report gave it, the map as g_byOutputMap (the caller lays the roles
    // out). Call before the waiting edits are dropped. Returns the items
    // that changed, as TakenBack bits.
    // The setting's name and preset number (kNameTakenBack) go back too
    // where the rename to "Custom" did not go.
    enum TakenBack : unsigned { kLevelTakenBack = 1u, kInputTakenBack = 2u, kMapTakenBack = 4u, kNameTakenBack = 8u };
    unsigned TakeBackUnsentSystemItems();
    // The current setting as the unit holds it, for the records to take back
    // where edits did not go: g_CurrentImage with each music input and
    // present output block the link last read or had acknowledged,
    // unscrambled as a download does. A frame whose answer never came is not
    // laid over, whether or not the unit took it (the next connect reads it):
    // a ramp's step in flight shows as the last step acknowledged, or the
    // old value. A block the link does not know stays as the program last
    // sent it, and so do each output's role byte (the map gives it) and name
    // row.
    PresetImage UnitSetting();
    // The program's clock time by which a close ends its waits (the edits',
    // the master switch's); 0 for none.
    void SetCloseDeadline(uint64_t ms) { m_closeDeadlineMs = ms; }
    uint64_t CloseDeadline() const { return m_closeDeadlineMs; }

    // --- Firmware-update connects
    bool OpenUsbForUpgrade(const QString& path);
    bool OpenNetForUpgrade();
    bool ConnectForUpgrade(bool retrying);
    // The update dialog was quit: a connect attempt still under way closes
    // what it opened instead of starting the update, and returns false. True
    // when an attempt had already started the update (the caller stops it).
    // The next StartUsbUpdate or StartWifiUpdate clears it.
    bool CancelUpgradeStart();
    void OnUpgradeFailed();
    void OnUpdateFailed(uintptr_t wParam = 0, intptr_t lParam = 0);

    // --- Firmware update (LinkSessionFirmware.cpp)
    // Reads g_strFirmwarePath into the update images. A file that cannot be
    // read, or holds no update, shows "Update file error!" and returns false;
    // nothing is queued then.
    bool LoadFirmwareFile();
    // Queues the next update frame(s) when the queue is empty; false when
    // nothing is left.
    bool NextUpgradePacket();
    CSendData* TakeUpgradeFrame(int& tries);
    // The transfer thread is asked to stop, or the update dialog forces a quit.
    bool Stopping() const;
    const CFirmwareImage& Firmware() const { return m_firmware; }
    // Starts an update of the loaded file over USB (the device at path) or
    // WiFi: loads g_strFirmwarePath, closes any link and opens the chosen one
    // in firmware mode. kNotOpened means the link did not open (the caller
    // retries the connect); kFileRefused that the file's message was shown.
    enum UpdateStart { kUpdateStarted, kNotOpened, kFileRefused };
    UpdateStart StartUsbUpdate(const QString& path);
    UpdateStart StartWifiUpdate();
    // WM_FIRMWARE_DONE: the device confirmed the last step.
    void OnFirmwareDone(uintptr_t wParam = 0, intptr_t lParam = 0);
    // The update dialog has closed: a link the update chose but never
    // opened is forgotten, its type, path and lock with it.
    void OnUpdateDialogClosed();

    // --- Batches
    void MuteHold(int restore);
    void QueueHandshake(int phase);
    void DownloadPreset(int slot);
    // `outputs` has a bit per output block to send: after a PC file load,
    // the blocks the file filled. `withMap` sends the output map too, inside
    // the master switch's hold.
    void UploadPreset(int slot, int withRecords, uint8_t outputs = 0xFF, bool withMap = false);
    // `stored` says, per stored preset, which blocks the loaded file held: a
    // preset it held nothing of sends neither blocks nor its name.
    void UploadAll(uint8_t outputs = 0xFF, const StoredHeldBlocks& stored = AllStoredHeld());
    bool DownloadAllPresets();
    // Reads the output blocks of the device's six stored presets into
    // g_PresetImages; once they have all come, CompleteAllPresetsLoad sends
    // an all-presets file whose stored presets lack outputs the device has.
    void ReadStoredOutputsBeforeLoad();
    void SendInputChannel(int input);
    void SendOutputChannel(int output);
    void SendCommand(int item, int value);
    void SendChannelType(int output, int mode);
    // Sends the output map and the whole blocks of `outputs` (of those the
    // device has) inside a hold of the master switch, as a load does when it
    // changed what outputs play.
    void SendOutputMap(uint8_t outputs);
    // Ends a recall's hold of the master switch, if one is open.
    void EndRecallHold();
    // Outputs whose current block on the device carries a role byte other
    // than the role the output plays (the device's map says which): a role
    // chosen on the output page, or a device whose map and blocks disagree.
    // A load sends their blocks too; a whole block sent clears its bit.
    uint8_t OutputsWithStaleRole() const;
    void SetOutputsWithStaleRole(uint8_t outputs);
    void DeleteCurrentPreset(int slot);
    void SetMasterPending(int flag);
    void SetSourcePending(int flag);
    void ResetBatchProgress();
    void CopyOutputChannelSimple(int from, int to);
    void CopyOutputChannel(int from, int to);
    bool CopyChannelsByTable(int direction);
    void ResetOutputEq(int output);
    void ResetSelectedOutputEq();
    void ResetCurrentOutputEq() { ResetSelectedOutputEq(); }
    void ResetInputEq(int input);
    void RefreshOutputStrips();

    int BatchCounter() const { return m_nBatchCounter; }
    // Whether the unit open when the link numbered `serial` was noted can no
    // longer be reached: another link has started since, or the WiFi link
    // found another unit that waits to be read as at a connect.
    bool UnitGoneSince(uint32_t serial) const;
    // A box or dialog asked while the link numbered `serial` was open: true,
    // once the user is told, when its unit is gone (UnitGoneSince), so the
    // answer reaches no device.
    bool LinkChangedSince(uint32_t serial);
    bool IsSixOutputs() const { return m_bSixOutputs != 0; }
    bool IsExiting() const { return m_bExiting != 0; }
    // The program is on its way out (the close button or a refused login).
    void SetExiting() { m_bExiting = 1; }
    bool LoginShown() const { return m_bLoginShown != 0; }

protected:
    // Hooks for the view; the defaults do what needs no window.
    void ClearAllDirty() override;
    // The connect button's popup below the button: the chosen command, or 0.
    virtual int ShowLinkPopup(const std::vector<PopupItem>& items) { return 0; }
    // The records load a downloaded image (the view also decodes a locked
    // image, chooses its pages and refreshes every control here).
    virtual void LoadDownloadedImage(int slot);
    // The file an all-presets download goes to; false when the user cancels.
    virtual bool ChooseAllPresetsFile() { return true; }
    // Writes that file once the six stored presets have all arrived.
    virtual void WriteAllPresetsFile() {}
    // Sends the all-presets file loaded last once ReadStoredOutputsBeforeLoad
    // has read what the device's stored presets hold.
    virtual void CompleteAllPresetsLoad() {}
    // Sends the main window its close command (a refused login ends the program).
    virtual void CloseMainWindow() {}
    // Data-lock button, output page filters, input page bands, output strips.
    virtual void SetLockButtonChecked(bool checked) {}
    virtual void RefreshOutputFilters() {}
    virtual void RefreshInputBands() {}
    virtual void RefreshStrips() {}

private:
    void UsbStartSteps();
    // A link of any type is open (or opening).
    bool LinkOpen() const;
    void ReadRelinkedUnit();
    // Queues what a connect reads once the identity is known: the system
    // items, the output map, the password and the current setting's blocks.
    void QueueDeviceRead();
    // The connect button's close: stop the thread, pause, close by link type.
    void CloseByLinkType();
    void StopAndCloseByLinkType();
    void ResetLoginState();
    void ShowNotConnected();
    void ShowText(const char* en, const char* cn, int code);
    // Queues a frame; a numbered one takes the batch counter as its index.
    CSendData* Queue(std::unique_ptr<CSendData> frame, bool numbered);
    // Queues a numbered block frame of a batch; the last one ends the batch.
    enum BatchEnd { kDownloadEnd, kUploadEnd };
    void QueueBatchFrame(std::unique_ptr<CSendData> frame, bool last, BatchEnd end);
    // Queues the frames in order as one batch whose last frame ends it.
    void QueueBatchEndingWithLast(std::vector<std::unique_ptr<CSendData>>& frames, BatchEnd end);
    // Copies one output record onto another (the caller holds g_csSend);
    // the target keeps its role, and a tweeter a high-pass of at least
    // 1000 Hz that is on. Null when either output does not exist.
    CKTV_OutData* CopyOutputRecord(int from, int to);
    void StartBatchDisplay(int ownerIsDialog);
    // Queues reads of the six stored presets' output blocks (and music
    // blocks when asked); the last one's reply posts WM_ALL_PRESETS_READY.
    void QueueStoredPresetReads(bool withMusic);
    // The outputs an upload of the current setting sends (see the definition).
    uint8_t CurrentOutputsToSend(uint8_t outputs);
    // A download that the link drops half-way must not leave a mixed image.
    void RememberImages(bool current, bool stored);
    void ForgetImages(bool current, bool stored);
    void RestoreImages();
    bool UiSleep(uint32_t ms);
    // A close with a deadline: where the ramps under way would not reach
    // their targets before it, at `frameMs` a frame, queues each ramp's
    // target at once. True once it has.
    bool FinishRampsIfLate(uint64_t now, uint64_t frameMs);
    // The queued frames that change the unit: neither the status poll nor a
    // frame the scheduler repeats.
    int QueuedChanges();
    // Firmware transactions of the transfer thread.
    void UsbFirmwareTransact() override;
    void NetFirmwareTransact() override;
    int UsbUpgradeWrite();
    int UsbUpgradeRead();
    int NetUpgradeSend();
    int NetUpgradeRead();
    // Ends the update from the transfer thread: the view shows the failure.
    void FailUpgrade();
    void ShowUpgradeStatus(const char* en, const char* cn);

    CKTV_Data* m_pData = nullptr;
    LoginDialog m_loginDialog;
    PasswordDialog m_passwordDialog;
    // A new password awaits the device's acknowledgement.
    int m_bPasswordSetPending = 0;
    int m_nBatchCounter = 0;
    int m_bLoginShown = 0;
    // A reachable WiFi module waits for the open boxes to be answered.
    bool m_bReachableHeld = false;
    bool m_bAutoConnectHeld = false;
    bool m_bRelinkReadHeld = false;
    // Reads of the unit cut by a reconnect and started again since a read
    // last ended; past kReadRestartLimit the link is reported lost.
    static constexpr int kReadRestartLimit = 2;
    int m_nReadRestarts = 0;
    // The connect the poll starts when the module comes into reach, and
    // whether a WiFi connect has failed with a box since the last link.
    bool m_bPollConnect = false;
    bool m_bPollFailReported = false;
    int m_bExiting = 0;
    uint64_t m_closeDeadlineMs = 0;
    int m_bSixOutputs = 0;
    uint8_t m_bySavedMasterOn = 1;
    // A recall keeps the device's master switch off until its data has been
    // judged and the map it may change has gone out (EndRecallHold).
    bool m_bRecallHold = false;

    std::unique_ptr<PresetImage> m_savedCurrent;
    uint8_t m_bySavedCurPreset = 0;
    std::unique_ptr<PresetImage[]> m_savedPresets;
    // The stored presets being read are for a file load, not a file save.
    bool m_bStoredReadForLoad = false;
    // Whether the device's current outputs are scrambled: as last downloaded,
    // or as last uploaded whole.
    bool m_bDeviceOutputsLocked = false;
    uint8_t m_byStaleRoles = 0; // see OutputsWithStaleRole
    platform::ManualResetEvent m_uiStop;
    CFirmwareImage m_firmware;
    // Orders a connect attempt's start of the update against a quit.
    std::mutex m_fwStartMutex;
    bool m_bFwStartCancelled = false;
    // The USB unit the user chose to update: the only one its connects and
    // its reopen after the restart open (empty for a WiFi update). It is
    // known by its place on the bus; its node at the start stands in only
    // where the place is unknown.
    QString m_strFwUsbPath;
    std::string m_strFwUsbPlace;
    // The node the unit chosen for the update has now; empty while it is away.
    QString UpdatedUnitNode();
    // Opens the unit chosen for the update at whatever node it has now.
    bool OpenUpdatedUnit();
    // Waits on the transfer thread for the unit being updated to come back
    // from a restart, and opens it where `open` is set. False on a stop or
    // when it has not come back in time.
    bool AwaitUpdatedUnit(bool open);
    int m_nFwStep = 0; // code of the update frame in flight
};
