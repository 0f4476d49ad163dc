// Equaliser bands, crossovers, delays and polarity of the output page.
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include <algorithm>

#include "link/KTVCommand.h"
#include "link/LinkSession.h"
#include "pages/output/OutputDlg.h"

using namespace platform;

// Delegates to LinkedOutsOf with the current output, so every band, crossover and bypass edit on
// this page reaches the same partners.
std::vector<CKTV_OutData*> COutputDlg::LinkedOuts() const
{
    return LinkedOutsOf(g_nCurOutput);
}

// Returns an empty list when there is no data, the index is out of range, or the output's group is
// 0, which marks it as unlinked. Otherwise it scans outputs up to the smaller of g_nOutChannels
// and kMaxOutputs, skipping `cur` and any output without a record. For example, with groups
// {1,0,1,2} and cur 0, only output 2's record is returned.
std::vector<CKTV_OutData*> COutputDlg::LinkedOutsOf(int cur) const
{
    std::vector<CKTV_OutData*> outs;
    if (!m_pData || cur < 0 || cur >= kMaxOutputs || g_nLinkGroup[cur] == 0)
        return outs;
    for (int j = 0; j < g_nOutChannels && j < kMaxOutputs; ++j)
        if (j != cur && g_nLinkGroup[j] == g_nLinkGroup[cur])
            if (CKTV_OutData* out = m_pData->GetOutData(j))
                outs.push_back(out);
    return outs;
}

// Keeps at most one red label and one highlighted edit. kind 0 picks the frequency edit, 1 the
// bandwidth edit, and anything else the gain edit. The previous hot label or edit is reset only
// when it differs from the new one. Callers pass a band index within the control arrays.
void COutputDlg::HighlightBand(int i, int kind)
{
    if (m_pHotLabel && m_pHotLabel != &m_label[i])
        m_pHotLabel->SetTextColor(kLabelWhite);
    m_pHotLabel = &m_label[i];
    m_pHotLabel->SetTextColor(kLabelRed);
    CNumEdit* edit = kind == 0 ? &m_editFreq[i] : kind == 1 ? &m_editBw[i] : &m_editGain[i];
    if (m_pHotEdit && m_pHotEdit != edit)
        m_pHotEdit->SetHighlight(0);
    m_pHotEdit = edit;
    edit->SetHighlight(1);
}

// Resets both hot pointers so a later HighlightBand has nothing stale to un-highlight.
void COutputDlg::ClearHighlights()
{
    if (m_pHotLabel)
        m_pHotLabel->SetTextColor(kLabelWhite);
    if (m_pHotEdit)
        m_pHotEdit->SetHighlight(0);
    m_pHotLabel = nullptr;
    m_pHotEdit = nullptr;
}

// m_pOut is re-read on every handler because the current output can change between events. The
// record and the linked partners are written only when the spin differs from the stored frequency.
// The redraw, highlight and MarkEdited still run when the value is unchanged.
void COutputDlg::OnBandFreqChanged(int i)
{
    m_pOut = CurOut();
    if (!m_pOut || i >= kShownBands)
        return;
    const int hz = m_spinFreq[i].GetPos();
    CFilter* f = m_pOut->GetFilter(i);
    if (f && hz != f->GetFreq()) {
        if (FilterEdit band = m_pOut->EditFilter(i))
            band->SetFreq(hz, true);
        for (CKTV_OutData* out : LinkedOuts())
            if (FilterEdit band = out->EditFilter(i))
                band->SetFreq(hz, true);
    }
    if (m_pGraph)
        m_pGraph->Redraw(i);
    HighlightBand(i, 0);
    MarkEdited();
}

void COutputDlg::OnBandBwChanged(int i)
{
    m_pOut = CurOut();
    if (!m_pOut || i >= kShownBands)
        return;
    const int code = m_spinBw[i].GetPos();
    CFilter* f = m_pOut->GetFilter(i);
    if (f && code != f->GetBwCode()) {
        if (FilterEdit band = m_pOut->EditFilter(i))
            band->SetBwCode(code);
        for (CKTV_OutData* out : LinkedOuts())
            if (FilterEdit band = out->EditFilter(i))
                band->SetBwCode(code);
    }
    if (m_pGraph)
        m_pGraph->Redraw(i);
    HighlightBand(i, 1);
    MarkEdited();
}

