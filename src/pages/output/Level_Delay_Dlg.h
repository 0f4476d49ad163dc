#pragma once
// The level and delay page: on one screen the master volume and switch, the
// six music inputs' levels with the input-source buttons, each output's
// level, on/off, polarity and level lamp, and a picture of the listening
// position with one button per speaker role, the delay edits beside the
// positions, the delay unit and the delay-link switches of the speaker
// groups. Every edit goes into the records and system values, whose dirty
// flags make the scheduler send them; the page keeps no values of its own.
#include <array>

#include <QLabel>

#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "controls/SLamp.h"
#include "model/PresetImage.h"
#include "pages/input/SourceController.h"
#include "platform/gui/Dialog.h"
#include "resources/ArtFace.h"
#include "widgets/BitButton.h"
#include "widgets/BtnPng.h"

class CKTV_Data;
class CKTV_OutData;
class CPageHost;

class CLevel_Delay_Dlg : public platform::Dialog, public CSourceListener {
    Q_OBJECT
public:
    static constexpr int kInputs = 6;
    static constexpr int kDelayEdits = 15;
    static constexpr int kRoleButtons = 24;
    static constexpr int kLinkSwitches = 12;
    static constexpr int kFocusOrderSize = 30;

    // Control ids.
    static constexpr int IDC_MASTER_EDIT = 2568;
    static constexpr int IDC_MASTER_SPIN = 2569;
    static constexpr int IDC_MASTER_FADER = 2570;
    static constexpr int IDC_MASTER_SWITCH = 2755;
    static constexpr int IDC_LINK_SYMBOL = 2771;
    static constexpr int IDC_UNIT_MS = 2683;
    static constexpr int IDC_UNIT_CM = 2684;
    static constexpr int IDC_UNIT_INCH = 2685;
    static constexpr int InputEditId(int i) { return 3000 + i; }
    static constexpr int InputSpinId(int i) { return 3010 + i; }
    static constexpr int InputFaderId(int i) { return 3020 + i; }
    static constexpr int SourceButtonId(int i) { return 4460 + i; }
    static constexpr int OutputEditId(int i) { return 3030 + i; }
    static constexpr int OutputSpinId(int i) { return 3040 + i; }
    static constexpr int OutputFaderId(int i) { return 3050 + i; }
    static constexpr int OnOffId(int i) { return 3060 + i; }
    static constexpr int PolarityId(int i) { return 3070 + i; }
    static constexpr int LampId(int i) { return 4800 + i; }
    static constexpr int RoleLabelId(int i) { return 2696 + i; }
    static constexpr int PlateId(int i) { return 2791 + i; }
    static constexpr int DelayEditId(int j) { return 6000 + j; }
    static constexpr int DelaySpinId(int j) { return 6020 + j; }
    static constexpr int RoleButtonId(int b) { return 6040 + b; }
    static constexpr int LinkSwitchId(int k) { return 6800 + k; }

    // The delay edit and role button an output with role `role` gets
    // (indexes 0..14 and 0..23); {-1, -1} for role 0 or an unknown role.
    struct RoleSlot {
        int edit;
        int button;
    };
    static RoleSlot SlotOfRole(int role);

    explicit CLevel_Delay_Dlg(QWidget* parent = nullptr);
    ~CLevel_Delay_Dlg() override;

    void SetView(CPageHost* host) { m_pView = host; }
    void SetDataRoot(CKTV_Data* data) { m_pData = data; }

    // Called by the view.
    void UpdateLevelMeters();
    void ClearLevelMeters();
    // Loads every control from the records and system values; runs when the
    // page is shown and after every data load (through the view's refresh).
    void RefreshFromRecords();
    // Output i's level, on state, polarity and delay from its record; the
    // assignments and the selection stay.
    void ShowOutputValues(int i);
    // The master volume and switch from the system values.
    void ShowMasterValues();
    // The link symbol shows whether some output is linked (g_bLinkOn).
    void ShowLinkSymbol();
    // Faces and texts of the current language; runs at creation and on
    // every switch of language.
    void UpdateLanguage();
    // The delay edits take the unit of g_nDelayUnit (the view calls it when
    // another window changed the unit).
    void ApplyDelayUnit();

    void OnSourceChanged(const SourceChange& change) override;

    // State for the view and tests.
    int SelectedOutput() const { return m_nSelOutput; }
    // The output a delay spin is assigned to, -1 for none.
    int AssignedOutputOfDelay(int j) const;
    // The role button assigned to output i, nullptr when it has none.
    CBtnPng* AssignedRoleButton(int i) const;

