#pragma once
// The output page's backgrounds: the panel, the title, the captions of the
// crossover and band-kind rows and the speaker-position picture, drawn where
// the page lays out its controls (inside the visible 1280 x 413).
#include <QPainter>

#include "resources/ArtTable.h"

namespace resources {

bool IsOutputPageBackground(int id);
void PaintOutputPageBackground(QPainter& p, const ArtEntry& e, const QSize& size);
// The right column's captions where the page's background (the narrower
// locked one) does not reach; the page draws them over its background.
void PaintOutputPageOverhang(QPainter& p, bool chinese, int backgroundWidth);

} // namespace resources
