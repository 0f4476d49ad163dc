/*
 * Runs the master volume panel, which has two modes sharing one area, switched by the mode button.
 * In master mode the master fader, edit and spin move together, and each change is posted to the
 * parent (or the host window) as WM_MASTER_LEVEL_CHANGED. In pair mode the second fader, edit and
 * spin set the gain of the last two outputs through ApplyPair, switch them on and tell the host
 * which outputs changed. The mute button writes the global master on byte under the send lock.
 * Enter, Escape and Return, pressed anywhere in the panel, return focus to the panel.
 */
#include "pages/input/GainDlg.h"

#include <algorithm>

#include <QKeyEvent>
#include <QPainter>

#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/PresetImage.h"
#include "model/SendDataQueue.h"
#include "link/LinkSession.h"
#include "pages/PageHost.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CGainDlg::CGainDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    SetKeyMode(kFocusDialogKeys);
}

CGainDlg::~CGainDlg() = default;

// The base call runs first, so the template's controls exist before they are bound to the members
// and moved.
bool CGainDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    BindControl(IDC_GAIN_MODE, m_btnMode);
    BindControl(IDC_GAIN_MUTE, m_btnMute);
    BindControl(IDC_GAIN_MASTER_EDIT, m_editMaster);
    BindControl(IDC_GAIN_MASTER_SPIN, m_spinMaster);
    BindControl(IDC_GAIN_MASTER_FADER, m_sliderMaster);
    BindControl(IDC_GAIN_PAIR_FADER, m_sliderPair);
    BindControl(IDC_GAIN_PAIR_EDIT, m_editPair);
    BindControl(IDC_GAIN_PAIR_SPIN, m_spinPair);
    // The panel is laid out in pixels: 84 x 236 with the title bar on top.
    m_sliderMaster.move(2, 46);
    m_editMaster.setGeometry(34, 100, 48, 18);
    m_btnMute.move(37, 204);
    m_sliderPair.move(0, 48);
    m_editPair.setGeometry(4, 180, 76, 18);
    m_btnMode.move(8, 22);
    m_btnMode.raise();

    // Runs before any later bitmap setup and sets the mode button's face and the background for
    // the current language.
    UpdateLanguage();

    m_spinMaster.SetBuddy(&m_editMaster);
    m_editMaster.SetStep(1.0);
    m_editMaster.SetOffset(60.0);
    m_editMaster.SetType(25, QStringLiteral("dB"));
    m_spinMaster.SetRange32(0, kMasterMax);
    // The master edit is tied to its slider one way. The pair edit and slider below are tied both
    // ways.
    m_editMaster.SetBuddySlider(&m_sliderMaster);

    m_spinPair.SetBuddy(&m_editPair);
    m_editPair.SetStep(0.1);
    m_editPair.SetOffset(60.0);
    m_editPair.SetType(23, QStringLiteral("dB"));
    m_spinPair.SetRange32(0, kPairMax);
    m_editPair.SetLimitText(6);
    // Uses the shared Arial 14 font when it exists; otherwise one is made. The master edit copies
    // the pair edit's font.
    m_editPair.setFont(g_fontArial14 ? *g_fontArial14 : MakeFont(QStringLiteral("Arial"), -14));
    m_editMaster.setFont(m_editPair.font());

    m_sliderPair.SetChannelBitmaps(912, 912, false, CBitmapSlider::kColorFromPixel);
    m_sliderPair.SetThumbBitmaps(358, 282, true, CBitmapSlider::kColorFromPixel);
    m_sliderPair.SetThumbOverlayBitmap(4410);
    m_sliderPair.SetRange(0, kPairMax, false);
    m_sliderPair.SetMargins(33, 18, 1, 7);
    m_sliderPair.SetBuddyEdit(&m_editPair);
    m_editPair.SetBuddySlider(&m_sliderPair);
    m_sliderPair.SetMoveNotify(1);
    // The panel opens in master mode: the pair controls start hidden and the mode button
    // unchecked.
    m_sliderPair.hide();
    m_editPair.Show(SW_HIDE);

    m_sliderMaster.SetRange(0, kMasterMax, false);
    // Our groove and thumb are drawn for a thumb at the groove's left edge.
    m_sliderMaster.SetMargins(1, 3, 1, 3);

    m_btnMute.SetBitmaps(814, 815, 816, 816, 817, 814);
    m_btnMode.SetCheck(0);
    m_btnMute.SetCheck(0);
    m_bmpBack = resources::ArtFace::Bitmap(m_nBackId);

    // The filter goes on every child, so Enter and Escape in an edit are caught before the edit
    // handles them.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    return true;
}

