/*
 * Builds and runs the column of eight curve-overlay toggles. OnInitDialog creates each button at
 * its fixed top from kButtonTop, and ShowToggles hides those beyond the device's output count. A
 * click flips g_bCurveOverlay for that output and asks the output page to refresh when the output
 * is not the one being edited.
 */
#include "pages/output/Changnal_Line.h"

#include <QPainter>

#include "model/Globals.h"
#include "pages/output/OutputDlg.h"

using namespace platform;

namespace {
// Tops of the eight toggles, output 0 first (template rows 1..83 in dialog units).
constexpr int kButtonTop[8] = {2, 25, 47, 70, 93, 116, 140, 161};
constexpr int kButtonHeight = 16;
}

CChangnal_Line::CChangnal_Line(QWidget* parent) : Dialog(nullptr, parent)
{
    // Keys are swallowed and OnOK/OnCancel do nothing, so Enter or Escape never close this
    // embedded column.
    SetKeyMode(kSwallowKeys);
}

CChangnal_Line::~CChangnal_Line() = default;

bool CChangnal_Line::OnInitDialog()
{
    m_bmpBack = resources::ArtFace::Bitmap(874, QSize(kWidth, kHeight));
    SetWindowSize(kWidth, kHeight);
    for (int i = 0; i < 8; ++i) {
        // ButtonOf(i) is array element 7 - i, so control id kFirstButton + i still names output i
        // even though the array runs bottom-up.
        CBitButton& b = ButtonOf(i);
        b.setParent(this);
        b.SetDlgCtrlID(kFirstButton + i);
        static_cast<platform::Wnd&>(b).PreSubclassWindow(); // owner-drawn, as a template button
        b.SetBitmaps(875 + 3 * i, 876 + 3 * i, 877 + 3 * i, 877 + 3 * i, 877 + 3 * i, 877 + 3 * i);
        b.setGeometry(0, kButtonTop[i], kWidth, kButtonHeight);
        b.show();
    }
    return true;
}

void CChangnal_Line::ShowToggles(int outputs)
{
    for (int i = 0; i < 8; ++i)
        ButtonOf(i).setVisible(i < outputs);
}

bool CChangnal_Line::OnCommand(int id, int code, QWidget* control)
{
    const int i = id - kFirstButton;
    if (i < 0 || i >= 8 || code != BN_CLICKED)
        return Dialog::OnCommand(id, code, control);
    CBitButton& b = ButtonOf(i);
    // The new state is the inverse of the shown check, so flag and face flip together: an
    // unchecked toggle stores 1 and is drawn checked.
    const int on = b.GetCheck() ? 0 : 1;
    g_bCurveOverlay[i] = on;
    b.SetCheck(on);
    // The current output's own curve is always drawn: its flag shows at the next redraw.
    if (i != g_nCurOutput && m_pOutputPage)
        m_pOutputPage->RefreshFromChannel();
    return true;
}

void CChangnal_Line::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bmpBack.Pixmap());
}
