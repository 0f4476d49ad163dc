#pragma once
// The header of the report list: every section painted with a vertical grey
// gradient that darkens by a fixed step per pixel row, the headings drawn in
// the current language's font with the list's own alignment string.
#include <QHeaderView>
#include <QString>
#include <QStringList>

#include "platform/gui/WinDefs.h"

class CHeaderCtrlCl : public QHeaderView {
    Q_OBJECT
public:
    explicit CHeaderCtrlCl(QWidget* parent = nullptr);

    QStringList m_HChar;     // headings in insertion order
    QString m_Format;        // '0' left, '1' centred, '2' right, one per column
    int m_R = 180, m_G = 179, m_B = 179;
    int m_Gradient = 3;
    float m_Height = 1.0f;
    platform::COLORREF m_color = 0;

    // Fills rect with the gradient, the top row in the start colour.
    void PaintGradient(QPainter& painter, const QRect& rect) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    QSize sizeHint() const override;
};
