#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/UserMessages.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "controls/RecordingPage.h"
#include "support/GuiTestHooks.h"

using namespace platform;
using testing_controls::AppFirst;
using testing_controls::RecordingPage;

namespace {

constexpr int kGainId = 4002;
constexpr int kOtherId = 4010;

class NumEditTest : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override
    {
        g_bChinese = 0;
        page.resize(300, 100);
        gain.setGeometry(10, 10, 80, 20);
        other.setGeometry(10, 40, 80, 20);
        // An output gain field as the strips set it up.
        gain.SetRange(0, 600);
        gain.SetStep(0.1);
        gain.SetOffset(60);
        gain.SetType(displaytypes::kDbLevel, QString());
        gain.SetValue(400);
        other.SetRange(0, 100);
        other.SetType(displaytypes::kPercent, QString());
        page.setFocusPolicy(Qt::TabFocus);
        page.show();
        QApplication::setActiveWindow(&page);
        page.setFocus(); // no field starts with the focus
        Events();
        page.log.clear();
    }
    void TearDown() override { g_bChinese = 0; }

    void Events() { testing_gui::ProcessEvents(); }
    void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5)); }
    // Gives the field the focus as a click does, then forgets the click's messages.
    void Focus(CNumEdit& edit)
    {
        Click(&edit);
        Events();
        page.log.clear();
    }

    RecordingPage page;
    CNumEdit gain{&page, kGainId};
    CNumEdit other{&page, kOtherId};
};

} // namespace

TEST_F(NumEditTest, RangeBeforeTypeLeavesTheOldTextAndOutOfRangeValuesAreIgnored)
{
    CNumEdit edit(&page, 1);
    edit.setText(QStringLiteral("old"));
    edit.SetRange(0, 600);
    EXPECT_EQ(edit.GetValue(), 0);
    EXPECT_EQ(edit.text(), QStringLiteral("old"));
    edit.SetStep(0.1);
    edit.SetOffset(60);
    edit.SetType(displaytypes::kDbLevel, QString());
    EXPECT_EQ(edit.text(), QStringLiteral("OFF"));
    edit.SetValue(567);
    edit.SetValue(601);
    EXPECT_EQ(edit.GetValue(), 567);
    EXPECT_EQ(edit.text(), QStringLiteral("-3.3dB"));
}

TEST_F(NumEditTest, ClickOnAnUnfocusedFieldCommitsTheOldValueAndSelectsAll)
{
    Click(&gain);
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 1);
    EXPECT_TRUE(gain.hasFocus());
    EXPECT_TRUE(gain.IsHighlighted());
    EXPECT_EQ(gain.selectedText(), QStringLiteral("-20.0dB"));
    EXPECT_EQ(gain.TextColor(), RGB(0, 0, 0));
    EXPECT_EQ(gain.palette().color(QPalette::Base), ToQColor(CNumEdit::kHighlightColor));
    // A second click on the focused field places the caret as usual.
    Click(&gain);
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 2);
}

// A page that shows the field's value again after the click (the master
// panel hears of its own click through a posted message) leaves the click's
// selection: typing replaces the whole text. Another value is shown at once.
TEST_F(NumEditTest, ShowingTheSameValueAgainKeepsTheSelection)
{
    Focus(gain);
    ASSERT_EQ(gain.selectedText(), QStringLiteral("-20.0dB"));
    gain.SetValue(400);
    EXPECT_EQ(gain.selectedText(), QStringLiteral("-20.0dB"));
    QTest::keyClicks(&gain, QStringLiteral("-6"));
    EXPECT_EQ(gain.text(), QStringLiteral("-6"));
    gain.SetValue(300);
    EXPECT_EQ(gain.text(), QStringLiteral("-30.0dB"));
}

// Tab takes the typed value as Enter does, before the page hears of the key,
// and only once: the focus loss that the page's walk may bring sends nothing
// more.
TEST_F(NumEditTest, TypingAndTabTakesTheValueThenPostsFocusNext)
{
    Focus(gain);
    QTest::keyClicks(&gain, QStringLiteral("-3.25"));
    QTest::keyClick(&gain, Qt::Key_Tab);
    EXPECT_TRUE(gain.hasFocus()); // the page, not Qt, moves the focus
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 1) << "Tab takes the typed value";
    EXPECT_EQ(gain.text(), QStringLiteral("-3.3dB"));
    Events();
    ASSERT_GE(page.Count(WM_FOCUS_NEXT), 6);
    const Message& tab = page.log.back();
    EXPECT_EQ(tab.msg, WM_FOCUS_NEXT);
    EXPECT_EQ(tab.wParam, WPARAM(kGainId));
    EXPECT_EQ(tab.lParam, LPARAM(VK_TAB));

    other.setFocus(Qt::TabFocusReason); // the page answers the Tab
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 1) << "taken once";
    EXPECT_EQ(gain.text(), QStringLiteral("-3.3dB"));
    EXPECT_FALSE(gain.IsHighlighted());
    EXPECT_EQ(gain.TextColor(), RGB(255, 255, 255));
    EXPECT_EQ(gain.GetValue(), 567);
}

