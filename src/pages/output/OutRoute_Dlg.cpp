/*
 * Drives one output channel's strip: a level fader with a buddy edit and spin, on/off and polarity
 * buttons, a delay field, four visible mix switches, a select button, a role menu and a link
 * button. Level, on and polarity edits go straight into the strip's output record (m_pOutData);
 * delay, mix, select and role choices are only posted to the notify window, which is the parent at
 * construction and the host's window once SetHost gets one. Link membership lives in g_nLinkGroup
 * (slot plus one, 0 for none) and the host's group table; OnLinkClick picks start, join, rejoin or
 * leave and then writes the slot into g_CurrentImage under g_csSend. Copy marks one source output
 * in g_CopyState, and paste, once confirmed, posts the request to the output page.
 */
#include "pages/output/OutRoute_Dlg.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/SendDataQueue.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBoxTypes.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "platform/ModalScope.h"

using namespace platform;

namespace {

// Every per-output array index (g_nLinkGroup, group refs, bit masks) passes this check first.
bool ValidOutput(int i) { return i >= 0 && i < kMaxOutputs; }
// Slots come from g_nLinkGroup minus one, so an unlinked output (0) gives -1 and fails here.
bool ValidSlot(int s) { return s >= 0 && s < kLinkGroupSlots; }

// Mix switch k (1..6): (a, b, c) faces; 5 and 6 share one set.
void MixFaces(int k, int& a, int& b, int& c)
{
    // k 1 gives faces 857..859, k 2 gives 860..862 and k 4 gives 866..868; k 5 and 6 both get
    // 819..821.
    const int base = k <= 4 ? 857 + 3 * (k - 1) : 819;
    a = base;
    b = base + 1;
    c = base + 2;
}

} // namespace

COutRoute_Dlg::COutRoute_Dlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    SetKeyMode(kFocusDialogKeys);
    // A parent that is not a Wnd leaves the notify target null, and every post checks it before
    // sending.
    m_pNotifyWnd = dynamic_cast<Wnd*>(parent);
}

COutRoute_Dlg::~COutRoute_Dlg() = default;

void COutRoute_Dlg::SetHost(CPageHost* host)
{
    m_pHost = host;
    // A null host keeps the earlier notify target; the link code relies on m_pHost being set,
    // which OnLinkClick checks before calling it.
    if (host)
        m_pNotifyWnd = host->HostWindow();
}

