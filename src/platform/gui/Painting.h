#pragma once
// Text drawing with DrawText-style flags, shared by the controls that take
// their text layout from style bits.
#include <QRect>
#include <QString>

#include "platform/gui/WinDefs.h"

class QPainter;

namespace platform {

// Draws text in the painter's font and pen. DT_SINGLELINE keeps one line,
// DT_WORDBREAK wraps, the ellipsis flags elide; "&" marks are removed unless
// DT_NOPREFIX is given.
void DrawText(QPainter& painter, const QRect& rect, const QString& text, UINT dtFlags);

} // namespace platform
