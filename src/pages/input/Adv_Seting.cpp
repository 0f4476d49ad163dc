/*
 * Runs the advanced-settings dialog: mixer and input options kept in the g_SysInput and g_SysLevel
 * byte blocks, the network target, the second-source menu, factory reset, the curve-overlay switch
 * and a per-output limiter chosen through a channel list and drawn on a graph. DoDataExchange
 * creates and binds the controls once, and OnInitDialog then configures them, composes both
 * language faces and fills them from the globals; handlers dereference the control pointers, so
 * both must run first. OnCommand routes each command by control id: limiter edits go to the
 * selected row's output data, and the rest go to the system blocks under g_csSend, followed by a
 * pending flag or command on the host's link. SelectRow keeps the list's link marks, m_nRow and
 * m_pOutData in step. OnInitDialog sets g_pAdvDlg to this dialog, and the destructor clears it
 * only while it still points here.
 */
#include "pages/input/Adv_Seting.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegularExpressionValidator>

#include "controls/COM_EXT_LIMStatic.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "link/LinkSession.h"
#include "link/Net_Socket.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "model/RecordCommon.h"
#include "model/SendDataQueue.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "pages/input/Adv_ComBox.h"
#include "platform/UserMessages.h"
#include "platform/gui/Fonts.h"
#include "report/ListCtrlCl.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "widgets/BitButton.h"

using namespace platform;

namespace {

// The order that focus moves follow for arrow keys and Enter; OnFocusNext wraps at both ends, so
// moving right from IDC_ADV_LIM_VPP reaches IDC_ADV_MIX_THRESHOLD. IDC_ADV_IP is not in the ring:
// Enter there posts a move as if from IDC_ADV_NOISE, whose next entry is IDC_ADV_PORT.
constexpr int kRing[] = {IDC_ADV_MIX_THRESHOLD, IDC_ADV_MIX_ATTEN, IDC_ADV_MIX_RELEASE, IDC_ADV_GROUP_DELAY,
                         IDC_ADV_NOISE, IDC_ADV_PORT, IDC_ADV_LIM_ATTACK, IDC_ADV_LIM_RELEASE, IDC_ADV_LIM_DBU,
                         IDC_ADV_LIM_VPP};
constexpr int kRingSize = int(std::size(kRing));
// The style passed to ModelMessageBox for the factory-reset question; OnFactoryReset acts only on
// an IDYES answer.
constexpr unsigned kYesNo = 4;

// Raw byte views of the two system blocks; the handlers index them by offset (input bytes 5 to 7,
// level bytes 2 and 3), so those offsets must match the blocks' layout.
uint8_t* SysInputBytes() { return reinterpret_cast<uint8_t*>(&g_SysInput); }
uint8_t* SysLevelBytes() { return reinterpret_cast<uint8_t*>(&g_SysLevel); }

// Needs exactly four dot-separated parts, each of one to three characters that parse as 0 to 255.
// Three dots with a number in each part passes; only three parts, an empty part, or a part of 256
// fails.
bool IsDottedQuad(const QString& text)
{
    const QStringList parts = text.split('.');
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        bool ok = false;
        const int v = part.toInt(&ok);
        if (!ok || part.isEmpty() || part.size() > 3 || v < 0 || v > 255)
            return false;
    }
    return true;
}

} // namespace

CAdv_Seting::CAdv_Seting(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD), parent)
{
    // Enter and Escape give the focus to the dialog: it closes by its close box only.
    SetKeyMode(kFocusDialogKeys);
}

// Clears the global only while it points at this dialog, so a dialog registered in g_pAdvDlg later
// is not cut off.
CAdv_Seting::~CAdv_Seting()
{
    if (g_pAdvDlg == this)
        g_pAdvDlg = nullptr;
}

// Runs its body only once: a set m_pList shows the controls already exist, so a later call returns
// at once. Every pair's edit, the port and the IP edit get this dialog as event filter, which
// drives the Enter/Tab focus moves and the port's focus-out check.
void CAdv_Seting::DoDataExchange()
{
    if (m_pList)
        return;
    const std::pair<int, int> pairs[] = {
        {IDC_ADV_MIX_THRESHOLD, IDC_ADV_MIX_THRESHOLD_SPIN}, {IDC_ADV_MIX_ATTEN, IDC_ADV_MIX_ATTEN_SPIN},
        {IDC_ADV_MIX_RELEASE, IDC_ADV_MIX_RELEASE_SPIN},     {IDC_ADV_GROUP_DELAY, IDC_ADV_GROUP_DELAY_SPIN},
        {IDC_ADV_NOISE, IDC_ADV_NOISE_SPIN},                 {IDC_ADV_LIM_ATTACK, IDC_ADV_LIM_ATTACK_SPIN},
        {IDC_ADV_LIM_RELEASE, IDC_ADV_LIM_RELEASE_SPIN},     {IDC_ADV_LIM_DBU, IDC_ADV_LIM_DBU_SPIN},
        {IDC_ADV_LIM_VPP, IDC_ADV_LIM_VPP_SPIN},
    };
    for (const auto& [edit, spin] : pairs) {
        // Both controls are children of the dialog, which deletes them; m_pairs only holds the
        // pointers.
        Pair p{edit, spin, new CNumEdit(this), new CNumSpin(this)};
        BindControl(edit, *p.pEdit);
        BindControl(spin, *p.pSpin);
        p.pEdit->installEventFilter(this);
        m_pairs.push_back(p);
    }
    // The port has no spin. OnPortChange reads its text, OnApplyNetwork reads its value through
    // GetValue, and Edit() returns it through a case of its own.
    m_pPort = new CNumEdit(this);
    BindControl(IDC_ADV_PORT, *m_pPort);
    m_pPort->installEventFilter(this);
    m_pIp = new QLineEdit(this);
    BindControl(IDC_ADV_IP, *m_pIp);
    m_pIp->installEventFilter(this);
    m_pList = new CListCtrlCl(this);
    BindControl(IDC_ADV_CHANNELS, *m_pList);
    m_pGraph = new CCOM_EXT_LIMStatic(this);
    BindControl(IDC_ADV_GRAPH, *m_pGraph);
    m_pCombo = new CAdv_ComBox(this);
    BindControl(IDC_ADV_COMBO, *m_pCombo);
    m_pOverlayText = new CFontStatic(this);
    BindControl(IDC_ADV_OVERLAY_TEXT, *m_pOverlayText);
    auto button = [this](int id) {
        auto* b = new CBitButton(this);
        BindControl(id, *b);
        return b;
    };
    m_pSource = button(IDC_ADV_SOURCE);
    m_pApply = button(IDC_ADV_APPLY);
    m_pReset = button(IDC_ADV_RESET);
    m_pOverlay = button(IDC_ADV_OVERLAY);
    m_pClose = button(IDCANCEL);
}

