/*
 * Input page that edits one source's equalizer through a graph, per-band frequency, bandwidth and
 * gain edits with hidden spin buddies, faders and bypass buttons, plus source and layout buttons
 * and the connector panel as a child. Band notices arrive through OnCommand and OnMessage. Each
 * handler reads the value from the band's spin or fader and writes it into the current source's
 * record only when it differs from what the controls show. It then redraws the graph and moves the
 * red label and the edit highlight to that band. RefreshFromRecord reloads each shown band from
 * the record of g_nCurInput, and SetSourceRecords supplies that data. Keys in the edits become
 * posted focus messages, so focus moves only after the edit has handled the key.
 */
#include "pages/input/InPutDlg.h"

#include <algorithm>

#include <QCursor>
#include <QKeyEvent>
#include <QPainter>

#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/LegalRanges.h"
#include "model/Music_InData.h"
#include "model/PresetImage.h"
#include "platform/UserMessages.h"

using namespace platform;

namespace {

constexpr COLORREF kLabelColor = RGB(0, 0, 0);
constexpr COLORREF kSelectedColor = RGB(255, 0, 0);
constexpr int kGainFlat = 200;

// Band rows, in pixels on the 1248 x 652 page: the graph on top, one column
// per band below it, the command and source buttons on the right.
constexpr int kColumnX = 20;
constexpr int kColumnPitch = 64;
constexpr int kEditWidth = 56;
constexpr int kEditHeight = 20;
constexpr int kLabelY = 160;
constexpr int kFreqY = 178;
constexpr int kBwY = 200;
constexpr int kGainY = 222;
constexpr int kFaderY = 244;
constexpr int kPeqChannelHeight = 196; // the GEQ channel (240) reaches up to the bandwidth row
constexpr int kBypassY = 443;

// What a control shows of a record value: values the record may hold but the
// control cannot show are shown clamped, and showing them is no edit.
int Shown(int value, int min, int max) { return std::clamp(value, min, max); }

} // namespace

