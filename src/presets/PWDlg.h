#pragma once
// The device password dialog. In login mode the user enters the device's
// password (or the configured master code, which asks the device for a
// factory reset) or quits; in set mode a new password is entered, or the
// present one deleted. The dialog only checks the entry; the view applies it.
#include <functional>

#include <QString>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CFontStatic;
class CPassWordEdit;

class CPWDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_PASSWORD;
    static constexpr int IDC_LABEL = IDC_PASSWORD_LABEL;
    static constexpr int IDC_PASSWORD = IDC_PASSWORD_EDIT;
    static constexpr int IDC_DELETE = IDC_PASSWORD_DELETE;
    static constexpr int kPasswordLength = 6;
    static constexpr platform::COLORREF kErrorColor = platform::RGB(255, 0, 0);

    explicit CPWDlg(QWidget* parent = nullptr);
    ~CPWDlg() override;

    // Set by the view for login: the login flag and the way to queue a system
    // item for the device (the factory reset after a master code).
    int m_bLogin = 0;
    std::function<void(int item, int value)> m_sendCommand;

    // Results read by the view after the dialog ends.
    int m_bDeleteRequest = 0;
    int m_bRedText = 0;
    QString m_strPassword;

    // Whether a new password survives the trip to the device and back: single
    // printable characters, no blank at either end.
    static bool IsStorablePassword(const QString& password);
    // The device has a password as far as the program knows.
    static bool HasDevicePassword();

    CFontStatic* Label() const { return m_pLabel; }
    CPassWordEdit* Edit() const { return m_pEdit; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnDeleteButton();
    void ShowError(const QString& en, const QString& cn);

    CFontStatic* m_pLabel = nullptr;
    CPassWordEdit* m_pEdit = nullptr;
};
