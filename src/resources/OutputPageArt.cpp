/*
 * Paints the output page's background faces: a vertical gradient panel, a rounded frame, the title
 * bar with the entry's label, the crossover and shelf captions, a faint well behind each band
 * column, the input-source caption, and a speaker-position picture with a dashed cell per role.
 * Every position comes from OutputPageLayout.h, which the page also uses to place its controls.
 * Ids 784 and 785 are the locked background, which drops the frame and the picture and draws only
 * eight band wells. Given the same width, exactly one of PaintOutputPageBackground and
 * PaintOutputPageOverhang draws the right-column caption.
 */
#include "resources/OutputPageArt.h"

#include <QFontMetrics>
#include <QLinearGradient>

#include "platform/gui/Fonts.h"
#include "resources/ArtPainter.h"
#include "resources/OutputPageLayout.h"

namespace resources {

namespace {
namespace lay = outpage;

// The two locked-page backgrounds, presumably one per language; both also appear in
// IsOutputPageBackground.
bool IsLockedBackground(int id) { return id == 784 || id == 785; }

// Short two-line names of the speaker picture's cells, by role code.
const char* const kPlaceEn[25] = {"", "FL", "FL", "FL", "FL", "FL", "FL", "FR", "FR", "FR", "FR", "FR", "FR",
    "RL", "RL", "RL", "RR", "RR", "RR", "C", "C", "C", "L", "R", "Sub"};
// These four tables are indexed by role code like kRoleCell, entry 0 unused. Role 19's place and
// kind therefore label the cell that SlotPos(19) puts at (930, 206).
const char* const kKindEn[25] = {"", "Tweeter", "Mid", "Woofer", "M+T", "M+WF", "Full", "Tweeter", "Mid", "Woofer",
    "M+T", "M+WF", "Full", "Tweeter", "Woofer", "Full", "Tweeter", "Woofer", "Full", "Tweeter", "Woofer", "Full",
    "Sub", "Sub", "Mono"};
const char* const kPlaceCn[25] = {"", "前左", "前左", "前左", "前左", "前左", "前左", "前右", "前右", "前右", "前右",
    "前右", "前右", "后左", "后左", "后左", "后右", "后右", "后右", "中置", "中置", "中置", "左", "右", "单声道"};
const char* const kKindCn[25] = {"", "高频", "中频", "低频", "中高频", "中低频", "全频", "高频", "中频", "低频", "中高频",
    "中低频", "全频", "高频", "低频", "全频", "高频", "低频", "全频", "高频", "低频", "全频", "超低音", "超低音", "超低音"};

QFont Face(bool chinese, int px, bool bold)
{
    return platform::MakeFont(chinese ? QStringLiteral("宋体") : QStringLiteral("Arial"), -px, bold ? 700 : 400);
}

void Text(QPainter& p, const QRect& box, const QString& text, const QColor& color, bool chinese, int px, bool bold,
          Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter)
{
    QFont f = Face(chinese, px, bold);
    // Steps the font down one pixel at a time until the text fits the box width, stopping at 8 px.
    // For example, a 14 px caption in the 44-wide caption column tries 13, 12 and so on. Text
    // still too wide at 8 px is drawn as a single line and clipped by the box.
    while (px > 8 && QFontMetrics(f).horizontalAdvance(text) > box.width())
        f = Face(chinese, --px, bold);
    p.setFont(f);
    p.setPen(color);
    p.drawText(box, int(align) | Qt::TextSingleLine, text);
}

QString Tr(bool chinese, const char* en, const char* cn) { return QString::fromUtf8(chinese ? cn : en); }

void PaintTitle(QPainter& p, const ArtEntry& e, int width)
{
    // Caps the bar at the bitmap width minus 6, so a background narrower than the 1066-wide title
    // bar keeps a margin at its right edge.
    const QRect bar(lay::kTitleBar.x(), lay::kTitleBar.y(), std::min(lay::kTitleBar.width(), width - 6),
                    lay::kTitleBar.height());
    QLinearGradient g(bar.left(), 0, bar.right(), 0);
    g.setColorAt(0, ArtColors::Accent().darker(160));
    g.setColorAt(1, QColor(0x23, 0x29, 0x31, 0));
    p.fillRect(bar, g);
    p.fillRect(QRect(bar.left(), bar.bottom() + 1, bar.width(), 1), ArtColors::Accent());
    Text(p, bar.adjusted(9, 0, -9, 0), QString::fromUtf8(e.Label()), ArtColors::Text(), e.chinese, 16, true);
}

void PaintEqCaptions(QPainter& p, bool cn, int bands)
{
    const QColor caption(0xC8, 0xD2, 0xDC);
    const int x = lay::kCaptionX, w = lay::kCaptionW;
    Text(p, QRect(x, lay::kXoverY[0], w, 20), Tr(cn, "HPF", "高通"), caption, cn, 14, true);
    Text(p, QRect(x, lay::kXoverY[1], w, 20), Tr(cn, "LPF", "低通"), caption, cn, 14, true);
    Text(p, QRect(x, lay::kShelfY[0], w, 20), Tr(cn, "EQ1", "均衡1"), caption, cn, 14, true);
    Text(p, QRect(x, lay::kShelfY[1], w, 20), Tr(cn, "EQ10", "均衡10"), caption, cn, 14, true);
    // The divider under the crossover rows runs from x 714 to the end of the slope lists at 936 +
    // 96, a width of 318.
    p.fillRect(QRect(x, lay::kXoverDividerY, lay::kXoverSlopeX + lay::kXoverListW - x, 1), ArtColors::Frame());
    // The band columns: a faint well behind each, so the rows read as columns.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 9));
    // Band i's well spans x BandX(i) - 2 for 56 pixels and runs from y 171 to 411. For i = 9, that
    // is x 501 to 557.
    for (int i = 0; i < bands; ++i)
        p.drawRoundedRect(QRect(lay::BandX(i) - 2, lay::kLabelY - 1, lay::kBandEditW + 4, lay::kHeight - lay::kLabelY - 1),
                          4, 4);
}

void PaintRightColumn(QPainter& p, bool cn)
{
    Text(p, lay::kSourceCaption, Tr(cn, "Input source", "输入音源"), ArtColors::DimText(), cn, 12, false,
         Qt::AlignHCenter | Qt::AlignVCenter);
}

void PaintSpeakerPicture(QPainter& p, bool cn)
{
    Text(p, lay::kMapHeading.adjusted(4, 0, 0, 0), Tr(cn, "Speaker positions and delays", "扬声器位置与延时"),
         ArtColors::Text(), cn, 14, true);
    p.fillRect(QRect(lay::kMapHeading.left(), lay::kMapRuleY, lay::kMapHeading.width(), 1), ArtColors::Accent().darker(130));
    // Each role's cell: an outline where its slot appears and its name, so an
    // installer sees where a role sits before an output takes it.
    for (int role = 1; role <= 24; ++role) {
        // Each cell is 48 × 48 at the slot's position, e.g. role 1 at (570, 206) and role 24 at
        // (1050, 274).
        const QRect cell(lay::SlotPos(role), QSize(lay::kSlotSize, lay::kSlotSize));
        p.setPen(QPen(QColor(255, 255, 255, 28), 1, Qt::DashLine));
        p.setBrush(QColor(255, 255, 255, 6));
        // The half-pixel inset puts the 1-pixel pen on whole pixels, so the dashed outline stays
        // sharp.
        p.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        const QColor dim(0x6a, 0x74, 0x82);
        Text(p, QRect(cell.left() + 2, cell.top() + 6, cell.width() - 4, 17), Tr(cn, kPlaceEn[role], kPlaceCn[role]), dim,
             cn, 12, true, Qt::AlignHCenter | Qt::AlignVCenter);
        Text(p, QRect(cell.left() + 2, cell.top() + 24, cell.width() - 4, 17), Tr(cn, kKindEn[role], kKindCn[role]), dim,
             cn, 11, false, Qt::AlignHCenter | Qt::AlignVCenter);
    }
    // The delay-link switches' corner of the picture.
    const QRect links(lay::MapX(6) - 4, lay::kMapRowY[2], 3 * lay::kMapDx - 4, 2 * 30 + 4);
    // This box spans x 926 to 1102 and y 342 to 406, around the link switches LinkSwitchPos places
    // from MapX(6) on the bottom row.
    p.setPen(QPen(QColor(255, 255, 255, 28), 1, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(links).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}

} // namespace

bool IsOutputPageBackground(int id)
{
    switch (id) {
    case 914: case 915: case 784: case 785: case 287: case 286: case 901: case 902: case 758: case 759: return true;
    default: return false;
    }
}

void PaintOutputPageBackground(QPainter& p, const ArtEntry& e, const QSize& size)
{
    // The bitmap keeps its size; its artwork sits in the part the page shows.
    const int h = std::min(size.height(), lay::kHeight);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0, QColor(0x23, 0x29, 0x31));
    g.setColorAt(1, QColor(0x17, 0x1b, 0x21));
    // The whole bitmap is filled with the panel colour first. Only the top h rows then get the
    // gradient, so a bitmap taller than 413 shows plain panel below.
    p.fillRect(QRect(QPoint(0, 0), size), ArtColors::Panel());
    p.fillRect(QRect(0, 0, size.width(), h), g);
    const bool locked = IsLockedBackground(e.id);
    if (!locked) {
        p.setPen(QPen(ArtColors::Frame(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, size.width() - 5.0, h - 5.0), 6, 6);
    }
    PaintTitle(p, e, size.width());
    const bool cn = e.chinese;
    PaintEqCaptions(p, cn, locked ? 8 : 10); // the locked page hides bands 9 and 10
    // When the background reaches past the caption's right edge, at x 1276, it draws the caption
    // itself. Otherwise PaintOutputPageOverhang draws it over the narrower background.
    if (size.width() > lay::kSourceCaption.right())
        PaintRightColumn(p, cn);
    // With the data locked the page hides the role slots and delays.
    if (!locked)
        PaintSpeakerPicture(p, cn);
}

void PaintOutputPageOverhang(QPainter& p, bool chinese, int backgroundWidth)
{
    // This test is the complement of the one in PaintOutputPageBackground. Passing the same width
    // there and here draws the caption once.
    if (backgroundWidth <= lay::kSourceCaption.right())
        PaintRightColumn(p, chinese);
}

} // namespace resources
