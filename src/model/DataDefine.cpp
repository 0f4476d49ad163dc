/*
 * Holds the shared tables and the conversions built on them: lookups into the frequency grid and
 * the Q table, gain and log-frequency pixel mappings, delay stepping that walks sample codes until
 * the shown centimetres or inches change, ratio snapping, and the GBK fixed-width name fields. The
 * integer pixel mappings pass each computed value through ToPixel, so NaN or infinite curve points
 * still give finite pixels. The model's message boxes go through one hook, and a call from another
 * thread is handed to the application's thread, so a worker building frames never waits on a
 * dialog.
 */
#include "model/DataDefine.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "model/Globals.h"
#include "model/PresetImage.h"
#include "platform/UiThread.h"

// 1000 x 2^((i - 136) / 24), rounded to 0.1 Hz below 100 Hz and to 1 Hz above,
// with the device's own values at 72, 76, 99, 105, 137..140, 142, 182, 192,
// 217, 222 and 240.
const double g_dFreqTable[kFreqPoints] = {
    19.7, 20.3, 20.9, 21.5, 22.1, 22.7, 23.4, 24.1, 24.8, 25.5, 26.3, 27,
    27.8, 28.7, 29.5, 30.4, 31.3, 32.2, 33.1, 34.1, 35.1, 36.1, 37.2, 38.3,
    39.4, 40.5, 41.7, 42.9, 44.2, 45.5, 46.8, 48.2, 49.6, 51.1, 52.6, 54.1,
    55.7, 57.3, 59, 60.7, 62.5, 64.3, 66.2, 68.2, 70.2, 72.2, 74.3, 76.5,
    78.7, 81.1, 83.4, 85.9, 88.4, 91, 93.6, 96.4, 99.2, 102, 105, 108,
    111, 115, 118, 121, 125, 129, 132, 136, 140, 144, 149, 153,
    158, 162, 167, 172, 179, 182, 187, 193, 198, 204, 210, 216,
    223, 229, 236, 243, 250, 257, 265, 273, 281, 289, 297, 306,
    315, 324, 334, 344, 354, 364, 375, 386, 397, 409, 420, 433,
    445, 459, 472, 486, 500, 515, 530, 545, 561, 578, 595, 612,
    630, 648, 667, 687, 707, 728, 749, 771, 794, 817, 841, 866,
    891, 917, 944, 972, 1000, 1030, 1060, 1090, 1123, 1155, 1190, 1224,
    1260, 1297, 1335, 1374, 1414, 1456, 1498, 1542, 1587, 1634, 1682, 1731,
    1782, 1834, 1888, 1943, 2000, 2059, 2119, 2181, 2245, 2311, 2378, 2448,
    2520, 2594, 2670, 2748, 2828, 2911, 2997, 3084, 3175, 3268, 3364, 3462,
    3564, 3668, 3776, 3886, 4000, 4117, 4238, 4362, 4490, 4621, 4757, 4896,
    5000, 5187, 5339, 5496, 5657, 5823, 5993, 6169, 6350, 6536, 6727, 6924,
    7127, 7336, 7551, 7772, 8000, 8234, 8476, 8724, 8980, 9243, 9514, 9792,
    10079, 10374, 10679, 10992, 11314, 11645, 11987, 12338, 12699, 13071, 13454, 13849,
    14254, 14672, 15102, 15545, 16000, 16469, 16951, 17448, 17959, 18486, 19027, 19585,
    20000
};

