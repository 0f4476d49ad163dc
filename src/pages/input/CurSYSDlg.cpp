/*
 * Gathers the system page's controls for each output the device has and keeps the on-screen values
 * and the output records in step. DoDataExchange creates and binds the edits, spins, graphs and
 * labels once. OnInitDialog then captions them, SetupChannels gives each spin its buddy, step,
 * unit and range, and LoadValues reads the records into the spins. OnCommand sends each later
 * change through OnValue into the record, which keeps the limiter at or above the compressor and
 * then redraws the link partners. The noise gate reads and writes the first music input only.
 */
#include "pages/input/CurSYSDlg.h"

#include <QComboBox>
#include <QFontMetrics>

#include "controls/COM_EXT_LIMStatic.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/Music_InData.h"
#include "model/SpeakerRoles.h"
#include "platform/UserMessages.h"
#include "platform/gui/Button.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"

using namespace platform;

namespace {

// One row of the table: the control ids of output 0, the spin range, and the edit's display type,
// step, offset and unit.
struct ValueSpec {
    int editBase, spinBase;
    int min, max;
    int type;
    double step, offset;
    const char* unit;
};

// Indexed by Value, so the rows must follow the enum's order. Output n's edit and spin ids are
// these bases plus n, so each set of ids in the template must be consecutive across outputs.
constexpr ValueSpec kSpecs[CCurSYSDlg::kValues] = {
    {IDC_SYS_LIM_LEVEL, IDC_SYS_LIM_LEVEL_SPIN, 0, legal::kThresholdMax, 24, 0.1, 30, ""},
    {IDC_SYS_LIM_ATTACK, IDC_SYS_LIM_ATTACK_SPIN, 0, legal::kAttackMax, 5, 1, 0, ""},
    {IDC_SYS_LIM_RELEASE, IDC_SYS_LIM_RELEASE_SPIN, 50, legal::kReleaseMax, 6, 1, 0, "ms"},
    {IDC_SYS_COMP_LEVEL, IDC_SYS_COMP_LEVEL_SPIN, 0, 360, 24, 0.1, 30, ""},
    {IDC_SYS_COMP_RATIO, IDC_SYS_COMP_RATIO_SPIN, 1, 191, 40, 1, 0, ""},
    {IDC_SYS_COMP_ATTACK, IDC_SYS_COMP_ATTACK_SPIN, 0, legal::kAttackMax, 5, 1, 0, ""},
    {IDC_SYS_COMP_RELEASE, IDC_SYS_COMP_RELEASE_SPIN, 50, legal::kReleaseMax, 6, 1, 0, "ms"},
};

} // namespace

CCurSYSDlg::CCurSYSDlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    // Enter and Escape give the focus to the page: it closes by its close box only.
    SetKeyMode(kFocusDialogKeys);
    // The program's one look: the dark panel with light labels.
    SetBackgroundColor(resources::ArtColors::Panel());
    // Both the background call and the palette use the same panel colour, so the child widgets
    // also paint on the dark panel.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, resources::ArtColors::Panel());
    pal.setColor(QPalette::WindowText, resources::ArtColors::Text());
    pal.setColor(QPalette::Mid, resources::ArtColors::Frame().lighter(150));
    setPalette(pal);
}

CCurSYSDlg::~CCurSYSDlg() = default;

// Output 2's limiter release edit, for example, is IDC_SYS_LIM_RELEASE + 2.
int CCurSYSDlg::EditId(Value v, int output) { return kSpecs[v].editBase + output; }
int CCurSYSDlg::SpinId(Value v, int output) { return kSpecs[v].spinBase + output; }

// The arrays stay null past Outputs(), so a caller still gets null for an output the device lacks,
// even inside the range.
CNumEdit* CCurSYSDlg::Edit(Value v, int output) const
{
    return output >= 0 && output < kOutputs ? m_pEdit[v][output] : nullptr;
}

CNumSpin* CCurSYSDlg::Spin(Value v, int output) const
{
    return output >= 0 && output < kOutputs ? m_pSpin[v][output] : nullptr;
}

CCOM_EXT_LIMStatic* CCurSYSDlg::Graph(int output) const
{
    return output >= 0 && output < kOutputs ? m_pGraph[output] : nullptr;
}

// Bounds every per-output loop. A global of 10 gives 8, and a negative one gives 0.
int CCurSYSDlg::Outputs() const
{
    return std::clamp(g_nOutChannels, 0, int(kOutputs));
}

CKTV_OutData* CCurSYSDlg::Out(int output) const
{
    // Null without a data root or past the device's outputs, so each handler stops before it
    // touches a record.
    return m_pData && output >= 0 && output < Outputs() ? m_pData->GetOutData(output) : nullptr;
}

