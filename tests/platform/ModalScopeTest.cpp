// Every modal entry point counts as a modal loop while it runs, and work held
// back until the boxes are answered runs once the last one has ended (and not
// at all when its owner is gone by then).
#include <functional>
#include <memory>
#include <vector>

#include <QObject>
#include <gtest/gtest.h>

#include "app/MessageBox.h"
#include "platform/ModalScope.h"
#include "platform/gui/Dialog.h"
#include "support/GuiTestHooks.h"
#include "support/ModalEntryPoints.h"
#include "support/TestTime.h"

namespace {

TEST(ModalScopeTest, WorkHeldWhileAnyModalEntryPointRunsRunsOnceTheLastEnds)
{
    testing_gui::EnsureApp();
    int depthInside = 0;
    int ran = 0;
    testing_gui::ModalEntryPoints modals([&] {
        depthInside = platform::ModalDepth();
        platform::RunAfterModals(nullptr, [&] { ++ran; });
        // Events handled inside the loop do not run it.
        testing_gui::ProcessEvents();
        EXPECT_EQ(ran, 0);
    });
    std::vector<testing_gui::ModalEntry> entries = modals.Entries();
    entries.push_back({"box inside a dialog", [&] {
                           modals.Script().Then([&](platform::Dialog&) {
                               ShowMessageBox("inner", MB_OK, 0);
                               EXPECT_EQ(ran, 0) << "the outer dialog still shows";
                               return platform::IDCANCEL;
                           });
                           platform::Dialog dlg(nullptr);
                           dlg.DoModal();
                       }});
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.name);
        ran = 0;
        entry.open();
        EXPECT_GE(depthInside, 1);
        EXPECT_EQ(platform::ModalDepth(), 0);
        EXPECT_TRUE(testtime::PumpUntil([&] { return ran == 1; }, 2000));
    }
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