// Matches either id of a pair, so a command from a spin reaches the same handler as one from its
// edit.
CAdv_Seting::Pair* CAdv_Seting::FindPair(int id)
{
    for (Pair& p : m_pairs)
        if (p.edit == id || p.spin == id)
            return &p;
    return nullptr;
}

// Returns null for an id that is neither the port nor a pair's edit; callers dereference the
// result directly, so they must pass known ids.
CNumEdit* CAdv_Seting::Edit(int id) const
{
    if (id == IDC_ADV_PORT)
        return m_pPort;
    for (const Pair& p : m_pairs)
        if (p.edit == id)
            return p.pEdit;
    return nullptr;
}

// Looks up by edit id only; passing a spin's id returns null.
CNumSpin* CAdv_Seting::SpinOf(int editId) const
{
    for (const Pair& p : m_pairs)
        if (p.edit == editId)
            return p.pSpin;
    return nullptr;
}

CBitButton* CAdv_Seting::Button(int id) const
{
    switch (id) {
    case IDC_ADV_SOURCE: return m_pSource;
    case IDC_ADV_APPLY: return m_pApply;
    case IDC_ADV_RESET: return m_pReset;
    case IDC_ADV_OVERLAY: return m_pOverlay;
    case IDCANCEL: return m_pClose;
    default: return nullptr;
    }
}

// Buddies the spin to its edit, sets how the edit shows the value (step, offset, type, unit,
// width) and gives the spin its integer range. An id that is not among m_pairs is ignored.
void CAdv_Seting::SetupPair(int editId, int min, int max, int type, double step, double offset, const QString& unit,
                            int chars)
{
    Pair* p = FindPair(editId);
    if (!p)
        return;
    p->pSpin->SetBuddy(p->pEdit);
    p->pEdit->SetStep(step);
    p->pEdit->SetOffset(offset);
    p->pEdit->SetType(type, unit);
    p->pEdit->SetLimitText(chars);
    p->pSpin->SetRange32(min, max);
}