bool COutRoute_Dlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    BindControl(IDC_STRIP_DELAY_SPIN, m_spinDelay);
    BindControl(IDC_STRIP_DELAY_EDIT, m_editDelay);
    BindControl(IDC_STRIP_FADER, m_sliderLevel);
    BindControl(IDC_STRIP_LEVEL_EDIT, m_editLevel);
    BindControl(IDC_STRIP_LEVEL_SPIN, m_spinLevel);
    BindControl(IDC_STRIP_SELECT, m_btnSelect);
    BindControl(IDC_STRIP_POLARITY, m_btnPolarity);
    BindControl(IDC_STRIP_ROLE, m_btnRole);
    BindControl(IDC_STRIP_ON, m_btnOn);
    BindControl(IDC_STRIP_LINK, m_btnLink);
    // The mix switches take consecutive ids from IDC_STRIP_MIX1, which OnCommand maps back to
    // switch numbers 1..kMixSwitches.
    for (int k = 0; k < kMixSwitches; ++k)
        BindControl(IDC_STRIP_MIX1 + k, m_btnMix[k]);

    // The strip is laid out in pixels: the view sizes it to 129 x 240.
    m_btnSelect.move(17, 5);
    m_sliderLevel.move(6, 34);
    m_editLevel.setGeometry(60, 52, 64, 18);
    m_btnPolarity.move(66, 76);
    m_btnOn.move(66, 102);
    // Only the first four mix switches get a place, 19 pixels apart from y 130, so the fourth sits
    // at y 187.
    for (int k = 0; k < 4; ++k)
        m_btnMix[k].move(40, 130 + 19 * k);
    m_editDelay.setGeometry(94, 168, 34, 18);
    m_btnLink.move(62, 212);

    m_btnOn.SetBitmaps(529, 530, 531, 526, 527, 528);
    m_btnOn.SetDisabledBitmaps(4376, 4377);

    // Spin, edit and fader share the code range 0..kLevelMax; the edit's step and offset only set
    // how a code is shown as text.
    m_spinLevel.SetBuddy(&m_editLevel);
    m_editLevel.SetStep(0.1);
    m_editLevel.SetOffset(60.0);
    m_editLevel.SetType(23, QString());
    m_spinLevel.SetRange32(0, kLevelMax);
    m_editLevel.SetLimitText(6);
    // Without the shared Arial 14 font the edit makes its own.
    m_editLevel.setFont(g_fontArial14 ? *g_fontArial14 : MakeFont(QStringLiteral("Arial"), -14));
    // Edit and fader are buddies both ways, so moving one shows in the other.
    m_editLevel.SetBuddySlider(&m_sliderLevel);

    m_sliderLevel.SetChannelBitmaps(281, 281, false, CBitmapSlider::kColorFromPixel);
    m_sliderLevel.SetThumbBitmaps(358, 282, true, CBitmapSlider::kColorFromPixel);
    m_sliderLevel.SetThumbOverlayBitmap(358);
    m_sliderLevel.SetRange(0, kLevelMax, false);
    // Our groove and thumb are drawn for a thumb at the groove's left edge.
    m_sliderLevel.SetMargins(1, 11, 1, 9);
    m_sliderLevel.SetBuddyEdit(&m_editLevel);
    // OnMessage treats WM_SLIDER_MOVING and WM_SLIDER_MOVED alike apart from the released flag, so
    // the gain follows the thumb during a drag.
    m_sliderLevel.SetMoveNotify(1);

    m_btnRole.SetBitmaps(594, 595, 596, 596);
    m_btnRole.SetTextColors(0xB2A5A3, 0x0066FF, 0x0066FF, 0xB2A5A3, 0xB2A5A3, 0xB2A5A3);
    m_btnRole.SetDisabledBitmaps(641, 641);
    m_btnRole.SetDisabledTextColor(0xB2A5A3);
    if (g_fontArial14)
        m_btnRole.SetFonts(g_fontArial14, g_fontArial14, g_fontArial14);

    UpdateLinkFaces();

    m_spinDelay.SetBuddy(&m_editDelay);
    m_editDelay.SetType(0, QString());
    // The spin holds the delay as a code 0..kDelayMax; the edit's type only picks the unit it is
    // shown in.
    m_spinDelay.SetRange32(0, kDelayMax);
    m_spinDelay.SetType(CNumSpin::kKindDelay);
    m_spinDelay.SetPos(0);
    m_editDelay.SetLimitText(5);
    m_editDelay.setFont(MakeFont(QStringLiteral("Arial"), -12));
    // The edit takes whatever unit is current globally at creation.
    SetDelayUnit(g_nDelayUnit);

    // Slot s gets face 837+s in Chinese and 845+s in English; slot 2, for example, gives 839 or
    // 847.
    for (int s = 0; s < 8; ++s) {
        m_nLinkBmpCn[s] = 837 + s;
        m_nLinkBmpEn[s] = 845 + s;
    }
    m_nClickKind = 0;

    // All switches start off; the record's real values arrive later through the view's setters.
    for (int k = 1; k <= kMixSwitches; ++k)
        SetMixOn(k, 0);
    SetOnState(0);
    SetPolarityState(0);

    m_bmpBackCn = resources::ArtFace::Bitmap(855);
    m_bmpBackEn = resources::ArtFace::Bitmap(856);

    // Keys and presses on the strip and its controls pass the strip's filter
    // first (a press anywhere leaves the focus on the strip itself).
    installEventFilter(this);
    // Only children that exist now get the filter; a control added later bypasses it.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    return true;
}

void COutRoute_Dlg::UpdateLinkFaces()
{
    // The unchecked face depends only on the language; the checked face shows the slot number.
    const int face = g_bChinese ? 822 : 853;
    const int group = ValidOutput(m_nChannel) ? g_nLinkGroup[m_nChannel] : 0;
    const int slot = group - 1;
    int checked = face;
    // Group 3 means slot 2, checked face 839 or 847; no group, or a slot of 8 or more, shows the
    // plain face in both states.
    if (slot >= 0 && slot < 8)
        checked = g_bChinese ? 837 + slot : 845 + slot;
    m_btnLink.SetBitmaps(face, face, face, checked, checked, checked);
    // Polarity faces also differ by language, so they are redrawn with the state already shown.
    SetPolarityState(m_nPolarityShown);
}

// --- Operations of the view

void COutRoute_Dlg::SetSelected(int selected) { m_btnSelect.SetCheck(selected ? 1 : 0); }

void COutRoute_Dlg::SetLevel(int code)
{
    // Display only: unlike OnLevelEdit, neither the record nor the notify window hears of it.
    m_sliderLevel.SetPos(code);
    m_spinLevel.SetPos(code);
}

void COutRoute_Dlg::SetOnState(int on)
{
    m_bOnShown = on ? 1 : 0;
    // On: the lit faces. Off: our artwork draws 528 as a lit face, so the
    // off state shows the unlit faces the button starts with.
    if (m_bOnShown)
        m_btnOn.SetBitmaps(526, 527, 528, 526, 527, 528);
    else
        m_btnOn.SetBitmaps(529, 530, 531, 526, 527, 528);
    // The faces carry the state; the check follows so both agree.
    m_btnOn.SetCheck(m_bOnShown);
}

void COutRoute_Dlg::SetPolarityState(int polarity)
{
    // Only the faces show polarity; unlike the on button, the check state is never set.
    m_nPolarityShown = polarity ? 1 : 0;
    const bool cn = g_bChinese != 0;
    if (m_nPolarityShown)
        m_btnPolarity.SetBitmaps(cn ? 4383 : 4373, cn ? 4384 : 4374, cn ? 4380 : 4370);
    else
        m_btnPolarity.SetBitmaps(cn ? 4380 : 4370, cn ? 4381 : 4371, cn ? 4383 : 4373);
}

