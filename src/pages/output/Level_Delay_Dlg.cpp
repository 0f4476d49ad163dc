/*
 * Runs the level and delay page: master volume, music-input levels with source buttons, and output
 * columns with level, on, polarity and a status lamp. It also holds a speaker picture whose role
 * buttons and delay edits are placed by each output's role. Edits write the input and output
 * records, or the master globals under g_csSend, and then tell the view through
 * MasterValuesChanged, SetMasterPending or OutputValuesChanged. RefreshFromRecords rebuilds every
 * control from the records. m_Assign ties each output to the delay edit, spin and role button its
 * role owns, and the delay, selection and link handlers all go through it. Source choices go
 * through CSourceController, which calls OnSourceChanged back on every registered page.
 */
#include "pages/output/Level_Delay_Dlg.h"

#include <algorithm>
#include <mutex>

#include <QKeyEvent>
#include <QPainter>

#include "controls/DisplayTypes.h"
#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/Music_InData.h"
#include "model/SendDataQueue.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "pages/output/DelayArrows.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "resources/ArtTable.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourceIds.h"

using namespace platform;

namespace {

constexpr int kBackCn = 7030;
constexpr int kBackEn = 523;
constexpr int kMasterMax = legal::kMasterVolumeMax;
// One range serves the music-input and the output levels.
constexpr int kLevelMax = legal::kOutLevelMax;
// Input and output columns share one range and step in SetUpLevel, so the build fails if the two
// legal maxima differ.
static_assert(legal::kMusicGainMax == legal::kOutLevelMax);
constexpr int kDelayMax = legal::kDelayMax;

// Role code -> {delay edit, role button}.
constexpr CLevel_Delay_Dlg::RoleSlot kRoleSlots[kRoleCount] = {
    {-1, -1},                                                      // 0 none
    {0, 0},   {1, 1},   {2, 2},   {1, 3},   {1, 4},   {1, 5},      // front left
    {3, 6},   {4, 7},   {5, 8},   {4, 9},   {4, 10},  {4, 11},     // front right
    {8, 15},  {9, 16},  {9, 17},                                   // rear left
    {10, 18}, {11, 19}, {11, 20},                                  // rear right
    {6, 12},  {7, 13},  {7, 14},                                   // centre
    {12, 21}, {13, 22}, {14, 23},                                  // subwoofers
};

// Speaker groups of g_RoleGroups: delay-link flag and member map.
struct Group {
    // Index in g_RoleGroups.G of the group's delay-link flag. As read here, -1 means the group has
    // no switch, 1 means linked and 0 means not linked.
    int flag;
    // Index of the first of kMaxOutputs member slots in g_RoleGroups.G. Each slot holds an output
    // index, or a value outside 0..kMaxOutputs - 1 for no member.
    int map;
};
constexpr Group kGroups[6] = {
    {RoleGroupIndex::kCentreValid, RoleGroupIndex::kCentreMap},
    {RoleGroupIndex::kFrontLeftValid, RoleGroupIndex::kFrontLeftMap},
    {RoleGroupIndex::kFrontRightValid, RoleGroupIndex::kFrontRightMap},
    {RoleGroupIndex::kRearLeftValid, RoleGroupIndex::kRearLeftMap},
    {RoleGroupIndex::kRearRightValid, RoleGroupIndex::kRearRightMap},
    {RoleGroupIndex::kSubValid, RoleGroupIndex::kSubMap},
};
// Same order as kGroups, so a group code indexes it directly.
enum { kGroupCentre, kGroupFL, kGroupFR, kGroupRL, kGroupRR, kGroupSub };

// The group whose delay link a role follows; full-range roles and the single
// subwoofer follow none (-1).
int GroupOfRole(int role)
{
    // Role codes follow kRoleSlots. Role 0 and the last entry of each family there (6, 12, 15, 18,
    // 21 and 24) fall through to -1.
    if (role >= 1 && role <= 5) return kGroupFL;
    if (role >= 7 && role <= 11) return kGroupFR;
    if (role == 13 || role == 14) return kGroupRL;
    if (role == 16 || role == 17) return kGroupRR;
    if (role == 19 || role == 20) return kGroupCentre;
    if (role == 22 || role == 23) return kGroupSub;
    return -1;
}

// Layout of the page in pixels. The view shows the page on its page frame,
// 1280 x 413; everything stays inside the background's frame (1248 wide).
// Master and delay unit on the left, the music inputs above the speaker
// picture in the middle, the outputs at full height on the right.
constexpr int kTop = 36;         // below the background's title bar
constexpr int kBottom = 405;     // bottom line of every group frame
constexpr int kMasterX = 6;
constexpr int kMasterWidth = 86;
constexpr int kUnitTop = 309;    // delay unit group under the master
constexpr int kInputX = 98;
constexpr int kInputStep = 102;
constexpr int kInputBottom = 220;
constexpr int kMiddleWidth = 612; // inputs and picture
constexpr int kOutputX = 714;
constexpr int kOutputsWidth = 520;
constexpr int kOutputColumn = 64; // the controls' width in an output column
constexpr int kPictureTop = 226;
constexpr int kFrontRowY = 245;
constexpr int kRearRowY = 336;
constexpr int kDelayEditDy = 50; // a delay edit sits under its role button
constexpr int kSlotX = 142;      // first speaker slot, after the row legends
constexpr int kSlotStep = 58;

// The output columns share the outputs' group evenly: the step between
// columns and the left edge of column i's controls.
int OutputStep(int outputs) { return (kOutputsWidth - 8) / std::clamp(outputs, 6, kMaxOutputs); }
// Worked: with 6 outputs the step is (520 - 8) / 6 = 85, so column 0's controls start at 714 + 4 +
// (85 - 64) / 2 = 728. With 8 the step is 64 and the controls fill their columns. Fewer than six
// outputs still use the six-column step.
int OutputColumnX(int i, int outputs)
{
    const int step = OutputStep(outputs);
    return kOutputX + 4 + step * i + (step - kOutputColumn) / 2;
}

// Speaker slots of the picture: the front row holds left, centre and right,
// the delay-link switches in narrow cells between the groups.
constexpr int Slot(int k) { return kSlotX + kSlotStep * k; }
// Worked positions: Slot(3) = 316, the centre slots start at 342, the centre switch is at 458, the
// front-right switch at 494 and the front-right slots at 520, 578 and 636.
constexpr int kFlLinkX = Slot(3);             // after the front-left slots
constexpr int kCentreX = Slot(3) + 26;        // centre tweeter, woofer
constexpr int kCentreLinkX = kCentreX + 2 * kSlotStep;
constexpr int kFrLinkX = kCentreLinkX + 36;
constexpr int kFrontRightX = kFrLinkX + 26;   // right woofer, midrange, tweeter
constexpr int kSubX = 331;                     // left, mono, right subwoofer
constexpr int kSubLinkX = kSubX + 3 * kSlotStep;

// b is a role-button number from the second column of kRoleSlots. The table is indexed unchecked,
// so b must be 0..kRoleButtons - 1.
QPoint RoleButtonPos(int b)
{
    // Buttons are 48 wide in 58-pixel slots; the mid-range family of a side
    // shares one place.
    const int fl[3] = {Slot(0) + 5, Slot(1) + 5, Slot(2) + 5};
    // The right side is mirrored: its tweeter takes the outer slot (641) and its woofer the inner
    // one (525).
    const int fr[3] = {kFrontRightX + 2 * kSlotStep + 5, kFrontRightX + kSlotStep + 5, kFrontRightX + 5};
    const int c[2] = {kCentreX + 5, kCentreX + kSlotStep + 5};
    const QPoint pos[CLevel_Delay_Dlg::kRoleButtons] = {
        {fl[0], kFrontRowY}, {fl[1], kFrontRowY}, {fl[2], kFrontRowY},                        // FL: T, M, W
        {fl[1], kFrontRowY}, {fl[1], kFrontRowY}, {fl[1], kFrontRowY},                        // FL: MT, MW, full
        {fr[0], kFrontRowY}, {fr[1], kFrontRowY}, {fr[2], kFrontRowY},                        // FR: T, M, W
        {fr[1], kFrontRowY}, {fr[1], kFrontRowY}, {fr[1], kFrontRowY},                        // FR: MT, MW, full
        {c[0], kFrontRowY},  {c[1], kFrontRowY},  {c[1], kFrontRowY},                         // C: T, W, full
        {fl[0], kRearRowY},  {fl[1], kRearRowY},  {fl[1], kRearRowY},                         // RL: T, W, full
        {fr[0], kRearRowY},  {fr[1], kRearRowY},  {fr[1], kRearRowY},                         // RR
        {kSubX + 5, kRearRowY}, {kSubX + 2 * kSlotStep + 5, kRearRowY}, {kSubX + kSlotStep + 5, kRearRowY}, // subs: L, R, mono
    };
    return pos[b];
}

QRect DelayEditRect(int j)
{
    // For each delay edit j, the button it sits under is the first button in kRoleSlots using that
    // edit. For example, edit 3 (role 7) sits under button 6, in a 54 x 18 rect 3 px left of and
    // 50 px below the button.
    static const int buttonOf[CLevel_Delay_Dlg::kDelayEdits] = {0, 1, 2, 6, 7, 8, 12, 13, 15, 16, 18, 19, 21, 22, 23};
    const QPoint b = RoleButtonPos(buttonOf[j]);
    return QRect(b.x() - 3, b.y() + kDelayEditDy, 54, 18);
}

QPoint LinkSwitchPos(int k)
{
    // Switches are 24 px high and sit 12 px below the row top, so they are centred on the 48-pixel
    // role buttons.
    const int front = kFrontRowY + 12, rear = kRearRowY + 12;
    // Switches 0..3 share one place, and so do 4..7; SwitchOfGroup shows only the one matching
    // that side's layout kind.
    const QPoint pos[CLevel_Delay_Dlg::kLinkSwitches] = {
        {kFlLinkX + 1, front}, {kFlLinkX + 1, front}, {kFlLinkX + 1, front}, {kFlLinkX + 1, front}, // front left, by kind
        {kFrLinkX + 1, front}, {kFrLinkX + 1, front}, {kFrLinkX + 1, front}, {kFrLinkX + 1, front}, // front right
        {Slot(2) + 1, rear}, {kFrontRightX + kSlotStep - 25, rear},                                // rear left, rear right
        {kCentreLinkX + 1, front}, {kSubLinkX + 1, rear},                                          // centre, subwoofers
    };
    return pos[k];
}

// Codes match CDelayDlg::Unit: 1 is inch and 2 is cm. Any other value, including one outside 0..2,
// shows milliseconds.
int DisplayTypeOfUnit(int unit)
{
    switch (unit) {
    case 1: return displaytypes::kDelayInch;
    case 2: return displaytypes::kDelayCm;
    default: return displaytypes::kDelayMs;
    }
}

} // namespace

