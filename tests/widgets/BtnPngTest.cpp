// The PNG button: faces by state with the compositing order's fallbacks, the
// Chinese set, transparency over the skin, partners and notifications.
#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include "platform/UserMessages.h"
#include "model/Globals.h"
#include "platform/gui/DisabledLook.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/PaintCounter.h"
#include "widgets/BtnPng.h"
#include "widgets/SkinDialog.h"

using namespace platform;
using testing_widgets::kSkin;
using SkinPage = testing_widgets::SkinDialog;

namespace {

// Connector faces: SPDIF 673/674/675, its Chinese set 4448/4449/4450.
constexpr UINT kN = 673, kH = 674, kP = 675;
constexpr UINT kCnN = 4448, kCnH = 4449, kCnP = 4450;

// Each test places the button, id 3700, at (20, 20) on a 300 x 200 skinned page, with English
// faces selected. g_bChinese is global, so TearDown clears it for the next test.
class BtnPngTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        g_bChinese = 0;
        page.resize(300, 200);
        button.setParent(&page);
        button.SetDlgCtrlID(3700);
        button.move(20, 20);
        page.show();
    }
    void TearDown() override { g_bChinese = 0; }
    // What the user sees where the button sits: the button over the skin.
    QImage OnPage() { return page.grab(button.geometry()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied); }
    // A face composited over the skin, as the button should show it.
    QImage Expected(UINT id) { return Expected(resources::PngArt(int(id))); }
    // Fills the button's size with the skin colour and draws the face at the corner. Transparent
    // parts of the face come out as skin, matching what the page grab should show.
    QImage Expected(const QPixmap& face)
    {
        QImage img(button.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(kSkin);
        QPainter p(&img);
        p.drawPixmap(0, 0, face);
        return img;
    }

    SkinPage page;
    CBtnPng button;
};

TEST_F(BtnPngTest, FacesWithoutImagesRepeatTheFaceCompositedBefore)
{
    button.LoadImages(kN, kH, kP);
    // Loading sizes the button to the normal image.
    EXPECT_EQ(button.size(), resources::PngArt(int(kN)).size()) << "the button takes the normal image's size";
    struct Step {
        const char* what;
        std::function<void()> act;
        UINT face;
    };
    // The steps share one button in order. Without checked images, checked shows the pressed face.
    // A disabled button keeps the last composited face, kP here, even after unchecking, until it
    // is enabled again.
    const std::vector<Step> steps = {
        {"initial", [] {}, kN},
        {"mouse over", [&] { testing_gui::MoveMouse(&button, {30, 30}); }, kH},
        {"left down", [&] { QTest::mousePress(&button, Qt::LeftButton, {}, {30, 30}); }, kP},
        {"released", [&] { QTest::mouseRelease(&button, Qt::LeftButton, {}, {30, 30}); }, kH},
        {"checked, no checked images: pressed face", [&] { button.SetCheck(1); }, kP},
        {"checked and left", [&] { testing_gui::LeaveMouse(&button); }, kP},
        {"disabled: the last face composited", [&] { button.EnableWindow(false); }, kP},
        {"disabled unchecked", [&] { button.SetCheck(0); }, kP},
        {"enabled unchecked", [&] { button.EnableWindow(true); }, kN},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(button.CurrentImageId(), s.face) << s.what;
        // Compares the grab over the skin with the expected composite, so both the chosen id and
        // the blending are checked.
        EXPECT_EQ(OnPage(), Expected(s.face)) << s.what;
    }
}

TEST_F(BtnPngTest, CheckedImagesShowWhenChecked)
{
    button.LoadImages(7330, 7331, 7332);
    button.LoadCheckedImages(7333, 7334, 7335);
    button.SetCheck(1);
    EXPECT_EQ(button.CurrentImageId(), 7333u);
    testing_gui::MoveMouse(&button, {5, 5});
    EXPECT_EQ(button.CurrentImageId(), 7334u);
    button.EnableWindow(false);
    EXPECT_EQ(button.CurrentImageId(), 7335u) << "disabled faces repeat the checked pressed face";
    EXPECT_EQ(OnPage(), Expected(7335));
}

TEST_F(BtnPngTest, DisabledThroughItsWindowShowsTheRestingFaceDimmed)
{
    // A speaker-role button: its checked faces are all the pressed one.
    button.LoadImages(kN, kH, kP);
    // All three checked faces are kP, so a checked button shows kP in every state.
    button.LoadCheckedImages(kP, kP, kP);
    struct Case {
        int checked;
        UINT face;
    };
    // For unchecked and then checked, with the pointer resting on the button, disabling the page
    // must show the resting face (kN or kP) rather than the hover face. That face must be dimmed
    // as DimmedFace dims it.
    for (const Case c : {Case{0, kN}, Case{1, kP}}) {
        button.SetCheck(c.checked);
        testing_gui::MoveMouse(&button, {30, 30}); // the pointer rests on it as the window goes
        page.setEnabled(false);
        EXPECT_EQ(button.CurrentImageId(), c.face) << c.checked;
        EXPECT_EQ(OnPage(), Expected(DimmedFace(resources::PngArt(int(c.face))))) << c.checked;
        page.setEnabled(true);
        testing_gui::LeaveMouse(&button);
    }
}

