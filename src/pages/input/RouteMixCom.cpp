/*
 * Shows one output's mix strip: four rows, each with a fader, a hidden spin, a percent edit and an
 * on/off switch placed by PlaceOf. When any of fader, edit or spin changes, the other two follow
 * and OnLevelChanged writes the level into the output record and posts WM_MIX_TOGGLE to the page.
 * A switch click flips that row's bit in the record's source word, and the page then shows the
 * output's changed switches. SetOutput must come before UpdateValues, which returns at once
 * without a record.
 */
#include "pages/input/RouteMixCom.h"

#include <QKeyEvent>
#include <QPainter>

#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "pages/input/MixInPutCom.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourceIds.h"

using namespace platform;

namespace {

constexpr int kBackEight = 827;
constexpr int kBackSix = 872;
constexpr int kChannel = 832;
constexpr int kThumb = 611;
constexpr int kThumbActive = 613;
constexpr int kFacesCn = 828;
constexpr int kFacesEn = 833;
constexpr int kHeader = 24;   // the output's name above the rows
constexpr int kPairHeight = 170;

// Rows 1 and 3 stand in the left column, 2 and 4 in the right one. Under
// each pair of faders one line per row holds its switch and level: the left
// row's line starts with the switch, the right row's line ends with it, so
// each switch sits under its own fader.
struct RowPlace {
    QPoint fader, button;
    QRect edit;
};

RowPlace PlaceOf(int k)
{
    // Rows pair up at 170 pixels per pair below the 24-pixel header: row 3 starts at y 194, and
    // row 2 at y 24.
    const int top = kHeader + ((k - 1) / 2) * kPairHeight;
    // Odd rows put the fader at x 6 with the switch left of the edit. Even rows put the fader at x
    // 58 with the switch right of the edit, 24 pixels lower.
    if (k % 2 == 1)
        return {QPoint(6, top), QPoint(0, top + 122), QRect(64, top + 124, 36, 18)};
    return {QPoint(58, top), QPoint(44, top + 146), QRect(4, top + 148, 36, 18)};
}

} // namespace

CRouteMixCom::CRouteMixCom(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD_MIX_STRIP), parent)
{
    SetKeyMode(kSwallowKeys);
    setFocusPolicy(Qt::ClickFocus);
}

CRouteMixCom::~CRouteMixCom() = default;

void CRouteMixCom::SetOutput(int index, CKTV_OutData* record)
{
    m_nOutput = index;
    m_pRecord = record;
}

void CRouteMixCom::InitStrip()
{
    m_bmpEight = resources::ArtFace::Bitmap(kBackEight);
    m_bmpSix = resources::ArtFace::Bitmap(kBackSix);
    for (int k = 1; k <= kRows; ++k) {
        const RowPlace at = PlaceOf(k);
        CBitmapSlider& fader = Fader(k);
        CNumEdit& edit = Edit(k);
        CNumSpin& spin = Spin(k);
        CBitButton& button = Switch(k);

        // Each switch is a 60 by 22 button at its row's place.
        button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(at.button, QSize(60, 22)), this, ButtonId(k));

        edit.setParent(this);
        SetControlId(&edit, EditId(k));
        edit.setGeometry(at.edit);
        spin.setParent(this);
        spin.SetDlgCtrlID(SpinId(k));
        // The spin stays hidden; it holds the 0..kMaxLevel range and is kept in step with the
        // edit.
        spin.hide();
        edit.SetType(displaytypes::kPercent, QString());
        edit.SetStep(1.0);
        spin.SetBuddy(&edit);
        spin.SetRange32(0, kMaxLevel);
        edit.SetBuddySlider(&fader);
        edit.show();

        fader.setParent(this);
        fader.SetDlgCtrlID(FaderId(k));
        fader.move(at.fader);
        fader.SetChannelBitmaps(kChannel, kChannel, false, CBitmapSlider::kColorFromPixel);
        fader.SetThumbBitmaps(kThumb, kThumbActive, true, CBitmapSlider::kColorFromPixel);
        fader.SetRange(0, kMaxLevel);
        fader.SetMargins(17, 7, 1, 4);
        fader.SetMoveNotify(1);
        fader.SetBuddyEdit(&edit);
        fader.show();

        // Every row starts at full level until UpdateValues reads the record.
        m_nLevels[size_t(k - 1)] = kMaxLevel;
        spin.SetPos(kMaxLevel);
        fader.SetPos(kMaxLevel);
    }
    // The faces start in the Chinese set, and UpdateLanguage picks the set for g_bChinese.
    ApplyFaces(true);
}

void CRouteMixCom::ApplyFaces(bool chinese)
{
    const UINT a = chinese ? kFacesCn : kFacesEn;
    // Each switch uses bitmaps from its set's base, a + 1, a + 2 and a + 3.
    for (CBitButton& b : m_button)
        b.SetBitmaps(a, a + 1, a + 2, a + 2, a + 3, a);
}

void CRouteMixCom::UpdateLanguage()
{
    ApplyFaces(g_bChinese != 0);
    update();
}

void CRouteMixCom::UpdateValues()
{
    if (!m_pRecord)
        return;
    // ShowValues keeps a row's stored level when the record holds zero. The loop after it stores
    // the record's levels as they are, zeros included.
    ShowValues();
    for (int k = 1; k <= kRows; ++k)
        m_nLevels[size_t(k - 1)] = std::clamp(m_pRecord->GetMixLevel(k - 1), 0, kMaxLevel);
}

