/*
 * Turns a description in tenths of a point into a QFont for a 96 DPI screen.
 */
#include "widgets/SxLogFont.h"

#include <cmath>

#include "platform/gui/Fonts.h"

CSxLogFont::CSxLogFont(int pointTenths, int weight, bool italic, const QString& face)
    : m_nPointTenths(pointTenths), m_nWeight(weight), m_bItalic(italic), m_strFace(face.left(31))
{
}

QFont CSxLogFont::CreateFont() const
{
    // The size is at least 1 pixel. 100 tenths give 13 pixels and 80 give 11.
    const int pixels = std::max(1, int(std::lround(m_nPointTenths / 10.0 * 96.0 / 72.0)));
    QFont font = platform::MakeFont(m_strFace, -pixels, m_nWeight, m_bItalic);
    font.setStyleStrategy(QFont::PreferQuality);
    return font;
}
