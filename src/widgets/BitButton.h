#pragma once
// The common skinned button of the pages: one face per state (normal, hover,
// pressed, each unchecked and checked, plus a disabled pair) with optional
// text over it. The owner picks the faces (English or Chinese ids) and sets
// the check; a click never changes the check by itself. It can report every
// mouse move to its parent (WM_CONTROL_HOVER), and the button with id 2818
// reports single, double and right clicks (WM_BUTTON_CLICK_KIND).
#include <QFont>
#include <QPoint>

#include "platform/gui/Button.h"
#include "widgets/MoveNotifier.h"

class CBitButton : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    using COLORREF = platform::COLORREF;

    static constexpr int kClickKindButtonId = 2818;
    static constexpr UINT IDT_CLICK_KIND = 501;

    explicit CBitButton(QWidget* parent = nullptr);

    // A checked id of 0 takes the matching unchecked id.
    void SetBitmaps(UINT normal, UINT hover, UINT pressed, UINT checkedNormal = 0, UINT checkedHover = 0,
                    UINT checkedPressed = 0);
    void SetCheckedBitmap(UINT id);
    void SetDisabledBitmaps(UINT unchecked, UINT checked);
    void SetHighlightBitmaps(UINT unchecked, UINT checked);
    void SetTextColors(COLORREF normal, COLORREF hover, COLORREF pressed, COLORREF checkedNormal, COLORREF checkedHover,
                       COLORREF checkedPressed);
    void SetDisabledTextColor(COLORREF color) { m_crDisabledText = color; }
    // Fonts are not owned; null means the button's own font.
    void SetFonts(const QFont* normal, const QFont* hover, const QFont* pressed, const QFont* checkedNormal = nullptr,
                  const QFont* checkedHover = nullptr, const QFont* checkedPressed = nullptr);
    void SetDisabledFont(const QFont* font) { m_pDisabledFont = font; }
    void SetDisabledTextFormat(UINT dtFlags) { m_nDisabledFormat = dtFlags; }
    void SetTextOffsetX(int x) { m_nTextOffsetX = x; }
    void SetTextOffsetY(int y) { m_nTextOffsetY = y; }
    void SetTextTopOffset(bool mode, int offset)
    {
        m_bTopOffsetMode = mode;
        m_nTopOffset = offset;
    }
    void SetHighlight(bool highlight);
    void SetCheck(int checked) override;
    int GetCheck() const override { return m_bChecked ? 1 : 0; }
    void SetMoveNotify(bool on) { m_moveNotifier.SetEnabled(on); }
    void SetPartners(CBitButton* first, CBitButton* second)
    {
        m_pPartners[0] = first;
        m_pPartners[1] = second;
    }
    void SetTag(int tag) { m_nTag = tag; }
    int GetTag() const { return m_nTag; }
    bool ShowWindow(int nCmdShow) override;
    void RedrawParentBackground() { InvalidateParentArea(); }
    // Hover face set from outside (hover sharing).
    void SetHover(bool hover);

    // The face id the current state shows (0: the plain face colour).
    UINT CurrentBitmapId() const;
    // Disabled itself with a disabled face for its check state: that face,
    // undimmed. Any other disabled state shows the resting face dimmed.
    bool ShowsDisabledFace() const;
    int Kind() const { return m_nKind; }
    bool IsHovered() const { return m_bHovered; }
    bool IsPressedMark() const { return m_bPressed; }

    // Public: an owner sets it directly.
    bool m_bRightInset = false;

protected:
    void PreSubclassWindow() override;
    void DrawItem(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void OnTimer(UINT id) override;

private:
    UINT DisabledFaceId() const;
    void SetPartnersHover(bool hover);
    void SyncSizeToFace();
    void PressCommon(QMouseEvent* event);

    int m_nKind = 0;
    UINT m_nBitmaps[4] = {0, 0, 0, 0};        // normal, hover, pressed, highlight
    COLORREF m_crText[3] = {0, 0, 0};
    const QFont* m_pFonts[3] = {nullptr, nullptr, nullptr};
    bool m_bChecked = false;
    QWidget* m_pClickKindTarget = nullptr;
    UINT m_nCheckedBitmaps[4] = {0, 0, 0, 0};
    COLORREF m_crCheckedText[3] = {0, 0, 0};
    const QFont* m_pCheckedFonts[3] = {nullptr, nullptr, nullptr};
    const QFont* m_pDisabledFont = nullptr;
    UINT m_nDisabledChecked = 0;
    UINT m_nDisabledUnchecked = 0;
    COLORREF m_crDisabledText = 0;
    UINT m_nDisabledFormat = platform::DT_CENTER;
    bool m_bHovered = false;
    bool m_bHighlighted = false;
    bool m_bPressed = false;
    UINT m_nAlign = platform::DT_CENTER;
    bool m_bTopOffsetMode = false;
    int m_nTopOffset = 4;
    int m_nTextOffsetX = 0;
    int m_nTextOffsetY = 0;
    int m_nTag = -1;
    CMoveNotifier m_moveNotifier;
    CBitButton* m_pPartners[2] = {nullptr, nullptr};
};