CLevel_Delay_Dlg::RoleSlot CLevel_Delay_Dlg::SlotOfRole(int role)
{
    // Callers test edit or button for -1 before indexing the control arrays.
    if (role < 0 || role >= kRoleCount)
        return {-1, -1};
    return kRoleSlots[role];
}

CLevel_Delay_Dlg::CLevel_Delay_Dlg(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD_LEVEL_DELAY), parent)
{
    // Keys are swallowed and the page takes focus only on a click, so no key reaches a default
    // button that would close it.
    SetKeyMode(kSwallowKeys);
    setFocusPolicy(Qt::ClickFocus);
}

CLevel_Delay_Dlg::~CLevel_Delay_Dlg()
{
    // Unregistering here means the controller never calls a destroyed page. g_pLevelDlg is cleared
    // only if no newer page has replaced it.
    CSourceController::Instance().RemoveListener(this);
    if (g_pLevelDlg == this)
        g_pLevelDlg = nullptr;
}

CKTV_OutData* CLevel_Delay_Dlg::Out(int i) const
{
    // Only outputs below g_nOutChannels (clamped to 0..kMaxOutputs) have a record here. The
    // channel -1 of an unassigned delay spin therefore yields null.
    if (!m_pData || i < 0 || i >= std::clamp(g_nOutChannels, 0, kMaxOutputs))
        return nullptr;
    return m_pData->GetOutData(i);
}

// ---- creation ---------------------------------------------------------------

void CLevel_Delay_Dlg::SetUpLevel(CNumEdit& edit, CNumSpin& spin, CBitmapSlider& fader, int editId, int spinId,
                                  int faderId, int maxCode, double step, int type, int channel, int thumb,
                                  QMargins margins)
{
    edit.setParent(this);
    SetControlId(&edit, editId);
    spin.setParent(this);
    spin.SetDlgCtrlID(spinId);
    // The spin stays hidden: it is the edit's buddy and holds the 0..maxCode position that
    // commands and refreshes read and set.
    spin.hide();
    fader.setParent(this);
    fader.SetDlgCtrlID(faderId);

    edit.SetType(type, QString());
    edit.SetStep(step);
    edit.SetOffset(60.0);
    edit.SetLimitText(6);
    spin.SetBuddy(&edit);
    spin.SetRange32(0, maxCode);
    edit.SetBuddySlider(&fader);
    fader.SetChannelBitmaps(channel, channel, false, CBitmapSlider::kColorFromPixel);
    fader.SetThumbBitmaps(thumb, thumb == 358 ? 282 : thumb, true, CBitmapSlider::kColorFromPixel);
    fader.SetRange(0, maxCode);
    fader.SetMargins(margins.left(), margins.top(), margins.right(), margins.bottom());
    fader.SetBuddyEdit(&edit);
    fader.SetMoveNotify(1);
    edit.show();
    fader.show();
}

bool CLevel_Delay_Dlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    m_bmpBack[0] = resources::ArtFace::Bitmap(kBackCn);
    m_bmpBack[1] = resources::ArtFace::Bitmap(kBackEn);
    // Registered before the controls exist. CSourceController gets the page only after
    // CreateControls, so a source notification never finds the source buttons missing.
    g_pLevelDlg = this;
    CreateControls();
    CSourceController::Instance().AddListener(this);
    ClearLevelMeters();
    // UpdateLanguage gives the master, unit and polarity buttons their faces, which CreateControls
    // leaves partly unset, and replaces the source faces set there.
    UpdateLanguage();
    m_editMaster.setFocus();
    return true;
}