// Example: code 30 is inside the record range, so the spin and fader show 80. Code 350 shows as
// 320. A negative code is outside the record range and passes through unchanged, so the spin sees
// it.
void COutputDlg::ShowBandGain(int i, int code)
{
    // The record holds up to +-20 dB (a file or the device may bring it);
    // the spin and the fader show +-12 dB clamped, without a prompt. Only a
    // code beyond the record's own range reaches the spin, which reports it.
    const int shown = code >= kRecordGainMin && code <= kRecordGainMax ? std::clamp(code, kGainMin, kGainMax) : code;
    m_spinGain[i].SetPos(shown);
    m_fader[i].SetPos(shown);
}

// Uses m_pOut as the caller set it. If the gain is unchanged it returns before any write, so
// linked outputs and the all-bypass button are left alone. The band's off state is read and shown
// after its gain is stored.
void COutputDlg::ApplyGain(int i, int code)
{
    CFilter* f = m_pOut->GetFilter(i);
    if (!f || code == f->GetGainCode())
        return;
    if (FilterEdit band = m_pOut->EditFilter(i))
        band->SetGainCode(code);
    ShowBandOff(f->IsOff(), i);
    for (CKTV_OutData* out : LinkedOuts())
        if (FilterEdit band = out->EditFilter(i))
            band->SetGainCode(code);
    RefreshAllBypass();
}

// The fader is moved to the spin's value before the record is written, so both controls agree even
// when ApplyGain finds nothing to change.
void COutputDlg::OnBandGainChanged(int i)
{
    m_pOut = CurOut();
    if (!m_pOut || i >= kShownBands)
        return;
    const int code = m_spinGain[i].GetPos();
    m_fader[i].SetPos(code);
    ApplyGain(i, code);
    if (m_pGraph)
        m_pGraph->Redraw(i);
    HighlightBand(i, 2);
    MarkEdited();
}

// `moved` separates a drag from a plain click. Only a drag returns focus to the gain edit and
// calls MarkEdited.
void COutputDlg::ApplyFaderMove(int i, bool moved)
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    const int code = m_fader[i].GetPos();
    // A click on the fader of a band shown clamped leaves the record alone.
    const CFilter* f = m_pOut->GetFilter(i);
    // Example: the record holds 30 and the fader shows it clamped as 80. A click that reports 80
    // equals clamp(30) but not 30, so the record keeps 30. A drag to 81 writes 81.
    if (f && f->GetGainCode() != code && code == std::clamp(f->GetGainCode(), kGainMin, kGainMax)) {
        HighlightBand(i, 2);
        return;
    }
    m_spinGain[i].SetPos(code);
    ApplyGain(i, code);
    if (m_pGraph)
        m_pGraph->Redraw(i);
    HighlightBand(i, 2);
    if (moved) {
        if (m_pHotEdit)
            m_pHotEdit->setFocus();
        MarkEdited();
    }
}

// The off flag written is the opposite of the button's check as read here. The display then
// follows the record: an off band shows off, while a band that is on gets its gain shown again and
// its button unchecked. Partners get the same flag.
void COutputDlg::OnBandOffClicked(int i)
{
    m_pOut = CurOut();
    if (!m_pOut || i >= kShownBands)
        return;
    const int wanted = m_btnOff[i].GetCheck() ? 0 : 1;
    CFilter* f = m_pOut->GetFilter(i);
    if (!f)
        return;
    if (FilterEdit band = m_pOut->EditFilter(i))
        band->SetBandOff(wanted);
    if (f->IsOff()) {
        ShowBandOff(1, i);
    } else {
        ShowBandGain(i, f->GetGainCode());
        m_btnOff[i].SetCheck(0);
    }
    for (CKTV_OutData* out : LinkedOuts())
        if (FilterEdit band = out->EditFilter(i))
            band->SetBandOff(wanted);
    RefreshAllBypass();
    if (m_pGraph)
        m_pGraph->Redraw(i);
    HighlightBand(i, 2);
    // HighlightBand above chose the gain edit, so focus lands there after the click.
    if (m_pHotEdit)
        m_pHotEdit->setFocus();
    MarkEdited();
}

