#pragma once
// Dialog templates as data: the dialog's size in dialog units, its font and
// its controls (id, kind, text, rectangle in dialog units, style). Dialog
// units become pixels from the template font's average character width and
// height at 96 DPI, as the layouts were designed.
#include <vector>

#include <QFont>
#include <QRect>
#include <QSize>

#include "platform/gui/WinDefs.h"

namespace platform {

enum class ControlKind {
    Button,   // push button, check box, radio button or group box: the BS_ type says which
    Static,   // text or picture label
    Edit,
    ComboBox,
    ListBox,
    ListView,
    TabControl,
    Slider,
    Progress,
    Custom,   // a window the owner binds its own control to
};

struct DialogControl {
    int id = 0;
    ControlKind kind = ControlKind::Static;
    const char* text = ""; // UTF-8
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    DWORD style = WS_CHILD | WS_VISIBLE;
};

struct DialogTemplate {
    int id = 0;
    int cx = 0, cy = 0; // dialog units
    const char* caption = "";
    const char* fontFace = "MS Shell Dlg";
    int fontPoints = 8;
    std::vector<DialogControl> controls;
    // Pixel size of the client area where the layout fixes it; 0 takes the
    // converted dialog-unit size.
    int pixelWidth = 0, pixelHeight = 0;

    const DialogControl* Find(int controlId) const;
    QFont Font() const;
    QSize BaseUnits() const;  // of Font()
    QSize PixelSize() const;  // of the client area
    QRect PixelRect(const DialogControl& control) const;
};

// Average character width and height of a font, as dialog units use them:
// width (average over the 52 Latin letters + 1) / 2, height the line height.
QSize DialogBaseUnits(const QFont& font);
// x and width scale by baseWidth / 4, y and height by baseHeight / 8,
// rounding as MulDiv does.
QRect DialogUnitsToPixels(const QRect& dialogUnits, const QSize& baseUnits);
int MulDiv(int number, int numerator, int denominator);

} // namespace platform