// Only places controls in fixed page coordinates; their images, ranges and buddy links are set in
// InitControls.
CInPutDlg::CInPutDlg(QWidget* parent) : Dialog(nullptr, parent), m_dlgInMode(nullptr)
{
    SetDlgCtrlID(IDD);
    SetKeyMode(kSwallowKeys);
    resize(kWidth, kHeight);
    setFocusPolicy(Qt::ClickFocus);

    // Each placed control gets the page as parent, its id and its rectangle. Image buttons also
    // get push-button style before PreSubclassWindow.
    auto place = [this](QWidget& w, int id, const QRect& r) {
        w.setParent(this);
        platform::SetControlId(&w, id);
        w.setGeometry(r);
        // Skinned push buttons draw their own faces, as their template would say.
        if (auto* button = dynamic_cast<CBitButton*>(&w)) {
            button->SetStyle(WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON);
            static_cast<platform::Wnd*>(button)->PreSubclassWindow();
        }
    };
    place(m_graph, IDC_GRAPH, QRect(16, 36, 900, 120));
    place(m_btnEqMode, IDC_EQ_MODE, QRect(940, 16, 72, 22));
    place(m_btnBypassAll, IDC_BYPASS_ALL, QRect(1024, 16, 60, 22));
    place(m_btnResetAll, IDC_RESET_ALL, QRect(1096, 16, 60, 22));
    place(m_btnGeqLabel, IDC_GEQ_LABEL, QRect(940, 48, 120, 20));
    place(m_btnOneWay, IDC_ONE_WAY, QRect(940, 84, 60, 22));
    place(m_btnTwoWay, IDC_TWO_WAY, QRect(1012, 84, 60, 22));
    for (int k = 0; k < 3; ++k)
        place(m_btnAux[k], IDC_AUX_LAYOUT + k, QRect(940 + 80 * k, 122, 72, 24));
    place(m_btnSourcePlate, IDC_SOURCE_PLATE, QRect(1010, 196, 131, 26));
    // Two columns and three rows. Example: source 3 goes at x 1004 + 96 = 1100, y 236 + 38 = 274.
    for (int s = 0; s < 6; ++s)
        place(m_btnSource[s], IDC_SOURCE + s, QRect(1004 + 96 * (s % 2), 236 + 38 * (s / 2), 84, 28));
    place(m_btnSecondSource, IDC_SECOND_SOURCE, QRect(1004, 356, 89, 24));

    for (int i = 0; i < kBands; ++i) {
        // i % kShownBands puts each unshown band on the column of a shown one; those bands are
        // hidden below, so they never overlap.
        const int x = kColumnX + kColumnPitch * (i % kShownBands);
        place(m_label[i], IDC_LABEL + i, QRect(x, kLabelY, kEditWidth, 18));
        m_label[i].SetWindowText(QString::number(i + 1));
        place(m_editFreq[i], IDC_FREQ_EDIT + i, QRect(x, kFreqY, kEditWidth, kEditHeight));
        place(m_editBw[i], IDC_BW_EDIT + i, QRect(x, kBwY, kEditWidth, kEditHeight));
        place(m_editGain[i], IDC_GAIN_EDIT + i, QRect(x, kGainY, kEditWidth, kEditHeight));
        // The spins have no size and are hidden: they are their edits' buddies, and the change
        // handlers read band values from their positions.
        place(m_spinFreq[i], IDC_FREQ_SPIN + i, QRect(x, kFreqY, 0, 0));
        place(m_spinBw[i], IDC_BW_SPIN + i, QRect(x, kBwY, 0, 0));
        place(m_spinGain[i], IDC_GAIN_SPIN + i, QRect(x, kGainY, 0, 0));
        place(m_fader[i], IDC_FADER + i, QRect(x + (kEditWidth - 22) / 2, kFaderY, 22, kPeqChannelHeight));
        place(m_btnBy[i], IDC_BYPASS + i, QRect(x + (kEditWidth - 11) / 2, kBypassY, 11, 11));
        m_rcFreq[i] = m_editFreq[i].geometry();
        m_rcPeqGain[i] = m_editGain[i].geometry();
        m_rcPeqFader[i] = m_fader[i].geometry();
        // The GEQ fader keeps the PEQ fader's bottom but reaches up to the bandwidth row: its top
        // moves from 244 to 200, giving a height of 196 + 44 = 240.
        m_rcGeqFader[i] = m_rcPeqFader[i];
        m_rcGeqFader[i].setTop(kBwY);
        m_spinFreq[i].hide();
        m_spinBw[i].hide();
        m_spinGain[i].hide();
        // Bands 16 to 31 exist for the record's sake; the page never shows them.
        if (i >= kShownBands) {
            for (QWidget* w : std::initializer_list<QWidget*>{&m_label[i], &m_editFreq[i], &m_editBw[i], &m_editGain[i],
                                                             &m_fader[i], &m_btnBy[i]})
                w->hide();
            m_label[i].setEnabled(false);
            m_fader[i].Enable(0);
            m_btnBy[i].setEnabled(false);
        }
    }
    m_btnGeqLabel.setEnabled(false);
    m_btnSourcePlate.setEnabled(false);
    m_graph.setFocusPolicy(Qt::ClickFocus);
}

// Removes the listener before the page goes away, and clears g_pInPutDlg only while it still
// points at this page.
CInPutDlg::~CInPutDlg()
{
    CSourceController::Instance().RemoveListener(this);
    if (g_pInPutDlg == this)
        g_pInPutDlg = nullptr;
    m_graph.StopGraphTimer();
}

// g_pInPutDlg is set before InitControls, and the listener is added only after the controls have
// been built.
bool CInPutDlg::OnInitDialog()
{
    m_bmpEnglish = resources::ArtFace::Bitmap(kBackgroundEn);
    m_bmpChinese = resources::ArtFace::Bitmap(kBackgroundCn);
    m_pSelLabel = nullptr;
    m_pHighlightEdit = nullptr;
    g_pInPutDlg = this;
    InitControls();
    CSourceController::Instance().AddListener(this);
    return true;
}