void COutRoute_Dlg::SetDelayValue(int code) { m_spinDelay.SetPos(code); }

void COutRoute_Dlg::SetDelayUnit(int unit)
{
    // The index is the unit code (0 ms, 1 inch, 2 cm), giving edit types 0, 2 and 1; unit 1
    // selects type 2.
    static constexpr int kTypeOfUnit[3] = {0, 2, 1};
    if (unit < 0 || unit > 2)
        return;
    // The code is read before the type changes, so the edit shows the same delay in the new unit.
    const int code = m_spinDelay.GetPos();
    m_editDelay.SetType(kTypeOfUnit[unit], QString());
    m_editDelay.SetValue(code);
}

void COutRoute_Dlg::SetMixOn(int k, int on)
{
    // k counts from 1; a switch number outside 1..kMixSwitches changes nothing.
    if (k < 1 || k > kMixSwitches)
        return;
    m_bMixOn[k - 1] = on ? 1 : 0;
    int a, b, c;
    MixFaces(k, a, b, c);
    // On reverses the face order so the unchecked look shows the lit face c.
    if (m_bMixOn[k - 1])
        m_btnMix[k - 1].SetBitmaps(c, b, a, a, b, c);
    else
        m_btnMix[k - 1].SetBitmaps(a, b, c, a, b, c);
}

void COutRoute_Dlg::EnableStrip(int enable)
{
    // A missing record counts as role 0, so the whole strip follows the enable flag.
    const int role = m_pOutData ? m_pOutData->GetRole() : 0;
    if (role == 0) {
        for (QWidget* w : std::initializer_list<QWidget*>{&m_btnRole, &m_btnOn, &m_btnPolarity, &m_editLevel,
                                                         &m_sliderLevel, &m_btnSelect})
            w->setEnabled(enable != 0);
        // The slider has its own Enable besides the widget flag, and both are set.
        m_sliderLevel.Enable(enable);
        setEnabled(enable != 0);
    } else if (enable) {
        m_btnOn.setEnabled(true);
        m_btnRole.setEnabled(true);
    }
}

// --- Messages

