#pragma once
// The skinned vertical fader of the pages: a channel picture with a thumb on
// it, moved by mouse, keys and wheel. The minimum position is at the top, so
// the largest value sits at the top. The fader reports raw positions to its
// parent window (WM_SLIDER_MOVING while the thumb moves, at most every 50 ms,
// and WM_SLIDER_MOVED when the move ends); the parent reads the value back
// through GetPos. A paired numeric edit shows the fader's focus as its
// highlight, and the edit's focus shows as the fader's active thumb.
#include <cstdint>

#include <QPixmap>
#include <QPointer>

#include "platform/gui/Static.h"

class CNumEdit;

class CBitmapSlider : public platform::Static {
    Q_OBJECT
public:
    // As a transparent colour: take the colour of the picture's pixel (x, y).
    static constexpr uint32_t kColorFromPixel = 0xFF000000;
    static constexpr platform::UINT kMoveTimer = 5;
    static constexpr platform::UINT kMoveTimerMs = 50;

    enum Mode { kModePlain = 0, kModeFreq = 1, kModeUpperFreq = 2, kModeEqGain = 10 };

    explicit CBitmapSlider(QWidget* parent = nullptr, int id = 0);
    ~CBitmapSlider() override;

    // Id 0 forgets the channel. The fader takes the channel's size. False
    // when a picture is unknown (nothing stays loaded then).
    bool SetChannelBitmaps(int channelId, int activeId, bool transparent, uint32_t color, int x = 0, int y = 0);
    // Id 0 forgets the thumb; the id already loaded changes nothing.
    bool SetThumbBitmaps(int thumbId, int activeId, bool transparent, uint32_t color, int x = 0, int y = 0);
    // The thumb shown while the fader is disabled.
    bool SetThumbOverlayBitmap(int id);
    // The minimum is always 0; the first argument is not used.
    void SetRange(int first, int maximum, bool redraw = false);
    void SetMargins(int left, int top, int right, int bottom);
    void SetMode(int mode) { m_nMode = mode; }
    int GetMode() const { return m_nMode; }
    // The value of the mode (see the class comment): setting repaints at once.
    void SetPos(int value);
    int GetPos() const;
    void SetFreq(double hz);
    double GetFreq() const;
    void SetMoveNotify(int on) { m_bHoverNotify = on; }
    void SetBuddyEdit(CNumEdit* edit);
    // The active thumb while the buddy edit has the focus.
    void SetActive(int active);
    void Enable(int enable);
    int IsEnabled() const { return m_bEnabled; }
    // Returns the old page size.
    int SetPageSize(int size);

    int GetRawPos() const { return m_nPos; }
    int GetRangeMax() const { return m_nMax; }
    int IsDragging() const { return m_bDragging; }
    int HasCapture() const { return m_bCaptured; }
    int IsActiveLook() const { return m_bActive; }
    // The y of the thumb centre for a position, and the position of a y.
    int PixelOf(int position) const;
    // Where the thumb is drawn, in the fader's coordinates.
    QRect ThumbRect() const;
    int PositionOf(int pixel) const;

protected:
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void OnTimer(platform::UINT id) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // Ends a press or drag as the left button-up does; also when the button-up
    // went elsewhere (a message box, a grab or another window took it).
    void EndPress();
    void Post(uint32_t msg);
    int ClampPos(int position) const;
    // Moves the thumb to a position (clamped) and repaints when it changed.
    void MoveTo(int position);
    int TargetPixel(int y) const;
    void Capture();
    void ReleaseCapture();
    void RedrawNow();

    QPointer<CNumEdit> m_pBuddyEdit; // not owned; the page may end it first
    int m_nMode = kModePlain;
    int m_bHoverNotify = 0;
    QPoint m_ptLastHover{-1, -1};
    int m_nMax = 100;
    int m_nMin = 0;
    int m_nPos = 0;
    int m_nPage = 13;
    int m_nWidth = 0;
    int m_nHeight = 0;
    int m_nThumbWidth = 0;
    int m_nThumbHeight = 0;
    int m_nMarginLeft = 0;
    int m_nMarginRight = 0;
    int m_nMarginTop = 0;
    int m_nMarginBottom = 0;
    int m_nGrabOffset = 0;
    int m_bMoved = 0;
    int m_bChannelActive = 0;
    int m_bThumbActive = 0;
    int m_bChannelTransparent = 0;
    int m_bThumbTransparent = 0;
    int m_bThumbLoaded = 0;
    int m_bChannelLoaded = 0;
    int m_bDragging = 0;
    int m_bActive = 0;
    int m_bEnabled = 1;
    int m_bCaptured = 0;
    // Faces ready to draw: transparent ones carry their mask as alpha.
    QPixmap m_channel;
    QPixmap m_channelActive;
    QPixmap m_thumb;
    QPixmap m_thumbActive;
    QPixmap m_overlay;
    int m_nThumbId = -1;
};
