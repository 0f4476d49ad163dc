#pragma once
// A face of the artwork named by its type and id, drawn from the shared
// cache when asked for. A page keeps these instead of pixmaps so a face it
// never draws is never drawn, and the faces it does draw stay within the
// cache's budget rather than alive as member copies.
#include <QPixmap>
#include <QSize>

#include "resources/ArtTable.h"

namespace resources {

class ArtFace {
public:
    ArtFace() = default;
    ArtFace(ArtType type, int id, QSize fallback = QSize()) : m_type(type), m_id(id), m_fallback(fallback) {}
    static ArtFace Bitmap(int id, QSize fallback = QSize()) { return ArtFace(ArtType::Bitmap, id, fallback); }
    static ArtFace Png(int id, QSize fallback = QSize()) { return ArtFace(ArtType::Png, id, fallback); }

    ArtType Type() const { return m_type; }
    int Id() const { return m_id; }
    // Whether the face names an id at all (a default face does not).
    bool IsSet() const { return m_id != 0; }
    // The size the face is drawn at, without drawing it.
    QSize Size() const;
    // The face itself, from the cache or drawn now; a null pixmap when unset.
    QPixmap Pixmap() const;

private:
    ArtType m_type = ArtType::Bitmap;
    int m_id = 0;
    QSize m_fallback;
};

} // namespace resources
