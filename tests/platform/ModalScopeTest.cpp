// Every modal entry point counts as a modal loop while it runs, and work held
// back until the boxes are answered runs once the last one has ended (and not
// at all when its owner is gone by then).
#include <functional>
#include <memory>

#include <QObject>
#include <gtest/gtest.h>

#include "app/MessageBox.h"
#include "platform/ModalScope.h"
#include "platform/gui/Dialog.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"
#include "support/TestTime.h"
#include "widgets/FileDialogST.h"

namespace {

TEST(ModalScopeTest, WorkHeldWhileAnyModalEntryPointRunsRunsOnceTheLastEnds)
{
    testing_gui::EnsureApp();
    testing_gui::MessageBoxAnswers boxes;
    testing_gui::ModalScript script;
    int depthInside = 0;
    int ran = 0;
    const auto holdWork = [&] {
        depthInside = platform::ModalDepth();
        platform::RunAfterModals(nullptr, [&] { ++ran; });
        // Events handled inside the loop do not run it.
        testing_gui::ProcessEvents();
        EXPECT_EQ(ran, 0);
    };
    boxes.OnShown(holdWork);
    CFileDialogST::SetChooserForTesting([&](const CFileDialogST::Request&) {
        holdWork();
        return CFileDialogST::Answer{};
    });
    const struct {
        const char* name;
        std::function<void()> open;
    } entries[] = {
        {"message box", [] { ShowMessageBox("text", MB_OK, 0); }},
        {"modal dialog",
         [&] {
             script.Then([&](platform::Dialog&) {
                 holdWork();
                 return platform::IDCANCEL;
             });
             platform::Dialog dlg(nullptr);
             dlg.DoModal();
         }},
        {"file dialog",
         [] {
             CFileDialogST dlg(false, "qzds", nullptr, CFileDialogST::OFN_OVERWRITEPROMPT, "Data File (*.qzds)|*.qzds||");
             dlg.DoModal();
         }},
        {"box inside a dialog",
         [&] {
             script.Then([&](platform::Dialog&) {
                 ShowMessageBox("inner", MB_OK, 0);
                 EXPECT_EQ(ran, 0) << "the outer dialog still shows";
                 return platform::IDCANCEL;
             });
             platform::Dialog dlg(nullptr);
             dlg.DoModal();
         }},
    };
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        ran = 0;
        entry.open();
        EXPECT_GE(depthInside, 1);
        EXPECT_EQ(platform::ModalDepth(), 0);
        EXPECT_TRUE(testtime::PumpUntil([&] { return ran == 1; }, 2000));
    }
    CFileDialogST::SetChooserForTesting({});
}

TEST(ModalScopeTest, HeldWorkOfAnOwnerGoneMeanwhileIsDropped)
{
    testing_gui::EnsureApp();
    int ran = 0;
    {
        const platform::ModalScope modal;
        auto owner = std::make_unique<QObject>();
        platform::RunAfterModals(owner.get(), [&] { ++ran; });
        platform::RunAfterModals(nullptr, [&] { ran += 10; });
    }
    EXPECT_TRUE(testtime::PumpUntil([&] { return ran >= 10; }, 2000));
    EXPECT_EQ(ran, 10);
}

} // namespace
