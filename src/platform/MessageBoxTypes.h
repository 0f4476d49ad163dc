#pragma once
// Message-box button sets and caption codes, shared by every library that
// asks the shell's message box something (through the model's hook).

// Button sets in the low four bits of a message-box type; bits 4..7 are an icon.
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_QUIT = 0x6; // a single "Quit" button
constexpr unsigned MB_TYPEMASK = 0xF;
constexpr unsigned MB_ICONMASK = 0xF0;

// Caption codes with a fixed meaning; any other positive code closes the box
// after that many milliseconds under the caption given.
constexpr int kCaptionPromptAuto = 2000; // "Prompting" by language, closes after 2,000 ms
constexpr int kCaptionWarnAuto = 2001;   // "Warning" by language, closes after 2,001 ms
constexpr int kCaptionPromptCn = -2;
constexpr int kCaptionPromptEn = -3;
constexpr int kCaptionWarnCn = -4;
constexpr int kCaptionWarnEn = -5;
