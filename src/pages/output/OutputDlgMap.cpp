// The speaker-role map and the keyboard walk of the output page.
#include <QApplication>
#include <QCursor>
#include <QKeyEvent>

#include "link/LinkSession.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/output/OutputDlg.h"
#include "platform/MessageBoxTypes.h"
#include "platform/UserMessages.h"
#include "resources/OutputPageLayout.h"

using namespace platform;

void COutputDlg::LayoutRoleSlot(int role, int selected, int ch)
{
    // Only outputs 0 to 7 have slot, edit and spin pointers, so any other channel is ignored.
    if (ch < 0 || ch >= 8)
        return;
    // Role 0, or any role out of range, places no slot and only clears the output's pointers;
    // ClearRoleMap and RelayoutRoleMap use this to reset an output.
    if (role <= 0 || role >= kRoleCount) {
        m_pDelayEditOf[ch] = nullptr;
        m_pDelaySpinOf[ch] = nullptr;
        m_pSlotOf[ch] = nullptr;
        return;
    }
    // RoleSlot maps the role to one slot button, one delay edit and spin, and the position the
    // delay edit is moved to.
    const RoleSlotInfo& r = RoleSlot(role);
    CBtnPng& slot = m_btnSlot[r.slot];
    CNumEdit& edit = m_editDelay[r.delay];
    CNumSpin& spin = m_spinDelay[r.delay];
    // While the data is locked, the slot and its delay edit are laid out but stay hidden.
    const bool locked = g_bDataLocked == 1;
    slot.SetCheck(selected);
    // The tag is the output the slot carries; OnRoleSlotClicked reads it back to choose the
    // current output.
    slot.SetTag(ch);
    if (role < kRoleLSub)
        slot.SetPartners(nullptr, nullptr);
    slot.setVisible(!locked);
    // A shared delay edit stands for the output laid out last.
    for (int other = 0; other < 8; ++other)
        if (other != ch && m_pDelaySpinOf[other] == &spin) {
            m_pDelayEditOf[other] = nullptr;
            m_pDelaySpinOf[other] = nullptr;
        }
    spin.SetChannel(ch);
    edit.move(r.x + resources::outpage::kDelayDx, r.y + resources::outpage::kDelayDy);
    // The spin shows the output's stored delay when the data object has that output.
    if (m_pData)
        if (CKTV_OutData* out = m_pData->GetOutData(ch))
            spin.SetPos(out->GetDelay());
    edit.setVisible(!locked);
    m_pDelayEditOf[ch] = &edit;
    m_pDelaySpinOf[ch] = &spin;
    m_pSlotOf[ch] = &slot;
    // For the three centre tweeter roles, the visible slots 0 to 2 are put back to their saved
    // centre rectangles.
    if (role >= kRoleCTweeter && role <= kRoleCTweeter + 2)
        for (int i = 0; i < 3; ++i)
            if (m_btnSlot[i].isVisibleTo(this))
                m_btnSlot[i].setGeometry(m_rcCentre[i]);
}

void COutputDlg::HideRoleSlot(int role, int ch)
{
    // A slot with tag -1 carries no output, so a later click on it does nothing.
    if (role <= 0 || role >= kRoleCount)
        return;
    CBtnPng& slot = m_btnSlot[RoleSlot(role).slot];
    slot.hide();
    slot.SetTag(-1);
    if (ch >= 0 && ch < 8 && m_pDelayEditOf[ch])
        m_pDelayEditOf[ch]->hide();
}

void COutputDlg::ClearRoleMap()
{
    // Each output's current role is released and hidden before its pointers are cleared, so the
    // old role is read before anything changes.
    for (int ch = 0; ch < g_nOutChannels && ch < 8; ++ch) {
        const int role = OutputRole(ch);
        ReleaseRole(role, ch);
        HideRoleSlot(role, ch);
        LayoutRoleSlot(0, 0, ch);
    }
}

void COutputDlg::RelayoutRoleMap()
{
    // Every slot is hidden and untagged, and all eight outputs' pointers are cleared, so outputs
    // past g_nOutChannels keep no stale slot.
    for (CBtnPng& s : m_btnSlot) {
        s.hide();
        s.SetTag(-1);
    }
    HideDelayEdits();
    for (int ch = 0; ch < 8; ++ch)
        LayoutRoleSlot(0, 0, ch);
    for (int ch = 0; ch < g_nOutChannels && ch < 8; ++ch)
        LayoutRoleSlot(OutputRole(ch), ch == g_nCurOutput, ch);
    ClassifyChannelRoles();
    ShowDelayLinkSwitches();
}

