#pragma once
// The background-colour rule for a picture of a window: no visible skinned
// control (bitmap button, selector, spin overlay) may show up as an empty
// light box, that is a rectangle almost all of one light colour, the way a
// control without a face for its state would paint.
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <map>

#include "platform/gui/Wnd.h"
#include "widgets/BitButton.h"
#include "widgets/ComBoxBtn.h"
#include "widgets/SpinBtn.h"

namespace testing_gui {

// The controls of `window` that `picture` (taken of the whole window, at
// its own size) shows as empty light boxes, as "class id at x,y". Controls
// that meet `covered` (another window over this one, in window coordinates)
// are not looked at.
inline QStringList EmptyBoxes(const QImage& picture, QWidget* window, const QRect& covered = {})
{
    QStringList found;
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const char* kind = dynamic_cast<CBitButton*>(w)   ? "CBitButton"
                           : dynamic_cast<CComBoxBtn*>(w) ? "CComBoxBtn"
                           : dynamic_cast<CSpinBtn*>(w)   ? "CSpinBtn"
                                                          : nullptr;
        if (!kind || !w->isVisibleTo(window) || w->width() < 6 || w->height() < 6)
            continue;
        const QRect r = QRect(w->mapTo(window, QPoint(0, 0)), w->size()).intersected(img.rect());
        if (r.width() < 6 || r.height() < 6 || r.intersects(covered))
            continue;
        std::map<QRgb, int> counts;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[img.pixel(x, y)];
        QRgb common = 0;
        int most = 0;
        for (const auto& [rgb, n] : counts)
            if (n > most) {
                most = n;
                common = rgb;
            }
        const bool light = qGray(common) >= 200;
        if (light && most >= r.width() * r.height() * 8 / 10)
            found << QStringLiteral("%1 %2 at %3,%4").arg(kind).arg(platform::ControlId(w)).arg(r.x()).arg(r.y());
    }
    return found;
}

} // namespace testing_gui
