// The input page's source half: main source, AUX layout, second source, way
// mode, the source-mode flag and the EQ-wide commands.
#include <QAction>

#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/Music_InData.h"
#include "model/PresetImage.h"
#include "model/RecordCommon.h"
#include "pages/PageHost.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/InputSourcePort.h"
#include "platform/MessageBoxTypes.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {

// Index of the off source, one past the six source buttons. It is the upper bound for source and
// second-source indices and the fallback for values outside that range.
constexpr int kSourceOff = 6;
// Value written to g_SysInput.secondSource when the second source is the off choice or is cleared
// by the route rule.
constexpr uint8_t kNoSecondSource = 255;

} // namespace

// Sets every language-dependent face, then refreshes the source faces, second-source button, GEQ
// label, source plate and connector panel so all of them follow g_bChinese.
void CInPutDlg::UpdateLanguage()
{
    const bool cn = g_bChinese != 0;
    if (cn) {
        m_btnResetAll.SetBitmaps(7004, 7003, 7003, 7004, 7003, 7003);
        m_btnResetAll.SetDisabledBitmaps(7012, 7013);
        m_btnBypassAll.SetBitmaps(7000, 7005, 7005, 7002, 7001, 7001);
        m_btnBypassAll.SetDisabledBitmaps(7010, 7011);
        m_btnEqMode.SetBitmaps(744, 747, 747, 746, 745, 745);
        m_btnEqMode.SetDisabledBitmaps(753, 755);
    } else {
        m_btnResetAll.SetBitmaps(359, 360, 360, 359, 360, 360);
        m_btnResetAll.SetDisabledBitmaps(7022, 7023);
        m_btnBypassAll.SetBitmaps(8820, 8821, 8821, 8822, 8823, 8823);
        m_btnBypassAll.SetDisabledBitmaps(7020, 7021);
        m_btnEqMode.SetBitmaps(740, 743, 743, 742, 741, 741);
        m_btnEqMode.SetDisabledBitmaps(749, 751);
    }
    for (int k = 0; k < 3; ++k) {
        // Each AUX button uses three consecutive bitmaps, 3*k past the family's first. English AUX
        // button 2 starts at 679 + 6 = 685 and uses 685, 686 and 687.
        const int base = (cn ? 4420 : 679) + 3 * k;
        m_btnAux[k].SetBitmaps(base, base + 1, base + 2, base + 2, base + 2, base + 2);
    }
    for (int k = 0; k < 2; ++k) {
        const int base = (cn ? 3140 : 3150) + 3 * k;
        CBitButton& b = k == 0 ? m_btnOneWay : m_btnTwoWay;
        b.SetBitmaps(base, base + 1, base + 2, base + 2, base + 2, base + 2);
    }
    ApplySourceFaces();
    UpdateSecondSourceButton();
    m_btnGeqLabel.SetCheck(cn ? 1 : 0);
    RefreshSource();
    m_dlgInMode.ResetButtons();
}

// Source buttons: checked faces show the source-mode flag.
void CInPutDlg::ApplySourceFaces()
{
    const bool cn = g_bChinese != 0;
    const bool mode = SysLevelNow().modeFlag != 0;
    for (int s = 0; s < 6; ++s) {
        const int normal = (cn ? 8130 : 8100) + s, hover = (cn ? 8140 : 8110) + s, pressed = (cn ? 8150 : 8120) + s;
        // While the source-mode flag is set, the checked states use their own bitmap set;
        // otherwise the checked face is the pressed one.
        const int checked = mode ? (cn ? 8200 : 8210) + s : pressed;
        m_btnSource[s].SetBitmaps(normal, hover, pressed, checked, checked, checked);
    }
}

