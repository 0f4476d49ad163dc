/*
 * Tests CKTV_OutData, the output-channel record. Setters raise per-row dirty flags when online,
 * linked outputs mirror chosen settings, and rows are written both into g_CurrentImage.out and
 * into send frames. SetUp builds four outputs in an eight-channel device, registers them in
 * g_pLinkedOut so that link groups can reach each other, and clears their flags. Link membership
 * comes from g_nLinkGroup, and g_nOutChannels limits which outputs a link may reach.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "model/Globals.h"
#include "model/KTV_OutData.h"
#include "model/SpeakerRoles.h"

namespace {

class OutDataTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_nOutChannels = 8;
        g_bOnline = 1;
        g_bDataLocked = 0;
        std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
        std::memset(g_nLinkGroup, 0, sizeof g_nLinkGroup);
        // Each output gets its equaliser, the same role and its own index. It is then registered
        // in g_pLinkedOut under that index so links can find it.
        for (int i = 0; i < 4; ++i) {
            out[i] = std::make_unique<CKTV_OutData>();
            out[i]->BuildEQ(30, 32, 11, 20, 20000);
            out[i]->SetRole(kRoleFLWoofer);
            out[i]->SetIndex(i);
            g_pLinkedOut[i] = out[i].get();
        }
        // The remaining slots are nulled so a group lookup finds only these four records.
        for (int i = 4; i < kMaxOutputs; ++i)
            g_pLinkedOut[i] = nullptr;
        // Building and setting the role run while online, so the flags are cleared afterwards to
        // give every test a clean start.
        ClearAll();
    }
    void TearDown() override
    {
        g_bOnline = 0;
        // The records die with the fixture; nulling the registry keeps pointers to them from
        // outliving it.
        std::memset(g_pLinkedOut, 0, sizeof g_pLinkedOut);
    }
    void ClearAll()
    {
        for (auto& o : out) {
            o->SetAllDirty(0);
            // The name flag is cleared with its own call alongside the row flags.
            o->SetNameDirty(0);
        }
    }
    std::array<std::unique_ptr<CKTV_OutData>, 4> out;
};

struct SetterCase {
    const char* name;
    std::function<void(CKTV_OutData&)> edit;
    std::function<int(const CKTV_OutData&)> flag;
};

TEST_F(OutDataTest, SettersCopyOnlineIntoTheirRowFlag)
{
    const SetterCase cases[] = {
        {"name", [](CKTV_OutData& o) { o.SetName("Woof"); }, [](const CKTV_OutData& o) { return o.GetNameDirty(); }},
        {"gain", [](CKTV_OutData& o) { o.SetGain(300); }, [](const CKTV_OutData& o) { return o.GetBasicDirty(); }},
        {"delay", [](CKTV_OutData& o) { o.SetDelay(48); }, [](const CKTV_OutData& o) { return o.GetBasicDirty(); }},
        {"on", [](CKTV_OutData& o) { o.SetOn(0); }, [](const CKTV_OutData& o) { return o.GetBasicDirty(); }},
        {"polarity", [](CKTV_OutData& o) { o.SetPolarity(1); }, [](const CKTV_OutData& o) { return o.GetBasicDirty(); }},
        {"eq mode", [](CKTV_OutData& o) { o.SetEqMode(1); }, [](const CKTV_OutData& o) { return o.GetBasicDirty(); }},
        {"comp", [](CKTV_OutData& o) { o.SetCompThreshold(250); }, [](const CKTV_OutData& o) { return o.GetCompDirty(); }},
        {"source", [](CKTV_OutData& o) { o.SetSourceBits(5); }, [](const CKTV_OutData& o) { return o.GetCompDirty(); }},
        {"limit", [](CKTV_OutData& o) { o.SetLimitRelease(3); }, [](const CKTV_OutData& o) { return o.GetLimitDirty(); }},
        {"mix", [](CKTV_OutData& o) { o.SetMixLevel4(7); }, [](const CKTV_OutData& o) { return o.GetMixDirty(); }},
    };
    for (int online : {0, 1}) {
        for (const SetterCase& c : cases) {
            // Calling SetUp again for each case rebuilds the records and resets links and the
            // image, so earlier cases cannot leave flags behind.
            SetUp();
            g_bOnline = online;
            c.edit(*out[0]);
            EXPECT_EQ(c.flag(*out[0]), online) << c.name << " online " << online;
        }
    }
}

TEST_F(OutDataTest, LinkedOutputsFollowGainCompressorAndLimiterButNotDelay)
{
    // Outputs 0 and 1 share group 2, and outputs 2 and 3 share group 1.
    g_nLinkGroup[0] = g_nLinkGroup[1] = 2;
    g_nLinkGroup[2] = g_nLinkGroup[3] = 1;

    // The limiter threshold is copied to the partner, which also gets its limit flag. Output 2, in
    // the other group, stays clean.
    out[0]->SetLimitThreshold(300);
    int thr, att, rel;
    out[1]->GetLimiter(thr, att, rel);
    EXPECT_EQ(thr, 300);
    EXPECT_EQ(att, out[0]->GetLimitAttack());
    EXPECT_EQ(rel, out[0]->GetLimitRelease());
    EXPECT_EQ(out[0]->GetLimitDirty(), 1);
    EXPECT_EQ(out[1]->GetLimitDirty(), 1);
    EXPECT_EQ(out[2]->GetLimitDirty(), 0);

    // Delay is not linked, so the partner's delay and basic flag stay untouched.
    out[0]->SetDelay(100);
    EXPECT_EQ(out[1]->GetDelay(), 0);
    EXPECT_EQ(out[1]->GetBasicDirty(), 0);

    // Gain 0 reaches the partner together with its mute and basic flag.
    out[0]->SetGain(0);
    EXPECT_EQ(out[1]->GetGain(), 0);
    EXPECT_EQ(out[1]->GetMute(), 1);
    EXPECT_EQ(out[1]->GetBasicDirty(), 1);

    out[2]->SetSourceBits(0x0A);
    EXPECT_EQ(out[3]->GetSourceBits(), 0x0A);
    EXPECT_EQ(out[3]->GetCompDirty(), 1);
    EXPECT_EQ(out[0]->GetCompDirty(), 0);

    // Offline, the linked copy takes the value but no flag.
    ClearAll();
    g_bOnline = 0;
    out[2]->SetEqMode(1);
    EXPECT_EQ(out[3]->GetEqMode(), 1);
    EXPECT_EQ(out[3]->GetFilter(30)->GetGeqMode(), 1);
    EXPECT_EQ(out[3]->GetBasicDirty(), 0);

    // A group shared only with an output the device does not have copies nothing.
    g_nOutChannels = 3;
    ClearAll();
    g_bOnline = 1;
    out[2]->SetCompAttack(9);
    EXPECT_NE(out[3]->GetCompAttack(), 9);
}

TEST_F(OutDataTest, EqualValuesAreSkippedExceptByCompressorAttackAndRatio)
{
    // Writing a limiter attack or mix level equal to the stored one raises no flag. A compressor
    // attack raises one even when unchanged.
    out[0]->SetLimitAttack(out[0]->GetLimitAttack());
    out[0]->SetMixLevel1(out[0]->GetMixLevel1());
    EXPECT_EQ(out[0]->GetLimitDirty(), 0);
    EXPECT_EQ(out[0]->GetMixDirty(), 0);
    out[0]->SetCompAttack(out[0]->GetCompAttack());
    EXPECT_EQ(out[0]->GetCompDirty(), 1);
    ClearAll();
    // Ratio 7 still raises the compressor flag, though the stored ratio then reads 0.
    out[0]->SetCompRatio(7);
    EXPECT_EQ(out[0]->GetCompDirty(), 1);
    EXPECT_EQ(out[0]->GetCompRatio(), 0);
}

TEST_F(OutDataTest, MutedGainIsWrittenAsZero)
{
    out[1]->SetGain(0);
    // The 24-byte frame carries the argument 1 at byte 8 and the row number at byte 9. The row's 8
    // bytes at offset 14 equal what went into the image.
    auto frame = out[1]->WriteBasic(1);
    ASSERT_TRUE(frame);
    ASSERT_EQ(frame->GetLen(), 24);
    const uint8_t* row = g_CurrentImage.out[1].Row(kOutRowBasic);
    EXPECT_EQ(row[2] | row[3] << 8, 0);
    EXPECT_EQ(0, std::memcmp(frame->GetData() + 14, row, 8));
    EXPECT_EQ(frame->GetData()[8], 1);
    EXPECT_EQ(frame->GetData()[9], kOutRowBasic);
    // A muted output reads -60.0dB. Otherwise the text is (gain - 600) / 10 dB: 600 gives 0.0dB
    // and 355 gives -24.5dB.
    EXPECT_EQ(out[1]->GetGainText(), "-60.0dB");
    out[1]->SetGain(600);
    EXPECT_EQ(out[1]->GetGainText(), "0.0dB");
    out[1]->SetGain(355);
    EXPECT_EQ(out[1]->GetGainText(), "-24.5dB");
}

TEST_F(OutDataTest, BypassTouchesTheTenShownBandsOnly)
{
    // Band 3 lies among the first ten bands and band 12 does not. Bypass switches off only the
    // first, yet the whole-channel bypass still reads 1.
    out[0]->GetFilter(3)->SetGainCode(260);
    out[0]->GetFilter(12)->SetGainCode(260);
    out[0]->SetEqBypass(1);
    EXPECT_TRUE(out[0]->GetFilter(3)->IsOff());
    EXPECT_FALSE(out[0]->GetFilter(12)->IsOff());
    EXPECT_EQ(out[0]->CalcAllBypass(), 1);
    out[0]->SetEqBypass(0);
    EXPECT_FALSE(out[0]->GetFilter(3)->IsOff());
    EXPECT_EQ(out[0]->CalcAllBypass(), 0);
}

TEST_F(OutDataTest, RoleGivesItsDefaultCrossover)
{
    struct Case {
        int role, type, dragKind;
    };
    // Tweeter and woofer roles choose Bessel, while the null and sub roles choose Link_Ril. The
    // tweeter's high-pass drag kind is 11, and 12 otherwise.
    for (const Case& c : {Case{kRoleFLTweeter, CFilter::Bessel, 11}, Case{kRoleFLWoofer, CFilter::Bessel, 12},
                          Case{kRoleNull, CFilter::LinkRil, 12}, Case{kRoleSub, CFilter::LinkRil, 12}}) {
        // The high-pass is moved to 500 first to show that every role resets it to 20 Hz along
        // with slope 1.
        out[0]->GetHPF()->SetFreq(500, false);
        out[0]->SetRole(c.role);
        EXPECT_EQ(out[0]->GetRole(), c.role);
        for (CFilter* f : {out[0]->GetHPF(), out[0]->GetLPF()}) {
            EXPECT_EQ(f->GetXoverType(), c.type) << c.role;
            EXPECT_EQ(f->GetSlope(), 1) << c.role;
        }
        EXPECT_EQ(out[0]->GetHPF()->GetFreq(), 20);
        EXPECT_EQ(out[0]->GetLPF()->GetFreq(), 20000);
        EXPECT_EQ(out[0]->GetHPF()->GetDragKind(), c.dragKind);
    }
}

// An output block with distinct values in every row the record owns.
OutBlock SampleBlock()
{
    OutBlock b{};
    for (int r = 0; r < 31; ++r) {
        uint8_t* row = b.Row(r);
        const int freq = 40 + 100 * r;
        row[0] = uint8_t(freq);
        row[1] = uint8_t(freq >> 8);
        const int gain = 450 + 10 * r; // never 600: bands with gain
        row[2] = uint8_t(gain);
        row[3] = uint8_t(gain >> 8);
        row[4] = uint8_t(10 + r);
        row[6] = 0;
        row[7] = 0;
    }
    const uint8_t tail[6][8] = {
        {1, 1, 0x2C, 0x01, 0x30, 0x00, 0, 9},           // on, pol-, gain 300, delay 48, PEQ, role 9
        {0xF4, 0x01, 1, 3, 0x88, 0x13, 2, 4},           // HPF 500 Bessel, LPF 5000 Butter_W
        {10, 20, 30, 40, 50, 60, 0xEE, 0xEF},           // mix 1..6 and two bytes no one writes
        {0x2C, 0x01, 0x05, 0x00, 0x64, 0x00, 0x03, 0x00}, // compressor 300/5/100, sources 3
        {0x90, 0x01, 0x0A, 0x00, 0x02, 0x00, 0x77, 0x02}, // limiter 400/10/2, spare, group 2
        {'S', 'u', 'b', ' ', 'L', 0, 0, 0},
    };
    // The six tail rows fill rows 31 to 36: basic, crossover, mix, compressor, limiter and name.
    for (int t = 0; t < 6; ++t)
        std::memcpy(b.Row(31 + t), tail[t], 8);
    return b;
}

TEST_F(OutDataTest, BlockLoadsCleanAndWritesBackUnchanged)
{
    const OutBlock block = SampleBlock();
    // Loading sets the values without raising the basic flag or any filter's flag.
    out[2]->SetFromBlock(block);
    EXPECT_EQ(out[2]->GetBasicDirty(), 0);
    for (int i = 0; i < 33; ++i)
        EXPECT_EQ(out[2]->GetFilter(i)->IsDirty(), 0) << i;
    EXPECT_EQ(out[2]->GetGain(), 300);
    EXPECT_EQ(out[2]->GetRole(), 9);
    EXPECT_EQ(out[2]->GetMixLevel6(), 60);
    EXPECT_EQ(out[2]->GetSourceBits(), 3);

    // Row 36 and the bytes no one writes keep what they held; the rest,
    // the mix levels included, is the block again.
    std::memset(&g_CurrentImage.out[2], 0xCC, sizeof(OutBlock));
    out[2]->WriteToImage();
    const OutBlock& img = g_CurrentImage.out[2];
    for (int r = 0; r <= 32; ++r)
        EXPECT_EQ(0, std::memcmp(img.Row(r), block.Row(r), 8)) << "row " << r;
    EXPECT_EQ(0, std::memcmp(img.Row(33), block.Row(33), 6));
    EXPECT_EQ(img.Row(33)[6], 0xCC);
    EXPECT_EQ(img.Row(33)[7], 0xCC);
    EXPECT_EQ(0, std::memcmp(img.Row(34), block.Row(34), 8));
    EXPECT_EQ(0, std::memcmp(img.Row(35), block.Row(35), 6));
    EXPECT_EQ(img.Row(35)[6], 0xCC);
    EXPECT_EQ(img.Row(35)[7], 0xCC);
    for (int b = 0; b < 8; ++b)
        EXPECT_EQ(img.Row(36)[b], 0xCC) << "row 36";

    // A mix level changed without a link reaches the image as the mix write puts it.
    out[2]->SetMixLevel1(0);
    out[2]->WriteToImage();
    EXPECT_EQ(img.Row(33)[0], 0);
    std::memset(g_CurrentImage.out[2].Row(33), 0xCC, 8);
    out[2]->WriteMix(0);
    const uint8_t mixRow[8] = {0, 20, 30, 40, 50, 60, 0xCC, 0xCC};
    EXPECT_EQ(0, std::memcmp(img.Row(33), mixRow, 8));
}

TEST_F(OutDataTest, LoadingAMutedBlockAndFlatBands)
{
    OutBlock block = SampleBlock();
    // A zero gain word loads as mute. Row 0's gain word 600 loads band 0 as switched off.
    block.Row(31)[2] = block.Row(31)[3] = 0;
    block.Row(0)[2] = 0x58; // 600: 0 dB
    block.Row(0)[3] = 0x02;
    out[0]->SetFromBlock(block);
    EXPECT_EQ(out[0]->GetMute(), 1);
    EXPECT_EQ(out[0]->GetGainText(), "-60.0dB");
    EXPECT_TRUE(out[0]->GetFilter(0)->IsOff());
}

TEST_F(OutDataTest, WholeChannelSendAndItsGuard)
{
    // An empty argument returns null before anything is written to the image.
    EXPECT_EQ(out[0]->SendWholeIfNamed(QByteArray()), nullptr);
    EXPECT_EQ(g_CurrentImage.out[0].Row(31)[0], 0); // nothing written
    out[0]->SetName("FL");
    // With a name set, the call builds a 312-byte frame and writes the whole block, name row 36
    // and mix row 33 included.
    auto frame = out[0]->SendWholeIfNamed("1234");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->GetLen(), 312);
    EXPECT_EQ(g_CurrentImage.out[0].Row(36)[0], 'F');
    EXPECT_EQ(g_CurrentImage.out[0].Row(33)[0], 100);

    // A name too long for the 8-byte field is neither sent blank nor written.
    const OutBlock before = g_CurrentImage.out[0];
    // The eight-character name leaves no room in the field. The call returns null and leaves every
    // image byte as it was, even with a pending gain change.
    out[0]->SetName("Woofer-L");
    out[0]->SetGain(100);
    EXPECT_EQ(out[0]->SendWholeIfNamed("1234"), nullptr);
    EXPECT_EQ(0, std::memcmp(&before, &g_CurrentImage.out[0], sizeof before));
}

TEST_F(OutDataTest, CrossoverStepsOneOctavePerWrite)
{
    // Online, the low-pass ramps down from 20000. Each step halves the sent frequency until the
    // next halving would pass the target: 1250 / 2 = 625 is below 1000, so the row holds 1000.
    // StepXover allows one more write at 1000 before it returns false.
    out[1]->GetLPF()->SetFreq(1000, true); // down from 20000 through the ramp
    std::vector<int> sent;
    while (out[1]->StepXover()) {
        out[1]->WriteXover(0);
        const uint8_t* row = g_CurrentImage.out[1].Row(kOutRowXover);
        sent.push_back(row[4] | row[5] << 8);
    }
    EXPECT_EQ(sent, (std::vector<int>{10000, 5000, 2500, 1250, 1000, 1000}));
}

TEST_F(OutDataTest, IndexSetsTheLegacyInputsAndOutOfRangeIndexWritesNothing)
{
    CKTV_OutData o;
    o.BuildEQ(30, 32, 9, 20, 20000);
    // Index 6 sets both legacy inputs off, while outputs 0 and 1 keep them on with a right-input
    // text of 1%.
    o.SetIndex(6);
    EXPECT_EQ(o.GetInLOff(), 1);
    EXPECT_EQ(o.GetInROff(), 1);
    EXPECT_EQ(out[0]->GetInLOff(), 0);
    EXPECT_EQ(out[1]->GetInROff(), 0);
    EXPECT_EQ(out[1]->GetInRText(), "1%");
    // Index 200 is out of range, so the row and band writers return null.
    o.SetIndex(200);
    EXPECT_EQ(o.WriteBasic(1), nullptr);
    EXPECT_EQ(o.SendBand(40, 40), nullptr);
}

TEST_F(OutDataTest, CopyDspTakesEqGainAndDynamicsButNoFlags)
{
    out[0]->GetFilter(5)->SetGainCode(300);
    out[0]->SetGain(420);
    out[0]->SetLimitThreshold(123);
    out[0]->SetDelay(77);
    ClearAll();
    // The copy takes EQ band gains, gain and limiter threshold, but not delay, and it sets no
    // dirty flag.
    out[1]->CopyDspFrom(*out[0]);
    EXPECT_EQ(out[1]->GetFilter(5)->GetGainCode(), 300);
    EXPECT_EQ(out[1]->GetGain(), 420);
    EXPECT_EQ(out[1]->GetLimitThreshold(), 123);
    EXPECT_EQ(out[1]->GetDelay(), 0);
    EXPECT_EQ(out[1]->GetBasicDirty(), 0);
}

TEST_F(OutDataTest, ReportTexts)
{
    // 96 delay steps show as 2.00ms, 48 to a millisecond. Limiter threshold 300 shows as 0.0dBu.
    out[0]->SetDelay(96);
    EXPECT_EQ(out[0]->GetDelayText(), "2.00ms");
    out[0]->SetLimitThreshold(300);
    EXPECT_EQ(out[0]->GetThresholdText(), "0.0dBu");
    out[0]->SetLimitAttack(4);
    EXPECT_EQ(out[0]->GetAttackText(), "0.7ms");
    out[0]->SetLimitAttack(20);
    EXPECT_EQ(out[0]->GetAttackText(), "14ms");
    // Release 4 has a text of "Atk * 16", and release 9 gives an empty text.
    out[0]->SetLimitRelease(4);
    EXPECT_EQ(out[0]->GetReleaseText(), "Atk * 16");
    out[0]->SetLimitRelease(9);
    EXPECT_EQ(out[0]->GetReleaseText(), "");
    out[0]->SetPolarity(1);
    EXPECT_EQ(out[0]->GetPolarityText(), "Pol-");
}

} // namespace
