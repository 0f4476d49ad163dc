/*
 * Tests the conversion between stored integer codes and the text the settings pages show and
 * accept. Each `Params` from `P` names a display type, a code range, a step, an offset, a unit and
 * a language. `Format` turns a code into text and may write a clamped code back. `CommitParse`
 * turns typed text into a `Commit` whose `store`, `notify` and `refused` flags tell the caller
 * what to do with its `value`, and `SilentParse` returns a code or the held one. The round-trip
 * test ties these together, and the locale test checks that numbers keep a decimal point under a
 * comma locale, restoring the process locale and `LOCPATH` afterwards.
 */
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "controls/DisplayTypes.h"

using namespace displaytypes;

namespace {

// Fills a `Params` field by field: step and offset default to 0, the unit to empty, and `cn` false
// picks the English words, so code 0 of a gain shows "OFF" rather than "关闭".
Params P(int type, int min, int max, double step = 0, double offset = 0, QString unit = {}, bool cn = false)
{
    Params p;
    p.type = type;
    p.min = min;
    p.max = max;
    p.step = step;
    p.offset = offset;
    p.unit = unit;
    p.chinese = cn;
    return p;
}

// The pages' settings.
const Params kGain = P(kDbLevel, 0, 600, 0.1, 60);
// Volume counts whole dB: code 75 shows 75*1-60 = 15dB and code 1 shows -59dB, while code 0 shows
// OFF.
const Params kVolume = P(kDbVolume, 0, 75, 1, 60);
// Band gain has no OFF word: 80 shows 8.0-20 = -12.0, 200 shows 0.0 and 320 shows 12.0, with no
// unit.
const Params kBandGain = P(kDbPlain, 80, 320, 0.1, 20);
const Params kFreq = P(kFreqBare, 20, 20000);
const Params kXover = P(kFreqHz, 20, 20000);
// Q codes run the other way: 0 shows 28.85, 95 shows 1.414 and 295 shows 0.404, so a larger typed
// Q gives a smaller code.
const Params kQBw = P(kQ, 0, 295);
// The cases show 384 as 8.000 ms and typed " 1ms" as 48, so these codes advance 48 per
// millisecond.
const Params kMs = P(kDelayMs, 0, 384);
// Centimetres and inches share the delay codes but show whole units, so several codes show one
// text: code 48 shows 35 cm and 14 inch.
const Params kCm = P(kDelayCm, 0, 384);
const Params kInch = P(kDelayInch, 0, 384);
const Params kMix = P(kPercent, 0, 100, 1);
const Params kLevelDbu = P(kDbLevel, 0, 100, 1, 120, "dBu");
// Threshold's top code 420 shows 12.0dBu, while the limit and Vpp types below show the same top
// code as OFF.
const Params kThreshold = P(kDbThreshold, 0, 420, 0.1, 30);
// The attack cases show codes 0..6 as 0.3..0.9 ms in tenths, code 7 as 1ms and code 206 as 200ms.
const Params kAttackT = P(kAttack, 0, 206);
const Params kRelease = P(kIntUnit, 50, 5000, 0, 0, "ms");
// The ratio cases fit (code+9)/10 with one decimal: 2 is 1.1:1, 11 is 2.0:1 and 191 is 20.0:1,
// while code 1 shows a bare "1:1".
const Params kRatioT = P(kRatio, 1, 191);
const Params kWhole = P(kDbWhole, 0, 120, 1, 120);
const Params kWholeDb = P(kDbWhole, 0, 120, 1, 120, "dB");
const Params kSec = P(kSeconds, 0, 100, 0.01, 100, "s");
const Params kSecInt = P(kIntScaled, 2, 30, 1, 1, "s");
const Params kPort = P(kIntScaled, 1, 65535, 1);
const Params kLimit = P(kDbLimit, 0, 420, 0.1, 30);
const Params kVolts = P(kVpp, 0, 420, 0.1, 30);

struct FormatCase {
    const char* name;
    Params p;
    int v;
    const char* text;
};

QString Fmt(const Params& p, int v)
{
    QString t = QStringLiteral("<none>");
    Format(p, v, &t);
    return t;
}

// Always commits as modified text, so the flags depend on the text alone; the held value defaults
// to 0.
Commit Typed(const Params& p, const char* text, int current = 0)
{
    return CommitParse(p, QString::fromUtf8(text), current, true);
}

} // namespace

