// The bitmap button: faces by state, size from the face, hover reports to the
// parent, clicks leave the check to the owner, click kinds of control 2818.
#include <gtest/gtest.h>

#include <QTest>

#include "platform/UserMessages.h"
#include "resources/ArtPainter.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "widgets/BitButton.h"

using namespace platform;
using testing_gui::RecordingParent;

namespace {

// Each test gets a fresh 400 x 200 parent with one button, id 3060, created 10 x 10 at (20, 30).
// The parent's Of() lists the messages the button sent it.
class BitButtonTest : public ::testing::Test {
protected:
    // Makes the application once for the suite, before any fixture's widgets are constructed.
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        parent.resize(400, 200);
        button.Create("", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, QRect(20, 30, 10, 10), &parent, 3060);
        parent.show();
    }
    RecordingParent parent;
    CBitButton button;
};

// On/off switch faces: 529/530/531 unchecked, 526/527/528 checked, disabled 4376/4377.
TEST_F(BitButtonTest, FaceFollowsHoverPressCheckAndDisable)
{
    button.SetBitmaps(529, 530, 531, 526, 527, 528);
    button.SetDisabledBitmaps(4376, 4377);
    struct Step {
        const char* what;
        std::function<void(CBitButton&)> act;
        UINT face;
    };
    // The steps run in order on one button, so each starts from the state the previous step left.
    // For example, "mouse left" goes from checked hover 527 to checked normal 526. "Enabled again"
    // returns to 529 because the check was cleared while the button was disabled.
    const std::vector<Step> steps = {
        {"initial", [](CBitButton&) {}, 529},
        {"mouse over", [](CBitButton& b) { testing_gui::MoveMouse(&b, {5, 5}); }, 530},
        {"left down", [](CBitButton& b) { QTest::mousePress(&b, Qt::LeftButton, {}, {5, 5}); }, 531},
        {"dragged off while held", [](CBitButton& b) { testing_gui::MoveMouse(&b, {300, 5}, Qt::LeftButton); }, 529},
        {"back over while held", [](CBitButton& b) { testing_gui::MoveMouse(&b, {6, 6}, Qt::LeftButton); }, 531},
        {"released", [](CBitButton& b) { QTest::mouseRelease(&b, Qt::LeftButton, {}, {6, 6}); }, 530},
        {"checked by owner", [](CBitButton& b) { b.SetCheck(1); }, 527},
        {"mouse left", [](CBitButton& b) { testing_gui::LeaveMouse(&b); }, 526},
        {"disabled checked", [](CBitButton& b) { b.EnableWindow(false); }, 4377},
        {"disabled unchecked", [](CBitButton& b) { b.SetCheck(0); }, 4376},
        {"enabled again", [](CBitButton& b) { b.EnableWindow(true); }, 529},
    };
    for (const Step& s : steps) {
        s.act(button);
        EXPECT_EQ(button.CurrentBitmapId(), s.face) << s.what;
        // Checks the painted pixels as well as the id the button reports, so a face that is chosen
        // but not drawn still fails.
        EXPECT_EQ(testing_gui::Shown(&button), testing_gui::AsImage(resources::BitmapArt(int(s.face))))
            << s.what << ": the button shows face " << s.face;
    }
}

// A disabled button never shows an empty box: only a button disabled itself
// takes its disabled face; otherwise its resting face shows, dimmed.
TEST_F(BitButtonTest, DisabledWithoutAFaceOfItsOwnShowsTheRestingFaceDimmed)
{
    button.SetBitmaps(529, 530, 531, 526, 527, 528);
    // On the dark page a dimmed face is darker than the face.
    QPalette dark = parent.palette();
    // A dark page colour makes the dimming measurable: the centre pixel must come out darker than
    // on the enabled button.
    dark.setColor(QPalette::Window, QColor(27, 34, 50));
    parent.setPalette(dark);
    parent.setAutoFillBackground(true);
    // Grabs the parent over the button's area, so the image includes the page showing through
    // around the face.
    const auto onPage = [this] { return testing_gui::AsImage(parent.grab(button.geometry())); };
    // Taken before any case, with the pointer away; every case must return to this image once
    // re-enabled.
    const QImage resting = onPage();
    struct Case {
        const char* what;
        bool disabledFaces;
        bool itself;
        UINT face;
        bool dimmed;
    } cases[] = {
        {"window disabled (a transfer)", true, false, 529, true},
        {"window disabled, no disabled faces", false, false, 529, true},
        {"disabled itself, no disabled faces", false, true, 529, true},
        {"disabled itself with a disabled face", true, true, 4376, false},
    };
    // The cases cover both ways to be disabled, the button itself or its parent, with and without
    // disabled faces. Only a button disabled itself that has a disabled face is expected to show
    // that face undimmed.
    for (const Case& c : cases) {
        button.SetDisabledBitmaps(c.disabledFaces ? 4376 : 0, c.disabledFaces ? 4377 : 0);
        testing_gui::MoveMouse(&button, {5, 5}); // hovered before it was disabled
        (c.itself ? static_cast<QWidget&>(button) : static_cast<QWidget&>(parent)).setEnabled(false);
        // Although the pointer is on it, the disabled button must report its resting face, not the
        // hover face 530.
        EXPECT_EQ(button.CurrentBitmapId(), c.face) << c.what;
        const QImage shown = onPage();
        if (c.dimmed) {
            EXPECT_NE(shown, resting) << c.what << ": dimmed";
            const QRgb centre = shown.pixel(shown.rect().center());
            EXPECT_NE(qRgb(qRed(centre), qGreen(centre), qBlue(centre)), qRgb(240, 240, 240)) << c.what << ": no empty box";
            // qGray weighs the three channels into one brightness, so the dimmed centre must rank
            // below the resting centre.
            EXPECT_LT(qGray(centre), qGray(resting.pixel(resting.rect().center()))) << c.what << ": darker";
        } else {
            EXPECT_EQ(testing_gui::Shown(&button), testing_gui::AsImage(resources::BitmapArt(int(c.face)))) << c.what;
        }
        // Both widgets are re-enabled, whichever one was disabled, and the pointer leaves. The
        // next case therefore starts at rest, and the check below proves the dimming is undone.
        button.setEnabled(true);
        parent.setEnabled(true);
        testing_gui::LeaveMouse(&button);
        EXPECT_EQ(onPage(), resting) << c.what << ": enabled again";
    }
}

