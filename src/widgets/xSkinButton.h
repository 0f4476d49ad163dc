#pragma once
// A general skinned push, check or radio button: up to six skins (normal,
// down, over, disabled, focus and a mask whose non-white pixels give the
// button its shape), drawn as they are, stretched or tiled, with an optional
// 3D edge, focus rectangle, coloured centred text, tooltip and hold-repeat
// (WM_SKINBUTTON_REPEAT to the parent). Checking a radio-kind button clears
// the other skin buttons of its group (WM_RADIO_UNCHECK).
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRegion>

#include "platform/gui/Button.h"

class CxSkinButton : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    using COLORREF = platform::COLORREF;
    static constexpr UINT IDT_SKINBUTTON_REPEAT = 6;
    static constexpr UINT kRepeatMs = 200;
    static constexpr COLORREF kFaceColor = platform::RGB(240, 240, 240); // COLOR_3DFACE

    explicit CxSkinButton(QWidget* parent = nullptr);

    // Ids of 0 load nothing (a disabled id of 0 takes the normal skin). Draw
    // mode 0 as is, 1 stretched, 2 tiled; out-of-range modes and insets are
    // brought into range. A mask shapes the button and, in mode 0, sizes it.
    void SetSkin(UINT normal, UINT down, UINT over, UINT disabled, UINT focus, UINT mask, int16_t drawMode = 1,
                 int16_t border = 0, int16_t focusInset = 0);
    COLORREF SetTextColor(COLORREF color);
    void SetToolTipText(const QString& text);
    void SetToolTipColors(COLORREF text, COLORREF back);
    void SetRepeat(int value);

    void SetCheck(int checked) override;
    int GetCheck() const override { return m_bChecked ? 1 : 0; }
    int Kind() const { return m_nKind; }
    int DrawMode() const { return m_nDrawMode; }
    int FocusInset() const { return m_nFocusInset; }
    bool IsHovered() const { return m_bHovered; }
    bool IsTracking() const { return m_bTracking; }
    QRegion ShapeRegion() const { return m_region; }
    QString ToolTipText() const { return toolTip(); }
    QColor ToolTipTextColor() const { return m_tipText; }
    QColor ToolTipBackColor() const { return m_tipBack; }

    // The region of the pixels that differ from the transparent colour, one
    // run of a row at a time.
    static QRegion RegionFromBitmap(const QImage& image, QRgb transparent = qRgb(255, 255, 255));

protected:
    void PreSubclassWindow() override;
    void DrawItem(QPainter& painter) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void OnTimer(UINT id) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void DrawBitmap(QPainter& painter, const QPixmap& skin, const QRect& rect) const;
    void DrawEdge(QPainter& painter, bool sunken) const;

    int m_nKind = 0; // 0 push, 2 check box, 4 radio button
    bool m_bChecked = false;
    bool m_bHovered = false;
    bool m_bTracking = false;
    QPixmap m_normal, m_down, m_disabled, m_mask, m_over, m_focus;
    int m_nFocusInset = 0;
    COLORREF m_crText = 0;
    COLORREF m_crHotText = 0x0000FF;
    QRegion m_region;
    int m_nBorder = 0;
    int m_nDrawMode = 1;
    QFont m_font;
    bool m_bRepeat = false;
    int m_nRepeatValue = 0;
    QColor m_tipText;
    QColor m_tipBack;
};
