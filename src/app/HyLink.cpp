/*
 * Makes a label act as a link: mouse moves and leaving the widget set a hover flag that picks the
 * text colour, and a left-button release inside the widget opens the widget's trimmed text. The
 * opener is a function-local static; once a test sets it, the opener receives the text and
 * QDesktopServices is not called. Painting turns the static's alignment style bits into Qt text
 * flags.
 */
#include "app/HyLink.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

#include "platform/gui/Fonts.h"

namespace {
std::function<void(const QString&)>& Opener()
{
    static std::function<void(const QString&)> opener;
    return opener;
}
} // namespace

void CHyLink::SetOpenerForTesting(std::function<void(const QString&)> opener) { Opener() = std::move(opener); }

CHyLink::CHyLink(QWidget* parent, int id)
    : Static(parent, id), m_fontUnderline(platform::MakeFont("Arial", 20, 300)),
      m_fontPlain(platform::MakeFont("Arial", 20, 300))
{
    m_fontUnderline.setUnderline(true);
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
}

void CHyLink::SetHover(bool on)
{
    // Repaints only when the state changes, so mouse moves within the widget do not trigger
    // repaints.
    if (m_bHover == int(on))
        return;
    m_bHover = on ? 1 : 0;
    update();
}

void CHyLink::mouseMoveEvent(QMouseEvent* event)
{
    SetHover(rect().contains(event->position().toPoint()));
    Static::mouseMoveEvent(event);
}

void CHyLink::leaveEvent(QEvent* event)
{
    SetHover(false);
    Static::leaveEvent(event);
}

void CHyLink::mouseReleaseEvent(QMouseEvent* event)
{
    Static::mouseReleaseEvent(event);
    // A press that drags off the label and is released outside opens nothing.
    if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    SetHover(false);
    const QString target = GetWindowText().trimmed();
    if (target.isEmpty())
        return;
    if (Opener())
        Opener()(target);
    else
        QDesktopServices::openUrl(QUrl::fromUserInput(target));
}

void CHyLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_crBackground);
    p.setPen(m_bHover ? m_crHover : m_crNormal);
    p.setFont(font());
    const platform::DWORD style = GetStyle();
    int flags = Qt::TextWordWrap | Qt::AlignTop;
    // Each recognised alignment replaces the flags, which drops AlignTop; any other style keeps
    // the top-aligned, word-wrapped default.
    switch (style & platform::SS_TYPEMASK) {
    case platform::SS_CENTER: flags = Qt::AlignHCenter | Qt::TextWordWrap; break;
    case platform::SS_RIGHT: flags = Qt::AlignRight | Qt::TextWordWrap; break;
    default: break;
    }
    // For example, SS_CENTER with SS_CENTERIMAGE draws one line centred both ways: AlignHCenter |
    // AlignVCenter | TextSingleLine.
    if (style & platform::SS_CENTERIMAGE)
        flags = (flags & ~(Qt::AlignTop | Qt::TextWordWrap)) | Qt::AlignVCenter | Qt::TextSingleLine;
    p.drawText(rect(), flags, GetWindowText());
}
