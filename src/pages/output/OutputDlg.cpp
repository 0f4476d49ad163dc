/*
 * Builds and drives the output page: a row of equaliser bands (frequency, width and gain edits, a
 * fader and an off button each), the crossover edits and lists, peak or shelf choice for the first
 * and last shown bands, polarity, the input source picture and a speaker-role picture with
 * per-role delay edits and link switches. OnInitDialog builds every control in code through
 * InitControls, places them with PlaceControls and applies the language. AttachGraph supplies the
 * data before any refresh. RefreshFromChannel then loads the record of g_nCurOutput into m_pOut
 * and the controls. OnCommand and OnMessage route each control's notification, by its id range, to
 * the matching handler.
 */
#include "pages/output/OutputDlg.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/InitData.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"
#include "pages/output/DelayArrows.h"
#include "platform/ByteOrder.h"
#include "platform/MessageBoxTypes.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "resources/ArtPainter.h"
#include "resources/ArtTable.h"
#include "resources/OutputPageArt.h"
#include "resources/OutputPageLayout.h"

using namespace platform;

namespace {

namespace lay = resources::outpage;

// Fader grooves: band 1 and the other bands, in PEQ and GEQ; sized by the layout.
constexpr int kGroovePeqFirst = 615, kGroovePeq = 617, kGrooveGeqFirst = 618, kGrooveGeq = 619;

// Type names in list order: a list's item index is the type index, so FillXoverLists can refill
// either language and keep the same selection.
const QString kTypeEn[3] = {"Link_Ril", "Bessel", "Butter_W"};
// Chinese names in the same order as the English ones above; index t picks the same type in either
// language.
const QString kTypeCn[3] = {QStringLiteral("宁克"), QStringLiteral("贝塞尔"), QStringLiteral("巴特沃斯")};
const QString kSlopes[4] = {"6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct"};

// The shell's shared page fonts, or the same faces where the shell made none.
const QFont* Arial14()
{
    // Made once, on the first call; used only while the shared global font is null.
    static const QFont font = platform::MakeFont(QStringLiteral("Arial"), -14);
    return g_fontArial14 ? g_fontArial14 : &font;
}
const QFont* Arial14Bold()
{
    // Same fallback scheme as Arial14, at weight 700.
    static const QFont font = platform::MakeFont(QStringLiteral("Arial"), -14, 700);
    return g_fontArial14b ? g_fontArial14b : &font;
}

} // namespace

// Maps the program's delay unit to an edit display type: 0 gives milliseconds, 2 centimetres and
// every other value inches, so unit 1 and an unexpected 5 both show inches.
int COutputDlg::DelayTypeOf(int unit)
{
    return unit == 0 ? displaytypes::kDelayMs : unit == 2 ? displaytypes::kDelayCm : displaytypes::kDelayInch;
}

// The host is kept as m_pView; every use of it below first checks it for null.
COutputDlg::COutputDlg(CPageHost* host, QWidget* parent) : Dialog(nullptr, parent), m_pView(host)
{
    SetKeyMode(kSwallowKeys);
}

COutputDlg::~COutputDlg()
{
    // The event filter is installed on the whole application in OnInitDialog; it is removed here
    // so that no later event reaches a destroyed page.
    qApp->removeEventFilter(this);
}

bool COutputDlg::OnInitDialog()
{
    // The ten page backgrounds are loaded into m_bmpBack in this order, once per dialog.
    const int ids[10] = {287, 286, 901, 902, 758, 759, 784, 785, 914, 915};
    for (int i = 0; i < 10; ++i)
        m_bmpBack[i] = resources::ArtFace::Bitmap(ids[i]);
    // No band label or edit is highlighted yet; the highlight and focus code tests these pointers
    // before using them.
    m_pHotLabel = nullptr;
    m_pHotEdit = nullptr;
    SetWindowSize(kPageWidth, kPageHeight);
    InitControls();
    // A map lock held by the program is shown as a checked lock button and applied as soon as the
    // page exists.
    if (g_bMapLocked) {
        m_btnMap[0].SetCheck(1);
        ApplyMapLock();
    }
    // Installed last, once every control exists, so that the filter only sees a fully built page.
    qApp->installEventFilter(this);
    return true;
}

