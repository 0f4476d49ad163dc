#pragma once
// The input page: the fifteen equaliser bands of the current music input
// with their graph, the input-source buttons, AUX layout, second source, way
// mode, PEQ/GEQ switch and the bypass-all and reset-all commands, and the
// connector panel. The view keeps it hidden, but it follows every source
// change while hidden.
#include <QMenu>
#include <QRect>

#include "controls/BitmapSlider.h"
#include "controls/FStatic.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Music_InData.h"
#include "pages/input/InMode_Dlg.h"
#include "pages/input/SourceController.h"
#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "widgets/BitButton.h"
#include "widgets/XPButton.h"

class CFilter;
class CKTV_Data;
class CMusic_InData;
class CPageHost;
class CInputSourcePort;

class CInPutDlg : public platform::Dialog, public CSourceListener {
    Q_OBJECT
public:
    static constexpr int IDD = 382;
    static constexpr int kBands = 31;     // controls per family
    static constexpr int kShownBands = CMusic_InData::kShownBands; // the rows the page works on
    static constexpr int kBackgroundEn = 383;
    static constexpr int kBackgroundCn = 389;
    static constexpr int kWidth = 1248;
    static constexpr int kHeight = 652;

    enum ControlId {
        IDC_LABEL = 3500,
        IDC_FREQ_EDIT = 3550,
        IDC_BW_EDIT = 3600,
        IDC_GAIN_EDIT = 3650,
        IDC_FREQ_SPIN = 3700,
        IDC_BW_SPIN = 3750,
        IDC_GAIN_SPIN = 3800,
        IDC_FADER = 3850,
        IDC_GEQ_LABEL = 3881,
        IDC_BYPASS = 3900,
        IDC_EQ_MODE = 3940,
        IDC_BYPASS_ALL = 3950,
        IDC_RESET_ALL = 3951,
        IDC_GRAPH = 3952,
        IDC_SOURCE_PLATE = 3953,
        IDC_AUX_LAYOUT = 3956, // + layout 0..2
        IDC_SOURCE = 3960,     // + source 0..5
        IDC_SECOND_SOURCE = 3967,
        IDC_ONE_WAY = 3980,
        IDC_TWO_WAY = 3981,
        ID_SECOND_SOURCE_FIRST = 174, // menu items 174..180: second source 0..6
        ID_SECOND_SOURCE_LAST = 180,
    };
    static constexpr int kPanelX = 221;
    static constexpr int kPanelY = 462;

    explicit CInPutDlg(QWidget* parent = nullptr);
    ~CInPutDlg() override;

    // The view's services; set right after creation.
    void SetHost(CPageHost* host) { m_pHost = host; }
    // Where source choices are reported (the shared source controller).
    void SetSourcePort(CInputSourcePort* port) { m_pSourcePort = port; }

    // --- Called by the view
    void SetSourceRecords(CKTV_Data* data);
    void RefreshFromRecord();
    void UpdateLanguage();
    void RefreshAll();
    void UpdateSecondSourceButton();
    // The level page changed the source (g_nCurInput is already new).
    void ApplySourceSelection(int source, int layout);
    // The shared source controller: the level page or the device changed the
    // source (or cleared the source-mode flag); the page shows the new input.
    void OnSourceChanged(const SourceChange& change) override;

    // --- Source, layout and EQ-wide commands (also the buttons' handlers)
    void OnSourceButton(int source);
    void SetAuxLayout(int layout);
    void SetSecondSource(int second);
    void OnSecondSourceButton();
    void OnOneWay();
    void OnTwoWay();
    void OnEqMode();
    void OnBypassAll();
    void OnResetAll();
    void SetLayoutAndSource(int layout, int source);
    void ApplyPageLayout();
    void RefreshSource();

    // The second-source menu as it would open now (texts and enabled items).
    QMenu& PrepareSecondSourceMenu();

