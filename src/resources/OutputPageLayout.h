#pragma once
// Where the output page's controls and the static artwork of its backgrounds
// sit. The page is shown in the main window's page area (1280 x 413), so
// everything a user sees or uses lies inside that rectangle. The page and its
// background painter read the same numbers so the captions and frames stay
// next to the controls they describe.
#include <QPoint>
#include <QRect>

namespace resources::outpage {

constexpr int kWidth = 1280;
constexpr int kHeight = 413;

constexpr QRect kTitleBar(3, 3, 1066, 22);
constexpr QRect kGraph(8, 30, 696, 140);

// Ten band columns under the graph: label, frequency, bandwidth, gain, fader, off switch.
constexpr int kBandX0 = 8;
constexpr int kBandDx = 55;
constexpr int kBandEditW = 52;
constexpr int kBandEditH = 20;
constexpr int kLabelY = 172, kLabelH = 19;
constexpr int kFreqY = 192;
constexpr int kBwY = 214;
constexpr int kGainY = 236;
constexpr int kFaderDx = 15, kFaderW = 22;
constexpr int kFaderY = 260, kFaderH = 126;
constexpr int kOffY = 390, kOffW = 20, kOffH = 20;
// GEQ: the frequency and bandwidth rows are hidden; the legend takes the
// frequency row, the gains the bandwidth row and the faders grow into the rest.
constexpr int kGeqGainY = kBwY;
constexpr int kGeqFaderY = 238, kGeqFaderH = 148;
constexpr QRect kGeqLegend(222, kFreqY, 120, 20);
constexpr int BandX(int i) { return kBandX0 + i * kBandDx; }
constexpr int kBandsRight = kBandX0 + 9 * kBandDx + kBandEditW;

// Crossovers, band kinds and the equaliser commands, right of the graph.
constexpr int kCaptionX = 714, kCaptionW = 44;
constexpr int kXoverY[2] = {32, 56}; // high-pass, low-pass
constexpr int kXoverEditX = 758, kXoverEditW = 70;
constexpr int kXoverTypeX = 834, kXoverSlopeX = 936, kXoverListW = 96;
constexpr int kShelfY[2] = {86, 110}; // band 1, band 10
constexpr int kShelfPeakX = 760, kShelfKindX = 804, kShelfKindW = 40, kShelfKindH = 18;
constexpr int kShelfSlopeX = 848, kShelfSlopeW = 60;
constexpr int kCommandY = 140, kCommandW = 96, kCommandH = 26;
constexpr int kCommandX[3] = {714, 816, 918}; // mode, all-bypass, reset
constexpr int kXoverDividerY = 81;

// Right column, beside the curve-overlay selector at (1075, 15).
constexpr QRect kPolarityPicture(1132, 6, 122, 111);
constexpr QRect kPolarityButton(1163, 121, 60, 22);
constexpr QRect kSourceCaption(1110, 149, 166, 16);
constexpr QRect kSource(1128, 167, 131, 26);
constexpr QRect kLevelPage(1145, 201, 96, 26);
constexpr QRect MapButton(int i) { return QRect(1112 + (i % 2) * 70, 244 + (i / 2) * 30, 62, 26); }
constexpr QRect kLinkPicture(1194, 310, 26, 13);

// Speaker-position picture: three rows of cells, each a role slot with its
// delay edit under it; the delay-link switches fill the last three cells of
// the bottom row.
constexpr QRect kMapHeading(560, 176, 510, 22);
constexpr int kMapRuleY = 200;
constexpr int kMapX0 = 570, kMapDx = 60;
constexpr int kMapRowY[3] = {206, 274, 342};
constexpr int kSlotSize = 48;
constexpr int kDelayDx = -5, kDelayDy = 50, kDelayW = 59, kDelayH = 16;
constexpr int MapX(int column) { return kMapX0 + column * kMapDx; }
constexpr QPoint LinkSwitchPos(int i) { return QPoint(MapX(6) + (i % 6) * 30, kMapRowY[2] + 4 + (i / 6) * 30); }

struct MapCell {
    int column, row;
};
// The cell of each role code 1..24 (entry 0 unused): front left and centre
// on the first row, front right and the subwoofers on the second, the rear
// pairs on the third.
constexpr MapCell kRoleCell[25] = {
    {0, 0},
    {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0},
    {0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1},
    {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2}, {5, 2},
    {6, 0}, {7, 0}, {8, 0},
    {6, 1}, {7, 1}, {8, 1},
};
constexpr QPoint SlotPos(int role) { return QPoint(MapX(kRoleCell[role].column), kMapRowY[kRoleCell[role].row]); }

} // namespace resources::outpage
