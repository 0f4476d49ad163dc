#pragma once
// Start-up of the GUI at 96 DPI: the program lays out in pixels whatever the
// screen says, so Qt's high-DPI scaling is off and fonts are sized in pixels.
namespace platform {

// Before the QApplication is constructed.
void PrepareGuiEnvironment();
// After the QApplication exists: font substitutions, the default font, the
// widget style, whose pixmap cache is off, the guard that brings a waiting
// program back from a window manager's minimise (MinimiseGuard) and the
// watch that knows which widget holds the left button (MouseHold).
void InstallGuiDefaults();

} // namespace platform
