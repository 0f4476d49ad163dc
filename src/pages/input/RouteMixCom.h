#pragma once
// One output's column on the mix page: for each of four music inputs a
// fader, a numeric edit (with a hidden spin) and an on/off switch. Levels go
// into the output record's mix row, the switches into its source bits; a
// level change also tells the page (WM_MIX_TOGGLE with output, row and
// level as values) so the output strip's mix switch can follow.
#include <array>

#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/LegalRanges.h"
#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "widgets/BitButton.h"

class CKTV_OutData;
class CMixInPutCom;

class CRouteMixCom : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int kRows = 4;
    static constexpr int kMaxLevel = legal::kMixLevelMax;
    // Control ids of row k = 1..4.
    static constexpr int FaderId(int k) { return 2840 + 4 * k; }
    static constexpr int SpinId(int k) { return 2841 + 4 * k; }
    static constexpr int EditId(int k) { return 2842 + 4 * k; }
    static constexpr int ButtonId(int k) { return 2843 + 4 * k; }

    explicit CRouteMixCom(QWidget* parent = nullptr);
    ~CRouteMixCom() override;

    void SetPage(CMixInPutCom* page) { m_pPage = page; }
    void SetOutput(int index, CKTV_OutData* record);
    // Creates the controls (faces, ranges, buddies) with every level at 100.
    void InitStrip();
    // Levels and switches from the output record.
    void UpdateValues();
    // The same after an edit elsewhere; a row switched off (level 0) keeps
    // its remembered level for when it is switched on again.
    void ShowValues();
    void UpdateLanguage();

    int Output() const { return m_nOutput; }
    int Level(int k) const { return (k >= 1 && k <= kRows) ? m_nLevels[size_t(k - 1)] : 0; }
    CBitmapSlider& Fader(int k) { return m_fader[size_t(k - 1)]; }
    CNumEdit& Edit(int k) { return m_edit[size_t(k - 1)]; }
    CNumSpin& Spin(int k) { return m_spin[size_t(k - 1)]; }
    CBitButton& Switch(int k) { return m_button[size_t(k - 1)]; }

protected:
    platform::LRESULT OnMessage(const platform::Message& message) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Row of a control id of the given family, 0 when it is none of them.
    static int RowOf(int id, int (*family)(int));
    void ApplyFaces(bool chinese);
    // Stores a row's new level, shows it and tells the page.
    void OnLevelChanged(int k, int level);
    void OnMixSwitch(int k);

    CMixInPutCom* m_pPage = nullptr;
    CKTV_OutData* m_pRecord = nullptr;
    int m_nOutput = 0;
    std::array<int, kRows> m_nLevels{kMaxLevel, kMaxLevel, kMaxLevel, kMaxLevel};
    std::array<CBitmapSlider, kRows> m_fader;
    std::array<CNumSpin, kRows> m_spin;
    std::array<CNumEdit, kRows> m_edit;
    std::array<CBitButton, kRows> m_button;
    resources::ArtFace m_bmpEight;
    resources::ArtFace m_bmpSix;
};
