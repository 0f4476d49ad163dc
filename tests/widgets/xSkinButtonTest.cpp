// The skin button: radio groups, the pushed face while held, draw modes, the
// mask's shape, hold-repeat and the keyboard.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/BitButton.h"
#include "widgets/SkinDialog.h"
#include "widgets/xSkinButton.h"

using namespace platform;

namespace {

// Bitmap resource ids for the faces and the mask that SetSkin takes; Face() paints the same ids so
// each test can compare what the button shows against them.
constexpr UINT kNormal = 9700, kDown = 9701, kOver = 9702, kDisabled = 9703, kFocus = 9704, kMask = 9705;

// Each test gets a fresh SkinDialog as the parent of its buttons; the tests read the messages the
// buttons send through dialog.Of(...).
class SkinButtonTest : public ::testing::Test {
protected:
    // The application has to exist before the fixture constructs its dialog, so it is made once
    // for the whole suite.
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        // At 600 wide the dialog holds every button Make places, up to x = 300 plus 120.
        dialog.resize(600, 200);
        dialog.show();
    }
    // Every button is 120 by 40 at y = 20, so (60, 20) is its centre; `x` only spaces buttons
    // apart.
    CxSkinButton* Make(DWORD style, int x, int id)
    {
        auto* b = new CxSkinButton(&dialog);
        b->Create("", WS_CHILD | WS_VISIBLE | style, QRect(x, 20, 120, 40), &dialog, id);
        return b;
    }
    // Grabs the dialog over the button's area rather than the button alone, so the dialog's
    // background shows wherever the mask cuts the button away; both sides are converted to RGB32
    // so only pixels are compared.
    QImage Shown(QWidget* w) { return dialog.grab(w->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
    static QImage Face(UINT id) { return resources::BitmapArt(int(id)).toImage().convertToFormat(QImage::Format_RGB32); }

    testing_widgets::SkinDialog dialog;
};

TEST_F(SkinButtonTest, CheckingARadioClearsTheOtherSkinButtonsOfItsGroup)
{
    CxSkinButton* a = Make(BS_AUTORADIOBUTTON | WS_GROUP, 0, 1781);
    CxSkinButton* b = Make(BS_AUTORADIOBUTTON, 130, 1837);
    auto* other = new CBitButton(&dialog);
    other->Create("", WS_CHILD | WS_VISIBLE, QRect(260, 20, 20, 20), &dialog, 1900);
    other->SetCheck(1);
    CxSkinButton* nextGroup = Make(BS_AUTORADIOBUTTON | WS_GROUP, 300, 1901);
    nextGroup->SetCheck(1);
    // Checking `a` here, before the click, shows that the click on `b` is what clears it.
    a->SetCheck(1);
    testing_gui::ProcessEvents();
    ASSERT_EQ(a->GetCheck(), 1);

    QTest::mouseClick(b, Qt::LeftButton, {}, {60, 20});
    testing_gui::ProcessEvents();
    EXPECT_EQ(b->GetCheck(), 1) << "released over itself";
    EXPECT_EQ(a->GetCheck(), 0) << "the other skin button of the group";
    // `other` is a different button class in the same group, so it keeps its check.
    EXPECT_EQ(other->GetCheck(), 1) << "other classes ignore the message";
    EXPECT_EQ(nextGroup->GetCheck(), 1) << "another group is untouched";

    QTest::mousePress(a, Qt::LeftButton, {}, {60, 20});
    // Released 440 pixels to the right of the button, so this press is not a click and `a` stays
    // unchecked.
    QTest::mouseRelease(a, Qt::LeftButton, {}, {500, 20}); // released off the button
    testing_gui::ProcessEvents();
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(b->GetCheck(), 1);
}

TEST_F(SkinButtonTest, PushedFaceFollowsThePointerWhileHeld)
{
    CxSkinButton* b = Make(BS_PUSHBUTTON, 10, 1781);
    // No focus face, no mask, draw mode 1.
    b->SetSkin(kNormal, kDown, kOver, kDisabled, 0, 0, 1);
    struct Step {
        const char* what;
        std::function<void()> act;
        UINT face;
    } steps[] = {
        {"initial", [] {}, kNormal},
        {"hovered", [&] { testing_gui::MoveMouse(b, {60, 20}); }, kOver},
        {"pressed", [&] { QTest::mousePress(b, Qt::LeftButton, {}, {60, 20}); }, kDown},
        {"dragged off", [&] { testing_gui::MoveMouse(b, {400, 20}, Qt::LeftButton); }, kNormal},
        {"back over", [&] { testing_gui::MoveMouse(b, {60, 21}, Qt::LeftButton); }, kDown},
        {"off again", [&] { testing_gui::MoveMouse(b, {-30, 21}, Qt::LeftButton); }, kNormal},
        {"released off", [&] { QTest::mouseRelease(b, Qt::LeftButton, {}, {-30, 21}); }, kNormal},
        {"disabled", [&] { b->EnableWindow(false); }, kDisabled},
    };
    // Each step acts first, then the whole grabbed image must equal one face bitmap, pixel for
    // pixel.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(Shown(b), Face(s.face)) << s.what;
    }
    // The only release came after the pointer had left the button.
    EXPECT_TRUE(dialog.Of(WM_COMMAND).empty()) << "no click when released off the button";
}

TEST_F(SkinButtonTest, DrawModeAndInsetAreBroughtIntoRange)
{
    CxSkinButton* b = Make(BS_PUSHBUTTON, 10, 1781);
    struct Case {
        int16_t mode, inset;
        int storedMode, storedInset;
    } cases[] = {{5, 2, 2, 2}, {-1, -3, 0, 0}, {1, 0, 1, 0}, {2, 4, 2, 4}};
    for (const Case& c : cases) {
        b->SetSkin(kNormal, kDown, 0, 0, 0, 0, c.mode, 0, c.inset);
        EXPECT_EQ(b->DrawMode(), c.storedMode) << c.mode;
        EXPECT_EQ(b->FocusInset(), c.storedInset) << c.inset;
    }
}

TEST_F(SkinButtonTest, MaskCutsTheButtonToItsShape)
{
    CxSkinButton* b = Make(BS_PUSHBUTTON, 10, 1781);
    // Resized first, so the size check below shows that SetSkin itself resized the button.
    b->resize(200, 80);
    b->SetSkin(kNormal, kDown, kOver, 0, kFocus, kMask, 0);
    EXPECT_EQ(b->size(), QSize(120, 40)) << "mode 0 takes the mask's size";
    const QRegion shape = b->ShapeRegion();
    EXPECT_FALSE(shape.contains(QPoint(0, 0))) << "white corner pixels are cut away";
    EXPECT_FALSE(shape.contains(QPoint(119, 39)));
    EXPECT_TRUE(shape.contains(QPoint(60, 20)));
    EXPECT_TRUE(shape.contains(QPoint(1, 20)));
    // The widget's mask must be the very region ShapeRegion reports.
    EXPECT_EQ(b->mask(), shape);
    const QImage img = Shown(b);
    // At the cut corner the grab shows the dialog's colour instead of the face.
    EXPECT_EQ(img.pixelColor(0, 0), testing_widgets::kSkin) << "the dialog shows through outside the shape";
    EXPECT_EQ(img.pixelColor(60, 20), Face(kNormal).pixelColor(60, 20));

    // One run per row of non-white pixels.
    QImage mask(6, 2, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixelColor(1, 0, Qt::black);
    mask.setPixelColor(2, 0, Qt::black);
    // Any non-white pixel counts, red as well as black.
    mask.setPixelColor(4, 1, Qt::red);
    // Row 0 gives one run, x 1 to 2 (width 2); row 1 gives x 4 (width 1).
    EXPECT_EQ(CxSkinButton::RegionFromBitmap(mask), QRegion(1, 0, 2, 1) + QRegion(4, 1, 1, 1));
}

TEST_F(SkinButtonTest, HoldRepeatPostsTheValueUntilReleased)
{
    // The repeat timer is fired by hand here, so the count of repeats does not depend on real
    // time.
    testing_gui::ManualTimers timers;
    CxSkinButton* b = Make(BS_PUSHBUTTON, 10, 1781);
    b->SetRepeat(7);
    QTest::mousePress(b, Qt::LeftButton, {}, {60, 20});
    ASSERT_TRUE(timers.IsRunning(*b, CxSkinButton::IDT_SKINBUTTON_REPEAT));
    EXPECT_EQ(timers.Period(*b, CxSkinButton::IDT_SKINBUTTON_REPEAT), 200u);
    // Two fires should give exactly two repeat messages.
    timers.Fire(*b, CxSkinButton::IDT_SKINBUTTON_REPEAT);
    timers.Fire(*b, CxSkinButton::IDT_SKINBUTTON_REPEAT);
    QTest::mouseRelease(b, Qt::LeftButton, {}, {60, 20});
    EXPECT_FALSE(timers.IsRunning(*b, CxSkinButton::IDT_SKINBUTTON_REPEAT));
    testing_gui::ProcessEvents();
    const auto repeats = dialog.Of(WM_SKINBUTTON_REPEAT);
    ASSERT_EQ(repeats.size(), 2u);
    // Each repeat carries the button id in wParam and the SetRepeat value in lParam.
    EXPECT_EQ(repeats[0].wParam, 1781u);
    EXPECT_EQ(repeats[0].lParam, 7);
    // Released over the button, so the click still counts once besides the repeats.
    EXPECT_EQ(dialog.Of(WM_COMMAND).size(), 1u) << "the click itself";
}

TEST_F(SkinButtonTest, SpaceTogglesACheckBoxAndChecksARadio)
{
    CxSkinButton* check = Make(BS_AUTOCHECKBOX, 10, 1781);
    CxSkinButton* radio = Make(BS_AUTORADIOBUTTON | WS_GROUP, 140, 1837);
    CxSkinButton* push = Make(BS_PUSHBUTTON, 270, 1838);
    EXPECT_EQ(check->Kind(), 2);
    EXPECT_EQ(radio->Kind(), 4);
    EXPECT_EQ(push->Kind(), 0);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_EQ(check->GetCheck(), 1);
    QTest::keyClick(check, Qt::Key_Space);
    EXPECT_EQ(check->GetCheck(), 0);
    QTest::keyClick(radio, Qt::Key_Space);
    // A second Space on a radio leaves it checked, where a checkbox toggles.
    QTest::keyClick(radio, Qt::Key_Space);
    EXPECT_EQ(radio->GetCheck(), 1);
    push->SetCheck(1);
    EXPECT_EQ(push->GetCheck(), 0) << "a push button stays unchecked";
}

TEST_F(SkinButtonTest, ToolTipTextAndColours)
{
    CxSkinButton* b = Make(BS_PUSHBUTTON, 10, 1781);
    b->SetToolTipColors(RGB(255, 0, 0), RGB(0, 0, 0));
    // Colours set before any tooltip text exists are not kept.
    EXPECT_FALSE(b->ToolTipTextColor().isValid()) << "colours need the tooltip first";
    b->SetToolTipText("Start");
    // The second text replaces the first.
    b->SetToolTipText("Start the program");
    b->SetToolTipColors(RGB(255, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(b->ToolTipText(), "Start the program");
    EXPECT_EQ(b->ToolTipTextColor(), QColor(255, 0, 0));
}

} // namespace
