#pragma once
// The exit prompt: save the current setting to a file first (Yes), leave
// without saving (No) or stay (Cancel).
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CSaveData_Dlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_SAVE_DATA;
    explicit CSaveData_Dlg(QWidget* parent = nullptr);

    // 1 while open; then IDYES (6), IDNO (7) or IDCANCEL (2).
    int m_nAnswer = 1;

protected:
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    bool OnCommand(int id, int code, QWidget* control) override;
};
