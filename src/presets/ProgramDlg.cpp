/*
 * Lists the device's stored preset names in a two-column grid and turns the action button, the
 * grid's popup menu, double clicks, the end of a label edit and the grid's delete notice into a
 * load, save-as or delete for one row, whose number is the preset. Requests from grid
 * notifications store their cell in m_cellSave, m_cellLoad or m_cellDelete and post a
 * WM_PRESET_ROW_* message, whose handler rechecks the row before acting; button and menu requests
 * act at once. Names in g_PresetImages are read and written under g_csSend. Device transfers and
 * message boxes go through m_pView; without it, loads and sends are skipped and prompts take a
 * default answer.
 */
#include "presets/ProgramDlg.h"

#include <cstring>
#include <mutex>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "model/SendDataQueue.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "presets/ProgramDlgOwner.h"
#include "presets/SaveDlg.h"
#include "resources/DialogTemplates.h"

using namespace platform;

namespace {

constexpr unsigned kMbOk = 0x0;
constexpr unsigned kMbYesNo = 0x4;
constexpr COLORREF kGridLines = 0xFF9933; // RGB 51, 153, 255
constexpr UINT kCellFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// Reads the fixed-size name field of stored preset 1..kPresetSlots (index preset - 1) under
// g_csSend; the preset number is not range-checked here, so callers pass only rows that passed
// IsPresetRow or the range check.
QString StoredName(int preset)
{
    std::lock_guard lock(g_csSend);
    return FixedToCString(reinterpret_cast<const char*>(g_PresetImages[preset - 1].name), int(kImageNameSize));
}

// Writes the name field of stored preset 1..6 and, when asked, the current
// setting's name with it (the setting now is that preset).
void StoreName(int preset, const char (&field)[kImageNameSize], bool alsoCurrent)
{
    std::lock_guard lock(g_csSend);
    // Preset 1 is element 0; all kImageNameSize bytes are copied, so the field's trailing bytes
    // come from the caller's zero-initialised buffer.
    std::memcpy(g_PresetImages[preset - 1].name, field, kImageNameSize);
    if (alsoCurrent)
        std::memcpy(g_CurrentImage.name, field, kImageNameSize);
}

} // namespace

CProgramDlg::CProgramDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    // Enter and Escape give the focus to the dialog; only Quit or the
    // caption's close box end it.
    SetKeyMode(kFocusDialogKeys);
    SetBackgroundColor(QColor(227, 228, 238));
}

// The global is cleared only while it still names this dialog, so destroying an older dialog never
// unhooks a newer one registered since.
CProgramDlg::~CProgramDlg()
{
    if (g_pProgramDlg == this)
        g_pProgramDlg = nullptr;
}

void CProgramDlg::DoDataExchange()
{
    // The grid is created and bound on the first exchange only; later exchanges reuse it.
    if (!m_pGrid) {
        m_pGrid = new CComboGridCtrl();
        DDX_GridControl(*this, IDC_GRID, *m_pGrid);
    }
}

bool CProgramDlg::OnInitDialog()
{
    // SetupGrid and FillPresetList dereference m_pGrid, so the base initialisation must have run
    // the exchange that creates it.
    Dialog::OnInitDialog();
    m_nPreset = 1;
    SetupGrid();
    FillPresetList();
    // The dialog is published only after the grid holds every name.
    g_pProgramDlg = this;
    return true;
}

void CProgramDlg::SetupGrid()
{
    CComboGridCtrl& grid = *m_pGrid;
    // One heading row plus one row per slot, so with six slots the grid has 7 rows and row n shows
    // preset n.
    grid.SetRowCount(kPresetSlots + 1);
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(2);
    grid.SetFixedColumnCount(1);
    grid.SetColumnWidth(1, kNameColumnWidth);
    grid.SetRowResize(false);
    grid.SetSingleRowSelection(true);
    grid.SetEditable(false);
    // Every cell, heading included, gets the centred single-line format that ends an overlong name
    // with an ellipsis.
    for (int row = 0; row <= kPresetSlots; ++row) {
        for (int col = 0; col < 2; ++col) {
            GRID_ITEM item;
            item.row = row;
            item.col = col;
            item.mask = GVIF_TEXT | GVIF_FORMAT;
            item.nFormat = kCellFormat;
            grid.SetItem(&item);
        }
    }
    grid.SetItemText(0, 0, "No.");
    grid.SetItemText(0, 1, "Name");
    // Starts with preset 1's row selected across both columns and scrolled into view.
    grid.SetSelectedRange(1, 0, 1, grid.GetColumnCount() - 1, false);
    grid.EnsureVisible(1, 0);
    grid.SetGridLineColour(kGridLines);
    // Falls back to a new Arial 16-point, weight 400 font when the shared font has not been
    // created.
    grid.SetFont(g_fontArial16 ? *g_fontArial16 : MakeFont("Arial", 16, 400), true);
}

