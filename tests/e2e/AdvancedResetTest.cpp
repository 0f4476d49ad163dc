// The advanced dialog's factory reset against the simulated processor.
#include "SessionFixture.h"

#include <QApplication>
#include <QTest>

#include "model/DataDefine.h"
#include "model/PresetImage.h"
#include "pages/input/Adv_Seting.h"
#include "support/GuiTestHooks.h"
#include "widgets/BitButton.h"

namespace {

// The answer the message-box stub gives. Answer ignores its arguments and returns it; the stub is
// installed through SetModelMessageBox.
int g_answer = platform::IDNO;
int Answer(const QString&, unsigned, int) { return g_answer; }

class AdvancedResetTest : public e2e::SessionFixture {};

TEST_F(AdvancedResetTest, OnlyYesSendsTheFactoryResetItem)
{
    testing_gui::EnsureApp();
    SetModelMessageBox(&Answer);
    ConnectTcp();
    CAdv_Seting dlg;
    dlg.SetData(data.get());
    // Sends the dialog's commands through the session, so they reach the simulated processor over
    // TCP.
    dlg.m_sendCommand = [this](int item, int value) { session->SendCommand(item, value); };
    testing_gui::ModalScript script;
    // Runs inside DoModal. After the No click and 300 ms of pumping, no reset frame must have
    // arrived. The Yes click queues one, and IDCANCEL then closes the dialog.
    script.Then([&](platform::Dialog&) {
        EXPECT_TRUE(dlg.Button(IDC_ADV_RESET)->isEnabled());
        g_answer = platform::IDNO;
        QTest::mouseClick(dlg.Button(IDC_ADV_RESET), Qt::LeftButton);
        PumpFor(300);
        EXPECT_EQ(core.CountFrames({0xA1, kBlockSystem, SYS_ITEM_WIFI_RESET}), 0u);
        g_answer = platform::IDYES;
        QTest::mouseClick(dlg.Button(IDC_ADV_RESET), Qt::LeftButton);
        PumpUntilQueueEmpty();
        return platform::IDCANCEL;
    });
    dlg.DoModal();
    // Exactly one reset frame afterwards shows that No sent nothing and Yes sent one.
    EXPECT_TRUE(core.WaitForFrames({0xA1, kBlockSystem, SYS_ITEM_WIFI_RESET}, 1, 3000));
    EXPECT_EQ(core.CountFrames({0xA1, kBlockSystem, SYS_ITEM_WIFI_RESET}), 1u);
    // Removes the stub, so later boxes are shown normally.
    SetModelMessageBox(nullptr);
}

} // namespace