void COutputDlg::SetSlotCheck(int output, int on)
{
    // Does nothing for an output that has no slot laid out.
    if (output >= 0 && output < 8 && m_pSlotOf[output])
        m_pSlotOf[output]->SetCheck(on);
}

void COutputDlg::OnRoleSlotClicked(int s)
{
    // s indexes m_btnSlot directly; the slot's tag gives the output.
    if (s < 0 || s >= kRoleSlots)
        return;
    CBtnPng& slot = m_btnSlot[s];
    const int ch = slot.GetTag();
    // A slot that carries no output is inert.
    if (ch < 0 || ch >= g_nOutChannels)
        return;
    // A click on a slot that is already checked: slot 23 never reselects; slots 0 and 2 compare
    // against the output last chosen by a slot click, the others against the current output, and a
    // match changes nothing.
    if (slot.GetCheck()) {
        if (s == 23)
            return;
        const int current = (s == 0 || s == 2) ? m_nLastSlotOutput : g_nCurOutput;
        if (ch == current)
            return;
    }
    // Remembered for the slot 0 and slot 2 case above, even when the current output does not
    // change.
    m_nLastSlotOutput = ch;
    const int cur = g_nCurOutput;
    SetSlotCheck(cur, 0);
    // Outputs that share the current output's nonzero link group are unchecked too; for example,
    // with g_nLinkGroup[2] and g_nLinkGroup[4] both 1 and output 2 current, both slots are
    // cleared.
    if (cur >= 0 && cur < kMaxOutputs && g_nLinkGroup[cur] != 0)
        for (int j = 0; j < g_nOutChannels && j < 8; ++j)
            if (j != cur && g_nLinkGroup[j] == g_nLinkGroup[cur])
                SetSlotCheck(j, 0);
    g_nCurOutput = ch;
    slot.SetCheck(1);
    RefreshFromChannel();
    if (m_pView)
        m_pView->CurrentOutputChanged();
}

void COutputDlg::OnOutputRoleChanged(int ch, int role)
{
    if (ch < 0 || ch >= g_nOutChannels || ch >= 8 || role < 0 || role >= kRoleCount)
        return;
    // The old role is read before SetOutputRole, since releasing and hiding work from it.
    const int old = OutputRole(ch);
    ReleaseRole(old, ch);
    HideRoleSlot(old, ch);
    SetOutputRole(ch, role);
    LayoutRoleSlot(role, ch == g_nCurOutput, ch);
    SelectRole(role, 0);
    // The byte map is kept equal to the role set on the output, and then the output's channel type
    // is sent.
    g_byOutputMap[ch] = uint8_t(role);
    if (m_pView)
        m_pView->Link().SendChannelType(ch, 0);
    // Crossovers are refreshed only when the changed output is the current one.
    if (ch == g_nCurOutput)
        RefreshCrossovers();
    ClassifyChannelRoles();
    ShowDelayLinkSwitches();
    if (m_pGraph)
        m_pGraph->Redraw(-1);
}

void COutputDlg::SetMapLocked(int locked)
{
    g_bMapLocked = locked;
    m_btnMap[0].SetCheck(locked);
    ApplyMapLock();
}

int COutputDlg::ApplyMapLock()
{
    // Returns the output to show: -1 when the map is unlocked (after the view refreshes its
    // strips), else the current output if it has a role, else the first output with one, else -1.
    m_btnMap[0].SetCheck(g_bMapLocked ? 1 : 0);
    if (!g_bMapLocked) {
        if (m_pView)
            m_pView->RefreshOutputStrips();
        return -1;
    }
    if (OutputRole(g_nCurOutput) != 0)
        return g_nCurOutput;
    for (int ch = 0; ch < g_nOutChannels && ch < 8; ++ch)
        if (OutputRole(ch) != 0)
            return ch;
    return -1;
}

int COutputDlg::CheckMapLock()
{
    // A locked map with no role assigned is unlocked; otherwise the lock is reapplied.
    if (!g_bMapLocked)
        return -1;
    if (AnyRoleAssigned())
        return ApplyMapLock();
    SetMapLocked(0);
    return -1;
}

