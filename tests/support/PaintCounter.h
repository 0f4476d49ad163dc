#pragma once
// Counts the paint events a widget receives, to tell a repaint done at once
// from one merely requested.
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace testing_gui {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override
    {
        if (m_widget)
            m_widget->removeEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::Paint)
            ++count;
        return false;
    }

private:
    QWidget* m_widget;
};

} // namespace testing_gui
