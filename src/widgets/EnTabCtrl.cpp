/*
 * Paints the tabs of a tab control in a look chosen by the flag word s_dwCustomLook, which every
 * instance shares; EnableCustomLook sets it. Owner drawing is switched on only if flags are set
 * when PreSubclassWindow runs. DrawItem stores the tab being drawn in m_nCurItem, and GetTabColor
 * reads it. Border colours computed after DrawItem, including the main border's, therefore depend
 * on the last tab drawn.
 */
#include "widgets/EnTabCtrl.h"

#include <algorithm>

#include <QFontMetrics>
#include <QPainter>

#include "platform/gui/Fonts.h"
#include "platform/gui/Painting.h"

using namespace platform;

uint32_t CEnTabCtrl::s_dwCustomLook = 0;
// Any positive value replaces the widget's colour depth, so tests can reach the gradient branch.
int CEnTabCtrl::s_nDepthForTesting = 0;

namespace {
constexpr DWORD TCS_OWNERDRAWFIXED = 0x2000;

void FillSolid(QPainter& painter, int x, int y, int w, int h, CEnTabCtrl::COLORREF color)
{
    painter.fillRect(QRect(x, y, w, h).normalized(), ToQColor(color));
}
} // namespace

CEnTabCtrl::CEnTabCtrl(QWidget* parent) : CBaseTabCtrl(0, parent), m_tabFont(MakeFont("Microsoft Verdana", 20, 400)) {}

void CEnTabCtrl::EnableCustomLook(bool enable, uint32_t flags) { s_dwCustomLook = enable ? flags : 0; }

CEnTabCtrl::COLORREF CEnTabCtrl::DarkenColor(COLORREF color, float factor)
{
    factor = std::clamp(factor, 0.0f, 1.0f);
    // The factor is clamped to 0..1 and each channel truncated: (127,168,222) at 0.9 gives
    // (114,151,199).
    return RGB(int(GetRValue(color) * factor), int(GetGValue(color) * factor), int(GetBValue(color) * factor));
}

CEnTabCtrl::COLORREF CEnTabCtrl::LightenColor(COLORREF color, float factor)
{
    factor = std::max(factor, 1.0f);
    // Factors below 1 act as 1, and channels cap at 255: (200,100,50) at 1.5 gives (255,150,75).
    auto channel = [factor](int c) { return std::min(255, int(c * factor)); };
    return RGB(channel(GetRValue(color)), channel(GetGValue(color)), channel(GetBValue(color)));
}

int CEnTabCtrl::ScreenDepth() const { return s_nDepthForTesting > 0 ? s_nDepthForTesting : depth(); }

void CEnTabCtrl::PreSubclassWindow()
{
    CBaseTabCtrl::PreSubclassWindow();
    if (s_dwCustomLook)
        ModifyStyle(0, TCS_OWNERDRAWFIXED);
}

CEnTabCtrl::COLORREF CEnTabCtrl::GetTabColor(bool selected) const
{
    const bool colour = s_dwCustomLook & ETC_COLOR;
    if (selected) {
        if (s_dwCustomLook & ETC_SELECTION)
            return colour ? LightenColor(RGB(0, 0, 0), 1.9f) : LightenColor(kFaceColor, 1.4f);
        return kFaceColor;
    }
    // Back tabs, or any look that is not flat, get a darkened face. Under ETC_COLOR, tab 3 has its
    // own pale colour and the others a darkened blue. Flat tabs without back tabs use BackOrFace.
    if ((s_dwCustomLook & ETC_BACKTABS) || !(s_dwCustomLook & ETC_FLAT)) {
        if (!colour)
            return DarkenColor(kFaceColor, 0.9f);
        return m_nCurItem == 3 ? RGB(227, 228, 238) : DarkenColor(RGB(127, 168, 222), 0.9f);
    }
    return BackOrFace();
}

CEnTabCtrl::COLORREF CEnTabCtrl::GetTabTextColor(bool selected) const
{
    // This ignores the look flags: selected text is (229,0,0) and other text (229,229,229).
    return selected ? DarkenColor(RGB(255, 0, 0), 0.9f) : DarkenColor(RGB(255, 255, 255), 0.9f);
}

