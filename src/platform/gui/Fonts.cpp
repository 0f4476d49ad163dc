/*
 * Builds QFonts at 96 DPI: MakePointFont turns points into a negative pixel height for MakeFont,
 * which resolves the face through ResolveFontFamily before sizing it.
 */
#include "platform/gui/Fonts.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>

namespace platform {

// Example: 9 points give 9 * 96 / 72 = 12 pixels; halves round away from zero.
int PointsToPixels(double points) { return int(std::lround(points * 96.0 / 72.0)); }

QString ResolveFontFamily(const QString& face)
{
    const QString f = face.trimmed();
    // Names are trimmed and compared case-insensitively, and an empty face also gets the Latin
    // family.
    if (f.compare("Arial", Qt::CaseInsensitive) == 0 || f.compare("MS Shell Dlg", Qt::CaseInsensitive) == 0
        || f.compare("MS Shell Dlg 2", Qt::CaseInsensitive) == 0 || f.compare("MS Sans Serif", Qt::CaseInsensitive) == 0
        || f.compare("Tahoma", Qt::CaseInsensitive) == 0 || f.compare("Microsoft Sans Serif", Qt::CaseInsensitive) == 0
        || f.isEmpty())
        return QStringLiteral("Liberation Sans");
    if (f == QStringLiteral("宋体") || f == QStringLiteral("新宋体") || f == QStringLiteral("黑体")
        || f == QStringLiteral("微软雅黑") || f.compare("SimSun", Qt::CaseInsensitive) == 0
        || f.compare("NSimSun", Qt::CaseInsensitive) == 0 || f.compare("SimHei", Qt::CaseInsensitive) == 0
        || f.compare("Microsoft YaHei", Qt::CaseInsensitive) == 0)
        return QStringLiteral("WenQuanYi Micro Hei");
    return f;
}

QFont MakeFont(const QString& face, int height, int weight, bool italic, bool underline)
{
    QFont font(ResolveFontFamily(face));
    font.setStyleStrategy(QFont::PreferAntialias);
    // A weight of 0 or less means normal (400); others clamp to 100..900, so 1000 becomes 900.
    const int qtWeight = std::clamp(weight <= 0 ? 400 : weight, 100, 900);
    font.setWeight(QFont::Weight(qtWeight));
    font.setItalic(italic);
    font.setUnderline(underline);
    // Height 0 means 12 pixels; the sign only says how the size is read, so the magnitude is used.
    const int pixels = std::max(1, std::abs(height == 0 ? 12 : height));
    font.setPixelSize(pixels);
    if (height > 0) {
        // A positive height is the cell (ascent + descent): shrink the
        // character height so the cell fits.
        const QFontMetrics fm(font);
        if (fm.height() > pixels)
            font.setPixelSize(std::max(1, int(std::lround(double(pixels) * pixels / fm.height()))));
    }
    return font;
}

QFont MakePointFont(const QString& face, int points, int weight)
{
    return MakeFont(face, -PointsToPixels(points), weight);
}

} // namespace platform