bool COutRoute_Dlg::OnCommand(int id, int code, QWidget* control)
{
    switch (id) {
    case IDC_STRIP_LEVEL_EDIT:
    // Both controls land here, and OnLevelEdit reads the spin, which holds the shared code.
    case IDC_STRIP_LEVEL_SPIN: OnLevelEdit(); return true;
    case IDC_STRIP_ON: OnOnOff(); return true;
    case IDC_STRIP_POLARITY: OnPolarity(); return true;
    case IDC_STRIP_DELAY_EDIT:
    case IDC_STRIP_DELAY_SPIN: OnDelay(id); return true;
    case IDC_STRIP_SELECT:
        // The strip does not change its own select state; the notify window decides which output
        // is selected.
        if (m_pNotifyWnd)
            m_pNotifyWnd->PostMessage(WM_SELECT_OUTPUT, WPARAM(m_nChannel), 0);
        return true;
    case IDC_STRIP_LINK: return true; // clicks arrive as WM_BUTTON_CLICK_KIND
    case IDC_STRIP_ROLE: OnRoleButton(); return true;
    case ID_CHANNEL_COPY: OnCopy(); return true;
    case ID_CHANNEL_PASTE: OnPaste(true); return true;
    default: break;
    }
    // With IDC_STRIP_MIX1 + 2, for example, switch 3 toggles.
    if (id >= IDC_STRIP_MIX1 && id < IDC_STRIP_MIX1 + kMixSwitches) {
        OnMixSwitch(id - IDC_STRIP_MIX1 + 1);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

LRESULT COutRoute_Dlg::OnMessage(const Message& message)
{
    switch (message.msg) {
    // The moving and moved messages share one handler; only the released flag differs, and it
    // moves focus to the edit.
    case WM_SLIDER_MOVING: OnFaderMoved(int(message.wParam), false); return 0;
    case WM_SLIDER_MOVED: OnFaderMoved(int(message.wParam), true); return 0;
    case WM_BUTTON_CLICK_KIND: OnLinkClick(int(message.wParam)); return 0;
    // These two arrive from the key filter; a key paste passes fromMenu false, so it does not
    // select the strip.
    case WM_CHANNEL_COPY: OnCopy(); return 0;
    case WM_CHANNEL_PASTE: OnPaste(false); return 0;
    case WM_FOCUS_NEXT:
        if (m_pNotifyWnd)
            m_pNotifyWnd->PostMessage(WM_FOCUS_NEXT, message.wParam, message.lParam);
        return 0;
    default: return Dialog::OnMessage(message);
    }
}

// --- Level

void COutRoute_Dlg::OnLevelEdit()
{
    if (!m_pOutData)
        return;
    const int code = m_spinLevel.GetPos();
    // A code that already matches the record writes and posts nothing.
    if (code == m_pOutData->GetGain())
        return;
    m_pOutData->SetGain(code);
    // Raising or lowering the level of an output that is off turns it on.
    if (!m_pOutData->GetOn())
        m_pOutData->SetOn(1);
    m_nLevel = code;
    m_bOn = m_pOutData->GetOn();
    SetOnState(m_bOn);
    m_sliderLevel.SetPos(code);
    if (m_pNotifyWnd)
        m_pNotifyWnd->PostMessage(WM_STRIP_LEVEL_CHANGED, WPARAM(m_nChannel), LPARAM(code));
    // Runs after the notify post, on the new code.
    ApplyPartnerRule(code);
}

void COutRoute_Dlg::OnFaderMoved(int controlId, bool released)
{
    // Messages from other sliders only reach the edited mark below.
    if (controlId == IDC_STRIP_FADER && m_pOutData) {
        const int code = m_sliderLevel.GetPos();
        if (code != m_pOutData->GetGain()) {
            m_pOutData->SetGain(code);
            m_spinLevel.SetPos(code);
            if (!m_pOutData->GetOn()) {
                m_pOutData->SetOn(1);
                m_bOn = 1;
                m_spinLevel.SetPos(code);
            }
            m_nLevel = code;
            SetOnState(m_pOutData->GetOn());
            if (m_pNotifyWnd)
                m_pNotifyWnd->PostMessage(WM_STRIP_LEVEL_CHANGED, WPARAM(m_nChannel), LPARAM(code));
            ApplyPartnerRule(code);
        }
        if (released)
            m_editLevel.setFocus(Qt::OtherFocusReason);
    }
    // Any fader message marks the output edited, even with no change; a set mark stops a later
    // single link click from rejoining a remembered slot, and LeaveSlot clears it.
    if (m_pHost && ValidOutput(m_nChannel))
        m_pHost->Groups().m_nOutEdited[m_nChannel] = 1;
}

void COutRoute_Dlg::ApplyPartnerRule(int level)
{
    if (!m_pHost)
        return;
    // Only the last two outputs pair: with 8 outputs, 7 pairs with 6 and 6 with 7, and outputs
    // 0..5 return; with 1 output there is no partner.
    const int last = g_nOutChannels - 1;
    int partner = -1;
    if (m_nChannel == last)
        partner = last - 1;
    else if (m_nChannel == last - 1)
        partner = last;
    if (partner < 0)
        return;
    // The pair level is the smaller of the two, or this level when the partner reads negative:
    // level 120 with partner 90 gives 90, with partner 150 gives 120, and with partner -1 gives
    // 120.
    int value = m_pHost->StripLevel(partner);
    if (value > level || value < 0)
        value = level;
    m_pHost->SetPairLevel(value);
}

// --- On/off, polarity, delay, mix

void COutRoute_Dlg::OnOnOff()
{
    if (!m_pOutData)
        return;
    // The toggle reads the record rather than the button's check, so the button cannot drift from
    // the data.
    const int on = m_pOutData->GetOn() ? 0 : 1;
    m_bOn = on;
    m_pOutData->SetOn(on);
    SetOnState(on);
    // The host hears of it through a bit mask: channel 3 sends 8.
    if (m_pHost && ValidOutput(m_nChannel))
        m_pHost->OutputValuesChanged(1u << m_nChannel);
}

void COutRoute_Dlg::OnPolarity()
{
    if (!m_pOutData)
        return;
    const int polarity = m_pOutData->GetPolarity() ? 0 : 1;
    // Like on/off, the new state comes from the record and is reported by channel mask.
    m_nPolarity = polarity;
    m_pOutData->SetPolarity(polarity);
    SetPolarityState(polarity);
    if (m_pHost && ValidOutput(m_nChannel))
        m_pHost->OutputValuesChanged(1u << m_nChannel);
}

void COutRoute_Dlg::OnDelay(int id)
{
    // The value comes from whichever control sent the command; the record is never written here,
    // so the receiver of the post stores it.
    const int code = id == IDC_STRIP_DELAY_EDIT ? m_editDelay.GetValue() : m_spinDelay.GetPos();
    // A click on the field changes nothing and tells nobody: a refresh would
    // re-set the text the click has just selected for typing over.
    if (m_pOutData && code == m_pOutData->GetDelay())
        return;
    // Without a record every delay command is posted.
    if (m_pNotifyWnd)
        m_pNotifyWnd->PostMessage(WM_STRIP_VALUE_CHANGED, WPARAM(m_nChannel), LPARAM(code));
}

void COutRoute_Dlg::OnMixSwitch(int k)
{
    // Switches 5 and 6 are hidden and do nothing.
    if (k < 1 || k > 4)
        return;
    // The toggle comes from the strip's own mix state, not from any record.
    const int on = m_bMixOn[k - 1] ? 0 : 1;
    SetMixOn(k, on);
    if (m_pNotifyWnd)
        m_pNotifyWnd->PostMessage(WM_STRIP_TOGGLE_1 + uint32_t(k - 1), WPARAM(m_nChannel), LPARAM(on));
}

// --- Link groups

bool COutRoute_Dlg::StartGroup(bool byDoubleClick)
{
    // Gives this output a fresh slot; it returns false after the box, with nothing changed, when
    // no slot is free.
    CLinkGroupTable& groups = m_pHost->Groups();
    const int ch = m_nChannel;
    const int s = groups.FindFreeLinkGroup();
    if (s < 0) {
        ModelMessageBox(Tr("All link groups are in use: unlink an output first.",
                           "所有联调组都已使用,请先取消一个通道的联调"),
                        MB_OK, 0);
        return false;
    }
    // Slots 0..7 show their numbered face; any higher slot shows the plain face.
    const int face = s < 8 ? (g_bChinese ? m_nLinkBmpCn[s] : m_nLinkBmpEn[s]) : (g_bChinese ? 822 : 853);
    m_btnLink.SetCheckedBitmap(face);
    g_nLinkGroup[ch] = s + 1;
    if (byDoubleClick) {
        // A double click makes this strip the only selected one and the current output, and
        // redraws the output page from it.
        for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
            m_pHost->SetStripSelected(i, i == ch);
        SetSelected(1);
        g_nCurOutput = ch;
        m_pHost->RefreshOutputPageFrom(ch);
        m_pHost->RepaintView();
        update();
    }
    // These let a later single click on another strip join this group through g_nLinkSelOutput.
    g_bLinkGroupStarted = 1;
    g_nLinkSelOutput = ch;
    groups.m_nGroupInUse[s] = 1;
    groups.m_nGroupCount[s] += 1;
    groups.m_nGroupMask[s] |= 1 << ch;
    g_nLinkSelGroup = s;
    // The ref holds the slot with the left flag clear, meaning an active member.
    groups.m_OutGroupRef[ch] = {0, s};
    return true;
}

void COutRoute_Dlg::JoinGroupOf(int k)
{
    // Callers have checked that k holds a valid slot; this output takes k's group and k's
    // settings.
    CLinkGroupTable& groups = m_pHost->Groups();
    const int ch = m_nChannel;
    const int s = g_nLinkGroup[k] - 1;
    g_nLinkGroup[ch] = g_nLinkGroup[k];
    m_pHost->MuteLinkedGroup(k, 1);
    // The copy from k into this output runs between muting k's linked group and unmuting it.
    m_pHost->Link().CopyOutputChannelSimple(k, ch);
    m_pHost->MuteLinkedGroup(k, 0);
    m_pHost->SyncLinkedStrips(k, g_nLinkGroup[k]);
    // Both outputs are reported: ch 2 with k 5 gives mask 0x24.
    m_pHost->OutputValuesChanged((1u << ch) | (1u << k));
    // A rejoin may land on the current output: the output page must show the
    // settings it just took, or its next step would start from the old ones.
    if (ch == g_nCurOutput)
        m_pHost->RefreshOutputPageFrom(ch);
    // The global flag marks that some output is linked; the level and delay page shows it as its
    // link symbol.
    g_bLinkOn = 1;
    m_pHost->RedrawOutputGraph(-1);
    const int face = s < 8 ? (g_bChinese ? m_nLinkBmpCn[s] : m_nLinkBmpEn[s]) : (g_bChinese ? 822 : 853);
    m_btnLink.SetCheckedBitmap(face);
    // The slot is already in use, so only its count and member mask grow.
    groups.m_nGroupCount[s] += 1;
    groups.m_nGroupMask[s] |= 1 << ch;
    groups.m_OutGroupRef[ch] = {0, s};
}

int COutRoute_Dlg::LeaveSlot()
{
    // Removes this output from its slot and returns that slot, -1 when it had none.
    CLinkGroupTable& groups = m_pHost->Groups();
    const int ch = m_nChannel;
    const int s = g_nLinkGroup[ch] - 1;
    g_nLinkGroup[ch] = 0;
    if (ValidSlot(s)) {
        groups.m_nGroupCount[s] -= 1;
        // A slot with 2 members drops to 1 and stays in use; a slot with 1 member drops to 0 and
        // is freed.
        if (groups.m_nGroupCount[s] <= 0) {
            groups.m_nGroupCount[s] = 0;
            groups.m_nGroupInUse[s] = 0;
        }
        groups.m_nGroupMask[s] &= ~(1 << ch);
    }
    groups.m_OutGroupRef[ch].bLeft = 0;
    groups.m_nOutEdited[ch] = 0;
    // The started flag is cleared for all strips, so a single click elsewhere no longer joins
    // through g_nLinkSelOutput.
    g_bLinkGroupStarted = 0;
    return s;
}

void COutRoute_Dlg::LeaveAndRelease(bool remember)
{
    CLinkGroupTable& groups = m_pHost->Groups();
    const int ch = m_nChannel;
    const int s = LeaveSlot();
    // A strip that is not the current output loses its select mark; the current one keeps it while
    // every other strip is deselected.
    if (ch != g_nCurOutput)
        SetSelected(0);
    else
        for (int i = 0; i < g_nOutChannels && i < kMaxOutputs; ++i)
            if (i != ch)
                m_pHost->SetStripSelected(i, 0);
    // Once the slot is freed, every mask bit left in it goes, together with those outputs' left
    // flags.
    if (ValidSlot(s) && !groups.m_nGroupInUse[s]) {
        // The slot emptied: nobody can rejoin it any more.
        for (int i = 0; i < kMaxOutputs; ++i)
            if (groups.m_nGroupMask[s] & (1 << i)) {
                groups.m_OutGroupRef[i].bLeft = 0;
                groups.m_nGroupMask[s] &= ~(1 << i);
            }
    }
    if (remember)
        groups.m_OutGroupRef[ch] = {1, ValidSlot(s) ? s : 0};
}

void COutRoute_Dlg::OnLinkClick(int kind)
{
    if (!m_pHost || !ValidOutput(m_nChannel))
        return;
    CLinkGroupTable& groups = m_pHost->Groups();
    const int ch = m_nChannel;
    const int cur = g_nCurOutput;
    const bool checked = m_btnLink.GetCheck() != 0;
    // The kind is the mouse message id the link button passed on; any other kind returns after
    // this.
    const bool single = kind == int(WM_LBUTTONDOWN);
    const bool dbl = kind == int(WM_LBUTTONDBLCLK);
    const bool right = kind == int(WM_RBUTTONDOWN);
    if (single)
        m_nClickKind = 1;
    else if (dbl)
        m_nClickKind = 2;
    if (!single && !dbl && !right)
        return;

    // checked is the button's state before this click; nowChecked is the state written back at the
    // end.
    bool nowChecked = checked;
    if (right) {
        // A right click on a linked output leaves without remembering the slot; on an unlinked one
        // it does nothing.
        if (!checked)
            return;
        LeaveAndRelease(false);
        nowChecked = false;
    } else if (!checked) {
        OutGroupRef& ref = groups.m_OutGroupRef[ch];
        if (dbl) {
            // A double click drops this output's bit from its remembered slot, so it starts a new
            // group rather than rejoining.
            if (ref.bLeft && ValidSlot(ref.nSlot))
                groups.m_nGroupMask[ref.nSlot] &= ~(1 << ch);
            // A failed start returns before the link byte and check are touched.
            if (!StartGroup(true))
                return;
        } else if (ref.bLeft && groups.m_nOutEdited[ch] == 0 && ValidSlot(ref.nSlot)) {
            // Rejoin the remembered slot, copying from its lowest-numbered
            // member; a slot with no member left starts a new group instead.
            const int s = ref.nSlot;
            int k = -1;
            // The k < 0 test stops at the first match, the lowest index: with outputs 2 and 5
            // still in slot 1, k is 2.
            for (int i = 0; i < kMaxOutputs && k < 0; ++i)
                if (i != ch && (groups.m_nGroupMask[s] & (1 << i)) && g_nLinkGroup[i] == s + 1)
                    k = i;
            if (k >= 0) {
                g_nLinkGroup[ch] = s + 1;
                JoinGroupOf(k);
            } else {
                ref.bLeft = 0;
                if (!StartGroup(false))
                    return;
            }
        } else if (ValidOutput(cur) && cur != ch && ValidSlot(g_nLinkGroup[cur] - 1)) {
            JoinGroupOf(cur);
        } else if (ch != cur && ValidOutput(g_nLinkSelOutput) && g_nLinkSelOutput != ch && g_bLinkGroupStarted == 1
                   && ValidSlot(g_nLinkGroup[g_nLinkSelOutput] - 1)) {
            JoinGroupOf(g_nLinkSelOutput);
        } else if (!StartGroup(false)) {
            return;
        }
        nowChecked = true;
    } else if (dbl) {
        // A double click on a linked output leaves and starts a new group; if none is free, the
        // output stays unlinked.
        LeaveSlot();
        if (!StartGroup(true)) {
            nowChecked = false;
        } else {
            nowChecked = true;
        }
    } else {
        // Single click on a linked output: leave, remembering the slot.
        LeaveAndRelease(true);
        bool anyInUse = false;
        // Only slots below both g_nOutChannels and kLinkGroupSlots are checked.
        for (int i = 0; i < g_nOutChannels && i < kLinkGroupSlots; ++i)
            anyInUse |= groups.m_nGroupInUse[i] != 0;
        // With no slot in use, every remembered left flag is cleared, so no output can rejoin.
        if (!anyInUse)
            for (OutGroupRef& r : groups.m_OutGroupRef)
                r.bLeft = 0;
        nowChecked = false;
    }
    // The byte is written after membership settles; an output that left writes 0.
    WriteLinkByte();
    // The check is set from the outcome, not from the button's own toggle.
    m_btnLink.SetCheck(nowChecked ? 1 : 0);
    // The output page's role slot shows the select mark the link left.
    m_pHost->SetStripSelected(m_nChannel, IsSelected());
    // The host hears of it only after the byte and check agree.
    m_pHost->LinkStateChanged();
}

void COutRoute_Dlg::WriteLinkByte()
{
    {
        // The image byte is written under g_csSend; the lock is released before the record is
        // marked.
        std::lock_guard lock(g_csSend);
        // Group 3 writes byte 3; an unlinked output writes 0.
        g_CurrentImage.out[m_nChannel].bytes[kOutLinkGroupByte] = uint8_t(g_nLinkGroup[m_nChannel]);
    }
    if (m_pOutData)
        m_pOutData->SetLimitDirty(1);
}

// --- Copy and paste

void COutRoute_Dlg::OnCopy()
{
    if (!ValidOutput(m_nChannel))
        return;
    // Only one output carries the copy flag: copying on 2 and then on 5 leaves flag[2] 0, flag[5]
    // 1 and nSource 5.
    if (ValidOutput(g_CopyState.nSource))
        g_CopyState.nFlag[g_CopyState.nSource] = 0;
    g_CopyState.nFlag[m_nChannel] = 1;
    g_CopyState.nSource = m_nChannel;
}

void COutRoute_Dlg::OnPaste(bool fromMenu)
{
    if (!ValidOutput(m_nChannel))
        return;
    // A linked output refuses the paste with a box; an invalid source, or the output itself as
    // source, returns silently.
    if (IsLinkedToOther(m_nChannel)) {
        ModelMessageBox(Tr("The output is linked: copying into it is not allowed", "已经联调,禁止通道拷贝"), MB_OK, 0);
        return;
    }
    const int source = g_CopyState.nSource;
    if (!ValidOutput(source) || source == m_nChannel)
        return;
    const QString text = g_bChinese
                             ? QStringLiteral("是否拷贝") + g_strChName[source] + QStringLiteral("的数据到") + g_strChName[m_nChannel]
                             : QStringLiteral("Whether copy ") + g_strChName[source] + QStringLiteral(" data to ")
                                   + g_strChName[m_nChannel];
    // The answer is about the unit open while the box shows. The paste runs
    // later, after a connect held for the box, so it carries that link's
    // number and the page refuses it once another link has started.
    const uint32_t link = m_pHost ? m_pHost->Link().LinkSerial() : 0;
    // Only a yes answer goes on; any other answer drops the paste.
    if (ModelMessageBox(text, MB_YESNO, g_bChinese ? kCaptionPromptCn : kCaptionPromptEn) != IDYES)
        return;
    if (m_pHost)
        if (MessageTarget* page = m_pHost->OutputPageWindow()) {
            // wParam holds the source, lParam the target, and the data holds the link serial as 4
            // little-endian bytes.
            Message paste{WM_CHANNEL_PASTE, WPARAM(source), LPARAM(m_nChannel), std::vector<uint8_t>(4)};
            platform::WriteLE32(paste.data.data(), link);
            page->PostMessage(paste);
        }
    // Only the menu route also selects the strip; a Ctrl+V paste leaves the selection alone.
    if (fromMenu && m_pNotifyWnd)
        m_pNotifyWnd->PostMessage(WM_SELECT_OUTPUT, WPARAM(m_nChannel), 0);
}

int COutRoute_Dlg::RunCopyMenu(QMenu& menu, const QPoint& globalPos)
{
    // The menu runs inside a modal scope; both the copy menu and the role menu go through here.
    const platform::ModalScope modal;
    const QAction* chosen = menu.exec(globalPos);
    // The chosen action's data is the command; a dismissed menu gives 0.
    return chosen ? chosen->data().toInt() : 0;
}

void COutRoute_Dlg::ShowCopyMenu(const QPoint& globalPos)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(Tr("Copy", "复制"));
    copy->setData(ID_CHANNEL_COPY);
    QAction* paste = menu.addAction(Tr("Paste", "粘贴"));
    paste->setData(ID_CHANNEL_PASTE);
    // Paste is offered only while a valid source output is flagged.
    paste->setEnabled(ValidOutput(g_CopyState.nSource));
    const int command = RunCopyMenu(menu, globalPos);
    if (command == ID_CHANNEL_COPY)
        OnCopy();
    else if (command == ID_CHANNEL_PASTE && paste->isEnabled())
        OnPaste(true);
}

void COutRoute_Dlg::OnRoleButton()
{
    if (!ValidOutput(m_nChannel))
        return;
    const int own = OutputRole(m_nChannel);
    {
        // The menu's states as if this output's role were free; the
        // program's own states stay as they are.
        std::lock_guard lock(g_csSend);
        // The globals are saved, the own role released, the result copied for the menu and the
        // globals restored, all under the same lock, so other code never sees the released state.
        uint8_t saved[kRoleStateSize];
        std::copy(std::begin(g_byRoleState), std::end(g_byRoleState), saved);
        ReleaseRole(own, m_nChannel);
        std::copy(std::begin(g_byRoleState), std::end(g_byRoleState), m_byRoleMenuState);
        std::copy(std::begin(saved), std::end(saved), std::begin(g_byRoleState));
    }
    QMenu menu(this);
    for (int r = 0; r < kRoleCount; ++r) {
        QAction* entry = menu.addAction(RoleName(r, g_bChinese != 0));
        // Entry r carries 4100 + r, so data 4103 picks role 3.
        entry->setData(4100 + r);
        entry->setCheckable(true);
        // Role 0 is always enabled and never checked, even when it is this output's role.
        if (r == 0) {
            entry->setEnabled(true);
        } else if (r == own) {
            entry->setChecked(true);
        } else {
            const uint8_t state = m_byRoleMenuState[r];
            // Other roles show as checked when taken and can be chosen only when free.
            entry->setChecked(state == kRoleTaken);
            entry->setEnabled(state == kRoleFree);
        }
    }
    // The flag is set only while the menu runs.
    m_bRoleMenuOpen = 1;
    const QRect button = m_btnRole.geometry();
    // The menu opens 2 pixels below the role button.
    const int command = RunCopyMenu(menu, mapToGlobal(QPoint(button.left(), button.bottom() + 2)));
    m_bRoleMenuOpen = 0;
    const int role = command - 4100;
    // A dismissed menu gives -4100 and is ignored; an unchanged role posts nothing, and the change
    // is left to the notify window.
    if (role >= 0 && role < kRoleCount && role != own && m_pNotifyWnd)
        m_pNotifyWnd->PostMessage(WM_OUTPUT_ROLE_CHANGED, WPARAM(m_nChannel), LPARAM(role));
}

// --- Mouse, keys, painting

void COutRoute_Dlg::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    // A right press is never passed on to the base handler, even when a child lies under the
    // pointer.
    if (event->button() == Qt::RightButton) {
        // Only the strip's own surface: a right click a control passes on
        // (the Link button's, say) is not a request for this menu.
        if (!childAt(event->position().toPoint()))
            ShowCopyMenu(event->globalPosition().toPoint());
        return;
    }
    Dialog::mousePressEvent(event);
}

