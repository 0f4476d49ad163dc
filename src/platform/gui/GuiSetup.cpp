#include "platform/gui/GuiSetup.h"

#include <cstdlib>

#include <QApplication>
#include <QFont>
#include <QStyleFactory>

#include "platform/gui/Fonts.h"

namespace platform {

void PrepareGuiEnvironment()
{
    setenv("QT_ENABLE_HIGHDPI_SCALING", "0", 1);
    setenv("QT_SCALE_FACTOR", "1", 1);
    setenv("QT_FONT_DPI", "96", 1);
    unsetenv("QT_SCREEN_SCALE_FACTORS");
    unsetenv("QT_AUTO_SCREEN_SCALE_FACTOR");
}

void InstallGuiDefaults()
{
    QFont::insertSubstitutions(QStringLiteral("Arial"), {QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei")});
    QFont::insertSubstitutions(QStringLiteral("宋体"), {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Liberation Sans")});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {QStringLiteral("WenQuanYi Micro Hei")});
    QFont::insertSubstitution(QStringLiteral("Liberation Sans"), QStringLiteral("WenQuanYi Micro Hei"));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        QApplication::setStyle(style);
    QApplication::setFont(MakeFont(QStringLiteral("Arial"), -PointsToPixels(9)));
}

} // namespace platform