void CCurSYSDlg::DoDataExchange()
{
    // The controls are created and bound only on the first call, so a second exchange does not
    // create them again.
    if (m_pNoiseEdit)
        return;
    m_pNoiseEdit = new CNumEdit(this);
    BindControl(IDC_SYS_NOISE_EDIT, *m_pNoiseEdit);
    m_pNoiseSpin = new CNumSpin(this);
    BindControl(IDC_SYS_NOISE_SPIN, *m_pNoiseSpin);
    // Outputs the device does not have keep the template's plain fields.
    for (int n = 0; n < Outputs(); ++n) {
        for (int v = 0; v < kValues; ++v) {
            m_pEdit[v][n] = new CNumEdit(this);
            BindControl(EditId(Value(v), n), *m_pEdit[v][n]);
            m_pSpin[v][n] = new CNumSpin(this);
            BindControl(SpinId(Value(v), n), *m_pSpin[v][n]);
        }
        m_pGraph[n] = new CCOM_EXT_LIMStatic(this);
        BindControl(IDC_SYS_GRAPH + n, *m_pGraph[n]);
    }
    // Six row labels (three for the limiter, three for the compressor), two ratio labels, and the
    // source and noise labels: ten labels in all.
    const int labels[] = {IDC_SYS_LABEL_LEVEL, IDC_SYS_LABEL_LEVEL + 1, IDC_SYS_LABEL_LEVEL + 2,
                          IDC_SYS_LABEL_LEVEL + 3, IDC_SYS_LABEL_LEVEL + 4, IDC_SYS_LABEL_LEVEL + 5,
                          IDC_SYS_LABEL_RATIO, IDC_SYS_LABEL_RATIO + 1, IDC_SYS_SOURCE_LABEL, IDC_SYS_NOISE_LABEL};
    for (int id : labels) {
        auto* label = new CFontStatic(this);
        BindControl(id, *label);
    }
}

bool CCurSYSDlg::OnInitDialog()
{
    // The base call runs first, so the controls bound in DoDataExchange exist before they are
    // captioned.
    Dialog::OnInitDialog();
    // Row labels and group titles in both languages.
    const QString rowText[] = {Tr("Level", "电平"), Tr("At.Time", "启动时间"), Tr("Re.Time", "释放时间")};
    // Row 0 is the limiter and row 1 the compressor: row 1's labels are IDC_SYS_LABEL_LEVEL + 3 to
    // + 5 and IDC_SYS_LABEL_RATIO + 1.
    for (int row = 0; row < 2; ++row) {
        for (int k = 0; k < 3; ++k)
            if (auto* label = GetDlgItemAs<CFontStatic>(IDC_SYS_LABEL_LEVEL + row * 3 + k))
                label->SetCaption(rowText[k]);
        if (auto* label = GetDlgItemAs<CFontStatic>(IDC_SYS_LABEL_RATIO + row))
            label->SetCaption(Tr("Ratio", "压缩比"));
    }
    if (auto* label = GetDlgItemAs<CFontStatic>(IDC_SYS_SOURCE_LABEL))
        label->SetCaption(Tr("Source", "输入源"));
    if (auto* label = GetDlgItemAs<CFontStatic>(IDC_SYS_NOISE_LABEL))
        label->SetCaption(Tr("NoiseGate", "噪声门"));
    // Every label gets height 15 and the panel text colour. The source and noise labels keep that
    // height and their default alignment.
    for (CFontStatic* label : findChildren<CFontStatic*>()) {
        label->SetFontHeight(15);
        label->SetTextColor(FromQColor(resources::ArtColors::Text()));
        const int id = ControlId(label);
        if (id == IDC_SYS_SOURCE_LABEL || id == IDC_SYS_NOISE_LABEL)
            continue;
        label->SetAlignLeft(1);
        // The row labels' margin is narrow: a text wider than its label at
        // that height takes the largest height that shows it whole.
        const QString text = label->GetWindowText();
        // The width is measured with the font in use before each step. A label whose text is too
        // wide at 15 drops to 14, then 13, and so on, and stops at the first height where the text
        // fits or at 9.
        for (int height = 14; height >= 9 && QFontMetrics(label->PaintFont()).horizontalAdvance(text) > label->width();
             --height)
            label->SetFontHeight(height);
    }
    // The group boxes of all eight outputs are captioned, including outputs the device lacks. In
    // Qt button text, "&&" shows a single ampersand.
    for (int n = 0; n < kOutputs; ++n) {
        if (auto* group = GetDlgItemAs<platform::Button>(IDC_SYS_GROUP + n)) {
            group->SetTextColor(FromQColor(resources::ArtColors::Text()));
            if (g_bChinese)
                group->SetWindowText(QStringLiteral("CH%1  限幅 && 压缩").arg(n + 1));
        }
    }
    const QString caption = Tr("System", "系统");
    setWindowTitle(caption);
    SetWindowText(caption);

    if (auto* source = GetDlgItemAs<QComboBox>(IDC_SYS_SOURCE_LIST)) {
        source->addItems(g_bChinese ? QStringList{"主输入", "AUX", "高电平", "蓝牙"}
                                    : QStringList{"Main", "AUX", "High", "Bluetooth"});
        // A current index of -1 leaves the list with no selection, so no entry appears chosen
        // before the user picks one.
        source->setCurrentIndex(-1);
    }
    for (int n = 0; n < 6; ++n) {
        // These lists also start with no selection, so OnInputSelect's routing runs only after the
        // user picks L, R or L+R.
        if (auto* list = GetDlgItemAs<QComboBox>(IDC_SYS_INPUT_LIST + n))
            list->addItems({"L", "R", "L+R"}), list->setCurrentIndex(-1);
        if (auto* list = GetDlgItemAs<QComboBox>(IDC_SYS_ATTACK_LIST + n))
            list->addItems({"Atk * 2", "Atk * 4", "Atk * 6", "Atk * 8", "Atk * 16", "Atk * 32"}),
                list->setCurrentIndex(-1);
    }

    m_pNoiseSpin->SetBuddy(m_pNoiseEdit);
    m_pNoiseEdit->SetStep(1);
    m_pNoiseEdit->SetOffset(120);
    m_pNoiseEdit->SetType(23, QString());
    m_pNoiseEdit->SetLimitText(8);
    // The noise spin's range runs from 0 to kNoiseGateMax. Its edit shows the position with step 1
    // and offset 120.
    m_pNoiseSpin->SetRange32(0, legal::kNoiseGateMax);

    // LoadValues sets spin positions, so it runs after SetupChannels has given each spin its buddy
    // and range.
    SetupChannels();
    LoadValues();
    return true;
}