TEST_F(NumEditTest, EnterAndArrowsAreReportedToThePage)
{
    Focus(gain);
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Left, Qt::Key_Right}) {
        page.log.clear();
        QTest::keyClick(&gain, key);
        Events();
        ASSERT_EQ(page.Count(WM_FOCUS_NEXT), 1) << key;
        EXPECT_EQ(page.log.back().lParam, LPARAM(VirtualKeyFromQt(key)));
    }
}

// Enter takes the typed value at once, though the focus stays in the field
// (the page's walk may keep it there), and only once: a second Enter and the
// focus loss after it send nothing more and leave the value as taken.
TEST_F(NumEditTest, EnterTakesTheTypedValueOnceWhereverTheFocusGoes)
{
    struct Case {
        int type, min, max;
        double step, offset;
        const char* typed;
        const char* shown;
        int value;
    } cases[] = {
        {displaytypes::kDbLevel, 0, 600, 0.1, 60, "-3.25", "-3.3dB", 567},
        {displaytypes::kFreqHz, 20, 20000, 0, 0, "99999", "20000Hz", 20000},
        {displaytypes::kFreqBare, 20, 20000, 0, 0, "400", "400", 400},
        {displaytypes::kDelayMs, 0, 384, 0, 0, "2.5", "2.500", 120},
    };
    constexpr int kId = kGainId + 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CNumEdit edit(&page, kId);
        edit.setGeometry(100, 10, 80, 20);
        edit.show();
        edit.SetRange(c.min, c.max);
        edit.SetStep(c.step);
        edit.SetOffset(c.offset);
        edit.SetType(c.type, QString());
        Focus(edit);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_TRUE(edit.hasFocus());
        EXPECT_EQ(page.Count(WM_COMMAND, kId), 1) << "Enter takes the typed value";
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
        QTest::keyClick(&edit, Qt::Key_Enter);
        other.setFocus(Qt::TabFocusReason);
        Events();
        EXPECT_EQ(page.Count(WM_COMMAND, kId), 1) << "taken once";
        EXPECT_EQ(page.Count(WM_FOCUS_NEXT, kId), int(std::strlen(c.typed)) + 2);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(edit.GetValue(), c.value);
        page.log.clear();
    }
}

// A field emptied or holding no number shows its value again and commits
// nothing, whether Enter, Tab or a focus loss ends the entry, and a click on
// the page reads the value it held.
TEST_F(NumEditTest, ATextWithNoNumberShowsTheValueAgainAndCommitsNothing)
{
    for (const char* text : {"", "dB", "-", "."}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Tab, Qt::Key_unknown}) {
            SCOPED_TRACE(std::string("\"") + text + "\" then key " + std::to_string(key));
            page.setFocus();
            Focus(gain);
            QTest::keyClick(&gain, Qt::Key_Backspace);
            QTest::keyClicks(&gain, QString::fromLatin1(text));
            if (key != Qt::Key_unknown)
                QTest::keyClick(&gain, key);
            else
                other.setFocus(Qt::TabFocusReason);
            EXPECT_EQ(gain.text(), QStringLiteral("-20.0dB"));
            EXPECT_FALSE(gain.IsModified());
            other.setFocus(Qt::TabFocusReason);
            Events();
            EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 0);
            EXPECT_EQ(gain.GetValue(), 400);
        }
    }
    // Read by the page before the entry ends, the text gives no value either,
    // and the focus loss still shows the value again.
    Focus(gain);
    QTest::keyClick(&gain, Qt::Key_Backspace);
    EXPECT_EQ(gain.GetValue(), 400);
    other.setFocus(Qt::TabFocusReason);
    EXPECT_EQ(gain.text(), QStringLiteral("-20.0dB"));
    Events();
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 0);
}