void COutputDlg::InitControls()
{
    // A control made in code: child of the page with its id, set up as a
    // template control would be (owner-drawn buttons take their faces).
    auto adopt = [this](QWidget& w, int id) {
        // Parent and id come first: OnCommand finds the control by this id, and PreSubclassWindow
        // may need both.
        w.setParent(this);
        SetControlId(&w, id);
        if (auto* wnd = dynamic_cast<platform::Wnd*>(&w))
            wnd->PreSubclassWindow();
    };
    m_btnMap[0].SetBitmaps(600, 599, 597, 597, 597, 597);
    m_btnMap[1].SetBitmaps(604, 603, 601, 601, 601, 601);
    // The five map buttons take consecutive ids from IDC_MAP_LOCK, which OnCommand's switch names
    // one by one; they start hidden and disabled.
    for (int i = 0; i < 5; ++i) {
        adopt(m_btnMap[i], IDC_MAP_LOCK + i);
        m_btnMap[i].hide();
        m_btnMap[i].EnableWindow(false);
    }

    // Shared setup of the four crossover lists; only the two type lists get a disabled face and
    // show no text while disabled.
    auto setupXoverList = [&](CComBoxBtn& list, int id, int notify, bool type) {
        adopt(list, id);
        list.SetBitmaps(697, 698);
        if (type) {
            list.SetDisabledBitmap(699);
            list.SetShowNullWhenDisabled(true);
        }
        // This first drop list exists so that FillXoverLists can fill the items; it is made again
        // after PlaceControls so that its width follows the placed button.
        list.CreateDropList(this, notify);
        list.SetMoveNotify(true);
        list.SetFonts(Arial14(), Arial14());
    };
    setupXoverList(m_cbHpfType, IDC_HPF_TYPE, ID_HPF_TYPE, true);
    setupXoverList(m_cbHpfSlope, IDC_HPF_SLOPE, ID_HPF_SLOPE, false);
    setupXoverList(m_cbLpfType, IDC_LPF_TYPE, ID_LPF_TYPE, true);
    setupXoverList(m_cbLpfSlope, IDC_LPF_SLOPE, ID_LPF_SLOPE, false);
    // Filled only after all four lists exist, since FillXoverLists reads and restores each list's
    // selection.
    FillXoverLists();

    auto setupXoverEdit = [&](CNumEdit& edit, CNumSpin& spin, int id, int spinId) {
        adopt(edit, id);
        adopt(spin, spinId);
        spin.SetBuddy(&edit);
        // Both crossover spins share the legal frequency range; the edit shows the spin's value in
        // hertz.
        spin.SetRange32(legal::kFreqMin, legal::kFreqMax);
        edit.SetType(displaytypes::kFreqHz, QString());
        spin.SetType(displaytypes::kFreqHz);
        edit.setFont(*Arial14());
        // Seven characters limit what can be typed in a crossover frequency edit.
        edit.SetLimitText(7);
        spin.hide(); // the edit steps by keys and wheel; the spin carries the value
    };
    setupXoverEdit(m_editLpf, m_spinLpf, IDC_LPF, IDC_LPF_SPIN);
    setupXoverEdit(m_editHpf, m_spinHpf, IDC_HPF, IDC_HPF_SPIN);

    adopt(m_btnB1Peak, IDC_B1_PEAK);
    m_btnB1Peak.SetBitmaps(2830, 2831, 2832, 2832, 2832, 2832);
    adopt(m_btnB1Shelf, IDC_B1_SHELF);
    m_btnB1Shelf.SetBitmaps(2833, 2834, 2835, 2835, 2835, 2835);
    adopt(m_btnB10Peak, IDC_B10_PEAK);
    m_btnB10Peak.SetBitmaps(2830, 2831, 2832, 2832, 2832, 2832);
    adopt(m_btnB10Shelf, IDC_B10_SHELF);
    m_btnB10Shelf.SetBitmaps(2836, 2837, 2838, 2838, 2838, 2838);
    // Shelf slope lists offer two items, so index 0 is 6dB and 1 is 12dB; LoadBands selects them
    // by the filter's slope value.
    auto setupShelf = [&](CComBoxBtn& list, int id, int notify) {
        adopt(list, id);
        list.SetBitmaps(2827, 2828);
        CComBoxBtn::TextLayout layout;
        layout.leftMargin = 2;
        layout.rightMargin = 10;
        list.SetTextLayout(layout);
        list.CreateDropList(this, notify);
        list.AddString(QStringLiteral("6dB"));
        list.AddString(QStringLiteral("12dB"));
        list.SetMoveNotify(true);
    };
    setupShelf(m_cbLowShelf, IDC_LOW_SHELF_SLOPE, ID_LOW_SHELF_SLOPE);
    setupShelf(m_cbB8Shelf, IDC_B8_SHELF_SLOPE, ID_B8_SHELF_SLOPE);
    setupShelf(m_cbHighShelf, IDC_HIGH_SHELF_SLOPE, ID_HIGH_SHELF_SLOPE);
    // The band-8 shelf list is built but stays hidden; RefreshFromChannel hides it again on each
    // refresh.
    m_cbB8Shelf.hide();

    // Controls are made for every band in kBandControls, but only the first kShownBands rows are
    // ever shown; the rest are hidden at the end of this loop.
    for (int i = 0; i < kBandControls; ++i) {
        adopt(m_editFreq[i], IDC_FREQ + i);
        adopt(m_spinFreq[i], IDC_FREQ_SPIN + i);
        m_spinFreq[i].SetBuddy(&m_editFreq[i]);
        m_spinFreq[i].SetRange32(legal::kFreqMin, legal::kFreqMax);
        m_editFreq[i].SetType(displaytypes::kFreqBare, QString());
        m_spinFreq[i].SetType(displaytypes::kFreqBare); // steps along the frequency table
        adopt(m_editBw[i], IDC_BW + i);
        adopt(m_spinBw[i], IDC_BW_SPIN + i);
        m_spinBw[i].SetBuddy(&m_editBw[i]);
        m_spinBw[i].SetRange32(0, legal::kBandwidthMax);
        m_editBw[i].SetType(displaytypes::kQ, QString());
        adopt(m_editGain[i], IDC_GAIN + i);
        adopt(m_spinGain[i], IDC_GAIN_SPIN + i);
        m_spinGain[i].SetBuddy(&m_editGain[i]);
        // The gain edit shows the spin's code through step 0.1 and offset 20.0; ShowBandOff pairs
        // code 200 with the text 0.0.
        m_spinGain[i].SetRange32(kGainMin, kGainMax);
        m_editGain[i].SetStep(0.1);
        m_editGain[i].SetOffset(20.0);
        m_editGain[i].SetType(displaytypes::kDbPlain, QString());
        for (CNumEdit* e : {&m_editFreq[i], &m_editBw[i], &m_editGain[i]})
            e->setFont(*Arial14Bold());
        for (CNumSpin* s : {&m_spinFreq[i], &m_spinBw[i], &m_spinGain[i]})
            s->hide(); // the edits step by keys and wheel; the spins only carry the value

        CBitmapSlider& f = m_fader[i];
        adopt(f, IDC_FADER + i);
        // Sized before the groove bitmaps are set, because the groove takes the fader's size.
        f.resize(lay::kFaderW, lay::kFaderH); // the groove takes the fader's size
        // The first band gets its own groove; the choice is repeated per mode in
        // ApplyEqModeLayout.
        f.SetChannelBitmaps(i == 0 ? kGroovePeqFirst : kGroovePeq, 0, false, 0);
        f.SetThumbBitmaps(611, 613, false, 0);
        // Fader range 0..240 matches the gain codes; fader and gain edit are buddies both ways, so
        // moving one updates the other.
        f.SetRange(0, 240);
        f.SetMargins(5, 1, 1, 1);
        f.SetMoveNotify(1);
        f.SetMode(CBitmapSlider::kModeEqGain);
        f.SetBuddyEdit(&m_editGain[i]);
        m_editGain[i].SetBuddySlider(&f);

        adopt(m_label[i], IDC_LABEL + i);
        m_label[i].SetFontStyle(QStringLiteral("Arial"), 18, kLabelWhite, 1);
        m_label[i].SetCaption(QString::number(i + 1));

        adopt(m_btnOff[i], IDC_OFF + i);
        m_btnOff[i].SetBitmaps(8832, 8833, 8833, 8830, 8831, 8831);
        m_btnOff[i].SetMoveNotify(true);
        // Rows past kShownBands are hidden now; PlaceControls still places them, on top of the
        // shown columns.
        if (i >= kShownBands)
            for (QWidget* w : std::initializer_list<QWidget*>{&m_editFreq[i], &m_editBw[i], &m_editGain[i],
                     &m_fader[i], &m_label[i], &m_btnOff[i]})
                w->hide();
    }

    adopt(m_graph, IDC_GRAPH);
    adopt(m_btnAllBypass, IDC_ALL_BYPASS);
    adopt(m_btnEqMode, IDC_EQ_MODE);
    adopt(m_btnResetEq, IDC_RESET_EQ);
    adopt(m_btnPolarity, IDC_POLARITY);
    adopt(m_picNormal, IDC_POL_NORMAL);
    m_picNormal.SetBitmap(resources::BitmapArt(712));
    adopt(m_picInverted, IDC_POL_INVERTED);
    m_picInverted.SetBitmap(resources::BitmapArt(713));
    adopt(m_picLink, IDC_LINK_PICTURE);
    m_picLink.SetBitmap(resources::BitmapArt(709));
    m_picLink.hide();
    adopt(m_btnSource, IDC_SOURCE);
    m_btnSource.EnableWindow(false);
    adopt(m_btnLevelPage, IDC_LEVEL_PAGE);
    adopt(m_btnGeqLegend, IDC_GEQ_LEGEND);
    m_btnGeqLegend.SetDisabledBitmaps(796, 797);
    m_btnGeqLegend.EnableWindow(false);
    m_btnGeqLegend.hide();

    m_curveLine.m_pOutputPage = this;
    m_curveLine.Create(this);
    // The curve line is a separate window at a fixed place at the right of the page, sized by its
    // own class constants.
    m_curveLine.MoveWindow(1075, 15, CChangnal_Line::kWidth, CChangnal_Line::kHeight);
    m_curveLine.show();

    // Each link switch uses six consecutive images from its base: three normal faces, then three
    // checked faces at base+3..base+5.
    const int linkImages[kLinkSwitches] = {7340, 7400, 7390, 7410, 7350, 7430, 7420, 7440, 7360, 7370, 7330, 7380};
    for (int i = 0; i < kLinkSwitches; ++i) {
        adopt(m_btnLink[i], IDC_DELAY_LINK + i);
        m_btnLink[i].LoadImages(linkImages[i], linkImages[i] + 1, linkImages[i] + 2);
        m_btnLink[i].LoadCheckedImages(linkImages[i] + 3, linkImages[i] + 4, linkImages[i] + 5);
        m_btnLink[i].hide();
    }
    // Slots start untagged (-1) and hidden; OnOutputRoleChanged and the role code decide which
    // ones appear.
    for (int s = 0; s < kRoleSlots; ++s) {
        adopt(m_btnSlot[s], IDC_SLOT + s);
        m_btnSlot[s].SetTag(-1);
        m_btnSlot[s].hide();
    }
    // Role 0 is skipped: it has no slot. Every checked face of a slot is its third (pressed) face.
    for (int role = 1; role < kRoleCount; ++role) {
        // Each slot's face names its role in the window's language; the
        // button picks the Chinese set while the window is Chinese.
        CBtnPng& slot = m_btnSlot[RoleSlot(role).slot];
        const UINT en = UINT(resources::RoleFace(role, false)), cn = UINT(resources::RoleFace(role, true));
        slot.LoadImages(en, en + 1, en + 2);
        slot.LoadCheckedImages(en + 2, en + 2, en + 2);
        slot.LoadChineseImages(cn, cn + 1, cn + 2, cn + 2, cn + 2, cn + 2);
    }

    // Delay edits start hidden at 0 in the program's current delay unit; each gets its arrows and
    // a hidden spin that carries the value within 0..kDelayMax.
    for (int k = 0; k < kDelayEdits; ++k) {
        CNumEdit& e = m_editDelay[k];
        adopt(e, IDC_DELAY + k);
        adopt(m_spinDelay[k], IDC_DELAY_SPIN + k);
        e.setFont(*Arial14Bold());
        CreateDelayArrows(e, IDC_DELAY_ARROWS + k, IDC_DELAY_SPIN + k, m_spinDelay[k]);
        m_spinDelay[k].SetBuddy(&e);
        m_spinDelay[k].SetRange32(0, legal::kDelayMax);
        m_spinDelay[k].SetType(CNumSpin::kKindDelay);
        e.SetType(DelayTypeOf(g_nDelayUnit), QString());
        e.SetLimitText(10);
        e.SetValue(0);
        m_spinDelay[k].hide();
        e.hide();
    }
    PlaceControls();
    // The drop lists take their width from the placed buttons.
    m_cbHpfType.CreateDropList(this, ID_HPF_TYPE);
    m_cbHpfSlope.CreateDropList(this, ID_HPF_SLOPE);
    m_cbLpfType.CreateDropList(this, ID_LPF_TYPE);
    m_cbLpfSlope.CreateDropList(this, ID_LPF_SLOPE);
    m_cbLowShelf.CreateDropList(this, ID_LOW_SHELF_SLOPE);
    m_cbHighShelf.CreateDropList(this, ID_HIGH_SHELF_SLOPE);
    m_cbB8Shelf.CreateDropList(this, ID_B8_SHELF_SLOPE);
    // The geometry of the first three slots is recorded after placement, so these rectangles are
    // the placed ones.
    for (int i = 0; i < 3; ++i)
        m_rcCentre[i] = m_btnSlot[i].geometry();
    // Applies the language faces and refills the lists, which also puts the current source picture
    // on the source button.
    UpdateLanguage();
}

