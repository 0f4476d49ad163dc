#pragma once
// How a skinned control looks while disabled. A control disabled itself
// (EnableWindow(false)) shows the disabled face its class names; a control
// that is disabled only because a window above it is (the view while a
// transfer runs) keeps its normal face, dimmed. A control disabled itself
// whose class has no disabled face also shows its normal face dimmed, never
// an empty box.
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace platform {

inline constexpr double kDimmedOpacity = 0.45;

// A face dimmed in itself: as dark as one drawn at kDimmedOpacity over a
// black panel, but opaque wherever the face is, so a label the page prints
// beneath a round button does not show through it.
inline QPixmap DimmedFace(const QPixmap& face)
{
    QPixmap dimmed(face.size());
    dimmed.fill(Qt::transparent);
    QPainter p(&dimmed);
    p.drawPixmap(0, 0, face);
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(dimmed.rect(), QColor(0, 0, 0, int(255 * (1.0 - kDimmedOpacity) + 0.5)));
    return dimmed;
}

// Disabled by its own EnableWindow(false), not only through an ancestor.
inline bool IsDisabledItself(const QWidget* widget) { return widget->testAttribute(Qt::WA_ForceDisabled); }

} // namespace platform