void CCurSYSDlg::SetupChannels()
{
    // Only outputs the device has: the other slots in m_pSpin, m_pEdit and m_pGraph are null.
    for (int n = 0; n < Outputs(); ++n) {
        for (int v = 0; v < kValues; ++v) {
            const ValueSpec& s = kSpecs[v];
            CNumSpin* spin = m_pSpin[v][n];
            CNumEdit* edit = m_pEdit[v][n];
            spin->SetBuddy(edit);
            edit->SetStep(s.step);
            edit->SetOffset(s.offset);
            edit->SetType(s.type, QString::fromLatin1(s.unit));
            spin->SetRange32(s.min, s.max);
        }
        // The device keeps no ratio: the field shows "1:1" and takes no input.
        m_pEdit[CompRatio][n]->Enable(0);
        m_pSpin[CompRatio][n]->EnableWindow(false);
        // No threshold controls: dragging the handle moves only the drawn curve.
        m_pGraph[n]->InitLayout();
        m_pGraph[n]->SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    }
}

// Copies one value from the output's record into its spin. Ratio fields always show m_nRatio,
// because the record keeps no ratio.
void CCurSYSDlg::ShowValue(Value v, int n)
{
    CKTV_OutData* out = Out(n);
    CNumSpin* spin = Spin(v, n);
    if (!out || !spin)
        return;
    switch (v) {
    case LimLevel: spin->SetPos(out->GetLimitThreshold()); break;
    case LimAttack: spin->SetPos(out->GetLimitAttack()); break;
    case LimRelease: spin->SetPos(out->GetLimitRelease()); break;
    case CompLevel: spin->SetPos(out->GetCompThreshold()); break;
    case CompRatio: spin->SetPos(m_nRatio); break;
    case CompAttack: spin->SetPos(out->GetCompAttack()); break;
    case CompRelease: spin->SetPos(out->GetCompRelease()); break;
    default: break;
    }
}

// The graph gets the data root first and then the output it draws, so it has data when it draws
// channel n.
void CCurSYSDlg::LoadValues()
{
    if (m_pData)
        if (CMusic_InData* in = m_pData->GetMusicData(0))
            m_pNoiseSpin->SetPos(in->GetNoiseGate());
    for (int n = 0; n < Outputs(); ++n) {
        for (int v = 0; v < kValues; ++v)
            ShowValue(Value(v), n);
        m_pGraph[n]->SetData(m_pData);
        m_pGraph[n]->SelectChannel(n);
    }
}

void CCurSYSDlg::RefreshGraph(int output)
{
    if (CCOM_EXT_LIMStatic* graph = Graph(output))
        graph->Refresh();
}

