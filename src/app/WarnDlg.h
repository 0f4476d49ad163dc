#pragma once
// A notice with one Quit button; its creator fills the text.
#include <QString>

#include "platform/gui/Dialog.h"
#include "resources/ResourceIds.h"

class CTransparentStatic;

class CWarnDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_WARN;
    explicit CWarnDlg(QWidget* parent = nullptr);

    QString m_strText;
    CTransparentStatic* Text() const { return m_pText; }

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;

private:
    CTransparentStatic* m_pText = nullptr;
};
