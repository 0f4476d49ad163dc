// The view's pages, panels and strips: creating and placing them, the
// messages they send the view, and refreshing them from the records.
#include <algorithm>

#include <QMenu>

#include "app/HMX270View.h"
#include "app/ViewSourcePort.h"
#include "app/DisplayDlg.h"
#include "controls/BitmapSlider.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/SendDataQueue.h"
#include "model/SpeakerRoles.h"
#include "pages/input/Adv_Seting.h"
#include "pages/input/GainDlg.h"
#include "pages/input/InPutDlg.h"
#include "pages/input/InputSourcePort.h"
#include "pages/input/MixInPutCom.h"
#include "pages/input/RouteMixCom.h"
#include "pages/input/SourceController.h"
#include "pages/output/DelayDlg.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "pages/output/OutputDlg.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/UserMessages.h"
#include "presets/LockedPageDlg.h"
#include "widgets/BitButton.h"
#include "widgets/EnTabCtrl.h"

using namespace platform;


CHMX270View::~CHMX270View()
{
    // Nothing may post to a view that is going away.
    if (g_pMsgWnd == this)
        g_pMsgWnd = nullptr;
    if (g_pMainView == this)
        g_pMainView = nullptr;
    if (g_pLockDataDlg == m_traceDlg)
        g_pLockDataDlg = nullptr;
    if (g_pDisplayDlg == m_displayDlg) {
        g_pDisplayDlg = nullptr;
        g_pProgressBar = nullptr;
    }
}

// Posts WM_INPUT_SOURCE_SYNC rather than calling the level page, so the page handles it after the
// current handler returns; with no level page the sync is dropped.
void CViewSourcePort::SyncLevelPage(int modeFlag, int oldSource)
{
    if (CLevel_Delay_Dlg* level = m_view.LevelPage())
        level->PostMessage(WM_INPUT_SOURCE_SYNC, WPARAM(modeFlag), LPARAM(oldSource));
}

// Each source the user picks bumps the global counter by one.
void CViewSourcePort::SourceChosenByUser() { ++g_nSourceChangeSeq; }

// Every page is a child of the page frame, sized to its whole area and created hidden; ShowPage
// and ShowOutputOrMixPage later choose which one shows.
void CHMX270View::CreatePages()
{
    const QRect area = m_pageFrame->rect();
    auto place = [&area](Dialog* page) {
        page->MoveWindow(area);
        page->ShowWindow(SW_HIDE);
    };
    m_inPage = new CInPutDlg;
    m_inPage->SetHost(this);
    m_inPage->Create(m_pageFrame);
    m_inPage->SetSourceRecords(m_pData);
    // The view owns the source port through a unique_ptr, so the pointer handed to the input page
    // stays valid for the view's lifetime.
    m_sourcePort = std::make_unique<CViewSourcePort>(*this);
    m_inPage->SetSourcePort(m_sourcePort.get());
    place(m_inPage);

    // The output page does not go through place: its own ShowPage(false) hides it, and it gets its
    // data pointer before it is laid out and refreshed.
    m_outPage = new COutputDlg(this);
    m_outPage->Create(m_pageFrame);
    m_outPage->AttachGraph(m_pData);
    m_outPage->m_pData = m_pData;
    m_outPage->MoveWindow(area);
    m_outPage->ShowPage(false);
    m_outPage->RelayoutRoleMap();
    m_outPage->Refresh();

    m_lockPage = new CLockedPageDlg;
    m_lockPage->Create(m_pageFrame);
    place(m_lockPage);

    m_levelPage = new CLevel_Delay_Dlg;
    m_levelPage->SetView(this);
    m_levelPage->SetDataRoot(m_pData);
    m_levelPage->Create(m_pageFrame);
    place(m_levelPage);

    m_mixPage = new CMixInPutCom;
    m_mixPage->SetView(this);
    m_mixPage->SetDataRoot(m_pData);
    m_mixPage->InitPage(m_pageFrame);
    place(m_mixPage);
}