bool CAdv_Seting::OnInitDialog()
{
    // The global is set before the controls are filled, so code reaching the dialog through
    // g_pAdvDlg finds it during set-up.
    Dialog::OnInitDialog();
    g_pAdvDlg = this;
    ComposePictures();
    // The fixed size comes from the Chinese face, so ComposePictures must run before it.
    setFixedSize(m_bmpCn.size());

    // Spin positions are the raw stored values; each edit's step, offset and type decide how that
    // value is shown.
    SetupPair(IDC_ADV_MIX_THRESHOLD, 0, legal::kMixerLevelMax, 26, 1, 120, QString(), 8);
    SetupPair(IDC_ADV_MIX_ATTEN, 0, legal::kMixerLevelMax, 26, 1, 120, QStringLiteral("dB"), 8);
    SetupPair(IDC_ADV_MIX_RELEASE, legal::kMixerReleaseMin, legal::kMixerReleaseMax, 20, 1, 0, QStringLiteral("s"), 6);
    SetupPair(IDC_ADV_GROUP_DELAY, 0, legal::kGroupDelayMax, 14, 1, 0, QStringLiteral("s"), 6);
    SetupPair(IDC_ADV_NOISE, 0, legal::kNoiseThresholdMax, 23, 1, 120, QStringLiteral("dBu"), 8);
    SetupPair(IDC_ADV_LIM_DBU, 0, legal::kThresholdMax, 30, 0.1, 30, QString(), 7);
    SetupPair(IDC_ADV_LIM_VPP, 0, legal::kThresholdMax, 32, 0.1, 30, QString(), 7);
    SetupPair(IDC_ADV_LIM_ATTACK, 0, legal::kAttackMax, 5, 1, 0, QString(), 7);
    SetupPair(IDC_ADV_LIM_RELEASE, 50, legal::kReleaseMax, 6, 1, 0, QStringLiteral("ms"), 7);
    // The four limiter edits get the smaller font only when that font exists; otherwise they keep
    // their default.
    for (int id : {IDC_ADV_LIM_DBU, IDC_ADV_LIM_VPP, IDC_ADV_LIM_ATTACK, IDC_ADV_LIM_RELEASE})
        if (g_fontArial14)
            Edit(id)->setFont(*g_fontArial14);
    // Range 1 to 65535 in at most five digits. The digit validator also lets the text go empty,
    // which OnPortKillFocus then turns into 1.
    m_pPort->SetStep(1);
    m_pPort->SetType(20, QString());
    m_pPort->SetRange(1, 65535);
    m_pPort->SetLimitText(5);
    m_pPort->setMaxLength(5);
    m_pPort->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pPort));
    connect(m_pPort, &QLineEdit::textEdited, this, [this] { OnPortChange(); });
    // Accepts partial addresses while typing (up to three dotted groups plus an optional last
    // one), so completeness is checked only on Apply, by IsDottedQuad.
    m_pIp->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^((25[0-5]|2[0-4]\\d|1?\\d?\\d)\\.){0,3}(25[0-5]|2[0-4]\\d|1?\\d?\\d)?$")),
        m_pIp));
    m_pIp->setAlignment(Qt::AlignCenter);
    QPalette ipPalette = m_pIp->palette();
    ipPalette.setColor(QPalette::Base, resources::ArtColors::PanelLight());
    ipPalette.setColor(QPalette::Text, resources::ArtColors::Text());
    m_pIp->setPalette(ipPalette);
    m_pIp->setFrame(false);
    connect(m_pIp, &QLineEdit::textEdited, this, [this] { OnAddressChange(); });

    m_pList->SetExtendedStyle(CListCtrlCl::LVS_EX_GRIDLINES | CListCtrlCl::LVS_EX_FULLROWSELECT);
    m_pList->SetRowHeight(kRowHeight);
    m_pList->SetBkColor(kListBk);
    m_pList->SetDefaultTextColor(0xFFFFFF);
    // Clicks reach OnListClick, which ignores rows beyond the device's outputs.
    connect(m_pList, &CListCtrlCl::RowClicked, this, [this](int row) { OnListClick(row); });

    m_pGraph->InitLayout();
    m_pGraph->SetMode(CCOM_EXT_LIMStatic::kModeLimiter);
    m_pGraph->SetThresholdControls(SpinOf(IDC_ADV_LIM_DBU), Edit(IDC_ADV_LIM_DBU));
    m_pGraph->SetThresholdControls2(SpinOf(IDC_ADV_LIM_VPP), Edit(IDC_ADV_LIM_VPP));
    // m_pData may be null. LoadLimiter then leaves m_pOutData null, and OnLimiter does nothing.
    m_pGraph->SetData(m_pData);

    // Factory reset is offered only while online; EnableResetButton changes this later.
    m_pReset->EnableWindow(g_bOnline != 0);

    m_pOverlayText->SetFontHeight(15);
    m_pOverlayText->SetCaption(Tr("Show the equaliser curves of all outputs on the output page",
                                  "在输出页面上同时显示所有输出的均衡曲线"));
    m_strLink = Tr("Link", "联调");
    m_strEdit = Tr("Edit", "编辑");
    m_pList->InsertColumn(0, Tr("Channel", "通道"), CListCtrlCl::LVCFMT_CENTER, 45);
    m_pList->InsertColumn(1, Tr("Channel Map", "通道设置"), CListCtrlCl::LVCFMT_CENTER, 90);
    m_pList->InsertColumn(2, Tr("Edit", "编辑"), CListCtrlCl::LVCFMT_CENTER, 30);
    m_pList->InsertColumn(3, QString(), CListCtrlCl::LVCFMT_CENTER, 30);
    // The list always has kMaxOutputs rows, but role names, link marks and clicks cover only the
    // first g_nOutChannels of them.
    for (int i = 0; i < kMaxOutputs; ++i)
        m_pList->InsertItem(i, QStringLiteral("CH%1").arg(i + 1));

    // One entry per second source: entry k sends the dialog the command ID_SOURCE_DIGITAL + k,
    // which OnCommand turns back into SelectSecondSource(k). OnSourcePopup sets the texts and
    // enabled states each time the menu opens.
    m_pMenu = new QMenu(this);
    for (int k = 0; k < 7; ++k) {
        QAction* action = m_pMenu->addAction(QString());
        action->setData(k);
        connect(action, &QAction::triggered, this,
                [this, k] { SendMessage(WM_COMMAND, MakeWParam(uint16_t(ID_SOURCE_DIGITAL + k), BN_CLICKED), 0); });
    }

    // A negative row selects row 0 without clearing any marks, since none are shown yet, and loads
    // that output's limiter.
    SelectRow(-1);
    ApplyLanguage();
    ShowRoleNames();
    FillFromGlobals();
    return true;
}