TEST_F(BitButtonTest, TakesTheSizeOfItsFaceKeepingItsCorner)
{
    // The creation rect was 10 x 10 at (20, 30). Setting faces must resize the button while its
    // top-left corner stays put.
    button.SetBitmaps(400, 420, 410, 410, 420, 400); // 94 x 25 output-name faces
    EXPECT_EQ(button.GetRectInParent(), QRect(20, 30, 94, 25));
    // Replacing only the checked normal face and then checking resizes the button again, to 11 x
    // 11: the size follows the face that is shown.
    button.SetCheckedBitmap(8832); // an 11 x 11 face
    button.SetCheck(1);
    EXPECT_EQ(button.GetRectInParent(), QRect(20, 30, 11, 11));
}

TEST_F(BitButtonTest, ZeroCheckedIdsRepeatTheUncheckedFaces)
{
    // Only the three unchecked ids are given, so the checked slots are left at 0. Each one must
    // fall back to the matching unchecked face.
    button.SetBitmaps(4300, 4301, 4302);
    button.SetCheck(1);
    EXPECT_EQ(button.CurrentBitmapId(), 4300u);
    testing_gui::MoveMouse(&button, {3, 3});
    EXPECT_EQ(button.CurrentBitmapId(), 4301u);
    // A checked face set afterwards takes effect at once, replacing the face shown.
    button.SetCheckedBitmap(4312);
    EXPECT_EQ(button.CurrentBitmapId(), 4312u);
}

TEST_F(BitButtonTest, ClickSendsCommandButLeavesTheCheckToTheOwner)
{
    button.SetBitmaps(529, 530, 531, 526, 527, 528);
    // A click on the unchecked button; the owner's SetCheck(1) comes between the two clicks.
    QTest::mouseClick(&button, Qt::LeftButton, {}, {4, 4});
    button.SetCheck(1);
    QTest::mouseClick(&button, Qt::LeftButton, {}, {4, 4});
    // After two clicks the check is still what the owner set, so a click never toggles it here.
    EXPECT_EQ(button.GetCheck(), 1);
    const auto commands = parent.Of(WM_COMMAND);
    // Each click sends one WM_COMMAND, with the control id in the low word and BN_CLICKED in the
    // high word.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(LoWord(commands[0].wParam), 3060);
    EXPECT_EQ(HiWord(commands[0].wParam), BN_CLICKED);
}

TEST_F(BitButtonTest, HoverReportIsSentOncePerNewPointAndHandledFirst)
{
    button.SetBitmaps(529, 530, 531);
    testing_gui::MoveMouse(&button, {5, 5});
    EXPECT_TRUE(parent.Of(WM_CONTROL_HOVER).empty()) << "notification is off by default";

    button.SetMoveNotify(true);
    bool hoveredWhenHandled = false;
    parent.onMessage = [&](const Message& m) {
        if (m.msg == WM_CONTROL_HOVER)
            hoveredWhenHandled = button.IsHovered();
    };
    // The first move after switching on reports, even at the point already reached while reports
    // were off. The second move to the same point sends nothing.
    testing_gui::MoveMouse(&button, {5, 5}); // the first report after switching on
    testing_gui::MoveMouse(&button, {5, 5}); // no move: nothing
    // Moving with the left button held changes the point, so it reports again, this time with
    // MK_LBUTTON in wParam.
    testing_gui::MoveMouse(&button, {7, 5}, Qt::LeftButton);
    const auto hovers = parent.Of(WM_CONTROL_HOVER);
    ASSERT_EQ(hovers.size(), 2u);
    // lParam carries the control id; wParam carries the mouse-button state, which is 0 with no
    // button held.
    EXPECT_EQ(hovers[0].lParam, 3060);
    EXPECT_EQ(hovers[0].wParam, 0u);
    EXPECT_EQ(hovers[1].wParam, MK_LBUTTON);
    // onMessage runs while the report is handled. IsHovered being true there shows the button
    // marked itself hovered before it reported.
    EXPECT_TRUE(hoveredWhenHandled);
}