// Only band 0, which uses the B1 controls, and the band driven by the B10 controls are handled.
// kind 0 is peak and any other kind is shelf. Nothing happens when the band already has that kind.
// The band's label turns red, but no edit stays highlighted.
void COutputDlg::SetBandKind(int band, int kind)
{
    m_pOut = CurOut();
    CFilter* f = m_pOut ? m_pOut->GetFilter(band) : nullptr;
    if (!f || f->GetType() == kind)
        return;
    const int oldFreq = f->GetFreq();
    if (FilterEdit e = m_pOut->EditFilter(band))
        e->SetEqType(kind);
    const bool first = band == 0;
    CBitButton& peak = first ? m_btnB1Peak : m_btnB10Peak;
    CBitButton& shelf = first ? m_btnB1Shelf : m_btnB10Shelf;
    CComBoxBtn& slope = first ? m_cbLowShelf : m_cbHighShelf;
    if (kind == 0) {
        shelf.SetCheck(0);
        peak.SetCheck(1);
        slope.hide();
        // A peak band shows its bandwidth edit only in equaliser layout 0. A shelf hides it and
        // shows its slope list instead.
        m_editBw[band].setVisible(m_nLayoutMode == 0);
        m_spinBw[band].SetPos(f->GetBwCode());
    } else {
        shelf.SetCheck(1);
        peak.SetCheck(0);
        slope.show();
        slope.SetCurSel(f->GetSlope());
        m_editBw[band].hide();
        if (first)
            slope.setFocus();
        // A low shelf on band 0 above 2000 Hz, or a high shelf on the other band below 2000 Hz,
        // has its frequency spin moved to 2000. For example, band 0 at 5000 Hz made a shelf gets
        // 2000.
        if ((first && oldFreq > 2000) || (!first && oldFreq < 2000))
            m_spinFreq[band].SetPos(2000);
    }
    m_spinFreq[band].SetPos(f->GetFreq());
    for (CKTV_OutData* out : LinkedOuts())
        if (FilterEdit e = out->EditFilter(band))
            e->SetEqType(kind);
    if (m_pGraph)
        m_pGraph->Redraw(band);
    if (m_pHotLabel)
        m_pHotLabel->SetTextColor(kLabelWhite);
    m_pHotLabel = &m_label[band];
    m_pHotLabel->SetTextColor(kLabelRed);
    if (m_pHotEdit)
        m_pHotEdit->SetHighlight(0);
    m_pHotEdit = nullptr;
}

// A list with no selection (index below 0) or the slope already stored writes nothing. The graph
// and label are still refreshed.
void COutputDlg::OnShelfSlope(int band, CComBoxBtn& list)
{
    m_pOut = CurOut();
    CFilter* f = m_pOut ? m_pOut->GetFilter(band) : nullptr;
    if (!f)
        return;
    const int index = list.GetCurSel();
    if (index >= 0 && index != f->GetSlope()) {
        if (FilterEdit e = m_pOut->EditFilter(band))
            e->SetSlope(index, true);
        for (CKTV_OutData* out : LinkedOuts())
            if (FilterEdit e = out->EditFilter(band))
                e->SetSlope(index, true);
    }
    if (m_pGraph)
        m_pGraph->Redraw(band);
    if (m_pHotLabel)
        m_pHotLabel->SetTextColor(kLabelWhite);
    m_pHotLabel = &m_label[band];
    m_pHotLabel->SetTextColor(kLabelRed);
    if (m_pHotEdit)
        m_pHotEdit->SetHighlight(0);
    m_pHotEdit = nullptr;
}

// `wanted` is the opposite of the button's check. It is stored first so that CalcAllBypass reports
// the state that follows from it. That result chooses the prompt, the final button check and
// whether gains are shown again.
void COutputDlg::ToggleAllBypass()
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    ClearHighlights();
    if (m_pGraph)
        m_pGraph->Redraw(-1);
    const int wanted = m_btnAllBypass.GetCheck() ? 0 : 1;
    m_pOut->SetEqBypass(wanted);
    // Restoring is refused silently when every band is still bypassed by its gain. The record goes
    // back to bypass and the button stays checked, with no prompt.
    if (!wanted && m_pOut->CalcAllBypass()) {
        // Every band is flat by its gain: restoring leaves nothing to restore.
        m_pOut->SetEqBypass(1);
        m_btnAllBypass.SetCheck(1);
        return;
    }
    const int state = m_pOut->CalcAllBypass();
    const int answer = state ? Ask(QStringLiteral("Whether ByPass All EQ?"), QStringLiteral("是否直通所有均衡?"))
                             : Ask(QStringLiteral("Whether Restore All EQ?"), QStringLiteral("是否恢复所有均衡?"));
    // On any answer but Yes, both the record and the button go back to their state before the
    // click.
    if (answer != IDYES) {
        m_pOut->SetEqBypass(wanted ? 0 : 1);
        m_btnAllBypass.SetCheck(wanted ? 0 : 1);
        return;
    }
    for (int i = 0; i < kShownBands; ++i) {
        CFilter* f = m_pOut->GetFilter(i);
        if (!f)
            continue;
        // After a restore (state 0), each band's gain is put back on its spin and fader. In either
        // case every band's off mark is refreshed.
        if (!state) {
            ShowBandGain(i, f->GetGainCode());
        }
        ShowBandOff(f->IsOff(), i);
    }
    // The current output is sent first, then each partner gets the same bypass flag and is sent by
    // its own index.
    if (m_pView)
        m_pView->Link().SendOutputChannel(g_nCurOutput);
    const int cur = g_nCurOutput;
    for (CKTV_OutData* out : LinkedOuts()) {
        out->SetEqBypass(wanted);
        if (m_pView)
            m_pView->Link().SendOutputChannel(out->GetIndex());
    }
    (void)cur;
    m_btnAllBypass.SetCheck(state);
    if (m_pGraph)
        m_pGraph->Redraw(-1);
    MarkEdited();
}