void CAdv_Seting::ComposePictures()
{
    // The face carries every label and group frame, drawn over the panel art
    // where the controls sit.
    const DialogTemplate& t = resources::DialogTemplateFor(IDD);
    // A control missing from the template gives an empty rectangle at the origin, so its label and
    // frame are drawn there instead of failing.
    auto rect = [&t](int id) {
        const DialogControl* c = t.Find(id);
        return c ? t.PixelRect(*c) : QRect();
    };
    // Pass 0 draws the English face into m_bmpEn and pass 1 the Chinese face into m_bmpCn.
    // paintEvent picks one by g_bChinese, so switching language needs no new composing.
    for (int chinese = 0; chinese < 2; ++chinese) {
        // The panel of the program's look, in the picture's size; the groups
        // below take the place of a title.
        QPixmap pm(resources::BitmapArt(chinese ? 789 : 788).size());
        pm.fill(resources::ArtColors::Panel());
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(resources::ArtColors::Frame(), 1));
        p.drawRect(pm.rect().adjusted(0, 0, -1, -1));
        const QFont font = MakeFont(chinese ? QStringLiteral("宋体") : QStringLiteral("Arial"), -12);
        const QFont titleFont = MakeFont(chinese ? QStringLiteral("宋体") : QStringLiteral("Arial"), -13, 700);
        // A rounded frame whose title sits on a panel-coloured strip 16 pixels high, straddling
        // the top edge 8 pixels in from the left, as wide as the title plus 8.
        auto group = [&](const QRect& r, const QString& title) {
            p.setPen(QPen(resources::ArtColors::Frame(), 1));
            p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p.setFont(titleFont);
            const int w = QFontMetrics(titleFont).horizontalAdvance(title) + 8;
            p.fillRect(QRect(r.left() + 8, r.top() - 8, w, 16), resources::ArtColors::Panel());
            p.setPen(resources::ArtColors::Text());
            p.drawText(QRect(r.left() + 8, r.top() - 8, w, 16), Qt::AlignCenter, title);
        };
        // The text fills the space from x = 14 to 4 pixels left of the control, 3 pixels taller
        // than the control at each end; a control at left 120 gets a text box 102 wide. The frame
        // sits 2 pixels outside the control.
        auto label = [&](int id, const QString& text) {
            const QRect c = rect(id);
            p.setFont(font);
            p.setPen(resources::ArtColors::DimText());
            p.drawText(QRect(14, c.top() - 3, c.left() - 18, c.height() + 6), Qt::AlignVCenter | Qt::AlignLeft, text);
            p.setPen(QPen(resources::ArtColors::Frame(), 1));
            p.drawRect(c.adjusted(-2, -2, 1, 1));
        };
        // The text goes in a 16-pixel band ending 2 pixels above the control, widened by 10 pixels
        // on each side.
        auto above = [&](int id, const QString& text) {
            const QRect c = rect(id);
            p.setFont(font);
            p.setPen(resources::ArtColors::DimText());
            p.drawText(QRect(c.left() - 10, c.top() - 18, c.width() + 20, 16), Qt::AlignCenter, text);
            p.setPen(QPen(resources::ArtColors::Frame(), 1));
            p.drawRect(c.adjusted(-2, -2, 1, 1));
        };
        const auto tr = [chinese](const char* en, const char* cn) {
            return chinese ? QString::fromUtf8(cn) : QString::fromUtf8(en);
        };
        const QRect src = rect(IDC_ADV_SOURCE), rel = rect(IDC_ADV_MIX_RELEASE);
        // Spans from 14 pixels above the source button to 10 below the mixer release edit. Its
        // right edge lies 14 pixels past that edit, and the other left-hand groups reuse that
        // edge, so all three are equally wide.
        group(QRect(6, src.top() - 14, rel.right() + 14 - 6, rel.bottom() + 10 - (src.top() - 14)), tr("Mixer", "混音器"));
        label(IDC_ADV_MIX_THRESHOLD, tr("Threshold", "门限"));
        label(IDC_ADV_MIX_ATTEN, tr("Attenuation", "衰减"));
        label(IDC_ADV_MIX_RELEASE, tr("Release", "释放时间"));
        const QRect gd = rect(IDC_ADV_GROUP_DELAY), ns = rect(IDC_ADV_NOISE);
        group(QRect(6, gd.top() - 14, rel.right() + 14 - 6, ns.bottom() + 10 - (gd.top() - 14)),
              tr("Input options", "输入选项"));
        label(IDC_ADV_GROUP_DELAY, tr("Music group delay", "音乐组延时"));
        label(IDC_ADV_NOISE, tr("Noise threshold", "噪声门限"));
        const QRect ip = rect(IDC_ADV_IP), apply = rect(IDC_ADV_APPLY);
        // Ends 4 pixels above the Apply button.
        group(QRect(6, ip.top() - 14, rel.right() + 14 - 6, apply.top() - 4 - (ip.top() - 14)), tr("Network", "网络"));
        label(IDC_ADV_IP, QStringLiteral("IP"));
        label(IDC_ADV_PORT, tr("Port", "端口"));
        const QRect list = rect(IDC_ADV_CHANNELS), graph = rect(IDC_ADV_GRAPH), vpp = rect(IDC_ADV_LIM_VPP);
        // Encloses the channel list, the graph and every limiter edit up to the Vpp edit's right
        // and bottom edges.
        group(QRect(list.left() - 8, list.top() - 14, vpp.right() + 10 - (list.left() - 8),
                    vpp.bottom() + 10 - (list.top() - 14)),
              tr("Output level limit", "输出电平限制"));
        above(IDC_ADV_LIM_ATTACK, tr("Attack time", "启动时间"));
        above(IDC_ADV_LIM_RELEASE, tr("Release time", "释放时间"));
        above(IDC_ADV_LIM_DBU, tr("Level (dBu)", "电平 (dBu)"));
        above(IDC_ADV_LIM_VPP, tr("Level (Vpp)", "电平 (Vpp)"));
        p.setPen(QPen(resources::ArtColors::Frame(), 1));
        p.drawRect(graph.adjusted(0, 0, -1, -1));
        const QRect overlay = rect(IDC_ADV_OVERLAY);
        const QRect curves(list.left() - 8, overlay.top() - 16, vpp.right() + 10 - (list.left() - 8), 58);
        group(curves, tr("Auxiliary curve display", "辅助曲线显示"));
        p.setFont(font);
        p.setPen(resources::ArtColors::DimText());
        p.drawText(QRect(overlay.left(), overlay.bottom() + 4, curves.right() - overlay.left() - 6, 18),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   tr("Show the equaliser curves of all outputs on the output page",
                      "在输出页面上同时显示所有输出的均衡曲线"));
        // Painting is ended before the pixmap is stored.
        p.end();
        (chinese ? m_bmpCn : m_bmpEn) = pm;
    }
}