void CCurSYSDlg::UpdatePartners(Value v, int n)
{
    // Group 0 means the output is not linked, and an index outside the link table is treated the
    // same way.
    const int group = n >= 0 && n < kMaxOutputs ? g_nLinkGroup[n] : 0;
    if (group == 0)
        return;
    // Only the display is updated here. A partner's record already holds the new value, so only
    // level changes need its curve redrawn.
    for (int i = 0; i < Outputs(); ++i) {
        if (i == n || g_nLinkGroup[i] != group)
            continue;
        ShowValue(v, i);
        if (v == LimLevel || v == CompLevel)
            RefreshGraph(i);
    }
}

void CCurSYSDlg::OnValue(Value v, int n)
{
    CKTV_OutData* out = Out(n);
    CNumSpin* spin = Spin(v, n);
    // Ratio changes and outputs without a record are ignored, so the disabled ratio never writes
    // anything.
    if (!out || !spin || v == CompRatio)
        return;
    // Example: the compressor threshold is 200 and the user sets the limiter to 150. The limiter
    // is raised to 200 and the spin moves back to 200 before the record is written.
    int value = spin->GetPos();
    switch (v) {
    case LimLevel:
        // The limiter never sits below the compressor of the same output.
        if (value < out->GetCompThreshold()) {
            value = out->GetCompThreshold();
            spin->SetPos(value);
        }
        out->SetLimitThreshold(value);
        RefreshGraph(n);
        break;
    case CompLevel:
        // The mirror rule: the compressor cannot rise above the limiter, so a compressor value of
        // 250 against a limiter of 200 is set back to 200.
        if (value > out->GetLimitThreshold()) {
            value = out->GetLimitThreshold();
            spin->SetPos(value);
        }
        out->SetCompThreshold(value);
        RefreshGraph(n);
        break;
    case LimAttack: out->SetLimitAttack(value); break;
    case LimRelease: out->SetLimitRelease(value); break;
    case CompAttack: out->SetCompAttack(value); break;
    case CompRelease: out->SetCompRelease(value); break;
    default: break;
    }
    // Runs after every stored change, so the partners show what their setters copied.
    UpdatePartners(v, n);
}

void CCurSYSDlg::OnNoiseGate()
{
    // Writes the spin position straight into the first music input. Without a data root the change
    // is dropped.
    if (m_pData)
        if (CMusic_InData* in = m_pData->GetMusicData(0))
            in->SetNoiseGate(m_pNoiseSpin->GetPos());
}

void CCurSYSDlg::OnInputSelect(int n)
{
    auto* list = GetDlgItemAs<QComboBox>(IDC_SYS_INPUT_LIST + n);
    CKTV_OutData* out = Out(n);
    if (!list || !out)
        return;
    // L writes flags 0 and 1, R writes 1 and 0, and L+R clears both. Index -1 (no selection)
    // changes nothing.
    switch (list->currentIndex()) {
    case 0: out->SetInLOff(0); out->SetInROff(1); break;
    case 1: out->SetInLOff(1); out->SetInROff(0); break;
    case 2: out->SetInLOff(0); out->SetInROff(0); break;
    default: break;
    }
}

bool CCurSYSDlg::OnCommand(int id, int code, QWidget* control)
{
    // Checked before the per-output loop, so noise commands never reach the table search.
    if (id == IDC_SYS_NOISE_EDIT || id == IDC_SYS_NOISE_SPIN) {
        OnNoiseGate();
        return true;
    }
    // These lists act only on a selection change; every other notification from them is still
    // consumed.
    if (id >= IDC_SYS_INPUT_LIST && id < IDC_SYS_INPUT_LIST + 6) {
        if (code == CBN_SELCHANGE)
            OnInputSelect(id - IDC_SYS_INPUT_LIST);
        return true;
    }
    if (id >= IDC_SYS_ATTACK_LIST && id < IDC_SYS_ATTACK_LIST + 6) {
        // The chosen multiple is not used: the release shown is stored again.
        if (code == CBN_SELCHANGE)
            OnValue(LimRelease, id - IDC_SYS_ATTACK_LIST);
        return true;
    }
    // The source list is consumed without any effect on the data.
    if (id == IDC_SYS_SOURCE_LIST)
        return true;
    // Edits and spins of outputs the device lacks do not match here and go to the base class.
    for (int v = 0; v < kValues; ++v) {
        for (int n = 0; n < Outputs(); ++n) {
            if (id == EditId(Value(v), n) || id == SpinId(Value(v), n)) {
                OnValue(Value(v), n);
                return true;
            }
        }
    }
    return Dialog::OnCommand(id, code, control);
}

LRESULT CCurSYSDlg::OnMessage(const Message& message)
{
    // Consumed here, so a spin pushed past its range never reaches the base handler.
    if (message.msg == WM_SPIN_OUT_OF_RANGE)
        return 0;
    return Dialog::OnMessage(message);
}
