#pragma once
// The machine presets dialog: lists the device's six stored presets and
// recalls one into the current setting (Load), stores the current setting
// under a name in one of the six places (Save As) or erases one (Delete).
// The mode picks the caption, the action button and what a double click
// does; the grid's popup menu offers all three in every mode. Every transfer
// goes through the owner; the dialog stays open until Quit.
#include <QString>

#include "platform/gui/Dialog.h"
#include "widgets/grid/CellRef.h"
#include "resources/ResourceIds.h"

class CComboGridCtrl;
class CProgramDlgOwner;

class CProgramDlg : public platform::Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = IDD_MACHINE_PRESETS;
    static constexpr int IDC_GRID = IDC_PRESET_GRID;
    static constexpr int IDC_ACTION = IDC_PRESET_ACTION;
    enum Mode { kModeLoad = 0, kModeSaveAs = 1, kModeDelete = 2 };
    static constexpr int kNameColumnWidth = 262;
    // Names that agree in this many bytes count as the same name.
    static constexpr int kNameCompareBytes = 13;

    explicit CProgramDlg(QWidget* parent = nullptr);
    ~CProgramDlg() override;

    // Set by the opener before the dialog runs.
    CProgramDlgOwner* m_pView = nullptr;
    int m_nMode = kModeLoad;

    // The preset acted on, and the name the name dialog returned.
    int m_nPreset = 1;
    QString m_strName;
    // The cells of the last Save As, Load and Delete requests.
    CCellRef m_cellSave, m_cellLoad, m_cellDelete;

    CComboGridCtrl* Grid() const { return m_pGrid; }

    // Whether the device can keep a name as typed: it stores single
    // printable characters only.
    static bool IsStorableName(const QString& name);

protected:
    void DoDataExchange() override;
    bool OnInitDialog() override;
    bool OnCommand(int id, int code, QWidget* control) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    // Tab does not move between the controls: the grid keeps the keys.
    bool focusNextPrevChild(bool next) override { return true; }

private:
    void SetupGrid();
    void FillPresetList();
    void ApplyLanguage();
    void OnAction();
    void OnGridNotify(int code, int row, int col);
    // A request names a cell; its row is the preset. Rows outside 1..6 do nothing.
    bool IsPresetRow(int row) const;
    void RequestLoad(const CCellRef& cell);
    void RequestSaveAs(const CCellRef& cell);
    void RequestDelete(const CCellRef& cell);
    void LoadPreset(int preset);
    void SaveAsPreset(int preset);
    void SavePreset();
    void DeletePreset(int preset);
    int Prompt(const QString& en, const QString& cn, unsigned type);

    CComboGridCtrl* m_pGrid = nullptr;
};
