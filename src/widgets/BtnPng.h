#pragma once
// A button whose faces carry transparency (PNG ids): normal, hover, pressed,
// the same three checked, and an optional Chinese set of all six, composited
// over the skin under the button. It draws no text; captions are part of the
// images. Partners share its hover face.
#include <QPixmap>
#include <QPoint>

#include "platform/gui/Button.h"
#include "widgets/MoveNotifier.h"

class CBtnPng : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    explicit CBtnPng(QWidget* parent = nullptr);

    // Resizes the button to the normal image and raises it above its siblings.
    void LoadImages(UINT normal, UINT hover, UINT pressed);
    void LoadCheckedImages(UINT normal, UINT hover, UINT pressed);
    void LoadChineseImages(UINT normal, UINT hover, UINT pressed, UINT checkedNormal, UINT checkedHover, UINT checkedPressed);
    void LoadDisabledImages(UINT unchecked, UINT checked);
    void SetCheck(int checked) override;
    int GetCheck() const override { return m_bChecked ? 1 : 0; }
    void SetTag(int tag) { m_nTag = tag; }
    int GetTag() const { return m_nTag; }
    void SetPartners(CBtnPng* first, CBtnPng* second)
    {
        m_pPartners[0] = first;
        m_pPartners[1] = second;
    }
    void SetMoveNotify(bool on) { m_moveNotifier.SetEnabled(on); }
    void Redraw() { update(); }
    void SetRotateFlip(int mode) { m_nRotateFlip = mode; }
    bool ShowWindow(int nCmdShow) override;
    void SetHover(bool hover);
    bool IsHovered() const { return m_bHovered; }

    // The PNG id the current state shows: a state without an image shows the
    // face resolved before it (normal, hover, pressed, checked..., disabled),
    // as the faces are composited in that order. 0 when no image is loaded.
    UINT CurrentImageId() const;

protected:
    void DrawItem(QPainter& painter) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void SetPartnersHover(bool hover);
    enum Face { kNormal, kHover, kPressed, kCheckedNormal, kCheckedHover, kCheckedPressed, kDisabled, kDisabledChecked, kFaces };

    UINT m_nImages[kFaces] = {};   // 0: not loaded
    UINT m_nChinese[6] = {};
    bool m_bChineseLoaded = false;
    bool m_bHovered = false;
    bool m_bPressed = false;
    bool m_bChecked = false;
    int m_nRotateFlip = 0;
    CMoveNotifier m_moveNotifier;
    int m_nTag = -1;
    CBtnPng* m_pPartners[2] = {nullptr, nullptr};
};
