/*
 * Draws the input-connector picture over its page and puts an image button on each drawn socket. A
 * click checks that button and posts its source number to the parent window. A constant table ties
 * each button id to its source, face images and place, and lookups by id search that table. The
 * page calls ShowLayout and CheckCurrentSource to follow the global AUX layout and current input.
 * It feeds CaptureBackground from its own paint so the panel can draw the page's pixels under its
 * picture.
 */
#include "pages/input/InMode_Dlg.h"

#include <QKeyEvent>
#include <QPainter>

#include "model/Globals.h"
#include "platform/UserMessages.h"
#include "resources/ArtFace.h"

using namespace platform;

namespace {

struct ConnectorInfo {
    int id;
    int source;
    int normal, hover, pressed; // checked faces: `pressed` for all three
    int chinese;                // first of the Chinese trio, 0 for none
    int x, y;                   // place on the picture
};

// The drawn panel has nine sockets in a row; each connector sits on its socket.
constexpr int kButtonSize = 64;
// Left edge of a button centred on socket i of nine equal sockets across 860 pixels. For i = 0 the
// centre is 860 / 18 = 47 in integer division, so the edge is 47 - 32 = 15; for i = 3 the centre
// is 334 and the edge 302.
constexpr int Socket(int i) { return 860 * (2 * i + 1) / 18 - kButtonSize / 2; }
// Puts the button's centre on row 101.
constexpr int kSocketY = 101 - kButtonSize / 2;

// AUX1, 4CH and 6CH share socket 3, and AUX2 and 4CH_AUX2 share socket 4; ShowLayout shows at most
// one of each group. The two hidden connectors have no Chinese faces.
constexpr ConnectorInfo kConnectorTable[CInMode_Dlg::kConnectors] = {
    {CInMode_Dlg::IDC_CONN_DIGITAL, 0, 673, 674, 675, 4448, Socket(0), kSocketY},
    {CInMode_Dlg::IDC_CONN_HIGH, 1, 676, 677, 678, 4451, Socket(1), kSocketY},
    {CInMode_Dlg::IDC_CONN_BLUETOOTH, 2, 688, 689, 690, 4454, Socket(2), kSocketY},
    {CInMode_Dlg::IDC_CONN_AUX1, 3, 655, 656, 657, 4430, Socket(3), kSocketY},
    {CInMode_Dlg::IDC_CONN_AUX2, 4, 658, 659, 660, 4433, Socket(4), kSocketY},
    {CInMode_Dlg::IDC_CONN_AUX3, 5, 661, 662, 663, 4436, Socket(5), kSocketY},
    {CInMode_Dlg::IDC_CONN_4CH, 3, 667, 668, 669, 4439, Socket(3), kSocketY},
    {CInMode_Dlg::IDC_CONN_4CH_AUX2, 4, 700, 701, 702, 4442, Socket(4), kSocketY},
    {CInMode_Dlg::IDC_CONN_6CH, 3, 670, 671, 672, 4445, Socket(3), kSocketY},
    {CInMode_Dlg::IDC_CONN_HIDDEN5, 5, 703, 704, 705, 0, Socket(6), kSocketY},
    {CInMode_Dlg::IDC_CONN_HIDDEN4, 4, 710, 711, 712, 0, Socket(7), kSocketY},
};

// Linear search of the table; an id that is no connector gives nullptr.
const ConnectorInfo* InfoOf(int id)
{
    for (const ConnectorInfo& s : kConnectorTable)
        if (s.id == id)
            return &s;
    return nullptr;
}

} // namespace

CInMode_Dlg::CInMode_Dlg(QWidget* parent) : Dialog(nullptr, parent)
{
    SetDlgCtrlID(IDD);
    SetKeyMode(kFocusDialogKeys);
    setFocusPolicy(Qt::ClickFocus);
    for (int k = 0; k < kConnectors; ++k) {
        m_btn[k].setParent(this);
        m_btn[k].SetDlgCtrlID(kConnectorTable[k].id);
        m_btn[k].move(kConnectorTable[k].x, kConnectorTable[k].y);
    }
    // Never visible: these jacks exist on the picture only.
    Connector(IDC_CONN_HIDDEN5)->ShowWindow(SW_HIDE);
    Connector(IDC_CONN_HIDDEN4)->ShowWindow(SW_HIDE);
}

bool CInMode_Dlg::OnInitDialog()
{
    m_picture = resources::ArtFace::Png(kPicture);
    m_nPicHeight = m_picture.Size().height();
    m_nPicWidth = m_picture.Size().width();
    // The window takes the picture's own size, so paintEvent draws it unscaled.
    SetWindowSize(m_nPicWidth, m_nPicHeight);
    m_pParentPage = nullptr;
    LoadButtonImages();
    return true;
}

void CInMode_Dlg::LoadButtonImages()
{
    for (int k = 0; k < kConnectors; ++k) {
        const ConnectorInfo& s = kConnectorTable[k];
        m_btn[k].LoadImages(s.normal, s.hover, s.pressed);
        m_btn[k].LoadCheckedImages(s.pressed, s.pressed, s.pressed);
        // A zero `chinese` skips the Chinese faces; otherwise the trio's third face also fills the
        // last three slots.
        if (s.chinese)
            m_btn[k].LoadChineseImages(s.chinese, s.chinese + 1, s.chinese + 2, s.chinese + 2, s.chinese + 2,
                                       s.chinese + 2);
    }
}

// Gives nullptr for an id outside the table; the callers in this file pass table ids only and use
// the result directly.
CBtnPng* CInMode_Dlg::Connector(int id)
{
    for (int k = 0; k < kConnectors; ++k)
        if (kConnectorTable[k].id == id)
            return &m_btn[k];
    return nullptr;
}

