/*
 * Turns dialog-unit layouts into pixels: the template font gives the base units, and
 * DialogUnitsToPixels scales rectangles by them with MulDiv's rounding.
 */
#include "platform/gui/DialogTemplate.h"

#include <cstdlib>

#include <QFontMetrics>

#include "platform/gui/Fonts.h"

namespace platform {

int MulDiv(int number, int numerator, int denominator)
{
    // A zero denominator gives -1; the product is taken in 64 bits, so two ints cannot overflow
    // it.
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(number) * numerator;
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    // Round half away from zero.
    long long result;
    // Half the divisor is moved away from zero before dividing: MulDiv(7, 6, 4) gives (42 + 2) / 4
    // = 11 and MulDiv(-7, 6, 4) gives (-42 - 2) / 4 = -11.
    if ((product < 0) != (denominator < 0))
        result = (product - ((product < 0) ? half : -half)) / denominator;
    else
        result = (product + ((product < 0) ? -half : half)) / denominator;
    return static_cast<int>(result);
}

QSize DialogBaseUnits(const QFont& font)
{
    const QFontMetrics fm(font);
    const int letters = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // For letters 312 pixels wide: 312 / 26 = 12, then (12 + 1) / 2 = 6.
    const int width = (letters / 26 + 1) / 2;
    return QSize(width, fm.height());
}

QRect DialogUnitsToPixels(const QRect& du, const QSize& base)
{
    const int left = MulDiv(du.x(), base.width(), 4);
    const int top = MulDiv(du.y(), base.height(), 8);
    // Right and bottom are scaled from the far edge, not from the size, so adjoining rectangles
    // meet without rounding gaps.
    const int right = MulDiv(du.x() + du.width(), base.width(), 4);
    const int bottom = MulDiv(du.y() + du.height(), base.height(), 8);
    return QRect(left, top, right - left, bottom - top);
}

const DialogControl* DialogTemplate::Find(int controlId) const
{
    for (const DialogControl& c : controls) {
        if (c.id == controlId)
            return &c;
    }
    return nullptr;
}

QFont DialogTemplate::Font() const
{
    return MakePointFont(QString::fromUtf8(fontFace ? fontFace : ""), fontPoints > 0 ? fontPoints : 8);
}

QSize DialogTemplate::BaseUnits() const { return DialogBaseUnits(Font()); }

QSize DialogTemplate::PixelSize() const
{
    if (pixelWidth > 0 && pixelHeight > 0)
        return QSize(pixelWidth, pixelHeight);
    return DialogUnitsToPixels(QRect(0, 0, cx, cy), BaseUnits()).size();
}

QRect DialogTemplate::PixelRect(const DialogControl& control) const
{
    return DialogUnitsToPixels(QRect(control.x, control.y, control.cx, control.cy), BaseUnits());
}

} // namespace platform
