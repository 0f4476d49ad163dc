/*
 * Tests the conversions between device codes and user units: the frequency grid and Q table,
 * nearest-code lookups, graph pixel mappings for gain and log frequency, delay steps in
 * centimetres and inches, ratio-code snapping, and fixed-width name fields. Text conversion
 * reports refusals through SetModelMessageBox. FixedTextTest therefore installs MessageLog to
 * capture each message, then removes it and resets g_bChinese after every test. The name test
 * copies g_PresetImages aside and puts it back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstring>
#include <thread>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/PresetImage.h"

namespace {

TEST(ValueCodes, FrequencyGridHoldsDeviceValues)
{
    const struct {
        int index;
        double hz;
    } rows[] = {
        {0, 19.7}, {16, 31.3}, {40, 62.5}, {64, 125}, {112, 500}, {136, 1000}, {160, 2000},
        {184, 4000}, {208, 8000}, {232, 16000}, {239, 19585}, {240, 20000},
        // the device's own values that the rule does not give
        {72, 158}, {76, 179}, {99, 344}, {105, 409}, {137, 1030}, {138, 1060}, {139, 1090},
        {140, 1123}, {142, 1190}, {182, 3776}, {192, 5000}, {217, 10374}, {222, 11987},
        // rule values next to them
        {71, 153}, {141, 1155}, {193, 5187}, {56, 99.2}, {57, 102},
    };
    // Both the device's own values and values given by the rule are pinned. The whole grid must
    // also rise strictly, ending at 20000 Hz at index 240.
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(g_dFreqTable[r.index], r.hz) << "index " << r.index;
    for (int i = 1; i < kFreqPoints; ++i)
        EXPECT_LT(g_dFreqTable[i - 1], g_dFreqTable[i]) << "index " << i;
}

TEST(ValueCodes, QTableFollowsBandwidthRule)
{
    const struct {
        int code;
        double q;
    } rows[] = {{0, 28.852}, {1, 24.043}, {52, 2.515}, {95, 1.414}, {195, 0.667}, {295, 0.404}};
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(g_dBwQTable[r.code], r.q) << "code " << r.code;
    // Q falls as the code rises, from 28.852 at code 0 down to 0.404 at code 295.
    for (int i = 1; i < kBwCodes; ++i)
        EXPECT_LT(g_dBwQTable[i], g_dBwQTable[i - 1]) << "code " << i;
}

TEST(ValueCodes, FreqToIndexFindsNearestWithTiesUp)
{
    const struct {
        double f;
        int index;
    } rows[] = {
        {1010, 136}, {1015, 137}, {1000, 136}, {25000, 240}, {20000, 240}, {5, 0}, {0, 0},
        {-3, 0}, {19.7, 0}, {19.9, 0}, {20.01, 1}, {5020, 192}, {5100, 193},
    };
    // 1010 Hz is 10 from 1000 (index 136) and 20 from 1030, so it maps to 136. 1015 is 15 from
    // both, and the tie goes up to 137. 5100 is 100 from 5000 but 87 from 5187, so it maps to 193.
    // Values below the grid map to 0 and values above it to 240.
    for (const auto& r : rows)
        EXPECT_EQ(FreqToIndex(r.f), r.index) << "f " << r.f;
}

TEST(ValueCodes, QToBwIndex)
{
    // Q values outside the table clamp: 0.3 goes to the last code 295, and 100 goes to code 0.
    // BwIndexToQ reads the table entry back.
    EXPECT_EQ(QToBwIndex(1.414), 95);
    EXPECT_EQ(QToBwIndex(0.3), 295);
    EXPECT_EQ(QToBwIndex(100), 0);
    EXPECT_EQ(QToBwIndex(28.852), 0);
    EXPECT_EQ(QToBwIndex(0.404), 295);
    EXPECT_DOUBLE_EQ(BwIndexToQ(95), 1.414);
}

TEST(ValueCodes, GraphMappings)
{
    // +12 dB maps to step 0, -12 dB to the full height, and 0 dB to the middle. At 230 steps, 6 dB
    // is 6/24 of 230 = 57.5; the integer form adds 0.5 and truncates to 58.
    EXPECT_EQ(GainToStep(0, 240), 120);
    EXPECT_EQ(GainToStep(12, 240), 0);
    EXPECT_EQ(GainToStep(-12, 240), 240);
    EXPECT_EQ(GainToStep(6, 230), 58); // 57.5 + 0.5, truncated
    EXPECT_FLOAT_EQ(GainToStepF(6, 230), 57.5f);

    // Three decades, 20 Hz to 20 kHz, span the width, so 100 of 300 steps is one decade (200 Hz).
    // Steps outside 0..width clamp to the ends, and a width of 2 gives 20 Hz even for step 10.
    EXPECT_EQ(LogStepToFreq(0, 300), 20);
    EXPECT_EQ(LogStepToFreq(300, 300), 20000);
    EXPECT_EQ(LogStepToFreq(350, 300), 20000);
    EXPECT_EQ(LogStepToFreq(-50, 300), 20);
    EXPECT_EQ(LogStepToFreq(100, 300), 200);
    EXPECT_EQ(LogStepToFreq(10, 2), 20); // a graph too narrow for a decade

    // FreqToLogStep goes the other way: 2000 Hz is two decades, step 200 of 300. With width 301,
    // 20 kHz lands on step 300.
    EXPECT_EQ(FreqToLogStep(20, 300), 0);
    EXPECT_EQ(FreqToLogStep(2000, 300), 200);
    EXPECT_EQ(FreqToLogStep(20000, 301), 300);
    EXPECT_FLOAT_EQ(FreqToLogStepF(200, 300), 100.0f);
}

TEST(ValueCodes, ZeroFrequencyDrawsAtTwentyHertz)
{
    // Zero and negative frequencies draw at step 0, the 20 Hz line.
    EXPECT_EQ(FreqToLogStep(0, 300), 0);
    EXPECT_EQ(FreqToLogStep(-5, 300), 0);
    EXPECT_FLOAT_EQ(FreqToLogStepF(0, 300), 0.0f);
}

TEST(ValueCodes, StepToGainRoundsToWholeDecibels)
{
    const struct {
        int y, steps;
        double dB;
    } rows[] = {
        {120, 240, 0.0}, // the centre line gives 0 dB back
        {0, 240, 12.0}, {240, 240, -12.0}, {115, 240, 1.0}, {125, 240, -1.0},
        {114, 240, 1.0}, // 0.6 dB
        {126, 240, -1.0}, // -0.6 dB
        {119, 240, 0.0}, // 0.1 dB
        {105, 240, 2.0}, // 1.5 dB rounds away from zero
        {135, 240, -2.0},
    };
    // Each step is 0.1 dB at 240 steps. y 105 is 15 steps above the centre, 1.5 dB, which rounds
    // away from zero to 2. A 0.6 dB offset gives 1, and a 0.1 dB offset gives 0.
    for (const auto& r : rows)
        EXPECT_DOUBLE_EQ(StepToGain(r.y, r.steps), r.dB) << "y " << r.y;
}

TEST(ValueCodes, DelayStepsInCentimetres)
{
    const struct {
        int step, delta, result;
    } rows[] = {
        {0, 1, 1}, {1, 1, 3}, {3, -1, 2}, {0, -1, 0}, {383, 1, 384}, {384, 1, 384},
        {384, -1, 383}, {1, -1, 0},
    };
    // Steps are not all one code wide: up from 1 goes to 3, but down from 3 goes to 2. Results
    // hold at 0 and 384.
    for (const auto& r : rows)
        EXPECT_EQ(DelayStepToCm(r.step, r.delta), r.result) << r.step << " by " << r.delta;
}

TEST(ValueCodes, DelayStepsInInchesSnapToWholeInch)
{
    const struct {
        int step, delta, result;
    } rows[] = {
        {0, 1, 4}, {10, -1, 7}, {0, -1, 0}, {384, 1, 384}, {4, 1, 7}, {4, -1, 0},
    };
    // Inch steps jump between whole-inch codes: 0 up gives 4, 4 up gives 7, 10 down gives 7, and 4
    // down gives 0.
    for (const auto& r : rows)
        EXPECT_EQ(DelayStepToInch(r.step, r.delta), r.result) << r.step << " by " << r.delta;
}

TEST(ValueCodes, DelayStepsStayInRangeAndEnd)
{
    // Every step up to kMaxDelayCode, with deltas of up to 10 either way, must stay within
    // 0..kMaxDelayCode in both units.
    for (int step = 0; step <= kMaxDelayCode; ++step) {
        for (int delta : {-10, -1, 0, 1, 10}) {
            const int cm = DelayStepToCm(step, delta);
            const int inch = DelayStepToInch(step, delta);
            EXPECT_GE(cm, 0);
            EXPECT_LE(cm, kMaxDelayCode);
            EXPECT_GE(inch, 0);
            EXPECT_LE(inch, kMaxDelayCode);
        }
    }
}

TEST(ValueCodes, SnapRatioCode)
{
    // 12 and 17 snap to 16, 20 to 26, and 30 to 36, while 21 and 26 stay. Anything from 190 up
    // becomes 191, and small values and 186 pass through. Both snap functions must agree on every
    // row.
    const int rows[][2] = {{12, 16}, {17, 16}, {20, 26}, {21, 21}, {26, 26}, {30, 36},
                           {190, 191}, {250, 191}, {5, 5}, {11, 11}, {186, 186}};
    for (const auto& r : rows) {
        EXPECT_EQ(SnapRatioCode(r[0]), r[1]) << r[0];
        EXPECT_EQ(SnapRatioCodeB(r[0]), r[1]) << r[0];
    }
}

struct MessageLog {
    // Static inline members let a plain function pointer record into shared state. Record returns
    // 1 as the box's answer.
    static inline QString text;
    static inline int code = 0;
    static inline int calls = 0;
    static int Record(const QString& t, unsigned, int c)
    {
        text = t;
        code = c;
        ++calls;
        return 1;
    }
};

class FixedTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageLog::calls = 0;
        SetModelMessageBox(&MessageLog::Record);
    }
    void TearDown() override
    {
        SetModelMessageBox(nullptr);
        g_bChinese = 0;
    }
};

TEST_F(FixedTextTest, NameThatFitsIsPaddedWithNul)
{
    char field[16];
    std::memset(field, 'x', sizeof field);
    // A 16-byte field takes at most 15 characters plus one NUL. A shorter name is padded with NUL
    // to the end of the field, and no message is raised.
    ASSERT_TRUE(CStringToFixed(field, 16, QStringLiteral("ABCDEFGHIJKLMNO")));
    EXPECT_EQ(std::memcmp(field, "ABCDEFGHIJKLMNO\0", 16), 0);

    char shortField[8];
    std::memset(shortField, 'x', sizeof shortField);
    ASSERT_TRUE(CStringToFixed(shortField, 8, QStringLiteral("Sub")));
    EXPECT_EQ(std::memcmp(shortField, "Sub\0\0\0\0\0", 8), 0);
    EXPECT_EQ(MessageLog::calls, 0);
}

TEST_F(FixedTextTest, TooLongNameIsRefusedWithMessage)
{
    char field[16];
    std::memset(field, 'x', sizeof field);
    // Sixteen characters leave no room for the NUL, so the conversion is refused. The field is
    // then zeroed, and an English message with code -3 is raised.
    EXPECT_FALSE(CStringToFixed(field, 16, QStringLiteral("ABCDEFGHIJKLMNOP")));
    const char zeros[16] = {};
    EXPECT_EQ(std::memcmp(field, zeros, 16), 0);
    EXPECT_EQ(MessageLog::calls, 1);
    EXPECT_EQ(MessageLog::text, QStringLiteral("Char len error!"));
    EXPECT_EQ(MessageLog::code, -3);

    // With g_bChinese set, six characters encode to 12 GBK bytes, more than the 8-byte field
    // holds. The refusal text is then Chinese and the code is -2.
    g_bChinese = 1;
    EXPECT_FALSE(CStringToFixed(field, 8, QStringLiteral("低音炮左声道")));   // 12 GBK bytes
    EXPECT_EQ(MessageLog::text, QStringLiteral("字符长度错误!"));
    EXPECT_EQ(MessageLog::code, -2);
}

// The transfer thread builds frames as well; the refusal it may raise is a
// window, so it must be shown by the application's thread.
TEST_F(FixedTextTest, RefusalOnAWorkerThreadIsShownByTheApplicationThread)
{
    // The static lets a captureless lambda, convertible to a function pointer, record the thread
    // it ran on.
    static std::thread::id shownOn;
    SetModelMessageBox([](const QString& t, unsigned type, int c) {
        shownOn = std::this_thread::get_id();
        return MessageLog::Record(t, type, c);
    });
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    // Eight characters in an 8-byte field are refused on the worker. The message appears only
    // after the application thread processes events, and it runs on that thread.
    std::thread worker([] {
        char field[8];
        EXPECT_FALSE(CStringToFixed(field, 8, QStringLiteral("12345678")));
    });
    worker.join();
    EXPECT_EQ(MessageLog::calls, 0); // nothing shown from the worker itself
    QCoreApplication::processEvents();
    EXPECT_EQ(MessageLog::calls, 1);
    EXPECT_EQ(shownOn, std::this_thread::get_id());
    EXPECT_EQ(MessageLog::text, QStringLiteral("Char len error!"));
}

TEST_F(FixedTextTest, ChineseNameTravelsAsGbkAndReadsBack)
{
    char field[8];
    // Three characters take six GBK bytes, and the last two bytes are NUL. FixedToCStringN decodes
    // the field back to the same text.
    ASSERT_TRUE(CStringToFixed(field, 8, QStringLiteral("左高音")));
    EXPECT_EQ(std::memcmp(field, "\xD7\xF3\xB8\xDF\xD2\xF4\0\0", 8), 0);
    EXPECT_EQ(FixedToCStringN(field, 8), QStringLiteral("左高音"));
}

TEST_F(FixedTextTest, FieldTextEndsAtNulAndIsTrimmed)
{
    const char padded[16] = {' ', ' ', 'R', 'o', 'c', 'k', ' ', ' '};
    // FixedToCString stops at the first NUL and trims spaces. On a field with no NUL it keeps only
    // 7 of 8 bytes, while FixedToCStringN keeps all 8.
    EXPECT_EQ(FixedToCString(padded, 16), QStringLiteral("Rock"));

    const char full[8] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'};
    EXPECT_EQ(FixedToCString(full, 8), QStringLiteral("ABCDEFG"));
    EXPECT_EQ(FixedToCStringN(full, 8), QStringLiteral("ABCDEFGH"));

    EXPECT_EQ(IsBlank(FixedToCString("               ", 16)), 1);
    EXPECT_EQ(IsBlank(QStringLiteral(" x ")), 0);
}

TEST(ValueCodes, NameExistsComparesOtherStoredPresets)
{
    PresetImage saved[kPresetSlots];
    // The global preset table is copied aside and zeroed, so only slot 2 holds a name.
    std::memcpy(saved, g_PresetImages, sizeof saved);
    std::memset(g_PresetImages, 0, sizeof g_PresetImages);
    std::memcpy(g_PresetImages[2].name, "Concert Hall 01", 16);

    // Only the first n bytes are compared, capped at the name's size. The caller's own slot never
    // counts, and with the third argument 0 even an equal name is not reported.
    EXPECT_EQ(NameExists(0, "Concert Hall 0X", 1, 13), 1);  // equal in the first 13 bytes
    EXPECT_EQ(NameExists(0, "Concert Hall 0X", 1, 15), 0);
    EXPECT_EQ(NameExists(2, "Concert Hall 01", 1, 13), 0);  // its own slot does not count
    EXPECT_EQ(NameExists(0, "Concert Hall 01", 0, 13), 0);
    EXPECT_EQ(NameExists(0, "Concert Hall 01", 1, 999), 1); // the compare stays inside the name

    std::memcpy(g_PresetImages, saved, sizeof saved);
}

TEST(ValueCodes, ProgramTexts)
{
    EXPECT_EQ(g_strCustomName, QStringLiteral("Custom"));
    EXPECT_TRUE(g_strSentName.isEmpty());
    EXPECT_EQ(g_strChName[0], QStringLiteral("CH1"));
    EXPECT_EQ(g_strChName[7], QStringLiteral("CH8"));
}

} // namespace
