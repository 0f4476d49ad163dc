#pragma once
// Shared value tables and conversions: the 241-point frequency grid every
// response curve is computed on, the bandwidth-to-Q table, the mappings
// between values and graph pixels, the delay stepping in display units, the
// compressor ratio grid and the fixed-width text fields names travel in.
#include <QString>

constexpr int kFreqPoints = 241;
constexpr int kBwCodes = 296;
constexpr int kMaxDelayCode = 384;   // 8 ms at 48 kHz

// Frequency grid in Hz, 24 points per octave from 19.7 Hz to 20 kHz.
extern const double g_dFreqTable[kFreqPoints];
// Q of bandwidth code i (a bandwidth of 0.05 + 0.01 x i octaves).
extern const double g_dBwQTable[kBwCodes];
// Milliseconds of one delay step: delay codes count samples at 48 kHz.
extern const double g_dMsPerSample;

// Index of the grid point nearest to f; a tie goes to the higher index.
int FreqToIndex(double f);
// First bandwidth code whose Q is at or below q, else 295.
int QToBwIndex(double q);
double BwIndexToQ(int i);

// Graph mappings: gains span +12 dB (top) to -12 dB (bottom) over `steps`
// pixels; frequencies span three decades from 20 Hz over `width` pixels. A
// frequency of 0 or below counts as 20 Hz so that it never reaches log10.
int GainToStep(double dB, int steps);
float GainToStepF(double dB, int steps);
// Whole decibels, rounded half away from zero, so a drag can return to 0 dB.
double StepToGain(int y, int steps);
int FreqToLogStep(double f, int width);
float FreqToLogStepF(double f, int width);
int LogStepToFreq(int x, int width);

// The delay code reached by moving from `step` in the direction of `delta`
// until the distance shown in whole centimetres (inches) changes.
int DelayStepToCm(int step, int delta);
int DelayStepToInch(int step, int delta);

// Compressor ratio codes: 0..11, then 16, 21, 26, ... 186, 191.
int SnapRatioCode(int code);
int SnapRatioCodeB(int code);

// Fixed-width text fields (NUL-padded bytes; user names as GBK bytes).
// The text up to the first NUL of the first len - 1 bytes, trimmed.
QString FixedToCString(const char* field, int len);
// The same over all len bytes, for fields that may lack a NUL.
QString FixedToCStringN(const char* field, int len);
// Writes text NUL-padded into field. A text that does not fit shows
// "Char len error!", leaves the field all zeros and returns false, so a
// refused name is never sent half-written.
bool CStringToFixed(char* field, int size, const QString& text);
// With flag 1: 1 when the first len bytes of name equal those of the name of
// a stored preset other than g_PresetImages[slot].
int NameExists(int slot, const char* name, int flag, int len);
int IsBlank(const QString& text);

// The model shows its few messages through this hook; the shell points it at
// its message box. Without a handler the message is dropped (tests, simulator).
// Called off the application's thread, the message is queued to that thread
// and the call returns 0 at once.
using ModelMessageBoxFn = int (*)(const QString& text, unsigned type, int captionCode);
void SetModelMessageBox(ModelMessageBoxFn fn);
int ModelMessageBox(const QString& text, unsigned type, int captionCode);

extern QString g_strCustomName;   // name given to the current settings once edited
extern QString g_strSentName;     // the last name sent as "Custom"
extern QString g_strProductName;  // window titles and message captions
extern QString g_strNull;
extern QString g_strChName[8];    // "CH1" .. "CH8"