void CInPutDlg::UpdateSecondSourceButton()
{
    // Any second source outside 0..kSourceOff shows the off face, so a value of -1 draws face 6.
    const int c = g_SourceMatrix.nCurSecond < 0 || g_SourceMatrix.nCurSecond > kSourceOff ? kSourceOff
                                                                                          : g_SourceMatrix.nCurSecond;
    if (g_bChinese)
        m_btnSecondSource.SetBitmaps(3100 + c, 3110 + c, 3110 + c);
    else
        m_btnSecondSource.SetBitmaps(3120 + c, 3130 + c, 3130 + c);
    // Only way modes 0 and 1 check a button, and neither button is unchecked here. Callers that
    // change the mode clear the other button themselves.
    const int wayMode = SysInputNow().wayMode;
    if (wayMode == 0)
        m_btnOneWay.SetCheck(1);
    else if (wayMode == 1)
        m_btnTwoWay.SetCheck(1);
}

// Places the source buttons for the device's page layout. Layouts 2 and 3 show source 0, and
// layouts 1 and 3 show source 2. The connector panel shows the digital and Bluetooth connectors to
// match.
void CInPutDlg::ApplyPageLayout()
{
    const int layout = SysInputNow().pageLayout;
    const bool digital = layout == 2 || layout == 3;
    const bool bluetooth = layout == 1 || layout == 3;
    // Slot k is the place of source button k; missing sources close up.
    int slot = 0;
    for (int s = 0; s < 6; ++s) {
        const bool shown = (s != 0 || digital) && (s != 2 || bluetooth);
        if (!shown) {
            m_btnSource[s].ShowWindow(SW_HIDE);
            continue;
        }
        if (layout == 2 && s == 3)
            slot = 2;
        // Layout 3 keeps every button on its own slot, and the other layouts pack the shown
        // buttons to the left. With layout 0, sources 1, 3, 4 and 5 land on slots 0 to 3.
        m_btnSource[s].move(m_rcSourceSlot[layout == 3 ? s : slot].topLeft());
        m_btnSource[s].ShowWindow(SW_SHOW);
        ++slot;
    }
    m_dlgInMode.ShowBluetoothConnector(bluetooth ? SW_SHOW : SW_HIDE);
    m_dlgInMode.ShowDigitalConnector(digital ? SW_SHOW : SW_HIDE);
}

void CInPutDlg::RefreshSource()
{
    const int source = g_nCurInput;
    // Sources outside 0..6 fall back to the off picture on the plate.
    const int picture = source >= 0 && source <= kSourceOff ? source : kSourceOff;
    const int plate = (g_bChinese ? 459 : 452) + picture;
    m_btnSourcePlate.SetDisabledBitmaps(plate, plate);
    for (CBitButton& b : m_btnAux)
        b.SetCheck(0);
    m_dlgInMode.ShowLayout();
    // The AUX layout hides the source buttons it takes away: layout 1 hides button 5, and layout 2
    // hides buttons 4 and 5. Showing them again is left to the code that changes the layout.
    if (g_nAuxLayout == 0) {
        m_btnAux[0].SetCheck(1);
    } else if (g_nAuxLayout == 1) {
        m_btnSource[5].ShowWindow(SW_HIDE);
        m_btnAux[1].SetCheck(1);
    } else if (g_nAuxLayout == 2) {
        m_btnSource[4].ShowWindow(SW_HIDE);
        m_btnSource[5].ShowWindow(SW_HIDE);
        m_btnAux[2].SetCheck(1);
    }
    m_dlgInMode.CheckCurrentSource();
    // At most one source button ends up checked, and none when the source is the off source 6.
    for (int s = 0; s < 6; ++s)
        m_btnSource[s].SetCheck(s == source);
}

void CInPutDlg::StoreSource(int source, int layout)
{
    // Source and layout go into both the globals and the outgoing input item under g_csSend, so
    // code taking the same lock sees all four change together.
    ModelLock lock(g_csSend);
    g_nCurInput = source;
    g_nAuxLayout = layout;
    g_SysInput.source = uint8_t(source);
    g_SysInput.auxLayout = uint8_t(layout);
}