int CInMode_Dlg::SourceOf(int id)
{
    const ConnectorInfo* s = InfoOf(id);
    return s ? s->source : -1;
}

// Example: source 4 under layout 2 gives IDC_CONN_6CH, and source 5 under layout 2 gives 0. For
// sources 3 to 5, a layout outside 0 to 2 also gives 0, so no button gets checked.
int CInMode_Dlg::ConnectorFor(int source, int layout)
{
    switch (source) {
    case 0: return IDC_CONN_DIGITAL;
    case 1: return IDC_CONN_HIGH;
    case 2: return IDC_CONN_BLUETOOTH;
    case 3: return layout == 0 ? IDC_CONN_AUX1 : layout == 1 ? IDC_CONN_4CH : layout == 2 ? IDC_CONN_6CH : 0;
    case 4: return layout == 0 ? IDC_CONN_AUX2 : layout == 1 ? IDC_CONN_4CH_AUX2 : layout == 2 ? IDC_CONN_6CH : 0;
    // The four-channel jack carries AUX1 and AUX3.
    case 5: return layout == 0 ? IDC_CONN_AUX3 : layout == 1 ? IDC_CONN_4CH : 0;
    default: return 0;
    }
}

// A layout outside 0 to 2 hides all six AUX-group buttons; the digital, high-level and Bluetooth
// buttons are left as they are.
void CInMode_Dlg::ShowLayout()
{
    const int layout = g_nAuxLayout;
    const int show0 = layout == 0 ? SW_SHOW : SW_HIDE;
    const int show1 = layout == 1 ? SW_SHOW : SW_HIDE;
    const int show2 = layout == 2 ? SW_SHOW : SW_HIDE;
    Connector(IDC_CONN_AUX1)->ShowWindow(show0);
    Connector(IDC_CONN_AUX2)->ShowWindow(show0);
    Connector(IDC_CONN_AUX3)->ShowWindow(show0);
    Connector(IDC_CONN_4CH)->ShowWindow(show1);
    Connector(IDC_CONN_4CH_AUX2)->ShowWindow(show1);
    Connector(IDC_CONN_6CH)->ShowWindow(show2);
}

// Unchecks every button first, so no check from an earlier source or layout can remain. It then
// checks only the current source's button, when ConnectorFor finds one.
void CInMode_Dlg::CheckCurrentSource()
{
    static constexpr int kAll[] = {IDC_CONN_DIGITAL, IDC_CONN_HIGH, IDC_CONN_BLUETOOTH, IDC_CONN_AUX1,
                                   IDC_CONN_AUX2, IDC_CONN_AUX3, IDC_CONN_4CH, IDC_CONN_4CH_AUX2,
                                   IDC_CONN_HIDDEN5, IDC_CONN_6CH, IDC_CONN_HIDDEN4};
    for (int id : kAll)
        Connector(id)->SetCheck(0);
    if (const int id = ConnectorFor(g_nCurInput, g_nAuxLayout))
        Connector(id)->SetCheck(1);
}

void CInMode_Dlg::ShowBluetoothConnector(int nCmdShow) { Connector(IDC_CONN_BLUETOOTH)->ShowWindow(nCmdShow); }

void CInMode_Dlg::ShowDigitalConnector(int nCmdShow) { Connector(IDC_CONN_DIGITAL)->ShowWindow(nCmdShow); }

// Copies the part of the page picture under this panel's geometry. A null picture or an empty
// geometry keeps the previous background.
void CInMode_Dlg::CaptureBackground(const QPixmap& pagePicture)
{
    const QRect place = geometry();
    if (pagePicture.isNull() || place.isEmpty())
        return;
    m_background = pagePicture.copy(place);
}

// Redraws the nine buttons that can show; the two hidden ones are left out.
void CInMode_Dlg::ResetButtons()
{
    static constexpr int kShown[] = {IDC_CONN_HIGH, IDC_CONN_DIGITAL, IDC_CONN_AUX1, IDC_CONN_AUX2, IDC_CONN_AUX3,
                                     IDC_CONN_4CH, IDC_CONN_4CH_AUX2, IDC_CONN_6CH, IDC_CONN_BLUETOOTH};
    for (int id : kShown)
        Connector(id)->Redraw();
}

// Only click notices from table ids are handled here; everything else goes to the base dialog.
bool CInMode_Dlg::OnCommand(int id, int code, QWidget* control)
{
    if (SourceOf(id) >= 0 && code == BN_CLICKED) {
        OnConnector(id);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// Only a change of source moves the check: the old source's button, found under the current AUX
// layout, is unchecked. g_nCurInput is not changed here. The parent gets the source in lParam
// through a posted message, even when it is already the current one.
void CInMode_Dlg::OnConnector(int id)
{
    const int source = SourceOf(id);
    if (source != g_nCurInput) {
        if (const int old = ConnectorFor(g_nCurInput, g_nAuxLayout))
            Connector(old)->SetCheck(0);
        Connector(id)->SetCheck(1);
    }
    if (Wnd* page = GetParentWnd())
        page->PostMessage(WM_INPUT_SOURCE_SELECTED, 0, source);
}

// The background goes first and the picture on top, so transparent parts of the picture show the
// page pixels kept by CaptureBackground.
void CInMode_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_background.isNull())
        p.drawPixmap(0, 0, m_background);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(0, 0, m_nPicWidth, m_nPicHeight, m_picture.Pixmap());
}

// Tab keeps focus on the panel and never reaches the base dialog.
void CInMode_Dlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab) {
        setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}

// The black fill lies under render, so transparent pixels come out black in the image.
QImage CInMode_Dlg::RenderImage()
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    render(&image);
    return image;
}
