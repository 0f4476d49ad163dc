/*
 * Builds the mix page: one CRouteMixCom strip per possible output, with only the first
 * g_nOutChannels placed and shown, plus a painted background and row legend. Strips report level
 * changes as WM_MIX_TOGGLE; the page checks each one and reposts it unchanged to the view's host
 * window as WM_MIX_TOGGLE_FWD. Switch changes come through OnSwitchChanged and go to the view as a
 * one-bit output mask. SetDataRoot has to come before InitPage, or every strip gets a null record.
 */
#include "pages/input/MixInPutCom.h"

#include <QPainter>

#include "model/Globals.h"
#include "model/KTV_Data.h"
#include "pages/PageHost.h"
#include "platform/MessageTarget.h"
#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "resources/DialogTemplates.h"
#include "resources/ResourceIds.h"

using namespace platform;

CMixInPutCom::CMixInPutCom(QWidget* parent) : Dialog(&resources::DialogTemplateFor(IDD_MIX_PAGE), parent)
{
    SetKeyMode(kSwallowKeys);
}

CMixInPutCom::~CMixInPutCom() = default;

QPoint CMixInPutCom::StripPos(int i, int outputs)
{
    // Six outputs sit 174 pixels apart from x 182, and eight outputs 132 apart from x 162. Output
    // 1 is at x 356 with six outputs and x 294 with eight.
    return outputs == 6 ? QPoint(i * 174 + 182, kStripY) : QPoint(i * 132 + 162, kStripY);
}

bool CMixInPutCom::InitPage(QWidget* parent)
{
    // A page already created is not created again, but its strips are built anew and replace any
    // earlier ones.
    if (!IsCreated() && !Create(parent))
        return false;
    m_bmpCnEight = resources::ArtFace::Bitmap(825);
    m_bmpEnEight = resources::ArtFace::Bitmap(826);
    m_bmpCnSix = resources::ArtFace::Bitmap(870);
    m_bmpEnSix = resources::ArtFace::Bitmap(871);
    // Every output gets its strip, so a later device with more outputs than
    // the first finds them; only the first g_nOutChannels are shown.
    for (int i = 0; i < kMaxOutputs; ++i) {
        auto strip = std::make_unique<CRouteMixCom>(this);
        strip->Create(this);
        strip->SetPage(this);
        strip->SetOutput(i, m_pData ? m_pData->GetOutData(i) : nullptr);
        strip->InitStrip();
        m_strips[size_t(i)] = std::move(strip);
    }
    LayoutStrips();
    RefreshStrips();
    return true;
}

void CMixInPutCom::LayoutStrips()
{
    // A count outside 0..kMaxOutputs is clamped, so a negative count hides every strip.
    const int outputs = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    for (int i = 0; i < kMaxOutputs; ++i) {
        CRouteMixCom* strip = Strip(i);
        if (!strip)
            continue;
        if (i < outputs) {
            const QPoint at = StripPos(i, outputs);
            strip->MoveWindow(at.x(), at.y(), 104, 367);
            strip->ShowWindow(SW_SHOW);
        } else {
            strip->ShowWindow(SW_HIDE);
        }
    }
    update();
}

void CMixInPutCom::RefreshStrips()
{
    for (auto& strip : m_strips)
        if (strip)
            strip->UpdateValues();
}

void CMixInPutCom::OnSwitchChanged(int output)
{
    // The mask has one bit per output: output 3 sends 8.
    if (m_pView && output >= 0 && output < kMaxOutputs)
        m_pView->OutputValuesChanged(1u << output);
}

void CMixInPutCom::UpdateLanguage()
{
    for (auto& strip : m_strips)
        if (strip)
            strip->UpdateLanguage();
    update();
}

LRESULT CMixInPutCom::OnMessage(const Message& message)
{
    if (message.msg == WM_MIX_TOGGLE) {
        OnMixToggle(message);
        return 0;
    }
    return Dialog::OnMessage(message);
}

void CMixInPutCom::OnMixToggle(const Message& message)
{
    const int output = MixToggleOutput(message.wParam);
    const int row = MixToggleRow(message.wParam);
    // Rows run 1..kRows, and a message with a bad output or row is dropped.
    if (output < 0 || output >= kMaxOutputs || row < 1 || row > CRouteMixCom::kRows)
        return;
    if (m_pView)
        if (MessageTarget* view = m_pView->HostWindow())
            view->PostMessage(WM_MIX_TOGGLE_FWD, message.wParam, message.lParam);
}

void CMixInPutCom::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool six = g_nOutChannels == 6;
    const QPixmap back = (g_bChinese ? (six ? m_bmpCnSix : m_bmpCnEight) : (six ? m_bmpEnSix : m_bmpEnEight)).Pixmap();
    p.drawPixmap(0, 0, back);
    // The legend of the strips' rows, left of the first strip.
    p.setPen(resources::ArtColors::Text());
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    // The legend ends 10 pixels left of the first strip, at x 152 with eight outputs.
    const int right = StripPos(0, six ? 6 : 8).x() - 10;
    for (int pair = 0; pair < 2; ++pair) {
        // One label per pair of rows, 170 pixels apart like the strip's row pairs.
        const int top = kStripY + 24 + pair * 170;
        const int a = 2 * pair + 1;
        const QString text = g_bChinese ? QStringLiteral("音乐输入 %1 | %2").arg(a).arg(a + 1)
                                        : QStringLiteral("Music input %1 | %2").arg(a).arg(a + 1);
        p.drawText(QRect(12, top + 40, right - 12, 40), Qt::AlignRight | Qt::AlignVCenter | Qt::TextWordWrap, text);
    }
    p.setPen(resources::ArtColors::DimText());
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRect(12, kStripY + 370, 1200, 16), Qt::AlignLeft | Qt::AlignVCenter,
               g_bChinese ? QStringLiteral("电平 0..100；开关决定该音乐输入是否混入输出")
                          : QStringLiteral("Level 0..100; each switch turns its music input on or off in that output"));
}