// sqrt(2^N) / (2^N - 1) for N = 0.05 + 0.01 x i octaves, to three decimals.
const double g_dBwQTable[kBwCodes] = {
    28.852, 24.043, 20.608, 18.031, 16.027, 14.424, 13.112, 12.019, 11.094, 10.301,
    9.614, 9.012, 8.482, 8.010, 7.588, 7.208, 6.864, 6.551, 6.266, 6.004,
    5.764, 5.541, 5.336, 5.144, 4.966, 4.800, 4.645, 4.499, 4.362, 4.233,
    4.112, 3.997, 3.889, 3.786, 3.688, 3.595, 3.507, 3.423, 3.343, 3.266,
    3.193, 3.123, 3.056, 2.992, 2.930, 2.871, 2.814, 2.759, 2.707, 2.656,
    2.607, 2.560, 2.515, 2.471, 2.428, 2.387, 2.348, 2.309, 2.272, 2.236,
    2.201, 2.167, 2.134, 2.102, 2.071, 2.041, 2.012, 1.983, 1.955, 1.928,
    1.902, 1.877, 1.852, 1.827, 1.804, 1.780, 1.758, 1.736, 1.714, 1.693,
    1.673, 1.653, 1.633, 1.614, 1.596, 1.577, 1.559, 1.542, 1.525, 1.508,
    1.492, 1.475, 1.460, 1.444, 1.429, 1.414, 1.400, 1.385, 1.371, 1.358,
    1.344, 1.331, 1.318, 1.305, 1.293, 1.280, 1.268, 1.256, 1.245, 1.233,
    1.222, 1.211, 1.200, 1.189, 1.179, 1.168, 1.158, 1.148, 1.138, 1.128,
    1.119, 1.109, 1.100, 1.091, 1.082, 1.073, 1.064, 1.056, 1.047, 1.039,
    1.031, 1.023, 1.015, 1.007, 0.999, 0.991, 0.984, 0.976, 0.969, 0.961,
    0.954, 0.947, 0.940, 0.933, 0.927, 0.920, 0.913, 0.907, 0.900, 0.894,
    0.887, 0.881, 0.875, 0.869, 0.863, 0.857, 0.851, 0.845, 0.840, 0.834,
    0.828, 0.823, 0.817, 0.812, 0.807, 0.801, 0.796, 0.791, 0.786, 0.781,
    0.776, 0.771, 0.766, 0.761, 0.757, 0.752, 0.747, 0.742, 0.738, 0.733,
    0.729, 0.724, 0.720, 0.716, 0.711, 0.707, 0.703, 0.699, 0.695, 0.690,
    0.686, 0.682, 0.678, 0.674, 0.671, 0.667, 0.663, 0.659, 0.655, 0.652,
    0.648, 0.644, 0.641, 0.637, 0.633, 0.630, 0.626, 0.623, 0.620, 0.616,
    0.613, 0.609, 0.606, 0.603, 0.600, 0.596, 0.593, 0.590, 0.587, 0.584,
    0.581, 0.577, 0.574, 0.571, 0.568, 0.565, 0.563, 0.560, 0.557, 0.554,
    0.551, 0.548, 0.545, 0.543, 0.540, 0.537, 0.534, 0.532, 0.529, 0.526,
    0.524, 0.521, 0.518, 0.516, 0.513, 0.511, 0.508, 0.506, 0.503, 0.501,
    0.498, 0.496, 0.493, 0.491, 0.489, 0.486, 0.484, 0.482, 0.479, 0.477,
    0.475, 0.473, 0.470, 0.468, 0.466, 0.464, 0.461, 0.459, 0.457, 0.455,
    0.453, 0.451, 0.449, 0.447, 0.445, 0.442, 0.440, 0.438, 0.436, 0.434,
    0.432, 0.430, 0.428, 0.427, 0.425, 0.423, 0.421, 0.419, 0.417, 0.415,
    0.413, 0.411, 0.410, 0.408, 0.406, 0.404
};

// A delay code of 48 is 1 ms.
const double g_dMsPerSample = 1.0 / 48.0;

QString g_strCustomName = QStringLiteral("Custom");
QString g_strSentName;
QString g_strProductName = QStringLiteral("Q3&Q5");
QString g_strNull = QStringLiteral("NULL");
QString g_strChName[8] = {
    QStringLiteral("CH1"), QStringLiteral("CH2"), QStringLiteral("CH3"), QStringLiteral("CH4"),
    QStringLiteral("CH5"), QStringLiteral("CH6"), QStringLiteral("CH7"), QStringLiteral("CH8"),
};

