#pragma once
// The program's one view: the form that fills the borderless main window.
// It owns the top row (preset and settings popups, connect button, preset
// name, minimise and close), the page frame, the popup menus and the link
// session it derives from; the link, the model and the pages report to it
// through private messages. Pages reach it only through CPageHost.
#include <memory>

#include <QPoint>
#include <QRect>

#include "app/HMX270Doc.h"
#include "app/RegistrySettings.h"
#include "app/ViewSourcePort.h"
#include "link/LinkSession.h"
#include "model/LinkGroupTable.h"
#include "model/PresetImage.h"
#include "pages/PageHost.h"
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class QLineEdit;
class QMenu;
class CBitButton;
class CEnTabCtrl;
class CXPButton;
class CShow_Link;
class CGradientProgressCtrl;
class CDisplayDlg;
class CLockDataDlg;
class CMsgBox;
class CLockedPageDlg;
class COutRoute_Dlg;
class CGainDlg;
class CDelayDlg;
class CLevel_Delay_Dlg;
class CMixInPutCom;
class CInPutDlg;
class COutputDlg;
namespace platform {
class Static;
}

class CHMX270View : public platform::Dialog, public CLinkSession, public CPageHost {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_MAIN_VIEW;
    static constexpr platform::UINT IDT_AUTO_CONNECT = 102;
    static constexpr int kWidth = 1284;
    static constexpr int kHeight = 734;
    // Backgrounds: before any connection, eight and six outputs.
    static constexpr int kBackgroundNever = 913;
    static constexpr int kBackgroundEight = 285;
    static constexpr int kBackgroundSix = 869;

    explicit CHMX270View(CHMX270Doc& doc, std::shared_ptr<devlink::HidBackend> hid = nullptr,
                         std::shared_ptr<devlink::ReachabilityProbe> probe = nullptr, QWidget* parent = nullptr);
    ~CHMX270View() override;

    // Builds the children, applies the language, reads the settings and sets
    // the start-up timer. Runs once, after the window exists.
    void OnInitialUpdate();
    CHMX270Doc& GetDocument() { return m_doc; }
    CRegistrySettings& Settings() { return m_settings; }

    // CPageHost
    platform::MessageTarget* HostWindow() override { return this; }
    CLinkSession& Link() override { return *this; }
    CLinkGroupTable& Groups() override { return m_groups; }
    int EverConnected() const override { return m_bEverConnected; }
    int SixOutputs() const override { return IsSixOutputs() ? 1 : 0; }
    void RefreshAllPages() override { RefreshAllControls(); }
    void OutputValuesChanged(unsigned mask) override;
    void MasterValuesChanged() override;
    void CurrentOutputChanged() override;
    void RefreshOutputStrips() override;
    void SaveLineSetSetting() override;
    void ShowPresetName(int sendFlag) override;
    void LinkStateChanged() override;
    void SyncLinkedStrips(int output, int groupKey) override;
    void SetStripLevel(int output, int gain) override;
    void SetStripSelected(int output, int selected) override;
    void SetStripOnState(int output, int on) override;
    int StripLevel(int output) const override;
    void SetPairLevel(int code) override;
    void RepaintView() override { update(); }
    void RefreshInputPage() override;
    void OnSystemButton() override;
    void OnAdvancedSetting() override;
    void OnReportButton();
    void MuteLinkedGroup(int output, int mute) override;
    void RefreshOutputPageFrom(int output) override;
    void RedrawOutputGraph(int band) override;
    platform::MessageTarget* OutputPageWindow() override;
    // The output page's L/R-link and map-reset questions, asked modally over the view.
    int AskLinkDirection() override;
    int AskMapReset() override;

    // Pages, language, title and the top row's commands.
    void ShowPage(int page, bool hideOld);
    void SetSourceType(int type, bool store);
    // The program's source, AUX layout and second source become item 2's
    // (g_SysInput as the device or a file gives it), the matrix's
    // availability row included.
    void TakeItemSource();
    void SelectModeIndex(int index, bool store);
    void ToggleLanguage(bool flip);
    void ApplyLanguage();
    void UpdateTitle();
    void SetConnectedUI(bool connected) override;
    void OnMenuCommand(int id);
    void OnModeButton();
    void OnSettingsButton();
    void OnMinimize();
    // The connect button: opens a link, or closes the open one once a value
    // typed into a numeric field is taken and every edit has gone out.
    void OnConnectButton();
    // The close button's exit: prompt, save on Yes, every edit (a typed value
    // included) sent, then the shutdown sequence. Returns false when the user stays.
    bool OnCloseButton();
    // Stops the link, releases the USB device and the poll (every way out).
    void ShutdownLinks();
    // Before any close of the link or the program: takes a typed value and
    // sends every edit already made, a ramp included, with a busy cursor and
    // the window painted meanwhile. Edits that cannot go are told to the
    // user, and the fields they changed show the link's values again. The
    // caller holds what the link posts (platform::PostedMessageHold with
    // ActsDuringClose) until the link is closed. False when edits were left
    // unsent.
    bool FinishEditsBeforeClose();
    // The same when the display has gone and the program ends in exit():
    // the edits go within the close's deadline, and nothing paints, shows a
    // box or runs the event loop, which would read the broken display.
    void FinishEditsWithoutDisplay();
    // What acts while a close waits for the edits (the rest is held until
    // the link is closed): the windows' own messages and the model's notice
    // of the rename to "Custom", so the rename ends as in use; not what the
    // link reports, which would open, switch or read a link or show a box.
    static bool ActsDuringClose(const platform::Message& message, bool fromWorker);
    // Once the display has gone, only the pages' hand-over of a typed value
    // and the rename's notice act: nothing shows a box.
    static bool ActsWithoutDisplay(const platform::Message& message, bool fromWorker);
    // While the close button's or the connect button's close sends the
    // edits, a close of the main window (the window manager's, a signal's)
    // is left to it: true, and the window closes once that close has ended.
    bool HoldWindowClose();
    void OnHelpFile();
    void OnAbout();
    void OnDataLockButton();