void CInPutDlg::InitControls()
{
    // Each action's data is ID_SECOND_SOURCE_FIRST plus its index, so this text order is also the
    // order of the command ids; OFF is index 6.
    static const char* const kMenuTexts[7] = {"S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3", "OFF"};
    m_menuSecond.clear();
    for (int i = 0; i < 7; ++i) {
        QAction* a = m_menuSecond.addAction(QString::fromLatin1(kMenuTexts[i]));
        a->setData(ID_SECOND_SOURCE_FIRST + i);
    }
    m_btnSecondSource.SetFonts(g_fontArial16Heavy, g_fontArial16Heavy, g_fontArial16Heavy);

    for (int i = 0; i < kBands; ++i) {
        m_label[i].SetFontStyle(QString(), 18, kLabelColor, 1);
        m_label[i].SetTextColor(kLabelColor);

        m_editFreq[i].SetLimitText(5);
        m_editFreq[i].SetType(displaytypes::kFreqBare, QString());
        m_editFreq[i].SetRange(legal::kFreqMin, legal::kFreqMax);
        m_spinFreq[i].SetBuddy(&m_editFreq[i]);
        m_spinFreq[i].SetRange32(legal::kFreqMin, legal::kFreqMax);

        m_editBw[i].SetLimitText(5);
        m_editBw[i].SetType(displaytypes::kQ, QString());
        m_editBw[i].SetRange(0, legal::kBandwidthMax);
        m_spinBw[i].SetBuddy(&m_editBw[i]);
        m_spinBw[i].SetRange32(0, legal::kBandwidthMax);

        m_editGain[i].SetLimitText(5);
        m_editGain[i].SetStep(0.1);
        m_editGain[i].SetOffset(20.0);
        m_editGain[i].SetType(displaytypes::kDbPlain, QString());
        // Gain codes run from 80 to 320, and 200 is the flat code that ShowBandState shows as
        // "0.0".
        m_editGain[i].SetRange(80, 320);
        m_spinGain[i].SetBuddy(&m_editGain[i]);
        m_spinGain[i].SetRange32(80, 320);

        m_fader[i].SetChannelBitmaps(610, 610, false, 0);
        m_fader[i].SetThumbBitmaps(626, 627, false, 0);
        m_fader[i].SetThumbOverlayBitmap(628);
        m_fader[i].SetMode(CBitmapSlider::kModeEqGain);
        m_fader[i].SetRange(0, 240);
        // Our channel art is as wide as the thumb, so the thumb sits flush.
        m_fader[i].SetMargins(0, 1, 1, 1);
        m_fader[i].SetMoveNotify(1);
        // The fader and the gain edit are linked as buddies in both directions.
        m_fader[i].SetBuddyEdit(&m_editGain[i]);
        m_editGain[i].SetBuddySlider(&m_fader[i]);

        m_btnBy[i].SetBitmaps(8832, 8833, 8833, 8830, 8831, 8831);
        m_btnBy[i].SetMoveNotify(true);

        // The page watches these edits' keys; see eventFilter.
        for (QWidget* edit : std::initializer_list<QWidget*>{&m_editFreq[i], &m_editBw[i], &m_editGain[i]})
            edit->installEventFilter(this);
    }

    m_btnGeqLabel.SetDisabledBitmaps(797, 796);
    m_btnSecondSource.SetBitmaps(722, 723, 723);
    m_btnSourcePlate.SetDisabledBitmaps(452, 452);
    for (int s = 0; s < 6; ++s) {
        m_btnSource[s].SetBitmaps(8100 + s, 8110 + s, 8120 + s, 8120 + s, 8120 + s, 8120 + s);
        m_rcSourceSlot[s] = m_btnSource[s].geometry();
    }
    UpdateLanguage();

    // The connector panel is created only after the language faces are set up.
    // ApplyEqModeLayout(0) starts the page in the PEQ arrangement.
    m_dlgInMode.Create(this);
    m_dlgInMode.SetParentPage(this);
    m_dlgInMode.move(kPanelX, kPanelY);
    m_dlgInMode.ShowWindow(SW_SHOW);
    ApplyPageLayout();
    ApplyEqModeLayout(0);
}

// May be called before the page exists. In that case RefreshFromRecord is skipped here, because it
// runs only once IsCreated is true.
void CInPutDlg::SetSourceRecords(CKTV_Data* data)
{
    m_pData = data;
    m_graph.SetOwner(this);
    m_graph.Attach(data, CFStatic::kMusic);
    m_graph.ShowMusicInput(0);
    m_graph.SetMode(CFStatic::kMusic);
    m_pGraph = &m_graph;
    if (IsCreated())
        RefreshFromRecord();
}

