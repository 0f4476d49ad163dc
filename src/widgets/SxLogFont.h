#pragma once
// A font description in tenths of a point, weight, italic flag and face name
// (at most 31 characters), as group-box captions are given; the drawing
// quality is the best available.
#include <QFont>
#include <QString>

class CSxLogFont {
public:
    CSxLogFont(int pointTenths, int weight, bool italic, const QString& face);

    int PointTenths() const { return m_nPointTenths; }
    int Weight() const { return m_nWeight; }
    bool Italic() const { return m_bItalic; }
    const QString& FaceName() const { return m_strFace; }
    // The font at 96 DPI.
    QFont CreateFont() const;

private:
    int m_nPointTenths;
    int m_nWeight;
    bool m_bItalic;
    QString m_strFace;
};
