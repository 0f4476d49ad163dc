#pragma once
// The framework-style about box of the application object.
#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CAboutDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_ABOUTBOX;
    explicit CAboutDlg(QWidget* parent = nullptr);

protected:
    bool OnInitDialog() override;
};