    // For tests and the screenshot tool.
    CFStatic& Graph() { return m_graph; }
    CInMode_Dlg& ConnectorPanel() { return m_dlgInMode; }
    CBitButton& Button(int id);
    CNumEdit& FreqEdit(int band) { return m_editFreq[band]; }
    CNumEdit& BwEdit(int band) { return m_editBw[band]; }
    CNumEdit& GainEdit(int band) { return m_editGain[band]; }
    CNumSpin& GainSpin(int band) { return m_spinGain[band]; }
    CBitmapSlider& Fader(int band) { return m_fader[band]; }
    CXPButton& BypassButton(int band) { return m_btnBy[band]; }
    CFontStatic& BandLabel(int band) { return m_label[band]; }
    CFontStatic* SelectedLabel() const { return m_pSelLabel; }
    CNumEdit* HighlightedEdit() const { return m_pHighlightEdit; }
    CMusic_InData* CurrentRecord() const { return m_pCurMusic; }
    int EqMode() const { return m_nEqMode; }
    QImage RenderImage();

protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void InitControls();
    void LayoutBandRow(int band);
    void ApplyEqModeLayout(int geq);
    void ShowBandState(int off, int band);
    void RefreshBypassAllButton();
    void SelectBandLabel(int band, int select);
    void HighlightEdit(int band, int row, int select);
    void SelectBand(int band);
    void ClearSelection();
    void LoadBand(int band);

    void OnFreqChanged(int band);
    void OnBwChanged(int band);
    void OnGainChanged(int band);
    void OnFaderChanged(int band);
    void ApplyBandGain(int band, int value, bool syncSpin);
    void OnBandBypass(int band);
    void OnSliderMoving(int id);
    void OnSliderMoved(int id);
    void OnEqPointDragged(int band, int channel);
    void OnEqSelectBand(int band, int channel);
    void OnFocusNext(int id, int key);
    void OnEditEnter(int id);
    void FocusEdit(int id);

    void ClearModeFlag();
    void ApplyModeFlag();
    void ChooseSource(int source, bool fromPanel);
    void OnInputSourceSelected(int source) { ChooseSource(source, true); }
    void OnInputSourceChanged(int source) { SwitchToSource(source); }
    void SwitchToSource(int source);
    void OnInputSourceSync(int oldFlag, int oldSource);
    // Stores the main source and AUX layout in the globals and item 2.
    void StoreSource(int source, int layout);
    void SecondSourceRule();
    void QueueSysInput();
    void SourceChosen();
    void ApplySourceFaces();
    int AskYesNo(const QString& en, const QString& cn);

    CPageHost* m_pHost = nullptr;
    CInputSourcePort* m_pSourcePort = nullptr;

    CBitButton m_btnOneWay, m_btnTwoWay;
    CBitButton m_btnGeqLabel;
    CBitButton m_btnAux[3];
    CBitButton m_btnEqMode;
    CBitButton m_btnResetAll;
    CBitButton m_btnBypassAll;
    CBitButton m_btnSource[6];
    CBitButton m_btnSecondSource;
    CBitButton m_btnSourcePlate;
    CFStatic m_graph;
    CFontStatic m_label[kBands];
    CXPButton m_btnBy[kBands];
    CBitmapSlider m_fader[kBands];
    CNumEdit m_editGain[kBands];
    CNumSpin m_spinGain[kBands];
    CNumEdit m_editBw[kBands];
    CNumSpin m_spinBw[kBands];
    CNumEdit m_editFreq[kBands];
    CNumSpin m_spinFreq[kBands];
    resources::ArtFace m_bmpEnglish, m_bmpChinese;

    CKTV_Data* m_pData = nullptr;
    CMusic_InData* m_pCurMusic = nullptr;
    CFStatic* m_pGraph = nullptr;
    int m_bAllBypass = 0;
    int m_nEqMode = 0;
    CFontStatic* m_pSelLabel = nullptr;
    CNumEdit* m_pHighlightEdit = nullptr;
    CInMode_Dlg m_dlgInMode;

    QRect m_rcSourceSlot[6];
    QRect m_rcGeqFader[kBands];
    QRect m_rcPeqFader[kBands];
    QRect m_rcPeqGain[kBands];
    QRect m_rcFreq[kBands];
    QMenu m_menuSecond;
};
