/*
 * Converts between the integer codes of parameters and the text the numeric fields show, by the
 * display type in Params. Format builds a code's text from the type, step, offset, range, unit,
 * temperature and language. CommitParse reads typed text back into a Commit, which says whether to
 * store and send the code or refuse the text. SilentParse returns a code, or the current one when
 * the text gives none. All parsing goes through the C locale, so '.' is the decimal point whatever
 * the user's locale. TruncTyped adds slack to typed decimals, and ShownCode makes a number typed
 * exactly as Format showed it read back to the code that shows it.
 */
#include "controls/DisplayTypes.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "model/DataDefine.h"

namespace displaytypes {

namespace {

// A code v is v/48 ms: 48 codes make 1 ms.
constexpr double kMsPerStep = 1.0 / 48.0;  // one delay step
// Inches per metre, from 3.2808 feet per metre.
constexpr double kInchPerMetre = 3.2808 * 12.0;
// The peak-to-peak voltage that VppToDb and Format pair with 0 dB.
constexpr double kVppAt0dB = 2.2;
// The delay parses cap at this many milliseconds.
constexpr double kMaxDelayMs = 8.0;
const QString kOffEn = QStringLiteral("OFF");
const QString kOffCn = QStringLiteral("关闭");

// Typed decimals such as 0.29 or -59.7 are not exact in binary; without a
// little slack trunc() would land one code below the value the user typed.
constexpr double kTypedSlack = 1e-6;

locale_t CLocale()
{
    // Built once on the first call and kept for the whole program.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return loc;
}

// trunc toward zero of a typed quantity, saturated to int.
int TruncTyped(double x)
{
    if (std::isnan(x))
        return 0;
    // 0.29 × 100 gives 28.999999999999996; with the slack trunc gives 29 instead of 28.
    x = x >= 0 ? x + kTypedSlack : x - kTypedSlack;
    // Values beyond int saturate to its ends instead of overflowing the cast.
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(x));
}

int Trunc(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (x <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(std::trunc(x));
}

// For x ≥ 0 this rounds to the nearest integer with halves up: 2.5 gives 3.
int Round(double x) { return Trunc(x + 0.5); }

int Clamp(int v, int lo, int hi)
{
    // The upper bound is applied first, so with lo above hi the result is lo.
    if (v > hi)
        v = hi;
    if (v < lo)
        v = lo;
    return v;
}

QString Num(int v) { return QString::number(v); }

// The unit text appended when it is not empty.
QString WithUnit(const QString& text, const QString& unit) { return unit.isEmpty() ? text : text + unit; }

double DelayMs(int v) { return v * kMsPerStep; }

double Q(int v)
{
    // Out-of-range codes read the first or last table entry.
    if (v < 0)
        v = 0;
    if (v >= kBwCodes)
        v = kBwCodes - 1;
    return g_dBwQTable[v];
}

// The dB value x = v * s - o of the dB types.
double Db(const Params& p, int v) { return v * p.step - p.offset; }

// The OFF value a dB type reads for an OFF word, or false when it has none.
bool DbOffValue(int type, double* x)
{
    switch (type) {
    case kDbLevel: *x = -120; return true;
    case kDbThreshold: *x = 20; return true;
    case kDbLimit: *x = 12; return true;
    case kDbVolume: *x = -60; return true;
    default: return false;
    }
}

// Clamp of a dB quantity to [min * s - o, max * s - o] (max first), then the
// code. A step of 0 has no code: false.
bool DbToCode(const Params& p, double x, int* v)
{
    // With step 0.1, offset 30 and range 0..420, -20 dB gives (-20 + 30) × 10 / 1 = code 100, and
    // anything above 12 dB gives code 420.
    const double hi = p.max * p.step - p.offset;
    const double lo = p.min * p.step - p.offset;
    if (x > hi)
        x = hi;
    if (x < lo)
        x = lo;
    // NaN fails both comparisons above, so it reaches here unchanged and yields no code.
    if (p.step == 0.0 || std::isnan(x))
        return false;
    *v = TruncTyped(((x + p.offset) * 10) / (p.step * 10));
    return true;
}

double VppToDb(const QString& text)
{
    // The OFF words read as 12 dB, the OFF value of the limit type.
    if (IsOffWord(text))
        return 12;
    const double volts = CAtof(text);
    // A voltage of 0 or below has no logarithm: it reads as the lower end.
    if (!(volts > 0))
        return -std::numeric_limits<double>::infinity();
    // 2.2 Vpp reads as 0 dB and 22 Vpp as 20 dB.
    return 20 * std::log10(volts / kVppAt0dB);
}

// The distance in metres that the longest delay covers: at temperature code 50 that is 331 / 1000
// × 8 = 2.648.
double MaxCm(const Params& p) { return SoundSpeed(p.temperature) / 1000 * kMaxDelayMs; }
double MaxInch(const Params& p) { return SoundSpeedInch(p.temperature) / 1000 * kMaxDelayMs * kInchPerMetre; }

int AttackCode(double x, int current, int max)
{
    // From 0.3 to 0.9 ms in tenths: 0.4 gives (0.4 - 0.3) / 0.1 ≈ 0.9999999999999998, which the
    // slack turns into code 1.
    if (x >= 0.3 && x <= 0.9)
        return TruncTyped((x - 0.3) / 0.1);
    // Whole milliseconds from 1 follow the seven tenths codes: 1 ms is code 7. Numbers between 0.9
    // and 1 or above max keep the current code.
    if (x >= 1 && x <= max)
        return TruncTyped(x) + 6;
    return current;
}

// The number a code's text shows, or NaN when the text has none (an OFF word).
double ShownNumber(const Params& p, int v)
{
    QString t;
    // Types without a format, or with an OFF text, give NaN, which equals no number, so ShownCode
    // keeps its code for them.
    if (!Format(p, v, &t) || IsOffWord(t))
        return std::numeric_limits<double>::quiet_NaN();
    return CAtof(t);
}

// A number exactly as a field showed it reads back to a code that shows it.
// The shown text is rounded, so the parse rule can land one code beside it;
// then the neighbour that shows this very number wins. Numbers typed between
// two codes keep the rule's code.
int ShownCode(const Params& p, double x, int v)
{
    // For the delay types, 0.104 ms gives 0.104 × 48 = 4.992 and so code 4, which shows "0.083";
    // code 5 shows "0.104" and wins.
    if (std::isnan(x) || ShownNumber(p, v) == x)
        return v;
    for (int k : {v + 1, v - 1}) {
        if (k >= p.min && k <= p.max && ShownNumber(p, k) == x)
            return k;
    }
    return v;
}

// The types whose text is read back with atoi rather than atof.
bool ReadsInteger(int type) { return type == kFreqBare || type == kFreqHz || type == kIntUnit || type == kPercent; }

// The types that have a commit parse; the others keep typed text as it is.
bool HasCommitParse(int type)
{
    switch (type) {
    case kDelayMs:
    case kDelayMsAlt:
    case kDelayCm:
    case kDelayInch:
    case kFreqBare:
    case kFreqHz:
    case kAttack:
    case kIntUnit:
    case kDbPlain:
    case kDbLevel:
    case kDbThreshold:
    case kDbVolume:
    case kDbWhole:
    case kDbLimit:
    case kVpp:
    case kQ:
    case kSeconds:
    case kIntScaled:
    case kPercent:
        return true;
    default:
        return false;
    }
}

// The OFF words a type reads as a value of its own.
bool ReadsOffWord(const Params& p, const QString& text)
{
    // Only a placeholder for DbOffValue's output; the answer is whether the type has an OFF value.
    double x = 0;
    // The frequency types know only the English word.
    if (p.type == kFreqBare || p.type == kFreqHz)
        return text == kOffEn;
    return IsOffWord(text) && (p.type == kVpp || DbOffValue(p.type, &x));
}

} // namespace

QString OffWord(bool chinese) { return chinese ? kOffCn : kOffEn; }

bool IsOffWord(const QString& text) { return text == kOffEn || text == kOffCn; }

double CAtof(const QString& text)
{
    // strtod yields 0 for text with no number; a parsed NaN also becomes 0.
    const QByteArray bytes = text.toUtf8();
    const double x = strtod_l(bytes.constData(), nullptr, CLocale());
    return std::isnan(x) ? 0.0 : x;
}

int CAtoi(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // long may be wider than int, so the result saturates to int's range.
    const long v = strtol_l(bytes.constData(), nullptr, 10, CLocale());
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

bool HoldsNumber(const Params& p, const QString& text)
{
    // An OFF word the type reads counts as a number.
    if (ReadsOffWord(p, text))
        return true;
    // What strtod and strtol skip and accept before the number's digits.
    qsizetype i = 0;
    // The whitespace set that isspace has in the C locale: space and tab to carriage return.
    auto isSpace = [](QChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-'))
        ++i;
    auto isDigit = [&](qsizetype k) { return k < text.size() && text.at(k) >= '0' && text.at(k) <= '9'; };
    // " -5x" holds a number. "-.5" holds one for decimal types but not for types read with atoi,
    // which find no digits in it. "." holds none.
    if (isDigit(i))
        return true;
    return !ReadsInteger(p.type) && i < text.size() && text.at(i) == '.' && isDigit(i + 1);
}

QString FormatFixed(double x, int decimals)
{
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, decimals);
    // On a conversion error the text is empty.
    if (res.ec != std::errc())
        return QString();
    return QString::fromLatin1(buf, int(res.ptr - buf));
}

// 331 at temperature code 50, rising 0.6 per code; the inch types use the 331.4 variant.
double SoundSpeed(int temperature) { return 331 + 0.6 * (temperature - 50); }
double SoundSpeedInch(int temperature) { return 331.4 + 0.6 * (temperature - 50); }

// v is a reference: the kDbWhole, kVpp and kPercent types clamp it and hand the clamped code back.
// text may be null, so the call can test only whether a type has a format.
bool Format(const Params& p, int& v, QString* text)
{
    const bool cn = p.chinese;
    QString t;
    switch (p.type) {
    case kDelayMs:
    case kDelayMsAlt:
        // Code 48 shows "1.000", followed by the unit word when a unit is set.
        t = FormatFixed(DelayMs(v), 3);
        if (!p.unit.isEmpty())
            t += cn ? QStringLiteral("毫秒") : QStringLiteral("MS");
        break;
    case kDelayCm:
        // At temperature code 50, code 48 is 1 ms × 331 / 1000 × 100 = 33.1, shown as "33".
        t = FormatFixed(DelayMs(v) * SoundSpeed(p.temperature) / 1000 * 100, 0);
        if (!p.unit.isEmpty())
            t += cn ? QStringLiteral("厘米") : QStringLiteral("CM");
        break;
    case kDelayInch: {
        // Only the longest delay uses the inch speed; shorter ones use the speed of the centimetre
        // type.
        const double c = v == p.max ? SoundSpeedInch(p.temperature) : SoundSpeed(p.temperature);
        t = FormatFixed(DelayMs(v) * c / 1000 * 3.2808 * 12, 0);
        if (!p.unit.isEmpty())
            t += cn ? QStringLiteral("英寸") : QStringLiteral("INCH");
        break;
    }
    case 3:
        // Centred: max / 2 is an integer division, and codes below it show negative numbers.
        t = FormatFixed((v - p.max / 2) * p.step, 1);
        break;
    case kFreqBare:
        t = Num(v);
        break;
    case kAttack:
        // Codes 0..6 show tenths from 0.3 ms (code 1 is "0.4ms"); code 7 is "1ms".
        t = v <= 6 ? FormatFixed((v + 3) * 0.1, 1) + QStringLiteral("ms") : Num(v - 6) + QStringLiteral("ms");
        break;
    case kIntUnit:
        t = Num(v) + p.unit;
        break;
    case 7:
        t = FormatFixed(v * p.step + 0.05, 2);
        break;
    case kFreqHz:
        t = Num(v) + QStringLiteral("Hz");
        break;
    case 9:
        t = v == p.max ? QStringLiteral("20000Hz") : Num(v) + QStringLiteral("Hz");
        break;
    case kDbPlain:
        t = FormatFixed(Db(p, v), 1);
        break;
    case kQ: {
        const double q = Q(v);
        // Q above 10 shows two decimals and smaller Q three.
        t = FormatFixed(q, q > 10 ? 2 : 3);
        break;
    }
    case 12:
        // Code 75 shows "25C(77F)".
        t = Num(v - 50) + QStringLiteral("C(") + Num(Trunc(1.8 * (v - 50) + 32 + 0.5)) + QStringLiteral("F)");
        break;
    case 13:
        t = WithUnit(Num(Trunc(v * p.step)) + QStringLiteral("%"), p.unit);
        break;
    case kSeconds:
        t = WithUnit(FormatFixed(v * 0.01, 2), p.unit);
        break;
    case 15:
        t = WithUnit(Num(std::min(v, p.max)), p.unit);
        break;
    case 16:
        // Four pieces: 0 and codes up to 9615 in steps of 0.0104, 9616 as exactly 100, and larger
        // codes as 100 plus 0.021 per code.
        if (v == 0)
            t = FormatFixed(0, 4);
        else if (v <= 9615)
            t = FormatFixed(v * 0.0104, 4);
        else if (v == 9616)
            t = FormatFixed(100, 3);
        else
            t = FormatFixed(100 + (v - 9616) * 0.021, 3);
        break;
    case 17:
        t = FormatFixed(v * 0.021 * SoundSpeedInch(p.temperature) / 1000 * 100, 3);
        break;
    case 18:
        t = FormatFixed(v * 0.021 * SoundSpeedInch(p.temperature) / 1000 * 3.2808, 3);
        break;
    case kIntScaled:
        t = WithUnit(Num(Trunc(v * p.step)), p.unit);
        break;
    case 21:
        t = WithUnit(FormatFixed(v * 0.1, 1), p.unit);
        break;
    case 22:
        t = WithUnit(Num(2 * std::min(v, p.max)), p.unit);
        break;
    case kDbLevel:
        // Code 0 shows the OFF word; the "dBu" unit shows whole numbers and any other unit one
        // decimal with "dB".
        if (v == 0)
            t = OffWord(cn);
        else if (p.unit == QStringLiteral("dBu"))
            t = FormatFixed(Db(p, v), 0) + QStringLiteral("dBu");
        else
            t = FormatFixed(Db(p, v), 1) + QStringLiteral("dB");
        break;
    case kDbThreshold:
        t = FormatFixed(Db(p, v), 1) + QStringLiteral("dBu");
        break;
    case kDbVolume:
        // The lowest code shows the OFF word.
        t = v == p.min ? OffWord(cn) : FormatFixed(Db(p, v), 0) + QStringLiteral("dB");
        break;
    case kDbWhole:
        v = Clamp(v, p.min, p.max);
        t = FormatFixed(Db(p, v), 0) + (p.unit.isEmpty() ? QStringLiteral("dBu") : QStringLiteral("dB"));
        break;
    case 27:
        t = WithUnit(Num(Trunc(v * p.step)) + QStringLiteral("dB"), p.unit);
        break;
    case 28:
        t = v == p.min ? QStringLiteral("20Hz") : v == p.max ? QStringLiteral("1000Hz") : Num(v) + QStringLiteral("Hz");
        break;
    case 29:
        t = v == p.min ? QStringLiteral("5000Hz") : v == p.max ? QStringLiteral("20000Hz") : Num(v) + QStringLiteral("Hz");
        break;
    case kDbLimit:
        // The highest code shows the OFF word.
        t = v == p.max ? OffWord(cn) : FormatFixed(Db(p, v), 1) + QStringLiteral("dBu");
        break;
    case 31:
        // Code 90 shows "R_10%", 100 the OFF word and 110 "L_10%"; codes above max leave the text
        // empty but still succeed.
        if (v <= 99)
            t = QStringLiteral("R_") + Num(100 - v) + QStringLiteral("%");
        else if (v == 100)
            t = OffWord(cn);
        else if (v <= p.max)
            t = QStringLiteral("L_") + Num(v - 100) + QStringLiteral("%");
        break;
    case kVpp:
        v = Clamp(v, p.min, p.max);
        // A code whose dB value is 0 shows "2.200Vpp"; the highest code shows the OFF word.
        t = v == p.max ? OffWord(cn) : FormatFixed(std::pow(10.0, Db(p, v) / 20) * kVppAt0dB, 3) + QStringLiteral("Vpp");
        break;
    case kPercent:
        v = Clamp(v, 0, 100);
        t = Num(v);
        break;
    case kRatio:
        // Other codes show (v + 9) / 10 and (v + 9) % 10 around the point: 6 gives "1.5:1" and 21
        // gives "3.0:1".
        if (v == 1)
            t = QStringLiteral("1:1");
        else
            t = Num((v + 9) / 10) + QStringLiteral(".") + Num((v + 9) % 10) + QStringLiteral(":1");
        break;
    default:
        return false; // 34..39 and above 40: no format
    }
    // A null text pointer only asks whether the type formats.
    if (text)
        *text = t;
    return true;
}

Commit CommitParse(const Params& p, const QString& text, int current, bool modified)
{
    Commit c;
    c.value = current;
    // A refusal keeps the current code and neither stores nor sends it.
    if (HasCommitParse(p.type) && !HoldsNumber(p, text)) {
        c.refused = true;
        return c;
    }
    // The common shape: a value is stored, reformatted and sent only when the
    // user changed the text.
    auto take = [&](int v) {
        if (modified) {
            c.store = true;
            c.value = v;
            c.notify = true;
        }
    };

    switch (p.type) {
    case kDelayMs:
    case kDelayMsAlt: {
        if (!modified)
            break;
        const double x = CAtof(text);
        // Negative times go to the lowest code, 8 ms and above to the highest, and the rest
        // truncate to whole steps.
        if (x < 0)
            take(p.min);
        else if (x >= kMaxDelayMs)
            take(p.max);
        else
            take(ShownCode(p, x, TruncTyped(x / kMsPerStep)));
        break;
    }
    case kDelayCm: {
        if (!modified)
            break;
        // 33 cm at temperature code 50 is 0.33 m, 1000 × 0.33 / 331 ≈ 0.997 ms, and Round(47.85) =
        // code 48.
        const double cSpeed = SoundSpeed(p.temperature);
        double m = CAtof(text) / 100;
        const double d = MaxCm(p);
        if (m > d)
            m = d;
        else if (m < 0)
            m = 0;
        const double t = 1000 * m / cSpeed;
        take(Round(t / kMsPerStep));
        break;
    }
    case kDelayInch: {
        if (!modified)
            break;
        double x = CAtof(text);
        const double d = MaxInch(p);
        if (x > d)
            x = d;
        else if (x < 0)
            x = 0;
        const double m = x / kInchPerMetre;
        const double t = 1000 * m / SoundSpeedInch(p.temperature);
        take(Round(t / kMsPerStep));
        break;
    }
    case kFreqBare:
    case kFreqHz: {
        // Only the English OFF word is matched here: it leaves the Commit as it is, with nothing
        // stored or sent.
        if (text == QStringLiteral("OFF"))
            break;
        // Always stored, even without a change; sent only after one.
        c.store = true;
        c.value = Clamp(CAtoi(text), p.min, p.max);
        c.notify = modified;
        break;
    }
    case kAttack: {
        // The number is clamped to at least 0.3 and at most p.max - 6 before AttackCode picks the
        // code; p.max is passed as its upper bound for whole milliseconds.
        double x = CAtof(text);
        if (x < 0.3)
            x = 0.3;
        if (x + 6 > p.max)
            x = p.max - 6;
        if (modified)
            take(AttackCode(x, current, p.max));
        break;
    }
    case kIntUnit:
        take(Clamp(CAtoi(text), p.min, p.max));
        break;
    case kDbPlain:
    case kDbLevel:
    case kDbThreshold:
    case kDbVolume:
    case kDbWhole:
    case kDbLimit: {
        double x = 0;
        // An OFF word turns into the type's OFF value and skips ShownCode, since that value is not
        // shown as a number.
        const bool off = IsOffWord(text) && DbOffValue(p.type, &x);
        if (!off)
            x = CAtof(text);
        int v = current;
        if (DbToCode(p, x, &v))
            take(off ? v : ShownCode(p, x, v));
        break;
    }
    case kVpp: {
        int v = current;
        // Voltage turns into dB and then into a code; 0 V or less gives -infinity, which DbToCode
        // clamps to the lowest code.
        if (DbToCode(p, VppToDb(text), &v))
            take(IsOffWord(text) ? v : ShownCode(p, CAtof(text), v));
        break;
    }
    case kQ: {
        double x = CAtof(text);
        // The table runs downward, so index 0 holds the largest Q and the last entry the smallest;
        // the number is clamped between them.
        if (x > g_dBwQTable[0])
            x = g_dBwQTable[0];
        if (x < g_dBwQTable[kBwCodes - 1])
            x = g_dBwQTable[kBwCodes - 1];
        take(ShownCode(p, x, QToBwIndex(x)));
        break;
    }
    case kSeconds: {
        double x = CAtof(text);
        // Code = 100 × seconds after clamping: 0.29 is code 29.
        if (x > p.max * 0.01)
            x = p.max * 0.01;
        if (x < p.min * 0.01)
            x = p.min * 0.01;
        take(TruncTyped(100 * x));
        break;
    }
    case kIntScaled: {
        // A step of 0 leaves nothing stored.
        if (p.step == 0.0)
            break;
        double x = CAtof(text);
        if (x > p.max * p.step)
            x = p.max * p.step;
        if (x < p.min * p.step)
            x = p.min * p.step;
        take(TruncTyped(x / p.step));
        break;
    }
    case kPercent:
        take(Clamp(CAtoi(text), 0, 100));
        break;
    default:
        break; // no commit parse: the typed text stays, nothing is sent
    }
    return c;
}

int SilentParse(const Params& p, const QString& text, int current)
{
    // Unlike CommitParse, this checks for a number in every type and ignores whether the text was
    // changed; text out of range mostly keeps the current code instead of clamping.
    if (!HoldsNumber(p, text))
        return current;
    switch (p.type) {
    case kDelayMs:
    case kDelayMsAlt: {
        const double x = CAtof(text);
        // Exactly 8 ms is the highest code; shorter times round to the nearest step instead of
        // truncating.
        if (x >= 0 && x <= kMaxDelayMs)
            return x == kMaxDelayMs ? p.max : ShownCode(p, x, Round(x / kMsPerStep));
        return current;
    }
    case kDelayCm: {
        // The longest delay shows its distance rounded, which may lie just
        // beyond the range: typed back it is still the longest delay.
        if (CAtof(text) == ShownNumber(p, p.max))
            return p.max;
        const double m = CAtof(text) / 100;
        // Distances beyond what the longest delay covers keep the current code.
        if (m >= 0 && m <= MaxCm(p)) {
            const double t = 1000 * m / SoundSpeed(p.temperature);
            return t >= kMaxDelayMs ? p.max : Round(t / kMsPerStep);
        }
        return current;
    }
    case kDelayInch: {
        const double x = CAtof(text);
        if (x == ShownNumber(p, p.max))
            return p.max;
        if (x >= 0 && x <= MaxInch(p)) {
            const double t = 1000 * (x / kInchPerMetre) / SoundSpeedInch(p.temperature);
            return t >= kMaxDelayMs ? p.max : Round(t / kMsPerStep);
        }
        return current;
    }
    case kFreqBare:
    case kFreqHz: {
        const int a = CAtoi(text);
        // A frequency outside the range keeps the current code.
        return a >= p.min && a <= p.max ? a : current;
    }
    case kAttack:
        // The upper bound for whole milliseconds here is p.max - 6.
        return AttackCode(CAtof(text), current, p.max - 6);
    case kIntUnit:
        return Clamp(CAtoi(text), p.min, p.max);
    case kDbPlain:
    case kDbLevel:
    case kDbThreshold:
    case kDbVolume:
    case kDbWhole:
    case kDbLimit: {
        double x = 0;
        const bool off = IsOffWord(text) && DbOffValue(p.type, &x);
        if (!off)
            x = CAtof(text);
        int v = current;
        // An OFF word keeps the code DbToCode made from the type's OFF value.
        if (DbToCode(p, x, &v) && !off)
            v = ShownCode(p, x, v);
        return v;
    }
    case kVpp: {
        int v = current;
        if (DbToCode(p, VppToDb(text), &v) && !IsOffWord(text))
            v = ShownCode(p, CAtof(text), v);
        return v;
    }
    case kQ: {
        const double x = CAtof(text);
        // A Q outside the table's span keeps the current code.
        if (x >= g_dBwQTable[kBwCodes - 1] && x <= g_dBwQTable[0])
            return ShownCode(p, x, QToBwIndex(x));
        return current;
    }
    case kSeconds: {
        const double x = CAtof(text);
        if (x >= p.min * 0.01 && x <= p.max * 0.01)
            return TruncTyped(100 * x);
        return current;
    }
    case kIntScaled: {
        const double x = CAtof(text);
        if (p.step != 0.0 && x >= p.min * p.step && x <= p.max * p.step)
            return TruncTyped(x / p.step);
        return current;
    }
    case kPercent:
        // Percent codes clamp to 0..100 whatever the type's own range.
        return Clamp(CAtoi(text), 0, 100);
    default:
        return current;
    }
}

} // namespace displaytypes