void COutputDlg::PlaceControls()
{
    m_graph.setGeometry(lay::kGraph);
    for (int i = 0; i < kBandControls; ++i) {
        // The modulo makes any band index past kShownBands share a column with a shown band, so
        // every hidden extra row sits inside the band area.
        const int x = lay::BandX(i % kShownBands);
        m_label[i].setGeometry(x + (lay::kBandEditW - 26) / 2, lay::kLabelY, 26, lay::kLabelH);
        m_editFreq[i].setGeometry(x, lay::kFreqY, lay::kBandEditW, lay::kBandEditH);
        m_editBw[i].setGeometry(x, lay::kBwY, lay::kBandEditW, lay::kBandEditH);
        m_editGain[i].setGeometry(x, lay::kGainY, lay::kBandEditW, lay::kBandEditH);
        m_fader[i].move(x + lay::kFaderDx, lay::kFaderY);
        m_btnOff[i].setGeometry(x + (lay::kBandEditW - lay::kOffW) / 2, lay::kOffY, lay::kOffW, lay::kOffH);
    }
    m_btnGeqLegend.setGeometry(lay::kGeqLegend);
    // Crossovers, band kinds and the equaliser commands right of the graph.
    const int hpfY = lay::kXoverY[0], lpfY = lay::kXoverY[1];
    m_editHpf.setGeometry(lay::kXoverEditX, hpfY, lay::kXoverEditW, lay::kBandEditH);
    m_cbHpfType.setGeometry(lay::kXoverTypeX, hpfY, lay::kXoverListW, 20);
    m_cbHpfSlope.setGeometry(lay::kXoverSlopeX, hpfY, lay::kXoverListW, 20);
    m_editLpf.setGeometry(lay::kXoverEditX, lpfY, lay::kXoverEditW, lay::kBandEditH);
    m_cbLpfType.setGeometry(lay::kXoverTypeX, lpfY, lay::kXoverListW, 20);
    m_cbLpfSlope.setGeometry(lay::kXoverSlopeX, lpfY, lay::kXoverListW, 20);
    const int b1Y = lay::kShelfY[0], b10Y = lay::kShelfY[1];
    m_btnB1Peak.setGeometry(lay::kShelfPeakX, b1Y + 1, lay::kShelfKindW, lay::kShelfKindH);
    m_btnB1Shelf.setGeometry(lay::kShelfKindX, b1Y + 1, lay::kShelfKindW, lay::kShelfKindH);
    m_cbLowShelf.setGeometry(lay::kShelfSlopeX, b1Y, lay::kShelfSlopeW, 20);
    m_btnB10Peak.setGeometry(lay::kShelfPeakX, b10Y + 1, lay::kShelfKindW, lay::kShelfKindH);
    m_btnB10Shelf.setGeometry(lay::kShelfKindX, b10Y + 1, lay::kShelfKindW, lay::kShelfKindH);
    m_cbHighShelf.setGeometry(lay::kShelfSlopeX, b10Y, lay::kShelfSlopeW, 20);
    // The band-8 shelf list takes the same spot as the high-shelf list; only one of them is shown.
    m_cbB8Shelf.setGeometry(lay::kShelfSlopeX, b10Y, lay::kShelfSlopeW, 20);
    m_btnEqMode.setGeometry(lay::kCommandX[0], lay::kCommandY, lay::kCommandW, lay::kCommandH);
    m_btnAllBypass.setGeometry(lay::kCommandX[1], lay::kCommandY, lay::kCommandW, lay::kCommandH);
    m_btnResetEq.setGeometry(lay::kCommandX[2], lay::kCommandY, lay::kCommandW, lay::kCommandH);
    // Right column: polarity, input source, level page; the hidden map buttons under them.
    m_picNormal.setGeometry(lay::kPolarityPicture);
    m_picInverted.setGeometry(lay::kPolarityPicture);
    m_btnPolarity.setGeometry(lay::kPolarityButton);
    m_btnSource.setGeometry(lay::kSource);
    m_btnLevelPage.setGeometry(lay::kLevelPage);
    m_picLink.setGeometry(lay::kLinkPicture);
    for (int i = 0; i < 5; ++i)
        m_btnMap[i].setGeometry(lay::MapButton(i));
    // Speaker picture: a slot per role, its delay edit under it (moved there
    // when an output takes the role).
    for (int role = 1; role < kRoleCount; ++role) {
        const RoleSlotInfo& r = RoleSlot(role);
        m_btnSlot[r.slot].setGeometry(r.x, r.y, lay::kSlotSize, lay::kSlotSize);
    }
    // Placed from the highest role down: when two roles share a delay edit, the lowest role's
    // position is applied last and wins.
    for (int role = kRoleCount - 1; role >= 1; --role) {
        const RoleSlotInfo& r = RoleSlot(role);
        m_editDelay[r.delay].setGeometry(r.x + lay::kDelayDx, r.y + lay::kDelayDy, lay::kDelayW, lay::kDelayH);
    }
    for (int i = 0; i < kLinkSwitches; ++i)
        m_btnLink[i].setGeometry(QRect(RoleLinkSwitchPos(i), QSize(24, 24)));
}

