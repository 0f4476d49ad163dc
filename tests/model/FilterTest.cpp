/*
 * Tests for CFilter, a single EQ band or crossover. They cover defaults, the online ramp of the
 * sent frequency toward its target, gain and bandwidth codes, and shelf and crossover type rules.
 * They also check dB responses on the kFreqPoints grid, marker geometry, labels, dragging and
 * serialization. The fixture saves and restores g_bOnline and g_bChinese and runs each test
 * offline in English, because filter behaviour depends on both. Helpers set the graph rectangle
 * first and then apply values without ramping.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <cmath>

#include "model/DataDefine.h"
#include "model/Filter.h"
#include "model/Globals.h"

namespace {

// On this 300 by 240 graph the geometry tests show the plot offset by 40 in x and 10 in y. The
// frequency axis runs from x 40 to 340, and 0 dB lies at y 130.
constexpr FilterRect kGraph{0, 0, 300, 240};

// Keeps g_bOnline and g_bChinese as each test found them.
class FilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_online = g_bOnline;
        m_chinese = g_bChinese;
        g_bOnline = 0;
        g_bChinese = 0;
    }
    void TearDown() override
    {
        g_bOnline = m_online;
        g_bChinese = m_chinese;
    }

    // SetFreq with false applies no ramp, so the sent frequency equals the target from the start.
    static void MakeBand(CFilter& f, int freq, int gainCode, int bwCode)
    {
        f.SetGraphRect(kGraph);
        f.SetFreq(freq, false);
        f.SetBwCode(bwCode);
        f.SetGainCode(gainCode);
    }
    // Turns a default band into an HPF or LPF, applying type, slope and frequency without ramping.
    static void MakeXover(CFilter& f, int type, int xoverType, int slope, int freq)
    {
        f.SetFilterType(type);
        f.SetCurveEdit(0);
        f.SetGraphRect(kGraph);
        f.SetXoverType(xoverType, false);
        f.SetSlope(slope, false);
        f.SetFreq(freq, false);
    }
    // The marker's centre, used as the grab point so BeginDrag starts on the marker.
    static FilterPoint Centre(const CFilter& f)
    {
        return {(f.m_rcMarker.left + f.m_rcMarker.right) / 2, (f.m_rcMarker.top + f.m_rcMarker.bottom) / 2};
    }
    // True only when every grid value is exactly 0 dB, the flat curve expected of off or inactive
    // filters.
    static bool AllZero(const CFilter& f)
    {
        for (int i = 0; i < kFreqPoints; ++i) {
            if (f.GetResponse()[i] != 0.0)
                return false;
        }
        return true;
    }

private:
    int m_online = 0;
    int m_chinese = 0;
};

// Keeps the last frequency and position the filter pushes to its linked slider.
struct RecordingSlider : LinkedSlider {
    int freq = -1;
    int pos = -1;
    void SetFreq(int hz) override { freq = hz; }
    void SetPos(int p) override { pos = p; }
};

TEST_F(FilterTest, NewFilterIsFlatPeakingBandAtOneKilohertz)
{
    CFilter f;
    // The new filter targets 1000 Hz but sends 20 Hz. Gain code 200 is 0 dB, so the band counts as
    // off, and GetSpare starts at -1.
    EXPECT_EQ(f.GetType(), CFilter::PEQ);
    EXPECT_EQ(f.GetFreq(), 1000);
    EXPECT_EQ(f.GetSendFreq(), 20);
    EXPECT_EQ(f.GetGainCode(), 200);
    EXPECT_EQ(f.GetBwCode(), 115);
    EXPECT_TRUE(f.IsOff());
    EXPECT_FALSE(f.IsDirty());
    EXPECT_EQ(f.GetSpare(), -1);
    EXPECT_TRUE(AllZero(f));
}

TEST_F(FilterTest, BandRampsSentFrequencyOneOctavePerSend)
{
    CFilter f;
    f.SetFreq(1000, false);
    g_bOnline = 1;
    // Two octaves up while online: the old 1000 Hz is still sent, and each StepSendFreq doubles
    // toward the target. The step after reaching 4000 clears dirty.
    f.SetFreq(4000, true);
    EXPECT_EQ(f.GetSendFreq(), 1000);
    EXPECT_TRUE(f.IsDirty());
    f.StepSendFreq(0);
    EXPECT_EQ(f.GetSendFreq(), 2000);
    EXPECT_TRUE(f.IsDirty());
    f.StepSendFreq(0);
    EXPECT_EQ(f.GetSendFreq(), 4000);
    EXPECT_TRUE(f.IsDirty());
    f.StepSendFreq(0);
    EXPECT_FALSE(f.IsDirty());

    // Within an octave the band goes straight there, up or down.
    f.SetFreq(7000, true);
    EXPECT_EQ(f.GetSendFreq(), 7000);
    f.SetFreq(3500, true);
    EXPECT_EQ(f.GetSendFreq(), 3500);
    // Down by more than an octave ramps too.
    f.SetFreq(1000, true);
    EXPECT_EQ(f.GetSendFreq(), 3500);
    f.StepSendFreq(0);
    EXPECT_EQ(f.GetSendFreq(), 1750);
    f.StepSendFreq(0);
    EXPECT_EQ(f.GetSendFreq(), 1000);
}

TEST_F(FilterTest, CrossoverRampsEveryDownwardMoveWhileOnline)
{
    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 3, 1000);
    g_bOnline = 1;
    // Any downward crossover move ramps: 1000 halves to 500, then the next step stops at the 300
    // target.
    hpf.SetFreq(300, true);
    EXPECT_EQ(hpf.GetSendFreq(), 1000);
    hpf.StepSendFreq(0);
    EXPECT_EQ(hpf.GetSendFreq(), 500);
    hpf.StepSendFreq(0);
    EXPECT_EQ(hpf.GetSendFreq(), 300);
    EXPECT_TRUE(hpf.IsDirty());
    hpf.StepSendFreq(0);
    EXPECT_FALSE(hpf.IsDirty());

    hpf.SetFreq(250, true); // a small step down still goes through the ramp
    EXPECT_EQ(hpf.GetSendFreq(), 300);
    hpf.StepSendFreq(0);
    EXPECT_EQ(hpf.GetSendFreq(), 250);
}

TEST_F(FilterTest, OfflineEditMovesTargetAndSentTogetherAndStaysClean)
{
    CFilter band, hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 3, 1000);
    // Offline, a ramping SetFreq moves the sent frequency along with the target, and no edit marks
    // the filter dirty.
    band.SetFreq(5000, true);
    hpf.SetFreq(100, true);
    EXPECT_EQ(band.GetSendFreq(), 5000);
    EXPECT_EQ(hpf.GetSendFreq(), 100);
    EXPECT_FALSE(band.IsDirty());
    EXPECT_FALSE(hpf.IsDirty());
    band.SetGainCode(260);
    EXPECT_FALSE(band.IsDirty());
}

TEST_F(FilterTest, ZeroSentFrequencyRampsFromTwentyHertz)
{
    CFilter f;
    f.SetFreq(0, false); // a row that held 0
    EXPECT_EQ(f.GetSendFreq(), 0);
    EXPECT_EQ(f.GetFreqText(), QStringLiteral("20Hz"));
    f.SetEqType(CFilter::HighShelf); // the 2000 Hz rule moves only the target
    EXPECT_EQ(f.GetFreq(), 2000);
    EXPECT_EQ(f.GetSendFreq(), 0);
    // Doubling from an effective 20 Hz overshoots on the last step (1280 to 2560), so it lands on
    // the 2000 target.
    const int expected[] = {40, 80, 160, 320, 640, 1280, 2000};
    for (int sent : expected) {
        f.StepSendFreq(0);
        EXPECT_EQ(f.GetSendFreq(), sent);
    }
    f.StepSendFreq(0);
    EXPECT_FALSE(f.IsDirty());
}

TEST_F(FilterTest, ZeroFrequencyDrawsAtTwentyHertz)
{
    CFilter band, hpf, lpf;
    // Zero frequencies are drawn and computed as 20 Hz. The band's 16-pixel marker is centred on
    // the left edge, the HPF is flat, and every value stays finite.
    MakeBand(band, 0, 260, 95);
    MakeXover(hpf, CFilter::HPF, CFilter::ButterW, 3, 0);
    MakeXover(lpf, CFilter::LPF, CFilter::ButterW, 3, 0);
    EXPECT_EQ(band.m_rcMarker.left, CFilter::kGraphLeft - 8);    // drawn at the left edge
    EXPECT_TRUE(AllZero(hpf));                                    // an HPF at 20 Hz is flat
    EXPECT_NEAR(band.GetResponse()[0], 6.0, 0.1);                // peak on the first grid point
    for (int i = 0; i < kFreqPoints; ++i) {
        ASSERT_TRUE(std::isfinite(lpf.GetResponse()[i]));
        ASSERT_TRUE(std::isfinite(band.GetResponse()[i]));
    }
    EXPECT_EQ(lpf.GetPointLabel(), QStringLiteral("20Hz "));
    EXPECT_EQ(lpf.GetSendFreq(), 0);
}

TEST_F(FilterTest, GainCodeAndBandOff)
{
    CFilter f;
    MakeBand(f, 1000, 200, 95);
    EXPECT_TRUE(f.IsOff());
    EXPECT_EQ(f.GetGainText(), QStringLiteral("0.0dB"));

    f.SetBandOff(1); // nothing to switch off at 0 dB
    EXPECT_EQ(f.GetGainCode(), 200);
    EXPECT_TRUE(AllZero(f));

    // Gain codes are tenths of a dB around 200: 260 is +6.0 dB, 0 is -20.0 dB and 400 is +20 dB.
    f.SetGainCode(260);
    EXPECT_EQ(f.GetGainCode(), 260);
    EXPECT_EQ(f.GetGainText(), QStringLiteral("6.0dB"));
    // Switching off forces code 200 and a flat curve but keeps GetGain at 6.0, which SetBandOff(0)
    // restores as code 260.
    f.SetBandOff(1);
    EXPECT_TRUE(f.IsOff());
    EXPECT_EQ(f.GetGainCode(), 200);
    EXPECT_TRUE(AllZero(f));
    EXPECT_DOUBLE_EQ(f.GetGain(), 6.0); // kept for switching back on
    f.SetBandOff(0);
    EXPECT_EQ(f.GetGainCode(), 260);
    // Index 136 is the grid point where a 1 kHz band reaches its full gain.
    EXPECT_NEAR(f.GetResponse()[136], 6.0, 1e-6);

    f.SetGainCode(0);
    EXPECT_EQ(f.GetGainText(), QStringLiteral("-20.0dB"));
    EXPECT_EQ(f.GetGainCode(), 0);
    f.SetGainCode(400);
    EXPECT_EQ(f.GetGainCode(), 400);
}

// A band row no page shows may hold any gain: what is read is written back.
TEST_F(FilterTest, GainCodesOutsideTheControlsRangeReadBackUnchanged)
{
    CFilter f;
    MakeBand(f, 1000, 200, 95);
    // Codes below 0 and above 400 are kept as given rather than clamped.
    for (int code : {-400, -399, -1, 401, 1000}) {
        f.SetGainCode(code);
        EXPECT_EQ(f.GetGainCode(), code);
    }
}

TEST_F(FilterTest, BypassRestoresPreviousState)
{
    CFilter f;
    MakeBand(f, 1000, 260, 95);
    // Bypass flattens the curve without marking dirty, and Bypass(0) brings back the +6 dB
    // response.
    f.Bypass(1);
    EXPECT_TRUE(f.IsOff());
    EXPECT_TRUE(AllZero(f));
    EXPECT_FALSE(f.IsDirty());
    f.Bypass(0);
    EXPECT_FALSE(f.IsOff());
    EXPECT_NEAR(f.GetResponse()[136], 6.0, 1e-6);
}

TEST_F(FilterTest, FirstOrderBesselBecomesButterworth)
{
    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::Bessel, 3, 1000);
    hpf.SetSlope(0, false);
    EXPECT_EQ(hpf.GetXoverType(), CFilter::ButterW);

    CFilter band; // the rule is the crossovers' only
    band.SetXoverType(CFilter::Bessel, false);
    band.SetSlope(0, false);
    EXPECT_EQ(band.GetXoverType(), CFilter::Bessel);
}

TEST_F(FilterTest, ShelfTypesKeepTheirSideOfTwoKilohertz)
{
    CFilter f;
    MakeBand(f, 5000, 260, 95);
    // A low shelf pulls the 5000 Hz target down to 2000. Type code 4, a high shelf with slope 1,
    // pushes 500 Hz up to 2000. Code 7 is ignored and code 1 stays.
    f.SetEqType(1);
    EXPECT_EQ(f.GetFreq(), 2000);
    f.SetFreq(500, false);
    f.SetEqTypeCode(4);
    EXPECT_EQ(f.GetType(), CFilter::HighShelf);
    EXPECT_EQ(f.GetSlope(), 1);
    EXPECT_EQ(f.GetFreq(), 2000);
    EXPECT_EQ(f.GetEqTypeCode(), 4);
    f.SetEqTypeCode(1);
    EXPECT_EQ(f.GetEqTypeCode(), 1);
    f.SetEqTypeCode(7); // not a type code
    EXPECT_EQ(f.GetEqTypeCode(), 1);
}

TEST_F(FilterTest, PeakingBandPeaksOnNearestGridPoint)
{
    CFilter f, g;
    // 1010 Hz falls on the same grid point as 1000 Hz, so the two curves are identical and nothing
    // exceeds the peak.
    MakeBand(f, 1000, 260, 95);
    MakeBand(g, 1010, 260, 95);
    const double* r = f.GetResponse();
    EXPECT_NEAR(r[136], 6.0, 1e-6);
    for (int i = 0; i < kFreqPoints; ++i) {
        EXPECT_LE(r[i], r[136]);
        EXPECT_DOUBLE_EQ(g.GetResponse()[i], r[i]);
    }
}

// dB at grid points, from an independent evaluation of each filter's
// sections at the grid angles.
TEST_F(FilterTest, ResponsesMatchReferenceCurves)
{
    // type 0 to 4 is PEQ, low shelf, high shelf, HPF, LPF; xoverType 0 to 2 is Link_Ril, Bessel,
    // Butter_W. Slope codes go up 6 dB per step from 6 dB/Oct at 0. index lists up to five grid
    // points, ended by -1.
    struct Case {
        const char* name;
        int type, xoverType, slope, freq, gainCode, bwCode;
        int index[5];
        double dB[5];
    };
    const Case cases[] = {
        {"PEQ 1 kHz +6 dB 1 oct", 0, 0, 0, 1000, 260, 95, {112, 130, 136, 142, 160},
         {1.135768, 4.785296, 6.0, 4.776109, 1.133361}},
        {"PEQ 250 Hz -4.5 dB 0.5 oct", 0, 0, 0, 250, 155, 45, {64, 88, 100, 112, -1},
         {-0.239055, -4.5, -0.892353, -0.239018}},
        {"low shelf 12 dB/Oct 100 Hz +6", 1, 0, 1, 100, 260, 95, {16, 64, 72, 73, 88},
         {6.06867, 3.135138, 1.495219, 1.350429, 0.050298}},
        {"low shelf 6 dB/Oct 100 Hz +6", 1, 0, 0, 100, 260, 95, {16, 64, 88, 96, 112},
         {5.84578, 4.273786, 2.365309, 1.763938, 0.868134}},
        {"high shelf 6 dB/Oct 5 kHz -6", 2, 0, 0, 5000, 140, 95, {136, 184, 192, 232, -1},
         {-1.013876, -4.500455, -4.941046, -5.894119}},
        {"high shelf 12 dB/Oct 5 kHz -6", 2, 0, 1, 5000, 140, 95, {136, 184, 192, 232, -1},
         {0.073294, -3.296783, -4.784988, -6.058238}},
        {"HPF Link_Ril 6", 3, 0, 0, 1000, 0, 0, {112, 136, 160, -1, -1}, {-6.991562, -3.0103, -0.967239}},
        {"HPF Link_Ril 12", 3, 0, 1, 1000, 0, 0, {112, 136, 160, -1, -1}, {-13.983123, -6.0206, -1.934478}},
        {"HPF Link_Ril 18", 3, 0, 2, 1000, 0, 0, {112, 136, 160, -1, -1}, {-19.283784, -5.985134, -1.212812}},
        {"HPF Link_Ril 24", 3, 0, 3, 1000, 0, 0, {112, 136, 160, -1, -1}, {-24.584446, -5.949667, -0.491147}},
        {"HPF Link_Ril 48", 3, 0, 7, 1000, 0, 0, {112, 136, 160, -1, -1}, {-48.151568, -5.620059, 0.031897}},
        {"HPF Bessel 12", 3, 1, 1, 1000, 0, 0, {112, 136, 160, -1, -1}, {-8.540674, -1.38661, -0.092447}},
        {"HPF Bessel 18", 3, 1, 2, 1000, 0, 0, {112, 136, 160, -1, -1}, {-12.288448, -2.833099, -0.520995}},
        {"HPF Bessel 24", 3, 1, 3, 1000, 0, 0, {112, 136, 160, -1, -1}, {-13.756033, -2.840216, -0.613715}},
        {"HPF Bessel 48", 3, 1, 7, 1000, 0, 0, {112, 136, 160, -1, -1}, {-19.448627, -3.026106, -0.668815}},
        {"HPF Butter_W 6", 3, 2, 0, 1000, 0, 0, {112, 136, 160, -1, -1}, {-4.749147, -1.749123, -0.506572}},
        {"HPF Butter_W 12", 3, 2, 1, 1000, 0, 0, {112, 136, 160, -1, -1}, {-12.292223, -2.974834, -0.245573}},
        {"HPF Butter_W 18", 3, 2, 2, 1000, 0, 0, {112, 136, 160, -1, -1}, {-18.136007, -3.010301, -0.066905}},
        {"HPF Butter_W 48", 3, 2, 7, 1000, 0, 0, {112, 136, 160, -1, -1}, {-48.192558, -3.035924, -0.009132}},
        {"LPF Link_Ril 6", 4, 0, 0, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.968635, -3.0103, -6.997152}},
        {"LPF Link_Ril 24", 4, 0, 3, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.492739, -5.949665, -24.610798}},
        {"LPF Link_Ril 48", 4, 0, 7, 1000, 0, 0, {112, 136, 160, -1, -1}, {0.031845, -5.620055, -48.207407}},
        {"LPF Bessel 12", 4, 1, 1, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.712705, -3.011287, -9.83176}},
        {"LPF Bessel 18", 4, 1, 2, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.689194, -3.011886, -12.025898}},
        {"LPF Bessel 24", 4, 1, 3, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.678139, -2.961604, -13.450219}},
        {"LPF Bessel 48", 4, 1, 7, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.736707, -3.012297, -13.721287}},
        {"LPF Butter_W 12", 4, 2, 1, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.246369, -2.974832, -12.305399}},
        {"LPF Butter_W 24", 4, 2, 3, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.023785, -3.006698, -24.143326}},
        {"LPF Butter_W 48", 4, 2, 7, 1000, 0, 0, {112, 136, 160, -1, -1}, {-0.009145, -3.03592, -48.248435}},
    };
    for (const Case& c : cases) {
        CFilter f;
        if (c.type >= CFilter::HPF) {
            MakeXover(f, c.type, c.xoverType, c.slope, c.freq);
        } else {
            MakeBand(f, c.freq, c.gainCode, c.bwCode);
            // Shelf codes pack type and slope: low shelf is 1 + slope and high shelf 3 + slope, so
            // slope 1 gives codes 2 and 4.
            if (c.type != CFilter::PEQ)
                f.SetEqTypeCode(c.type == CFilter::LowShelf ? 1 + c.slope : 3 + c.slope);
        }
        // The 2e-6 tolerance covers the six-decimal rounding of the reference values.
        for (int k = 0; k < 5 && c.index[k] >= 0; ++k)
            EXPECT_NEAR(f.GetResponse()[c.index[k]], c.dB[k], 2e-6) << c.name << " at " << g_dFreqTable[c.index[k]];
    }
}

TEST_F(FilterTest, CrossoversDrawFlatWhenOffOrAtTheEdge)
{
    for (int xoverType : {0, 1, 2}) {
        CFilter hpf20, hpfOff, lpf20k, lpfOff;
        // For every crossover kind, slope kSlopeOff or a frequency on the band's edge (HPF at 20
        // Hz, LPF at 20 kHz) draws flat.
        MakeXover(hpf20, CFilter::HPF, xoverType, 3, 20);
        MakeXover(hpfOff, CFilter::HPF, xoverType, CFilter::kSlopeOff, 1000);
        MakeXover(lpf20k, CFilter::LPF, xoverType, 3, 20000);
        MakeXover(lpfOff, CFilter::LPF, xoverType, CFilter::kSlopeOff, 1000);
        EXPECT_TRUE(AllZero(hpf20)) << xoverType;
        EXPECT_TRUE(AllZero(hpfOff)) << xoverType;
        EXPECT_TRUE(AllZero(lpf20k)) << xoverType;
        EXPECT_TRUE(AllZero(lpfOff)) << xoverType;
    }
}

TEST_F(FilterTest, CrossoverIgnoresBypassAndForeignCodesDrawFlat)
{
    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 3, 1000);
    // Bypass does not flatten a crossover: the 24 dB Link_Ril HPF still reads its reference
    // -5.949667 dB at index 136.
    hpf.Bypass(1);
    hpf.SetSlope(3, false);
    EXPECT_NEAR(hpf.GetResponse()[136], -5.949667, 2e-6);

    // Codes outside the device's tables, as a corrupt row may carry them.
    CFilter badSlope, badType, badShelf;
    MakeXover(badSlope, CFilter::LPF, CFilter::LinkRil, 200, 1000);
    MakeXover(badType, CFilter::HPF, 9, 3, 1000);
    MakeBand(badShelf, 100, 260, 95);
    // Low shelf code 1 given slope 7 has no shelf curve, so it draws flat and shows no slope text.
    badShelf.SetEqTypeCode(1);
    badShelf.SetSlope(7, false);
    EXPECT_TRUE(AllZero(badSlope));
    EXPECT_TRUE(AllZero(badType));
    EXPECT_TRUE(AllZero(badShelf));
    EXPECT_TRUE(badShelf.GetShelfSlopeText().isEmpty());
}

TEST_F(FilterTest, LinkRilFirstOrderFallsSixDecibelsPerOctave)
{
    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 0, 2000);
    const double* r = hpf.GetResponse();
    // Indexes 16 and 40 are an octave apart and far below the 2000 Hz corner, where a first-order
    // slope has settled.
    EXPECT_NEAR(r[16] - r[40], -6.0, 0.05); // 31.3 Hz against 62.5 Hz
}

TEST_F(FilterTest, BesselLowPassSharesTwelveDecibelCurveForCodesZeroAndOne)
{
    CFilter a, b;
    MakeXover(a, CFilter::LPF, CFilter::Bessel, 1, 1500);
    MakeXover(b, CFilter::LPF, CFilter::Bessel, 1, 1500);
    b.SetXoverType(CFilter::Bessel, false);
    // b ends as Bessel with slope 0, yet matches a's slope 1 point for point, so codes 0 and 1
    // draw one 12 dB Bessel curve.
    b.SetSlope(0, false); // the slope turns the type into Butter_W
    b.SetXoverType(CFilter::Bessel, false);
    for (int i = 0; i < kFreqPoints; ++i)
        EXPECT_DOUBLE_EQ(a.GetResponse()[i], b.GetResponse()[i]);
}

TEST_F(FilterTest, GeometryOfBandAndCrossoverMarkers)
{
    CFilter band;
    MakeBand(band, 1000, 200, 115);
    // At 1000 Hz and 0 dB the 16-pixel marker is centred at (209, 130), with bandwidth handles 28
    // pixels either side at code 115. The polygon runs flat at y 130 from x 40 to 340.
    EXPECT_EQ(band.m_rcMarker, (FilterRect{201, 122, 217, 138}));
    EXPECT_EQ(band.m_rcLabel, (FilterRect{121, 147, 297, 163}));
    EXPECT_EQ(band.m_rcRightHandle, (FilterRect{233, 136, 241, 144}));
    EXPECT_EQ(band.m_rcLeftHandle, (FilterRect{177, 136, 185, 144}));
    EXPECT_EQ(band.m_ptPolygon[0], (FilterPoint{40, 130}));
    EXPECT_EQ(band.m_ptPolygon[CFilter::kPolygonPoints - 1], (FilterPoint{340, 130}));
    EXPECT_EQ(band.m_ptPolygon[137], (FilterPoint{209, 130}));

    band.SetGainCode(260); // the polygon follows the response
    // Six decibels lift the point 60 pixels, 10 pixels per dB.
    EXPECT_EQ(band.m_ptPolygon[137].y, 70);

    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 3, 100);
    EXPECT_EQ(hpf.m_rcMarker, (FilterRect{101, 200, 117, 216}));
    EXPECT_EQ(hpf.m_rcLabel, (FilterRect{101, 185, 167, 241}));
}

TEST_F(FilterTest, Labels)
{
    CFilter peq;
    MakeBand(peq, 1000, 200, 95);
    // Bandwidth code 95 is one octave, shown as Q 1.414; code 0, a twentieth of an octave, gives Q
    // 28.85.
    EXPECT_EQ(peq.GetPointLabel(), QStringLiteral("1000Hz 1.414Q 0.0dB"));
    EXPECT_EQ(peq.m_strLabel, QStringLiteral("1000Hz 1.414Q 0.0dB"));
    peq.SetBwCode(0);
    EXPECT_EQ(peq.GetQText(), QStringLiteral("28.85"));
    peq.SetGainCode(165);
    peq.SetGeqMode(1);
    // GEQ mode labels by gain alone: code 165 is -3.5 dB.
    EXPECT_EQ(peq.GetPointLabel(), QStringLiteral("-3.5dB"));

    CFilter shelf;
    MakeBand(shelf, 100, 230, 95);
    shelf.SetEqTypeCode(2);
    EXPECT_EQ(shelf.GetPointLabel(), QStringLiteral("Lo 100Hz 12dB/Oct 3.0dB"));
    EXPECT_EQ(shelf.GetEqTypeText(), QStringLiteral("Lo_Shf"));

    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, CFilter::kSlopeOff, 1000);
    EXPECT_EQ(hpf.GetPointLabel(), QStringLiteral("OFF"));
    EXPECT_EQ(hpf.GetXoverSlopeText(), QStringLiteral("OFF"));
    g_bChinese = 1;
    // The language is read at each call, so switching g_bChinese changes the next label.
    EXPECT_EQ(hpf.GetPointLabel(), QStringLiteral("关闭"));
    EXPECT_EQ(hpf.GetXoverTypeText(), QStringLiteral("宁克"));
    g_bChinese = 0;
    hpf.SetSlope(7, false);
    EXPECT_EQ(hpf.GetPointLabel(), QStringLiteral("1000Hz "));
    EXPECT_EQ(hpf.GetXoverSlopeText(), QStringLiteral("48dB/Oct"));
    // Slope 0 has no text in the default slope set, while set 1 names slope 2 as 24 dB/Oct and has
    // no text for slope 3.
    hpf.SetSlope(0, false);
    EXPECT_TRUE(hpf.GetXoverSlopeText().isEmpty());
    hpf.SetSlopeSet(1);
    hpf.SetSlope(2, false);
    EXPECT_EQ(hpf.GetXoverSlopeText(), QStringLiteral("24dB/Oct"));
    hpf.SetSlope(3, false);
    EXPECT_TRUE(hpf.GetXoverSlopeText().isEmpty());

    // A bandwidth code from a corrupt row still shows a Q.
    peq.SetBwCode(60000);
    EXPECT_EQ(peq.GetQText(), QStringLiteral("0.404"));
    EXPECT_EQ(peq.GetBwText(), QStringLiteral("600.05Oct"));
}

TEST_F(FilterTest, DraggingBandSetsFrequencyGainAndSlider)
{
    CFilter band;
    RecordingSlider slider;
    MakeBand(band, 1000, 200, 95);
    band.SetLinkedSlider(&slider);
    band.BeginDrag(Centre(band));
    g_bOnline = 1;
    // x 200 is 2000 Hz; y 60 is +6 dB on a 240-pixel plot.
    EXPECT_EQ(band.DragPoint({200 + 40, 60 + 10}), 1);
    EXPECT_EQ(band.GetFreq(), 2000);
    EXPECT_EQ(band.GetGainCode(), 260);
    EXPECT_EQ(slider.pos, 260);
    EXPECT_TRUE(band.IsDirty());
    // Dragging to the same point again changes nothing and returns 0.
    EXPECT_EQ(band.DragPoint({200 + 40, 60 + 10}), 0);
    // Back to the centre line gives 0 dB again.
    band.DragPoint({200 + 40, 120 + 10});
    EXPECT_EQ(band.GetGainCode(), 200);
    EXPECT_TRUE(band.IsOff());

    // The gain stops at +-12 dB, and in GEQ mode the frequency stays.
    band.SetGeqMode(1);
    // A point far above the plot clamps at +12 dB, code 320, and GEQ mode ignores x.
    band.DragPoint({10 + 40, -50});
    EXPECT_EQ(band.GetFreq(), 2000);
    EXPECT_EQ(band.GetGainCode(), 320);
}

TEST_F(FilterTest, DraggedLowShelfStopsAtTwoKilohertz)
{
    CFilter shelf;
    MakeBand(shelf, 100, 260, 95);
    shelf.SetEqTypeCode(1);
    shelf.BeginDrag(Centre(shelf));
    shelf.DragPoint({240 + 40, 60 + 10}); // 5023 Hz
    EXPECT_EQ(shelf.GetFreq(), 2000);
}

TEST_F(FilterTest, DraggingBandwidthHandle)
{
    CFilter band;
    MakeBand(band, 1000, 260, 95);
    EXPECT_EQ(band.DragBandwidth(300), 1); // no handle held: nothing changes
    EXPECT_EQ(band.GetBwCode(), 95);
    band.m_bDragRightHandle = 1;
    band.DragBandwidth(40 + 200); // 2000 Hz: two octaves wide
    // Bandwidth codes are (code + 5) / 100 octaves, so 195 is two and 295 three; the left handle
    // past the centre gives code 0.
    EXPECT_EQ(band.GetBwCode(), 195);
    band.DragBandwidth(40 + 300); // capped at three octaves
    EXPECT_EQ(band.GetBwCode(), 295);
    band.m_bDragRightHandle = 0;
    band.m_bDragLeftHandle = 1;
    band.DragBandwidth(40 + 200); // past the centre: the narrowest band
    EXPECT_EQ(band.GetBwCode(), 0);
}

TEST_F(FilterTest, DraggingCrossovers)
{
    CFilter hpf, lpf;
    RecordingSlider slider;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 3, 1000);
    MakeXover(lpf, CFilter::LPF, CFilter::LinkRil, 3, 5000);
    hpf.SetLinkedSlider(&slider);

    hpf.BeginDrag(Centre(hpf));
    // x 30 lies left of the plot's x 40, so the HPF snaps to 20 Hz, tells the slider, and draws
    // flat.
    EXPECT_EQ(hpf.DragXover({30, 200}, lpf.GetFreq()), 1); // left of the plot
    EXPECT_EQ(hpf.GetFreq(), 20);
    EXPECT_EQ(slider.freq, 20);
    EXPECT_TRUE(AllZero(hpf));

    hpf.BeginDrag(Centre(hpf));
    EXPECT_EQ(hpf.DragXover({40 + 270, 200}, lpf.GetFreq()), 1); // 10023 Hz, past the LPF
    // The HPF stops at the LPF's 5000 Hz.
    EXPECT_EQ(hpf.GetFreq(), 5000);
    EXPECT_EQ(hpf.DragXover({40 + 270, 200}, lpf.GetFreq()), 1);
    EXPECT_EQ(hpf.DragXover({40 + 200, 200}, lpf.GetFreq()), 1); // 2000 Hz
    EXPECT_EQ(hpf.DragXover({40 + 200, 200}, lpf.GetFreq()), 0); // no move, no change
    EXPECT_EQ(hpf.GetFreq(), 2000);

    lpf.BeginDrag(Centre(lpf));
    // The LPF cannot go below the 1000 Hz passed in, but reaching the right edge sets 20 kHz,
    // which draws flat.
    EXPECT_EQ(lpf.DragXover({40 + 100, 200}, 1000), 1); // 200 Hz, below the HPF
    EXPECT_EQ(lpf.GetFreq(), 1000);
    lpf.BeginDrag(Centre(lpf));
    EXPECT_EQ(lpf.DragXover({40 + 320, 200}, 1000), 1); // onto 20 kHz
    EXPECT_EQ(lpf.GetFreq(), 20000);
    EXPECT_TRUE(AllZero(lpf));

    CFilter band;
    // Each drag method returns 0 for the wrong kind of filter.
    EXPECT_EQ(band.DragXover({100, 100}, 1000), 0);
    EXPECT_EQ(hpf.DragPoint({100, 100}), 0);
}

TEST_F(FilterTest, DragKindElevenKeepsHighPassInItsRange)
{
    CFilter hpf;
    MakeXover(hpf, CFilter::HPF, CFilter::LinkRil, 3, 2000);
    // Under drag kind 11 the right edge jumps to 20 kHz despite the 5000 Hz LPF. A point short of
    // it still stops at 5000, and the low end stops at 1 kHz.
    hpf.SetDragKind(11);
    hpf.BeginDrag(Centre(hpf));
    hpf.DragXover({40 + 300, 200}, 5000); // the pointer reaches 20 kHz
    EXPECT_EQ(hpf.GetFreq(), 20000);
    hpf.BeginDrag(Centre(hpf));
    hpf.DragXover({40 + 270, 200}, 5000);
    EXPECT_EQ(hpf.GetFreq(), 5000);
    hpf.BeginDrag(Centre(hpf));
    hpf.DragXover({20, 200}, 5000); // no left-edge rule; the range starts at 1 kHz
    EXPECT_EQ(hpf.GetFreq(), 1000);
}

TEST_F(FilterTest, CopyFromTakesTargetAsSentFrequency)
{
    CFilter src, dst;
    MakeBand(src, 1000, 260, 95);
    g_bOnline = 1;
    src.SetFreq(8000, true); // still ramping
    dst.SetGraphRect(kGraph);
    // The copy takes the source's 8000 Hz target as both target and sent frequency, dropping the
    // pending ramp, and is clean.
    dst.CopyFrom(src);
    EXPECT_EQ(dst.GetFreq(), 8000);
    EXPECT_EQ(dst.GetSendFreq(), 8000);
    EXPECT_EQ(dst.GetGainCode(), 260);
    EXPECT_EQ(dst.GetBwCode(), 95);
    EXPECT_FALSE(dst.IsDirty());
    EXPECT_DOUBLE_EQ(dst.GetResponse()[184], src.GetResponse()[184]);
}

TEST_F(FilterTest, ResetBandKeepsDirtyFlag)
{
    CFilter f;
    MakeBand(f, 3000, 300, 10);
    f.SetEqTypeCode(3);
    f.SetDirty(1);
    // Gives a flat PEQ at 500 Hz, sent at once, with bandwidth code 112; the dirty flag set
    // beforehand survives.
    f.ResetBand(500);
    EXPECT_EQ(f.GetType(), CFilter::PEQ);
    EXPECT_EQ(f.GetFreq(), 500);
    EXPECT_EQ(f.GetSendFreq(), 500);
    EXPECT_EQ(f.GetBwCode(), 112);
    EXPECT_TRUE(f.IsOff());
    EXPECT_TRUE(f.IsDirty());
    EXPECT_TRUE(AllZero(f));
}

TEST_F(FilterTest, SerializeRoundTripAndShortRead)
{
    CFilter src;
    MakeBand(src, 440, 230, 50);
    src.SetIndex(7);
    src.SetEqTypeCode(4);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(src.Serialize(out, true));
    }
    // Eight 4-byte fields and two 8-byte fields, 48 bytes, with the type (2, a high shelf) first.
    EXPECT_EQ(bytes.size(), 8 * 4 + 2 * 8);
    EXPECT_EQ(bytes.left(4), QByteArray("\x02\0\0\0", 4)); // little-endian type

    CFilter dst;
    dst.SetGraphRect(kGraph);
    QDataStream in(bytes);
    ASSERT_TRUE(dst.Serialize(in, false));
    EXPECT_EQ(dst.GetType(), CFilter::HighShelf);
    // Type code 4 had already moved the source's 440 Hz target up to 2000 Hz before saving.
    EXPECT_EQ(dst.GetFreq(), 2000);
    EXPECT_EQ(dst.GetGainCode(), 230);
    EXPECT_EQ(dst.GetBwCode(), 50);
    EXPECT_EQ(dst.GetIndex(), 7);
    EXPECT_DOUBLE_EQ(dst.GetResponse()[200], src.GetResponse()[200]);

    CFilter kept;
    // Twenty bytes end mid-record. Serialize returns false, and even the type at the start is not
    // applied, so the filter keeps its defaults.
    QDataStream shortIn(bytes.left(20));
    EXPECT_FALSE(kept.Serialize(shortIn, false));
    EXPECT_EQ(kept.GetFreq(), 1000);
    EXPECT_EQ(kept.GetType(), CFilter::PEQ);
}

} // namespace
