#pragma once
// What the machine presets dialog needs of the window that opens it: the
// device batches, the current name's display and the program's message box.
// The main view implements it; tests implement it over a link session.
#include <QString>

class CProgramDlgOwner {
public:
    virtual ~CProgramDlgOwner() = default;

    // Recalls stored preset 1..6 into the current setting, with the progress window.
    virtual void DownloadPreset(int preset, int flag) = 0;
    // Stores the current setting on the device as preset 1..6 (flag 1: from
    // the records, with the current name and number); reports a missing link.
    virtual void UploadPreset(int preset, int flag) = 0;
    // Shows the current setting's name; flag 1 also has it sent to the device.
    virtual void ShowPresetName(int flag) = 0;
    // Whether the unit the dialog lists can no longer be reached (another
    // link started, or another unit waits to be read): the user is told
    // once the call has returned, and the dialog acts on nothing.
    virtual bool UnitGone() { return false; }
    // Queues a system item write while a link is open.
    virtual void SendCommand(int item, int value) = 0;
    // Sends the blank name of the current preset and clears the current number.
    virtual void DeleteCurrentPreset(int preset) = 0;
    // The program's message box: type 0 OK, 4 Yes/No; caption code -3
    // "Prompting", -2 in Chinese. Returns the answer (IDOK, IDYES, IDNO).
    virtual int MessageBox(const QString& text, unsigned type, int captionCode) = 0;
};