// Called on init and on each language change; the selection index survives the refill because both
// languages list the types in the same order.
void COutputDlg::FillXoverLists()
{
    for (CComBoxBtn* list : {&m_cbHpfType, &m_cbLpfType}) {
        const int sel = list->GetCurSel();
        list->ResetContent();
        for (int t = 0; t < 3; ++t)
            list->AddString(g_bChinese ? kTypeCn[t] : kTypeEn[t]);
        list->SetCurSel(sel);
    }
    for (CComBoxBtn* list : {&m_cbHpfSlope, &m_cbLpfSlope}) {
        const int sel = list->GetCurSel();
        list->ResetContent();
        for (const QString& s : kSlopes)
            list->AddString(s);
        list->SetCurSel(sel);
    }
}

// Must run before any refresh: CurOut and RefreshFromChannel return early while m_pData is null.
// The graph starts on output 0 in output mode.
void COutputDlg::AttachGraph(CKTV_Data* data)
{
    m_pData = data;
    m_graph.SetOwner(this);
    m_graph.SetLinkBitmap(709, 3990);
    m_graph.Attach(data, CFStatic::kOutput);
    m_graph.ShowOutput(0);
    m_graph.SetMode(CFStatic::kOutput);
    m_pGraph = &m_graph;
}

// The switches are rebuilt before the page is shown, so it never appears with stale link states.
void COutputDlg::ShowPage(bool show)
{
    // The level page may have switched a delay link while this page was down.
    if (show)
        ShowDelayLinkSwitches();
    ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// Null when no data is attached or g_nCurOutput is outside 0..g_nOutChannels-1; callers treat null
// as nothing to show.
CKTV_OutData* COutputDlg::CurOut()
{
    if (!m_pData)
        return nullptr;
    const int n = g_nCurOutput;
    if (n < 0 || n >= g_nOutChannels)
        return nullptr;
    return m_pData->GetOutData(n);
}

// Checked in order: a host that has never connected, then a data lock, then an 8-output unit, else
// the default; each case picks the Chinese or English art, for example an English 8-output
// unlocked page gives 286.
int COutputDlg::BackgroundId() const
{
    const int cn = g_bChinese ? 1 : 0;
    if (!m_pView || !m_pView->EverConnected())
        return cn ? 914 : 915;
    if (g_bDataLocked == 1)
        return cn ? 784 : 785;
    if (g_nOutChannels == 8)
        return cn ? 287 : 286;
    return cn ? 901 : 902;
}

void COutputDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The locked background is smaller than the page: the rest takes the panel colour.
    p.fillRect(rect(), resources::ArtColors::Panel());
    const QPixmap back = resources::BitmapArt(BackgroundId());
    p.drawPixmap(0, 0, back);
    resources::PaintOutputPageOverhang(p, g_bChinese != 0, back.width());
}

