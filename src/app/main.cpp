// The program: one main window on the Qt event loop. SIGTERM and SIGINT close
// the window, which runs the same shutdown as the close button, and end the
// program even while dialogs are open; so does losing the display.
#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <QApplication>
#include <QSocketNotifier>

#include "app/HMX270App.h"
#include "platform/gui/GuiSetup.h"

namespace {
int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_signalPipe[1], &byte, 1);
}
} // namespace

int main(int argc, char** argv)
{
    platform::PrepareGuiEnvironment();
    QApplication qapp(argc, argv);
    platform::InstallGuiDefaults();

    CHMX270App app;
    if (!app.InitInstance(QApplication::arguments()))
        return 0;
    // Qt calls exit() when the display goes. Registered after the program's
    // objects were made, so the hook stops the links before the static
    // objects made so far are destroyed.
    std::atexit(&CHMX270App::StopLinksAtExit);

    if (pipe(g_signalPipe) == 0) {
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &qapp);
        QObject::connect(notifier, &QSocketNotifier::activated, &qapp, [&app] {
            char byte;
            [[maybe_unused]] const ssize_t n = read(g_signalPipe[0], &byte, 1);
            app.CloseForSignal();
        });
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
    }
    QObject::connect(&qapp, &QApplication::lastWindowClosed, &qapp, &QApplication::quit);
    const int code = qapp.exec();
    app.ExitInstance();
    return code;
}