void COutputDlg::OnMapLockClicked()
{
    // Unlocking only asks for confirmation; locking needs at least one role.
    if (g_bMapLocked) {
        if (Ask(QStringLiteral("Whether unlocked output map?"), QStringLiteral("是否解锁输出配置?")) == IDYES)
            SetMapLocked(0);
        return;
    }
    if (!AnyRoleAssigned()) {
        Notify(QStringLiteral("All output map is empty, the output map could not be locked."),
               QStringLiteral("所有输出配置为空，输出配置不能锁定。"));
        return;
    }
    if (Ask(QStringLiteral("Whether locking output map?"), QStringLiteral("是否锁定输出配置?")) != IDYES)
        return;
    // The roles are checked again after the user answers, before the lock is set.
    if (AnyRoleAssigned())
        SetMapLocked(1);
    else
        Notify(QStringLiteral("All output map is null!"), QStringLiteral("所有输出配置为空!"));
}

void COutputDlg::OnLrLinkClicked()
{
    // A second click turns the link off and only refreshes the strips.
    if (g_bLinkOn) {
        m_btnMap[1].SetCheck(0);
        g_bLinkOn = 0;
        if (m_pView)
            m_pView->RefreshOutputStrips();
        return;
    }
    if (!BuildLinkPairs()) {
        Notify(QStringLiteral("No link L&R output !"), QStringLiteral("没有左右通道可以联调!"));
        return;
    }
    // A negative direction, or no view, cancels without changing anything.
    const int direction = m_pView ? m_pView->AskLinkDirection() : -1;
    if (direction < 0)
        return;
    // Linking locks the map if it is not locked already.
    if (!g_bMapLocked)
        SetMapLocked(1);
    // The current output is read before the copy, and the pair holding it gets both its slots
    // checked below.
    const int cur = g_nCurOutput;
    // The page is refreshed from the channel only when the ordered pairs build and the copy by
    // table succeeds; the link is set on either way.
    if (BuildOrderedLinkPairs() && m_pView && m_pView->Link().CopyChannelsByTable(direction))
        RefreshFromChannel();
    (void)cur;
    g_bLinkOn = 1;
    m_btnMap[1].SetCheck(1);
    for (int p = 0; p < kLinkPairCount; ++p)
        if (g_LinkPairs[p].used && (g_LinkPairs[p].chA == cur || g_LinkPairs[p].chB == cur)) {
            SetSlotCheck(g_LinkPairs[p].chA, 1);
            SetSlotCheck(g_LinkPairs[p].chB, 1);
        }
}

void COutputDlg::OnMapResetClicked()
{
    const int choice = m_pView ? m_pView->AskMapReset() : 0;
    // Choice 1 clears every role, choice 2 restores each output's role from the saved role state;
    // any other answer cancels.
    if (choice != 1 && choice != 2)
        return;
    ClearRoleMap();
    for (int ch = 0; ch < g_nOutChannels && ch < 8; ++ch) {
        const int role = choice == 1 ? 0 : g_byRoleStateCopy[kRoleCodeEntry + ch];
        SetOutputRole(ch, role);
        LayoutRoleSlot(role, ch == g_nCurOutput, ch);
        SelectRole(role, 0);
        // The output's data object takes the new role too, as does the byte map.
        if (m_pData)
            if (CKTV_OutData* out = m_pData->GetOutData(ch))
                out->SetRole(role);
        g_byOutputMap[ch] = uint8_t(role);
    }
    RefreshCrossovers();
    ClassifyChannelRoles();
    ShowDelayLinkSwitches();
    // One channel type message with arguments 0 and 1 follows the whole reset, and a locked map is
    // unlocked.
    if (m_pView)
        m_pView->Link().SendChannelType(0, 1);
    if (g_bMapLocked)
        SetMapLocked(0);
}