bool COutRoute_Dlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            setFocus(Qt::MouseFocusReason);
        // Returning false lets the control handle the press as usual after focus moves.
        return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return Dialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Shortcut overrides are never consumed, so Ctrl+C and Ctrl+V come back as real key presses.
    if (event->type() == QEvent::ShortcutOverride)
        return false;
    // A key goes to the focused control and then up through its parents while
    // none takes it, so the filter may meet one press at a control and again
    // at the strip: only its first stop copies or pastes.
    auto* at = qobject_cast<QWidget*>(watched);
    QWidget* focus = at ? at->window()->focusWidget() : nullptr;
    const bool passedUp = focus && focus != at && at->isAncestorOf(focus);
    // With focus in the level edit, the press is first seen at the edit (not passed up) and posts
    // once; when it reaches the strip, the strip is an ancestor of the focus and it posts nothing.
    if ((key->modifiers() & Qt::ControlModifier) && !passedUp) {
        if (key->key() == Qt::Key_C)
            PostMessage(WM_CHANNEL_COPY, 0, 0);
        else if (key->key() == Qt::Key_V)
            PostMessage(WM_CHANNEL_PASTE, 0, 0);
    }
    // These keys are eaten at every stop and return focus to the strip, so Tab never moves on and
    // Enter or Escape reach no other handler.
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        setFocus(Qt::OtherFocusReason);
        return true;
    default: return false;
    }
}

