#pragma once
// Asks whether the speaker-role map is emptied (result 1) or restored to
// its defaults (2); Cancel, Escape or the close box give 0.
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CReMap_Dlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_REMAP;
    enum Result { kCancelled = 0, kEmpty = 1, kDefaults = 2 };
    explicit CReMap_Dlg(QWidget* parent = nullptr);
    ~CReMap_Dlg() override;

    int m_nResult = kCancelled;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;
    void OnCancel() override;
};