// An id not named here comes back as the source plate, since a reference must always be returned.
CBitButton& CInPutDlg::Button(int id)
{
    switch (id) {
    case IDC_ONE_WAY: return m_btnOneWay;
    case IDC_TWO_WAY: return m_btnTwoWay;
    case IDC_GEQ_LABEL: return m_btnGeqLabel;
    case IDC_EQ_MODE: return m_btnEqMode;
    case IDC_RESET_ALL: return m_btnResetAll;
    case IDC_BYPASS_ALL: return m_btnBypassAll;
    case IDC_SECOND_SOURCE: return m_btnSecondSource;
    case IDC_SOURCE_PLATE: return m_btnSourcePlate;
    default: break;
    }
    if (id >= IDC_AUX_LAYOUT && id < IDC_AUX_LAYOUT + 3)
        return m_btnAux[id - IDC_AUX_LAYOUT];
    if (id >= IDC_SOURCE && id < IDC_SOURCE + 6)
        return m_btnSource[id - IDC_SOURCE];
    return m_btnSourcePlate;
}

// A non-zero geq hides the frequency and bandwidth edits, moves each gain edit to its frequency
// edit's place and gives the fader its taller rectangle. Zero restores the saved PEQ rectangles.
// The first and last columns get their own channel images: 621 and 622 in GEQ, 624 and 625 in PEQ,
// with 620 or 623 for the others. Only shown bands change.
void CInPutDlg::ApplyEqModeLayout(int geq)
{
    for (int i = 0; i < kShownBands; ++i) {
        const int channel = geq ? (i == 0 ? 621 : i == kShownBands - 1 ? 622 : 620)
                                : (i == 0 ? 624 : i == kShownBands - 1 ? 625 : 623);
        if (geq) {
            m_editFreq[i].Show(SW_HIDE);
            m_editBw[i].Show(SW_HIDE);
            m_editGain[i].move(m_rcFreq[i].topLeft());
            m_fader[i].MoveWindow(m_rcGeqFader[i]);
            m_fader[i].SetThumbBitmaps(626, 627, false, 0);
        } else {
            m_editFreq[i].Show(SW_SHOW);
            m_editBw[i].Show(SW_SHOW);
            m_editGain[i].setGeometry(m_rcPeqGain[i]);
            m_fader[i].MoveWindow(m_rcPeqFader[i]);
        }
        m_fader[i].SetChannelBitmaps(channel, channel, false, 0);
    }
    m_btnGeqLabel.ShowWindow(geq ? SW_SHOW : SW_HIDE);
}

// Without data or a record for g_nCurInput, bypass-all and EQ mode fall back to 0 and each shown
// band shows flat gain. In that case the graph stays on its earlier input. The selection is
// cleared only after the bands are loaded.
void CInPutDlg::RefreshFromRecord()
{
    m_pCurMusic = m_pData ? m_pData->GetMusicData(g_nCurInput) : nullptr;
    const bool hasRecord = m_pCurMusic != nullptr;
    m_bAllBypass = hasRecord ? m_pCurMusic->CalcAllBypass() : 0;
    m_btnBypassAll.SetCheck(m_bAllBypass);
    m_nEqMode = hasRecord ? m_pCurMusic->GetEqMode() : 0;
    m_btnEqMode.SetCheck(m_nEqMode);
    ApplyEqModeLayout(m_nEqMode);
    for (int i = 0; i < kShownBands; ++i) {
        CFilter* band = hasRecord ? m_pCurMusic->GetFilter(i) : nullptr;
        if (!band) {
            // The off source has no record: its bands show flat and disabled.
            m_spinGain[i].SetPos(kGainFlat);
            m_fader[i].SetPos(kGainFlat);
            continue;
        }
        m_spinFreq[i].SetPos(band->GetFreq());
        m_spinBw[i].SetPos(band->GetBwCode());
        m_spinGain[i].SetPos(band->GetGainCode());
        m_fader[i].SetPos(band->GetGainCode());
        ShowBandState(band->IsOff(), i);
    }
    ClearSelection();
    RefreshSource();
    UpdateSecondSourceButton();
    if (hasRecord) {
        m_graph.ShowMusicInput(g_nCurInput);
        m_graph.SetMode(CFStatic::kMusic);
    }
    ApplyModeFlag();
}

