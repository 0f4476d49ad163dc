// The start view and the splash window, which nothing in the program shows:
// built and driven here directly.
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>


#include "app/CaptionView.h"
#include "app/MainFrm.h"
#include "app/SplashWnd.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "support/GuiTestHooks.h"
#include "support/TestTime.h"
#include "widgets/xSkinButton.h"

namespace {

class StartViewTest : public ::testing::Test {
protected:
    void SetUp() override { testing_gui::EnsureApp(); }
    // Restores the variant and language that the frame test changes, disables the splash and hides
    // any splash still up, then processes events so that deferred work finishes before the next
    // test.
    void TearDown() override
    {
        g_nVariant = 1;
        g_bChinese = 0;
        CSplashWnd::EnableSplashScreen(false);
        if (CSplashWnd* s = CSplashWnd::Current())
            s->HideSplashScreen();
        testing_gui::ProcessEvents();
    }
    // A picture file of the given size.
    QString Picture(const QString& name, QSize size)
    {
        // The splash takes the size of its picture, so each test chooses a size it can check for.
        QPixmap pm(size);
        pm.fill(Qt::darkBlue);
        const QString path = dir.filePath(name);
        EXPECT_TRUE(pm.save(path, "PNG"));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(StartViewTest, StartViewIsTheBorderlessFormWithTwoSkinnedStartButtons)
{
    CCaptionView view;
    ASSERT_TRUE(view.Create(nullptr));
    // The form's 471 by 237 rectangle is in dialog units, so it is converted to pixels before
    // comparing.
    EXPECT_EQ(view.size(), view.MapDialogRect(QRect(0, 0, 471, 237)).size());
    for (int variant : {1, 2}) {
        CxSkinButton* button = view.StartButton(variant);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(platform::ControlId(button), variant == 1 ? IDC_CAPTION_START1 : IDC_CAPTION_START2);
        EXPECT_TRUE(button->isVisibleTo(&view));
    }
    EXPECT_TRUE(view.m_bitmap.isNull()); // nothing loads its picture
}

TEST_F(StartViewTest, FrameShowsTheStartViewAndEachStartButtonSetsItsVariantInEnglish)
{
    // A new frame for each variant, with the globals preset to Chinese and variant 0, so the click
    // must set both.
    for (int variant : {2, 1}) {
        SCOPED_TRACE(variant);
        CMainFrame frame;
        g_bChinese = 1;
        g_nVariant = 0;
        ASSERT_TRUE(frame.OnFrameCommand(ID_SHOW_START_VIEW));
        CCaptionView* view = frame.StartView();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->parentWidget(), &frame);
        // The start view fills the frame's whole client rectangle.
        EXPECT_EQ(view->geometry(), frame.rect());
        EXPECT_TRUE(view->isVisibleTo(&frame));
        EXPECT_EQ(frame.windowTitle(), g_strProductName);

        QTest::mouseClick(view->StartButton(variant), Qt::LeftButton);
        EXPECT_EQ(g_nVariant, variant);
        EXPECT_EQ(g_bChinese, 0);
        // After a start button is used the view is gone, and StartView reports null.
        EXPECT_EQ(frame.StartView(), nullptr);
    }
    CMainFrame frame;
    // ID_ABOUT is not one of the commands OnFrameCommand takes, so it reports false.
    EXPECT_FALSE(frame.OnFrameCommand(ID_ABOUT));
}

TEST_F(StartViewTest, SplashShowsOnlyWhenEnabledAndWithAReadablePicture)
{
    QWidget parent;
    parent.setGeometry(100, 100, 600, 400);
    const QString picture = Picture("splash.png", QSize(200, 120));
    // TearDown leaves the splash disabled, so a valid picture still shows nothing.
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(picture, 1000, &parent)) << "disabled";
    CSplashWnd::EnableSplashScreen(true);
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(dir.filePath("missing.bmp"), 1000, &parent));
    QFile junk(dir.filePath("junk.bmp"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // The content is not a readable image, so this file is refused just like a missing one.
    junk.write("BM not a picture");
    junk.close();
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(junk.fileName(), 1000, &parent));
    EXPECT_EQ(CSplashWnd::Current(), nullptr);

    // A one-minute time, so the splash's own timer cannot close it while the test runs.
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(picture, 60000, &parent));
    CSplashWnd* splash = CSplashWnd::Current();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->size(), QSize(200, 120));
    const QRect over(parent.mapToGlobal(QPoint(0, 0)), parent.size());
    // Allows two pixels for rounding when centring odd sizes.
    EXPECT_LE((splash->geometry().center() - over.center()).manhattanLength(), 2) << "centred over its parent";
    EXPECT_FALSE(CSplashWnd::ShowSplashScreen(picture, 1000, &parent)) << "one at a time";

    // Its picture can be replaced; an unreadable one changes nothing.
    EXPECT_TRUE(CSplashWnd::ChangeBitmap(Picture("other.png", QSize(90, 50))));
    EXPECT_EQ(splash->size(), QSize(90, 50));
    // A refused picture leaves the earlier picture and size in place.
    EXPECT_FALSE(CSplashWnd::ChangeBitmap(junk.fileName()));
    EXPECT_EQ(splash->Bitmap().size(), QSize(90, 50));
}

TEST_F(StartViewTest, SplashClosesAtAKeyOrMousePressOrWhenItsTimeIsUp)
{
    CSplashWnd::EnableSplashScreen(true);
    const QString picture = Picture("splash.png", QSize(40, 30));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QEvent other(QEvent::Enter);
    // Each pass shows a new splash; the Enter event must pass through untouched, while the key or
    // mouse press is taken and closes the splash.
    for (QEvent* event : {static_cast<QEvent*>(&key), static_cast<QEvent*>(&press)}) {
        ASSERT_TRUE(CSplashWnd::ShowSplashScreen(picture, 60000));
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(&other));
        EXPECT_NE(CSplashWnd::Current(), nullptr);
        EXPECT_TRUE(CSplashWnd::PreTranslateAppMessage(event));
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        // With no splash up, even a press is no longer taken.
        EXPECT_FALSE(CSplashWnd::PreTranslateAppMessage(event)) << "nothing left to close";
    }

    QWidget parent;
    // A one-millisecond time, so the splash's timer closes it while events are pumped for up to
    // five seconds.
    ASSERT_TRUE(CSplashWnd::ShowSplashScreen(picture, 1, &parent));
    EXPECT_TRUE(testtime::PumpUntil([] { return CSplashWnd::Current() == nullptr; }, 5000));
}

} // namespace
