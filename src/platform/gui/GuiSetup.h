#pragma once
// Start-up of the GUI at 96 DPI: the program lays out in pixels whatever the
// screen says, so Qt's high-DPI scaling is off and fonts are sized in pixels.
namespace platform {

// Before the QApplication is constructed.
void PrepareGuiEnvironment();
// After the QApplication exists: font substitutions, the default font and
// the widget style, whose pixmap cache is off.
void InstallGuiDefaults();

} // namespace platform