void CLevel_Delay_Dlg::CreateControls()
{
    // Link symbol, hidden until links exist.
    m_linkSymbol.setParent(this);
    SetControlId(&m_linkSymbol, IDC_LINK_SYMBOL);
    m_linkSymbol.setPixmap(resources::BitmapArt(710));
    m_linkSymbol.setGeometry(1210, 12, 26, 13); // in the title bar: some outputs are linked
    m_linkSymbol.hide();

    // Master. Our fader channels draw their track down the middle, so each
    // left margin centres the thumb (28 wide) over the track.
    SetUpLevel(m_editMaster, m_spinMaster, m_faderMaster, IDC_MASTER_EDIT, IDC_MASTER_SPIN, IDC_MASTER_FADER,
               kMasterMax, 1.0, displaytypes::kDbVolume, 357, 358, QMargins((30 - 28) / 2, 0, 1, 2));
    m_faderMaster.move(kMasterX + 28, kTop + 20);
    m_editMaster.setGeometry(kMasterX + 8, kTop + 213, 70, 20);
    m_btnMaster.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(kMasterX + 10, kTop + 236, 66, 30), this,
                       IDC_MASTER_SWITCH);
    m_btnMaster.SetMoveNotify(true);

    // Music inputs.
    for (int i = 0; i < kInputs; ++i) {
        InputColumn& c = m_in[size_t(i)];
        // Worked: input 2 has x = 98 + 2 + 204 = 304, so its fader sits at 325 and its edit at
        // 325, 196.
        const int x = kInputX + 2 + kInputStep * i;
        SetUpLevel(c.edit, c.spin, c.fader, InputEditId(i), InputSpinId(i), InputFaderId(i), kLevelMax, 0.1,
                   displaytypes::kDbLevel, 388, 387, QMargins((60 - 28) / 2, 0, 1, 2));
        c.fader.move(x + 21, kTop + 36);
        c.edit.setGeometry(x + 21, kInputBottom - 24, 60, 20);
        c.source.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(x + 9, kTop + 4, 84, 28), this,
                        SourceButtonId(i));
        c.source.SetBitmaps(4810 + i, 4820 + i, 4830 + i, 4830 + i, 4830 + i, 4830 + i);
        c.source.SetMoveNotify(true);
    }

    // Outputs (all eight exist; the refresh shows those the device has).
    for (int i = 0; i < kMaxOutputs; ++i) {
        OutputColumn& c = m_out[size_t(i)];
        SetUpLevel(c.edit, c.spin, c.fader, OutputEditId(i), OutputSpinId(i), OutputFaderId(i), kLevelMax, 0.1,
                   displaytypes::kDbLevel, 539, 538, QMargins((60 - 28) / 2, 4, 1, 4));
        // Created at 0,0: LayoutOutputColumns moves every column control later in CreateControls
        // and again on each refresh.
        c.roleLabel.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(0, 0, 61, 42), this, RoleLabelId(i));
        c.roleLabel.SetDisabledBitmaps(4200, 4200);
        // The label is only a picture. Kept disabled, it shows the faces given through
        // SetDisabledBitmaps, which RefreshFromRecords and UpdateLanguage set to the output's
        // role.
        c.roleLabel.EnableWindow(false);
        c.on.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(0, 0, 50, 22), this, OnOffId(i));
        c.on.SetBitmaps(529, 530, 531, 526, 527, 528);
        c.on.SetDisabledBitmaps(4376, 4377);
        c.on.SetMoveNotify(true);
        c.polarity.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(0, 0, 50, 22), this, PolarityId(i));
        c.polarity.SetBitmaps(4370, 4371, 4372, 4373, 4374, 4375);
        c.polarity.SetDisabledBitmaps(4378, 4379);
        c.polarity.SetMoveNotify(true);
        c.lamp.setParent(this);
        c.lamp.SetDlgCtrlID(LampId(i));
        c.lamp.resize(60, 12);
        c.lamp.InitLayout();
        c.lamp.show();
        // Created without WS_VISIBLE. RefreshFromRecords shows it only for a present output with
        // no role.
        c.plate.Create("", WS_CHILD | BS_PUSHBUTTON, QRect(0, 0, 61, 42), this, PlateId(i));
        c.plate.SetDisabledBitmaps(4200, 4200);
        c.plate.EnableWindow(false);
        c.plate.ShowWindow(SW_HIDE);
    }

    // Role buttons of the picture.
    for (int b = 0; b < kRoleButtons; ++b) {
        CBtnPng& btn = m_roleButton[size_t(b)];
        btn.Create("", WS_CHILD | BS_OWNERDRAW, QRect(RoleButtonPos(b), QSize(48, 48)), this, RoleButtonId(b));
        // Each button names its role in the window's language.
        int role = 1;
        while (role < kRoleCount - 1 && kRoleSlots[role].button != b)
            ++role;
        const UINT en = UINT(resources::RoleFace(role, false)), cn = UINT(resources::RoleFace(role, true));
        btn.LoadImages(en, en + 1, en + 2);
        btn.LoadCheckedImages(en + 2, en + 2, en + 2);
        btn.LoadChineseImages(cn, cn + 1, cn + 2, cn + 2, cn + 2, cn + 2);
        // Hidden until AssignDelayControls shows the button of an output's role.
        btn.ShowWindow(SW_HIDE);
    }

    // Delay edits with their embedded arrows and spins.
    for (int j = 0; j < kDelayEdits; ++j) {
        CNumEdit& edit = m_delayEdit[size_t(j)];
        CNumSpin& spin = m_delaySpin[size_t(j)];
        edit.setParent(this);
        SetControlId(&edit, DelayEditId(j));
        edit.setGeometry(DelayEditRect(j));
        spin.setParent(this);
        spin.SetDlgCtrlID(DelaySpinId(j));
        spin.hide();
        // Typed by the current unit here; ApplyDelayUnit and OnUnitButton re-type them when the
        // unit changes.
        edit.SetType(DisplayTypeOfUnit(g_nDelayUnit), QString());
        spin.SetBuddy(&edit);
        spin.SetRange32(0, kDelayMax);
        spin.SetType(CNumSpin::kKindDelay);
        // Channel -1 marks a position no output owns. OnDelayEdit, OnDelayStep and
        // AssignedOutputOfDelay all read it.
        spin.SetChannel(-1);
        edit.SetLimitText(10);
        CreateDelayArrows(edit, UINT(5980 + j), UINT(DelaySpinId(j)), spin);
        spin.SetPos(0);
        edit.hide();
    }

    // Delay unit buttons, by unit code.
    const int unitIds[3] = {IDC_UNIT_MS, IDC_UNIT_INCH, IDC_UNIT_CM};
    for (int u = 0; u < 3; ++u)
        m_unit[size_t(u)].Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                 QRect(kMasterX + 15, kUnitTop + 21 + 24 * u, 56, 20), this, unitIds[u]);

    // Delay-link switches.
    for (int k = 0; k < kLinkSwitches; ++k) {
        CBtnPng& sw = m_linkSwitch[size_t(k)];
        sw.Create("", WS_CHILD | BS_OWNERDRAW, QRect(LinkSwitchPos(k), QSize(24, 24)), this, LinkSwitchId(k));
        const UINT base = UINT(7330 + 10 * k);
        sw.LoadImages(base, base + 1, base + 2);
        sw.LoadCheckedImages(base + 3, base + 4, base + 5);
        sw.ShowWindow(SW_HIDE);
    }

    // Positions depend on g_nOutChannels, so RefreshFromRecords repeats this after the output
    // count may have changed.
    LayoutOutputColumns();

    // This builds the walk order of OnFocusNext: master, inputs, delay edits, outputs. n ends at 1
    // + kInputs + kDelayEdits + kMaxOutputs entries, which m_nFocusOrder must hold.
    int n = 0;
    m_nFocusOrder[size_t(n++)] = IDC_MASTER_EDIT;
    for (int i = 0; i < kInputs; ++i)
        m_nFocusOrder[size_t(n++)] = InputEditId(i);
    for (int j = 0; j < kDelayEdits; ++j)
        m_nFocusOrder[size_t(n++)] = DelayEditId(j);
    for (int i = 0; i < kMaxOutputs; ++i)
        m_nFocusOrder[size_t(n++)] = OutputEditId(i);
}

void CLevel_Delay_Dlg::LayoutOutputColumns()
{
    // Columns past the count are moved too, with the present count's step. With 6 outputs, column
    // 6 lands at x 1238, past the frame, and RefreshFromRecords hides such columns.
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    for (int i = 0; i < kMaxOutputs; ++i) {
        OutputColumn& c = m_out[size_t(i)];
        const int x = OutputColumnX(i, outputs);
        c.roleLabel.move(x + 1, kTop + 22);
        c.plate.move(x + 1, kTop + 144);
        c.fader.move(x + 2, kTop + 68);
        c.edit.setGeometry(x + 2, kTop + 272, 60, 20);
        c.on.move(x + 7, kTop + 297);
        c.polarity.move(x + 7, kTop + 323);
        c.lamp.move(x + 2, kTop + 351);
    }
}

// ---- views of the model ---------------------------------------------------------