// Shows or hides one band's whole row; in the graphic-equaliser layout its frequency and width
// edits stay hidden even when the row is shown.
void COutputDlg::ShowBandRowVisible(int i, bool show)
{
    for (QWidget* w : std::initializer_list<QWidget*>{&m_editFreq[i], &m_editBw[i], &m_editGain[i], &m_fader[i],
             &m_label[i], &m_btnOff[i]})
        w->setVisible(show);
    if (m_nLayoutMode == 1) {
        m_editFreq[i].hide();
        m_editBw[i].hide();
    }
}

void COutputDlg::RefreshFromChannel()
{
    const bool locked = g_bDataLocked == 1;
    // The last two band rows (8 and 9) are hidden while the data is locked.
    for (int i = 8; i < 10; ++i)
        ShowBandRowVisible(i, !locked);
    m_cbB8Shelf.hide();
    // The high-shelf list follows the lock here; LoadBands then hides it again unless band 10 is a
    // shelf.
    m_cbHighShelf.setVisible(!locked);
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    // Show the layout of this output's equaliser mode (outputs may differ).
    if (m_pOut->GetEqMode() != m_nLayoutMode)
        ApplyEqModeLayout(m_pOut->GetEqMode());
    LoadBands(true);
    RefreshCrossovers();
    ClearHighlights();
    ShowPolarity(m_pOut->GetPolarity());
    // The delay edits follow the program's one delay unit.
    if (m_editDelay[0].GetType() != DelayTypeOf(g_nDelayUnit))
        SetDelayUnit(g_nDelayUnit);
    // Only the first eight outputs have delay spins; an output without a slot has a null spin and
    // is skipped.
    for (int ch = 0; ch < g_nOutChannels && ch < 8; ++ch)
        if (m_pDelaySpinOf[ch])
            if (CKTV_OutData* out = m_pData->GetOutData(ch))
                m_pDelaySpinOf[ch]->SetPos(out->GetDelay());
    if (m_pGraph)
        m_pGraph->ShowOutput(g_nCurOutput);
    ShowSourcePicture(g_nCurInput);
    update();
}

// A lighter refresh than RefreshFromChannel: bands and highlights only, with no layout, crossover,
// polarity or delay work, and a full graph redraw (-1).
void COutputDlg::RefreshFilters()
{
    m_pOut = CurOut();
    if (!m_pOut)
        return;
    LoadBands(false);
    ClearHighlights();
    if (m_pGraph)
        m_pGraph->Redraw(-1);
}