// Strips are built for all kMaxOutputs outputs whatever the device reports; LayoutStrips hides
// those past g_nOutChannels, so a later output-count change needs no new strips.
void CHMX270View::CreatePanelsAndStrips()
{
    m_gainPanel = new CGainDlg(this);
    m_gainPanel->SetBackBitmap(818);
    m_gainPanel->Create(this);
    m_gainPanel->SetHost(this);
    m_gainPanel->SetDataRoot(m_pData);
    m_gainPanel->SetSliderBitmaps(357);
    m_gainPanel->SetThumbBitmaps(358, 282);
    m_gainPanel->SetSliderRange(0, 75);
    m_gainPanel->MoveWindow(10, 479, 84, 236);
    m_gainPanel->ShowWindow(SW_SHOW);
    m_gainPanel->SetVolume(SysLevelNow().wMasterVolume);

    m_delayPanel = new CDelayDlg(this);
    m_delayPanel->Create(this);
    m_delayPanel->MoveWindow(112, 481, 89, 240);
    m_delayPanel->ShowWindow(SW_SHOW);
    // RefreshButtons takes the unit tests in the order 0, 2, 1; every call in this file passes
    // them that way.
    m_delayPanel->RefreshButtons(g_nDelayUnit == 0, g_nDelayUnit == 2, g_nDelayUnit == 1);

    for (int i = 0; i < kMaxOutputs; ++i) {
        auto* strip = new COutRoute_Dlg(this);
        strip->m_nChannel = i;
        // A strip gets no record when the view has no data root.
        strip->m_pOutData = m_pData ? m_pData->GetOutData(i) : nullptr;
        strip->SetHost(this);
        strip->Create(this);
        strip->m_btnSelect.SetBitmaps(400 + i, 420 + i, 410 + i, 410 + i, 420 + i, 400 + i);
        strip->SetSelected(0);
        m_strips[i] = strip;
    }
    // Strips are placed first, then only the current output's strip is marked, then every control
    // reads the records.
    LayoutStrips();
    if (COutRoute_Dlg* cur = Strip(g_nCurOutput))
        cur->SetSelected(1);
    RefreshAllControls();
}

// Places each visible strip at a fixed pixel position: six-output devices use a 179-pixel pitch
// from x 225, others 134 from x 205, so strip 2 sits at x 583 or 473.
void CHMX270View::LayoutStrips()
{
    const bool six = IsSixOutputs();
    for (int i = 0; i < kMaxOutputs; ++i) {
        COutRoute_Dlg* strip = m_strips[i];
        if (!strip)
            continue;
        // Strips past the device's output count stay hidden.
        if (i >= g_nOutChannels) {
            strip->ShowWindow(SW_HIDE);
            continue;
        }
        strip->MoveWindow(six ? i * 179 + 225 : i * 134 + 205, 479, 129, 240);
        strip->ShowWindow(SW_SHOW);
    }
    if (m_mixPage)
        m_mixPage->LayoutStrips();
}

// Runs after the device's output count changes: re-lays the strips and the mix page, limits the
// graph's overlay toggles, and moves the current output into range.
void CHMX270View::OnOutputCount()
{
    LayoutStrips();
    // The overlay toggles of outputs 7 and 8 stand only for an eight-output device.
    if (m_outPage)
        m_outPage->m_curveLine.ShowToggles(IsSixOutputs() ? 6 : kMaxOutputs);
    // A device with fewer outputs than the current one's index: output 1
    // becomes current, so page edits go to an output the device has.
    if (g_nCurOutput < 0 || g_nCurOutput >= g_nOutChannels) {
        // Every strip is cleared here because the old current index may lie past the count the
        // selection handler walks.
        for (COutRoute_Dlg* strip : m_strips)
            if (strip)
                strip->SetSelected(0);
        g_nCurOutput = 0;
        // Selects output 1 (index 0) through WM_SELECT_OUTPUT, whose handler marks its strip and
        // link group and refreshes the output page.
        SendMessage(WM_SELECT_OUTPUT, 0, 0);
    }
    // The second action of the settings popup is taken as the password item; value(1) yields null
    // when the menu has fewer actions.
    if (QAction* password = m_menuSystem ? m_menuSystem->actions().value(1) : nullptr)
        password->setEnabled(!g_bOldDevice);
    update();
}

void CHMX270View::ShowOutputOrMixPage(bool locked)
{
    // The cover page replaces the output and mix pages while the data is
    // locked; otherwise the delay panel's switch chooses between them.
    if (!m_lockPage || !m_mixPage)
        return;
    // Locked data is covered whatever page was up: the level page, which
    // shows every output, goes down as ShowPage takes a page down.
    if (locked && g_nCurPage != 1)
        ShowPage(1, true);
    // With no delay panel the mix switch counts as off, so unlocked data shows the output page.
    const bool mix = m_delayPanel && m_delayPanel->m_btnMixer.GetCheck();
    // Locked shows only the cover page; unlocked shows the mix page when the switch is on, else
    // the output page.
    m_lockPage->ShowWindow(locked ? SW_SHOW : SW_HIDE);
    if (locked)
        m_lockPage->raise();
    m_mixPage->ShowWindow(!locked && mix ? SW_SHOW : SW_HIDE);
    if (m_outPage)
        m_outPage->ShowPage(!locked && !mix);
}

