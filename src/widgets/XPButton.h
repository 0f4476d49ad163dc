#pragma once
// A bitmap toggle that repaints at once whenever its state changes: six faces
// (normal, hover, pressed, each checked and unchecked), no text. It reports
// the first mouse move of each entry to its parent (WM_CONTROL_HOVER) when
// asked, and can repeat while held (WM_XPBUTTON_REPEAT).
#include <QPoint>
#include <QString>

#include "platform/gui/Button.h"
#include "widgets/MoveNotifier.h"

class CXPButton : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    using COLORREF = platform::COLORREF;
    static constexpr UINT IDT_XPBUTTON_REPEAT = 7;
    static constexpr uint32_t WM_XPBUTTON_REPEAT = 0x52D;

    explicit CXPButton(QWidget* parent = nullptr);

    // Checked normal, hover, pressed, then unchecked normal, hover, pressed.
    void SetBitmaps(UINT checkedNormal, UINT checkedHover, UINT checkedPressed, UINT normal, UINT hover, UINT pressed);
    void SetCheck(int checked) override;
    int GetCheck() const override { return m_bChecked ? 1 : 0; }
    void SetMoveNotify(bool on) { m_moveNotifier.SetEnabled(on); }
    void SetTextColors(COLORREF text, COLORREF spare, COLORREF hover)
    {
        m_crText = text;
        m_crSpare = spare;
        m_crHover = hover;
    }
    void SetDisabledBitmaps(UINT checked, UINT unchecked)
    {
        m_nDisabled[0] = checked;
        m_nDisabled[1] = unchecked;
    }
    void SetDisabled(bool mode);
    void SetAlternateBitmaps(UINT checked, UINT unchecked)
    {
        m_nAlternate[0] = unchecked;
        m_nAlternate[1] = checked;
    }
    void SetAlternate(bool mode);
    void EnableHoverSound(bool on) { m_bHoverSound = on; }
    void SetSound(bool flag, const QString& name)
    {
        m_bSoundFlag = flag;
        m_strSound = name;
    }
    void SetHandCursor(bool on);
    void SetRepeat(bool on) { m_bRepeat = on; }
    int GetRepeatCount() const { return m_nRepeatCount; }
    bool GetHover() const { return m_bHovered; }

    // The face the current state chooses (0: nothing new is painted).
    UINT CurrentBitmapId() const;
    // The face on the screen: a state without a face leaves the last one.
    UINT ShownBitmapId() const { return m_nShownFace; }
    // Paints through to the screen at once.
    void Draw();

protected:
    void DrawItem(QPainter& painter) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void OnTimer(UINT id) override;

private:
    COLORREF m_crText = 0;
    COLORREF m_crSpare = 0x0000FF;
    COLORREF m_crHover = 0x0000FF;
    UINT m_nUnchecked[3] = {0, 0, 0};
    UINT m_nChecked[3] = {0, 0, 0};
    UINT m_nDisabled[2] = {0, 0}; // checked, unchecked
    UINT m_nAlternate[2] = {0, 0}; // unchecked, checked
    bool m_bHoverSound = false;
    bool m_bChecked = true;
    bool m_bAlternate = false;
    bool m_bHandCursor = true;
    bool m_bHovered = false;
    bool m_bPressed = false;
    QString m_strSound;
    bool m_bSoundFlag = false;
    bool m_bDisabledMode = false;
    bool m_bRepeat = false;
    int m_nRepeatCount = 0;
    CMoveNotifier m_moveNotifier;
    UINT m_nShownFace = 0;
};