// After Enter or Tab the whole text is selected, also when the text was
// refused, so the next value typed replaces it where the focus stays.
TEST_F(NumEditTest, EnterOrTabSelectsTheTextForTypingOver)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Tab}) {
        for (const char* first : {"-3", ""}) {
            SCOPED_TRACE(std::string("\"") + first + "\" then key " + std::to_string(key));
            page.setFocus();
            gain.SetValue(400);
            Focus(gain);
            QTest::keyClick(&gain, Qt::Key_Backspace);
            QTest::keyClicks(&gain, QString::fromLatin1(first));
            QTest::keyClick(&gain, key);
            ASSERT_TRUE(gain.hasFocus());
            EXPECT_EQ(gain.selectedText(), gain.text());
            QTest::keyClicks(&gain, QStringLiteral("-6"));
            EXPECT_EQ(gain.text(), QStringLiteral("-6"));
            QTest::keyClick(&gain, Qt::Key_Return);
            EXPECT_EQ(gain.text(), QStringLiteral("-6.0dB"));
            EXPECT_EQ(gain.GetValue(), 540);
            page.log.clear();
        }
    }
}

TEST_F(NumEditTest, ShiftAndCtrlKeysPostNothing)
{
    Focus(gain);
    QTest::keyClick(&gain, Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(&gain, Qt::Key_A, Qt::ControlModifier);
    Events();
    EXPECT_EQ(page.Count(WM_FOCUS_NEXT), 0);
    // A read-only field swallows Shift keys entirely, text included.
    gain.SetReadOnly(1);
    const QString before = gain.text();
    QTest::keyClick(&gain, Qt::Key_Left, Qt::ShiftModifier);
    Events();
    EXPECT_EQ(page.Count(WM_FOCUS_NEXT), 0);
    EXPECT_EQ(gain.text(), before);
    EXPECT_TRUE(gain.selectedText().isEmpty() || gain.selectedText() == before);
}

TEST_F(NumEditTest, TypedFieldCommitsOnEveryFocusLossUntilThePageReadsIt)
{
    Focus(gain);
    QTest::keyClicks(&gain, QStringLiteral("-10"));
    other.setFocus();
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 1);
    gain.setFocus();
    other.setFocus();
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 2); // same value again
    EXPECT_EQ(gain.GetValue(), 500);
    gain.setFocus();
    other.setFocus();
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 2);
}

// The context menu over a field being typed into does not commit half a number.
TEST_F(NumEditTest, ContextMenuDoesNotEndTheEntry)
{
    Focus(gain);
    QTest::keyClicks(&gain, QStringLiteral("-3"));
    QMenu menu;
    menu.addAction(QStringLiteral("Paste"));
    menu.popup(gain.mapToGlobal(QPoint(5, 5)));
    Events();
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(page.Count(WM_COMMAND), 0);
    EXPECT_EQ(gain.text(), QStringLiteral("-3"));
    EXPECT_TRUE(gain.IsHighlighted());
    menu.close();
    Events();
    QTest::keyClick(&gain, Qt::Key_End);
    QTest::keyClicks(&gain, QStringLiteral(".5"));
    other.setFocus();
    EXPECT_EQ(page.Count(WM_COMMAND, kGainId), 1);
    EXPECT_EQ(gain.text(), QStringLiteral("-3.5dB"));
}

TEST_F(NumEditTest, FocusLossWithoutTypingCommitsNothing)
{
    gain.setFocus();
    other.setFocus();
    EXPECT_EQ(page.Count(WM_COMMAND), 0);
    EXPECT_EQ(gain.text(), QStringLiteral("-20.0dB"));
}

TEST_F(NumEditTest, ClickOnADisabledFieldTakesTheFocusThenUnhighlights)
{
    gain.Enable(0);
    EXPECT_TRUE(gain.isReadOnly());
    EXPECT_EQ(gain.TextColor(), RGB(200, 200, 200));
    Click(&gain);
    EXPECT_TRUE(gain.hasFocus());
    EXPECT_TRUE(gain.IsHighlighted());
    EXPECT_EQ(page.Count(WM_COMMAND), 0);
    Events(); // the posted focus-loss sequence
    EXPECT_TRUE(gain.hasFocus());
    EXPECT_FALSE(gain.IsHighlighted());
    gain.Enable(1);
    EXPECT_FALSE(gain.isReadOnly());
}