void CLevel_Delay_Dlg::UpdateLevelMeters()
{
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    int status[kMaxOutputs] = {};
    {
        // Copied under the lock and applied after it, so the lamp updates never run while g_csSend
        // is held.
        std::lock_guard lock(g_csSend);
        // Output i reads status byte 6 + i. Outputs whose byte lies past kDevStatusSize keep state
        // 0.
        for (int i = 0; i < outputs && 6 + i < int(kDevStatusSize); ++i)
            status[i] = g_nDevStatus[6 + i];
    }
    for (int i = 0; i < outputs; ++i)
        m_out[size_t(i)].lamp.SetState(status[i]);
}

void CLevel_Delay_Dlg::ClearLevelMeters()
{
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    for (int i = 0; i < outputs; ++i)
        m_out[size_t(i)].lamp.Clear();
}

void CLevel_Delay_Dlg::showEvent(QShowEvent* event)
{
    Dialog::showEvent(event);
    // Each show refreshes from the records, so changes made while the page was hidden appear. The
    // call is skipped if the controls do not exist yet.
    if (IsCreated())
        RefreshFromRecords();
}

void CLevel_Delay_Dlg::SetAuxVisibility()
{
    // Layout 1 has no sixth input, layout 2 neither fifth nor sixth.
    for (int i = 4; i < kInputs; ++i) {
        // Worked: layout 0 shows inputs 4 and 5, layout 1 shows input 4 only, and any other layout
        // shows neither.
        const bool shown = g_nAuxLayout == 0 || (g_nAuxLayout == 1 && i == 4);
        const int cmd = shown ? SW_SHOW : SW_HIDE;
        InputColumn& c = m_in[size_t(i)];
        c.edit.setVisible(shown);
        c.fader.ShowWindow(cmd);
        c.source.ShowWindow(cmd);
    }
}

void CLevel_Delay_Dlg::RefreshFromRecords()
{
    if (!IsCreated())
        return;
    ShowMasterValues();
    ShowLinkSymbol();

    for (int i = 0; i < kInputs; ++i) {
        InputColumn& c = m_in[size_t(i)];
        // An input without a record shows 0.
        CMusic_InData* rec = m_pData ? m_pData->GetMusicData(i) : nullptr;
        const int gain = rec ? std::clamp(rec->GetGain(), 0, kLevelMax) : 0;
        c.spin.SetPos(gain);
        c.fader.SetPos(gain);
        c.edit.Enable(1);
        c.fader.Enable(1);
    }
    SetAuxVisibility();
    CheckSourceButtons(g_nCurInput);
    ApplySourceFaces();

    // Selection, assignments, delay edits, spin channels and role buttons are all reset.
    // AssignDelayControls below then starts from nothing, and only positions of roles still in use
    // come back.
    m_nSelOutput = -1;
    m_Assign.fill({});
    for (CNumEdit& e : m_delayEdit) {
        e.hide();
        e.SetReadOnly(0);
    }
    for (CNumSpin& s : m_delaySpin)
        s.SetChannel(-1);
    for (CBtnPng& b : m_roleButton) {
        b.SetCheck(0);
        b.ShowWindow(SW_HIDE);
    }

    LayoutOutputColumns();
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    for (int i = 0; i < kMaxOutputs; ++i) {
        OutputColumn& c = m_out[size_t(i)];
        CKTV_OutData* rec = Out(i);
        // Laid out by the role map, as the output page does, whatever role
        // byte a recalled preset or a loaded file left in the record.
        const int role = OutputRole(i);
        const bool present = i < outputs;
        // A present output with role 0 or a role outside the table is inactive: it gets the plain
        // plate instead of level controls. An output past the count shows neither.
        const bool active = present && role > 0 && role < kRoleCount;
        // Outputs past the count have no record, so their controls keep their old values while
        // hidden.
        if (rec) {
            const int gain = std::clamp(rec->GetGain(), 0, kLevelMax);
            c.spin.SetPos(gain);
            c.fader.SetPos(gain);
            c.on.SetCheck(rec->GetOn() ? 1 : 0);
            c.polarity.SetCheck(rec->GetPolarity() ? 1 : 0);
        }
        // The face is base + role, or base + 0 when inactive. Role 7 in English is 4207; in
        // Chinese it is 4237.
        const int labelBase = g_bChinese ? 4230 : 4200;
        c.roleLabel.SetDisabledBitmaps(UINT(labelBase + (active ? role : 0)), UINT(labelBase + (active ? role : 0)));
        c.roleLabel.ShowWindow(present ? SW_SHOW : SW_HIDE);
        c.edit.setVisible(active);
        c.fader.ShowWindow(active ? SW_SHOW : SW_HIDE);
        c.on.ShowWindow(active ? SW_SHOW : SW_HIDE);
        c.polarity.ShowWindow(active ? SW_SHOW : SW_HIDE);
        c.lamp.ShowWindow(active ? SW_SHOW : SW_HIDE);
        c.plate.ShowWindow(present && !active ? SW_SHOW : SW_HIDE);
    }

    // Assigned in output order, so when two outputs share a delay position, the higher index keeps
    // it.
    for (int i = 0; i < outputs; ++i)
        AssignDelayControls(i);
    // Must follow the assignments, since it reads which centre buttons they made visible.
    PlaceCentreControls();
    // Must follow the assignments. It makes the assigned edits of linked groups read-only again,
    // after the reset above set every edit writable.
    ShowLinkSwitches();
    ApplyDelayUnit();
    update();
}

void CLevel_Delay_Dlg::ShowMasterValues()
{
    if (!IsCreated())
        return;
    int masterVolume, masterOn;
    {
        std::lock_guard lock(g_csSend);
        masterVolume = g_wMasterVolume;
        masterOn = g_byMasterOn;
    }
    // An out-of-range global is shown clamped, but the global itself stays unchanged.
    m_spinMaster.SetPos(std::clamp(masterVolume, 0, kMasterMax));
    m_faderMaster.SetPos(std::clamp(masterVolume, 0, kMasterMax));
    m_btnMaster.SetCheck(masterOn ? 1 : 0);
}

void CLevel_Delay_Dlg::ShowLinkSymbol()
{
    if (IsCreated())
        m_linkSymbol.setVisible(g_bLinkOn != 0);
}

void CLevel_Delay_Dlg::ShowOutputValues(int i)
{
    CKTV_OutData* rec = Out(i);
    if (!IsCreated() || !rec)
        return;
    OutputColumn& c = m_out[size_t(i)];
    const int gain = std::clamp(rec->GetGain(), 0, kLevelMax);
    c.spin.SetPos(gain);
    c.fader.SetPos(gain);
    c.on.SetCheck(rec->GetOn() ? 1 : 0);
    c.polarity.SetCheck(rec->GetPolarity() ? 1 : 0);
    // Only an output that owns a delay position has its delay shown.
    if (CNumSpin* spin = m_Assign[size_t(i)].spin)
        spin->SetPos(std::clamp(rec->GetDelay(), 0, kDelayMax));
}

void CLevel_Delay_Dlg::AssignDelayControls(int output)
{
    CKTV_OutData* rec = Out(output);
    if (!rec)
        return;
    const RoleSlot slot = SlotOfRole(OutputRole(output));
    // A role with no delay position (role 0 or an unknown code) gets no edit, spin or role button;
    // its m_Assign entry stays as it was.
    if (slot.edit < 0)
        return;
    // A position two outputs share belongs to the last one laid out.
    for (int k = 0; k < kMaxOutputs; ++k)
        if (k != output && m_Assign[size_t(k)].spin == &m_delaySpin[size_t(slot.edit)])
            m_Assign[size_t(k)] = {};
    CNumEdit& edit = m_delayEdit[size_t(slot.edit)];
    CNumSpin& spin = m_delaySpin[size_t(slot.edit)];
    CBtnPng& role = m_roleButton[size_t(slot.button)];
    // Channel and m_Assign must agree: OnDelayEdit acts only when m_Assign[channel].spin points
    // back at this spin.
    spin.SetChannel(output);
    edit.show();
    role.ShowWindow(SW_SHOW);
    m_Assign[size_t(output)] = {&edit, &spin, &role};
    spin.SetPos(std::clamp(rec->GetDelay(), 0, kDelayMax));
}