void COutRoute_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background follows the language and sets the strip's size for the frame below.
    const QPixmap back = (g_bChinese ? m_bmpBackCn : m_bmpBackEn).Pixmap();
    p.drawPixmap(0, 0, back);
    // The labels the skin carries beside its controls.
    p.setPen(resources::ArtColors::DimText());
    p.setFont(MakeFont(g_bChinese ? QStringLiteral("宋体") : QStringLiteral("Arial"), -11));
    // Only the first four mix switches get a label, drawn in a 36 pixel box to their right.
    for (int k = 0; k < 4; ++k) {
        const QRect r = m_btnMix[k].geometry();
        p.drawText(QRect(r.right() + 4, r.top() - 2, 36, r.height() + 4), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(resources::StripMixLabel(k)));
    }
    const QRect delay = m_editDelay.geometry();
    p.drawText(QRect(delay.left() - 4, delay.top() - 16, delay.width() + 4, 14), Qt::AlignCenter,
               Tr("Delay", "延时"));
    // A rule between the mix switches and the delay.
    p.drawLine(92, 132, 92, 204);
    const QRect level = m_editLevel.geometry();
    p.drawText(QRect(level.left() - 6, level.top() - 15, level.width() + 12, 14), Qt::AlignCenter,
               Tr("Level", "电平"));
    // The current output gets a 1 pixel frame; width minus one keeps the rectangle inside the
    // background.
    if (m_nChannel == g_nCurOutput) {
        p.setPen(QPen(ToQColor(kCurrentFrame), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(0, 0, back.width() - 1, back.height() - 1));
    }
}