// Stores the id so OnInitDialog can load the same bitmap again, then repaints.
void CGainDlg::SetBackBitmap(int id)
{
    m_nBackId = id;
    m_bmpBack = resources::ArtFace::Bitmap(id);
    update();
}

void CGainDlg::SetSliderBitmaps(int channelId)
{
    m_sliderMaster.SetChannelBitmaps(channelId, channelId, false, CBitmapSlider::kColorFromPixel);
}

void CGainDlg::SetThumbBitmaps(int thumbId, int activeId)
{
    m_sliderMaster.SetThumbBitmaps(thumbId, activeId, true, CBitmapSlider::kColorFromPixel);
}

void CGainDlg::SetSliderRange(int min, int max) { m_sliderMaster.SetRange(min, max, true); }

// Only the display moves: nothing is posted and no data is written.
void CGainDlg::SetVolume(int value)
{
    m_sliderMaster.SetPos(value);
    m_spinMaster.SetPos(value);
}

void CGainDlg::SetPairValue(int code)
{
    m_sliderPair.SetPos(code);
    m_spinPair.SetPos(code);
}

// Each language has its own set of mode button bitmaps and its own background: 818 or 854.
void CGainDlg::UpdateLanguage()
{
    if (g_bChinese)
        m_btnMode.SetBitmaps(904, 905, 906, 906, 907, 904);
    else
        m_btnMode.SetBitmaps(908, 909, 910, 910, 911, 908);
    SetBackBitmap(g_bChinese ? 818 : 854);
}

bool CGainDlg::OnCommand(int id, int code, QWidget* control)
{
    switch (id) {
    case IDC_GAIN_MUTE: OnMute(); return true;
    case IDC_GAIN_MASTER_EDIT:
    case IDC_GAIN_MASTER_SPIN: OnMasterEdit(); return true;
    case IDC_GAIN_MODE: OnModeButton(); return true;
    // The pair edit takes its value from the spin and the spin takes its value from the edit, so
    // each control's notification carries the value it was given to the other two and to the
    // outputs.
    case IDC_GAIN_PAIR_EDIT: {
        const int value = m_spinPair.GetPos();
        m_editPair.SetValue(value);
        m_sliderPair.SetPos(value);
        ApplyPair(value);
        return true;
    }
    case IDC_GAIN_PAIR_SPIN: {
        const int value = m_editPair.GetValue();
        m_spinPair.SetPos(value);
        m_sliderPair.SetPos(value);
        ApplyPair(value);
        return true;
    }
    default: return Dialog::OnCommand(id, code, control);
    }
}

LRESULT CGainDlg::OnMessage(const Message& message)
{
    switch (message.msg) {
    // WM_SLIDER_MOVING arrives during a drag and WM_SLIDER_MOVED on release; wParam names the
    // fader.
    case WM_SLIDER_MOVING: OnSliderMoved(int(message.wParam), false); return 0;
    case WM_SLIDER_MOVED: OnSliderMoved(int(message.wParam), true); return 0;
    default: return Dialog::OnMessage(message);
    }
}

// wParam carries this panel's control id and lParam the level. The host's window is used only when
// the panel has no parent window.
void CGainDlg::PostMasterLevel(int value)
{
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(WM_MASTER_LEVEL_CHANGED, WPARAM(GetDlgCtrlID()), LPARAM(value));
    else if (m_pHost && m_pHost->HostWindow())
        m_pHost->HostWindow()->PostMessage(WM_MASTER_LEVEL_CHANGED, WPARAM(GetDlgCtrlID()), LPARAM(value));
}