// The whole face is drawn at the origin; the controls paint over it.
void CAdv_Seting::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, g_bChinese ? m_bmpCn : m_bmpEn);
}

// Each button's art and the caption follow the language. UpdateInputButton comes last because the
// source button's art also depends on the language.
void CAdv_Seting::ApplyLanguage()
{
    if (!g_bChinese) {
        m_pOverlay->SetBitmaps(704, 704, 705, 705, 705, 704);
        m_pApply->SetBitmaps(7200, 7201, 7202, 0, 0, 0);
        m_pApply->SetDisabledBitmaps(7203, 7203);
        m_pReset->SetBitmaps(7210, 7211, 7212, 7212, 7212, 7212);
        m_pReset->SetDisabledBitmaps(7213, 7213);
        m_pClose->SetBitmaps(790, 792, 791, 0, 0, 0);
    } else {
        m_pOverlay->SetBitmaps(706, 706, 707, 707, 707, 706);
        m_pApply->SetBitmaps(7204, 7205, 7206, 7204, 7205, 7206);
        m_pApply->SetDisabledBitmaps(7207, 7207);
        m_pReset->SetBitmaps(7214, 7215, 7216, 7216, 7216, 7216);
        m_pReset->SetDisabledBitmaps(7217, 7217);
        m_pClose->SetBitmaps(793, 795, 794, 0, 0, 0);
    }
    const QString caption = Tr("Advanced Setting", "高级");
    setWindowTitle(caption);
    SetWindowText(caption);
    UpdateInputButton();
}

// Returns early when called before the controls exist.
void CAdv_Seting::UpdateInputButton()
{
    if (!m_pSource)
        return;
    // The clamp keeps the art ids within the run of consecutive ids: with s = 2 in Chinese, the
    // button uses 3202 for its first state and 3212 for its other two.
    const int s = std::clamp(g_SourceMatrix.nCurSecond, 0, kSecondSourceNone);
    if (g_bChinese)
        m_pSource->SetBitmaps(3200 + s, 3210 + s, 3210 + s, 0, 0, 0);
    else
        m_pSource->SetBitmaps(3220 + s, 3230 + s, 3230 + s, 0, 0, 0);
}

// Can be called before the controls exist; it then does nothing.
void CAdv_Seting::EnableResetButton(bool enable)
{
    if (m_pReset)
        m_pReset->EnableWindow(enable);
}

// The fields show the current target, so Apply is disabled. m_nPort becomes the baseline that
// OnPortChange compares typed text against.
void CAdv_Seting::ShowNetAddress()
{
    m_pIp->setText(g_strWifiIP);
    m_pApply->EnableWindow(false);
    m_nPort = g_nTcpPort;
    m_pPort->SetValue(m_nPort);
}

void CAdv_Seting::FillFromGlobals()
{
    UpdateInputButton();
    {
        // The byte blocks are shared with the sending side, so they are read under g_csSend.
        ModelLock lock(g_csSend);
        SpinOf(IDC_ADV_MIX_THRESHOLD)->SetPos(SysInputBytes()[5]);
        SpinOf(IDC_ADV_MIX_ATTEN)->SetPos(SysInputBytes()[6]);
        SpinOf(IDC_ADV_MIX_RELEASE)->SetPos(SysInputBytes()[7]);
        SpinOf(IDC_ADV_GROUP_DELAY)->SetPos(SysLevelBytes()[2]);
        SpinOf(IDC_ADV_NOISE)->SetPos(SysLevelBytes()[3]);
    }
    ShowNetAddress();
    m_pOverlay->SetCheck(g_bShowAllCurves ? 1 : 0);
}

// Unlike FillFromGlobals, it also updates whether the mixer threshold can be edited, clears the
// link marks and reselects row 0. It does not reread attenuation, release or the overlay switch,
// and leaves Apply's enabled state as it is.
void CAdv_Seting::RefreshFromGlobals()
{
    UpdateInputButton();
    EnableMixerThreshold();
    {
        ModelLock lock(g_csSend);
        SpinOf(IDC_ADV_GROUP_DELAY)->SetPos(SysLevelBytes()[2]);
        SpinOf(IDC_ADV_MIX_THRESHOLD)->SetPos(SysInputBytes()[5]);
        SpinOf(IDC_ADV_NOISE)->SetPos(SysLevelBytes()[3]);
    }
    m_pIp->setText(g_strWifiIP);
    m_nPort = g_nTcpPort;
    m_pPort->SetValue(m_nPort);
    // The marks are cleared here because the SelectRow(-1) call below skips ClearLinkMarks.
    m_pList->SelectRow(-1);
    for (int i = 0; i < std::min(g_nOutChannels, int(kMaxOutputs)); ++i) {
        m_pList->SetItemText(i, 2, QString());
        m_pList->SetItemText(i, 3, QString());
        m_pList->SetCellBkColor(3, i, kListBk);
    }
    SelectRow(-1);
    ShowRoleNames();
}

