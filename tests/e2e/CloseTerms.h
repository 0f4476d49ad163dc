#pragma once
// What the close tests share: output 1's crossover row and its write,
// output 2's level write, the name's write and how often a rename may
// repeat it, and the message a close shows when its edits did not reach
// the device.
#include <cstddef>

#include "DeviceImages.h"
#include "devsim/FailureMode.h"
#include "model/PresetImage.h"

namespace e2e {

inline constexpr size_t kXover = size_t(kOutRowXover) * kRowSize;
inline constexpr size_t kHighPass = 0; // of the crossover row
inline constexpr size_t kLowPass = 4;
inline const devsim::FrameFilter kXoverWrite{.command = 0xA1, .type = kBlockOut, .channel = 0, .row = kOutRowXover};
// Output 2's level row, as its strip writes it.
inline const devsim::FrameFilter kStripLevelWrite{.command = 0xA1, .type = kBlockOut, .channel = 1, .row = kOutRowBasic};
// The current setting's name, as a rename writes it.
inline const devsim::FrameFilter kNameWrite{.command = 0xA1, .type = kBlockSystem, .channel = SYS_ITEM_NAME};
// The rename to "Custom" in ordinary use: a write or two before the view
// takes its notice, the one the notice asks for, and a few more while a
// loaded machine is slow to deliver the notice. A rename the close held
// back went on for as long as the close waited, dozens of writes a second.
inline constexpr size_t kRenameWritesAtMost = 12;
inline const char* const kNotSentText =
    "The last changes did not reach the device.\nThe window shows the device's values again.";

} // namespace e2e