void COutputDlg::LoadBands(bool lockAware)
{
    // Rows and lists hide on lock only when lockAware is set; RefreshFilters passes false.
    const bool hideLocked = lockAware && g_bDataLocked == 1;
    m_bAllBypass = m_pOut->CalcAllBypass();
    m_btnAllBypass.SetCheck(m_bAllBypass);
    m_nEqMode = m_pOut->GetEqMode();
    m_btnEqMode.SetCheck(m_nEqMode);
    const bool geq = m_nLayoutMode == 1;
    for (int i = 0; i < kShownBands; ++i) {
        CFilter* f = m_pOut->GetFilter(i);
        if (!f)
            continue;
        const int type = f->GetType();
        // Only the first and last shown bands have a peak/shelf choice; band 0 counts as a shelf
        // at type 1, band 9 at type 2, the values SetBandKind writes.
        if (i == 0 || i == 9) {
            CBitButton& peak = i == 0 ? m_btnB1Peak : m_btnB10Peak;
            CBitButton& shelf = i == 0 ? m_btnB1Shelf : m_btnB10Shelf;
            CComBoxBtn& slope = i == 0 ? m_cbLowShelf : m_cbHighShelf;
            const bool isShelf = type == (i == 0 ? 1 : 2);
            peak.SetCheck(!isShelf);
            shelf.SetCheck(isShelf);
            // A shelf band shows its slope list instead of the width edit; a peak band shows the
            // width edit unless locked or in the graphic-equaliser layout.
            if (isShelf) {
                slope.setVisible(!hideLocked);
                slope.SetCurSel(f->GetSlope());
                m_editBw[i].hide();
            } else {
                slope.hide();
                m_editBw[i].setVisible(!hideLocked && !geq);
                m_spinBw[i].SetPos(f->GetBwCode());
            }
        } else {
            m_spinBw[i].SetPos(f->GetBwCode());
        }
        m_spinFreq[i].SetPos(f->GetFreq());
        ShowBandGain(i, f->GetGainCode());
        ShowBandOff(f->IsOff(), i);
    }
}

// An off band shows flat gain: code 200 on spin and fader, with the text 0.0 written directly.
// Turning the band on leaves the gain controls as they are.
void COutputDlg::ShowBandOff(int off, int i)
{
    if (off) {
        m_btnOff[i].SetCheck(1);
        m_spinGain[i].SetPos(200);
        m_fader[i].SetPos(200);
        m_editGain[i].setText(QStringLiteral("0.0"));
    } else {
        m_btnOff[i].SetCheck(0);
    }
}

void COutputDlg::RefreshAllBypass()
{
    if (!m_pOut)
        return;
    m_bAllBypass = m_pOut->CalcAllBypass();
    m_btnAllBypass.SetCheck(m_bAllBypass);
}

void COutputDlg::UpdateFaderThumbs()
{
    CKTV_OutData* out = CurOut();
    if (!out)
        return;
    // A missing filter counts as the widest band, 20 Hz to 20000 Hz, so no band is marked out of
    // range because of it.
    const int hpf = out->GetHPF() ? out->GetHPF()->GetFreq() : 20;
    const int lpf = out->GetLPF() ? out->GetLPF()->GetFreq() : 20000;
    const bool geq = out->GetEqMode() != 0;
    for (int i = 0; i < kShownBands; ++i) {
        const int f = g_nOutBandFreq[i];
        // Only in graphic mode, a band whose fixed frequency lies outside the crossovers gets the
        // other thumb; for example with HPF at 100 Hz a 63 Hz band is marked.
        if (geq && (f < hpf || f > lpf))
            m_fader[i].SetThumbBitmaps(612, 612, false, 0);
        else
            m_fader[i].SetThumbBitmaps(611, 613, false, 0);
    }
}

void COutputDlg::ApplyEqModeLayout(int mode)
{
    m_nLayoutMode = mode;
    for (int i = 0; i < kShownBands; ++i) {
        const int x = lay::BandX(i);
        const bool shelfHidesBw = (i == 0 && m_btnB1Shelf.GetCheck()) || (i == 9 && m_btnB10Shelf.GetCheck());
        // Frequency and width edits show only in mode 0, and only for rows whose label is visible,
        // so rows hidden by lock or band count stay hidden.
        m_editFreq[i].setVisible(mode == 0 && m_label[i].isVisibleTo(this));
        m_editBw[i].setVisible(mode == 0 && !shelfHidesBw && m_label[i].isVisibleTo(this));
        // Gain edits and faders move between the two layouts; the grooves swap to the matching
        // pair.
        m_editGain[i].move(x, mode ? lay::kGeqGainY : lay::kGainY);
        m_fader[i].setGeometry(x + lay::kFaderDx, mode ? lay::kGeqFaderY : lay::kFaderY, lay::kFaderW,
                               mode ? lay::kGeqFaderH : lay::kFaderH);
        m_fader[i].SetChannelBitmaps(mode ? (i == 0 ? kGrooveGeqFirst : kGrooveGeq)
                                          : (i == 0 ? kGroovePeqFirst : kGroovePeq), 0, false, 0);
    }
    m_btnGeqLegend.setVisible(mode == 1);
}

void COutputDlg::ShowPolarity(int polarity)
{
    // The two polarity pictures share one rectangle; exactly one of them is visible.
    m_nPolarity = polarity;
    m_btnPolarity.SetCheck(polarity);
    m_picInverted.setVisible(polarity != 0);
    m_picNormal.setVisible(polarity == 0);
}

void COutputDlg::ShowInputSource(int source) { ShowSourcePicture(source); }

void COutputDlg::ShowOutputValues(int ch)
{
    // Only outputs below both g_nOutChannels and 8 have delay spins; polarity is shown only for
    // the output the page is on.
    if (!m_pData || ch < 0 || ch >= g_nOutChannels || ch >= 8)
        return;
    CKTV_OutData* out = m_pData->GetOutData(ch);
    if (!out)
        return;
    if (m_pDelaySpinOf[ch])
        m_pDelaySpinOf[ch]->SetPos(out->GetDelay());
    if (ch == g_nCurOutput)
        ShowPolarity(out->GetPolarity());
}


void COutputDlg::ShowSourcePicture(int source)
{
    // Sources outside 0..6 change nothing. English source 3, for example, gives picture 455.
    if (source < 0 || source > 6)
        return;
    const int id = (g_bChinese ? 459 : 452) + source;
    // Every status report names the source, about a hundred times a second:
    // only a different picture is drawn.
    if (id == m_nSourcePicture)
        return;
    m_nSourcePicture = id;
    m_btnSource.SetDisabledBitmaps(id, id);
}

