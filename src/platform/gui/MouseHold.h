#pragma once
// The widget that holds the left button: the one that took its press and has
// not yet seen it go up. A close lets go of it before it waits for the link:
// the wait takes no input, so the button-up would come only after it, while a
// held control's own timer (an arrow's repeat) went on making edits.
namespace platform {

// Watches the application's presses from now on; once the QApplication exists.
void WatchMouseHolds();
// Ends a press still held as a button-up away from its widget would: a held
// arrow, fader or drag stops where it shows, and a held button is not
// clicked. Nothing when the left button is up.
void LetGoOfTheMouse();

} // namespace platform