TEST(DisplayTypes, FormatsEveryUnitOfThePages)
{
    // For the dB types the shown number is code*step-offset: gain 567 is 56.7-60 = -3.3dB and the
    // dBu level 1 is 1-120 = -119dBu.
    const FormatCase cases[] = {
        {"gain off", kGain, 0, "OFF"},
        {"gain low", kGain, 1, "-59.9dB"},
        {"gain top", kGain, 600, "0.0dB"},
        {"gain -3.3", kGain, 567, "-3.3dB"},
        {"gain off cn", P(kDbLevel, 0, 600, 0.1, 60, {}, true), 0, "关闭"},
        {"volume off", kVolume, 0, "OFF"},
        {"volume", kVolume, 1, "-59dB"},
        {"volume top", kVolume, 75, "15dB"},
        {"band gain low", kBandGain, 80, "-12.0"},
        {"band gain 0", kBandGain, 200, "0.0"},
        {"band gain top", kBandGain, 320, "12.0"},
        {"freq bare", kFreq, 1000, "1000"},
        {"crossover", kXover, 20000, "20000Hz"},
        {"q code 0", kQBw, 0, "28.85"},
        {"q code 95", kQBw, 95, "1.414"},
        {"q code 295", kQBw, 295, "0.404"},
        {"ms top", kMs, 384, "8.000"},
        {"ms 4 steps", kMs, 4, "0.083"},
        {"ms unit en", P(kDelayMs, 0, 384, 0, 0, "ms"), 4, "0.083MS"},
        {"ms unit cn", P(kDelayMs, 0, 384, 0, 0, "ms", true), 4, "0.083毫秒"},
        {"cm top", kCm, 384, "277"},
        {"cm 1 ms", kCm, 48, "35"},
        {"cm unit", P(kDelayCm, 0, 384, 0, 0, "x"), 48, "35CM"},
        {"inch top", kInch, 384, "109"},
        {"inch 1 ms", kInch, 48, "14"},
        {"inch unit cn", P(kDelayInch, 0, 384, 0, 0, "x", true), 48, "14英寸"},
        {"mix", kMix, 57, "57"},
        {"level dBu", kLevelDbu, 1, "-119dBu"},
        {"level dBu top", kLevelDbu, 100, "-20dBu"},
        {"threshold", kThreshold, 0, "-30.0dBu"},
        {"threshold top", kThreshold, 420, "12.0dBu"},
        {"attack 0", kAttackT, 0, "0.3ms"},
        {"attack 6", kAttackT, 6, "0.9ms"},
        {"attack 7", kAttackT, 7, "1ms"},
        {"attack top", kAttackT, 206, "200ms"},
        {"release", kRelease, 50, "50ms"},
        {"ratio 1", kRatioT, 1, "1:1"},
        {"ratio 2", kRatioT, 2, "1.1:1"},
        {"ratio 10", kRatioT, 10, "1.9:1"},
        {"ratio 11", kRatioT, 11, "2.0:1"},
        {"ratio 16", kRatioT, 16, "2.5:1"},
        {"ratio 191", kRatioT, 191, "20.0:1"},
        {"whole dBu", kWhole, 0, "-120dBu"},
        {"whole dB", kWholeDb, 120, "0dB"},
        {"seconds", kSec, 100, "1.00s"},
        {"seconds int", kSecInt, 2, "2s"},
        {"port", kPort, 8899, "8899"},
        {"limit", kLimit, 419, "11.9dBu"},
        {"limit off", kLimit, 420, "OFF"},
        {"vpp at 0 dB", kVolts, 300, "2.200Vpp"},
        {"vpp low", kVolts, 0, "0.070Vpp"},
        {"vpp 419", kVolts, 419, "8.658Vpp"},
        {"vpp off", kVolts, 420, "OFF"},
        {"temperature", P(12, 0, 200), 75, "25C(77F)"},
        {"balance right", P(31, 0, 200), 40, "R_60%"},
        {"balance off", P(31, 0, 200), 100, "OFF"},
        {"balance off cn", P(31, 0, 200, 0, 0, {}, true), 100, "关闭"},
        {"balance left", P(31, 0, 200), 150, "L_50%"},
        {"balance beyond", P(31, 0, 200), 201, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Fmt(c.p, c.v), QString::fromUtf8(c.text)) << c.name;
}

TEST(DisplayTypes, TypesWithoutFormatLeaveTheText)
{
    // These types have no format: `Format` returns false and leaves the caller's text as it was.
    for (int type : {34, 35, 39, 41, 99}) {
        int v = 5;
        QString t = QStringLiteral("kept");
        EXPECT_FALSE(Format(P(type, 0, 10), v, &t)) << type;
        EXPECT_EQ(t, QStringLiteral("kept"));
    }
}

TEST(DisplayTypes, ClampingFormatsStoreTheClampedValue)
{
    // `Format` takes the code by reference and writes back the clamped one: mix 150 becomes 100,
    // and Vpp 500 becomes 420, which then shows OFF.
    int v = 150;
    QString t;
    ASSERT_TRUE(Format(kMix, v, &t));
    EXPECT_EQ(v, 100);
    EXPECT_EQ(t, QStringLiteral("100"));
    v = 500;
    ASSERT_TRUE(Format(kVolts, v, &t));
    EXPECT_EQ(v, 420);
    EXPECT_EQ(t, QStringLiteral("OFF"));
    v = -3;
    ASSERT_TRUE(Format(kWhole, v, &t));
    EXPECT_EQ(v, 0);
}

TEST(DisplayTypes, CommitParsesEveryUnitWithClamping)
{
    // Typed text goes through the inverse of the format and truncates between codes: gain "-3.25"
    // is (-3.25+60)/0.1 = 567.5, stored as 567.
    struct Case {
        const char* name;
        Params p;
        const char* text;
        int value;
    } cases[] = {
        {"gain OFF", kGain, "OFF", 0},
        {"gain 关闭", kGain, "关闭", 0},
        {"gain below range", kGain, "-70", 0},
        {"gain -3.25", kGain, "-3.25", 567},
        {"gain above range", kGain, "5", 600},
        {"gain with unit", kGain, "-12dB", 480},
        {"volume OFF", kVolume, "OFF", 0},
        {"band gain", kBandGain, "3.5", 235},
        {"band gain too low", kBandGain, "-40", 80},
        {"ms between codes truncates", kMs, "0.1", 4},
        {"ms as shown", kMs, "0.062", 3},
        {"q as shown", kQBw, "28.85", 0},
        {"vpp as shown", kVolts, "2.225Vpp", 301},
        {"ms top", kMs, "9", 384},
        {"ms negative", kMs, "-1", 0},
        {"cm 35", kCm, "35", 49},
        {"cm clamps", kCm, "500", 384},
        {"inch clamps", kInch, "200", 384},
        {"inch 14", kInch, "14", 49},
        {"freq k", kFreq, "25k", 25},
        {"freq high", kXover, "30000", 20000},
        {"limit OFF", kLimit, "OFF", 420},
        {"threshold OFF", kThreshold, "OFF", 420},
        {"vpp 0", kVolts, "0", 0},
        {"vpp negative", kVolts, "-3", 0},
        {"vpp 2.2", kVolts, "2.2", 300},
        {"vpp OFF", kVolts, "OFF", 420},
        {"q 50", kQBw, "50", 0},
        {"q tiny", kQBw, "0.1", 295},
        {"q 1.414", kQBw, "1.414", 95},
        {"attack 0.3", kAttackT, "0.3", 0},
        {"attack 0.9", kAttackT, "0.9", 6},
        {"attack 5", kAttackT, "5", 11},
        {"attack too big", kAttackT, "900", 206},
        {"attack too small", kAttackT, "0", 0},
        {"release clamps", kRelease, "10", 50},
        {"seconds", kSec, "0.5", 50},
        {"seconds clamps", kSec, "3", 100},
        {"seconds int", kSecInt, "40", 30},
        {"port", kPort, "8899", 8899},
        {"mix clamps", kMix, "150", 100},
        {"mix negative", kMix, "-5", 0},
        {"whole", kWhole, "-20", 100},
    };
    for (const auto& c : cases) {
        // The held value 7 is expected by no case, so a parse that kept the held value instead of
        // reading the text would fail.
        const Commit r = Typed(c.p, c.text, 7);
        EXPECT_TRUE(r.store) << c.name;
        EXPECT_TRUE(r.notify) << c.name;
        EXPECT_EQ(r.value, c.value) << c.name;
    }
}

// Every code of every type the pages select, in both languages and with the
// units the pages use: the shown text, typed back through the commit and the
// silent parse, shows the same text again, and gives the same code wherever
// no other code shows that text (whole centimetres and inches stand for
// several delay codes).
TEST(DisplayTypes, TypingTheShownTextKeepsTheValue)
{
    std::vector<Params> rows = {kGain,      kVolume, kBandGain, kFreq,   kXover, kQBw,      kMix,
                                kLevelDbu,  kThreshold, P(kDbThreshold, 0, 360, 0.1, 30), kAttackT,
                                kRelease,   kWhole,  kWholeDb,  kSec,    kSecInt, kPort,    kLimit,
                                kVolts,     P(kDbLevel, 0, 100, 1, 120), kRatioT};
    // Each delay type is tried with and without a unit and at three temperature settings, all over
    // the full 0..384 code range.
    for (int type : {kDelayMs, kDelayMsAlt, kDelayCm, kDelayInch}) {
        for (const char* unit : {"", "x"}) {
            for (int temperature : {50, 75, 100}) {
                Params p = P(type, 0, 384, 0, 0, unit);
                p.temperature = temperature;
                rows.push_back(p);
            }
        }
    }
    for (Params p : rows) {
        for (bool cn : {false, true}) {
            p.chinese = cn;
            // Counts how many codes show each text; only a text shown by exactly one code must
            // parse back to that very code.
            std::map<QString, int> codesShowing;
            for (int v = p.min; v <= p.max; ++v)
                ++codesShowing[Fmt(p, v)];
            // The ratio has no parse, so its commit must not store; it starts from `v` itself so
            // that the kept value still shows the same text.
            const bool parses = p.type != kRatio;
            for (int v = p.min; v <= p.max; ++v) {
                const QString shown = Fmt(p, v);
                const std::string where = "type " + std::to_string(p.type) + " unit '" + p.unit.toStdString()
                    + "' T " + std::to_string(p.temperature) + (cn ? " cn" : " en") + " code " + std::to_string(v)
                    + " text " + shown.toStdString();
                // Start from another code so that a parse which keeps the held value shows up.
                const int other = v == p.min ? p.max : p.min;
                const Commit c = CommitParse(p, shown, parses ? other : v, true);
                ASSERT_EQ(c.store, parses) << where;
                const int silent = SilentParse(p, shown, parses ? other : v);
                // Both the commit's value and the silent parse's value must show the text they
                // were parsed from.
                for (int back : {c.value, silent}) {
                    ASSERT_EQ(Fmt(p, back), shown) << where << " parsed to " << back;
                    if (codesShowing[shown] == 1) {
                        ASSERT_EQ(back, v) << where;
                    }
                }
            }
        }
    }
}

// A text with no number in it is refused by every type that parses typed
// text, the commit parse and the silent one alike: the held value stays and
// nothing is sent (read as 0 it would jump to the range's end). A text that
// starts with a number reads as before, whatever follows it.
TEST(DisplayTypes, ATextWithNoNumberIsRefused)
{
    // Every type the pages parse, with the ratio left out because it has no parse at all.
    const Params parsed[] = {kGain, kVolume, kBandGain, kFreq,   kXover, kQBw,      kMs,    kCm,    kInch,  kMix,
                             kLevelDbu, kThreshold, kAttackT, kRelease, kWhole, kSec, kSecInt, kPort, kLimit, kVolts};
    // None of these has a digit at its start after optional spaces, a sign or a point; in " - 3"
    // the digit only follows a space behind the sign.
    const char* const noNumber[] = {"", "   ", "dB", "Hz", "-", "+", ".", "-.", " - 3", "abc", "inf", "nan", "e5"};
    for (const Params& p : parsed) {
        // A held value of `min + 1` differs from both range ends, so a text read as 0 and then
        // clamped would show up as a change.
        const int current = p.min + 1;
        for (const char* text : noNumber) {
            SCOPED_TRACE(std::string("type ") + std::to_string(p.type) + " \"" + text + "\"");
            // The text is refused whether or not it is marked modified.
            for (const bool modified : {true, false}) {
                const Commit r = CommitParse(p, QString::fromUtf8(text), current, modified);
                EXPECT_TRUE(r.refused);
                EXPECT_FALSE(r.store);
                EXPECT_FALSE(r.notify);
                EXPECT_EQ(r.value, current);
            }
            EXPECT_EQ(SilentParse(p, QString::fromUtf8(text), current), current);
        }
    }
    // Only the OFF words a type reads stand for a value; elsewhere they are letters.
    EXPECT_TRUE(Typed(kBandGain, "OFF", 100).refused);
    EXPECT_TRUE(Typed(kQBw, "OFF", 9).refused);
    EXPECT_TRUE(Typed(kXover, "关闭", 100).refused);
    // The gain reads "关闭" as its OFF word, so here the word is a value and not letters.
    EXPECT_FALSE(Typed(kGain, "关闭", 100).refused);
    // atoi reads no number from a point: the integer types refuse ".5".
    EXPECT_TRUE(Typed(kMix, ".5", 40).refused);

    // The number read stops at the first non-number character: whole "-12dB" is -12+120 = 108, and
    // band gain "-.5" is (-0.5+20)/0.1 = 195.
    const struct {
        const char* name;
        Params p;
        const char* text;
        int value;
    } leading[] = {
        {"whole dB with unit", kWhole, "-12dB", 108},
        {"mix with trailing text", kMix, "12dB", 12},
        {"spaces and sign", kBandGain, "  +3.5x", 235},
        {"a point and a digit", kBandGain, "-.5", 195},
        {"crossover with unit", kXover, "250Hz7", 250},
        {"delay", kMs, " 1ms", 48},
    };
    for (const auto& c : leading) {
        const Commit r = Typed(c.p, c.text, 7);
        EXPECT_FALSE(r.refused) << c.name;
        EXPECT_TRUE(r.store && r.notify) << c.name;
        EXPECT_EQ(r.value, c.value) << c.name;
    }
}

TEST(DisplayTypes, CommitWithoutChangeStoresOnlyWhereTheTypeSaysSo)
{
    // Frequencies are stored even without a change, but not sent.
    Commit r = CommitParse(kFreq, QStringLiteral("30000"), 100, false);
    // Without a change the frequency still clamps 30000 to 20000 and stores it, but `notify` stays
    // false so nothing is sent.
    EXPECT_TRUE(r.store);
    EXPECT_EQ(r.value, 20000);
    EXPECT_FALSE(r.notify);
    // The others change nothing.
    for (const Params& p : {kGain, kMs, kCm, kInch, kQBw, kAttackT, kMix, kVolts, kSec}) {
        r = CommitParse(p, QStringLiteral("3"), 42, false);
        EXPECT_FALSE(r.store) << p.type;
        EXPECT_FALSE(r.notify) << p.type;
    }
}

TEST(DisplayTypes, TextsThatCommitNothing)
{
    // "OFF" in a frequency field stays and nothing is committed.
    Commit r = Typed(kXover, "OFF", 100);
    EXPECT_FALSE(r.store);
    EXPECT_FALSE(r.notify);
    // The ratio has no parse.
    r = Typed(kRatioT, "5", 11);
    EXPECT_FALSE(r.store);
    EXPECT_FALSE(r.notify);
    // Between 0.9 and 1 ms the attack keeps its value, shown again.
    r = Typed(kAttackT, "0.95", 3);
    EXPECT_EQ(r.value, 3);
    EXPECT_TRUE(r.notify);
}

TEST(DisplayTypes, SilentParse)
{
    // The silent parse rounds where the commit truncates: 0.1 ms is 4.8 codes, giving 5 here
    // against 4 in the commit. It also keeps the held value for text out of range, where gain and
    // mix clamp instead.
    struct Case {
        const char* name;
        Params p;
        const char* text;
        int current;
        int value;
    } cases[] = {
        {"ms between codes rounds", kMs, "0.1", 0, 5},
        {"ms 8", kMs, "8", 0, 384},
        {"ms out of range keeps", kMs, "9", 17, 17},
        {"cm", kCm, "35", 0, 49},
        {"cm out of range keeps", kCm, "300", 17, 17},
        {"cm shown at the top", kCm, "277", 17, 384},
        {"inch", kInch, "109.1", 0, 384},
        {"freq", kFreq, "1000", 20, 1000},
        {"freq out of range keeps", kFreq, "30000", 20, 20},
        {"gain", kGain, "-20", 0, 400},
        {"gain clamps", kGain, "-80", 5, 0},
        {"q", kQBw, "1.414", 0, 95},
        {"q out of range keeps", kQBw, "50", 9, 9},
        {"attack", kAttackT, "0.5", 0, 2},
        {"attack above keeps", kAttackT, "201", 9, 9},
        {"mix clamps", kMix, "300", 0, 100},
        {"ratio keeps", kRatioT, "2", 11, 11},
        {"vpp", kVolts, "2.2", 0, 300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SilentParse(c.p, QString::fromUtf8(c.text), c.current), c.value) << c.name;
}

// Builds a locale with a decimal comma into a folder of the test's own (the
// machine may have none installed); false when the system cannot.
bool MakeCommaLocale(const std::string& dir)
{
    // `localedef` compiles the locale into this folder; setting `LOCPATH` to the folder later
    // makes `setlocale` look there.
    const std::string out = dir + "/de_DE.UTF-8";
    const char* argv[] = {"localedef", "-i", "de_DE", "-f", "UTF-8", out.c_str(), nullptr};
    pid_t pid = 0;
    // `posix_spawnp` searches `PATH`, so a machine without `localedef` returns false here and the
    // test is skipped.
    if (posix_spawnp(&pid, "localedef", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0)
        return false;
    int status = 0;
    // Blocks until `localedef` has finished, so the locale files are complete before `setlocale`
    // reads them.
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) <= 1; // 1: warnings only
}

TEST(DisplayTypes, NumbersIgnoreTheUserLocale)
{
    // `mkdtemp` replaces the six X's with a unique name and creates the folder, or returns null on
    // failure.
    char dirTemplate[] = "/tmp/dsp-locale-XXXXXX";
    const char* dir = mkdtemp(dirTemplate);
    ASSERT_NE(dir, nullptr);
    const bool built = MakeCommaLocale(dir);
    const char* oldPath = std::getenv("LOCPATH");
    const std::string savedPath = oldPath ? oldPath : "";
    // Copied into a string because the pointer `setlocale` returns may be overwritten by the next
    // `setlocale` call.
    const std::string savedLocale = std::setlocale(LC_ALL, nullptr);
    setenv("LOCPATH", dir, 1);
    // `setlocale` returns null when the locale cannot be loaded; either failure leaves `switched`
    // false and ends in a skip after cleanup.
    const bool switched = built && std::setlocale(LC_ALL, "de_DE.UTF-8");
    char probe[16];
    // The probe confirms the C library really writes a comma before the number formatting is
    // checked against it.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    if (switched) {
        EXPECT_STREQ(probe, "1,5"); // the C library now writes a comma
        EXPECT_EQ(Fmt(kGain, 567), QStringLiteral("-3.3dB"));
        EXPECT_EQ(Fmt(kMs, 4), QStringLiteral("0.083"));
        EXPECT_EQ(Typed(kGain, "-3.25").value, 567);
        EXPECT_DOUBLE_EQ(CAtof(QStringLiteral("1.5")), 1.5);
    }
    // The locale and `LOCPATH` are restored before any skip, since `GTEST_SKIP` returns from the
    // test and nothing after it would run; failed `EXPECT`s do not return, so this cleanup always
    // runs.
    std::setlocale(LC_ALL, savedLocale.c_str());
    if (oldPath)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    if (!switched)
        GTEST_SKIP() << "no locale with a decimal comma could be made";
}

TEST(DisplayTypes, BadTextReadsAsZero)
{
    // `CAtof` reads text with no leading number as 0.0, "nan" included, and stops at the first
    // non-number character, so "  12dB" is 12.
    EXPECT_EQ(CAtof(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(CAtof(QStringLiteral("nan")), 0.0);
    EXPECT_EQ(CAtof(QStringLiteral("  12dB")), 12.0);
    // `CAtoi` saturates at the int limits instead of wrapping: eleven nines give 2147483647 and
    // their negative gives the int minimum.
    EXPECT_EQ(CAtoi(QStringLiteral("99999999999")), 2147483647);
    EXPECT_EQ(CAtoi(QStringLiteral("-99999999999")), -2147483647 - 1);
    // A number too big for a double lands on the range end instead of
    // overflowing the code; the word "inf" holds no digit and is refused.
    EXPECT_EQ(Typed(kGain, "1e400").value, 600);
    EXPECT_EQ(Typed(kMs, "1e400").value, 384);
    EXPECT_TRUE(Typed(kGain, "inf").refused);
}