void COutputDlg::UpdateLanguage()
{
    // Refilled first, so the crossover lists show the new language's type names.
    FillXoverLists();
    const bool cn = g_bChinese != 0;
    if (cn) {
        m_btnPolarity.SetBitmaps(4360, 4361, 4362, 4363, 4364, 4365);
        m_btnResetEq.SetBitmaps(7004, 7003, 7003, 7004, 7003, 7003);
        m_btnAllBypass.SetBitmaps(7002, 7001, 7001, 7000, 7005, 7005);
        m_btnEqMode.SetBitmaps(746, 745, 745, 744, 747, 747);
        m_btnMap[0].SetBitmaps(4394, 4392, 4390, 4411, 4393, 4393);
        m_btnMap[1].SetBitmaps(4399, 4397, 4395, 4413, 4398, 4398);
        m_btnMap[2].SetBitmaps(4403, 4402, 4402);
        m_btnMap[3].SetBitmaps(4930, 4931, 4932);
        m_btnMap[4].SetBitmaps(4933, 4934, 4935);
        m_btnLevelPage.SetBitmaps(694, 695, 696);
    } else {
        m_btnPolarity.SetBitmaps(4350, 4351, 4352, 4353, 4354, 4355);
        m_btnResetEq.SetBitmaps(359, 360, 360, 359, 360, 360);
        m_btnAllBypass.SetBitmaps(8822, 8823, 8823, 8820, 8821, 8821);
        m_btnEqMode.SetBitmaps(742, 741, 741, 740, 742, 743);
        m_btnMap[0].SetBitmaps(600, 599, 597, 4412, 607, 607);
        m_btnMap[1].SetBitmaps(604, 603, 601, 4414, 608, 608);
        m_btnMap[2].SetBitmaps(4407, 4406, 4406);
        m_btnMap[3].SetBitmaps(4940, 4941, 4942);
        m_btnMap[4].SetBitmaps(4943, 4944, 4945);
        m_btnLevelPage.SetBitmaps(691, 692, 693);
    }
    // The legend button shows its checked face in Chinese.
    m_btnGeqLegend.SetCheck(cn ? 1 : 0);
    ShowSourcePicture(g_nCurInput);
    update();
    // The graph is opaque: the page's repaint leaves it alone, and its bypass banner is a text.
    m_graph.update();
}

// Tr picks the text of the current language; the return value is the message box's yes or no
// answer.
int COutputDlg::Ask(const QString& en, const QString& cn)
{
    return ModelMessageBox(Tr(en, cn), MB_YESNO, g_bChinese ? kCaptionPromptCn : kCaptionPromptEn);
}

void COutputDlg::Notify(const QString& en, const QString& cn)
{
    ModelMessageBox(Tr(en, cn), MB_OK, g_bChinese ? kCaptionPromptCn : kCaptionPromptEn);
}

void COutputDlg::MarkEdited()
{
    // Only outputs below kLinkGroupSlots have an edited mark; others are ignored.
    if (m_pView && g_nCurOutput >= 0 && g_nCurOutput < kLinkGroupSlots)
        m_pView->Groups().m_nOutEdited[g_nCurOutput] = 1;
}

bool COutputDlg::OnCommand(int id, int code, QWidget* control)
{
    // True when id falls in [base, base+count).
    auto in = [id](int base, int count) { return id >= base && id < base + count; };
    // Edit and spin notifications are handled for every code; the index is taken against the spin
    // base once id reaches it, else against the edit base.
    if (in(IDC_FREQ, kBandControls) || in(IDC_FREQ_SPIN, kBandControls)) {
        OnBandFreqChanged(id >= IDC_FREQ_SPIN ? id - IDC_FREQ_SPIN : id - IDC_FREQ);
        return true;
    }
    if (in(IDC_BW, kBandControls) || in(IDC_BW_SPIN, kBandControls)) {
        OnBandBwChanged(id >= IDC_BW_SPIN ? id - IDC_BW_SPIN : id - IDC_BW);
        return true;
    }
    if (in(IDC_GAIN, kBandControls) || in(IDC_GAIN_SPIN, kBandControls)) {
        OnBandGainChanged(id >= IDC_GAIN_SPIN ? id - IDC_GAIN_SPIN : id - IDC_GAIN);
        return true;
    }
    if (in(IDC_DELAY, kDelayEdits) || in(IDC_DELAY_SPIN, kDelayEdits)) {
        OnDelayChanged(id >= IDC_DELAY_SPIN ? id - IDC_DELAY_SPIN : id - IDC_DELAY);
        return true;
    }
    if (id == IDC_HPF || id == IDC_HPF_SPIN) {
        OnXoverFreqChanged(true);
        return true;
    }
    if (id == IDC_LPF || id == IDC_LPF_SPIN) {
        OnXoverFreqChanged(false);
        return true;
    }
    // The controls below act on clicks only; any other code goes to the base dialog.
    if (code != BN_CLICKED)
        return Dialog::OnCommand(id, code, control);
    if (in(IDC_OFF, kBandControls)) {
        OnBandOffClicked(id - IDC_OFF);
        return true;
    }
    if (in(IDC_SLOT, kRoleSlots)) {
        OnRoleSlotClicked(id - IDC_SLOT);
        return true;
    }
    if (in(IDC_DELAY_LINK, kLinkSwitches)) {
        OnDelayLinkClicked(id - IDC_DELAY_LINK);
        return true;
    }
    switch (id) {
    // Band 10 (index 9) uses kind 2 for its shelf and band 1 uses kind 1, matching the tests in
    // LoadBands.
    case IDC_B1_PEAK: SetBandKind(0, 0); return true;
    case IDC_B1_SHELF: SetBandKind(0, 1); return true;
    case IDC_B10_PEAK: SetBandKind(9, 0); return true;
    case IDC_B10_SHELF: SetBandKind(9, 2); return true;
    case IDC_ALL_BYPASS: ToggleAllBypass(); return true;
    case IDC_EQ_MODE: OnEqModeClicked(); return true;
    case IDC_RESET_EQ: OnResetEqClicked(); return true;
    case IDC_POLARITY: OnPolarityClicked(); return true;
    case IDC_LEVEL_PAGE:
        // The level page is asked for by a posted message, so it opens after this handler returns.
        if (m_pView && m_pView->HostWindow())
            m_pView->HostWindow()->PostMessage(WM_SHOW_LEVEL_PAGE, 0, 0);
        return true;
    case IDC_MAP_LOCK: OnMapLockClicked(); return true;
    case IDC_LR_LINK: OnLrLinkClicked(); return true;
    case IDC_MAP_RESET: OnMapResetClicked(); return true;
    case IDC_MAP_LOAD: OnLoadMapClicked(); return true;
    case IDC_MAP_SAVE:
        if (m_pView)
            m_pView->SaveOutputMapFile();
        return true;
    default: break;
    }
    return Dialog::OnCommand(id, code, control);
}