// `mode` is the opposite of the button's check; by the prompts, mode 1 is graphic and 0 is
// parametric. Declining changes nothing. Only the current output's record changes mode here. The
// layout is switched before the record, then the equaliser is reset through the link and the
// controls are reloaded from the record.
void COutputDlg::OnEqModeClicked()
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    const int mode = m_btnEqMode.GetCheck() ? 0 : 1;
    const int answer = mode ? Ask(QStringLiteral("Whether the PEQ Mode convert to GEQ Mode?"),
                                  QStringLiteral("是否把参量均衡模式转换为图示均衡模式?"))
                            : Ask(QStringLiteral("Whether the GEQ Mode convert to PEQ Mode?"),
                                  QStringLiteral("是否把图示均衡模式转换为参量均衡模式?"));
    if (answer != IDYES)
        return;
    m_btnEqMode.SetCheck(mode);
    ApplyEqModeLayout(mode);
    m_pOut->SetEqMode(mode);
    m_nEqMode = mode;
    UpdateFaderThumbs();
    if (m_pView)
        m_pView->Link().ResetCurrentOutputEq();
    RefreshFilters();
    if (m_pGraph)
        m_pGraph->Redraw(-1);
}

// After confirmation the reset runs through the view's link object. The page then reloads its
// bands from the record and redraws the whole graph.
void COutputDlg::OnResetEqClicked()
{
    if (Ask(QStringLiteral("Whether the reset All EQ?"), QStringLiteral("是否重置所有均衡?")) != IDYES)
        return;
    if (m_pView)
        m_pView->Link().ResetCurrentOutputEq();
    RefreshFilters();
    if (m_pGraph)
        m_pGraph->Redraw(-1);
}

// The high-pass (high) or low-pass filter of an output, opened for editing.
static FilterEdit XoverEdit(CKTV_OutData* out, bool high)
{
    // Chooses the filter by the output's own HPF or LPF index, so partners with different filter
    // slots still get their own crossover.
    return out->EditFilter(high ? out->GetHPFIndex() : out->GetLPFIndex());
}

// A crossover frequency edited on one output, for a linked output, as that
// output's own edit takes it: the high-pass stays at or below the output's
// own low-pass and the low-pass at or above its own high-pass (a tweeter
// keeps crossovers of its own, guarded, in a group), and a tweeter refuses a
// high-pass below 1000 Hz whatever its low-pass.
static void SetLinkedXoverFreq(CKTV_OutData* out, bool high, int hz)
{
    // Example: a partner's low-pass sits at 3000 Hz and the high-pass edit is 5000 Hz, so the
    // partner's high-pass gets 3000. The tweeter floor is applied after this ceiling.
    if (const CFilter* other = high ? out->GetLPF() : out->GetHPF())
        hz = high ? std::min(hz, other->GetFreq()) : std::max(hz, other->GetFreq());
    if (high && IsTweeterRole(out->GetRole()))
        hz = std::max(hz, kTweeterLowestHpf);
    if (FilterEdit e = XoverEdit(out, high))
        e->SetFreq(hz, true);
}

// After a crossover edit: the graph shows that marker and the label goes back to white.
void COutputDlg::EndXoverEdit(bool high)
{
    // Only the hot label is cleared; a highlighted edit stays as it was.
    if (m_pGraph)
        m_pGraph->Redraw(high ? CFStatic::kHpfIndex : CFStatic::kLpfIndex);
    if (m_pHotLabel)
        m_pHotLabel->SetTextColor(kLabelWhite);
    m_pHotLabel = nullptr;
    MarkEdited();
}