// Off checks the bypass button and shows flat gain without writing the record. On only unchecks it
// and leaves the gain controls to the caller.
void CInPutDlg::ShowBandState(int off, int band)
{
    if (band < 0 || band >= kBands)
        return;
    if (off) {
        m_btnBy[band].SetCheck(1);
        m_spinGain[band].SetPos(kGainFlat);
        m_editGain[band].setText(QStringLiteral("0.0"));
        m_fader[band].SetPos(kGainFlat);
    } else {
        m_btnBy[band].SetCheck(0);
    }
}

void CInPutDlg::RefreshBypassAllButton()
{
    m_bAllBypass = m_pCurMusic ? m_pCurMusic->CalcAllBypass() : 0;
    m_btnBypassAll.SetCheck(m_bAllBypass);
}

// At most one label is red: the last red label turns black first. A select of 0, or a band out of
// range, leaves no label red.
void CInPutDlg::SelectBandLabel(int band, int select)
{
    if (m_pSelLabel)
        m_pSelLabel->SetTextColor(kLabelColor);
    m_pSelLabel = nullptr;
    if (select && band >= 0 && band < kBands) {
        m_label[band].SetTextColor(kSelectedColor);
        m_pSelLabel = &m_label[band];
    }
}

// Row 0 is frequency, 1 bandwidth and 2 gain. The old highlight is removed first, so a bad band or
// row leaves no edit highlighted.
void CInPutDlg::HighlightEdit(int band, int row, int select)
{
    if (m_pHighlightEdit)
        m_pHighlightEdit->SetHighlight(0);
    m_pHighlightEdit = nullptr;
    if (!select || band < 0 || band >= kBands)
        return;
    CNumEdit* edits[3] = {&m_editFreq[band], &m_editBw[band], &m_editGain[band]};
    if (row < 0 || row > 2)
        return;
    m_pHighlightEdit = edits[row];
    m_pHighlightEdit->SetHighlight(1);
}

void CInPutDlg::SelectBand(int band)
{
    SelectBandLabel(band, 1);
    m_graph.Redraw(band);
}

void CInPutDlg::ClearSelection()
{
    SelectBandLabel(-1, 0);
    HighlightEdit(-1, 0, 0);
}

// Example: a record frequency of 25000 shows as 20000, so a notice carrying 20000 leaves 25000 in
// the record, while 19000 replaces it.
void CInPutDlg::OnFreqChanged(int band)
{
    if (!m_pCurMusic || band < 0 || band >= kShownBands)
        return;
    const int value = m_spinFreq[band].GetPos();
    if (FilterEdit f = m_pCurMusic->EditFilter(band)) {
        if (Shown(f->GetFreq(), 20, 20000) != value)
            f->SetFreq(value, true);
    }
    m_graph.Redraw(band);
    SelectBandLabel(band, 1);
    HighlightEdit(band, 0, 1);
}

// Works like the frequency handler, with bandwidth codes shown from 0 to 295.
void CInPutDlg::OnBwChanged(int band)
{
    if (!m_pCurMusic || band < 0 || band >= kShownBands)
        return;
    const int value = m_spinBw[band].GetPos();
    if (FilterEdit f = m_pCurMusic->EditFilter(band)) {
        if (Shown(f->GetBwCode(), 0, 295) != value)
            f->SetBwCode(value);
    }
    m_graph.Redraw(band);
    SelectBandLabel(band, 1);
    HighlightEdit(band, 1, 1);
}

// The fader follows the spin first, so ApplyBandGain is told to leave the spin alone.
void CInPutDlg::OnGainChanged(int band)
{
    if (!m_pCurMusic || band < 0 || band >= kShownBands)
        return;
    const int value = m_spinGain[band].GetPos();
    m_fader[band].SetPos(value);
    ApplyBandGain(band, value, false);
}

void CInPutDlg::OnFaderChanged(int band)
{
    if (!m_pCurMusic || band < 0 || band >= kShownBands)
        return;
    ApplyBandGain(band, m_fader[band].GetPos(), true);
}