LRESULT COutputDlg::OnMessage(const Message& m)
{
    switch (m.msg) {
    // wParam names the list whose item was chosen; each shelf list is passed along with its band
    // index (0, 9 or 7).
    case WM_COMBO_ITEM_CHOSEN:
        switch (int(m.wParam)) {
        case ID_HPF_TYPE: OnXoverTypeChosen(true); break;
        case ID_LPF_TYPE: OnXoverTypeChosen(false); break;
        case ID_HPF_SLOPE: OnXoverSlopeChosen(true); break;
        case ID_LPF_SLOPE: OnXoverSlopeChosen(false); break;
        case ID_LOW_SHELF_SLOPE: OnShelfSlope(0, m_cbLowShelf); break;
        case ID_HIGH_SHELF_SLOPE: OnShelfSlope(9, m_cbHighShelf); break;
        case ID_B8_SHELF_SLOPE: OnShelfSlope(7, m_cbB8Shelf); break;
        default: break;
        }
        return 0;
    case WM_SLIDER_MOVING:
    case WM_SLIDER_MOVED: {
        // Only faders of shown bands act; the return of 1 marks the message handled for both
        // moving and released.
        const int i = int(m.wParam) - IDC_FADER;
        if (i >= 0 && i < kShownBands)
            ApplyFaderMove(i, m.msg == WM_SLIDER_MOVED);
        return 1;
    }
    case WM_EQ_POINT_DRAGGED:
        ApplyGraphEdit(int(m.wParam), int(m.lParam));
        return 0;
    // A band point selects that band and focuses its gain edit; a crossover point clears the band
    // label highlight and focuses the crossover's edit.
    case WM_EQ_SELECT_BAND: {
        const int band = int(m.wParam);
        if (band >= 0 && band < kShownBands) {
            HighlightBand(band, 2);
            FocusEdit(m_editGain[band]);
        } else if (band == CFStatic::kHpfIndex || band == CFStatic::kLpfIndex) {
            if (m_pHotLabel)
                m_pHotLabel->SetTextColor(kLabelWhite);
            m_pHotLabel = nullptr;
            FocusEdit(band == CFStatic::kHpfIndex ? m_editHpf : m_editLpf);
        }
        return 0;
    }
    case WM_SPIN_DELTA:
        OnSpinDelta(int(m.wParam), int(m.lParam));
        return 0;
    case WM_SPIN_OUT_OF_RANGE:
        // Sent rather than posted: the host handles the out-of-range report before this returns.
        if (m_pView && m_pView->HostWindow())
            m_pView->HostWindow()->SendMessage(WM_FILE_DATA_ERROR, 0, 0);
        return 0;
    case WM_OUTPUT_ON_TOGGLE: {
        const int ch = int(m.wParam);
        // Flips the output's on state in its record; nothing else on this page is refreshed here.
        if (m_pData && ch >= 0 && ch < g_nOutChannels)
            if (CKTV_OutData* out = m_pData->GetOutData(ch))
                out->SetOn(out->GetOn() ? 0 : 1);
        return 0;
    }
    case WM_OUTPUT_ROLE_CHANGED:
        OnOutputRoleChanged(int(m.wParam), int(m.lParam));
        return 0;
    case WM_CHANNEL_PASTE:
        // A paste answered while another unit's link has started since (a
        // connect held for the box, the WiFi link finding another unit) is
        // refused with the link's text: that unit keeps its own outputs.
        if (m_pView && m.data.size() == 4 && m_pView->Link().LinkChangedSince(platform::ReadLE32(m.data.data())))
            return 0;
        // Both output numbers must lie within the unit's outputs. lParam is the output whose
        // values change: for lParam 3 the mask passed on is 1u << 3, that is 8.
        if (m_pView && int(m.wParam) >= 0 && int(m.wParam) < g_nOutChannels && int(m.lParam) >= 0
            && int(m.lParam) < g_nOutChannels) {
            m_pView->Link().CopyOutputChannel(int(m.wParam), int(m.lParam));
            RefreshFromChannel();
            m_pView->OutputValuesChanged(1u << int(m.lParam));
        }
        return 0;
    case WM_FOCUS_NEXT:
        OnFocusNext(int(m.wParam), int(m.lParam));
        return 0;
    case WM_EDIT_ENTER:
        OnEditEnter(int(m.wParam));
        return 0;
    case WM_DELAY_UNIT_CHANGED:
        SetDelayUnit(int(m.wParam));
        return 0;
    case WM_EQ_GRAPH_RELEASED:
    // These two messages are taken and ignored here, so the base dialog never sees them.
    case WM_CONTROL_HOVER:
        return 0;
    default: break;
    }
    return Dialog::OnMessage(m);
}