void CRouteMixCom::ShowValues()
{
    if (!m_pRecord)
        return;
    for (int k = 1; k <= kRows; ++k) {
        const int level = std::clamp(m_pRecord->GetMixLevel(k - 1), 0, kMaxLevel);
        Spin(k).SetPos(level);
        Fader(k).SetPos(level);
        // A zero level leaves m_nLevels at its last nonzero value.
        if (level != 0)
            m_nLevels[size_t(k - 1)] = level;
    }
    const int bits = m_pRecord->GetSourceBits();
    for (int k = 1; k <= kRows; ++k)
        Switch(k).SetCheck((bits >> (k - 1)) & 1);
    update();
}

// Returns the row 1..kRows whose id in the given family equals id. It returns 0 when none matches,
// and callers read 0 as no match.
int CRouteMixCom::RowOf(int id, int (*family)(int))
{
    for (int k = 1; k <= kRows; ++k)
        if (family(k) == id)
            return k;
    return 0;
}

LRESULT CRouteMixCom::OnMessage(const Message& message)
{
    if (message.msg == WM_SLIDER_MOVING || message.msg == WM_SLIDER_MOVED) {
        // wParam carries the moving fader's control id.
        const int k = RowOf(int(message.wParam), &FaderId);
        if (k) {
            const int level = Fader(k).GetPos();
            Edit(k).SetValue(level);
            Spin(k).SetPos(level);
            OnLevelChanged(k, level);
        }
        return 0;
    }
    return Dialog::OnMessage(message);
}

bool CRouteMixCom::OnCommand(int id, int code, QWidget* control)
{
    // Edits are tried before spins and switches, and ids from none of the three families go to the
    // dialog.
    if (const int k = RowOf(id, &EditId)) {
        const int level = Edit(k).GetValue();
        Spin(k).SetPos(level);
        Fader(k).SetPos(level);
        OnLevelChanged(k, level);
        return true;
    }
    if (const int k = RowOf(id, &SpinId)) {
        const int level = Spin(k).GetPos();
        Edit(k).SetValue(level);
        Fader(k).SetPos(level);
        OnLevelChanged(k, level);
        return true;
    }
    if (const int k = RowOf(id, &ButtonId)) {
        OnMixSwitch(k);
        return true;
    }
    return Dialog::OnCommand(id, code, control);
}

void CRouteMixCom::OnLevelChanged(int k, int level)
{
    // Out-of-range levels are clamped before they reach the record or the page.
    level = std::clamp(level, 0, kMaxLevel);
    if (m_pRecord)
        m_pRecord->SetMixLevel(k - 1, level); // marks the mix row only when it changes
    m_nLevels[size_t(k - 1)] = level;
    if (m_pPage)
        m_pPage->PostMessage(WM_MIX_TOGGLE, MixToggleWParam(m_nOutput, k), LPARAM(level));
}

void CRouteMixCom::OnMixSwitch(int k)
{
    // The switch flips even without a record; only the record update and the page notice need one.
    const int on = Switch(k).GetCheck() ? 0 : 1;
    Switch(k).SetCheck(on);
    if (!m_pRecord)
        return;
    // The record holds every switch made so far, also those not yet sent.
    const int bit = 1 << (k - 1);
    const int word = m_pRecord->GetSourceBits();
    m_pRecord->SetSourceBits(on ? (word | bit) : (word & ~bit));
    // The record copied the word to its link group: their switches follow.
    if (m_pPage)
        m_pPage->OnSwitchChanged(m_nOutput);
}

void CRouteMixCom::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool six = g_nOutChannels == 6;
    p.drawPixmap(0, 0, (six ? m_bmpSix : m_bmpEight).Pixmap());
    p.setPen(resources::ArtColors::Text());
    QFont f = font();
    f.setPixelSize(13);
    f.setBold(true);
    p.setFont(f);
    const QString name = g_bChinese ? QStringLiteral("输出 %1").arg(m_nOutput + 1)
                                    : QStringLiteral("Output %1").arg(m_nOutput + 1);
    p.drawText(QRect(0, 3, width(), kHeader - 4), Qt::AlignCenter, name);
    f.setPixelSize(11);
    f.setBold(false);
    p.setFont(f);
    p.setPen(resources::ArtColors::DimText());
    for (int k = 1; k <= kRows; ++k) {
        // The row number beside its fader's groove.
        const RowPlace at = PlaceOf(k);
        // The number sits near the top of an odd row's fader and 104 pixels lower for an even row.
        const int y = at.fader.y() + (k % 2 == 1 ? 2 : 104);
        p.drawText(QRect(46, y, 12, 14), Qt::AlignCenter, QString::number(k));
    }
}

void CRouteMixCom::mousePressEvent(QMouseEvent* event)
{
    // A click anywhere on the strip gives it focus, so its key handling runs.
    setFocus(Qt::MouseFocusReason);
    Dialog::mousePressEvent(event);
}

void CRouteMixCom::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Copy and paste are offered to the strip itself, which has no use for them.
        if (event->key() == Qt::Key_C) {
            PostMessage(WM_CHANNEL_COPY, 0, 0);
            return;
        }
        if (event->key() == Qt::Key_V) {
            PostMessage(WM_CHANNEL_PASTE, 0, 0);
            return;
        }
    }
    // Return, Enter, Escape and Tab are consumed and pull focus back to the strip, so they go no
    // further than the strip.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape
        || event->key() == Qt::Key_Tab) {
        setFocus(Qt::OtherFocusReason);
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}
