#include "platform/gui/GuiSetup.h"

#include <cstdlib>

#include <QApplication>
#include <QFont>
#include <QPixmapCache>
#include <QStyleFactory>

#include "platform/gui/Fonts.h"
#include "platform/gui/MinimiseGuard.h"
#include "platform/gui/MouseHold.h"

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
    // No pixmap cache for the style: it files the pictures of scroll bars and
    // combo boxes under their palette's key, every widget with a palette of
    // its own has a new key, and Qt keeps each key for good even when the
    // picture goes, so every dialog opened would add to memory. The
    // program's own art has a cache of its own.
    QPixmapCache::setCacheLimit(0);
    MinimiseGuard::Install();
    WatchMouseHolds();
}

} // namespace platform