    // Controls, for the view's layout work and for tests.
    CNumEdit& MasterEdit() { return m_editMaster; }
    CBitmapSlider& MasterFader() { return m_faderMaster; }
    CBitButton& MasterSwitch() { return m_btnMaster; }
    CNumEdit& InputEdit(int i) { return m_in[size_t(i)].edit; }
    CBitmapSlider& InputFader(int i) { return m_in[size_t(i)].fader; }
    CBitButton& SourceButton(int i) { return m_in[size_t(i)].source; }
    CNumEdit& OutputEdit(int i) { return m_out[size_t(i)].edit; }
    CNumSpin& OutputSpin(int i) { return m_out[size_t(i)].spin; }
    CBitmapSlider& OutputFader(int i) { return m_out[size_t(i)].fader; }
    CBitButton& OnOffButton(int i) { return m_out[size_t(i)].on; }
    CBitButton& PolarityButton(int i) { return m_out[size_t(i)].polarity; }
    CSLamp& Lamp(int i) { return m_out[size_t(i)].lamp; }
    CBitButton& RoleLabel(int i) { return m_out[size_t(i)].roleLabel; }
    CNumEdit& DelayEdit(int j) { return m_delayEdit[size_t(j)]; }
    CNumSpin& DelaySpin(int j) { return m_delaySpin[size_t(j)]; }
    CBtnPng& RoleButton(int b) { return m_roleButton[size_t(b)]; }
    CBtnPng& LinkSwitch(int k) { return m_linkSwitch[size_t(k)]; }
    CBitButton& UnitButton(int unit) { return m_unit[size_t(unit)]; }
    QLabel& LinkSymbol() { return m_linkSymbol; }

protected:
    bool OnInitDialog() override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    bool OnCommand(int id, int code, QWidget* control) override;
    void OnOK() override {}
    void OnCancel() override {}
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct InputColumn {
        CNumEdit edit;
        CNumSpin spin;
        CBitmapSlider fader;
        CBitButton source;
    };
    struct OutputColumn {
        CNumEdit edit;
        CNumSpin spin;
        CBitmapSlider fader;
        CBitButton on;
        CBitButton polarity;
        CSLamp lamp;
        CBitButton roleLabel;
        CBitButton plate;
    };
    struct Assignment {
        CNumEdit* edit = nullptr;
        CNumSpin* spin = nullptr;
        CBtnPng* role = nullptr;
    };

    void CreateControls();
    // Spreads the output columns over the outputs' group for the device's
    // output count.
    void LayoutOutputColumns();
    void SetUpLevel(CNumEdit& edit, CNumSpin& spin, CBitmapSlider& fader, int editId, int spinId, int faderId,
                    int maxCode, double step, int type, int channel, int thumb, QMargins margins);

    void OnMasterLevel(int value, bool fromFader);
    void OnMasterSwitch();
    void OnInputLevel(int i, int value, bool fromFader);
    void OnOutputLevel(int i, int value, bool fromFader);
    void OnOutputToggle(int i, bool polarity);
    void OnSourceButton(int i);
    void OnUnitButton(int unit);
    void OnDelayEdit(int j, bool fromSpin);
    void OnDelayStep(int spinId, int delta);
    void OnLinkSwitch(int k);
    void OnRoleButton(int b);
    void OnFocusNext(int id, int key);

    // Selects output a on the page (-1: only clears the highlights).
    void SelectOutput(int a, bool fromLevel = false);
    void UnhighlightRoles() { SelectOutput(-1); }
    void HighlightRoleOf(int output, bool on);
    // The link group's other members show their gains and highlighted roles.
    void MirrorLinkGroup(int i);

    void ApplySourceFaces();
    void CheckSourceButtons(int source);
    void AssignDelayControls(int output);
    void PlaceCentreControls();
    void ShowLinkSwitches();
    // The switch that shows a group's flag (group 0..5: centre, FL, FR, RL, RR, sub).
    int SwitchOfGroup(int group) const;
    int GroupOfSwitch(int k) const;
    void SetAuxVisibility();
    bool IsLinkFlagOnForRole(int role, int* group) const;

    CKTV_OutData* Out(int i) const;

    CPageHost* m_pView = nullptr;
    CKTV_Data* m_pData = nullptr;
    int m_nSelOutput = -1;
    std::array<Assignment, kMaxOutputs> m_Assign{};
    std::array<int, kFocusOrderSize> m_nFocusOrder{};
    resources::ArtFace m_bmpBack[2]; // 0 Chinese, 1 English

    CNumEdit m_editMaster;
    CNumSpin m_spinMaster;
    CBitmapSlider m_faderMaster;
    CBitButton m_btnMaster;
    QLabel m_linkSymbol;
    std::array<InputColumn, kInputs> m_in;
    std::array<OutputColumn, kMaxOutputs> m_out;
    std::array<CNumEdit, kDelayEdits> m_delayEdit;
    std::array<CNumSpin, kDelayEdits> m_delaySpin;
    std::array<CBtnPng, kRoleButtons> m_roleButton;
    std::array<CBtnPng, kLinkSwitches> m_linkSwitch;
    std::array<CBitButton, 3> m_unit; // by unit code: 0 ms, 1 inch, 2 cm
};