void CProgramDlg::FillPresetList()
{
    for (int n = 1; n <= kPresetSlots; ++n) {
        // m_strName is reused as scratch, so after the loop it holds the last slot's name until a
        // save or delete sets it.
        m_strName = StoredName(n);
        m_pGrid->SetItemText(n, 1, m_strName);
        m_pGrid->SetItemText(n, 0, QString::number(n));
    }
    // The action button acts on the focus cell, so preset 1 is the target until the user moves.
    m_pGrid->SetFocusCellRC(1, 1);
    // Overwrites the heading texts set in SetupGrid with the language's own.
    ApplyLanguage();
    update();
}

void CProgramDlg::ApplyLanguage()
{
    m_pGrid->SetEditable(false);
    QString caption, action;
    // Any mode value other than Save As or Delete gets the Load texts, matching the defaults in
    // OnAction and OnGridNotify.
    switch (m_nMode) {
    case kModeSaveAs:
        caption = Tr("Save As Machine Preset", "另存为 机器预置场景");
        action = Tr("Save", "保存");
        break;
    case kModeDelete:
        caption = Tr("Delete Machine Preset", "删除 机器预置场景");
        action = Tr("Delete", "删除");
        break;
    default:
        caption = Tr("Load Machine Preset", "加载 机器预置场景");
        action = Tr("Load", "加载");
        break;
    }
    setWindowTitle(caption);
    SetWindowText(caption);
    if (auto* button = GetDlgItemAs<Wnd>(IDC_ACTION))
        button->SetWindowText(action);
    if (auto* quit = GetDlgItemAs<Wnd>(IDCANCEL))
        quit->SetWindowText(Tr("Quit", "退出"));
    m_pGrid->SetItemText(0, 0, Tr("No.", "序号"));
    m_pGrid->SetItemText(0, 1, Tr("Preset", "场景名"));
    m_pGrid->Invalidate();
}

// Popup menu commands act on the right-clicked cell, the action button on the focus cell; every
// other notification from the action button and every command from the grid is consumed without
// effect.
bool CProgramDlg::OnCommand(int id, int code, QWidget* control)
{
    switch (id) {
    case IDC_ACTION:
        if (code == BN_CLICKED)
            OnAction();
        return true;
    case ID_PRESET_LOAD:
        RequestLoad(m_pGrid->GetRClickCell());
        return true;
    case ID_PRESET_SAVE_AS:
        RequestSaveAs(m_pGrid->GetRClickCell());
        return true;
    case ID_PRESET_DELETE:
        RequestDelete(m_pGrid->GetRClickCell());
        return true;
    case IDC_GRID:
        return true; // the grid's click on each left button release
    default:
        return Dialog::OnCommand(id, code, control);
    }
}

LRESULT CProgramDlg::OnMessage(const Message& message)
{
    switch (message.msg) {
    case WM_NOTIFY: {
        // Notifications from controls other than the grid return 0 here and never reach the base
        // handler.
        const auto* hdr = reinterpret_cast<const NMHDR*>(message.lParam);
        if (!hdr || int(message.wParam) != IDC_GRID)
            return 0;
        // The same lParam is read as a GRID_DISPINFO for the end of a label edit and as a
        // GRID_NOTIFY otherwise; the row and column sit in different fields of the two.
        if (hdr->code == LVN_ENDLABELEDIT) {
            const auto* info = reinterpret_cast<const GRID_DISPINFO*>(message.lParam);
            OnGridNotify(hdr->code, info->item.row, info->item.col);
        } else {
            const auto* notify = reinterpret_cast<const GRID_NOTIFY*>(message.lParam);
            OnGridNotify(hdr->code, notify->iRow, notify->iColumn);
        }
        return 0;
    }
    case WM_PRESET_ROW_SAVE:
        // The row is checked again because the cell was stored when the message was posted.
        if (IsPresetRow(m_cellSave.row))
            SaveAsPreset(m_cellSave.row);
        return 0;
    case WM_PRESET_ROW_LOAD:
        if (IsPresetRow(m_cellLoad.row))
            LoadPreset(m_cellLoad.row);
        return 0;
    case WM_PRESET_ROW_DELETE:
        if (IsPresetRow(m_cellDelete.row))
            DeletePreset(m_cellDelete.row);
        return 0;
    default:
        return Dialog::OnMessage(message);
    }
}