// Band `band` (or a crossover) of `src` goes to the outputs `outs`.
static void CopyGraphBand(CKTV_OutData& src, int band, const std::vector<CKTV_OutData*>& outs)
{
    // Crossovers go through SetLinkedXoverFreq, so each partner's own limits apply. Bands copy
    // frequency, bandwidth and gain only, not the off flag, type or slope.
    if (band == CFStatic::kHpfIndex || band == CFStatic::kLpfIndex) {
        const bool high = band == CFStatic::kHpfIndex;
        const CFilter* f = high ? src.GetHPF() : src.GetLPF();
        if (!f)
            return;
        const int hz = f->GetFreq();
        for (CKTV_OutData* out : outs)
            SetLinkedXoverFreq(out, high, hz);
        return;
    }
    const CFilter* f = src.GetFilter(band);
    if (!f)
        return;
    const int hz = f->GetFreq(), bw = f->GetBwCode(), gain = f->GetGainCode();
    for (CKTV_OutData* out : outs)
        if (FilterEdit e = out->EditFilter(band)) {
            e->SetFreq(hz, true);
            e->SetBwCode(bw);
            e->SetGainCode(gain);
        }
}

// The graph has already written the dragged values into the record, and the spins are filled from
// it here. `released` is read first because the flag is cleared once focus has moved to the edit.
// Band numbers that are neither shown bands nor crossovers are ignored.
void COutputDlg::ApplyGraphEdit(int band, int channelCode)
{
    // The notice names the output that was dragged, which the user may have
    // left since the release.
    const int dragged = channelCode - CFStatic::kOutputCode;
    if (dragged != g_nCurOutput) {
        ApplyGraphEditElsewhere(dragged, band);
        return;
    }
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    const bool released = m_pGraph && m_pGraph->m_bClickEnded;
    if (band >= 0 && band < kShownBands) {
        CFilter* f = m_pOut->GetFilter(band);
        if (!f)
            return;
        const int hz = f->GetFreq(), bw = f->GetBwCode(), gain = f->GetGainCode();
        m_spinFreq[band].SetPos(hz);
        m_spinBw[band].SetPos(bw);
        ShowBandGain(band, gain);
        ShowBandOff(f->IsOff(), band);
        CopyGraphBand(*m_pOut, band, LinkedOuts());
        if (m_pGraph)
            m_pGraph->Redraw(-1);
        RefreshAllBypass();
        HighlightBand(band, 2);
        MarkEdited();
        if (released) {
            m_pGraph->m_bClickEnded = 0;
            if (m_pHotEdit)
                m_pHotEdit->setFocus();
        }
        return;
    }
    // For a crossover drag, the label highlight is dropped and the crossover edit is highlighted
    // instead.
    if (band != CFStatic::kHpfIndex && band != CFStatic::kLpfIndex)
        return;
    const bool high = band == CFStatic::kHpfIndex;
    if (m_pHotLabel)
        m_pHotLabel->SetTextColor(kLabelWhite);
    m_pHotLabel = nullptr;
    CFilter* f = high ? m_pOut->GetHPF() : m_pOut->GetLPF();
    if (!f)
        return;
    const int hz = f->GetFreq();
    (high ? m_spinHpf : m_spinLpf).SetPos(hz);
    CopyGraphBand(*m_pOut, band, LinkedOuts());
    UpdateFaderThumbs();
    if (m_pGraph)
        m_pGraph->Redraw(band);
    CNumEdit& edit = high ? m_editHpf : m_editLpf;
    if (m_pHotEdit && m_pHotEdit != &edit)
        m_pHotEdit->SetHighlight(0);
    m_pHotEdit = &edit;
    edit.SetHighlight(1);
    if (released) {
        m_pGraph->m_bClickEnded = 0;
        edit.setFocus();
    }
}

// A drag of output k ended after another output was chosen: its partners
// still take the band; the page shows the change if it shows one of them.
void COutputDlg::ApplyGraphEditElsewhere(int k, int band)
{
    if (m_pGraph)
        m_pGraph->m_bClickEnded = 0; // the click ended on an output no longer shown
    CKTV_OutData* src = (m_pData && k >= 0 && k < g_nOutChannels && k < kMaxOutputs) ? m_pData->GetOutData(k) : nullptr;
    const bool known = (band >= 0 && band < kShownBands) || band == CFStatic::kHpfIndex || band == CFStatic::kLpfIndex;
    if (!src || !known)
        return;
    CopyGraphBand(*src, band, LinkedOutsOf(k));
    // k's edited mark is set in the view's groups, not through MarkEdited, because k is not the
    // output this page shows.
    if (m_pView && k < kLinkGroupSlots)
        m_pView->Groups().m_nOutEdited[k] = 1;
    const int cur = g_nCurOutput;
    // When the shown output shares k's group, its record has just been changed by the copy, so
    // bands and crossovers are reloaded. Otherwise only the graph is redrawn.
    if (g_nLinkGroup[k] != 0 && cur >= 0 && cur < kMaxOutputs && g_nLinkGroup[cur] == g_nLinkGroup[k]) {
        RefreshFilters();
        RefreshCrossovers();
    } else if (m_pGraph) {
        m_pGraph->Redraw(-1); // its curve may be overlaid
    }
}

