#pragma once
// A tab control that paints itself: its own background colour behind the
// tab row and one of three draw modes (0 the plain look, 1 owner-drawn tabs
// on the plain look, 2 everything painted by the class through DrawItem,
// DrawMainBorder and DrawItemBorder). A hand cursor shows over tabs that can
// be selected. The tabs sit in one row at the top; the pages lie in the
// display area below.
#include <vector>

#include <QCursor>
#include <QRect>
#include <QString>

#include "platform/gui/Wnd.h"

class QPainter;

// What one drawing call paints: the whole frame or one tab.
struct TabDrawRecord {
    static constexpr platform::UINT ODS_SELECTED = 0x0001;
    QPainter* painter = nullptr;
    int itemId = -1;
    platform::UINT itemState = 0;
    QRect rect;
};

class CBaseTabCtrl : public platform::Wnd {
    Q_OBJECT
public:
    using COLORREF = platform::COLORREF;
    static constexpr COLORREF kSystemColor = 0xFFFFFFFF; // -1: COLOR_3DFACE
    static constexpr COLORREF kFaceColor = platform::RGB(240, 240, 240);
    static constexpr COLORREF kWindowTextColor = platform::RGB(0, 0, 0);
    static constexpr int kDefaultItemHeight = 20;

    explicit CBaseTabCtrl(int drawMode = 0, QWidget* parent = nullptr);

    void SetBkgndColor(COLORREF color);
    COLORREF GetBkgndColor() const { return m_crBack; }
    // Refuses a mode outside 0..2.
    bool EnableDraw(int mode);
    int GetDrawMode() const { return m_nDrawMode; }

    // The tab items.
    int InsertItem(int index, const QString& text);
    void DeleteAllItems();
    int GetItemCount() const { return int(m_items.size()); }
    QString GetItemText(int index) const;
    int GetCurSel() const { return m_nCurSel; }
    int SetCurSel(int index); // returns the previous selection
    // A width of 0 fits each tab to its text.
    void SetItemSize(QSize size);
    QRect GetItemRect(int index) const;
    // The area the pages take (the display area below the tab row).
    QRect GetDisplayRect() const;
    int HitTest(QPoint pt) const;
    bool IsHandShown() const { return m_bShowHand; }

protected:
    virtual void DrawItem(TabDrawRecord& record);
    virtual void DrawMainBorder(TabDrawRecord& record);
    virtual void DrawItemBorder(TabDrawRecord& record);
    virtual COLORREF GetTabColor(bool selected) const;
    virtual COLORREF GetTabTextColor(bool selected) const;

    COLORREF BackOrFace() const { return m_crBack == kSystemColor ? kFaceColor : m_crBack; }
    void PreSubclassWindow() override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void EraseBackground(QPainter& painter);
    void PaintPlain(QPainter& painter);
    void PaintOwn(QPainter& painter);

    struct Item {
        QString text;
    };
    COLORREF m_crBack = kSystemColor;
    int m_nDrawMode = 0;
    bool m_bShowHand = false;
    std::vector<Item> m_items;
    int m_nCurSel = -1;
    QSize m_itemSize{0, 0};
};