namespace {

// Atomic so that the shell can set the hook while a worker thread reads it.
std::atomic<ModelMessageBoxFn> s_messageBox{nullptr};

// Frequencies that cannot be drawn on a log scale count as the grid's start.
double DrawableFreq(double f)
{
    return (f > 0.0 && std::isfinite(f)) ? f : 20.0;
}

// Pixel coordinate of a computed value; a curve at minus infinity (a filter
// zero on the grid) or a value from foreign data stays a finite pixel.
int ToPixel(double v)
{
    // Converting a double outside int's range is undefined, so the value is clamped before
    // truncation.
    if (std::isnan(v))
        return 0;
    return int(std::trunc(std::clamp(v, -1e9, 1e9)));
}

// Whole number as "%0.0f" shows it (round half to even on the exact value).
double ShownWhole(double v)
{
    return std::nearbyint(v);
}

// Equals 0.346 m/ms, the same speed as kSoundInchPerMs; only the inch conversion of code 960 uses
// 0.3464.
constexpr double kSoundCmPerMs = (0.6 * (75 - 50) + 331) / 1000;   // m/ms at the fixed temperature
constexpr double kSoundInchPerMs = (0.6 * 25 + 331) / 1000;
constexpr double kSoundInchPerMs960 = (0.6 * 25 + 331.4) / 1000;
// About 39.37 inches per metre.
constexpr double kInchPerMetre = 3.2808 * 12;

double DelayMs(int code)
{
    // Code 960 gives exactly 20 ms; every other code counts 1/48 ms.
    return code == 960 ? 20.0 : code * g_dMsPerSample;
}

double ShownCm(int code)
{
    // Code 1 gives 0.346 x 0.0208 x 100 = 0.72 cm, shown as 1; code 48 gives 34.6, shown as 35.
    return ShownWhole(kSoundCmPerMs * DelayMs(code) * 100);
}

double ShownInch(int code)
{
    const double speed = code == 960 ? kSoundInchPerMs960 : kSoundInchPerMs;
    return ShownWhole(speed * DelayMs(code) * kInchPerMetre);
}

// Walks from `step` by `delta` until the shown distance changes by a whole
// unit or the code range ends; returns the code the walk stopped at and the
// last code whose distance was computed.
struct Walk {
    int stop;
    int lastComputed;
    double lastShown;
};

Walk WalkDelay(int step, int delta, double (*shown)(int))
{
    // A zero delta does not move, which would otherwise loop forever.
    if (delta == 0)
        return {step, step, shown(step)};
    const double d0 = shown(step);
    int c = step + delta;
    for (;;) {
        const double d = shown(c);
        // Moving up, the walk stops at the first code shown at least one unit higher; moving down,
        // one unit lower.
        if ((delta > 0 && d - d0 >= 1) || (delta <= 0 && d - d0 <= -1))
            return {c, c, d};
        const int computed = c;
        c += delta;
        // Reaching either end of the code range stops the walk there, even if the shown distance
        // never changed; lastComputed then holds the code before the end.
        if (c >= kMaxDelayCode)
            return {kMaxDelayCode, computed, d};
        if (c < 0)
            return {0, computed, d};
    }
}

int LimitDelay(long long code)
{
    // Clamped as long long, so a rounded value far out of range cannot overflow int.
    return int(std::clamp<long long>(code, 0, kMaxDelayCode));
}

QString DecodeField(const char* field, int len)
{
    // Looks for the NUL only within len bytes, so a field filled to the end is still read safely.
    const char* end = static_cast<const char*>(std::memchr(field, 0, size_t(len)));
    const qsizetype n = end ? end - field : len;
    QStringDecoder decoder("GBK");
    // When the Qt build has no GBK codec, the bytes are read as Latin-1.
    QString text = decoder.isValid() ? decoder.decode(QByteArrayView(field, n))
                                     : QString::fromLatin1(field, n);
    return text.trimmed();
}

} // namespace

// With f = 1010, the first point at or above it is index 137 (1030 Hz); 1010 is 10 Hz from index
// 136 (1000 Hz) and 20 Hz from 137, so 136 is returned.
int FreqToIndex(double f)
{
    for (int i = 0; i < kFreqPoints; ++i) {
        if (g_dFreqTable[i] >= f) {
            if (i == 0)
                return 0;
            // Picks the lower point only when it is strictly closer, so a tie goes to i.
            return (f - g_dFreqTable[i - 1] < g_dFreqTable[i] - f) ? i - 1 : i;
        }
    }
    // Anything above 20 kHz maps to the last point.
    return kFreqPoints - 1;
}

int QToBwIndex(double q)
{
    // The table falls as the index grows, so with q = 5.0 the first entry at or below it is index
    // 24 (4.966), and a q above 28.852 gives 0.
    for (int i = 0; i < kBwCodes - 1; ++i) {
        if (g_dBwQTable[i] <= q)
            return i;
    }
    return kBwCodes - 1;
}

double BwIndexToQ(int i)
{
    // Out-of-range codes are clamped instead of read past the table.
    return g_dBwQTable[std::clamp(i, 0, kBwCodes - 1)];
}

int GainToStep(double dB, int steps)
{
    // With 240 steps, 0 dB gives 120.5, truncated to pixel 120, and -12 dB gives pixel 240.
    return ToPixel(steps / 24.0 * (12 - dB) + 0.5);
}

float GainToStepF(double dB, int steps)
{
    return float(steps / 24.0 * (12 - dB));
}

double StepToGain(int y, int steps)
{
    if (steps <= 0)
        return 0.0;
    const double g = 12 - y * 24.0 / steps;
    // With 240 steps, y = 125 gives -0.5, rounded to -1 dB, and y = 115 gives 0.5, rounded to 1
    // dB.
    return std::trunc(g > 0 ? g + 0.5 : g - 0.5);
}

int FreqToLogStep(double f, int width)
{
    // width / 3 is integer division, so a width of 600 gives 200 pixels per decade, and 200 Hz
    // lands at pixel 200.
    return ToPixel(std::log10(DrawableFreq(f) / 20) * (width / 3));
}

float FreqToLogStepF(double f, int width)
{
    return float(std::log10(DrawableFreq(f) / 20) * (width / 3));
}