    // Device data, lock state and the preset name.
    void RefreshAllControls();
    void DecodeLockedImage();
    void ShowLockOrPages();
    void RefreshPresetName();
    void SetPresetNameFromFile(const QString& name);
    void OnPresetModified();
    void OnOutputMapReady(const uint8_t* map, size_t size);
    void ReloadOutputMap(bool keepLock);
    // Clears the map lock and has the output page show the unlocked map.
    void UnlockOutputMap();
    void ApplyOutputRoles();
    // Each present output's block in the image carries its record's role.
    // Returns a bit per block whose role byte changed.
    uint8_t WriteRolesIntoImage();
    void OnDeviceStatus(uint32_t stamp, int count);
    void OnDelayPanelToggle(int state);
    void OnOutputCount();
    void OnLockStateChanged();

    // Data lock and the outputs' defaults.
    void LockOrUnlockData(bool lock);
    void ResetOutputsToDefaults();
    // The Yes of "File Data Error!": the outputs take their defaults, and
    // every music input and system value outside the table of legal ranges
    // its default; all of it goes to the device.
    void ClearCorruptData();
    void OnFileDataError();

    // File kinds by the device's output count.
    void SetFileKinds();

    // PC files: each returns false when the user cancels or the file fails
    // (the failure with its message).
    bool SavePresetFile();
    bool LoadPresetFile();
    bool LoadAllPresetsFile();
    bool SaveOutputMapFile() override;
    bool LoadOutputMapFile() override;
    void ShowImagePresetName();
    // After a file load: each output that lost its role to one the file held
    // gets role 0 written into its block. Returns a bit per such output.
    uint8_t WriteRolesTakenByTheFile();
    // The roles the output records play become the program's map: one role
    // per output (an earlier output keeps a role two of them carry), the
    // role menus, the records and each block's role byte in the image.
    // Returns a bit per output that lost a role so.
    uint8_t LayOutRolesOfRecords();
    // Runs the tweeter crossover guard on `outputs` by the roles they play
    // now, in the image and the records.
    void ProtectTweeters(uint8_t outputs);
    // The file dialogs go through a chooser tests can replace: it gets whether
    // the dialog saves, where it starts (the remembered folder, or a path in it
    // that proposes a file name) and its filter ("Data File (*.qzds)|*.qzds||")
    // and returns the chosen path, or an empty string for Cancel.
    using FileChooser = std::function<QString(bool save, const QString& start, const QString& filter)>;
    static void SetFileChooserForTesting(FileChooser chooser);
    // The question asked when the device's data lies outside its legal ranges.
    // Told when a close could not send the edits already made.
    static QString EditsNotSentText();
    static QString FileDataErrorText();

    // What tests and the screenshot program look at.
    CBitButton* PresetNameButton() const { return m_btnPresetName; }
    CXPButton* ConnectButton() const { return m_btnConnect; }
    CBitButton* DataLockButton() const { return m_btnDataLock; }
    CShow_Link* LinkText() const { return m_linkText; }
    CEnTabCtrl* PageFrame() const { return m_pageFrame; }
    CLockedPageDlg* LockPage() const { return m_lockPage; }
    QMenu* ModeMenu() const { return m_menuMode; }
    COutRoute_Dlg* Strip(int i) const { return (i >= 0 && i < kMaxOutputs) ? m_strips[i] : nullptr; }
    CGainDlg* GainPanel() const { return m_gainPanel; }
    CDelayDlg* DelayPanel() const { return m_delayPanel; }
    CLevel_Delay_Dlg* LevelPage() const { return m_levelPage; }
    CMixInPutCom* MixPage() const { return m_mixPage; }
    CInPutDlg* InputPage() const { return m_inPage; }
    COutputDlg* OutputPage() const { return m_outPage; }
    QMenu* SystemMenu() const { return m_menuSystem; }
    int CurrentBackground() const;
    bool IsDragging() const { return m_bDragging != 0; }
    // The popups are shown by a runner tests can replace: it gets the menu
    // and its screen position and returns the chosen command, or 0.
    using PopupRunner = std::function<int(QMenu&, QPoint)>;
    static void SetPopupRunnerForTesting(PopupRunner runner);

protected:
    platform::LRESULT OnMessage(const platform::Message& message) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnTimer(platform::UINT id) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

