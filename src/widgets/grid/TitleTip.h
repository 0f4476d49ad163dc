#pragma once
// A small popup that shows the whole text of a cell whose text is cut off,
// over the cell and in the cell's font. Clicks and keys on it go on to the
// window underneath (the grid), and it hides when the mouse leaves the
// hover area.
#include <QFont>
#include <QRect>
#include <QString>

#include "platform/gui/Wnd.h"

class CTitleTip : public platform::Wnd {
    Q_OBJECT
public:
    CTitleTip();
    ~CTitleTip() override;

    // Remembers the parent (the grid) and makes the popup window.
    virtual bool Create(QWidget* pParentWnd);
    bool HasWindow() const { return m_pParentWnd != nullptr; }
    // rectTitle: the cell in the parent's client coordinates. Shows the tip
    // only when the text does not fit the cell.
    void Show(QRect rectTitle, const QString& strTitle, int xoffset = 0, const QRect* lpHoverRect = nullptr,
              const QFont* lpLogFont = nullptr);
    void Hide();
    QRect GetTitleRect() const { return m_rectTitle; }
    QRect GetHoverRect() const { return m_rectHover; }
    QString GetText() const { return m_strText; }

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void PassOn(QMouseEvent* e);

    QWidget* m_pParentWnd = nullptr;
    QRect m_rectTitle;
    QRect m_rectHover;
    QString m_strText;
    QFont m_font;
};
