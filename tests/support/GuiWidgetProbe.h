#pragma once
// Helpers for widget tests: mouse moves and leaves sent straight to a widget,
// what a widget shows, and a parent window that records its messages.
#include <vector>

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QWidget>

#include "platform/gui/Wnd.h"

namespace testing_gui {

inline void MoveMouse(QWidget* w, QPoint pt, Qt::MouseButtons buttons = Qt::NoButton)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(pt), w->mapToGlobal(QPointF(pt)), Qt::NoButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &move);
}

inline void LeaveMouse(QWidget* w)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(w, &leave);
}

// The pixels a widget shows, in one format for comparison.
inline QImage Shown(QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }
inline QImage AsImage(const QPixmap& pm) { return pm.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// A parent window that records every message it is sent or posted.
class RecordingParent : public platform::Wnd {
public:
    using Wnd::Wnd;
    std::vector<platform::Message> messages;
    // Runs when a message arrives, before the record is kept.
    std::function<void(const platform::Message&)> onMessage;

    std::vector<platform::Message> Of(uint32_t msg) const
    {
        std::vector<platform::Message> out;
        for (const auto& m : messages) {
            if (m.msg == msg)
                out.push_back(m);
        }
        return out;
    }

protected:
    platform::LRESULT OnMessage(const platform::Message& m) override
    {
        if (onMessage)
            onMessage(m);
        messages.push_back(m);
        return 0;
    }
};

} // namespace testing_gui