// A band gain from its spin or its fader: the record takes it when it differs
// from what the controls show (the spin follows a fader move), and the band's
// state, the bypass button, the graph and the labels follow.
void CInPutDlg::ApplyBandGain(int band, int value, bool syncSpin)
{
    // Both callers have already checked m_pCurMusic and the band range. Example: a record gain of
    // 350 shows as 320, so a fader at 320 is no change.
    bool changed = false;
    int off = 0;
    if (FilterEdit f = m_pCurMusic->EditFilter(band)) {
        if (Shown(f->GetGainCode(), 80, 320) != value) {
            if (syncSpin)
                m_spinGain[band].SetPos(value);
            f->SetGainCode(value);
            changed = true;
        }
        // The off state is read after the write, so a gain that leaves the band off is shown flat
        // with its bypass button checked.
        off = f->IsOff();
    }
    if (changed) {
        ShowBandState(off, band);
        RefreshBypassAllButton();
    }
    m_graph.Redraw(band);
    SelectBandLabel(band, 1);
    HighlightEdit(band, 2, 1);
}

// A checked button sets the band's off flag to 0 and an unchecked one sets it to 1. The controls
// then show what the record holds afterwards. A band without an editable filter shows flat and
// unchecked.
void CInPutDlg::OnBandBypass(int band)
{
    if (!m_pCurMusic || band < 0 || band >= kShownBands)
        return;
    const int wanted = m_btnBy[band].GetCheck() ? 0 : 1;
    int off = 0, gain = kGainFlat;
    if (FilterEdit f = m_pCurMusic->EditFilter(band)) {
        f->SetBandOff(wanted);
        off = f->IsOff();
        gain = f->GetGainCode();
    }
    if (off) {
        ShowBandState(1, band);
    } else {
        m_spinGain[band].SetPos(gain);
        m_fader[band].SetPos(gain);
        m_btnBy[band].SetCheck(0);
    }
    RefreshBypassAllButton();
    m_graph.Redraw(band);
    SelectBandLabel(band, 1);
    HighlightEdit(band, 2, 1);
    // Focus goes to the band's gain edit, which matches the gain highlight set just above.
    m_editGain[band].setFocus(Qt::OtherFocusReason);
}

// Faders of the hidden rows and other controls' notices are not band edits.
void CInPutDlg::OnSliderMoving(int id)
{
    // Ids up to IDC_FADER + 30 pass here; OnFaderChanged drops bands beyond the shown ones.
    if (id >= IDC_FADER && id <= IDC_FADER + 30)
        OnFaderChanged(id - IDC_FADER);
}

void CInPutDlg::OnSliderMoved(int id)
{
    if (id < IDC_FADER || id > IDC_FADER + 30)
        return;
    OnFaderChanged(id - IDC_FADER);
    // After the drag, focus returns to the highlighted edit, which ApplyBandGain has just set to
    // this band's gain edit.
    if (m_pHighlightEdit)
        m_pHighlightEdit->setFocus(Qt::OtherFocusReason);
}

// Reloads every control of one band from the record after a graph edit; a band with no filter is
// left as it is.
void CInPutDlg::LoadBand(int band)
{
    CFilter* f = m_pCurMusic ? m_pCurMusic->GetFilter(band) : nullptr;
    if (!f)
        return;
    m_spinFreq[band].SetPos(f->GetFreq());
    m_spinBw[band].SetPos(f->GetBwCode());
    m_spinGain[band].SetPos(f->GetGainCode());
    m_fader[band].SetPos(f->GetGainCode());
    ShowBandState(f->IsOff(), band);
    RefreshBypassAllButton();
    SelectBandLabel(band, 1);
    HighlightEdit(band, 2, 1);
}

void CInPutDlg::OnEqPointDragged(int band, int channel)
{
    // A click that ended on an input no longer shown has nothing left to
    // select: clearing the flag stops its notice repeating.
    if (channel != g_nCurInput) {
        m_graph.m_bClickEnded = 0;
        return;
    }
    if (band < 0 || band >= kBands)
        return;
    LoadBand(band);
    // Focus moves to the gain edit once per finished click, not on every drag notice.
    if (m_graph.m_bClickEnded) {
        m_graph.m_bClickEnded = 0;
        m_editGain[band].setFocus(Qt::OtherFocusReason);
    }
}