void CInPutDlg::QueueSysInput()
{
    // Without a host the change stays in the globals only.
    if (m_pHost)
        m_pHost->Link().SendCommand(SYS_ITEM_INPUT, 0);
}

void CInPutDlg::SourceChosen()
{
    if (m_pSourcePort)
        m_pSourcePort->SourceChosenByUser();
}

// Gives the port the flag and source as they were before this action. If the source-mode flag was
// set, it then clears the flag, sends the level item and reapplies editing. ChooseSource and
// SetAuxLayout run this first, even when their choice later changes nothing.
void CInPutDlg::ClearModeFlag()
{
    if (m_pSourcePort)
        m_pSourcePort->SyncLevelPage(SysLevelNow().modeFlag, g_nCurInput);
    if (!SysLevelNow().modeFlag)
        return;
    {
        ModelLock lock(g_csSend);
        g_SysLevel.modeFlag = 0;
    }
    m_btnSecondSource.SetCheck(0);
    if (m_pHost)
        m_pHost->Link().SendCommand(SYS_ITEM_LEVEL, 0);
    ApplyModeFlag();
}

void CInPutDlg::ApplyModeFlag()
{
    // Reloads the current source's record. The off source has no record, which leaves the page
    // locked.
    m_pCurMusic = m_pData ? m_pData->GetMusicData(g_nCurInput) : nullptr;
    m_nEqMode = m_pCurMusic ? m_pCurMusic->GetEqMode() : 0;
    const bool locked = SysLevelNow().modeFlag != 0;
    // The off source has no record to edit either.
    const bool editable = !locked && m_pCurMusic;
    m_btnBypassAll.EnableWindow(editable);
    m_btnEqMode.EnableWindow(editable);
    m_btnResetAll.EnableWindow(editable);
    // Edits exist for all kBands rows, but faders and bypass buttons only take part for the shown
    // rows.
    for (int i = 0; i < kBands; ++i) {
        m_editFreq[i].SetReadOnly(!editable);
        m_editBw[i].SetReadOnly(!editable);
        m_editGain[i].SetReadOnly(!editable);
        if (i < kShownBands) {
            m_fader[i].Enable(editable);
            m_btnBy[i].EnableWindow(editable);
        }
    }
    ApplySourceFaces();
    // A selection cannot stay on a locked page.
    if (locked)
        ClearSelection();
    m_graph.ResetSelection(editable);
    m_graph.EnableGraph(editable);
}

void CInPutDlg::SecondSourceRule()
{
    // When SelectRoutePreset returns true, the second source is left as it set it. Otherwise the
    // second source is cleared to kNoSecondSource and the button redrawn.
    if (SelectRoutePreset(g_SourceMatrix, g_nCurInput, g_nAuxLayout))
        return;
    {
        ModelLock lock(g_csSend);
        g_SysInput.secondSource = kNoSecondSource;
    }
    UpdateSecondSourceButton();
}

void CInPutDlg::ApplySourceSelection(int source, int layout)
{
    (void)source;
    (void)layout;
    // Both arguments are ignored because the rule reads g_nCurInput and g_nAuxLayout. The new
    // source must be stored before this runs.
    SecondSourceRule();
}

void CInPutDlg::OnSourceChanged(const SourceChange& change)
{
    // The device's panel changed only the second source: the bands and a
    // selection among them stay as they are.
    if (change.fromDevice && !change.Changed()) {
        UpdateSecondSourceButton();
        return;
    }
    if (change.ModeCleared())
        m_btnSecondSource.SetCheck(0);
    // The old source's button is unchecked before the page reloads from the new record.
    if (change.Changed() && change.oldSource >= 0 && change.oldSource < 6)
        m_btnSource[change.oldSource].SetCheck(0);
    RefreshFromRecord();
}

void CInPutDlg::OnSourceButton(int source)
{
    ChooseSource(source, false);
}

