#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <memory>

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

#include "model/Filter.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "platform/ByteOrder.h"

namespace {

template <typename T>
QByteArray Store(T& object)
{
    QByteArray bytes;
    QDataStream ar(&bytes, QIODevice::WriteOnly);
    EXPECT_TRUE(object.Serialize(ar, true));
    return bytes;
}

template <typename T>
bool Load(T& object, const QByteArray& bytes)
{
    QDataStream ar(bytes);
    return object.Serialize(ar, false);
}

class ArchiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
        g_nOutChannels = 8;
        g_bOnline = 0;
        InitData();
        source = std::make_unique<CKTV_Data>();
        target = std::make_unique<CKTV_Data>();
        Edit(*source);
    }
    void TearDown() override { g_nOutChannels = 8; }

    // Values in every archived field of every record kind, none of them a default.
    static void Edit(CKTV_Data& d)
    {
        CEffect_Data* fx = d.GetEffectData();
        fx->SetName(QStringLiteral("Hall"));
        fx->SetBalance(130);
        fx->SetTime(44);
        fx->SetDelayB(9);
        fx->SetLevelE(77);
        fx->GetFilter(1)->SetGainCode(250);

        CMIC_InData* mic = d.GetMicData(0);
        mic->SetName(QStringLiteral("Vocal123"));
        mic->SetLevel(4);
        mic->SetVolume(0);
        mic->SetLevelWord(-12);
        mic->SetLevelByte3(9);
        mic->GetHPF()->SetFreq(120, false);

        for (int i = 0; i < kMusicInputs; ++i) {
            CMusic_InData* music = d.GetMusicData(i);
            music->SetGain(i == 3 ? 0 : 500 + i);
            music->SetDelay(7 * i);
            music->SetNoiseGate(30 + i);
            music->SetLevelByte2(i);
            music->GetFilter(i)->SetGainCode(150 + i);
        }
        for (int i = 0; i < kMaxOutputs; ++i) {
            CKTV_OutData* out = d.GetOutData(i);
            out->SetName(QStringLiteral("Out%1").arg(i));
            out->SetGain(i == 5 ? 0 : 300 + i);
            out->SetDelay(40 + i);
            out->SetPolarity(i & 1);
            out->SetLimitThreshold(200 + i);
            out->SetLimitRelease(3);
            out->SetInLevelL(i == 2 ? 0 : 60);
            out->GetFilter(20)->SetGainCode(100 + i);
            out->GetLPF()->SetFreq(9000 + i, false);
        }
    }

    std::unique_ptr<CKTV_Data> source;
    std::unique_ptr<CKTV_Data> target;
};

TEST_F(ArchiveTest, WholeDeviceRoundTripsWithItsLoadSideEffects)
{
    const QByteArray bytes = Store(*source);
    ASSERT_TRUE(Load(*target, bytes));
    EXPECT_EQ(Store(*target), bytes);

    const CEffect_Data* fx = target->GetEffectData();
    EXPECT_EQ(fx->GetName(), "Hall");
    EXPECT_EQ(fx->GetBalance(), 130);
    EXPECT_EQ(fx->GetTime(), 44);
    EXPECT_EQ(fx->GetDelayB(), 9);
    EXPECT_EQ(fx->GetLevelE(), 50); // level E is not part of the archive

    const CMIC_InData* mic = target->GetMicData(0);
    EXPECT_EQ(mic->GetName(), "Vocal123");
    EXPECT_EQ(mic->GetLevel(), 4);
    EXPECT_EQ(mic->GetMute(), 1); // volume 0
    EXPECT_EQ(mic->GetLevelWord(), -12);
    EXPECT_EQ(mic->GetLevelByte3(), 9);
    EXPECT_EQ(target->GetMicData(0)->GetHPF()->GetFreq(), 120);

    for (int i = 0; i < kMusicInputs; ++i) {
        CMusic_InData* music = target->GetMusicData(i);
        EXPECT_EQ(music->GetGain(), i == 3 ? 0 : 500 + i);
        EXPECT_EQ(music->GetDelay(), 7 * i);
        EXPECT_EQ(music->GetNoiseGate(), 30 + i);
        EXPECT_EQ(music->GetLevelByte2(), i);
        EXPECT_EQ(music->GetFilter(i)->GetGainCode(), 150 + i);
    }
    // A loaded gain of 0 mutes the input: its row then carries 0 whatever the gain becomes.
    CMusic_InData* music3 = target->GetMusicData(3);
    music3->SetGain(450);
    EXPECT_EQ(music3->GetGain(), 0);

    for (int i = 0; i < kMaxOutputs; ++i) {
        CKTV_OutData* out = target->GetOutData(i);
        EXPECT_EQ(out->GetName(), QStringLiteral("Out%1").arg(i));
        EXPECT_EQ(out->GetGain(), i == 5 ? 0 : 300 + i);
        EXPECT_EQ(out->GetMute(), i == 5 ? 1 : 0);
        EXPECT_EQ(out->GetDelay(), 40 + i);
        EXPECT_EQ(out->GetPolarity(), i & 1);
        EXPECT_EQ(out->GetLimitThreshold(), 200 + i);
        EXPECT_EQ(out->GetLimitRelease(), 3);
        EXPECT_EQ(out->GetInLOff(), i == 2 ? 1 : 0);
        EXPECT_EQ(out->GetFilter(20)->GetGainCode(), 100 + i);
        EXPECT_EQ(out->GetLPF()->GetFreq(), 9000 + i);
    }
    // Only the archived fields travel: colours, roles' drag kinds and indexes stay the target's own.
    EXPECT_EQ(target->GetOutData(4)->GetIndex(), 4);
}

