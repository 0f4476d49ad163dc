#pragma once
// Asks which output of a channel pair (CH1/CH2, CH3/CH4 or CH5/CH6) is
// applied to the other: 0 the first, 1 the second.
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"
#include "widgets/ButtonRadio.h"

class CCH_Link_Dlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_CH_LINK;
    explicit CCH_Link_Dlg(QWidget* parent = nullptr);
    ~CCH_Link_Dlg() override;

    int m_nChoice = 0;
    int m_nPair = 0; // 0..2

    CButtonRadio m_radFirst;
    CButtonRadio m_radSecond;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;
};