TEST_F(BitButtonTest, HidingForgetsPartners)
{
    CBitButton partner;
    partner.Create("", WS_CHILD | WS_VISIBLE, QRect(100, 30, 10, 10), &parent, 3061);
    partner.SetBitmaps(529, 530, 531);
    button.SetBitmaps(529, 530, 531);
    // Only one partner is set; the second slot is null.
    button.SetPartners(&partner, nullptr);
    testing_gui::MoveMouse(&button, {3, 3});
    EXPECT_EQ(partner.CurrentBitmapId(), 530u) << "a partner shares the hover face";
    testing_gui::LeaveMouse(&button);
    EXPECT_EQ(partner.CurrentBitmapId(), 529u);
    // The button is hidden and shown again. Hovering it afterwards no longer lights the partner,
    // so hiding dropped the partner.
    button.ShowWindow(SW_HIDE);
    button.ShowWindow(SW_SHOW);
    testing_gui::MoveMouse(&button, {3, 3});
    EXPECT_EQ(partner.CurrentBitmapId(), 529u);
}

class ClickKindTest : public BitButtonTest {
protected:
    void SetUp() override
    {
        BitButtonTest::SetUp();
        // A second button with the id that turns on click kinds. The fixture's own button, id
        // 3060, is used at the end as one without them.
        linkButton.Create("", WS_CHILD | WS_VISIBLE, QRect(200, 30, 10, 10), &parent, CBitButton::kClickKindButtonId);
        linkButton.SetBitmaps(822, 822, 822);
    }
    std::vector<WPARAM> Kinds()
    {
        // Delivers queued events before reading, so reports still waiting in the queue are
        // counted.
        testing_gui::ProcessEvents();
        std::vector<WPARAM> out;
        for (const auto& m : parent.Of(WM_BUTTON_CLICK_KIND))
            out.push_back(m.wParam);
        return out;
    }
    // Lets the test see which timers are running, with their periods, and fire them by hand
    // instead of waiting.
    testing_gui::ManualTimers timers;
    CBitButton linkButton;
};

TEST_F(ClickKindTest, SingleDoubleAndRightClicksOfTheLinkButton)
{
    // A single left click reports nothing until the 200 ms click-kind timer fires. Only then is
    // 513 reported, and the timer stops.
    QTest::mouseClick(&linkButton, Qt::LeftButton, {}, {3, 3});
    EXPECT_TRUE(Kinds().empty()) << "a single click waits for its timer";
    ASSERT_TRUE(timers.IsRunning(linkButton, CBitButton::IDT_CLICK_KIND));
    EXPECT_EQ(timers.Period(linkButton, CBitButton::IDT_CLICK_KIND), 200u);
    timers.Fire(linkButton, CBitButton::IDT_CLICK_KIND);
    EXPECT_EQ(Kinds(), (std::vector<WPARAM>{513}));
    EXPECT_FALSE(timers.IsRunning(linkButton, CBitButton::IDT_CLICK_KIND));

    parent.messages.clear();
    // A second click while the timer runs makes a double click: the pending timer is stopped, and
    // only 515 is reported, with no 513 before it.
    QTest::mouseClick(&linkButton, Qt::LeftButton, {}, {3, 3});
    QTest::mouseDClick(&linkButton, Qt::LeftButton, {}, {3, 3});
    EXPECT_FALSE(timers.IsRunning(linkButton, CBitButton::IDT_CLICK_KIND));
    EXPECT_EQ(Kinds(), (std::vector<WPARAM>{515})) << "a quick double click reports only 515";

    parent.messages.clear();
    // A right press reports 516 at once, without a timer; the release adds nothing.
    QTest::mousePress(&linkButton, Qt::RightButton, {}, {3, 3});
    EXPECT_EQ(Kinds(), (std::vector<WPARAM>{516}));
    QTest::mouseRelease(&linkButton, Qt::RightButton, {}, {3, 3});
    EXPECT_EQ(Kinds(), (std::vector<WPARAM>{516}));

    parent.messages.clear();
    QTest::mouseClick(&linkButton, Qt::RightButton, {}, {3, 3});
    QTest::mouseDClick(&linkButton, Qt::RightButton, {}, {3, 3});
    QTest::mouseRelease(&linkButton, Qt::RightButton, {}, {3, 3});
    EXPECT_EQ(Kinds(), (std::vector<WPARAM>{516})) << "a right double click is one press";

    parent.messages.clear();
    // The fixture's button, id 3060, must send no WM_BUTTON_CLICK_KIND for either left or right
    // clicks.
    QTest::mouseClick(&button, Qt::LeftButton, {}, {3, 3});
    QTest::mousePress(&button, Qt::RightButton, {}, {3, 3});
    EXPECT_TRUE(Kinds().empty()) << "other buttons report no click kinds";
}

} // namespace
