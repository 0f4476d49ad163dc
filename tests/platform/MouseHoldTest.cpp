// Letting go of the mouse, as a close does before it waits: the widget still
// holding the left button hears it go up away from it, so a held button ends
// up without a click, and a press the user has released is not let go again.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "platform/gui/MouseHold.h"
#include "support/GuiTestHooks.h"

namespace {

TEST(MouseHoldTest, AHeldButtonIsLetGoWithoutAClickAndOnlyOnce)
{
    testing_gui::EnsureApp();
    QWidget window;
    QPushButton button(QStringLiteral("Held"), &window);
    window.show();
    QSignalSpy clicks(&button, &QPushButton::clicked);
    testing_gui::EventCount releases(&button, QEvent::MouseButtonRelease);

    platform::LetGoOfTheMouse();
    EXPECT_EQ(releases.count, 0) << "nothing was held";

    QTest::mousePress(&button, Qt::LeftButton, {}, button.rect().center());
    ASSERT_TRUE(button.isDown());
    platform::LetGoOfTheMouse();
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(releases.count, 1);
    EXPECT_EQ(clicks.count(), 0) << "letting go clicked the button";

    // The user's own button-up comes later; a second close finds nothing held.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, button.rect().center());
    EXPECT_EQ(clicks.count(), 0);
    platform::LetGoOfTheMouse();
    EXPECT_EQ(releases.count, 2);
}

} // namespace