void CInPutDlg::OnEqSelectBand(int band, int channel)
{
    if (channel != g_nCurInput || band < 0 || band >= kBands)
        return;
    SelectBandLabel(band, 1);
    HighlightEdit(band, 2, 1);
    m_editGain[band].setFocus(Qt::OtherFocusReason);
}

void CInPutDlg::FocusEdit(int id)
{
    // Example: id IDC_FREQ_EDIT + 103 gives row 2 and band 3, the gain edit of the fourth column.
    // An id just below the base gives a negative band, which is rejected.
    const int row = (id - IDC_FREQ_EDIT) / 50;
    const int band = (id - IDC_FREQ_EDIT) % 50;
    if (row < 0 || row > 2 || band < 0 || band >= kShownBands)
        return;
    CNumEdit* edits[3] = {&m_editFreq[band], &m_editBw[band], &m_editGain[band]};
    edits[row]->setFocus(Qt::TabFocusReason);
    SelectBand(band);
}

// Key 39 steps forward and key 37 steps back; eventFilter posts 39 for Tab, and also for Enter in
// GEQ mode. In GEQ mode only the gain edits form the ring, and it wraps from the last column to
// the first and back.
void CInPutDlg::OnFocusNext(int id, int key)
{
    if (key != 37 && key != 39)
        return;
    const int last = kShownBands - 1;
    int next = 0;
    if (m_nEqMode) {
        if (id < IDC_GAIN_EDIT || id > IDC_GAIN_EDIT + last)
            return;
        const int band = id - IDC_GAIN_EDIT;
        next = IDC_GAIN_EDIT + (key == 39 ? (band + 1) % kShownBands : (band + last) % kShownBands);
    } else {
        // A ring of 45 edits: frequencies, then bandwidths, then gains.
        const int row = (id - IDC_FREQ_EDIT) / 50;
        const int band = (id - IDC_FREQ_EDIT) % 50;
        if (id < IDC_FREQ_EDIT || row > 2 || band > last)
            return;
        // Example: the last column's frequency edit is at pos kShownBands - 1, and stepping
        // forward gives pos kShownBands, the bandwidth edit of column 0. Stepping forward from the
        // last gain edit wraps to the first frequency edit.
        int pos = row * kShownBands + band;
        pos = key == 39 ? (pos + 1) % (3 * kShownBands) : (pos + 3 * kShownBands - 1) % (3 * kShownBands);
        next = IDC_FREQ_EDIT + 50 * (pos / kShownBands) + pos % kShownBands;
    }
    FocusEdit(next);
    // A pointer left over the graph would hover a band there: move it off.
    const QRect graphOnScreen(m_graph.mapToGlobal(QPoint(0, 0)), m_graph.size());
    if (graphOnScreen.contains(QCursor::pos()))
        QCursor::setPos(graphOnScreen.left(), m_graph.height());
}

// In PEQ mode Enter moves down a column: frequency to bandwidth to gain, then gain to the next
// column's frequency, with the last column wrapping to column 0. In GEQ mode eventFilter posts a
// focus step instead.
void CInPutDlg::OnEditEnter(int id)
{
    if (m_nEqMode)
        return;
    const int row = (id - IDC_FREQ_EDIT) / 50;
    const int band = (id - IDC_FREQ_EDIT) % 50;
    if (id < IDC_FREQ_EDIT || row > 2 || band >= kShownBands)
        return;
    int next = 0;
    if (row < 2)
        next = IDC_FREQ_EDIT + 50 * (row + 1) + band;
    else
        next = IDC_FREQ_EDIT + (band + 1) % kShownBands;
    FocusEdit(next);
}

