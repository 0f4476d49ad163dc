#pragma once
// What the link shows to the user: message boxes, the batch progress bar and
// the firmware update's bar and status text. The shell installs its own
// implementation; without one nothing is shown (tests install a recorder).
// The progress and status calls may come from the transfer thread, so an
// implementation must queue them to its windows.
#include <QString>

namespace devlink {

class LinkUi {
public:
    virtual ~LinkUi() = default;
    // A message box in the program's style; code is the caption code (2000
    // closes after 2 s, 2001 after 2,001 ms...). UI thread only.
    virtual void ShowMessage(const QString& text, int code) {}
    // The progress window's bar moves to pos.
    virtual void SetBatchProgress(int pos) {}
    // A batch starts: the bars get the range 0..upper and position 0.
    virtual void SetBatchRange(int upper) {}
    // The progress window: shown over the view (0) or over a dialog (1),
    // hidden, or switched to the device's factory-reset display.
    virtual void ShowProgress(int ownerIsDialog) {}
    virtual void HideProgress() {}
    virtual void SetFactoryResetMode() {}
    // The firmware update dialog is open.
    virtual bool UpgradeDialogOpen() { return false; }
    // The update dialog's bar and status text.
    virtual int UpgradeProgressPos() { return 0; }
    virtual int UpgradeProgressUpper() { return 100; }
    virtual void SetUpgradeProgress(int pos) {}
    virtual void SetUpgradeStatus(const QString& text) {}
    // The advanced settings dialog's WiFi reset button, when that dialog is open.
    virtual void EnableWifiResetButton(bool enable) {}
    // The advanced settings dialog shows the WiFi module's address and port again.
    virtual void ShowNetAddress() {}
};

// The implementation in force; never null (a silent one by default).
LinkUi& Ui();
void SetUi(LinkUi* ui);

} // namespace devlink
