/*
 * A splash pop-up shows one picture and keeps a single instance in a static guarded pointer.
 * ShowSplashScreen creates it and starts its timer. Either the timer or the application's filter
 * then calls HideSplashScreen, which clears the static pointer and closes the window, and the
 * window deletes itself on close.
 */
#include "app/SplashWnd.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

CSplashWnd::CSplashWnd(const QPixmap& bitmap, QWidget* parent)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_bitmap(bitmap),
      m_pParent(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(m_bitmap.size());
    // The parent's rectangle in global coordinates, or the primary screen without a parent, or an
    // empty rectangle with no screen; the splash centre goes on that rectangle's centre.
    const QRect over = parent ? QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size())
                              : (QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect());
    move(over.center() - QPoint(width() / 2, height() / 2));
}

CSplashWnd::~CSplashWnd()
{
    // Leaves the static pointer alone when another splash is current.
    if (s_pSplashWnd == this)
        s_pSplashWnd = nullptr;
}

bool CSplashWnd::ShowSplashScreen(const QString& bitmapFile, int periodMs, QWidget* parent)
{
    if (!s_bShowSplashWnd || s_pSplashWnd)
        return false;
    QPixmap bitmap;
    if (!bitmap.load(bitmapFile) || bitmap.isNull())
        return false;
    auto* splash = new CSplashWnd(bitmap, parent);
    s_pSplashWnd = splash;
    // A period of zero or less becomes 1 ms, so the splash closes almost at once.
    splash->m_nTimer = splash->startTimer(periodMs > 0 ? periodMs : 1);
    splash->show();
    splash->update();
    return true;
}

bool CSplashWnd::PreTranslateAppMessage(const QEvent* event)
{
    if (!s_pSplashWnd || !event)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
        s_pSplashWnd->HideSplashScreen();
        // Returning true tells the filter to swallow the press that closed the splash.
        return true;
    default:
        return false;
    }
}

bool CSplashWnd::ChangeBitmap(const QString& bitmapFile)
{
    if (!s_pSplashWnd)
        return false;
    QPixmap bitmap;
    if (!bitmap.load(bitmapFile) || bitmap.isNull())
        return false;
    s_pSplashWnd->m_bitmap = bitmap;
    // Resized to the new picture but not centred again.
    s_pSplashWnd->setFixedSize(bitmap.size());
    s_pSplashWnd->update();
    return true;
}

void CSplashWnd::HideSplashScreen()
{
    if (m_nTimer) {
        killTimer(m_nTimer);
        m_nTimer = 0;
    }
    if (s_pSplashWnd == this)
        s_pSplashWnd = nullptr;
    // Hidden before the parent repaints, so the area it covered is drawn fresh.
    hide();
    if (m_pParent)
        m_pParent->update();
    // close() deletes the window because of WA_DeleteOnClose.
    close();
}

void CSplashWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(0, 0, m_bitmap);
}

void CSplashWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimer)
        HideSplashScreen();
}