// The argument is unused; the lock state is read from the data-lock button's check.
void CHMX270View::OnDelayPanelToggle(int)
{
    // The switch brings up the output or the mix page from whatever page is
    // current: the level page goes down first, as ShowPage takes it down.
    if (g_nCurPage != 1)
        ShowPage(1, true);
    ShowOutputOrMixPage(m_btnDataLock->GetCheck() != 0);
    update();
}

// Redraws every page, panel and strip from the records and globals; roles are classified first
// because the role map's layout and the refreshes read them.
void CHMX270View::RefreshAllControls()
{
    ClassifyChannelRoles();
    if (m_outPage) {
        // Roles may have arrived with the data: the map is laid out afresh,
        // which also shows the delay-link switches as the new roles say.
        m_outPage->RelayoutRoleMap();
        m_outPage->Refresh();
    }
    if (m_mixPage)
        m_mixPage->RefreshStrips();
    if (m_levelPage)
        m_levelPage->RefreshFromRecords();
    if (m_inPage) {
        m_inPage->RefreshAll();
        // RefreshAll unmarks the current source's button; this marks it again
        // and shows the current input's bands.
        m_inPage->RefreshFromRecord();
    }
    MasterValuesChanged();
    ApplyDelayUnit();
    // Each visible strip's own selection is applied again so the output page's slot checks match
    // it.
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        ShowOutputValues(i);
        if (m_strips[i])
            SetStripSelected(i, m_strips[i]->IsSelected());
    }
    update();
}

void CHMX270View::ShowOutputValues(int i)
{
    CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr;
    // Out-of-range outputs and a missing record leave every control untouched.
    if (!out || i < 0 || i >= g_nOutChannels || i >= kMaxOutputs)
        return;
    if (COutRoute_Dlg* strip = m_strips[i]) {
        strip->SetLevel(out->GetGain());
        strip->SetDelayValue(out->GetDelay());
        strip->SetOnState(out->GetOn());
        strip->SetPolarityState(out->GetPolarity());
        // Switch k shows mix level k, byte k - 1 of the mix row.
        for (int k = 1; k <= COutRoute_Dlg::kMixSwitches; ++k)
            strip->SetMixOn(k, uint8_t(out->GetMixLevel(k - 1)) != 0);
    }
    if (m_levelPage)
        m_levelPage->ShowOutputValues(i);
    if (m_outPage)
        m_outPage->ShowOutputValues(i);
    if (CRouteMixCom* mix = m_mixPage ? m_mixPage->Strip(i) : nullptr)
        mix->ShowValues();
}

// Example: mask 0b0001 with outputs 0 and 3 both in group 2 gives all = 0b1001, so both are
// redrawn; group 0 means unlinked and adds nothing.
void CHMX270View::OutputValuesChanged(unsigned mask)
{
    // A record's setter copies to its link group, so the partners changed too.
    unsigned all = mask;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
        if ((mask >> i) & 1u)
            for (int k = 0; k < g_nOutChannels && k < kMaxOutputs; ++k)
                if (g_nLinkGroup[i] != 0 && g_nLinkGroup[k] == g_nLinkGroup[i])
                    all |= 1u << k;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
        if ((all >> i) & 1u)
            ShowOutputValues(i);
    // The pair fader shows the lower level of the last two outputs.
    const int n = g_nOutChannels;
    // With 8 outputs, 3u << 6 tests outputs 6 and 7; the pair fader is only set when either
    // changed.
    if (m_gainPanel && m_gainPanel->IsPairMode() && n >= 2 && (all & (3u << (n - 2))) && m_pData) {
        CKTV_OutData* a = m_pData->GetOutData(n - 1);
        CKTV_OutData* b = m_pData->GetOutData(n - 2);
        if (a && b)
            m_gainPanel->SetPairValue(std::min(a->GetGain(), b->GetGain()));
    }
}