void CLevel_Delay_Dlg::PlaceCentreControls()
{
    // A lone centre speaker stands in the middle; two stand side by side.
    const bool tweeter = m_roleButton[12].isVisibleTo(this);
    const bool woofer = m_roleButton[13].isVisibleTo(this) || m_roleButton[14].isVisibleTo(this);
    // Worked: (347 + 405) / 2 = 376, halfway between the two centre slots.
    const int middle = (RoleButtonPos(12).x() + RoleButtonPos(13).x()) / 2;
    const int y = RoleButtonPos(12).y();
    auto place = [&](int b, int j, int x) {
        m_roleButton[size_t(b)].move(x, y);
        m_delayEdit[size_t(j)].move(x - 3, y + kDelayEditDy);
    };
    if (tweeter && !woofer) {
        place(12, 6, middle);
    } else if (woofer && !tweeter) {
        place(13, 7, middle);
        // Both buttons are moved because either may be the one assigned, and they share one place
        // and one edit.
        place(14, 7, middle);
    } else {
        // With both kinds present, or neither, each goes back to its own slot. This undoes an
        // earlier centring.
        place(12, 6, RoleButtonPos(12).x());
        place(13, 7, RoleButtonPos(13).x());
        place(14, 7, RoleButtonPos(14).x());
    }
}

int CLevel_Delay_Dlg::SwitchOfGroup(int group) const
{
    switch (group) {
    case kGroupCentre: return 10;
    case kGroupRL: return 8;
    case kGroupRR: return 9;
    case kGroupSub: return 11;
    case kGroupFL:
    case kGroupFR: {
        // Layout kind 1..3 picks switch first + kind, and any other kind picks switch first.
        // Worked: front right with kind 2 uses switch 6. All four switches of a side share one
        // place.
        const int kind = g_RoleGroups.G[group == kGroupFL ? RoleGroupIndex::kFrontLeftLayout
                                                          : RoleGroupIndex::kFrontRightLayout];
        const int first = group == kGroupFL ? 0 : 4;
        return (kind >= 1 && kind <= 3) ? first + kind : first;
    }
    default: return -1;
    }
}

int CLevel_Delay_Dlg::GroupOfSwitch(int k) const
{
    // Inverse of SwitchOfGroup: each of a side's four switches maps back to that side's group.
    if (k >= 0 && k <= 3) return kGroupFL;
    if (k >= 4 && k <= 7) return kGroupFR;
    if (k == 8) return kGroupRL;
    if (k == 9) return kGroupRR;
    if (k == 10) return kGroupCentre;
    if (k == 11) return kGroupSub;
    return -1;
}

void CLevel_Delay_Dlg::ShowLinkSwitches()
{
    // All switches are hidden first, so at most one per group is shown afterwards.
    for (CBtnPng& sw : m_linkSwitch)
        sw.ShowWindow(SW_HIDE);
    for (int g = 0; g < 6; ++g) {
        const int flag = g_RoleGroups.G[kGroups[g].flag];
        const int k = SwitchOfGroup(g);
        // Groups with a negative flag cannot be linked and get no switch.
        if (flag < 0 || k < 0)
            continue;
        CBtnPng& sw = m_linkSwitch[size_t(k)];
        sw.SetCheck(flag == 1);
        sw.ShowWindow(SW_SHOW);
        // Edits of a linked group's members become read-only. They are then changed through the
        // arrows, which OnDelayStep spreads over the group.
        if (flag == 1)
            for (int m = 0; m < kMaxOutputs; ++m) {
                const int out = g_RoleGroups.G[kGroups[g].map + m];
                if (out >= 0 && out < kMaxOutputs && m_Assign[size_t(out)].edit)
                    m_Assign[size_t(out)].edit->SetReadOnly(1);
            }
    }
}

void CLevel_Delay_Dlg::ApplyDelayUnit()
{
    const int type = DisplayTypeOfUnit(g_nDelayUnit);
    for (CNumEdit& e : m_delayEdit)
        e.SetType(type, QString());
    // A unit code outside 0..2 leaves every unit button unchecked.
    for (int u = 0; u < 3; ++u)
        m_unit[size_t(u)].SetCheck(u == g_nDelayUnit);
}

void CLevel_Delay_Dlg::UpdateLanguage()
{
    const bool cn = g_bChinese != 0;
    for (CNumEdit& e : m_delayEdit)
        e.RefreshLanguage();
    m_editMaster.RefreshLanguage();
    for (InputColumn& c : m_in)
        c.edit.RefreshLanguage();
    for (OutputColumn& c : m_out)
        c.edit.RefreshLanguage();
    ApplySourceFaces();

    const UINT master = cn ? 4900 : 4890;
    m_btnMaster.SetBitmaps(master, master + 1, master + 2, master + 3, master + 4, master + 5);
    // Unit buttons by unit code (ms, inch, cm); their faces run ms, cm, inch.
    const UINT unitBase = cn ? 4330 : 4320;
    // Worked, English: ms uses 4320, inch 4326 and cm 4323, each with the next two ids. These are
    // the same bases CDelayDlg derives as m - 2, and the Chinese set is 10 higher.
    const UINT faceOf[3] = {unitBase, unitBase + 6, unitBase + 3};
    for (int u = 0; u < 3; ++u)
        m_unit[size_t(u)].SetBitmaps(faceOf[u], faceOf[u] + 1, faceOf[u] + 2, faceOf[u] + 2, faceOf[u] + 2,
                                     faceOf[u] + 2);
    const UINT pol = cn ? 4380 : 4370;
    for (int i = 0; i < kMaxOutputs; ++i) {
        OutputColumn& c = m_out[size_t(i)];
        c.polarity.SetBitmaps(pol, pol + 1, pol + 2, pol + 3, pol + 4, pol + 5);
        c.polarity.SetDisabledBitmaps(cn ? 4388 : 4378, cn ? 4389 : 4379);
        const int role = OutputRole(i);
        const int code = (role > 0 && role < kRoleCount) ? role : 0;
        // Same role face as RefreshFromRecords, but without the check that the output is present.
        c.roleLabel.SetDisabledBitmaps(UINT((cn ? 4230 : 4200) + code), UINT((cn ? 4230 : 4200) + code));
    }
    update();
}

void CLevel_Delay_Dlg::ApplySourceFaces()
{
    const bool cn = g_bChinese != 0;
    // While the source-mode flag is set, the checked faces come from their own set. Otherwise the
    // checked face is the pressed face. Worked, English input 0 with the flag set: 4810, 4820,
    // 4830, then 4840 three times.
    const bool mode = SysLevelNow().modeFlag != 0;
    for (int j = 0; j < kInputs; ++j) {
        const UINT n = UINT((cn ? 4850 : 4810) + j);
        const UINT h = UINT((cn ? 4860 : 4820) + j);
        const UINT p = UINT((cn ? 4870 : 4830) + j);
        const UINT c = mode ? UINT((cn ? 4880 : 4840) + j) : p;
        m_in[size_t(j)].source.SetBitmaps(n, h, p, c, c, c);
    }
}

void CLevel_Delay_Dlg::CheckSourceButtons(int source)
{
    // A source with no button of its own, such as 6 (off), leaves all source buttons unchecked.
    for (int j = 0; j < kInputs; ++j)
        m_in[size_t(j)].source.SetCheck(j == source);
}

int CLevel_Delay_Dlg::AssignedOutputOfDelay(int j) const
{
    if (j < 0 || j >= kDelayEdits)
        return -1;
    // Returns -1 for a position no output owns.
    return m_delaySpin[size_t(j)].GetChannel();
}

CBtnPng* CLevel_Delay_Dlg::AssignedRoleButton(int i) const
{
    return (i >= 0 && i < kMaxOutputs) ? m_Assign[size_t(i)].role : nullptr;
}

// ---- messages -----------------------------------------------------------------

