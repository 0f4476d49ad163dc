#pragma once
// How a skinned control looks while disabled. A control disabled itself
// (EnableWindow(false)) shows the disabled face its class names; a control
// that is disabled only because a window above it is (the view while a
// transfer runs) keeps its normal face, dimmed. A control disabled itself
// whose class has no disabled face also shows its normal face dimmed, never
// an empty box.
#include <QWidget>

namespace platform {

inline constexpr double kDimmedOpacity = 0.45;

// Disabled by its own EnableWindow(false), not only through an ancestor.
inline bool IsDisabledItself(const QWidget* widget) { return widget->testAttribute(Qt::WA_ForceDisabled); }

} // namespace platform