void CEnTabCtrl::DrawMainBorder(TabDrawRecord& record)
{
    const COLORREF tab = GetTabColor(false);
    const COLORREF light = LightenColor(tab, 1.5f), dark = DarkenColor(tab, 0.75f);
    QPainter& p = *record.painter;
    const QRect& r = record.rect;
    const int x = r.x(), y = r.y(), cx = r.width(), cy = r.height();
    // The light top and left edges stop one pixel short, so the dark right and bottom edges own
    // the corners.
    FillSolid(p, x, y, cx - 1, 1, light);
    FillSolid(p, x, y, 1, cy - 1, light);
    FillSolid(p, x + cx - 1, y, 1, cy, dark);
    FillSolid(p, x, y + cy - 1, cx, 1, dark);
}

void CEnTabCtrl::DrawItem(TabDrawRecord& record)
{
    QPainter& p = *record.painter;
    const bool selected = record.itemId == GetCurSel();
    m_nCurItem = record.itemId;
    QRect r = record.rect;
    // Selected tabs lose a bottom pixel and others gain two.
    r.setBottom(r.bottom() + (selected ? -1 : 2));

    const COLORREF from = GetTabColor(selected);
    if ((s_dwCustomLook & ETC_GRADIENT) && ScreenDepth() >= 16) {
        const COLORREF base = (s_dwCustomLook & ETC_COLOR) && GetBkgndColor() != kSystemColor ? GetBkgndColor() : kFaceColor;
        const COLORREF to = selected ? kFaceColor : DarkenColor(base, 0.7f);
        const int h = std::max(1, r.height());
        // The gradient is filled in 2-pixel bands, each mixed by y/h. With h 20, from 200 to 100,
        // the band at y 10 gets 150. The last band is clipped to the rectangle.
        for (int y = 0; y < r.height(); y += 2) {
            auto mix = [&](int a, int b) { return a + y * (b - a) / h; };
            const COLORREF c = RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)),
                                   mix(GetBValue(from), GetBValue(to)));
            p.fillRect(QRect(r.left(), r.top() + y, r.width(), std::min(2, r.height() - y)), ToQColor(c));
        }
    } else {
        p.fillRect(r, ToQColor(from));
    }

    QRect text = r;
    text.setLeft(text.left() + 3);
    text.setTop(text.top() + 3 + (selected ? 1 : 0));
    text.setRight(text.right() - 3);
    // The label is cut to 99 characters, then elided to the text width.
    const QString label = GetItemText(record.itemId).left(99);
    p.setFont(m_tabFont);
    p.setPen(ToQColor(GetTabTextColor(selected)));
    p.setRenderHint(QPainter::TextAntialiasing);
    const QString shown = QFontMetrics(m_tabFont).elidedText(label, Qt::ElideRight, text.width());
    DrawText(p, text, shown, DT_CENTER | DT_NOPREFIX);
}

void CEnTabCtrl::DrawItemBorder(TabDrawRecord& record)
{
    if (!(s_dwCustomLook & ETC_FLAT))
        return;
    QPainter& p = *record.painter;
    // Selection here comes from the record's state, not GetCurSel as in DrawItem.
    const bool selected = record.itemState & TabDrawRecord::ODS_SELECTED;
    const COLORREF tab = GetTabColor(selected);
    const COLORREF light = LightenColor(tab, 1.5f), dark = DarkenColor(tab, 0.75f);
    QRect r = record.rect;
    const int index = record.itemId;
    if (selected || (s_dwCustomLook & ETC_BACKTABS)) {
        r.setBottom(r.bottom() + (selected ? -1 : 1));
        const int x = r.left(), y = r.top(), w = r.width(), h = r.height();
        // Tab 3 gets no border. Tabs 0 and 4 get dark sides and top, tab 9 only a light left edge
        // and top, and the rest light left and top with a dark right side.
        if (index == 3)
            return;
        if (index == 0 || index == 4) {
            FillSolid(p, x, y, 4, h, dark);
            FillSolid(p, x, y, w, 1, dark);
            FillSolid(p, x + w - 3, y, 3, h, dark);
        } else if (index == 9) {
            FillSolid(p, x, y, 3, h, light);
            FillSolid(p, x, y, w, 1, light);
        } else {
            FillSolid(p, x, y, 4, h, light);
            FillSolid(p, x, y, w, 1, light);
            FillSolid(p, x + w - 4, y, 4, h, dark);
        }
        return;
    }
    // An unselected flat tab without back tabs gets a 6-pixel dark strip left of it and a 1-pixel
    // dark line at its right edge.
    FillSolid(p, r.left() - 6, r.top(), 6, r.height(), dark);
    FillSolid(p, r.right(), r.top(), 1, r.height(), dark);
}