TEST_F(NumEditTest, DoubleClickRunsTheFocusSequenceAgain)
{
    Focus(gain);
    gain.SetHighlight(0);
    QTest::mouseDClick(&gain, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    Events();
    EXPECT_TRUE(gain.IsHighlighted());
    EXPECT_EQ(gain.selectedText(), gain.text());
}

TEST_F(NumEditTest, DoubleByteInputIsSwallowedAndTheLimitHolds)
{
    Focus(gain);
    gain.SetLimitText(5);
    QKeyEvent cjk(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("中"));
    QApplication::sendEvent(&gain, &cjk);
    EXPECT_EQ(gain.text(), QStringLiteral("-20.0dB"));
    QTest::keyClicks(&gain, QStringLiteral("1234567"));
    EXPECT_EQ(gain.text(), QStringLiteral("12345"));
}

TEST_F(NumEditTest, LanguageSwitchRewritesTheOffWordAndDelayUnits)
{
    gain.SetValue(0);
    EXPECT_EQ(gain.text(), QStringLiteral("OFF"));
    g_bChinese = 1;
    gain.RefreshLanguage();
    EXPECT_EQ(gain.text(), QStringLiteral("关闭"));
    g_bChinese = 0;
    gain.RefreshLanguage();
    EXPECT_EQ(gain.text(), QStringLiteral("OFF"));

    CNumEdit delay(&page, 6000);
    delay.SetRange(0, 384);
    delay.SetType(displaytypes::kDelayMs, QStringLiteral("ms"));
    delay.SetValue(4);
    EXPECT_EQ(delay.text(), QStringLiteral("0.083MS"));
    g_bChinese = 1;
    delay.RefreshLanguage();
    EXPECT_EQ(delay.text(), QStringLiteral("0.083毫秒"));
}

TEST_F(NumEditTest, ShowKeepsACachedVisibility)
{
    EXPECT_TRUE(gain.Show(SW_HIDE));
    EXPECT_FALSE(gain.isVisible());
    EXPECT_FALSE(gain.Show(SW_HIDE)); // already hidden: nothing happens
    gain.show();                      // shown behind the cache's back
    EXPECT_TRUE(gain.Show(SW_HIDE));  // the window disagreed: hidden as asked
    EXPECT_FALSE(gain.isVisible());
    EXPECT_FALSE(gain.Show(SW_SHOW));
    EXPECT_TRUE(gain.isVisible());
}

TEST_F(NumEditTest, ReadOnlyFieldShowsItsArrowOverlay)
{
    CNumEdit delay(&page, 6000);
    delay.setGeometry(10, 70, 59, 16);
    delay.show();
    CNumSpin spin(&page, 6020);
    spin.SetBuddy(&delay);
    spin.SetRange32(0, 384);
    spin.SetType(CNumSpin::kKindDelay);
    delay.SetType(displaytypes::kDelayMs, QString());
    delay.CreateSpinButton(5980);
    delay.BindSpin(6020, &spin);
    delay.SetValue(48);
    ASSERT_TRUE(delay.HasSpinButton());
    EXPECT_FALSE(delay.SpinButton().isVisible());
    EXPECT_EQ(delay.SpinButton().GetWindowText(), QStringLiteral("1.000"));
    EXPECT_EQ(delay.SpinButton().GetSpin(), &spin);

    delay.SetReadOnly(1);
    EXPECT_TRUE(delay.SpinButton().isVisible());
    delay.setFocus();
    EXPECT_TRUE(delay.SpinButton().IsActive());
    other.setFocus();
    EXPECT_FALSE(delay.SpinButton().IsActive());
    delay.SetReadOnly(0);
    EXPECT_FALSE(delay.SpinButton().isVisible());
}

// Retyping what a field shows commits the value it showed (the shown texts
// are rounded: a delay of 3 steps is 0.0625 ms, a Q of 28.852 shows 28.85).
TEST_F(NumEditTest, RetypingTheShownTextCommitsTheSameValue)
{
    struct Case {
        int type, max;
        double step, offset;
        int value;
        const char* shown;
    } cases[] = {
        {displaytypes::kDelayMs, 384, 0, 0, 3, "0.062"},
        {displaytypes::kQ, 295, 0, 0, 0, "28.85"},
        {displaytypes::kVpp, 420, 0.1, 30, 301, "2.225Vpp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CNumEdit edit(&page, kGainId + 1);
        edit.setGeometry(100, 10, 80, 20);
        edit.show();
        edit.SetRange(0, c.max);
        edit.SetStep(c.step);
        edit.SetOffset(c.offset);
        edit.SetType(c.type, QString());
        edit.SetValue(c.value);
        ASSERT_EQ(edit.text(), QString::fromUtf8(c.shown));
        Focus(edit);
        QTest::keyClicks(&edit, edit.text());
        other.setFocus(Qt::TabFocusReason);
        EXPECT_EQ(page.Count(WM_COMMAND, kGainId + 1), 1);
        EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(edit.GetValue(), c.value);
    }
}