// Steps run in a fixed order: clear the flag, store the source, apply the second-source rule,
// queue the input item, reload the page, and only then tell the port. A panel pick of the current
// source stores and sends it again. A button click on it stops after the flag is cleared.
void CInPutDlg::ChooseSource(int source, bool fromPanel)
{
    if (source < 0 || source > 5)
        return;
    ClearModeFlag();
    const bool same = source == g_nCurInput;
    if (same && !fromPanel)
        return;
    if (!same && g_nCurInput >= 0 && g_nCurInput < 6)
        m_btnSource[g_nCurInput].SetCheck(0);
    StoreSource(source, g_nAuxLayout);
    ApplySourceSelection(source, g_nAuxLayout);
    QueueSysInput();
    RefreshFromRecord();
    SourceChosen();
}

void CInPutDlg::SetAuxLayout(int layout)
{
    if (layout < 0 || layout > 2)
        return;
    ClearModeFlag();
    if (layout == g_nAuxLayout)
        return;
    // Shows again the buttons the old layout hid, before the new layout hides its own.
    if (g_nAuxLayout == 1) {
        m_btnSource[5].ShowWindow(SW_SHOW);
    } else if (g_nAuxLayout == 2) {
        m_btnSource[4].ShowWindow(SW_SHOW);
        m_btnSource[5].ShowWindow(SW_SHOW);
    }
    for (CBitButton& b : m_btnAux)
        b.SetCheck(0);
    int source = g_nCurInput;
    // Layout 1 removes source 5, and layout 2 removes sources 4 and 5. A current source that would
    // vanish, or the off source 6, moves to source 3: source 5 under layout 2 becomes 3.
    if (layout == 1 && (source == 5 || source == 6))
        source = 3;
    else if (layout == 2 && (source == 4 || source == 5 || source == 6))
        source = 3;
    if (g_nCurInput >= 0 && g_nCurInput < 6)
        m_btnSource[g_nCurInput].SetCheck(0);
    StoreSource(source, layout);
    ApplySourceSelection(source, layout);
    QueueSysInput();
    RefreshFromRecord();
    SourceChosen();
}

// Follows a source change made elsewhere by updating only the globals and the page. Nothing is
// sent, the mode flag stays, and the port is not told. Out-of-range values and the current source
// are ignored.
void CInPutDlg::SwitchToSource(int source)
{
    if (g_nCurInput > kSourceOff || source < 0 || source > kSourceOff || source == g_nCurInput)
        return;
    if (g_nCurInput >= 0 && g_nCurInput < 6)
        m_btnSource[g_nCurInput].SetCheck(0);
    {
        ModelLock lock(g_csSend);
        g_nCurInput = source;
        g_SysInput.source = uint8_t(source);
    }
    RefreshFromRecord();
}

// Catches the page up after the level page changed things. oldFlag and oldSource are the mode flag
// and source from before that change.
void CInPutDlg::OnInputSourceSync(int oldFlag, int oldSource)
{
    if (oldFlag) {
        m_btnSecondSource.SetCheck(0);
        ApplyModeFlag();
    }
    if (oldSource != g_nCurInput) {
        if (oldSource >= 0 && oldSource < 6)
            m_btnSource[oldSource].SetCheck(0);
        RefreshFromRecord();
    }
}

