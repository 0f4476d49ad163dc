#pragma once
// Fonts at 96 DPI, sized in pixels the way the pages give them (a negative
// height is the character height, a positive one the cell height), and the
// face names of the pages mapped onto the installed fonts.
#include <QFont>
#include <QString>

namespace platform {

// Pixels of a point size at 96 DPI (rounded as MulDiv does).
int PointsToPixels(double points);
// The installed family for a face name ("Arial" -> Liberation Sans, "宋体"
// and other CJK faces -> WenQuanYi Micro Hei); other names pass unchanged.
QString ResolveFontFamily(const QString& face);
// A font of the given height in pixels and weight (100..1000, 400 normal,
// 700 bold; heavier weights clamp to the heaviest Qt has).
QFont MakeFont(const QString& face, int height, int weight = 400, bool italic = false, bool underline = false);
// A font given in points (dialog templates).
QFont MakePointFont(const QString& face, int points, int weight = 400);

} // namespace platform
