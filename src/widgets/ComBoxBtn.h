#pragma once
// The skinned drop-down selector of the pages: a bitmap button whose caption
// is the chosen entry. A press opens its drop list just under the button (or
// above it when the work area has no room below); choosing a row puts it
// into the caption and posts WM_COMBO_ITEM_CHOSEN (notification id, row) to
// the parent. The wheel over the focused button steps through the rows the
// same way. It reports mouse moves to its parent (WM_CONTROL_HOVER) when asked.
#include <QFont>
#include <QPoint>
#include <QRect>

#include "platform/gui/Button.h"

class CDropListWnd;
class CDropListBox;

class CComBoxBtn : public platform::Button {
    Q_OBJECT
public:
    using UINT = platform::UINT;
    using COLORREF = platform::COLORREF;
    static constexpr int kFontHeight = 14;
    static constexpr int kMaxListHeight = 130;

    struct TextLayout {
        int leftMargin = 5;
        int rightMargin = 20;
        UINT format = platform::DT_CENTER;
    };

    explicit CComBoxBtn(QWidget* parent = nullptr);
    ~CComBoxBtn() override;

    void SetBitmaps(UINT normal, UINT hover);
    void SetDisabledBitmap(UINT id) { m_nDisabledBitmap = id; }
    void SetShowNullWhenDisabled(bool show) { m_bShowNull = show; }
    void SetTextLayout(const TextLayout& layout);
    void SetMoveNotify(bool on) { m_bMoveNotify = on; }
    // Creates the list window (as wide as the button); its choices are
    // posted to the parent with this notification id.
    bool CreateDropList(QWidget* parent, UINT notifyId);
    int AddString(const QString& text);
    int InsertString(int index, const QString& text);
    void ResetContent();
    // Selects a row and shows it as the caption ("NULL" while disabled).
    void SetCurSel(int row);
    int GetCurSel() const;
    virtual void EnableCombo(bool enable);
    void SetHighlight(bool highlight);
    void SetHighlightTextColor(COLORREF color) { m_crHighlightText = color; }
    void SetTextColors(COLORREF normal, COLORREF hover)
    {
        m_crNormalText = normal;
        m_crHoverText = hover;
    }
    // The fonts stay the caller's; null keeps the button's own font.
    void SetFonts(const QFont* normal, const QFont* hover);

    CDropListWnd* GetDropList() const { return m_pDropList; }
    CDropListBox* GetListBox() const;
    bool IsHovered() const { return m_bHovered; }
    // The face id the current state shows (0: the plain face colour).
    UINT CurrentBitmapId() const;
    // Disabled itself with a disabled face: that face, undimmed.
    bool ShowsDisabledFace() const;
    // The caption as painted ("NULL" for a disabled button with the flag).
    QString ShownText() const;
    // The screen rectangle the list opens at.
    QRect ListRect() const;

protected:
    void PreSubclassWindow() override;
    void DrawItem(QPainter& painter) override;
    void paintEvent(QPaintEvent* event) override;
    platform::LRESULT OnMessage(const platform::Message& message) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowDropList();
    void SyncSizeToFace();
    const QFont& NormalFont() const { return m_pNormalFont ? *m_pNormalFont : m_ownFont; }
    const QFont& HoverFont() const { return m_pHoverFont ? *m_pHoverFont : m_ownHoverFont; }

    int m_nKind = 0;
    UINT m_nNormalBitmap = 0;
    UINT m_nHoverBitmap = 0;
    UINT m_nDisabledBitmap = 0;
    COLORREF m_crNormalText = 0xFFFFFF;
    COLORREF m_crHoverText = 0xFFFFFF;
    COLORREF m_crHighlightText = 0x0000FF;
    COLORREF m_crDisabledText = 0xCCCCCC;
    QFont m_ownFont;
    QFont m_ownHoverFont;
    const QFont* m_pNormalFont = nullptr;
    const QFont* m_pHoverFont = nullptr;
    bool m_bHighlighted = false;
    bool m_bHovered = false;
    CDropListWnd* m_pDropList = nullptr;
    // The list has been opened once (before that it counts as visible).
    bool m_bListOpened = false;
    int m_nListWidth = 0;
    int m_nMaxListHeight = kMaxListHeight;
    UINT m_nNotifyId = 0;
    QRect m_rcButton;
    QRect m_rcList;
    int m_nWheelDelta = 0;
    bool m_bMoveNotify = false;
    bool m_bHasLastPoint = false;
    QPoint m_ptLast;
    TextLayout m_layout;
    bool m_bShowNull = false;
};
