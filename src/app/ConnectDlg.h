#pragma once
// The link-choice dialog: USB, WiFi or a serial port as the link of the next
// connection. Nothing in the program opens it.
#include <QString>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"
#include "widgets/ButtonRadio.h"

class QComboBox;

class CConnectDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_CONNECT;

    explicit CConnectDlg(QWidget* parent = nullptr);

    // The chosen radio: 0 USB, 1 WiFi, 2 COM.
    int RadioIndex() const { return m_nRadio; }
    const QString& GetComPort() const { return m_strComPort; }
    QComboBox* PortList() const;
    void FillPortList();

protected:
    bool OnInitDialog() override;
    void DoDataExchange() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override;

private:
    // The radio checked on screen into the index.
    void ReadControls();
    void ShowIndex();

    CButtonRadio m_radioUsb;
    CButtonRadio m_radioWifi;
    CButtonRadio m_radioCom;
    int m_nRadio = 0;
    QString m_strComPort;
};
