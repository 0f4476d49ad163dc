#pragma once
// The borderless main window of fixed size that holds the view. Every way it
// closes (the view's close button, the window manager, a termination signal)
// runs the view's shutdown sequence first.
#include <QWidget>

class CHMX270View;

class CMainFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 1284;
    static constexpr int kHeight = 734;

    CMainFrame();
    void SetView(CHMX270View* view);
    CHMX270View* View() const { return m_view; }
    // Centres the window on the primary screen.
    void CentreOnScreen();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CHMX270View* m_view = nullptr;
};
