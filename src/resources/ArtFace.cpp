/*
 * Resolves a face's size and pixmap through the art table and the shared cache, empty when unset.
 */
#include "resources/ArtFace.h"

#include "resources/ArtPainter.h"

namespace resources {

QSize ArtFace::Size() const
{
    if (!IsSet())
        return QSize();
    if (const ArtEntry* e = FindArt(m_type, m_id))
        return ArtSize(*e, m_fallback);
    // An id with no table entry takes the size of the plain button drawn for it.
    return Pixmap().size();
}

QPixmap ArtFace::Pixmap() const { return IsSet() ? ArtPixmap(m_type, m_id, m_fallback) : QPixmap(); }

} // namespace resources