// Acts only when online and when k is in a group. The loop includes k itself. Muting saves each
// member's on state before setting 0. Unmuting restores the saved state, which starts at 1 for
// each output, so an unmute with no earlier mute turns it on.
void COutputDlg::MuteLinkedGroup(int k, int mute)
{
    if (!g_bOnline || !m_pData || !m_pView || k < 0 || k >= kMaxOutputs || g_nLinkGroup[k] == 0)
        return;
    for (int j = 0; j < g_nOutChannels && j < kMaxOutputs; ++j) {
        if (g_nLinkGroup[j] != g_nLinkGroup[k])
            continue;
        CKTV_OutData* out = m_pData->GetOutData(j);
        if (!out)
            continue;
        if (mute) {
            m_nSavedOn[j] = out->GetOn();
            out->SetOn(0);
        } else {
            out->SetOn(m_nSavedOn[j]);
        }
        // The basic dirty flag is cleared and a frame from WriteBasic is queued at once on the
        // link's command queue.
        out->SetBasicDirty(0);
        if (auto frame = out->WriteBasic(1))
            m_pView->Link().Command().AddCommand(std::move(frame));
    }
}

// Crossovers.

void COutputDlg::RefreshCrossovers()
{
    // The lists are refilled first so that the selections below index rows that exist.
    CKTV_OutData* out = CurOut();
    if (!out)
        return;
    FillXoverLists();
    CFilter* hpf = out->GetHPF();
    CFilter* lpf = out->GetLPF();
    auto show = [](CFilter* f, CNumSpin& spin, CComBoxBtn& type, CComBoxBtn& slope) {
        if (!f)
            return;
        spin.SetPos(f->GetFreq());
        type.SetCurSel(f->GetXoverType());
        // Slopes beyond the list (the filter's "off" codes) show no row.
        slope.SetCurSel(f->GetSlope() <= 3 ? f->GetSlope() : -1);
        // The type list is disabled while the slope code is 0.
        type.EnableCombo(f->GetSlope() != 0);
    };
    show(hpf, m_spinHpf, m_cbHpfType, m_cbHpfSlope);
    UpdateFaderThumbs();
    show(lpf, m_spinLpf, m_cbLpfType, m_cbLpfSlope);
}

// Returns without ending the edit when either filter is missing. A tweeter role raises a typed
// high-pass below the floor to the floor and shows it.
void COutputDlg::OnXoverFreqChanged(bool high)
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    CNumSpin& spin = high ? m_spinHpf : m_spinLpf;
    CFilter* f = high ? m_pOut->GetHPF() : m_pOut->GetLPF();
    CFilter* other = high ? m_pOut->GetLPF() : m_pOut->GetHPF();
    if (!f || !other)
        return;
    int hz = spin.GetPos();
    if (high && IsTweeterRole(OutputRole(g_nCurOutput)) && hz < kTweeterLowestHpf) {
        hz = kTweeterLowestHpf;
        spin.SetPos(hz);
    }
    if (hz != f->GetFreq()) {
        // A changed value cannot cross the other filter. Example: the low-pass is at 3000 Hz and
        // the high-pass is typed as 4000, so both the record and the spin get 3000.
        if ((high && hz > other->GetFreq()) || (!high && hz < other->GetFreq())) {
            hz = other->GetFreq();
            spin.SetPos(hz);
        }
        if (FilterEdit e = XoverEdit(m_pOut, high))
            e->SetFreq(hz, true);
        UpdateFaderThumbs();
        for (CKTV_OutData* out : LinkedOuts())
            SetLinkedXoverFreq(out, high, hz);
    }
    EndXoverEdit(high);
}

// A crossover list's choice for the current output and its link group;
// false when the current filter already had it.
bool COutputDlg::SetXoverChoice(bool high, int code, int (CFilter::*get)() const, void (CFilter::*set)(int, bool))
{
    CFilter* f = high ? m_pOut->GetHPF() : m_pOut->GetLPF();
    if (!f || code < 0 || code == (f->*get)())
        return false;
    if (FilterEdit e = XoverEdit(m_pOut, high))
        ((*e).*set)(code, true);
    for (CKTV_OutData* out : LinkedOuts())
        if (FilterEdit e = XoverEdit(out, high))
            ((*e).*set)(code, true);
    return true;
}

