#pragma once
// Asks for the name under which the current setting is stored as one of the
// device's six presets. It checks nothing itself: on OK the name is handed
// back exactly as typed, and the presets dialog checks and stores it.
#include <QString>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CChEnEdit;

class CSaveDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_SAVE_PRESET;
    static constexpr int IDC_LABEL = IDC_SAVE_LABEL;
    static constexpr int IDC_NAME = IDC_SAVE_NAME;
    // Bytes a typed name may take; the device's field holds 15 and the
    // program keeps 13 of a name it reads back.
    static constexpr int kNameLimit = 13;

    explicit CSaveDlg(QWidget* parent = nullptr);
    ~CSaveDlg() override;

    // Set by the caller before the dialog runs: preset 1 to 6.
    int m_nPreset = 1;
    // The stored name at initialisation; after OK the text as typed.
    QString m_strName;
    QString m_strLabel;

    CChEnEdit* Edit() const { return m_pEdit; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void InitTexts();

    CChEnEdit* m_pEdit = nullptr;
};
