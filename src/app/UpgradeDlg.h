#pragma once
// The firmware update dialog: the update file, its Browse and Update buttons,
// a status text and a progress bar. Update picks the link (a USB device or
// the WiFi module, asking when there is a choice), and the link then runs the
// update on its transfer thread; while the link cannot be opened the retry
// thread tries again every 500 ms. The view runs it with RunModal.
#include <memory>
#include <vector>

#include <QString>

#include "controls/GradientProgressCtrl.h"
#include "link/LinkSession.h"
#include "link/UpData_Thread.h"
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"
#include "widgets/ButtonRadio.h"
#include "widgets/SxGroupBox.h"
#include "widgets/TransparentStatic.h"

class QLineEdit;
class QComboBox;

class CUpgradeDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_UPGRADE;
    static constexpr int kWidth = 397;
    static constexpr int kHeight = 160;

    CUpgradeDlg(CLinkSession& session, QWidget* parent = nullptr);
    ~CUpgradeDlg() override;

    // The settings menu's firmware update: the dialog runs modally, and the
    // update's globals are cleared after it.
    static int RunModal(CLinkSession& session, QWidget* parent);

    // What the link shows in the open dialog (any thread); the shell's link
    // UI forwards its update calls here.
    static bool IsOpen();
    static int ProgressPos();
    static int ProgressUpper();
    static void SetProgress(int pos);
    static void SetStatus(const QString& text);
    // The program is ending: the open dialog quits, stopping an update under
    // way without asking (its main window is gone).
    static void QuitOpenDialog();

    // Button handlers, also for tests.
    void OnUpdate();
    void OnBrowse();
    void OnQuit();
    // SelectFirmwareFile: the open-file dialog; 1 when a .bin file was chosen.
    int SelectFirmwareFile();

    CGradientProgressCtrl& Progress() { return m_progress; }
    CSxGroupBox& FileGroup() { return m_fileGroup; }
    CSxGroupBox& LinkGroup() { return m_linkGroup; }
    CTransparentStatic& Status() { return m_status; }
    QLineEdit* PathEdit() const;
    QComboBox* ComList() const;
    const QString& ComPort() const { return m_strComPort; }
    CUpData_Thread* RetryThread() const { return m_pThread.get(); }

    // Fills a port list: the non-empty port names, then selects the
    // remembered one if listed, else the first (and remembers it); with no
    // port the single entry "NULL", remembered and selected.
    static void FillComPorts(QComboBox& list, QString& remembered);

protected:
    bool OnInitDialog() override;
    void DoDataExchange() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void OnOK() override {}
    // Closing the window is the Quit button, which may keep it open.
    void OnCancel() override { OnQuit(); }

    // The link popup below the Update button: the chosen command, or 0.
    virtual int ShowLinkPopup(const std::vector<CLinkSession::PopupItem>& items);
    // The open-file dialog: the chosen path, or empty for Cancel.
    virtual QString ChooseFile(const QString& folder);

private:
    void StartUsbUpdate(const QString& path);
    void StartWifiUpdate();
    void Started(CLinkSession::UpdateStart result);
    void OnUpdateResult(uintptr_t wParam, intptr_t lParam);
    // Quit: no connect attempt starts the update any more, the retry timer
    // stops, and an update such an attempt had just started is stopped.
    void StopRetries();

    CLinkSession& m_session;
    std::unique_ptr<CUpData_Thread> m_pThread;
    CGradientProgressCtrl m_progress;
    CTransparentStatic m_status;
    CSxGroupBox m_fileGroup;
    CSxGroupBox m_linkGroup;
    CTransparentStatic m_title;
    CTransparentStatic m_fileLabel;
    CButtonRadio m_radioUsb;
    CButtonRadio m_radioWifi;
    CButtonRadio m_radioCom;
    QString m_strComPort;
    QString m_strFolder;
    int m_bOpened = 0;
    bool m_bQuit = false;
    bool m_bFileChosen = false; // the last SelectFirmwareFile stored a path
};