void CAdv_Seting::EnableMixerThreshold()
{
    // The mixer threshold can be edited only while the level block's mode flag is non-zero.
    const bool on = SysLevelNow().modeFlag != 0;
    Edit(IDC_ADV_MIX_THRESHOLD)->Enable(on ? 1 : 0);
    SpinOf(IDC_ADV_MIX_THRESHOLD)->EnableWindow(on);
}

void CAdv_Seting::ShowRoleNames()
{
    // Each output's role code is read at kRoleCodeEntry + i in g_byRoleState.
    for (int i = 0; i < std::min(g_nOutChannels, int(kMaxOutputs)); ++i)
        m_pList->SetItemText(i, 1, RoleName(g_byRoleState[kRoleCodeEntry + i], g_bChinese != 0));
}

// Partners exist only while linking is on. i must be another output of this device, row must be a
// list row, and both must share a non-zero link group.
bool CAdv_Seting::IsPartner(int row, int i) const
{
    if (!g_bLinkOn || i == row || i < 0 || i >= std::min(g_nOutChannels, int(kMaxOutputs)) || row < 0
        || row >= kMaxOutputs)
        return false;
    return g_nLinkGroup[row] != 0 && g_nLinkGroup[i] == g_nLinkGroup[row];
}

// Clears the row's own Edit and link columns, plus the marks and link colour of every partner in
// the current link groups.
void CAdv_Seting::ClearLinkMarks(int row)
{
    m_pList->SetItemText(row, 2, QString());
    m_pList->SetItemText(row, 3, QString());
    for (int i = 0; i < kMaxOutputs; ++i) {
        if (!IsPartner(row, i))
            continue;
        m_pList->SetItemText(i, 2, QString());
        m_pList->SetItemText(i, 3, QString());
        m_pList->SetCellBkColor(3, i, kListBk);
    }
}

// Marks the partners with Edit and Link and the link colour, then selects the row, marks it Edit
// and scrolls it into view.
void CAdv_Seting::ShowLinkMarks(int row)
{
    for (int i = 0; i < kMaxOutputs; ++i) {
        if (!IsPartner(row, i))
            continue;
        m_pList->SetItemText(i, 2, m_strEdit);
        m_pList->SetItemText(i, 3, m_strLink);
        m_pList->SetCellBkColor(3, i, kLinkMark);
    }
    m_pList->SelectRow(row);
    m_pList->SetItemText(row, 2, m_strEdit);
    m_pList->EnsureVisible(row);
}

// With row 3 shown and row 5 clicked, row 3 and its partners are cleared, then row 5 and its
// partners are marked, and output 5's limiter is loaded. A negative row falls back to row 0
// without clearing anything.
void CAdv_Seting::SelectRow(int row)
{
    if (row < 0) {
        m_nRow = 0;
    } else {
        ClearLinkMarks(m_nRow);
        m_nRow = row;
    }
    ShowLinkMarks(m_nRow);
    LoadLimiter();
}

void CAdv_Seting::LoadLimiter()
{
    // m_pOutData stays null when there is no data or no block for the row, and the limiter
    // handlers then do nothing.
    m_pOutData = m_pData ? m_pData->GetOutData(m_nRow) : nullptr;
    if (!m_pOutData)
        return;
    int threshold = 0, attack = 0, release = 0;
    m_pOutData->GetLimiter(threshold, attack, release);
    // The dBu and Vpp edits both show the one stored threshold, each in its own type.
    SpinOf(IDC_ADV_LIM_DBU)->SetPos(threshold);
    SpinOf(IDC_ADV_LIM_VPP)->SetPos(threshold);
    SpinOf(IDC_ADV_LIM_ATTACK)->SetPos(attack);
    SpinOf(IDC_ADV_LIM_RELEASE)->SetPos(release);
    m_pGraph->SelectChannel(m_nRow);
}

void CAdv_Seting::ThresholdHighlightsOff()
{
    Edit(IDC_ADV_LIM_DBU)->SetHighlight(0);
    Edit(IDC_ADV_LIM_VPP)->SetHighlight(0);
}

// Clicking the current row reloads nothing; it only drops the threshold highlights.
void CAdv_Seting::OnListClick(int row)
{
    if (row < 0 || row >= std::min(g_nOutChannels, int(kMaxOutputs))) {
        // Not an output of this device: the list keeps showing the current row.
        m_pList->SelectRow(m_nRow);
        return;
    }
    if (row != m_nRow)
        SelectRow(row);
    ThresholdHighlightsOff();
}

// The texts are set on each opening, so the menu follows the current language. An entry can be
// chosen only when its source is marked available. The menu opens 2 pixels below the source
// button.
void CAdv_Seting::OnSourcePopup()
{
    static const char* const en[] = {"S/PDIF", "Hi.Level", "Phone", "AUX1", "AUX2", "AUX3", "OFF"};
    static const char* const cn[] = {"数字", "高电平", "蓝牙", "AUX1", "AUX2", "AUX3", "关闭"};
    const QList<QAction*> actions = m_pMenu->actions();
    for (int p = 0; p < actions.size() && p < 7; ++p) {
        actions[p]->setText(g_bChinese ? QString::fromUtf8(cn[p]) : QString::fromUtf8(en[p]));
        actions[p]->setEnabled(g_SourceMatrix.nAvailable[p] != 0);
    }
    m_pMenu->popup(m_pSource->mapToGlobal(QPoint(0, m_pSource->height() + 2)));
}