// Copies the master values under g_csSend, then updates the controls outside the lock; the mute
// check is on exactly when the master is off.
void CHMX270View::MasterValuesChanged()
{
    int volume, on;
    {
        std::lock_guard lock(g_csSend);
        volume = g_wMasterVolume;
        on = g_byMasterOn;
    }
    if (m_gainPanel) {
        m_gainPanel->SetVolume(volume);
        m_gainPanel->SetMuteCheck(on == 0);
    }
    if (m_levelPage)
        m_levelPage->ShowMasterValues();
}

// Marks the current output and every output sharing its nonzero link group, and clears the rest.
void CHMX270View::CurrentOutputChanged()
{
    const int cur = g_nCurOutput;
    const int group = (cur >= 0 && cur < kMaxOutputs) ? g_nLinkGroup[cur] : 0;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        SetStripSelected(i, i == cur || (group != 0 && g_nLinkGroup[i] == group));
        if (m_strips[i])
            m_strips[i]->update(); // the current output's strip is framed
    }
    update();
}

void CHMX270View::ApplyDelayUnit()
{
    const int unit = g_nDelayUnit;
    // Every strip takes the unit, hidden ones included, so a strip shown later already uses it.
    for (int i = 0; i < kMaxOutputs; ++i)
        if (m_strips[i])
            m_strips[i]->SetDelayUnit(unit);
    if (m_levelPage)
        m_levelPage->ApplyDelayUnit();
    if (m_outPage)
        m_outPage->SetDelayUnit(unit);
    if (m_delayPanel)
        m_delayPanel->RefreshButtons(unit == 0, unit == 2, unit == 1);
}

// Rebuilds m_groups from g_nLinkGroup: group g in 1..kLinkGroupSlots uses slot g - 1; e.g. outputs
// 1 and 3 in group 2 give slot 1 a count of 2 and mask 0b1010.
void CHMX270View::RefreshStrips()
{
    for (COutRoute_Dlg* strip : m_strips)
        if (strip)
            strip->SetSelected(0);
    const int cur = g_nCurOutput;
    const int curGroup = (cur >= 0 && cur < kMaxOutputs) ? g_nLinkGroup[cur] : 0;
    m_groups.Clear();
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        const int group = g_nLinkGroup[i];
        if (group > 0 && group <= kLinkGroupSlots) {
            const int slot = group - 1;
            m_groups.m_nGroupInUse[slot] = 1;
            ++m_groups.m_nGroupCount[slot];
            m_groups.m_nGroupMask[slot] |= 1 << i;
            m_groups.m_OutGroupRef[i] = {0, slot};
        }
        if (COutRoute_Dlg* strip = m_strips[i]) {
            SetStripSelected(i, i == cur || (curGroup != 0 && group == curGroup));
            // A strip's link button is checked for any nonzero group, even one outside the slot
            // range that m_groups skips.
            strip->m_btnLink.SetCheck(group != 0);
            strip->UpdateLinkFaces();
        }
    }
    // g_bLinkGroupStarted follows the current output's link button.
    if (COutRoute_Dlg* strip = Strip(cur))
        g_bLinkGroupStarted = strip->IsLinkChecked();
}

void CHMX270View::RefreshInputBands()
{
    if (m_inPage)
        m_inPage->RefreshFromRecord();
}

void CHMX270View::RefreshInputPage()
{
    if (g_nCurPage == 0 && m_inPage)
        m_inPage->UpdateSecondSourceButton();
}

void CHMX270View::LinkStateChanged()
{
    if (m_levelPage)
        m_levelPage->ShowLinkSymbol();
}

// Does nothing for group 0 or an output without a strip.
void CHMX270View::SyncLinkedStrips(int output, int groupKey)
{
    if (groupKey == 0 || !Strip(output))
        return;
    // The whole group ends selected when any member already is, else all are cleared.
    bool anySelected = false;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
        if (g_nLinkGroup[i] == groupKey && m_strips[i])
            anySelected |= m_strips[i]->IsSelected() != 0;
    CKTV_OutData* source = m_pData ? m_pData->GetOutData(output) : nullptr;
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        if (g_nLinkGroup[i] != groupKey || !m_strips[i])
            continue;
        SetStripSelected(i, anySelected ? 1 : 0);
        // The other members' faders show the given output's gain; the given output's own strip
        // keeps its level.
        if (i != output && source)
            m_strips[i]->SetLevel(source->GetGain());
    }
}

void CHMX270View::SetStripLevel(int output, int gain)
{
    if (COutRoute_Dlg* s = Strip(output))
        s->SetLevel(gain);
}

