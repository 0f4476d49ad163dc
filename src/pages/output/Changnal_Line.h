#pragma once
// A column of eight toggles beside the output graph: each switches whether
// that output's response is drawn as a grey overlay (g_bCurveOverlay), so the
// user can compare outputs with the one being edited.

#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "widgets/BitButton.h"

class COutputDlg;

class CChangnal_Line : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 873;
    static constexpr int kFirstButton = 2848; // output 0; output i is 2848 + i
    static constexpr int kWidth = 30;
    static constexpr int kHeight = 186;

    explicit CChangnal_Line(QWidget* parent = nullptr);
    ~CChangnal_Line() override;

    COutputDlg* m_pOutputPage = nullptr; // not owned
    // Element i is control 2855 - i (output 7 - i).
    CBitButton m_btnCurve[8];

    CBitButton& ButtonOf(int output) { return m_btnCurve[7 - output]; }
    // The toggles of the first `outputs` outputs are shown, the others hidden.
    void ShowToggles(int outputs);

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent* event) override;

private:
    resources::ArtFace m_bmpBack;
};
