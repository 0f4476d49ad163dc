/*
 * Runs the delay-unit panel. OnInitDialog binds four buttons, places them, marks the unit held in
 * g_nDelayUnit and loads both language backgrounds. A unit click re-faces all three unit buttons,
 * writes g_nDelayUnit under g_csSend and posts WM_DELAY_UNIT_CHANGED to the parent. That message
 * carries this panel's control id as wParam and the unit code as lParam. A mixer click posts
 * WM_DELAY_PANEL_TOGGLE with the switch's new state.
 */
#include "pages/output/DelayDlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "model/Globals.h"
#include "model/SendDataQueue.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"

using namespace platform;

CDelayDlg::CDelayDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    SetKeyMode(kFocusDialogKeys);
}

CDelayDlg::~CDelayDlg() = default;

bool CDelayDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    BindControl(IDC_DELAY_INCH, m_btnInch);
    BindControl(IDC_DELAY_CM, m_btnCm);
    BindControl(IDC_DELAY_MS, m_btnMs);
    BindControl(IDC_DELAY_MIXER, m_btnMixer);
    // Pixel layout of the 89 x 240 panel: the mixer switch under the title,
    // the unit buttons in a column below.
    m_btnMixer.move(7, 30);
    m_btnMs.move(16, 120);
    m_btnCm.move(16, 150);
    m_btnInch.move(16, 180);
    // g_nDelayUnit is the program's one delay unit: show it.
    SetMsCheck(g_nDelayUnit == kUnitMs);
    SetCmCheck(g_nDelayUnit == kUnitCm);
    SetInchCheck(g_nDelayUnit == kUnitInch);
    ApplyMixerFaces();
    m_bmpBackCn = resources::ArtFace::Bitmap(809);
    m_bmpBackEn = resources::ArtFace::Bitmap(810);
    return true;
}

void CDelayDlg::ApplyUnitFaces(CBitButton& button, int mEnglish, int selected)
{
    // The Chinese faces sit 10 ids above the English ones: for milliseconds, the English selected
    // face is 4322 and the Chinese one 4332.
    const int m = g_bChinese ? mEnglish + 10 : mEnglish;
    // A selected button shows m, m, m - 2; an unselected one shows m - 2, m - 1, m. In English, ms
    // selected gets 4322, 4322, 4320 and unselected 4320, 4321, 4322.
    if (selected)
        button.SetBitmaps(m, m, m - 2);
    else
        button.SetBitmaps(m - 2, m - 1, m);
}

void CDelayDlg::SetMsCheck(int on)
{
    m_bMs = on ? 1 : 0;
    ApplyUnitFaces(m_btnMs, 4322, m_bMs);
}

void CDelayDlg::SetCmCheck(int on)
{
    m_bCm = on ? 1 : 0;
    ApplyUnitFaces(m_btnCm, 4325, m_bCm);
}

void CDelayDlg::SetInchCheck(int on)
{
    m_bInch = on ? 1 : 0;
    ApplyUnitFaces(m_btnInch, 4328, m_bInch);
}

void CDelayDlg::ApplyMixerFaces()
{
    if (g_bChinese)
        m_btnMixer.SetBitmaps(799, 798, 808, 808, 798, 799);
    else
        m_btnMixer.SetBitmaps(812, 811, 813, 813, 811, 812);
}

void CDelayDlg::RefreshButtons(int ms, int cm, int inch)
{
    SetMsCheck(ms);
    SetCmCheck(cm);
    SetInchCheck(inch);
    ApplyMixerFaces();
    update();
}

void CDelayDlg::Post(uint32_t msg, int value)
{
    if (Wnd* parent = GetParentWnd())
        parent->PostMessage(msg, WPARAM(GetDlgCtrlID()), LPARAM(value));
}

void CDelayDlg::SelectUnit(int unit)
{
    SetMsCheck(unit == kUnitMs);
    SetCmCheck(unit == kUnitCm);
    // All three buttons are set from one comparison each, so a known unit marks exactly one of
    // them, while an unknown code marks none.
    SetInchCheck(unit == kUnitInch);
    {
        // Written under the lock before the post, so a handler of WM_DELAY_UNIT_CHANGED already
        // reads the new unit.
        std::lock_guard lock(g_csSend);
        g_nDelayUnit = unit;
    }
    Post(WM_DELAY_UNIT_CHANGED, unit);
}

bool CDelayDlg::OnCommand(int id, int code, QWidget* control)
{
    switch (id) {
    case IDC_DELAY_MS: SelectUnit(kUnitMs); return true;
    case IDC_DELAY_CM: SelectUnit(kUnitCm); return true;
    case IDC_DELAY_INCH: SelectUnit(kUnitInch); return true;
    case IDC_DELAY_MIXER: {
        // The new state is the inverse of the current check: an unchecked switch posts 1. The face
        // changes only after the message is posted.
        const int state = m_btnMixer.GetCheck() ? 0 : 1;
        Post(WM_DELAY_PANEL_TOGGLE, state);
        m_btnMixer.SetCheck(state);
        return true;
    }
    default: return Dialog::OnCommand(id, code, control);
    }
}

void CDelayDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape only return focus to the panel and are not passed to the base class, so
    // they never close it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    Dialog::keyPressEvent(event);
}

void CDelayDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The background is picked by g_bChinese at paint time, so a language change shows at the next
    // repaint, such as the update() in RefreshButtons.
    p.drawPixmap(0, 0, (g_bChinese ? m_bmpBackCn : m_bmpBackEn).Pixmap());
    // The skin's caption over the unit column.
    p.setPen(resources::ArtColors::DimText());
    p.drawText(QRect(4, 96, width() - 8, 18), Qt::AlignCenter, Tr("Delay unit", "延时单位"));
}
