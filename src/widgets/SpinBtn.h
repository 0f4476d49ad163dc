#pragma once
// The arrow overlay of a numeric edit: while the edit is read-only it covers
// the edit and shows its text; once active it shows a left (down) and a right
// (up) arrow, and a double click or holding the left button over an arrow
// steps the bound spin.
#include <functional>

#include <QRect>

#include "platform/gui/Button.h"

class CNumSpin;

class CSpinBtn : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    static constexpr UINT IDT_SPIN_REPEAT = 2;
    enum Region { kNone = 0, kLeft = 1, kMiddle = 2, kRight = 3 };

    explicit CSpinBtn(QWidget* parent = nullptr);

    // Face, left lit, both unlit, right lit. Resizes to the faces, drawn for
    // the field it covers, and divides the client area into the three
    // regions (again whenever the field's size changes); no redraw.
    void SetBitmaps(UINT face, UINT leftLit, UINT middle, UINT rightLit);
    void SetActive(bool active);
    // The spin is any type with StepBy(int); kept as the edit's CNumSpin.
    template <class Spin> void BindSpin(int spinId, Spin* spin)
    {
        m_nSpinId = UINT(spinId);
        m_pSpin = spin;
        m_bBound = true;
        m_step = [spin](int delta) {
            if (spin)
                spin->StepBy(delta);
        };
    }
    void Step();

    bool IsActive() const { return m_bActive; }
    bool IsHeld() const { return m_bHeld; }
    int GetRegion() const { return m_nRegion; }
    UINT GetSpinId() const { return m_nSpinId; }
    CNumSpin* GetSpin() const { return m_pSpin; }
    QRect RegionRect(int region) const;
    UINT CurrentBitmapId() const;
    // Disabled itself with a disabled face: that face, undimmed.
    bool ShowsDisabledFace() const;

protected:
    void PreSubclassWindow() override;
    void DrawItem(QPainter& painter) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void OnTimer(UINT id) override;

private:
    void ComputeRegions();
    int RegionAt(const QPoint& pt) const;
    void EndHold();
    void StepIn(int region);

    UINT m_nBitmaps[4] = {0, 0, 0, 0};
    UINT m_nDisabledBitmap = 0;
    platform::COLORREF m_crText = 0x00FFFFFF;
    platform::COLORREF m_crDisabledText = 0x009B9B9B;
    bool m_bFocused = false;
    bool m_bActive = false;
    bool m_bHeld = false;
    bool m_bActivating = false; // the held press is the one that showed the arrows
    bool m_bPressFoundArrows = false; // the arrows were shown at the last press
    UINT m_nRepeatPeriod = 100;
    QRect m_rcRegions[3];
    int m_nRegion = kNone;
    UINT m_nSpinId = 0;
    CNumSpin* m_pSpin = nullptr;
    bool m_bBound = false;
    int16_t m_nWheel = 0;
    bool m_bMouseInside = false; // the last mouse point lies on the overlay
    QPoint m_ptMouse;
    std::function<void(int)> m_step;
};