void COutputDlg::OnLoadMapClicked()
{
    // Nothing changes unless the view loads a map file; the loaded roles are read from
    // g_byOutputMap.
    if (!m_pView || !m_pView->LoadOutputMapFile())
        return;
    ClearRoleMap();
    for (int ch = 0; ch < g_nOutChannels && ch < 8; ++ch) {
        // A role byte at or above kRoleCount is taken as role 0.
        const int role = g_byOutputMap[ch] < kRoleCount ? g_byOutputMap[ch] : 0;
        SetOutputRole(ch, role);
        LayoutRoleSlot(role, ch == g_nCurOutput, ch);
        SelectRole(role, 0);
        // The role with the file's own crossovers in one step: a role's
        // default crossover set first would be marked to send on its own.
        if (m_pData)
            if (CKTV_OutData* out = m_pData->GetOutData(ch))
                out->SetRoleAndXover(role, g_XoverRecords[ch]);
    }
    RefreshCrossovers();
    ClassifyChannelRoles();
    ShowDelayLinkSwitches();
    // A load: the map and every output's block go out, so the blocks carry
    // the roles and crossovers the file gave, and every page shows them.
    m_pView->Link().SendOutputMap(0xFF);
    m_pView->RefreshAllPages();
    // Like a reset, a load leaves the map unlocked.
    if (g_bMapLocked)
        SetMapLocked(0);
}

// Keyboard walk.

void COutputDlg::FocusEdit(CNumEdit& edit)
{
    edit.setFocus();
}

void COutputDlg::SelectBand(int i)
{
    // Only one band label is red at a time; the previous one goes back to grey.
    if (m_pHotLabel)
        m_pHotLabel->SetTextColor(kLabelGrey);
    m_pHotLabel = &m_label[i];
    m_pHotLabel->SetTextColor(kLabelRed);
    if (m_pGraph)
        m_pGraph->Redraw(i);
}

CNumEdit* COutputDlg::NextVisibleDelay(int fromK, int dir)
{
    // The search starts one step past fromK, so fromK -1 with dir 1 starts at edit 0, and fromK
    // kDelayEdits with dir -1 starts at the last edit.
    for (int k = fromK + dir; k >= 0 && k < kDelayEdits; k += dir)
        if (m_editDelay[k].isVisibleTo(this))
            return &m_editDelay[k];
    return nullptr;
}

void COutputDlg::OnFocusNext(int id, int key)
{
    if (key != 37 && key != 39) // only VK_LEFT and VK_RIGHT (and Tab) walk
        return;
    // The walk runs delays, frequencies 0 to 9, bandwidths, gains 0 to 9, HPF, LPF; backward
    // mirrors it, and forward past LPF only clears the selection.
    const bool fwd = key == 39;
    auto go = [this](CNumEdit& e, int band) {
        FocusEdit(e);
        if (band >= 0)
            SelectBand(band);
    };
    auto clearSel = [this] {
        ClearHighlights();
        if (m_pGraph)
            m_pGraph->Redraw(-1);
    };
    const int k = id - IDC_DELAY;
    if (k >= 0 && k < kDelayEdits) {
        // Past the last visible delay, forward goes to the first frequency; backward from the
        // first delay stays.
        if (CNumEdit* e = NextVisibleDelay(k, fwd ? 1 : -1))
            FocusEdit(*e);
        else if (fwd)
            FocusEdit(m_editFreq[0]);
    } else if (id >= IDC_FREQ && id < IDC_FREQ + kShownBands) {
        const int i = id - IDC_FREQ;
        if (fwd) {
            // Forward from frequency 9 skips bandwidth 0 when it is hidden.
            if (i < 9)
                go(m_editFreq[i + 1], i + 1);
            else if (m_editBw[0].isVisibleTo(this))
                go(m_editBw[0], 0);
            else
                go(m_editBw[1], 1);
        } else if (i > 0) {
            go(m_editFreq[i - 1], i - 1);
        } else {
            clearSel();
            if (CNumEdit* e = NextVisibleDelay(kDelayEdits, -1))
                FocusEdit(*e);
        }
    } else if (id >= IDC_BW && id < IDC_BW + kShownBands) {
        const int i = id - IDC_BW;
        if (fwd) {
            // Bandwidth 9 may be hidden; forward from 8 then goes straight to gain 0.
            if (i < 8)
                go(m_editBw[i + 1], i + 1);
            else if (i == 8 && m_editBw[9].isVisibleTo(this))
                go(m_editBw[9], 9);
            else
                go(m_editGain[0], 0);
        } else if (i == 1 && m_editBw[0].isVisibleTo(this)) {
            go(m_editBw[0], 0);
        } else if (i <= 1) {
            go(m_editFreq[9], 9);
        } else {
            go(m_editBw[i - 1], i - 1);
        }
    } else if (id >= IDC_GAIN && id < IDC_GAIN + kShownBands) {
        const int i = id - IDC_GAIN;
        if (fwd) {
            if (i < 9) {
                go(m_editGain[i + 1], i + 1);
            } else {
                FocusEdit(m_editHpf);
                if (m_pGraph)
                    m_pGraph->Redraw(CFStatic::kHpfIndex);
            }
        } else if (i > 0) {
            go(m_editGain[i - 1], i - 1);
        } else if (m_editBw[9].isVisibleTo(this)) {
            go(m_editBw[9], 9);
        } else {
            go(m_editBw[8], 8);
        }
    } else if (id == IDC_HPF) {
        if (fwd) {
            FocusEdit(m_editLpf);
            if (m_pGraph)
                m_pGraph->Redraw(CFStatic::kLpfIndex);
        } else {
            go(m_editGain[9], 9);
        }
    } else if (id == IDC_LPF) {
        if (fwd) {
            clearSel();
        } else {
            FocusEdit(m_editHpf);
            if (m_pGraph)
                m_pGraph->Redraw(CFStatic::kHpfIndex);
        }
    }
    // Keep the graph's hover from competing with the keyboard selection.
    if (m_pGraph) {
        // If the mouse is over the graph, it is moved one pixel left of it, keeping its height.
        const QRect g(m_pGraph->mapToGlobal(QPoint(0, 0)), m_pGraph->size());
        if (g.contains(QCursor::pos()))
            QCursor::setPos(g.left() - 1, QCursor::pos().y());
    }
}

