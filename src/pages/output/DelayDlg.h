#pragma once
// The delay-unit panel between the master panel and the first strip: three
// unit buttons (milliseconds, centimetres, inches) and the mixer switch that
// swaps the mix page and the output page. It changes nothing itself; it
// posts the choice to the view.

#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "resources/ResourceIds.h"
#include "widgets/BitButton.h"

class CDelayDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_DELAY_UNIT;
    // Units of WM_DELAY_UNIT_CHANGED.
    enum Unit { kUnitMs = 0, kUnitInch = 1, kUnitCm = 2 };

    explicit CDelayDlg(QWidget* parent = nullptr);
    ~CDelayDlg() override;

    void SetMsCheck(int on);
    void SetCmCheck(int on);
    void SetInchCheck(int on);
    // Applies the three states and the mixer faces of the current language.
    void RefreshButtons(int ms, int cm, int inch);

    CBitButton m_btnInch;
    CBitButton m_btnCm;
    CBitButton m_btnMs;
    CBitButton m_btnMixer;
    int m_bMs = 0;
    int m_bCm = 0;
    int m_bInch = 0;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Faces of a unit button whose selected face is m (English id).
    static void ApplyUnitFaces(CBitButton& button, int mEnglish, int selected);
    void SelectUnit(int unit);
    void ApplyMixerFaces();
    void Post(uint32_t msg, int value);

    resources::ArtFace m_bmpBackCn;
    resources::ArtFace m_bmpBackEn;
};
