/*
 * Asks which output of a channel pair is applied to the other. OnInitDialog checks the radio
 * button matching m_nChoice and titles the dialog and both buttons for pair m_nPair. A radio click
 * or OK stores 1 in m_nChoice when the second button is checked, otherwise 0.
 */
#include "pages/output/CH_Link_Dlg.h"

#include <algorithm>

#include "resources/DialogTemplates.h"

using namespace platform;

CCH_Link_Dlg::CCH_Link_Dlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

CCH_Link_Dlg::~CCH_Link_Dlg() = default;

bool CCH_Link_Dlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    BindControl(IDC_CH_LINK_FIRST, m_radFirst);
    BindControl(IDC_CH_LINK_SECOND, m_radSecond);
    m_radFirst.SetCheck(m_nChoice == 0);
    m_radSecond.SetCheck(m_nChoice == 1);
    static const char* const kFirst[3] = {"CH1 be applied?", "CH3 be applied? ", "CH5 be applied? "};
    static const char* const kSecond[3] = {"CH2 be applied? ", "CH4 be applied? ", "CH6 be applied? "};
    static const char* const kCaption[3] = {"Linking of CH1 and CH2 channel", "Linking of CH3 and CH4 channel",
                                            "Linking of CH5 and CH6 channel"};
    // An out-of-range pair is clamped, so the three-entry tables are never read past. For example,
    // m_nPair 5 shows the CH5/CH6 texts and -1 shows the CH1/CH2 texts.
    const int pair = std::clamp(m_nPair, 0, 2);
    m_radFirst.SetWindowText(QString::fromLatin1(kFirst[pair]));
    m_radSecond.SetWindowText(QString::fromLatin1(kSecond[pair]));
    setWindowTitle(QString::fromLatin1(kCaption[pair]));
    SetWindowText(QString::fromLatin1(kCaption[pair]));
    return true;
}

bool CCH_Link_Dlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_CH_LINK_FIRST || id == IDC_CH_LINK_SECOND) {
        m_nChoice = m_radSecond.GetCheck() ? 1 : 0;
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CCH_Link_Dlg::OnOK()
{
    m_nChoice = m_radSecond.GetCheck() ? 1 : 0;
    Dialog::OnOK();
}