void COutputDlg::OnEditEnter(int id)
{
    if (id >= IDC_FREQ && id < IDC_FREQ + kShownBands) {
        const int i = id - IDC_FREQ;
        // A shelf band has no bandwidth edit: Enter goes on to its gain.
        CNumEdit& next = m_editBw[i].isVisibleTo(this) ? m_editBw[i] : m_editGain[i];
        FocusEdit(next);
        SelectBand(i);
        return;
    }
    // Enter on a bandwidth goes to the same band's gain.
    if (id >= IDC_BW && id < IDC_BW + kShownBands) {
        FocusEdit(m_editGain[id - IDC_BW]);
        SelectBand(id - IDC_BW);
        return;
    }
    // Gains 0 to 8 go to the next band's frequency, or its gain when that frequency is hidden;
    // gain 9 and the other edits fall through to a forward walk.
    if (id >= IDC_GAIN && id < IDC_GAIN + 9) {
        const int i = id - IDC_GAIN;
        if (m_editFreq[i + 1].isVisibleTo(this))
            FocusEdit(m_editFreq[i + 1]);
        else
            FocusEdit(m_editGain[i + 1]);
        SelectBand(i + 1);
        return;
    }
    OnFocusNext(id, 39);
}

void COutputDlg::FocusFirstEdit()
{
    // Does nothing when a number edit already has the focus.
    if (qobject_cast<CNumEdit*>(QApplication::focusWidget()))
        return;
    // The first visible delay is preferred; without one, frequency 0 takes the focus and its band
    // is selected.
    if (CNumEdit* e = NextVisibleDelay(-1, 1)) {
        FocusEdit(*e);
        return;
    }
    FocusEdit(m_editFreq[0]);
    SelectBand(0);
}

bool COutputDlg::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    // Only this dialog and widgets inside it are handled; other events pass on.
    if (!w || (w != this && !isAncestorOf(w)))
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        // A click ends the typing in a field. Delay arrows take the focus
        // themselves, once they have seen whether they were shown.
        if (!qobject_cast<CSpinBtn*>(w))
            setFocus();
        return false;
    }
    // Mouse presses and every event other than a key press pass on to the widget.
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    auto* edit = qobject_cast<CNumEdit*>(QApplication::focusWidget());
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The field never sees this Enter: it takes its typed value here,
        // since the walk may leave the focus where it is.
        if (edit) {
            edit->TakeTypedByKey();
            // The walk runs later through a posted message, keyed by the edit's control id; Enter
            // and Tab are consumed even when no number edit has the focus.
            PostMessage(WM_EDIT_ENTER, WPARAM(ControlId(edit)), 0);
        }
        return true;
    case Qt::Key_Tab:
        // As Enter: the walk may keep the focus in the field.
        if (edit) {
            edit->TakeTypedByKey();
            PostMessage(WM_FOCUS_NEXT, WPARAM(ControlId(edit)), 39);
        }
        return true;
    case Qt::Key_Escape:
        // Escape takes the focus off any field without a walk.
        setFocus();
        return true;
    default: return false;
    }
}