void CAdv_Seting::SelectSecondSource(int source)
{
    // Out-of-range values and the current source are ignored, so choosing the same entry again
    // sends nothing.
    if (source < 0 || source > kSecondSourceNone || source == g_SourceMatrix.nCurSecond)
        return;
    {
        ModelLock lock(g_csSend);
        g_SourceMatrix.nCurSecond = source;
        // The block stores kSecondSourceNone as 255, while nCurSecond keeps the index; both change
        // under the same lock.
        g_SysInput.secondSource = uint8_t(source < kSecondSourceNone ? source : 255);
    }
    UpdateInputButton();
    if (m_pHost) {
        // The input item goes to the device at once, and the input page follows when it is
        // current. Without a host, only the button changes.
        m_pHost->Link().SendCommand(SYS_ITEM_INPUT, 0);
        m_pHost->RefreshInputPage();
    }
}

void CAdv_Seting::OnAdvancedValue(int editId)
{
    CNumSpin* spin = SpinOf(editId);
    if (!spin)
        return;
    // The spin's position is truncated to a byte when it is stored.
    const int value = spin->GetPos();
    bool source = false, master = false;
    {
        ModelLock lock(g_csSend);
        switch (editId) {
        case IDC_ADV_MIX_THRESHOLD: SysInputBytes()[5] = uint8_t(value); source = true; break;
        case IDC_ADV_MIX_ATTEN: SysInputBytes()[6] = uint8_t(value); source = true; break;
        case IDC_ADV_MIX_RELEASE: SysInputBytes()[7] = uint8_t(value); source = true; break;
        case IDC_ADV_GROUP_DELAY: SysLevelBytes()[2] = uint8_t(value); master = true; break;
        case IDC_ADV_NOISE:
            // Byte 7 of the block is the password switch: the threshold stays out of it.
            if (SysLevelBytes()[3] != value) {
                SysLevelBytes()[3] = uint8_t(value);
                master = true;
            }
            break;
        default: break;
        }
    }
    // The pending flags are set after the lock is released: mixer bytes mark the source block, and
    // level bytes mark the master block.
    if (source && m_pHost)
        m_pHost->Link().SetSourcePending(1);
    if (master && m_pHost)
        m_pHost->Link().SetMasterPending(1);
}

// The dBu and Vpp edits mirror each other: editing one sets the other's spin and drops its
// highlight. Only threshold changes redraw the graph.
void CAdv_Seting::OnLimiter(int editId)
{
    if (!m_pOutData)
        return;
    switch (editId) {
    case IDC_ADV_LIM_DBU: {
        const int value = SpinOf(IDC_ADV_LIM_DBU)->GetPos();
        m_pOutData->SetLimitThreshold(value);
        SpinOf(IDC_ADV_LIM_VPP)->SetPos(value);
        Edit(IDC_ADV_LIM_VPP)->SetHighlight(0);
        m_pGraph->Refresh();
        break;
    }
    case IDC_ADV_LIM_VPP: {
        const int value = SpinOf(IDC_ADV_LIM_VPP)->GetPos();
        SpinOf(IDC_ADV_LIM_DBU)->SetPos(value);
        Edit(IDC_ADV_LIM_DBU)->SetHighlight(0);
        m_pOutData->SetLimitThreshold(value);
        m_pGraph->Refresh();
        break;
    }
    case IDC_ADV_LIM_ATTACK:
        m_pOutData->SetLimitAttack(SpinOf(IDC_ADV_LIM_ATTACK)->GetPos());
        ThresholdHighlightsOff();
        break;
    case IDC_ADV_LIM_RELEASE:
        m_pOutData->SetLimitRelease(SpinOf(IDC_ADV_LIM_RELEASE)->GetPos());
        ThresholdHighlightsOff();
        break;
    default: break;
    }
}

// Typing 70000 turns the text into 65535; Qt emits textEdited only for user edits, so this setText
// does not run the handler again. Empty text reads as 0, which differs from m_nPort and enables
// Apply.
void CAdv_Seting::OnPortChange()
{
    bool ok = false;
    qint64 value = m_pPort->text().toLongLong(&ok);
    if (ok && value > 65535) {
        value = 65535;
        m_pPort->setText(QStringLiteral("65535"));
    }
    if (value != m_nPort)
        m_pApply->EnableWindow(true);
}

// Empty, zero or unreadable text becomes 1 when focus leaves, and the edit is marked modified.
void CAdv_Seting::OnPortKillFocus()
{
    bool ok = false;
    const qint64 value = m_pPort->text().toLongLong(&ok);
    if (!ok || value < 1) {
        m_pPort->setText(QStringLiteral("1"));
        m_pPort->setCursorPosition(1);
        m_pPort->SetModified(1);
    }
}

// Apply is enabled once the text differs from g_strWifiIP; this handler never disables it.
void CAdv_Seting::OnAddressChange()
{
    if (m_pIp->text() != g_strWifiIP)
        m_pApply->EnableWindow(true);
    ThresholdHighlightsOff();
}