TEST_F(BtnPngTest, ChineseFacesNeedTheSetAndTheLanguage)
{
    struct Case {
        bool loadChinese;
        int chinese;
        bool enabled;
        UINT face;
    };
    // Chinese faces show only when they are loaded, g_bChinese is 1 and the button is enabled. A
    // disabled button shows kP in either language.
    const Case cases[] = {
        {false, 0, true, kN}, {false, 1, true, kN}, {true, 0, true, kN}, {true, 1, true, kCnN},
        {true, 1, false, kP}, {true, 0, false, kP}, // disabled faces have no Chinese variant
    };
    for (const Case& c : cases) {
        // A new button for each case, so no state carries over between cases.
        CBtnPng b(&page);
        b.LoadImages(kN, kH, kP);
        if (c.loadChinese)
            b.LoadChineseImages(kCnN, kCnH, kCnP, kCnP, kCnP, kCnP);
        b.EnableWindow(c.enabled);
        // The language is set after enabling; CurrentImageId reads it at the moment of the call.
        g_bChinese = c.chinese;
        EXPECT_EQ(b.CurrentImageId(), c.face) << c.loadChinese << c.chinese << c.enabled;
    }
    // The language is read at every paint: a switch shows at the next redraw.
    button.LoadImages(kN, kH, kP);
    button.LoadChineseImages(kCnN, kCnH, kCnP, kCnP, kCnP, kCnP);
    g_bChinese = 1;
    // No repaint is requested; the grab paints afresh, so the flag's value at grab time decides
    // the face.
    EXPECT_EQ(OnPage(), Expected(kCnN));
    g_bChinese = 0;
    EXPECT_EQ(OnPage(), Expected(kN));
}

TEST_F(BtnPngTest, TheSkinShowsAroundARoundFace)
{
    button.LoadImages(kN, kH, kP);
    const QImage shown = OnPage();
    // The corner equals the skin because the face is transparent there; the centre differs because
    // the face is opaque there.
    EXPECT_EQ(QColor(shown.pixel(0, 0)), kSkin) << "a transparent corner shows the page";
    EXPECT_NE(QColor(shown.pixel(shown.width() / 2, shown.height() / 2)), kSkin);
}

TEST_F(BtnPngTest, LoadingRaisesTheButtonAboveItsSiblings)
{
    CBtnPng other(&page);
    button.LoadImages(kN, kH, kP);
    other.move(40, 40);
    other.show();
    other.LoadImages(kN, kH, kP);
    // other overlaps button, and (70, 70) is a point covered by both, so childAt shows which one
    // is on top. The button loaded last is on top.
    EXPECT_EQ(page.childAt(70, 70), &other);
    button.LoadImages(kN, kH, kP);
    EXPECT_EQ(page.childAt(70, 70), &button);
}

TEST_F(BtnPngTest, UnknownImageIdsCountAsMissingFaces)
{
    // 99999 has no image, so the hover slot falls back to the normal face.
    button.LoadImages(kN, 99999, kP);
    testing_gui::MoveMouse(&button, {30, 30});
    EXPECT_EQ(button.CurrentImageId(), kN) << "the hover slot repeats the normal face";
    CBtnPng empty(&page);
    empty.LoadImages(99997, 99998, 99999);
    // With no image found at all, the id is 0, yet painting still yields an image.
    EXPECT_EQ(empty.CurrentImageId(), 0u);
    EXPECT_FALSE(empty.grab().isNull());
}

TEST_F(BtnPngTest, SameCheckStateDoesNotRedraw)
{
    button.LoadImages(kN, kH, kP);
    testing_gui::ProcessEvents();
    // Counting starts after pending paints are done, so only repaints caused by SetCheck are
    // counted.
    testing_gui::PaintCounter paints(&button);
    button.SetCheck(0);
    testing_gui::ProcessEvents();
    EXPECT_EQ(paints.count, 0);
    // Setting the same check paints nothing; a change of check does.
    button.SetCheck(1);
    testing_gui::ProcessEvents();
    EXPECT_GT(paints.count, 0);
}

TEST_F(BtnPngTest, PartnersShareTheHoverFaceUntilHidden)
{
    CBtnPng partner(&page);
    partner.move(120, 20);
    partner.LoadImages(kN, kH, kP);
    button.LoadImages(kN, kH, kP);
    button.SetPartners(&partner, nullptr);
    testing_gui::MoveMouse(&button, {30, 30});
    EXPECT_EQ(partner.CurrentImageId(), kH);
    testing_gui::LeaveMouse(&button);
    EXPECT_EQ(partner.CurrentImageId(), kN);

    testing_gui::MoveMouse(&button, {30, 30});
    button.SetCheck(1);
    EXPECT_EQ(partner.CurrentImageId(), kH) << "checking leaves the partner lit";
    button.SetCheck(0);
    EXPECT_EQ(partner.CurrentImageId(), kN) << "unchecking switches the partner's hover off";

    button.ShowWindow(SW_HIDE);
    button.ShowWindow(SW_SHOW);
    // The point is 31 rather than 30, so this is a real move.
    testing_gui::MoveMouse(&button, {31, 30});
    EXPECT_EQ(partner.CurrentImageId(), kN) << "hiding forgot the partner";
}

TEST_F(BtnPngTest, ClickAndHoverReachTheParent)
{
    button.LoadImages(kN, kH, kP);
    button.SetMoveNotify(true);
    testing_gui::MoveMouse(&button, {10, 10});
    // The repeated point sends no second report, so the three moves give two reports.
    testing_gui::MoveMouse(&button, {10, 10});
    testing_gui::MoveMouse(&button, {12, 10});
    const auto hovers = page.Of(WM_CONTROL_HOVER);
    ASSERT_EQ(hovers.size(), 2u);
    EXPECT_EQ(hovers[0].lParam, 3700);

    QTest::mouseClick(&button, Qt::LeftButton, {}, {30, 30});
    const auto commands = page.Of(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LoWord(commands[0].wParam), 3700);
    EXPECT_EQ(HiWord(commands[0].wParam), BN_CLICKED);
    // The click notifies the parent but does not check the button.
    EXPECT_EQ(button.GetCheck(), 0) << "the owner sets the check";
}

} // namespace
