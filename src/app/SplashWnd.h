#pragma once
// A splash window: a borderless pop-up of its picture's size, centred over
// its parent, that closes when its timer fires (then the parent repaints)
// or at the first key or mouse press the application's filter passes it.
// Only the enable flag is set at start-up; nothing shows it.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CSplashWnd : public QWidget {
    Q_OBJECT
public:
    ~CSplashWnd() override;

    // Stores the command line's splash flag; the show routine does nothing without it.
    static void EnableSplashScreen(bool enable) { s_bShowSplashWnd = enable; }
    static bool IsEnabled() { return s_bShowSplashWnd; }
    // Shows the picture read from `bitmapFile` over `parent` for `periodMs`.
    // False when disabled, already showing, or the file is no readable picture.
    static bool ShowSplashScreen(const QString& bitmapFile, int periodMs, QWidget* parent = nullptr);
    // For the application's event filter: a key press or a mouse-button press
    // while the splash shows closes it. True when the event closed it.
    static bool PreTranslateAppMessage(const QEvent* event);
    // Puts the picture of `bitmapFile` in place of the current one; false
    // (and nothing changes) when there is no splash or no readable picture.
    static bool ChangeBitmap(const QString& bitmapFile);
    // The splash showing now, or null.
    static CSplashWnd* Current() { return s_pSplashWnd; }

    const QPixmap& Bitmap() const { return m_bitmap; }
    void HideSplashScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    CSplashWnd(const QPixmap& bitmap, QWidget* parent);

    static inline bool s_bShowSplashWnd = false;
    static inline QPointer<CSplashWnd> s_pSplashWnd;
    QPixmap m_bitmap;
    QPointer<QWidget> m_pParent;
    int m_nTimer = 0;
};