void COutputDlg::OnXoverTypeChosen(bool high)
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    const int code = (high ? m_cbHpfType : m_cbLpfType).GetCurSel();
    SetXoverChoice(high, code, &CFilter::GetXoverType, &CFilter::SetXoverType);
    EndXoverEdit(high);
}

// Only a slope that was actually stored updates the type list. It is enabled for a non-zero slope
// and reselected from the record. That filter exists because SetXoverChoice returned true.
void COutputDlg::OnXoverSlopeChosen(bool high)
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    CComBoxBtn& type = high ? m_cbHpfType : m_cbLpfType;
    const int code = (high ? m_cbHpfSlope : m_cbLpfSlope).GetCurSel();
    if (SetXoverChoice(high, code, &CFilter::GetSlope, &CFilter::SetSlope)) {
        type.EnableCombo(code != 0);
        type.SetCurSel((high ? m_pOut->GetHPF() : m_pOut->GetLPF())->GetXoverType());
    }
    EndXoverEdit(high);
}

// Delays and polarity.

void COutputDlg::OnDelayChanged(int k)
{
    if (k < 0 || k >= kDelayEdits || !m_pData)
        return;
    const int ch = m_spinDelay[k].GetChannel();
    // An edit that stands for no output changes nothing.
    if (ch < 0 || ch >= g_nOutChannels || m_pDelaySpinOf[ch] != &m_spinDelay[k])
        return;
    CKTV_OutData* out = m_pData->GetOutData(ch);
    const int v = m_spinDelay[k].GetPos();
    if (out && v != out->GetDelay()) {
        out->SetDelay(v);
        if (m_pView)
            m_pView->OutputValuesChanged(1u << ch);
    }
}

namespace {
// The delay-link group of a role: index into the group list below, or -1.
int DelayGroupOfRole(int role)
{
    if (role >= 1 && role <= 5) return 0;
    if (role >= 7 && role <= 11) return 1;
    if (role == 13 || role == 14) return 2;
    if (role == 16 || role == 17) return 3;
    if (role == 19 || role == 20) return 4;
    if (role == 22 || role == 23) return 5;
    return -1;
}
// g_RoleGroups offsets of each group's state and members.
constexpr int kGroupValid[6] = {RoleGroupIndex::kFrontLeftValid, RoleGroupIndex::kFrontRightValid,
    RoleGroupIndex::kRearLeftValid, RoleGroupIndex::kRearRightValid, RoleGroupIndex::kCentreValid,
    RoleGroupIndex::kSubValid};
// Each group lists 8 member outputs from its offset. Entries below 0 are unused.
constexpr int kGroupMap[6] = {RoleGroupIndex::kFrontLeftMap, RoleGroupIndex::kFrontRightMap,
    RoleGroupIndex::kRearLeftMap, RoleGroupIndex::kRearRightMap, RoleGroupIndex::kCentreMap, RoleGroupIndex::kSubMap};
// The delay-link switch (index from 6800) of each group; the front groups pick by layout kind.
int SwitchOfGroup(int group)
{
    switch (group) {
    case 0: {
        const int kind = g_RoleGroups.G[RoleGroupIndex::kFrontLeftLayout];
        return kind >= 1 && kind <= 3 ? kind : 0;
    }
    case 1: {
        const int kind = g_RoleGroups.G[RoleGroupIndex::kFrontRightLayout];
        return kind >= 1 && kind <= 3 ? 4 + kind : 4;
    }
    case 2: return 8;
    case 3: return 9;
    case 4: return 10;
    default: return 11;
    }
}
// Inverse of SwitchOfGroup by range: switches 0..3 map to group 0, 4..7 to group 1, and 8, 9 and
// 10 to groups 2 to 4. Anything else maps to 5.
int GroupOfSwitch(int i)
{
    if (i <= 3) return 0;
    if (i <= 7) return 1;
    return i == 8 ? 2 : i == 9 ? 3 : i == 10 ? 4 : 5;
}
} // namespace

