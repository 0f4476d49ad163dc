#pragma once
// The output channel page: the ten-band equaliser of the current output with
// its response graph, the crossovers, polarity, PEQ/GEQ mode, all-bypass and
// reset, and the speaker-position picture with one delay edit per role slot.
// Every edit goes into the output's record (and its link group where the
// behaviour says so); the records' dirty flags drive what is sent. The page
// reaches the main view only through CPageHost.
#include <memory>
#include <vector>

#include "controls/BitmapSlider.h"
#include "controls/FStatic.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/LegalRanges.h"
#include "pages/PageHost.h"
#include "pages/output/Changnal_Line.h"
#include "pages/output/RoleSlotTable.h"
#include "platform/gui/Dialog.h"
#include "platform/gui/Static.h"
#include "resources/ArtFace.h"
#include "widgets/BitButton.h"
#include "widgets/BtnPng.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/XPButton.h"

class CKTV_Data;
class CKTV_OutData;
class CFilter;

class COutputDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 136;
    static constexpr int kPageWidth = 1280;
    // The main window's page area; the backgrounds are taller and drawn clipped.
    static constexpr int kPageHeight = 413;
    static constexpr int kBandControls = 15; // bound per family; bands 0..9 are shown
    static constexpr int kShownBands = 10;
    // Band gain codes (0.1 dB from -20 dB): what the spins show, what a record holds.
    static constexpr int kGainMin = 80, kGainMax = 320;
    static constexpr int kRecordGainMin = 0, kRecordGainMax = legal::kBandGainMax;
    static constexpr int kDelayEdits = 15;
    static constexpr int kRoleSlots = 24;
    static constexpr int kLinkSwitches = 12;

    // Control ids.
    static constexpr int IDC_FREQ = 5200, IDC_FREQ_SPIN = 5240;
    static constexpr int IDC_BW = 4500, IDC_BW_SPIN = 4540;
    static constexpr int IDC_GAIN = 5000, IDC_GAIN_SPIN = 5040;
    static constexpr int IDC_FADER = 5100, IDC_LABEL = 5280, IDC_OFF = 5320;
    static constexpr int IDC_GRAPH = 4000;
    static constexpr int IDC_HPF = 1004, IDC_LPF = 1005, IDC_HPF_SPIN = 1351, IDC_LPF_SPIN = 1352;
    static constexpr int IDC_HPF_TYPE = 1010, IDC_LPF_TYPE = 1011, IDC_HPF_SLOPE = 1012, IDC_LPF_SLOPE = 1013;
    static constexpr int ID_HPF_TYPE = 1014, ID_HPF_SLOPE = 1015, ID_LPF_TYPE = 1016, ID_LPF_SLOPE = 1017;
    static constexpr int IDC_B1_PEAK = 2820, IDC_B1_SHELF = 2818, IDC_B10_PEAK = 2821, IDC_B10_SHELF = 2822;
    static constexpr int IDC_LOW_SHELF_SLOPE = 2823, IDC_HIGH_SHELF_SLOPE = 2824, IDC_B8_SHELF_SLOPE = 9578;
    static constexpr int ID_LOW_SHELF_SLOPE = 2825, ID_HIGH_SHELF_SLOPE = 2826, ID_B8_SHELF_SLOPE = 9579;
    static constexpr int IDC_ALL_BYPASS = 1976, IDC_EQ_MODE = 5686, IDC_RESET_EQ = 5687;
    static constexpr int IDC_POLARITY = 4001, IDC_POL_NORMAL = 5084, IDC_POL_INVERTED = 5085;
    static constexpr int IDC_SOURCE = 5688, IDC_LEVEL_PAGE = 5689, IDC_GEQ_LEGEND = 5311;
    static constexpr int IDC_DELAY = 6000, IDC_DELAY_SPIN = 6020, IDC_DELAY_ARROWS = 5980;
    static constexpr int IDC_DELAY_LINK = 6800, IDC_SLOT = 4600;
    static constexpr int IDC_MAP_LOCK = 4700, IDC_LR_LINK = 4701, IDC_MAP_RESET = 4702;
    static constexpr int IDC_MAP_LOAD = 4703, IDC_MAP_SAVE = 4704, IDC_LINK_PICTURE = 5083;

    static constexpr platform::COLORREF kLabelWhite = 0xFFFFFF;
    static constexpr platform::COLORREF kLabelRed = 0x0000FF;
    static constexpr platform::COLORREF kLabelGrey = 0xB2A5A3;

    explicit COutputDlg(CPageHost* host = nullptr, QWidget* parent = nullptr);
    ~COutputDlg() override;

    // Operations the view calls.
    void AttachGraph(CKTV_Data* data);
    virtual void ShowPage(bool show);
    void Refresh() { RefreshFromChannel(); }
    void RefreshFromChannel();
    void RefreshFilters();
    void UpdateLanguage();
    void ShowInputSource(int source);
    // Output to select after a preset load with a locked map (-1: none).
    int CheckMapLock();
    int ApplyMapLock();
    void FocusFirstEdit();
    // Lays out every output's role slot and delay edit and the delay-link
    // switches; the view runs it whenever the outputs' roles arrive.
    void RelayoutRoleMap();
    void MuteLinkedGroup(int output, int mute);
    void SetDelayUnit(int unit);
    // Output ch's delay (and, for the current output, polarity) from its record.
    void ShowOutputValues(int ch);
    // Checks or unchecks output ch's role slot (the view mirrors the strips' select marks).
    void SetSlotCheck(int output, int on);

    CPageHost* m_pView = nullptr;
    CKTV_Data* m_pData = nullptr;

    // Controls, public for the view's wiring, the screenshot tool and tests.
    CNumEdit m_editFreq[kBandControls], m_editBw[kBandControls], m_editGain[kBandControls];
    CNumSpin m_spinFreq[kBandControls], m_spinBw[kBandControls], m_spinGain[kBandControls];
    CBitmapSlider m_fader[kBandControls];
    CFontStatic m_label[kBandControls];
    CXPButton m_btnOff[kBandControls];
    CFStatic m_graph;
    CNumEdit m_editHpf, m_editLpf;
    CNumSpin m_spinHpf, m_spinLpf;
    CComBoxBtn m_cbHpfType, m_cbLpfType, m_cbHpfSlope, m_cbLpfSlope;
    CBitButton m_btnB1Peak, m_btnB1Shelf, m_btnB10Peak, m_btnB10Shelf;
    CComBoxBtn m_cbLowShelf, m_cbHighShelf, m_cbB8Shelf;
    CXPButton m_btnAllBypass, m_btnEqMode, m_btnResetEq;
    CBitButton m_btnPolarity;
    platform::Static m_picNormal, m_picInverted, m_picLink;
    CBitButton m_btnSource, m_btnLevelPage, m_btnGeqLegend;
    int m_nSourcePicture = -1; // the picture the source button shows
    CNumEdit m_editDelay[kDelayEdits];
    CNumSpin m_spinDelay[kDelayEdits];
    CBtnPng m_btnLink[kLinkSwitches];
    CBtnPng m_btnSlot[kRoleSlots];
    CBitButton m_btnMap[5];
    CChangnal_Line m_curveLine;

    // Delay edit standing for each output (nullptr when it has no slot).
    CNumEdit* m_pDelayEditOf[8] = {};
    CNumSpin* m_pDelaySpinOf[8] = {};
    CBtnPng* m_pSlotOf[8] = {};

    int BackgroundId() const;
    // The delay edits' display type for a delay unit (0 ms, 1 inch, 2 cm).
    static int DelayTypeOf(int unit);
    int LastSlotOutput() const { return m_nLastSlotOutput; }

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InitControls();
    void PlaceControls();
    void FillXoverLists();
    CKTV_OutData* CurOut();
    // Records of the outputs in the current output's link group, itself excluded.
    std::vector<CKTV_OutData*> LinkedOuts() const;
    std::vector<CKTV_OutData*> LinkedOutsOf(int k) const;
    void MarkEdited();
    void EndXoverEdit(bool high);
    bool SetXoverChoice(bool high, int code, int (CFilter::*get)() const, void (CFilter::*set)(int, bool));

    // Bands.
    void LoadBands(bool lockAware);
    void ShowBandRowVisible(int i, bool show);
    void ShowBandOff(int off, int i);
    void RefreshAllBypass();
    void UpdateFaderThumbs();
    void ApplyEqModeLayout(int mode);
    void OnBandFreqChanged(int i);
    void OnBandBwChanged(int i);
    void OnBandGainChanged(int i);
    void ShowBandGain(int i, int code);
    void ApplyGain(int i, int code);
    void ApplyFaderMove(int i, bool moved);
    void OnBandOffClicked(int i);
    void SetBandKind(int band, int kind);
    void OnShelfSlope(int band, CComBoxBtn& list);
    void ToggleAllBypass();
    void OnEqModeClicked();
    void OnResetEqClicked();
    // A graph notice: band `band` of the output named by `channelCode` changed.
    void ApplyGraphEdit(int band, int channelCode);
    void ApplyGraphEditElsewhere(int k, int band);
    void HighlightBand(int i, int kind);
    void ClearHighlights();
    void SelectBand(int i);

    // Crossovers.
    void RefreshCrossovers();
    void OnXoverFreqChanged(bool high);
    void OnXoverTypeChosen(bool high);
    void OnXoverSlopeChosen(bool high);

    // Delays, polarity.
    void OnDelayChanged(int k);
    void OnSpinDelta(int spinId, int delta);
    void NudgeDelay(int output, int delta);
    void OnDelayLinkClicked(int group);
    void SetDelayLinkMarks(const int* members, int on);
    void ShowDelayLinkSwitches();
    void HideDelayEdits();
    void OnPolarityClicked();
    void ShowPolarity(int polarity);
    void ShowSourcePicture(int source);

    // Role map.
    void LayoutRoleSlot(int role, int selected, int ch);
    void HideRoleSlot(int role, int ch);
    void ClearRoleMap();
    void OnRoleSlotClicked(int slot);
    void OnOutputRoleChanged(int ch, int role);
    void OnMapLockClicked();
    void OnLrLinkClicked();
    void OnMapResetClicked();
    void OnLoadMapClicked();
    void SetMapLocked(int locked);

    // Keyboard.
    void OnFocusNext(int id, int key);
    void OnEditEnter(int id);
    void FocusEdit(CNumEdit& edit);
    CNumEdit* NextVisibleDelay(int fromK, int dir);

    int Ask(const QString& en, const QString& cn);
    void Notify(const QString& en, const QString& cn);

    CKTV_OutData* m_pOut = nullptr;
    CFStatic* m_pGraph = nullptr;
    resources::ArtFace m_bmpBack[10];
    CFontStatic* m_pHotLabel = nullptr;
    CNumEdit* m_pHotEdit = nullptr;
    int m_nEqMode = 0;
    int m_bAllBypass = 0;
    int m_nPolarity = 0;
    int m_nLayoutMode = 0; // the equaliser-mode layout on screen
    int m_nLastSlotOutput = -1;
    int m_nSavedOn[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    QRect m_rcCentre[3]; // slots 4600, 4601, 4602 as initialised
};