LRESULT CLevel_Delay_Dlg::OnMessage(const Message& message)
{
    switch (message.msg) {
    case WM_SLIDER_MOVING:
    case WM_SLIDER_MOVED: {
        const int id = int(message.wParam);
        // Both the drag and the release write the model. Only the release moves focus to the
        // column's edit, so the keyboard carries on from there.
        const bool released = message.msg == WM_SLIDER_MOVED;
        if (id == IDC_MASTER_FADER) {
            OnMasterLevel(m_faderMaster.GetPos(), true);
            if (released)
                m_editMaster.setFocus();
        } else if (id >= InputFaderId(0) && id < InputFaderId(kInputs)) {
            const int i = id - InputFaderId(0);
            OnInputLevel(i, m_in[size_t(i)].fader.GetPos(), true);
            if (released)
                m_in[size_t(i)].edit.setFocus();
        } else if (id >= OutputFaderId(0) && id < OutputFaderId(kMaxOutputs)) {
            const int i = id - OutputFaderId(0);
            OnOutputLevel(i, m_out[size_t(i)].fader.GetPos(), true);
            if (released)
                m_out[size_t(i)].edit.setFocus();
        }
        return 0;
    }
    case WM_CONTROL_HOVER: {
        // The hovered control's id is in lParam. Hovering over an on/off or polarity button of an
        // output with a record selects that output and focuses the button.
        const int id = int(message.lParam);
        int i = -1;
        if (id >= OnOffId(0) && id < OnOffId(kMaxOutputs))
            i = id - OnOffId(0);
        else if (id >= PolarityId(0) && id < PolarityId(kMaxOutputs))
            i = id - PolarityId(0);
        if (i >= 0 && Out(i)) {
            SelectOutput(i);
            if (QWidget* w = GetDlgItem(id))
                w->setFocus();
        }
        return 0;
    }
    case WM_SPIN_DELTA:
        // wParam is the spin's control id and lParam the step.
        OnDelayStep(int(message.wParam), int(message.lParam));
        return 0;
    case WM_INPUT_SOURCE_CHANGED:
        // A notice whose source is no longer current is ignored.
        if (int(message.lParam) == g_nCurInput)
            CheckSourceButtons(g_nCurInput);
        return 0;
    case WM_INPUT_SOURCE_SYNC:
        // Faces and checks are redone only when the values the message carries differ from the
        // current ones.
        if (int(message.wParam) != SysLevelNow().modeFlag)
            ApplySourceFaces();
        if (int(message.lParam) != g_nCurInput)
            CheckSourceButtons(g_nCurInput);
        return 0;
    case WM_FOCUS_NEXT:
        OnFocusNext(int(message.wParam), int(message.lParam));
        return 0;
    default:
        return Dialog::OnMessage(message);
    }
}

