#pragma once
// The borderless main window of fixed size that holds the view. Every way it
// closes (the view's close button, the window manager, a termination signal)
// runs the view's shutdown sequence first. A close the user asks for while a
// box or a transfer holds the window is carried out once that ends.
#include <QPointer>
#include <QWidget>

class CCaptionView;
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

    // The start-view commands (nothing sends them): ID_SHOW_START_VIEW puts
    // the start view in the main view's place; ID_START_VARIANT1 and 2 close
    // it, set the variant and bring the main view back in English. False for
    // any other id.
    bool OnFrameCommand(int id);
    CCaptionView* StartView() const;
    // Set to have the main view connect once a start variant is chosen.
    bool m_bConnectPending = false;

    // A close the user asked for (the window manager's) that a box or a
    // transfer holds back: carried out once no box shows and no transfer
    // runs. ResumeAskedClose tells the window a transfer has ended.
    void CloseWhenFree();
    void ResumeAskedClose();
    // Forgets a close asked for and not yet carried out: the exit prompt's
    // answer stands for a close asked while it or its save dialog showed.
    void DropAskedClose() { m_bCloseAsked = false; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CarryOutAskedClose();

    CHMX270View* m_view = nullptr;
    bool m_bClosing = false;
    bool m_bCloseAsked = false;
    bool m_bCloseTryQueued = false;
    QPointer<CCaptionView> m_pStartView;
};