void CHMX270View::SetStripSelected(int output, int selected)
{
    // A role slot on the output page is checked exactly when its strip is selected.
    if (COutRoute_Dlg* s = Strip(output))
        s->SetSelected(selected);
    if (m_outPage)
        m_outPage->SetSlotCheck(output, selected);
}

void CHMX270View::SetStripOnState(int output, int on)
{
    if (COutRoute_Dlg* s = Strip(output))
        s->SetOnState(on);
}

int CHMX270View::StripLevel(int output) const
{
    const COutRoute_Dlg* s = Strip(output);
    // -1 means the output has no strip.
    return s ? s->LevelPos() : -1;
}

void CHMX270View::SetPairLevel(int code)
{
    if (m_gainPanel)
        m_gainPanel->SetPairValue(code);
}

// Status reports are ignored while no device is connected.
void CHMX270View::OnDeviceStatus(uint32_t stamp, int count)
{
    if (!IsConnected())
        return;
    if (m_levelPage && m_levelPage->isVisible())
        m_levelPage->UpdateLevelMeters();
    // The transfer thread may be writing the next report meanwhile.
    int source = 0, secondSource = 0;
    {
        std::lock_guard lock(g_csSend);
        source = g_nDevStatus[14];
        secondSource = g_nDevStatus[15];
    }
    // Only a full 16-entry report reaches the source controller, and the advanced dialog's input
    // button updates only when the controller returns true.
    if (count == 16 && CSourceController::Instance().OnDeviceSource(stamp, source, secondSource) && g_pAdvDlg)
        g_pAdvDlg->UpdateInputButton();
    // The output page shows the program's source: a dropped report's is stale.
    if (m_outPage)
        m_outPage->ShowInputSource(g_nCurInput);
}

void CHMX270View::ApplyStripLanguage()
{
    for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i) {
        COutRoute_Dlg* strip = m_strips[i];
        if (!strip)
            continue;
        strip->UpdateLinkFaces();
        if (CKTV_OutData* out = m_pData ? m_pData->GetOutData(i) : nullptr)
            strip->SetPolarityState(out->GetPolarity());
        strip->m_editLevel.RefreshLanguage(); // a muted level reads "OFF" / "关闭"
        strip->update();
    }
    if (m_gainPanel) {
        // The gain panel's background image follows the language.
        m_gainPanel->SetBackBitmap(g_bChinese ? 818 : 854);
        m_gainPanel->UpdateLanguage();
        m_gainPanel->m_editMaster.RefreshLanguage();
        m_gainPanel->m_editPair.RefreshLanguage();
    }
    if (m_delayPanel)
        m_delayPanel->RefreshButtons(g_nDelayUnit == 0, g_nDelayUnit == 2, g_nDelayUnit == 1);
    if (m_outPage)
        m_outPage->UpdateLanguage();
    if (m_mixPage)
        m_mixPage->UpdateLanguage();
    if (m_levelPage)
        m_levelPage->UpdateLanguage();
    if (m_inPage)
        m_inPage->UpdateLanguage();
}

