#pragma once
// A bar of twelve lamp segments showing one output's signal state as the
// device reports it: nine level segments from the left, then three warning
// segments. It redraws only when a segment changes.
#include <array>
#include <cstdint>

#include <QPixmap>

#include "platform/gui/Static.h"

class CSLamp : public platform::Static {
    Q_OBJECT
public:
    static constexpr int kSegments = 12;
    static constexpr int kLevelSegments = 9;

    explicit CSLamp(QWidget* parent = nullptr, int id = 0);

    // Takes the segment size from the client area; call once the bar has its size.
    void InitLayout();
    // Lights the segments of a device status byte: the low four bits light
    // that many level segments (10..15 leave them), bits 0x40, 0x20 and 0x10
    // the three warning segments.
    void SetState(int flags);
    // Every segment off; the next SetState draws even without a change.
    void Clear();

    bool IsLit(int segment) const { return segment >= 0 && segment < kSegments && m_lit[size_t(segment)]; }
    int SegmentWidth() const { return m_nSegWidth; }
    // The colour a segment is drawn in now.
    QColor SegmentColor(int segment) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Draw();

    QRect m_rcClient;
    int m_nSegWidth = 0;
    int m_nSegHeight = 0;
    std::array<uint8_t, kSegments> m_lit;
    std::array<uint8_t, kSegments> m_shown;
    int m_bRepaint = 1;
    QPixmap m_face; // the segments as last drawn
};
