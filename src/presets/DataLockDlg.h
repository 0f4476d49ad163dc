#pragma once
// The data-lock dialog: asks for the six-character password that locks the
// outputs of the current setting (mode 0) or unlocks them (mode 1). In unlock
// mode its second button discards the locked output settings instead. The
// dialog checks only the entry's form (six GBK bytes); the view compares and
// applies it.
#include <QString>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class QLineEdit;
class CTransparentStatic;

class CDataLockDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_DATA_LOCK;
    static constexpr int kPasswordLength = 6;
    enum Mode { kLock = 0, kUnlock = 1 };

    explicit CDataLockDlg(QWidget* parent = nullptr);
    ~CDataLockDlg() override;

    // Set by the view before the dialog runs.
    int m_nMode = kLock;
    // Results read by the view after the dialog ends.
    QByteArray m_strPassword; // as typed, in GBK bytes
    int m_bResetRequest = 0;

    QLineEdit* Edit() const { return m_pEdit; }
    CTransparentStatic* Label() const { return m_pLabel; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(int id, int code, QWidget* control) override;

private:
    void OnCancelButton();

    QLineEdit* m_pEdit = nullptr;
    CTransparentStatic* m_pLabel = nullptr;
};