bool CLevel_Delay_Dlg::OnCommand(int id, int code, QWidget* control)
{
    if (id == IDC_MASTER_EDIT) {
        // Edits report through GetValue and spins through GetPos; both feed the same handler with
        // fromFader false.
        OnMasterLevel(m_editMaster.GetValue(), false);
        return true;
    }
    if (id == IDC_MASTER_SPIN) {
        OnMasterLevel(m_spinMaster.GetPos(), false);
        return true;
    }
    if (id == IDC_MASTER_SWITCH) {
        OnMasterSwitch();
        return true;
    }
    if (id >= InputEditId(0) && id < InputEditId(kInputs)) {
        OnInputLevel(id - InputEditId(0), m_in[size_t(id - InputEditId(0))].edit.GetValue(), false);
        return true;
    }
    if (id >= InputSpinId(0) && id < InputSpinId(kInputs)) {
        OnInputLevel(id - InputSpinId(0), m_in[size_t(id - InputSpinId(0))].spin.GetPos(), false);
        return true;
    }
    if (id >= OutputEditId(0) && id < OutputEditId(kMaxOutputs)) {
        OnOutputLevel(id - OutputEditId(0), m_out[size_t(id - OutputEditId(0))].edit.GetValue(), false);
        return true;
    }
    if (id >= OutputSpinId(0) && id < OutputSpinId(kMaxOutputs)) {
        OnOutputLevel(id - OutputSpinId(0), m_out[size_t(id - OutputSpinId(0))].spin.GetPos(), false);
        return true;
    }
    if (id >= OnOffId(0) && id < OnOffId(kMaxOutputs)) {
        OnOutputToggle(id - OnOffId(0), false);
        return true;
    }
    if (id >= PolarityId(0) && id < PolarityId(kMaxOutputs)) {
        OnOutputToggle(id - PolarityId(0), true);
        return true;
    }
    if (id >= SourceButtonId(0) && id < SourceButtonId(kInputs)) {
        OnSourceButton(id - SourceButtonId(0));
        return true;
    }
    if (id == IDC_UNIT_MS || id == IDC_UNIT_INCH || id == IDC_UNIT_CM) {
        // Button ids map to unit codes 0 ms, 1 inch, 2 cm, the index order of m_unit.
        OnUnitButton(id == IDC_UNIT_MS ? 0 : (id == IDC_UNIT_INCH ? 1 : 2));
        return true;
    }
    if (id >= DelayEditId(0) && id < DelayEditId(kDelayEdits)) {
        OnDelayEdit(id - DelayEditId(0), false);
        return true;
    }
    if (id >= DelaySpinId(0) && id < DelaySpinId(kDelayEdits)) {
        OnDelayEdit(id - DelaySpinId(0), true);
        return true;
    }
    if (id >= LinkSwitchId(0) && id < LinkSwitchId(kLinkSwitches)) {
        OnLinkSwitch(id - LinkSwitchId(0));
        return true;
    }
    if (id >= RoleButtonId(0) && id < RoleButtonId(kRoleButtons)) {
        OnRoleButton(id - RoleButtonId(0));
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

// ---- edits --------------------------------------------------------------------------

void CLevel_Delay_Dlg::OnMasterLevel(int value, bool fromFader)
{
    value = std::clamp(value, 0, kMasterMax);
    bool changed = false;
    bool switchedOn = false;
    {
        std::lock_guard lock(g_csSend);
        // Only a real change writes, and any change switches a muted master on. Worked: master off
        // at 10, fader to 12: volume becomes 12, the flag 1, the button is checked and the pending
        // mark is set.
        if (value != g_wMasterVolume) {
            g_wMasterVolume = uint16_t(value);
            changed = true;
            if (!g_byMasterOn) {
                g_byMasterOn = 1;
                switchedOn = true;
            }
        }
    }
    if (changed) {
        if (switchedOn)
            m_btnMaster.SetCheck(1);
        // Only the control that did not report the change is updated.
        if (fromFader)
            m_spinMaster.SetPos(value);
        else
            m_faderMaster.SetPos(value);
        if (m_pView)
            m_pView->Link().SetMasterPending(1);
    }
    // Called even without a change, so the view hears of every touch of the master controls.
    if (m_pView)
        m_pView->MasterValuesChanged();
    UnhighlightRoles();
}

void CLevel_Delay_Dlg::OnMasterSwitch()
{
    // The new state is the inverse of the button's check; the global is written first under the
    // lock, then the face follows.
    const int on = m_btnMaster.GetCheck() ? 0 : 1;
    {
        std::lock_guard lock(g_csSend);
        g_byMasterOn = uint8_t(on);
    }
    if (m_pView)
        m_pView->Link().SetMasterPending(1);
    m_btnMaster.SetCheck(on);
    if (m_pView)
        m_pView->MasterValuesChanged();
    UnhighlightRoles();
}

void CLevel_Delay_Dlg::OnInputLevel(int i, int value, bool fromFader)
{
    CMusic_InData* rec = m_pData ? m_pData->GetMusicData(i) : nullptr;
    value = std::clamp(value, 0, kLevelMax);
    // A missing record or an unchanged value touches nothing.
    if (rec && value != rec->GetGain()) {
        rec->SetGain(value);
        if (fromFader)
            m_in[size_t(i)].spin.SetPos(value);
        else
            m_in[size_t(i)].fader.SetPos(value);
    }
    UnhighlightRoles();
}

void CLevel_Delay_Dlg::OnOutputLevel(int i, int value, bool fromFader)
{
    CKTV_OutData* rec = Out(i);
    if (!rec)
        return;
    value = std::clamp(value, 0, kLevelMax);
    OutputColumn& c = m_out[size_t(i)];
    if (value != rec->GetGain()) {
        rec->SetGain(value); // the record gives the gain to its link group
        if (fromFader)
            c.spin.SetPos(value);
        else
            c.fader.SetPos(value);
        // Changing the level of a muted output switches it on.
        if (!rec->GetOn()) {
            rec->SetOn(1);
            c.on.SetCheck(1);
        }
        if (m_pView)
            m_pView->OutputValuesChanged(1u << i);
    }
    // Select first: selecting clears the old selection's group highlights,
    // which would otherwise take back the highlights of the mirror.
    SelectOutput(i, true);
    MirrorLinkGroup(i);
}

void CLevel_Delay_Dlg::MirrorLinkGroup(int i)
{
    // Link group 0 means not linked.
    const int group = g_nLinkGroup[i];
    if (group == 0)
        return;
    for (int k = 0; k < std::clamp(g_nOutChannels, 0, kMaxOutputs); ++k) {
        if (k == i || g_nLinkGroup[k] != group)
            continue;
        if (CKTV_OutData* member = Out(k)) {
            // Members are read back from their records, which took the gain from SetGain, and
            // their role buttons are lit.
            const int gain = std::clamp(member->GetGain(), 0, kLevelMax);
            m_out[size_t(k)].spin.SetPos(gain);
            m_out[size_t(k)].fader.SetPos(gain);
            HighlightRoleOf(k, true);
        }
    }
}

void CLevel_Delay_Dlg::OnOutputToggle(int i, bool polarity)
{
    CKTV_OutData* rec = Out(i);
    if (!rec)
        return;
    CBitButton& button = polarity ? m_out[size_t(i)].polarity : m_out[size_t(i)].on;
    // The new state is the inverse of the shown check.
    const int state = button.GetCheck() ? 0 : 1;
    if (polarity)
        rec->SetPolarity(state);
    else
        rec->SetOn(state);
    button.SetCheck(state);
    if (m_pView)
        m_pView->OutputValuesChanged(1u << i);
    SelectOutput(i);
}

void CLevel_Delay_Dlg::HighlightRoleOf(int output, bool on)
{
    const RoleSlot slot = SlotOfRole(OutputRole(output));
    if (slot.button >= 0)
        m_roleButton[size_t(slot.button)].SetCheck(on ? 1 : 0);
}

void CLevel_Delay_Dlg::SelectOutput(int a, bool fromLevel)
{
    // While dragging the selected output's level, this returns early, so the group highlights set
    // by MirrorLinkGroup are not cleared on every step.
    if (fromLevel && a >= 0 && a == m_nSelOutput)
        return;
    // Clears the old selection's button and the buttons of its whole link group.
    if (m_nSelOutput >= 0 && m_nSelOutput < kMaxOutputs) {
        HighlightRoleOf(m_nSelOutput, false);
        const int group = g_nLinkGroup[m_nSelOutput];
        if (group != 0)
            for (int k = 0; k < kMaxOutputs; ++k)
                if (k != m_nSelOutput && g_nLinkGroup[k] == group)
                    HighlightRoleOf(k, false);
    }
    // A negative a only clears the highlights; m_nSelOutput keeps its old value.
    if (a < 0)
        return;
    m_nSelOutput = a;
    HighlightRoleOf(a, true);
}

void CLevel_Delay_Dlg::OnSourceButton(int i)
{
    // Without a view no device items are queued, but the globals still change and every registered
    // page, this one included, is told.
    CSourceController::Instance().SelectByUser(i, m_pView ? &m_pView->Link() : nullptr);
    UnhighlightRoles();
}

void CLevel_Delay_Dlg::OnSourceChanged(const SourceChange& change)
{
    if (change.ModeCleared())
        ApplySourceFaces();
    CheckSourceButtons(g_nCurInput);
}

void CLevel_Delay_Dlg::OnUnitButton(int unit)
{
    // Compare unit codes: the check state of a button says nothing about the unit.
    if (unit == g_nDelayUnit)
        return;
    // The clamp keeps the index inside m_unit when g_nDelayUnit holds an unknown code.
    m_unit[size_t(std::clamp(g_nDelayUnit, 0, 2))].SetCheck(0);
    g_nDelayUnit = unit;
    m_unit[size_t(unit)].SetCheck(1);
    const int type = DisplayTypeOfUnit(unit);
    // Positions are untouched; only the display type changes, so each stored code is shown in the
    // new unit.
    for (CNumEdit& e : m_delayEdit)
        e.SetType(type, QString());
    UnhighlightRoles();
    // One delay unit for the whole program: the view tells the other windows.
    if (m_pView)
        if (MessageTarget* view = m_pView->HostWindow())
            view->PostMessage(WM_DELAY_UNIT_CHANGED, 0, LPARAM(unit));
}

void CLevel_Delay_Dlg::OnDelayEdit(int j, bool fromSpin)
{
    CNumSpin& spin = m_delaySpin[size_t(j)];
    // An unassigned spin has channel -1, for which Out returns null.
    const int out = spin.GetChannel();
    CKTV_OutData* rec = Out(out);
    // Positions no output was assigned to act on nothing.
    if (!rec || m_Assign[size_t(out)].spin != &spin)
        return;
    int code = fromSpin ? spin.GetPos() : m_delayEdit[size_t(j)].GetValue();
    code = std::clamp(code, 0, kDelayMax);
    // A typed value is clamped and copied back to the spin. Worked: an entry above kDelayMax is
    // stored and shown as kDelayMax.
    if (!fromSpin)
        spin.SetPos(code);
    if (code != rec->GetDelay()) {
        rec->SetDelay(code);
        if (m_pView)
            m_pView->OutputValuesChanged(1u << out);
    }
    SelectOutput(out);
}

bool CLevel_Delay_Dlg::IsLinkFlagOnForRole(int role, int* group) const
{
    // The group is reported even when its flag is off, and is -1 for roles that follow no group.
    const int g = GroupOfRole(role);
    if (group)
        *group = g;
    return g >= 0 && g_RoleGroups.G[kGroups[g].flag] == 1;
}

void CLevel_Delay_Dlg::OnDelayStep(int spinId, int delta)
{
    // j is recovered from the spin's control id; ids outside the delay spins are ignored.
    const int j = spinId - DelaySpinId(0);
    if (j < 0 || j >= kDelayEdits)
        return;
    const int out = m_delaySpin[size_t(j)].GetChannel();
    CKTV_OutData* rec = Out(out);
    if (!rec)
        return;
    int group = -1;
    // Arrows act on other outputs only when the stepped output's group is linked.
    if (!IsLinkFlagOnForRole(OutputRole(out), &group))
        return;
    unsigned changed = 0;
    // The stepped output is skipped. Each other member with a record and an assigned spin is
    // stepped from its spin's position, converted per unit, and clamped.
    for (int m = 0; m < kMaxOutputs; ++m) {
        const int k = g_RoleGroups.G[kGroups[group].map + m];
        if (k < 0 || k == out || k >= kMaxOutputs)
            continue;
        CKTV_OutData* member = Out(k);
        CNumSpin* spin = m_Assign[size_t(k)].spin;
        if (!member || !spin)
            continue;
        const int from = spin->GetPos();
        int next = from;
        switch (g_nDelayUnit) {
        case 2: next = DelayStepToCm(from, delta); break;
        case 1: next = DelayStepToInch(from, delta); break;
        default: next = from + delta; break;
        }
        next = std::clamp(next, 0, kDelayMax);
        if (next != member->GetDelay()) {
            member->SetDelay(next);
            spin->SetPos(next);
            // Changed outputs are collected as bits, so the view gets one call for the whole
            // group.
            changed |= 1u << k;
        }
    }
    if (changed && m_pView)
        m_pView->OutputValuesChanged(changed);
}

void CLevel_Delay_Dlg::OnLinkSwitch(int k)
{
    const int g = GroupOfSwitch(k);
    if (g < 0)
        return;
    int& flag = g_RoleGroups.G[kGroups[g].flag];
    // A group with a negative flag has no switch.
    if (flag < 0)
        return; // a group that cannot be linked has no switch to flip
    // The flag flips between 1 and 0, and the group's assigned edits turn read-only or writable
    // with it.
    flag = flag == 1 ? 0 : 1;
    for (int m = 0; m < kMaxOutputs; ++m) {
        const int out = g_RoleGroups.G[kGroups[g].map + m];
        if (out >= 0 && out < kMaxOutputs && m_Assign[size_t(out)].edit)
            m_Assign[size_t(out)].edit->SetReadOnly(flag);
    }
    const int shown = SwitchOfGroup(g);
    if (shown >= 0)
        m_linkSwitch[size_t(shown)].SetCheck(flag);
    if (g == kGroupFL)
        m_linkSwitch[0].SetCheck(flag);
    UnhighlightRoles();
}

void CLevel_Delay_Dlg::OnRoleButton(int b)
{
    for (int i = 0; i < kMaxOutputs; ++i) {
        // An output is found by its role button; a button no output owns does nothing.
        if (m_Assign[size_t(i)].role == &m_roleButton[size_t(b)]) {
            SelectOutput(i);
            if (m_Assign[size_t(i)].edit)
                m_Assign[size_t(i)].edit->setFocus();
            return;
        }
    }
}

// ---- keyboard -----------------------------------------------------------------------

void CLevel_Delay_Dlg::OnFocusNext(int id, int key)
{
    int dir = 0;
    // Right, Tab and Return move forward and Left moves back; any other key is ignored.
    if (key == int(VK_RIGHT) || key == int(VK_TAB) || key == int(VK_RETURN))
        dir = 1;
    else if (key == int(VK_LEFT))
        dir = -1;
    if (dir == 0)
        return;
    int pos = 0;
    // The last matching entry is used; an id not in the list starts from 0.
    for (int n = 0; n < kFocusOrderSize; ++n)
        if (m_nFocusOrder[size_t(n)] == id)
            pos = n;
    auto visible = [this](int n) {
        QWidget* w = GetDlgItem(m_nFocusOrder[size_t(n)]);
        return w && w->isVisibleTo(this);
    };
    int target = -1;
    if (dir > 0) {
        // Forward skips hidden controls and wraps to the master edit, which is taken without a
        // visibility check.
        for (int n = pos + 1; n < kFocusOrderSize && target < 0; ++n)
            if (visible(n))
                target = n;
        if (target < 0)
            target = 0;
    } else {
        // Backward searches down to 0, then wraps from the end down to pos + 1. If nothing is
        // visible, focus stays where it is.
        for (int n = pos - 1; n >= 0 && target < 0; --n)
            if (visible(n))
                target = n;
        for (int n = kFocusOrderSize - 1; n > pos && target < 0; --n)
            if (visible(n))
                target = n;
        if (target < 0)
            target = pos;
    }
    const int targetId = m_nFocusOrder[size_t(target)];
    if (QWidget* w = GetDlgItem(targetId))
        w->setFocus(Qt::TabFocusReason);
    // Landing on an output edit selects that output and lights its link group, as a level change
    // would. Landing on a delay edit selects the output that owns it.
    if (targetId >= OutputEditId(0) && targetId < OutputEditId(kMaxOutputs)) {
        const int i = targetId - OutputEditId(0);
        SelectOutput(i, true);
        MirrorLinkGroup(i);
    } else if (targetId >= DelayEditId(0) && targetId < DelayEditId(kDelayEdits)) {
        const int out = m_delaySpin[size_t(targetId - DelayEditId(0))].GetChannel();
        if (Out(out))
            SelectOutput(out);
        else
            UnhighlightRoles();
    } else {
        UnhighlightRoles();
    }
}

void CLevel_Delay_Dlg::mousePressEvent(QMouseEvent* event)
{
    // A click on the page itself takes focus from the edits, so a pending entry is finished.
    setFocus(Qt::MouseFocusReason);
    Dialog::mousePressEvent(event);
}

void CLevel_Delay_Dlg::keyPressEvent(QKeyEvent* event)
{
    // Enter and Escape never close the page; Escape takes the focus home.
    if (event->key() == Qt::Key_Escape)
        setFocus(Qt::OtherFocusReason);
    // Every key is consumed here, so none reaches the parent window.
    event->accept();
}

// ---- painting -----------------------------------------------------------------------

void CLevel_Delay_Dlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool cn = g_bChinese != 0;
    // The page frame is wider than the background: the rest is plain panel.
    p.fillRect(rect(), resources::ArtColors::Panel());
    p.drawPixmap(0, 0, m_bmpBack[cn ? 0 : 1].Pixmap());
    auto tr = [cn](const char* en, const char* zh) { return cn ? QString::fromUtf8(zh) : QString::fromUtf8(en); };

    // Frames of the level groups, the delay unit and the listening position.
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    p.setPen(QPen(resources::ArtColors::Frame(), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset puts the 1-pixel pen on pixel centres, giving sharp frame lines.
    auto frame = [&p](int x, int y, int w, int bottom, qreal radius = 5) {
        p.drawRoundedRect(QRectF(x + 0.5, y + 0.5, w, bottom - y), radius, radius);
    };
    frame(kMasterX, kTop, kMasterWidth, kUnitTop - 4);
    frame(kMasterX, kUnitTop, kMasterWidth, kBottom);
    frame(kInputX, kTop, kMiddleWidth, kInputBottom);
    frame(kOutputX, kTop, kOutputsWidth, kBottom);
    frame(kInputX, kPictureTop, kMiddleWidth, kBottom, 10);

    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    p.setPen(resources::ArtColors::Text());
    p.drawText(QRect(kMasterX, kTop + 3, kMasterWidth, 16), Qt::AlignCenter, tr("Master", "总音量"));
    // Titles span the whole column step. Worked, 6 outputs: column 0's title is at x 718, 85 wide.
    const int step = OutputStep(outputs);
    for (int i = 0; i < outputs; ++i)
        p.drawText(QRect(OutputColumnX(i, outputs) - (step - kOutputColumn) / 2, kTop + 3, step, 16), Qt::AlignCenter,
                   tr("Output %1", "输出 %1").arg(i + 1));

    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(resources::ArtColors::DimText());
    p.drawText(QRect(kMasterX, kUnitTop + 3, kMasterWidth, 16), Qt::AlignCenter, tr("Delay unit", "延时单位"));
    p.drawText(QRect(kInputX + 8, kPictureTop + 3, kMiddleWidth - 16, 15), Qt::AlignLeft | Qt::AlignVCenter,
               tr("Speaker positions and delays", "扬声器位置与延时"));
    f.setPixelSize(10);
    p.setFont(f);
    const int legendWidth = kSlotX - kInputX - 6;
    p.drawText(QRect(kInputX + 4, kFrontRowY, legendWidth, 48), Qt::AlignCenter, tr("FRONT", "前"));
    p.drawText(QRect(kInputX + 4, kRearRowY, legendWidth, 48), Qt::AlignCenter, tr("REAR", "后"));
    // The listener between the rows, behind the centre speakers.
    const qreal cx = kSubX + 1.5 * kSlotStep;
    const qreal gapTop = kFrontRowY + kDelayEditDy + 18;
    p.setPen(QPen(resources::ArtColors::DimText(), 1.5));
    p.setRenderHint(QPainter::Antialiasing);
    p.drawEllipse(QPointF(cx, gapTop + 6), 4.5, 4.5);
    p.drawArc(QRectF(cx - 10, gapTop + 12, 20, 14), 0, 180 * 16);
}