QMenu& CInPutDlg::PrepareSecondSourceMenu()
{
    // Seven entries, one per menu item 174..180; index 6 is the off choice.
    static const char* const kEn[7] = {"S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3", "OFF"};
    static const char* const kCn[7] = {"数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "关闭"};
    const QList<QAction*> items = m_menuSecond.actions();
    for (int i = 0; i < items.size() && i < 7; ++i) {
        items[i]->setText(QString::fromUtf8(g_bChinese ? kCn[i] : kEn[i]));
        // An item stays enabled only while nAvailable allows it for the current main source.
        items[i]->setEnabled(g_SourceMatrix.nAvailable[i] != 0);
    }
    return m_menuSecond;
}

void CInPutDlg::OnSecondSourceButton()
{
    QMenu& menu = PrepareSecondSourceMenu();
    const QPoint at = m_btnSecondSource.mapToGlobal(QPoint(0, m_btnSecondSource.height() + 2));
    // The ModalScope lasts through exec, so the menu runs inside it.
    const platform::ModalScope modal;
    if (QAction* chosen = menu.exec(at)) {
        // Each action's data holds its menu id, and ids outside 174..180 are ignored.
        const int id = chosen->data().toInt();
        if (id >= ID_SECOND_SOURCE_FIRST && id <= ID_SECOND_SOURCE_LAST)
            SetSecondSource(id - ID_SECOND_SOURCE_FIRST);
    }
}

void CInPutDlg::SetSecondSource(int second)
{
    if (second < 0 || second > kSourceOff || second == g_SourceMatrix.nCurSecond)
        return;
    // A source the current main source does not allow cannot be chosen.
    if (!g_SourceMatrix.nAvailable[second])
        return;
    {
        ModelLock lock(g_csSend);
        g_SourceMatrix.nCurSecond = second;
        // The off choice (6) is sent as kNoSecondSource; every other choice is sent as its index.
        g_SysInput.secondSource = second == kSourceOff ? kNoSecondSource : uint8_t(second);
    }
    UpdateSecondSourceButton();
    QueueSysInput();
}

void CInPutDlg::OnOneWay()
{
    // A click on the mode already set does nothing, so no command is repeated.
    if (SysInputNow().wayMode == 0)
        return;
    m_btnOneWay.SetCheck(1);
    m_btnTwoWay.SetCheck(0);
    {
        ModelLock lock(g_csSend);
        g_SysInput.wayMode = 0;
    }
    QueueSysInput();
}

void CInPutDlg::OnTwoWay()
{
    if (SysInputNow().wayMode == 1)
        return;
    m_btnTwoWay.SetCheck(1);
    m_btnOneWay.SetCheck(0);
    {
        ModelLock lock(g_csSend);
        g_SysInput.wayMode = 1;
    }
    QueueSysInput();
}

int CInPutDlg::AskYesNo(const QString& en, const QString& cn)
{
    return ModelMessageBox(Tr(en, cn), MB_YESNO, g_bChinese ? kCaptionPromptCn : kCaptionPromptEn);
}

void CInPutDlg::OnEqMode()
{
    if (!m_pCurMusic)
        return;
    // wanted is 1 for GEQ and 0 for PEQ, the opposite of the button's current check. The button
    // only changes after a yes.
    const int wanted = m_btnEqMode.GetCheck() ? 0 : 1;
    const int answer = wanted ? AskYesNo(QStringLiteral("Whether the PEQ Mode convert to GEQ Mode?"),
                                         QStringLiteral("是否把参量均衡模式转换为图示均衡模式?"))
                              : AskYesNo(QStringLiteral("Whether the GEQ Mode convert to PEQ Mode?"),
                                         QStringLiteral("是否把图示均衡模式转换为参量均衡模式?"));
    if (answer != IDYES)
        return;
    m_btnEqMode.SetCheck(wanted);
    // The page layout, the record's mode and the device EQ are all switched before the page
    // reloads from the record.
    ApplyEqModeLayout(wanted);
    m_pCurMusic->SetEqMode(wanted);
    if (m_pHost)
        m_pHost->Link().ResetInputEq(g_nCurInput);
    RefreshFromRecord();
    m_graph.Redraw(-1);
}

void CInPutDlg::OnBypassAll()
{
    if (!m_pCurMusic)
        return;
    ClearSelection();
    m_graph.Redraw(-1);
    // wanted is 1 to bypass every band and 0 to restore them, the opposite of the button's current
    // check.
    const int wanted = m_btnBypassAll.GetCheck() ? 0 : 1;
    m_pCurMusic->SetEqBypass(wanted);
    if (!wanted && m_pCurMusic->CalcAllBypass()) {
        // Every band was off before: nothing to restore.
        m_pCurMusic->SetEqBypass(1);
        m_btnBypassAll.SetCheck(1);
        return;
    }
    // m_bAllBypass now tells whether every band is off after the change, and it picks the question
    // asked. A no reverts both the record and the button.
    m_bAllBypass = m_pCurMusic->CalcAllBypass();
    const int answer = m_bAllBypass ? AskYesNo(QStringLiteral("Whether ByPass All EQ?"), QStringLiteral("是否直通所有均衡?"))
                                    : AskYesNo(QStringLiteral("Whether Restore All EQ?"), QStringLiteral("是否恢复所有均衡?"));
    if (answer != IDYES) {
        m_pCurMusic->SetEqBypass(m_bAllBypass ? 0 : 1);
        m_bAllBypass = m_bAllBypass ? 0 : 1;
        m_btnBypassAll.SetCheck(m_bAllBypass);
        return;
    }
    // Shows each band's new state until the record returns no filter. On a restore, the gain spins
    // and faders also take back the filters' gain codes.
    for (int i = 0; i < kBands; ++i) {
        CFilter* f = m_pCurMusic->GetFilter(i);
        if (!f)
            break;
        if (!m_bAllBypass) {
            m_spinGain[i].SetPos(f->GetGainCode());
            m_fader[i].SetPos(f->GetGainCode());
        }
        ShowBandState(f->IsOff(), i);
    }
    // The whole channel is sent once, after every band is updated.
    if (m_pHost)
        m_pHost->Link().SendInputChannel(g_nCurInput);
    m_btnBypassAll.SetCheck(m_bAllBypass);
    m_graph.Redraw(-1);
}

void CInPutDlg::OnResetAll()
{
    if (!m_pCurMusic)
        return;
    // Only a yes resets: the device reset comes first, then the page reloads.
    if (AskYesNo(QStringLiteral("Whether the reset All EQ?"), QStringLiteral("是否重置所有均衡?")) != IDYES)
        return;
    if (m_pHost)
        m_pHost->Link().ResetInputEq(g_nCurInput);
    RefreshFromRecord();
}

// Redraws the source area after a full reload. The way buttons follow wayMode (nonzero checks
// two-way), the page layout is applied, buttons hidden by the AUX layout are shown again, and the
// current source's button is unchecked.
void CInPutDlg::RefreshAll()
{
    UpdateSecondSourceButton();
    m_btnOneWay.SetCheck(0);
    m_btnTwoWay.SetCheck(0);
    (SysInputNow().wayMode ? m_btnTwoWay : m_btnOneWay).SetCheck(1);
    ApplyPageLayout();
    if (g_nAuxLayout == 1) {
        m_btnSource[5].ShowWindow(SW_SHOW);
    } else if (g_nAuxLayout == 2) {
        m_btnSource[4].ShowWindow(SW_SHOW);
        m_btnSource[5].ShowWindow(SW_SHOW);
    }
    if (g_nCurInput >= 0 && g_nCurInput < 6)
        m_btnSource[g_nCurInput].SetCheck(0);
    UpdateSecondSourceButton();
}

void CInPutDlg::SetLayoutAndSource(int layout, int source)
{
    // Both values are checked before anything changes. Unlike ChooseSource, this accepts the off
    // source 6.
    if (layout < 0 || layout > 2 || source < 0 || source > kSourceOff)
        return;
    if (g_nAuxLayout == 2)
        m_btnSource[5].ShowWindow(SW_SHOW);
    if (g_nCurInput >= 0 && g_nCurInput < 6)
        m_btnSource[g_nCurInput].SetCheck(0);
    // Stores and sends the choice without clearing the mode flag, applying the second-source rule
    // or telling the port.
    StoreSource(source, layout);
    QueueSysInput();
    RefreshFromRecord();
}
