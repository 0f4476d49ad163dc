#pragma once
// Asks, before left and right outputs are linked in pairs, in which
// direction their settings are copied: left into right (0) or right into
// left (1).
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"
#include "widgets/ButtonRadio.h"
#include "widgets/TransparentStatic.h"

class CAll_Link_Dlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_ALL_LINK;
    explicit CAll_Link_Dlg(QWidget* parent = nullptr);
    ~CAll_Link_Dlg() override;

    int m_nDirection = 0;

    CTransparentStatic m_stcPrompt;
    CButtonRadio m_radFirst;
    CButtonRadio m_radSecond;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;

private:
    int RadioGroup() const { return m_radSecond.GetCheck() ? 1 : 0; }
};