void CGainDlg::OnSliderMoved(int controlId, bool released)
{
    if (controlId == IDC_GAIN_MASTER_FADER) {
        const int value = m_sliderMaster.GetPos();
        m_spinMaster.SetPos(value);
        // Focus moves to the edit only on release, not during a drag.
        if (released)
            m_editMaster.setFocus(Qt::OtherFocusReason);
        PostMasterLevel(value);
    } else if (controlId == IDC_GAIN_PAIR_FADER) {
        const int value = m_sliderPair.GetPos();
        m_spinPair.SetPos(value);
        // The pair gain is written on every move, both during the drag and on release.
        ApplyPair(value);
    }
}

void CGainDlg::OnMasterEdit()
{
    const int value = m_spinMaster.GetPos();
    m_sliderMaster.SetPos(value);
    PostMasterLevel(value);
    // Only edits through the edit or spin mark the current output as edited, and only when
    // g_nCurOutput is a valid slot.
    if (m_pHost && g_nCurOutput >= 0 && g_nCurOutput < kLinkGroupSlots)
        m_pHost->Groups().m_nOutEdited[g_nCurOutput] = 1;
}

void CGainDlg::ApplyPair(int value)
{
    if (!m_pData)
        return;
    const int n = g_nOutChannels;
    // The last two outputs: with 8 outputs these are 7 and 6. An output without a record is
    // skipped.
    for (int i : {n - 1, n - 2}) {
        CKTV_OutData* rec = m_pData->GetOutData(i);
        if (!rec)
            continue;
        rec->SetGain(value);
        // A pair change switches on an output that is off, and its strip then shows the on state
        // and the level.
        if (!rec->GetOn())
            rec->SetOn(1);
        if (m_pHost) {
            m_pHost->SetStripOnState(i, rec->GetOn());
            m_pHost->SetStripLevel(i, value);
        }
    }
    // The mask names both outputs: with 8 outputs it is (1 << 7) | (1 << 6) = 0xC0.
    if (m_pHost && n >= 2)
        m_pHost->OutputValuesChanged((1u << (n - 1)) | (1u << (n - 2)));
}

void CGainDlg::OnModeButton()
{
    // The check still holds the state from before this click: 1 means pair mode was showing, so
    // the panel returns to master mode.
    if (m_btnMode.GetCheck()) {
        m_sliderPair.hide();
        m_editPair.Show(SW_HIDE);
        m_sliderMaster.show();
        m_editMaster.Show(SW_SHOW);
    } else {
        m_sliderMaster.hide();
        m_editMaster.Show(SW_HIDE);
        m_sliderPair.show();
        m_editPair.Show(SW_SHOW);
        const int n = g_nOutChannels;
        int value = -1;
        if (m_pHost)
            value = std::min(m_pHost->StripLevel(n - 1), m_pHost->StripLevel(n - 2));
        if (value == -1)
            value = kPairMax;
        m_sliderPair.SetPos(value);
        m_editPair.SetValue(value);
        m_spinPair.SetPos(value);
    }
    // The check flips only after the controls are switched, so IsPairMode reports the new mode.
    m_btnMode.SetCheck(m_btnMode.GetCheck() ? 0 : 1);
}

void CGainDlg::OnMute()
{
    {
        // The on byte is written under the send lock and takes the button's state from before the
        // click: checked gives 1, unchecked 0.
        std::lock_guard lock(g_csSend);
        g_byMasterOn = m_btnMute.GetCheck() ? 1 : 0;
    }
    if (m_pHost)
        m_pHost->Link().SetMasterPending(1);
    // The button flips after the byte is stored and before the host is told that master values
    // changed.
    m_btnMute.SetCheck(m_btnMute.GetCheck() ? 0 : 1);
    if (m_pHost)
        m_pHost->MasterValuesChanged();
}

void CGainDlg::keyPressEvent(QKeyEvent* event)
{
    // These keys only move focus to the panel and are not passed to the base class.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    Dialog::keyPressEvent(event);
}

bool CGainDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            setFocus(Qt::OtherFocusReason);
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

// The whole panel is the background bitmap drawn at the origin, and the controls sit on top of it.
void CGainDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bmpBack.Pixmap());
}
