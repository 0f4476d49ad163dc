/*
 * Lets the user pick USB, WiFi or a serial port: on open the global link type (1 to 3) becomes the
 * radio index (0 to 2), the port list is filled and enabled only for COM; clicks re-read the
 * checked radio, and OK writes the index plus one back, first flagging whether it matches the
 * previous type.
 */
#include "app/ConnectDlg.h"

#include <QComboBox>

#include "app/UpgradeDlg.h"
#include "model/Globals.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CConnectDlg::CConnectDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent) {}

// Null when the item is missing or is not a combo box; every caller checks.
QComboBox* CConnectDlg::PortList() const { return qobject_cast<QComboBox*>(GetDlgItem(IDC_CONNECT_PORTS)); }

void CConnectDlg::DoDataExchange()
{
    BindControl(IDC_CONNECT_USB, m_radioUsb);
    BindControl(IDC_CONNECT_WIFI, m_radioWifi);
    BindControl(IDC_CONNECT_COM, m_radioCom);
}

bool CConnectDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    for (CButtonRadio* radio : {&m_radioUsb, &m_radioWifi, &m_radioCom})
        radio->SetTextColor(RGB(0, 0, 0));
    if (g_bChinese) {
        m_radioUsb.SetWindowText(QString::fromUtf8("使用USB连接到设备"));
        m_radioWifi.SetWindowText(QString::fromUtf8("使用WIFI无线连接到设备"));
        m_radioCom.SetWindowText(QString::fromUtf8("使用COM连接到设备"));
        if (auto* ok = GetDlgItemAs<Wnd>(IDOK))
            ok->SetWindowText(QString::fromUtf8("联机"));
    }
    setWindowTitle(g_bChinese ? QString::fromUtf8("联机") : QStringLiteral("Link"));
    SetBackgroundColor(QColor(227, 228, 238));
    // Without a link in force the current link has no radio: USB, the
    // program's default link, is offered.
    m_nRadio = (g_nConnectType >= 1 && g_nConnectType <= 3) ? g_nConnectType - 1 : 0;
    if (QComboBox* list = PortList())
        list->setEnabled(m_nRadio == 2);
    FillPortList();
    ShowIndex();
    return true;
}

void CConnectDlg::FillPortList()
{
    if (QComboBox* list = PortList())
        CUpgradeDlg::FillComPorts(*list, m_strComPort);
}

void CConnectDlg::ShowIndex()
{
    m_radioUsb.SetCheck(m_nRadio == 0);
    m_radioWifi.SetCheck(m_nRadio == 1);
    m_radioCom.SetCheck(m_nRadio == 2);
}

void CConnectDlg::ReadControls()
{
    // The first checked radio wins; with none checked the index stays as it was.
    if (m_radioUsb.GetCheck())
        m_nRadio = 0;
    else if (m_radioWifi.GetCheck())
        m_nRadio = 1;
    else if (m_radioCom.GetCheck())
        m_nRadio = 2;
}

bool CConnectDlg::OnCommand(int id, int code, QWidget* control)
{
    if (code == BN_CLICKED && (id == IDC_CONNECT_USB || id == IDC_CONNECT_WIFI || id == IDC_CONNECT_COM)) {
        ReadControls();
        if (QComboBox* list = PortList())
            list->setEnabled(id == IDC_CONNECT_COM);
        return true;
    }
    if (id == IDC_CONNECT_PORTS && code == CBN_SELCHANGE) {
        if (QComboBox* list = PortList())
            m_strComPort = list->currentText();
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CConnectDlg::OnOK()
{
    ReadControls();
    // The flag must be set before the type is overwritten: type 2 with WiFi chosen gives 1, with
    // COM 0.
    g_bLinkTypeUnchanged = (m_nRadio + 1 == g_nConnectType) ? 1 : 0;
    g_nConnectType = m_nRadio + 1;
    EndDialog(IDOK);
}