TEST_F(ArchiveTest, ShortReadAnywhereFailsAndChangesNothing)
{
    const QByteArray bytes = Store(*source);
    const QByteArray before = Store(*target);
    // Inside the effect record, inside a music equaliser, inside the last output, one byte short.
    for (qsizetype length : {qsizetype(0), qsizetype(10), bytes.size() / 3, bytes.size() - 40, bytes.size() - 1}) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(Load(*target, bytes.left(length)));
        EXPECT_EQ(Store(*target), before);
        EXPECT_EQ(target->GetOutData(5)->GetMute(), 0);
        EXPECT_EQ(target->GetMicData(0)->GetName(), "Mic 1");
    }
}

TEST_F(ArchiveTest, ListsAndRecordsAlsoKeepTheirValuesOnAShortRead)
{
    CKTV_OutData* out = source->GetOutData(1);
    const QByteArray record = Store(*out);
    CKTV_OutData* other = target->GetOutData(1);
    const QByteArray before = Store(*other);
    EXPECT_FALSE(Load(*other, record.left(record.size() - 5))); // inside the low-pass filter
    EXPECT_EQ(Store(*other), before);
    EXPECT_TRUE(Load(*other, record));
    EXPECT_EQ(other->GetLimitThreshold(), 201);
}

TEST_F(ArchiveTest, FieldsHaveTheirWidthsInOrder)
{
    // Output: name, then on (1), polarity (1), gain (2), delay (2), role (1),
    // IN L, IN R, level 6, balance (1 each), limiter attack, threshold,
    // release (2 each), all-bypass (4); little-endian.
    CKTV_OutData* out = source->GetOutData(0);
    out->SetName(QStringLiteral("AB"));
    out->SetGain(0x0123);
    const QByteArray bytes = Store(*out);
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
    ASSERT_EQ(platform::ReadLE32(p), 4u); // two UTF-16 characters
    p += 8;
    EXPECT_EQ(p[0], 1);                          // on
    EXPECT_EQ(p[1], 0);                          // polarity
    EXPECT_EQ(platform::ReadLE16(p + 2), 0x0123);
    EXPECT_EQ(platform::ReadLE16(p + 4), 40);    // delay
    EXPECT_EQ(p[6], 3);                          // role of output 0 at start-up
    EXPECT_EQ(p[7], 60);                         // IN L
    EXPECT_EQ(platform::ReadLE16(p + 11), 56);   // limiter attack
    EXPECT_EQ(platform::ReadLE16(p + 13), 200);  // limiter threshold
    EXPECT_EQ(platform::ReadLE16(p + 15), 3);    // limiter release

    // Microphone: name, seven 32-bit values, the 16-bit level word, then 32-bit again.
    const QByteArray micBytes = Store(*source->GetMicData(0));
    const auto* m = reinterpret_cast<const uint8_t*>(micBytes.constData()) + 4 + 2 * 8;
    EXPECT_EQ(platform::ReadLE32(m), 4u);                 // level
    EXPECT_EQ(platform::ReadLE32(m + 16), 0u);            // volume
    EXPECT_EQ(int16_t(platform::ReadLE16(m + 28)), -12);  // level word
    EXPECT_EQ(platform::ReadLE32(m + 34), 9u);            // level byte 3
}

// A filter stores int type, frequency, sent frequency, double gain, int
// bypass, flat, double bandwidth, ... little-endian: the gain at byte 12 and
// the bandwidth at byte 28.
QByteArray WithFilterDoubles(QByteArray bytes, double gain, double bw)
{
    std::memcpy(bytes.data() + 12, &gain, sizeof gain);
    std::memcpy(bytes.data() + 28, &bw, sizeof bw);
    return bytes;
}

TEST_F(ArchiveTest, StoredFilterDoublesLandInTheirCodeRange)
{
    CFilter* stored = source->GetOutData(0)->GetFilter(3);
    stored->SetGainCode(250);
    stored->SetBwCode(120);
    const QByteArray bytes = Store(*stored);
    struct Case {
        double gain, bw;
        int gainCode, bwCode;
    } cases[] = {
        {2e69, 1e300, 400, 295},
        {-2e69, -1e300, 0, 0},
        {-20.0, 0.05, 0, 0},
        {20.0, 2.0, 400, 195},
        {5.0, 1.25, 250, 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        CFilter loaded;
        ASSERT_TRUE(Load(loaded, WithFilterDoubles(bytes, c.gain, c.bw)));
        EXPECT_EQ(loaded.GetGainCode(), c.gainCode);
        EXPECT_EQ(loaded.GetBwCode(), c.bwCode);
    }
    // A value that is not a number is refused and the filter keeps its own.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (auto [gain, bw] : {std::pair{nan, 1.0}, std::pair{1.0, nan}, std::pair{inf, 1.0}}) {
        CFilter loaded;
        loaded.SetGainCode(170);
        EXPECT_FALSE(Load(loaded, WithFilterDoubles(bytes, gain, bw)));
        EXPECT_EQ(loaded.GetGainCode(), 170);
    }
}

} // namespace