int LogStepToFreq(int x, int width)
{
    const int decade = width / 3;
    if (decade <= 0)
        return 20;
    const double v = 20 * std::pow(10.0, double(x) / decade);
    // The result is clamped to 20 Hz..20 kHz before it is truncated to whole hertz.
    return int(std::clamp(v, 20.0, 20000.0));
}

int DelayStepToCm(int step, int delta)
{
    // Upward from code 960 the result is 960 at once.
    if (delta > 0 && step == 960)
        return 960;
    if (delta < 0 && step == 0)
        return 0;
    const Walk walk = WalkDelay(step, delta, ShownCm);
    const double m = DelayMs(walk.lastComputed);
    // For codes below 960, turning lastComputed into milliseconds and back with rounding gives
    // that code again; 20 ms or more gives the top code.
    if (m < 20)
        return LimitDelay((long long)std::trunc(m / g_dMsPerSample + 0.5));
    return kMaxDelayCode;
}

int DelayStepToInch(int step, int delta)
{
    if (delta > 0 && step == 960)
        return 960;
    if (delta < 0 && step == 0)
        return 0;
    const Walk walk = WalkDelay(step, delta, ShownInch);
    long long result = walk.stop;
    // From code 0 upward, code 2 is the first shown as 1 inch; 1 inch at 346.4 m/s is 0.0733 ms,
    // which rounds to code 4, so 4 is returned.
    if (walk.stop > 0 && walk.stop < kMaxDelayCode) {
        // Snap to the whole inch shown, at 346.4 m/s.
        const double m = walk.lastShown / 39.3696 * 1000 / (0.6 * 25 + 331.4);
        result = m >= 20 ? kMaxDelayCode : (long long)std::trunc(m / g_dMsPerSample + 0.5);
    }
    return LimitDelay(result);
}

int SnapRatioCode(int code)
{
    if (code <= 11)
        return code;
    // Codes above 11 keep only those ending in 1 or 6; any other code moves to the one ending in 6
    // in its tens, so 13 becomes 16 and 30 becomes 36, and the cap turns anything above 191 into
    // 191.
    const int r = (code - 1) % 10;
    if (r != 0 && r != 5)
        code = (code / 10) * 10 + 6;
    return std::min(code, 191);
}

int SnapRatioCodeB(int code)
{
    return SnapRatioCode(code);
}

QString FixedToCString(const char* field, int len)
{
    if (!field || len <= 1)
        return QString();
    // The last byte is left out, so the field always keeps room for a terminator.
    return DecodeField(field, len - 1);
}

QString FixedToCStringN(const char* field, int len)
{
    if (!field || len <= 0)
        return QString();
    return DecodeField(field, len);
}

bool CStringToFixed(char* field, int size, const QString& text)
{
    if (!field || size <= 0)
        return false;
    QStringEncoder encoder("GBK");
    const QByteArray bytes = encoder.isValid() ? QByteArray(encoder.encode(text)) : text.toLatin1();
    std::memset(field, 0, size_t(size));
    // Refused when no byte is left for a NUL: a 16-byte field takes at most 15 encoded bytes.
    if (bytes.size() >= size) {
        if (g_bChinese)
            ModelMessageBox(QStringLiteral("字符长度错误!"), 0, -2);
        else
            ModelMessageBox(QStringLiteral("Char len error!"), 0, -3);
        return false;
    }
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    return true;
}

int NameExists(int slot, const char* name, int flag, int len)
{
    if (flag != 1 || !name)
        return 0;
    // Never compares more than kImageNameSize bytes of any name.
    const size_t n = size_t(std::clamp<int>(len, 0, int(kImageNameSize)));
    for (int j = 0; j < kPresetSlots; ++j) {
        // The preset being renamed is skipped, so keeping its own name is no clash.
        if (j != slot && std::memcmp(name, g_PresetImages[j].name, n) == 0)
            return 1;
    }
    return 0;
}

int IsBlank(const QString& text)
{
    return text.trimmed().isEmpty() ? 1 : 0;
}

void SetModelMessageBox(ModelMessageBoxFn fn)
{
    s_messageBox.store(fn);
}

int ModelMessageBox(const QString& text, unsigned type, int captionCode)
{
    const ModelMessageBoxFn fn = s_messageBox.load();
    if (!fn)
        return 0;
    // A message box is a window, and the transfer thread builds frames too: a
    // message raised off the application's thread is shown by that thread,
    // without making the worker wait for the user.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        // The text and the handler are captured by value, so the queued call outlives this one;
        // its answer is lost, hence 0.
        platform::RunOnUiThread(nullptr, [fn, text, type, captionCode] { fn(text, type, captionCode); });
        return 0;
    }
    // On the application's thread the handler runs directly and its answer is returned.
    return fn(text, type, captionCode);
}
