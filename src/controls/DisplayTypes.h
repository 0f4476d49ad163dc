#pragma once
// The display types of the numeric edit: how a held integer (normally a
// device code) is shown as text and how typed text becomes a value again.
// Pure functions of the edit's fields, so they can be checked without a
// window. Numbers are formatted and parsed in the C locale whatever the
// user's locale says.
#include <QString>

namespace displaytypes {

// The display types the pages select, by number.
enum Type : int {
    kDelayMs = 0,
    kDelayCm = 1,
    kDelayInch = 2,
    kFreqBare = 4,
    kAttack = 5,
    kIntUnit = 6,
    kFreqHz = 8,
    kDbPlain = 10,
    kQ = 11,
    kSeconds = 14,
    kDelayMsAlt = 19,
    kIntScaled = 20,
    kDbLevel = 23,
    kDbThreshold = 24,
    kDbVolume = 25,
    kDbWhole = 26,
    kDbLimit = 30,
    kVpp = 32,
    kPercent = 33,
    kRatio = 40,
};

// The edit's fields a conversion reads.
struct Params {
    int type = 0;
    int min = 0;
    int max = 0;
    double step = 0.0;
    double offset = 0.0;
    QString unit;
    int temperature = 75; // air temperature + 50 (75 = 25 degrees Celsius)
    bool chinese = false;
};

// The OFF word of the language; both are accepted when parsing.
QString OffWord(bool chinese);
bool IsOffWord(const QString& text);

// The standard library's atof and atoi in the C locale: leading white space
// and sign, the leading number, the rest ignored; no number gives 0. A text
// that reads as not-a-number gives 0; atoi saturates instead of overflowing.
double CAtof(const QString& text);
int CAtoi(const QString& text);

// printf-style "%0.Nf" in the C locale.
QString FormatFixed(double x, int decimals);

// The text of value v, or false when the type has no format (the text stays).
// Types 26, 32 and 33 first clamp v into their range; the clamped value is
// written back to v so that the edit stores it.
bool Format(const Params& p, int& v, QString* text);

// Whether the type's parse reads a number from text: after leading white
// space and a sign, a digit, or (for the types read with atof) a point and a
// digit; or an OFF word the type reads. Empty text, spaces, letters, a lone
// sign or point hold none: atof would read them as 0, a jump to the range's
// end, so the parses below refuse them.
bool HoldsNumber(const Params& p, const QString& text);

// The commit parse run when the edit loses the focus.
struct Commit {
    bool store = false;   // the value below replaces the held one
    int value = 0;
    bool notify = false;  // reformat the text and send the commit WM_COMMAND
    bool refused = false; // the text holds no number: the held value stays
};
Commit CommitParse(const Params& p, const QString& text, int current, bool modified);

// The silent parse of GetValue: the new value, or `current` when the text
// does not give one (a text that holds no number gives none).
int SilentParse(const Params& p, const QString& text, int current);

// The speed of sound in metres per second used by the distance types:
// c for centimetres (and inches below the maximum), c' for the inch limit and
// every inch parse.
double SoundSpeed(int temperature);
double SoundSpeedInch(int temperature);

} // namespace displaytypes
