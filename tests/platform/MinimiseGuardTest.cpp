// A minimise while a window holds the program up (a modal dialog, or a window
// held as the progress window is) is undone: the held windows come back with
// their owners and the modal window takes the keyboard. With nothing held, or
// once a held window has hidden, a minimise stays. (The window manager's
// minimise on a real display is tested in tests/xcb.)
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>

#include "platform/gui/MinimiseGuard.h"
#include "support/GuiTestHooks.h"
#include "support/TestTime.h"

namespace {

void Minimise(QWidget& w) { w.setWindowState(w.windowState() | Qt::WindowMinimized); }
bool Minimised(const QWidget& w) { return w.windowState() & Qt::WindowMinimized; }

class MinimiseGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        main = std::make_unique<QWidget>(nullptr, Qt::Window);
        main->resize(300, 200);
        main->show();
        dialog = new QWidget(main.get(), Qt::Dialog);
        box = new QWidget(dialog, Qt::Dialog);
        box->setWindowModality(Qt::ApplicationModal);
    }
    // Whatever the guard queued has run.
    static void Settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> main;
    QWidget* dialog = nullptr; // owned by the main window
    QWidget* box = nullptr;    // a modal box owned by the dialog
};

enum Which { kMain, kDialog, kBox };

struct Case {
    const char* name;
    bool dialogModal; // else held through Hold, as the progress window is
    bool boxShows;
    std::vector<Which> minimised;
};

TEST_F(MinimiseGuardTest, MinimiseWhileAWindowHoldsTheProgramComesBackWithItsOwners)
{
    const Case cases[] = {
        {"modal dialog", true, false, {kDialog}},
        {"owner of a modal dialog", true, false, {kMain}},
        {"modal dialog and owner", true, false, {kMain, kDialog}},
        {"held window and owner", false, false, {kMain, kDialog}},
        {"box over a held window, all three", false, true, {kMain, kDialog, kBox}},
        {"box over a modal dialog, all three", true, true, {kDialog, kBox, kMain}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialog->setWindowModality(c.dialogModal ? Qt::ApplicationModal : Qt::NonModal);
        if (!c.dialogModal)
            platform::MinimiseGuard::Hold(*dialog);
        dialog->show();
        if (c.boxShows)
            box->show();
        QWidget* windows[] = {main.get(), dialog, box};
        for (Which w : c.minimised)
            Minimise(*windows[w]);
        QWidget* answer = c.boxShows ? box : dialog;
        EXPECT_TRUE(testtime::PumpUntil([&] {
            return !Minimised(*main) && !Minimised(*dialog) && !Minimised(*box) && QGuiApplication::focusWindow() == answer->windowHandle();
        })) << "minimised: main " << Minimised(*main) << ", dialog " << Minimised(*dialog) << ", box " << Minimised(*box)
           << "; the keyboard is " << (QGuiApplication::focusWindow() == answer->windowHandle() ? "" : "not ") << "with the answer";
        box->hide();
        dialog->hide();
        Settle();
    }
}

TEST_F(MinimiseGuardTest, MinimiseStaysWithNothingHeldAndOnceTheHeldWindowHid)
{
    Minimise(*main);
    Settle();
    EXPECT_TRUE(Minimised(*main)) << "nothing held";
    main->setWindowState(Qt::WindowNoState);

    platform::MinimiseGuard::Hold(*dialog);
    dialog->show();
    dialog->hide();
    box->setParent(main.get(), Qt::Dialog);
    box->show();
    box->hide();
    Minimise(*main);
    Settle();
    EXPECT_TRUE(Minimised(*main)) << "the held window and the modal box have hidden";

    // A held window shown later without a new hold holds nothing.
    main->setWindowState(Qt::WindowNoState);
    dialog->show();
    Minimise(*main);
    Settle();
    EXPECT_TRUE(Minimised(*main)) << "a window shown again without a hold";
}

} // namespace