// Returns true for every message it handles, even when the message is ignored for bad input; false
// lets the caller deal with any other message.
bool CHMX270View::OnPageMessage(const Message& m)
{
    switch (m.msg) {
    case WM_SELECT_OUTPUT: {
        const int ch = int(m.wParam);
        if (ch < 0 || ch >= g_nOutChannels)
            return true;
        auto mark = [this](int output, int on) {
            const int group = (output >= 0 && output < kMaxOutputs) ? g_nLinkGroup[output] : 0;
            for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
                if ((group != 0 && g_nLinkGroup[i] == group) || i == output)
                    SetStripSelected(i, on);
        };
        // The old output and its link group are cleared before the new one and its group are
        // marked, so a shared group ends marked.
        mark(g_nCurOutput, 0);
        g_nCurOutput = ch;
        mark(ch, 1);
        if (m_strips[ch]->IsLinkChecked()) {
            // A chosen linked output is the group a later single Link click joins.
            g_bLinkGroupStarted = 1;
            g_bLinkEditMode = 1;
            g_nLinkSelOutput = ch;
            // g_nLinkGroup holds groups from 1; the selected group is stored zero-based.
            g_nLinkSelGroup = g_nLinkGroup[ch] - 1;
        }
        if (m_outPage)
            m_outPage->RefreshFromChannel();
        update();
        return true;
    }
    case WM_STRIP_LEVEL_CHANGED: {
        const int ch = int(m.wParam);
        CKTV_OutData* out = (m_pData && ch >= 0 && ch < g_nOutChannels) ? m_pData->GetOutData(ch) : nullptr;
        if (!out)
            return true;
        // Only a real change writes the gain, and a changed gain also switches the output on; the
        // redraw runs either way.
        if (out->GetGain() != int(m.lParam)) {
            out->SetGain(int(m.lParam));
            out->SetOn(1);
        }
        // The redraw covers the output's link partners, which the record's setter also changed.
        OutputValuesChanged(1u << ch);
        return true;
    }
    case WM_STRIP_VALUE_CHANGED: {
        const int ch = int(m.wParam);
        CKTV_OutData* out = (m_pData && ch >= 0 && ch < g_nOutChannels) ? m_pData->GetOutData(ch) : nullptr;
        if (!out)
            return true;
        if (out->GetDelay() != int(m.lParam))
            out->SetDelay(int(m.lParam));
        OutputValuesChanged(1u << ch);
        return true;
    }
    case WM_MIX_TOGGLE_FWD: {
        // MixToggleOutput turns wParam into an output index; any index out of range is ignored.
        const int ch = MixToggleOutput(m.wParam);
        if (ch >= 0 && ch < g_nOutChannels && ch < kMaxOutputs)
            OutputValuesChanged(1u << ch);
        return true;
    }
    case WM_MASTER_LEVEL_CHANGED: {
        if (!m_gainPanel)
            return true;
        const int v = m_gainPanel->GetVolume();
        bool changed = false;
        {
            std::lock_guard lock(g_csSend);
            if (v != g_wMasterVolume) {
                changed = true;
                g_wMasterVolume = uint16_t(v);
                // Moving the master fader switches a muted master back on; SetMasterPending runs
                // only when the volume actually changed.
                if (g_byMasterOn == 0)
                    g_byMasterOn = 1;
            }
        }
        if (changed)
            SetMasterPending(1);
        MasterValuesChanged();
        return true;
    }
    case WM_DELAY_UNIT_CHANGED:
        // A unit outside 0..2 is not stored, and the current unit is applied again.
        if (m.lParam >= 0 && m.lParam <= 2) {
            std::lock_guard lock(g_csSend);
            g_nDelayUnit = int(m.lParam);
        }
        ApplyDelayUnit();
        return true;
    // These messages are accepted and consumed with no action.
    case WM_OUTPUT_ROLE_CHANGED:
    case WM_STRIP_TOGGLE_1 + 4:
    case WM_STRIP_TOGGLE_1 + 5: return true;
    default: break;
    }
    // WM_STRIP_TOGGLE_1 to WM_STRIP_TOGGLE_1 + 3 are switches 1 to 4.
    if (m.msg >= WM_STRIP_TOGGLE_1 && m.msg < WM_STRIP_TOGGLE_1 + 4) {
        const int k = int(m.msg - WM_STRIP_TOGGLE_1) + 1;
        const int ch = int(m.wParam);
        CKTV_OutData* out = (m_pData && ch >= 0 && ch < g_nOutChannels) ? m_pData->GetOutData(ch) : nullptr;
        CRouteMixCom* mix = m_mixPage ? m_mixPage->Strip(ch) : nullptr;
        if (!out)
            return true;
        // Off writes 0; on writes the mix strip's level for the switch, or 100 when it has none or
        // it is 0, e.g. switch 3 on with no mix strip sets mix byte 2 to 100.
        const int level = m.lParam ? (mix && mix->Level(k) ? mix->Level(k) : 100) : 0;
        out->SetMixLevel(k - 1, uint8_t(level)); // switch k is mix level k
        OutputValuesChanged(1u << ch);
        return true;
    }
    return false;
}

void CHMX270View::MuteLinkedGroup(int output, int mute)
{
    if (m_outPage)
        m_outPage->MuteLinkedGroup(output, mute);
}

void CHMX270View::RefreshOutputPageFrom(int)
{
    if (m_outPage)
        m_outPage->RefreshFromChannel();
}

void CHMX270View::RedrawOutputGraph(int band)
{
    if (m_outPage)
        m_outPage->m_graph.Redraw(band);
}

// Null until CreatePages has built the output page.
platform::MessageTarget* CHMX270View::OutputPageWindow() { return m_outPage; }

void CHMX270View::RefreshOutputFilters()
{
    if (m_outPage)
        m_outPage->RefreshFilters();
}