void CProgramDlg::OnGridNotify(int code, int row, int col)
{
    const CCellRef cell(row, col);
    switch (code) {
    // A double click follows the mode, while the end of a label edit always saves and the delete
    // notice always deletes.
    case NM_DBLCLK:
        if (m_nMode == kModeSaveAs) {
            m_cellSave = cell;
            // Posting defers the modal name dialog until the grid has finished handling the double
            // click.
            PostMessage(WM_PRESET_ROW_SAVE);
        } else if (m_nMode == kModeDelete) {
            m_cellDelete = cell;
            PostMessage(WM_PRESET_ROW_DELETE);
        } else {
            m_cellLoad = cell;
            PostMessage(WM_PRESET_ROW_LOAD);
        }
        break;
    case LVN_ENDLABELEDIT:
        m_cellSave = cell;
        PostMessage(WM_PRESET_ROW_SAVE);
        break;
    case LVN_DELETEITEM:
        // Unlike the other two, the delete runs inside the notification, including its Yes/No
        // prompt.
        RequestDelete(cell);
        break;
    default:
        break;
    }
}

void CProgramDlg::OnAction()
{
    const CCellRef focus = m_pGrid->GetFocusCell();
    switch (m_nMode) {
    case kModeSaveAs: RequestSaveAs(focus); break;
    case kModeDelete: RequestDelete(focus); break;
    default: RequestLoad(focus); break;
    }
}

// The row-count test keeps a grid with fewer rows from being indexed past its end; the heading row
// 0 and a row of -1 are both refused.
bool CProgramDlg::IsPresetRow(int row) const
{
    // The grid has a heading row and one row per stored preset.
    return row >= 1 && row <= kPresetSlots && row < m_pGrid->GetRowCount();
}

void CProgramDlg::RequestLoad(const CCellRef& cell)
{
    // The cell is stored even when its row is refused, so the last request is always remembered.
    m_cellLoad = cell;
    if (IsPresetRow(cell.row))
        LoadPreset(cell.row);
}

void CProgramDlg::RequestSaveAs(const CCellRef& cell)
{
    m_cellSave = cell;
    if (IsPresetRow(cell.row))
        SaveAsPreset(cell.row);
}

void CProgramDlg::RequestDelete(const CCellRef& cell)
{
    m_cellDelete = cell;
    if (IsPresetRow(cell.row))
        DeletePreset(cell.row);
}

int CProgramDlg::Prompt(const QString& en, const QString& cn, unsigned type)
{
    // Without an owner a Yes/No question is answered No and any other box OK, so deletes are
    // refused and messages skipped.
    if (!m_pView)
        return type == kMbYesNo ? IDNO : IDOK;
    return m_pView->MessageBox(Tr(en, cn), type, g_bChinese ? -2 : -3);
}

void CProgramDlg::LoadPreset(int preset)
{
    // m_nPreset changes only when the recall is actually sent.
    if (!m_pView || m_pView->UnitGone() || !g_bOnline)
        return;
    // The recall batch itself gives the current setting the stored preset's
    // name, after it has remembered the setting for a link that fails.
    m_nPreset = preset;
    m_pView->DownloadPreset(preset, 1);
}

void CProgramDlg::SaveAsPreset(int preset)
{
    // Without an owner the name can still be entered and stored locally; only the unit-gone check
    // needs m_pView.
    if (m_pView && m_pView->UnitGone())
        return;
    // Owned by this dialog so that it opens over it, also where no window
    // manager places it.
    CSaveDlg dlg(this);
    // The name dialog opens prefilled with this preset's stored name; Cancel leaves m_strName and
    // m_nPreset unchanged.
    dlg.m_nPreset = preset;
    if (dlg.DoModal() != IDOK)
        return;
    m_strName = dlg.m_strName;
    m_nPreset = preset;
    SavePreset();
}

