#pragma once
// Brings a waiting program back from a window manager's minimise. While a
// window holds the program up (a modal dialog or message box, or a window
// held through Hold, such as the progress window of a transfer), a minimise
// of it or of any other top-level window is undone at once: the held windows
// and the windows that own them are shown again, owners first, and the modal
// window (else the last held one) is raised and takes the keyboard. Some
// window managers offer a minimise on every window whatever its hints ask
// for, and minimise the owner with it: the screen would go empty while the
// program waits for an answer. With nothing held, a minimise stays.
// When such a window closes while it has the keyboard, the window it belongs
// to (the modal window still open, else its owner) takes the keyboard back,
// with or without a window manager.
#include <QObject>
#include <QPointer>
#include <vector>

class QWidget;

namespace platform {

class MinimiseGuard : public QObject {
public:
    // Watches every window of the application; once the QApplication exists.
    static void Install();
    // The window holds the program up until it is hidden (not by a minimise).
    static void Hold(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit MinimiseGuard(QObject* parent) : QObject(parent) {}
    static MinimiseGuard* Instance();
    // The windows that hold the program up now, in the order they came.
    std::vector<QWidget*> Holding() const;
    void ComeBack();
    // Gives the keyboard back to the window a closed box or held window belongs to.
    static void ReturnKeyboard(QWidget& closed);

    std::vector<QPointer<QWidget>> m_held;
    bool m_comeBackQueued = false;
    // The window that last took the keyboard, while it keeps it or is hidden.
    QPointer<QWidget> m_keyboard;
};

} // namespace platform
