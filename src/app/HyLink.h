#pragma once
// A label that reads as a link: its text turns red under the mouse and a
// click opens the text with the desktop's opener.
#include <functional>

#include <QColor>
#include <QFont>

#include "platform/gui/Static.h"

class CHyLink : public platform::Static {
    Q_OBJECT
public:
    explicit CHyLink(QWidget* parent = nullptr, int id = 0);

    bool IsHovering() const { return m_bHover != 0; }
    // Tests see what a click would open instead of the desktop opening it.
    static void SetOpenerForTesting(std::function<void(const QString&)> opener);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void SetHover(bool on);

    QFont m_fontUnderline;
    QFont m_fontPlain;
    int m_bHover = 0;
    QColor m_crNormal{0, 0, 0};
    QColor m_crHover{255, 0, 0};
    QColor m_crBackground{229, 230, 229};
};