bool CInPutDlg::OnCommand(int id, int code, QWidget* control)
{
    // Edits and spins of any band, unshown ones included, are routed by id % 50 whatever their
    // notice code. This gives the right band only while each base is a multiple of 50. The
    // handlers drop bands beyond the shown ones.
    auto in = [id](int base) { return id >= base && id < base + kBands; };
    if (in(IDC_FREQ_EDIT) || in(IDC_FREQ_SPIN)) {
        OnFreqChanged(id % 50);
        return true;
    }
    if (in(IDC_BW_EDIT) || in(IDC_BW_SPIN)) {
        OnBwChanged(id % 50);
        return true;
    }
    if (in(IDC_GAIN_EDIT) || in(IDC_GAIN_SPIN)) {
        OnGainChanged(id % 50);
        return true;
    }
    if (code != BN_CLICKED)
        return Dialog::OnCommand(id, code, control);
    if (in(IDC_BYPASS)) {
        OnBandBypass(id - IDC_BYPASS);
        return true;
    }
    if (id >= IDC_SOURCE && id < IDC_SOURCE + 6) {
        OnSourceButton(id - IDC_SOURCE);
        return true;
    }
    if (id >= IDC_AUX_LAYOUT && id < IDC_AUX_LAYOUT + 3) {
        SetAuxLayout(id - IDC_AUX_LAYOUT);
        return true;
    }
    switch (id) {
    case IDC_SECOND_SOURCE: OnSecondSourceButton(); return true;
    case IDC_ONE_WAY: OnOneWay(); return true;
    case IDC_TWO_WAY: OnTwoWay(); return true;
    case IDC_EQ_MODE: OnEqMode(); return true;
    case IDC_BYPASS_ALL: OnBypassAll(); return true;
    case IDC_RESET_ALL: OnResetAll(); return true;
    default: break;
    }
    return Dialog::OnCommand(id, code, control);
}

// Slider notices carry the fader id in wParam, and graph notices carry the band in wParam and the
// input in lParam. Focus steps carry the edit id and the key, and panel selections carry the
// source in lParam. Hover notices are swallowed.
LRESULT CInPutDlg::OnMessage(const Message& message)
{
    switch (message.msg) {
    case WM_SLIDER_MOVING: OnSliderMoving(int(message.wParam)); return 0;
    case WM_SLIDER_MOVED: OnSliderMoved(int(message.wParam)); return 0;
    case WM_EQ_POINT_DRAGGED: OnEqPointDragged(int(message.wParam), int(message.lParam)); return 0;
    case WM_EQ_SELECT_BAND: OnEqSelectBand(int(message.wParam), int(message.lParam)); return 0;
    case WM_FOCUS_NEXT: OnFocusNext(int(message.wParam), int(message.lParam)); return 0;
    case WM_EDIT_ENTER: OnEditEnter(int(message.wParam)); return 0;
    case WM_CONTROL_HOVER: return 0;
    case WM_INPUT_SOURCE_SELECTED: OnInputSourceSelected(int(message.lParam)); return 0;
    case WM_INPUT_SOURCE_CHANGED: OnInputSourceChanged(int(message.lParam)); return 0;
    case WM_INPUT_SOURCE_SYNC: OnInputSourceSync(int(message.wParam), int(message.lParam)); return 0;
    default: break;
    }
    return Dialog::OnMessage(message);
}

// Keys are only noted here: a posted message moves focus later, and the key still goes through the
// base filter. Escape hands focus to the page.
bool CInPutDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<CNumEdit*>(watched);
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (edit) {
            const WPARAM id = WPARAM(platform::ControlId(edit));
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                if (m_nEqMode)
                    PostMessage(WM_FOCUS_NEXT, id, 39);
                else
                    PostMessage(WM_EDIT_ENTER, id, 0);
            } else if (key == Qt::Key_Tab) {
                PostMessage(WM_FOCUS_NEXT, id, 39);
            } else if (key == Qt::Key_Escape) {
                setFocus(Qt::OtherFocusReason);
            }
        }
    }
    return Dialog::eventFilter(watched, event);
}

void CInPutDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap bmp = (g_bChinese ? m_bmpChinese : m_bmpEnglish).Pixmap();
    p.drawPixmap(0, 0, bmp);
    // Hands the same language background to the connector panel on every page paint, so the
    // panel's copy follows a language change.
    m_dlgInMode.CaptureBackground(bmp);
}

void CInPutDlg::mousePressEvent(QMouseEvent* event)
{
    // A click on the bare page takes focus away from any edit.
    setFocus(Qt::MouseFocusReason);
    Dialog::mousePressEvent(event);
}

QImage CInPutDlg::RenderImage()
{
    // The black fill lies under render, as in the connector panel, so transparent pixels come out
    // black.
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    render(&image);
    return image;
}