bool CProgramDlg::IsStorableName(const QString& name)
{
    // Checks UTF-16 code units, so any character outside 0x20..0x7E fails: "Vocal 1" passes, a
    // name with Chinese characters or "é" does not; an empty name passes here and is refused
    // earlier by SavePreset.
    for (const QChar c : name)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    return true;
}

void CProgramDlg::SavePreset()
{
    const int preset = m_nPreset;
    // Checks run in a fixed order (range, empty, all spaces, printable, conversion, unit gone,
    // duplicate) and each refusal leaves the stored name and the grid unchanged.
    if (preset < 1 || preset > kPresetSlots)
        return;
    if (m_strName.isEmpty()) {
        Prompt("The machine preset name can not be empty!", "机器预置场景名不能为空!", kMbOk);
        return;
    }
    if (IsBlank(m_strName)) {
        Prompt("The machine preset name can not be all spaces!", "机器预置场景名不能全为空格!", kMbOk);
        return;
    }
    if (!IsStorableName(m_strName)) {
        Prompt("The machine preset name can only hold letters, digits and symbols!",
               "机器预置场景名只能包含字母、数字和符号!", kMbOk);
        return;
    }
    // Zero-initialised so bytes past the converted name stay zero in the stored field.
    char field[kImageNameSize] = {};
    if (!CStringToFixed(field, int(kImageNameSize), m_strName))
        return; // refused with its own message
    // A store refused for a unit gone leaves the grid and the name as they were.
    if (m_pView && m_pView->UnitGone())
        return;
    std::unique_lock lock(g_csSend);
    // Duplicate check and store run under the same hold, so no other writer changes the names in
    // between; names agreeing in their first 13 bytes count as the same.
    if (NameExists(preset - 1, field, 1, kNameCompareBytes)) {
        // Released before the modal message box so the lock is not held while the user reads it.
        lock.unlock();
        Prompt("Have been the same machine preset name!", "已有相同的机器预置场景名!", kMbOk);
        return;
    }
    // The name, its display and the queued upload go together under one
    // hold: a scheduler run in between would send the name as edited
    // ("Custom") and leave no preset current. The upload sends the current
    // name and number itself.
    StoreName(preset, field, true);
    m_pGrid->SetItemText(preset, 1, m_strName);
    m_pGrid->Invalidate();
    // Without an owner the name is stored and shown locally, but nothing is sent.
    if (!m_pView)
        return;
    // Online, the lock stays held through both owner calls and is released when it leaves scope at
    // the end of the method.
    if (!g_bOnline)
        lock.unlock(); // nothing is sent; the upload only says there is no link
    // Flag 0 only shows the name; the upload with flag 1 sends the current name and number itself.
    m_pView->ShowPresetName(0);
    m_pView->UploadPreset(preset, 1);
}

void CProgramDlg::DeletePreset(int preset)
{
    const QString n = QString::number(preset);
    // Any answer other than Yes, including the No given without an owner, keeps the preset.
    if (Prompt("Are you delete No." + n + " preset?", "是否删除第" + n + "组场景?", kMbYesNo) != IDYES) {
        // The grid emptied the cell on the Delete key: show the name kept.
        m_pGrid->SetItemText(preset, 1, StoredName(preset));
        m_pGrid->Invalidate();
        return;
    }
    // A refused delete restores the stored name in the cell the grid may already have emptied.
    if (!m_pView || m_pView->UnitGone() || !g_bOnline) {
        m_pGrid->SetItemText(preset, 1, StoredName(preset));
        m_pGrid->Invalidate();
        return;
    }
    m_nPreset = preset;
    m_strName.clear();
    // The zeroed field replaces only the stored preset's name; the current setting's name is left
    // as it is.
    char field[kImageNameSize] = {};
    StoreName(preset, field, false);
    m_pGrid->SetItemText(preset, 1, QString());
    m_pGrid->Invalidate();
    // Deleting the current preset goes through the owner so the current number is cleared too; any
    // other preset only gets a name write for its number queued.
    if (preset == g_byCurPreset)
        m_pView->DeleteCurrentPreset(preset);
    else
        m_pView->SendCommand(SYS_ITEM_NAME, preset);
}
