#pragma once
// The program's modal entry points, for tests of what holds while any of
// them runs. Each entry opens its box, runs the given work while the box's
// loop runs and answers it at once (OK, Cancel, no file). While the object
// lives it answers the message boxes, dialogs and file choosers. Header-only:
// the GUI libraries are linked by the tests.
#include <functional>
#include <utility>
#include <vector>

#include <QString>

#include "app/MessageBox.h"
#include "platform/gui/Dialog.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"
#include "widgets/FileDialogST.h"

namespace testing_gui {

struct ModalEntry {
    const char* name;
    std::function<void()> open;
};

class ModalEntryPoints {
public:
    explicit ModalEntryPoints(std::function<void()> inside = {}) : m_inside(std::move(inside))
    {
        m_boxes.OnShown([this] { Inside(); });
        CFileDialogST::SetChooserForTesting([this](const CFileDialogST::Request&) {
            Inside();
            return CFileDialogST::Answer{};
        });
    }
    ~ModalEntryPoints() { CFileDialogST::SetChooserForTesting({}); }
    ModalEntryPoints(const ModalEntryPoints&) = delete;
    ModalEntryPoints& operator=(const ModalEntryPoints&) = delete;

    // Steps of dialogs a test opens itself.
    ModalScript& Script() { return m_script; }

    std::vector<ModalEntry> Entries()
    {
        return {
            {"message box", [] { ShowMessageBox("text", MB_OK, 0); }},
            {"modal dialog",
             [this] {
                 m_script.Then([this](platform::Dialog&) {
                     Inside();
                     return platform::IDCANCEL;
                 });
                 platform::Dialog dlg(nullptr);
                 dlg.DoModal();
             }},
            {"file dialog",
             [] {
                 CFileDialogST dlg(false, "qzds", nullptr, CFileDialogST::OFN_OVERWRITEPROMPT,
                                   "Data File (*.qzds)|*.qzds||");
                 dlg.DoModal();
             }},
            {"folder dialog", [] { CFileDialogST().SelectFolder("title", QString()); }},
        };
    }

private:
    void Inside()
    {
        if (m_inside)
            m_inside();
    }

    std::function<void()> m_inside;
    MessageBoxAnswers m_boxes;
    ModalScript m_script;
};

} // namespace testing_gui
