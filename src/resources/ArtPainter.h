#pragma once
// Draws the program's artwork from the table on first use and keeps each
// face in a cache: one look throughout (dark panels, light labels, one
// accent colour for checked states), anti-aliased.
#include <QColor>
#include <QPixmap>

#include "resources/ArtTable.h"

namespace resources {

// The palette of the artwork, for controls that draw next to it.
struct ArtColors {
    static QColor Panel();
    static QColor PanelLight();
    static QColor Frame();
    static QColor Text();
    static QColor DimText();
    static QColor Accent();
};

// The face of a bitmap or PNG id at its table size (or the fallback, the
// control's rectangle, where the table leaves the size open). An id without
// a row gives a plain face of the fallback size, never a null pixmap.
QPixmap ArtPixmap(ArtType type, int id, QSize fallback = QSize());
inline QPixmap BitmapArt(int id, QSize fallback = QSize()) { return ArtPixmap(ArtType::Bitmap, id, fallback); }
inline QPixmap PngArt(int id, QSize fallback = QSize()) { return ArtPixmap(ArtType::Png, id, fallback); }
// The face drawn for a control of the given size, whatever the table's size:
// for faces such as the arrow overlay's that cover the control they belong
// to. An empty size gives the table's size.
QPixmap ArtPixmapFor(ArtType type, int id, QSize size);
inline QPixmap BitmapArtFor(int id, QSize size) { return ArtPixmapFor(ArtType::Bitmap, id, size); }
// The first row below a titled background's title bar, for the controls
// that sit under it.
int BackgroundTitleBottom(QSize size);
// Whether the table knows the id.
bool HasArt(ArtType type, int id);
// Drops every cached face (tests, or after the fonts changed).
void ClearArtCache();
// The bytes of pixels the cache holds: at most the budget, except for a
// single face larger than it.
constexpr qint64 kArtCacheBudgetBytes = 24 * 1024 * 1024;
qint64 ArtCacheBytes();

} // namespace resources
