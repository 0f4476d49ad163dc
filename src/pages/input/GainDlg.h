#pragma once
// The master volume panel at the lower left of the main view. In master
// mode its fader, edit and mute button set the device's master volume and
// master on byte; in output-pair mode a second fader and edit set the gain
// of the last two outputs at once.

#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/LegalRanges.h"
#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "resources/ResourceIds.h"
#include "widgets/BitButton.h"

class CKTV_Data;
class CPageHost;

class CGainDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_GAIN;
    static constexpr int kMasterMax = legal::kMasterVolumeMax;
    static constexpr int kPairMax = legal::kOutLevelMax;

    explicit CGainDlg(QWidget* parent = nullptr);
    ~CGainDlg() override;

    // Set by the view right after creation.
    void SetHost(CPageHost* host) { m_pHost = host; }
    void SetDataRoot(CKTV_Data* data) { m_pData = data; }

    void SetBackBitmap(int id);
    void SetSliderBitmaps(int channelId);
    void SetThumbBitmaps(int thumbId, int activeId);
    void SetSliderRange(int min, int max);
    void SetVolume(int value);
    int GetVolume() const { return m_sliderMaster.GetPos(); }
    void SetMuteCheck(int muted) { m_btnMute.SetCheck(muted ? 1 : 0); }
    // The output-pair fader, edit and spin show the code (nothing is written).
    void SetPairValue(int code);
    void UpdateLanguage();
    bool IsPairMode() const { return m_btnMode.GetCheck() != 0; }

    CBitButton m_btnMode;
    CBitButton m_btnMute;
    CNumEdit m_editMaster;
    CNumSpin m_spinMaster;
    CBitmapSlider m_sliderMaster;
    CBitmapSlider m_sliderPair;
    CNumEdit m_editPair;
    CNumSpin m_spinPair;

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnMute();
    void OnMasterEdit();
    void OnModeButton();
    void OnSliderMoved(int controlId, bool released);
    void PostMasterLevel(int value);
    // Writes the pair code into the last two outputs and their strips.
    void ApplyPair(int value);

    CPageHost* m_pHost = nullptr;
    CKTV_Data* m_pData = nullptr;
    int m_nBackId = 818;
    resources::ArtFace m_bmpBack;
};
