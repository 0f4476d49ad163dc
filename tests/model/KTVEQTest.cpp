/*
 * Exercises CKTVEQ, the filter list behind each equaliser. The Build methods lay out a run of
 * bands followed by a high-pass and a low-pass. Band and crossover records convert to and from
 * 8-byte little-endian rows, and a record can carry either the frequency being sent during a ramp
 * or the target the page shows. Curves sum each filter's response into screen points once SetRect
 * has given them a graph. Lists of different shapes copy only what they share, and whole lists
 * serialize through QDataStream.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>
#include <cmath>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTVEQ.h"

namespace {

// On this 300 by 240 graph a flat curve lies at y 130. The curve points add offsets of 40 to x and
// 10 to y.
constexpr FilterRect kGraph{0, 0, 300, 240};

class KTVEQTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the value the run had, so TearDown can restore it whatever a test set.
        m_online = g_bOnline;
        g_bOnline = 0;
    }
    void TearDown() override { g_bOnline = m_online; }

    // GetSize counts the crossovers as well as the bands, so the check covers the whole list.
    static bool AnyDirty(const CKTVEQ& eq)
    {
        for (int i = 0; i < eq.GetSize(); ++i) {
            if (eq.GetAt(i)->IsDirty())
                return true;
        }
        return false;
    }

private:
    int m_online = 0;
};

TEST_F(KTVEQTest, OutputEqualiserShape)
{
    CKTVEQ eq;
    // The first argument is the last band index and the second is the crossover index. Here 30
    // gives 31 bands and 33 filters, and both crossovers report index 32. The high-pass takes 9 as
    // its drag kind.
    eq.BuildOutputEQ(30, 32, 9, 20, 20000);
    // ASSERT stops the test before the indexed checks below can read past a list of the wrong
    // size.
    ASSERT_EQ(eq.GetSize(), 33);
    EXPECT_EQ(eq.GetBandCount(), 31);
    for (int i = 0; i < 31; ++i) {
        const CFilter* band = eq.GetAt(i);
        EXPECT_EQ(band->GetType(), CFilter::PEQ);
        EXPECT_EQ(band->GetFreq(), g_nOutBandFreq[i]);
        EXPECT_EQ(band->GetSendFreq(), g_nOutBandFreq[i]);
        EXPECT_EQ(band->GetIndex(), i);
        EXPECT_TRUE(band->IsOff());
        EXPECT_EQ(band->GetCurveEdit(), 1);
    }
    EXPECT_EQ(eq.GetAt(10)->GetFreq(), 200);
    const CFilter* hpf = eq.GetHPF();
    const CFilter* lpf = eq.GetLPF();
    EXPECT_EQ(hpf->GetType(), CFilter::HPF);
    EXPECT_EQ(lpf->GetType(), CFilter::LPF);
    EXPECT_EQ(hpf->GetFreq(), 20);
    EXPECT_EQ(lpf->GetFreq(), 20000);
    EXPECT_EQ(hpf->GetXoverType(), CFilter::LinkRil);
    EXPECT_EQ(hpf->GetSlope(), 0);
    EXPECT_EQ(hpf->GetSlopeSet(), 0);
    EXPECT_EQ(hpf->GetDragKind(), 9);
    EXPECT_EQ(lpf->GetDragKind(), 12);
    EXPECT_EQ(hpf->GetIndex(), 32);
    EXPECT_EQ(lpf->GetIndex(), 32);
    EXPECT_EQ(hpf->GetCurveEdit(), 0);
    // Indexes past either end return null rather than a filter.
    EXPECT_EQ(eq.GetAt(33), nullptr);
    EXPECT_EQ(eq.GetAt(-1), nullptr);

    // Flat at start: the curve lies on the 0 dB line.
    eq.SetRect(kGraph);
    eq.CalcCurve();
    for (int i = 0; i < kFreqPoints; ++i) {
        EXPECT_EQ(eq.m_ptCurve[i].y, 130);
        EXPECT_FLOAT_EQ(eq.m_ptCurveF[i].y, 130.0f);
    }
    EXPECT_FALSE(AnyDirty(eq));
}

TEST_F(KTVEQTest, InputAndEffectEqualiserShapes)
{
    CKTVEQ mic, music, effect;
    // Mic (8, 10) gives 9 bands plus two crossovers, 11 filters in all. Effect (2, 8) gives 3
    // bands plus two, 5 in all.
    mic.BuildMicEQ(8, 10, 20000);
    music.BuildMusicEQ(30, 32, 20000);
    effect.BuildEffectEQ(2, 8, 20000);

    ASSERT_EQ(mic.GetSize(), 11);
    EXPECT_EQ(mic.GetAt(0)->GetType(), CFilter::LowShelf);
    EXPECT_EQ(mic.GetAt(0)->GetFreq(), 20);
    EXPECT_EQ(mic.GetAt(8)->GetType(), CFilter::HighShelf);
    EXPECT_EQ(mic.GetAt(8)->GetFreq(), 1035);
    EXPECT_EQ(mic.GetAt(8)->GetSlope(), 0);
    EXPECT_EQ(mic.GetAt(4)->GetType(), CFilter::PEQ);
    EXPECT_EQ(mic.GetHPF()->GetXoverType(), CFilter::ButterW);
    EXPECT_EQ(mic.GetHPF()->GetSlopeSet(), 1);
    EXPECT_EQ(mic.GetLPF()->GetIndex(), 10);

    ASSERT_EQ(music.GetSize(), 33);
    EXPECT_EQ(music.GetAt(0)->GetFreq(), 20);
    EXPECT_EQ(music.GetAt(14)->GetFreq(), 20000);
    EXPECT_EQ(music.GetAt(15)->GetFreq(), 630);
    EXPECT_EQ(music.GetAt(30)->GetFreq(), 20000);
    for (int i = 0; i < 31; ++i)
        EXPECT_EQ(music.GetAt(i)->GetType(), CFilter::PEQ);
    EXPECT_EQ(music.GetLPF()->GetFreq(), 20000);

    ASSERT_EQ(effect.GetSize(), 5);
    EXPECT_EQ(effect.GetAt(0)->GetFreq(), 100);
    EXPECT_EQ(effect.GetAt(1)->GetFreq(), 1000);
    EXPECT_EQ(effect.GetAt(2)->GetFreq(), 10000);
    EXPECT_EQ(effect.GetHPF()->GetDragKind(), 8);
    EXPECT_EQ(effect.GetLPF()->GetDragKind(), 8);
    EXPECT_EQ(effect.GetHPF()->GetIndex(), 8);

    // Every Build method leaves all filters clean, crossovers included.
    EXPECT_FALSE(AnyDirty(mic) || AnyDirty(music) || AnyDirty(effect));
}

TEST_F(KTVEQTest, BandRecordCarriesTheSentOrTargetFrequencyAndGainOffset)
{
    CKTVEQ eq;
    eq.BuildOutputEQ(30, 32, 8, 20, 20000);
    CFilter* band = eq.GetAt(5);
    band->SetGainCode(260);
    band->SetBwCode(52);
    g_bOnline = 1;
    // Band 5 starts at 1000 Hz. The ramp has not stepped yet, so the sent frequency is still 1000
    // while the target is 4000.
    band->SetFreq(4000, true); // ramping: the scheduler's row carries the sent frequency

    EqBand row = eq.GetBandRecord(5, RowFreq::Sent);
    EXPECT_EQ(row.wFreq, 1000);
    // What the page shows, for the image, files and whole blocks.
    EXPECT_EQ(eq.GetBandRecord(5, RowFreq::Target).wFreq, 4000);
    row = eq.GetBandRecord(5, RowFreq::Target);
    // When a band is on, the row's gain is the gain code plus 400: 260 gives 660, 0 gives 400 and
    // 400 gives 800. A band switched off sends 600.
    EXPECT_EQ(row.wGain, 660);
    EXPECT_EQ(row.wBandwidth, 52);
    EXPECT_EQ(row.bySlope, 0);
    EXPECT_EQ(row.byType, 0);

    band->SetBandOff(1);
    EXPECT_EQ(eq.GetBandRecord(5, RowFreq::Sent).wGain, 600);
    band->SetBandOff(0);
    band->SetGainCode(0);
    EXPECT_EQ(eq.GetBandRecord(5, RowFreq::Sent).wGain, 400);
    band->SetGainCode(400);
    EXPECT_EQ(eq.GetBandRecord(5, RowFreq::Sent).wGain, 800);

    // Type code 4 is split into slope 1 and type 2 in the row.
    band->SetEqTypeCode(4);
    row = eq.GetBandRecord(5, RowFreq::Sent);
    EXPECT_EQ(row.bySlope, 1);
    EXPECT_EQ(row.byType, 2);

    // An index outside the list yields an all-zero record.
    const EqBand none = eq.GetBandRecord(40, RowFreq::Target);
    EXPECT_EQ(none.wFreq, 0);
    EXPECT_EQ(none.wGain, 0);
}

TEST_F(KTVEQTest, BandRowLayoutIsLittleEndian)
{
    // 1000 Hz, +6 dB, bandwidth code 52, shelf slope 1, high shelf.
    const uint8_t bytes[8] = {0xE8, 0x03, 0x94, 0x02, 0x34, 0x00, 0x01, 0x02};
    // Frequency is at bytes 0 and 1 (0x03E8 = 1000), gain at 2 and 3 (0x0294 = 660) and bandwidth
    // at 4 and 5, followed by slope and type. ToRow must give back the same bytes.
    const EqBand row = EqBand::FromRow(bytes);
    EXPECT_EQ(row.wFreq, 1000);
    EXPECT_EQ(row.wGain, 660);
    EXPECT_EQ(row.wBandwidth, 52);
    EXPECT_EQ(row.bySlope, 1);
    EXPECT_EQ(row.byType, 2);
    uint8_t out[8] = {};
    row.ToRow(out);
    EXPECT_EQ(std::memcmp(out, bytes, 8), 0);

    // High-pass 20 Hz Link_Ril 12 dB/Oct, low-pass 20000 Hz Link_Ril 12 dB/Oct.
    const uint8_t xbytes[8] = {0x14, 0x00, 0x00, 0x01, 0x20, 0x4E, 0x00, 0x01};
    // The high-pass frequency is at bytes 0 and 1 with its slope at byte 3. The low-pass frequency
    // is at bytes 4 and 5 (0x4E20 = 20000) with its slope at byte 7.
    const XoverRecord x = XoverRecord::FromRow(xbytes);
    EXPECT_EQ(x.wHpfFreq, 20);
    EXPECT_EQ(x.byHpfSlope, 1);
    EXPECT_EQ(x.wLpfFreq, 20000);
    EXPECT_EQ(x.byLpfSlope, 1);
}

TEST_F(KTVEQTest, AppliedRowLeavesBandCleanEvenOnline)
{
    CKTVEQ eq;
    eq.BuildOutputEQ(30, 32, 8, 20, 20000);
    eq.SetRect(kGraph);
    g_bOnline = 1;
    // An applied row sets both the shown and the sent frequency and converts gain 660 back to code
    // 260. Even online, it leaves the band clean.
    eq.SetBandFromRecord({8000, 660, 95, 0, 0}, 3);
    const CFilter* band = eq.GetAt(3);
    EXPECT_EQ(band->GetFreq(), 8000);
    EXPECT_EQ(band->GetSendFreq(), 8000);
    EXPECT_EQ(band->GetGainCode(), 260);
    EXPECT_EQ(band->GetBwCode(), 95);
    EXPECT_FALSE(band->IsDirty());
    EXPECT_NEAR(band->GetResponse()[208], 6.0, 1e-6);

    // A row written for a band that was switched off reads back flat at 0 dB.
    eq.SetBandFromRecord({8000, 600, 95, 0, 0}, 3);
    EXPECT_TRUE(band->IsOff());
    EXPECT_DOUBLE_EQ(band->GetGain(), 0.0);

    // Slope 1 and type 1 on band 0 make a low shelf whose type code reads 2.
    eq.SetBandFromRecord({8000, 660, 95, 1, 1}, 0);
    EXPECT_EQ(eq.GetAt(0)->GetType(), CFilter::LowShelf);
    EXPECT_EQ(eq.GetAt(0)->GetEqTypeCode(), 2);

    // Indexes from data outside the list change nothing.
    eq.SetBandFromRecord({100, 700, 10, 0, 0}, 33);
    eq.SetBandFromRecord({100, 700, 10, 0, 0}, -1);
    eq.SetBandFromRecord({100, 700, 10, 0, 0}, 31); // the high-pass is no band
    eq.SetBandFromRecord({100, 700, 10, 0, 0}, 32);
    EXPECT_EQ(eq.GetHPF()->GetType(), CFilter::HPF);
    EXPECT_EQ(eq.GetHPF()->GetFreq(), 20);
    EXPECT_EQ(eq.GetLPF()->GetType(), CFilter::LPF);
    EXPECT_EQ(eq.GetLPF()->GetFreq(), 20000);
}

TEST_F(KTVEQTest, CrossoverRecordRoundTrip)
{
    CKTVEQ eq;
    eq.BuildOutputEQ(30, 32, 8, 20, 20000);
    g_bOnline = 1;
    // The record order is frequency, type and slope for the high-pass, then the same for the
    // low-pass. Loading applies the values without marking either crossover dirty.
    eq.SetXoverFromRecord({1000, CFilter::Bessel, 0, 5000, CFilter::ButterW, 3});
    const CFilter* hpf = eq.GetHPF();
    const CFilter* lpf = eq.GetLPF();
    EXPECT_EQ(hpf->GetFreq(), 1000);
    EXPECT_EQ(hpf->GetXoverType(), CFilter::ButterW); // no first-order Bessel
    EXPECT_EQ(hpf->GetSlope(), 0);
    EXPECT_EQ(lpf->GetFreq(), 5000);
    EXPECT_EQ(lpf->GetSendFreq(), 5000);
    EXPECT_EQ(lpf->GetSlope(), 3);
    EXPECT_FALSE(hpf->IsDirty());
    EXPECT_FALSE(lpf->IsDirty());

    // Online, the high-pass starts a ramp from 1000 to 100. The sent frequency stays 1000 until
    // StepSendFreq halves it to 500.
    eq.GetHPF()->SetFreq(100, true); // ramping down: the scheduler's row carries 500 next
    XoverRecord x = eq.GetXoverRecord(RowFreq::Sent);
    EXPECT_EQ(x.wHpfFreq, 1000);
    eq.GetHPF()->StepSendFreq(0);
    x = eq.GetXoverRecord(RowFreq::Sent);
    EXPECT_EQ(x.wHpfFreq, 500);
    EXPECT_EQ(eq.GetXoverRecord(RowFreq::Target).wHpfFreq, 100) << "what the page shows";
    // A whole block carries the target: the ramp ends there, clean.
    eq.TakeTargetsAsSent();
    EXPECT_EQ(eq.GetHPF()->GetSendFreq(), 100);
    EXPECT_FALSE(eq.GetHPF()->IsDirty());
    x = eq.GetXoverRecord(RowFreq::Sent);
    EXPECT_EQ(x.wHpfFreq, 100);
    EXPECT_EQ(x.byHpfType, CFilter::ButterW);
    EXPECT_EQ(x.wLpfFreq, 5000);
    EXPECT_EQ(x.byLpfType, CFilter::ButterW);
    EXPECT_EQ(x.byLpfSlope, 3);
}

TEST_F(KTVEQTest, CurveSumsAllFiltersAndOneBandAlone)
{
    CKTVEQ eq;
    eq.BuildOutputEQ(30, 32, 8, 20, 20000);
    eq.SetRect(kGraph);
    eq.GetAt(5)->SetGainCode(260);                 // +6 dB at 1 kHz
    // In the record, type 0 with slope 3 is the Link_Ril 24 dB/Oct the comment names.
    eq.SetXoverFromRecord({20, 0, 1, 1000, 0, 3}); // LPF at 1 kHz, Link_Ril 24 dB/Oct
    eq.CalcCurve();

    // Point 136 is the 1 kHz point, and the curve there is the sum of every filter's response
    // mapped through GainToStep. The integer and float curves are checked against the same sum.
    const double sum = eq.GetAt(5)->GetResponse()[136] + eq.GetLPF()->GetResponse()[136];
    EXPECT_EQ(eq.m_ptCurve[136].y, GainToStep(sum, 240) + 10);
    EXPECT_FLOAT_EQ(eq.m_ptCurveF[136].y, GainToStepF(sum, 240) + 10);
    EXPECT_EQ(eq.m_ptCurve[136].x, FreqToLogStep(1000, 300) + 40);

    // CalcBandCurve draws band 5 alone. Its +6 dB peak lands at y 70, 60 pixels above the flat
    // line at 130.
    eq.CalcBandCurve(5);
    EXPECT_EQ(eq.m_ptCurve[136].y, 70);
    eq.CalcBandCurve(99); // no such filter: the curve stays
    EXPECT_EQ(eq.m_ptCurve[136].y, 70);

    // CalcCurveReal updates only the float curve, so the integer point still holds the single-band
    // value.
    eq.CalcCurveReal();
    EXPECT_EQ(eq.m_ptCurve[136].y, 70); // the real variant leaves the integer curve
    EXPECT_FLOAT_EQ(eq.m_ptCurveF[136].y, GainToStepF(sum, 240) + 10);
}

TEST_F(KTVEQTest, CopyFromSameShapeAndCommonBandsOnly)
{
    CKTVEQ a, b;
    a.BuildOutputEQ(30, 32, 8, 20, 20000);
    b.BuildOutputEQ(30, 32, 8, 20, 20000);
    a.GetAt(30)->SetGainCode(150);
    a.SetXoverFromRecord({80, 2, 3, 3000, 1, 5});
    // Same-shape copy takes band gains and both crossovers' frequency, type and slope.
    b.CopyFrom(a);
    EXPECT_EQ(b.GetAt(30)->GetGainCode(), 150);
    EXPECT_EQ(b.GetHPF()->GetFreq(), 80);
    EXPECT_EQ(b.GetLPF()->GetXoverType(), CFilter::Bessel);
    EXPECT_EQ(b.GetLPF()->GetSlope(), 5);

    // A microphone equaliser (9 bands) and an output one share bands 0..8
    // and the crossovers; neither reads past the shorter list.
    CKTVEQ mic;
    mic.BuildMicEQ(8, 10, 20000);
    // Copying between shapes fills only bands 0 to 8 and the crossovers. Band 8 takes the source's
    // PEQ type, while each high-pass stays a high-pass though it sits at a different index.
    mic.CopyFrom(a);
    EXPECT_EQ(mic.GetSize(), 11);
    EXPECT_EQ(mic.GetAt(8)->GetType(), CFilter::PEQ);
    EXPECT_EQ(mic.GetHPF()->GetType(), CFilter::HPF);
    EXPECT_EQ(mic.GetHPF()->GetFreq(), 80);
    EXPECT_EQ(mic.GetLPF()->GetFreq(), 3000);
    mic.GetAt(2)->SetGainCode(260);
    // Copying back changes only the shared band 2, so band 30 keeps 150.
    a.CopyFrom(mic);
    EXPECT_EQ(a.GetAt(2)->GetGainCode(), 260);
    EXPECT_EQ(a.GetAt(30)->GetGainCode(), 150);

    CKTVEQ empty;
    // An unbuilt list copies nothing in either direction.
    empty.CopyFrom(a);
    a.CopyFrom(empty);
    EXPECT_EQ(a.GetHPF()->GetFreq(), 80);
}

TEST_F(KTVEQTest, SerializeWholeEqualiser)
{
    CKTVEQ a, b;
    a.BuildMusicEQ(30, 32, 20000);
    b.BuildMusicEQ(30, 32, 20000);
    a.GetAt(7)->SetGainCode(250);
    a.SetXoverFromRecord({120, 2, 3, 9000, 0, 7});
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        ASSERT_TRUE(a.Serialize(out, true));
    }
    // Each of the 33 filters takes 48 bytes in the stream, 1584 bytes in all.
    EXPECT_EQ(bytes.size(), 33 * 48);
    QDataStream in(bytes);
    ASSERT_TRUE(b.Serialize(in, false));
    EXPECT_EQ(b.GetAt(7)->GetGainCode(), 250);
    EXPECT_EQ(b.GetHPF()->GetFreq(), 120);
    EXPECT_EQ(b.GetLPF()->GetSlope(), 7);

    CKTVEQ c;
    c.BuildMusicEQ(30, 32, 20000);
    // A stream cut to 100 bytes makes Serialize report failure.
    QDataStream shortIn(bytes.left(100));
    EXPECT_FALSE(c.Serialize(shortIn, false));
}

} // namespace
