#pragma once
// The application: start-up (command-line switches, the model's defaults,
// shared fonts and brush, the language from the system locale, the main
// window with its document and view) and shutdown.
#include <memory>

#include <QStringList>

class CHMX270Doc;
class CHMX270View;
class CMainFrame;
namespace devlink {
class HidBackend;
class ReachabilityProbe;
}

class CHMX270App {
public:
    CHMX270App();
    ~CHMX270App();

    // The registration switches: a last argument "-RegServer" or
    // "/UnregServer" (any case). There is nothing to register here; the
    // switch only ends the program.
    static bool IsRegistrationSwitch(const QStringList& arguments);
    // 1 for a Chinese (0x804) system locale.
    static int ChineseFromLocale(const QString& localeName);

    // Builds everything and shows the window; false ends the program at once.
    // Backends may be given for tests; null takes the real ones.
    bool InitInstance(const QStringList& arguments, std::shared_ptr<devlink::HidBackend> hid = nullptr,
                      std::shared_ptr<devlink::ReachabilityProbe> probe = nullptr, bool show = true);
    int ExitInstance();
    // What SIGTERM and SIGINT do: the main window closes (its close runs the
    // shutdown) and every event loop ends, the modal dialogs' included, so
    // the program ends even with dialogs open; a dialog opened after that
    // returns at once. A firmware update stops as Quit and Yes stop it, with
    // no question.
    void CloseForSignal();
    // For an exit() that bypasses the event loop (Qt ends the program so when
    // its display goes): sends the edits already made within a signal's
    // budget and stops the links of the running program as its close does,
    // before the static objects that their threads use are destroyed.
    // Nothing paints, shows a box or runs the event loop. main() registers it
    // with std::atexit once the program is built; after ExitInstance it does
    // nothing.
    static void StopLinksAtExit();

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CHMX270View* View() const { return m_view; }
    CHMX270Doc* Document() const { return m_doc.get(); }

private:
    void CreateSharedObjects();
    static void ReadNetSetting(CHMX270View& view);

    std::unique_ptr<CHMX270Doc> m_doc;
    std::unique_ptr<CMainFrame> m_frame;
    CHMX270View* m_view = nullptr;
};