// Both checks must pass before m_nPort changes or the target is set; a failed check shows a
// message and leaves the target unchanged.
void CAdv_Seting::OnApplyNetwork()
{
    const int port = m_pPort->GetValue();
    if (port < 1 || port > 65535) {
        ModelMessageBox(Tr("Please enter an integer between 1 and 65535.", "请输入 1 到 65535 之间的整数。"), 0,
                        g_bChinese ? -2 : -3);
        return;
    }
    if (!IsDottedQuad(m_pIp->text())) {
        ModelMessageBox(Tr("Please enter a complete IP address.", "请输入完整的IP地址。"), 0, g_bChinese ? -2 : -3);
        return;
    }
    m_nPort = port;
    // The poll and transfer threads read the target under its own lock.
    CNet_Socket::SetTarget(m_pIp->text().toStdString(), uint16_t(m_nPort));
}

// Flips the global from the button's current check, writes the result back to the button, then has
// the host store it and redraw the output graph.
void CAdv_Seting::OnCurveOverlay()
{
    g_bShowAllCurves = m_pOverlay->GetCheck() ? 0 : 1;
    m_pOverlay->SetCheck(g_bShowAllCurves);
    if (m_pHost)
        m_pHost->SaveLineSetSetting();
}

// The reset command is sent only after a Yes and only with a host.
void CAdv_Seting::OnFactoryReset()
{
    const int answer = ModelMessageBox(Tr("Restore the factory settings?", "恢复出厂设置？"), kYesNo,
                                       g_bChinese ? -2 : -3);
    if (answer == IDYES && m_pHost)
        m_pHost->Link().SendCommand(kFactoryResetItem, 0);
}

// An id not in the ring leaves pos at 0, so Right moves to IDC_ADV_MIX_ATTEN and Left to
// IDC_ADV_LIM_VPP. Keys other than Left and Right return without moving focus.
void CAdv_Seting::OnFocusNext(int id, int key)
{
    int pos = 0;
    for (int k = 0; k < kRingSize; ++k)
        if (kRing[k] == id)
            pos = k;
    if (key == int(VK_LEFT))
        pos = (pos + kRingSize - 1) % kRingSize;
    else if (key == int(VK_RIGHT))
        pos = (pos + 1) % kRingSize;
    else
        return;
    if (QWidget* w = GetDlgItem(kRing[pos]))
        w->setFocus(Qt::OtherFocusReason);
}

bool CAdv_Seting::eventFilter(QObject* watched, QEvent* event)
{
    // The port check runs on focus-out, but the event still goes on to the base filter.
    if (event->type() == QEvent::FocusOut && watched == m_pPort)
        OnPortKillFocus();
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return, Enter and Tab are consumed here. The move is posted, so it runs from the message
        // queue after this key event. Noise goes to the IP edit, and the IP edit goes on to the
        // port.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab) {
            if (watched == m_pIp) {
                PostMessage(WM_FOCUS_NEXT, WPARAM(IDC_ADV_NOISE), LPARAM(VK_RIGHT));
            } else if (auto* w = qobject_cast<QWidget*>(watched)) {
                const int id = ControlId(w);
                if (id == IDC_ADV_NOISE)
                    m_pIp->setFocus(Qt::OtherFocusReason);
                else
                    PostMessage(WM_FOCUS_NEXT, WPARAM(id), LPARAM(VK_RIGHT));
            }
            return true;
        }
    }
    return Dialog::eventFilter(watched, event);
}

// The menu's command range is checked first. IDC_ADV_PORT is swallowed because textEdited already
// drives the port. A pair's edit or spin id goes to the limiter or system handler by its edit id.
bool CAdv_Seting::OnCommand(int id, int code, QWidget* control)
{
    if (id >= ID_SOURCE_DIGITAL && id <= ID_SOURCE_DIGITAL + kSecondSourceNone) {
        SelectSecondSource(id - ID_SOURCE_DIGITAL);
        return true;
    }
    switch (id) {
    case IDC_ADV_SOURCE: OnSourcePopup(); return true;
    case IDC_ADV_APPLY: OnApplyNetwork(); return true;
    case IDC_ADV_RESET: OnFactoryReset(); return true;
    case IDC_ADV_OVERLAY: OnCurveOverlay(); return true;
    case IDC_ADV_PORT: return true;
    default: break;
    }
    if (Pair* p = FindPair(id)) {
        if (p->edit == IDC_ADV_LIM_DBU || p->edit == IDC_ADV_LIM_VPP || p->edit == IDC_ADV_LIM_ATTACK
            || p->edit == IDC_ADV_LIM_RELEASE)
            OnLimiter(p->edit);
        else
            OnAdvancedValue(p->edit);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

LRESULT CAdv_Seting::OnMessage(const Message& message)
{
    switch (message.msg) {
    case WM_FOCUS_NEXT:
        OnFocusNext(int(message.wParam), int(message.lParam));
        return 0;
    // Focuses the ring control named in lParam; an unknown id focuses the ring's first control.
    case WM_CONTROL_HOVER: {
        int pos = 0;
        for (int k = 0; k < kRingSize; ++k)
            if (kRing[k] == int(message.lParam))
                pos = k;
        if (QWidget* w = GetDlgItem(kRing[pos]))
            w->setFocus(Qt::OtherFocusReason);
        return 0;
    }
    // These slider and spin messages are answered here with fixed results and are not passed on to
    // Dialog.
    case WM_SLIDER_MOVED:
    case WM_SLIDER_MOVING:
        return 1;
    case WM_SPIN_OUT_OF_RANGE:
        return 0;
    default:
        return Dialog::OnMessage(message);
    }
}