// Acts only when the spun output's group state is exactly 1. Every other member is then nudged by
// the same delta, while the spun output changes through its own spin. Example: spinning output 2
// in a group with members {2,5,-1,…} nudges only output 5.
void COutputDlg::OnSpinDelta(int spinId, int delta)
{
    const int k = spinId - IDC_DELAY_SPIN;
    if (k < 0 || k >= kDelayEdits)
        return;
    const int ch = m_spinDelay[k].GetChannel();
    if (ch < 0 || ch >= g_nOutChannels)
        return;
    const int group = DelayGroupOfRole(OutputRole(ch));
    if (group < 0 || g_RoleGroups.G[kGroupValid[group]] != 1)
        return;
    for (int m = 0; m < 8; ++m) {
        const int member = g_RoleGroups.G[kGroupMap[group] + m];
        if (member >= 0 && member != ch)
            NudgeDelay(member, delta);
    }
}

// The step starts from the spin's position, not the record. In cm or inch display the helpers turn
// one step into a new value; otherwise the delta is added. The result is clamped to
// 0..legal::kDelayMax, and the spin and view change only when the record does.
void COutputDlg::NudgeDelay(int output, int delta)
{
    if (output < 0 || output >= g_nOutChannels || !m_pDelaySpinOf[output] || !m_pData)
        return;
    CNumSpin& spin = *m_pDelaySpinOf[output];
    const int pos = spin.GetPos();
    int v = pos + delta;
    const int type = spin.GetBuddyType();
    if (type == displaytypes::kDelayCm)
        v = DelayStepToCm(pos, delta);
    else if (type == displaytypes::kDelayInch)
        v = DelayStepToInch(pos, delta);
    v = std::clamp(v, 0, legal::kDelayMax);
    CKTV_OutData* out = m_pData->GetOutData(output);
    if (out && v != out->GetDelay()) {
        out->SetDelay(v);
        spin.SetPos(v);
        if (m_pView)
            m_pView->OutputValuesChanged(1u << output);
    }
}

// State 0 becomes 1 and any other state becomes 0. In the front groups the mark goes to the switch
// the layout picks, which can differ from the one clicked. Example: clicking switch 1 while the
// front-left kind is 3 checks switch 3.
void COutputDlg::OnDelayLinkClicked(int i)
{
    const int group = GroupOfSwitch(i);
    int& state = g_RoleGroups.G[kGroupValid[group]];
    state = state == 0 ? 1 : 0;
    SetDelayLinkMarks(&g_RoleGroups.G[kGroupMap[group]], state);
    m_btnLink[SwitchOfGroup(group)].SetCheck(state);
}

// Linked members' delay edits become read-only. Members outside 0..7 or without an edit are
// skipped.
void COutputDlg::SetDelayLinkMarks(const int* members, int on)
{
    for (int m = 0; m < 8; ++m) {
        const int ch = members[m];
        if (ch >= 0 && ch < 8 && m_pDelayEditOf[ch])
            m_pDelayEditOf[ch]->SetReadOnly(on);
    }
}

// Every switch is hidden first. A group whose state is below 0 keeps its switch hidden and leaves
// its members' read-only state untouched.
void COutputDlg::ShowDelayLinkSwitches()
{
    for (CBtnPng& b : m_btnLink)
        b.hide();
    // Locked data hides the delay edits, so their link switches go too.
    if (g_bLockedDataLoaded || g_bDataLocked == 1)
        return;
    for (int group = 0; group < 6; ++group) {
        const int state = g_RoleGroups.G[kGroupValid[group]];
        if (state < 0)
            continue;
        CBtnPng& b = m_btnLink[SwitchOfGroup(group)];
        b.SetCheck(state == 1);
        b.show();
        SetDelayLinkMarks(&g_RoleGroups.G[kGroupMap[group]], state == 1);
    }
}

// Read-only is cleared as well, so a later layout starts with writable edits.
void COutputDlg::HideDelayEdits()
{
    for (CNumEdit& e : m_editDelay) {
        e.hide();
        e.SetReadOnly(0);
    }
}

// Units other than 0, 1 and 2 are ignored. The global is stored before every delay edit is
// retyped.
void COutputDlg::SetDelayUnit(int unit)
{
    if (unit < 0 || unit > 2)
        return;
    g_nDelayUnit = unit;
    for (CNumEdit& e : m_editDelay)
        e.SetType(DelayTypeOf(unit), QString());
}

// The picture is updated before the record. Only the current output changes; no link group is
// involved. The view is told with that output's bit.
void COutputDlg::OnPolarityClicked()
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    const int polarity = m_btnPolarity.GetCheck() ? 0 : 1;
    ShowPolarity(polarity);
    m_pOut->SetPolarity(polarity);
    if (m_pView)
        m_pView->OutputValuesChanged(1u << g_nCurOutput);
}