    // CLinkSession hooks.
    int ShowLinkPopup(const std::vector<PopupItem>& items) override;
    void ClearLinkDisplay() override;
    void LoadDownloadedImage(int slot) override;
    void CloseMainWindow() override;
    void SetLockButtonChecked(bool checked) override;
    void RefreshStrips() override;
    void RefreshInputBands() override;
    void RefreshOutputFilters() override;
    bool ChooseAllPresetsFile() override;
    void WriteAllPresetsFile() override;
    void CompleteAllPresetsLoad() override;

private:
    // Takes what the controls show as a close begins: a press still held (an
    // arrow's repeat, a fader, a drag) is let go where it is, and the value
    // typed into the numeric field that has the keyboard is taken, as Enter
    // would.
    void TakeShownValues();
    void CreateChildren();
    void CreatePages();
    void CreatePanelsAndStrips();
    void LayoutStrips();
    void ApplyStripLanguage();
    bool OnPageMessage(const platform::Message& message);
    void CreateMenus();
    int RunPopup(QMenu& menu, QWidget* below);
    void ShowOutputOrMixPage(bool locked);
    // After a download of the current setting (slot 0) or a recall of
    // stored preset `slot`: the records, the image, the role menus and the
    // device's map agree on what each output plays.
    void FollowDownloadedRoles(int slot);
    void FocusOutputPageEdit();
    // Output i's values from its record on every window that shows them.
    void ShowOutputValues(int i);
    // Every window shows the delay unit g_nDelayUnit.
    void ApplyDelayUnit();
    QString ChooseFile(bool save, int folderKind, const QString& filter, const QString& proposedName = QString());
    void ShowFileError(CHMX270Doc::FileKind kind, bool saving);

    CHMX270Doc& m_doc;
    CKTV_Data* m_pData = nullptr;
    CRegistrySettings m_settings;
    CLinkGroupTable m_groups;

    CXPButton* m_btnConnect = nullptr;
    CXPButton* m_btnMode = nullptr;
    CXPButton* m_btnSystem = nullptr;
    CXPButton* m_btnSystemPage = nullptr;
    CXPButton* m_btnReport = nullptr;
    CXPButton* m_btnQuick[4] = {};
    CBitButton* m_btnPage[3] = {};
    CBitButton* m_btnPresetName = nullptr;
    CBitButton* m_btnMinimize = nullptr;
    CBitButton* m_btnClose = nullptr;
    CBitButton* m_btnSelector[3] = {}; // 2826, 2818, 2827
    CBitButton* m_btnDataLock = nullptr;
    CShow_Link* m_linkText = nullptr;
    CGradientProgressCtrl* m_progress = nullptr;
    platform::Static* m_logo = nullptr;
    QLineEdit* m_editName = nullptr;
    CEnTabCtrl* m_pageFrame = nullptr; // the tab control the pages lie on
    CLockedPageDlg* m_lockPage = nullptr;
    CLevel_Delay_Dlg* m_levelPage = nullptr;
    CMixInPutCom* m_mixPage = nullptr;
    CInPutDlg* m_inPage = nullptr;
    COutputDlg* m_outPage = nullptr;
    CGainDlg* m_gainPanel = nullptr;
    CDelayDlg* m_delayPanel = nullptr;
    COutRoute_Dlg* m_strips[kMaxOutputs] = {};
    std::unique_ptr<CViewSourcePort> m_sourcePort;
    CDisplayDlg* m_displayDlg = nullptr;
    CLockDataDlg* m_traceDlg = nullptr;
    CMsgBox* m_msgBox = nullptr;

    QMenu* m_menuMode = nullptr;
    QMenu* m_menuSystem = nullptr;
    QMenu* m_menuLink = nullptr;

    QFont m_fontText;
    int m_bEverConnected = 0;
    // The current outputs an all-presets load sends once the device's stored
    // presets have been read.
    uint8_t m_byLoadOutputs = 0;
    int m_bDragging = 0;
    QPoint m_ptDragStart;
    QRect m_rcDragArea;
    bool m_bInitialised = false;
    // "File Data Error!" is asked (queued or showing), about the data of
    // the link whose serial is m_nFileErrorLink.
    bool m_bFileErrorQueued = false;
    uint32_t m_nFileErrorLink = 0;
    // A close by the close or the connect button is sending the edits; the
    // main window's close waits for it.
    bool m_bClosingLink = false;
    bool m_bWindowCloseHeld = false;
};
