// The name edit: double-byte characters kept at even byte offsets with the
// rule on and dropped with it off, the fix-up on leaving, and a byte limit
// that never cuts a double-byte character in half.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QTest>

#include "support/GuiTestHooks.h"
#include "support/KeyTyping.h"
#include "widgets/ChEnEdit.h"

namespace {

// Two characters that each count as two bytes in the edit's byte rules; every double-byte case
// below is built from them.
const QString kZhong = QStringLiteral("中");
const QString kWen = QStringLiteral("文");

class ChEnEditTest : public ::testing::Test {
protected:
    // Runs once before any fixture of the suite is built, so the application object exists before
    // the member edit is constructed.
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        edit.resize(200, 24);
        edit.show();
    }
    // Sends the focus-out event straight to the edit, so the fix-up on leaving runs without a
    // second widget or an active window to move the focus to.
    void Leave()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(&edit, &out);
    }
    void Paste(const QString& text)
    {
        // Goes through the clipboard and Ctrl+V so the text takes the edit's paste path, not the
        // per-key typing path; the clipboard's old contents are overwritten.
        QApplication::clipboard()->setText(text);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    }

    // A fresh edit for each test, but the cases inside one test share it, so every case sets the
    // rule and the text again before acting.
    CChEnEdit edit;
};

TEST_F(ChEnEditTest, TypedDoubleByteCharactersFollowTheRule)
{
    struct Case {
        const char* name;
        int evenAlign;
        QString start;
        int selectFrom, selectLength; // -1: caret at the end
        QString typed;
        QString shown;
    };
    // Worked: "a" is one byte, so the character would start at the odd offset 1 and a space moves
    // it to 2; "ab" already ends at 2. In "caret at start" the line "abc" is 3 bytes, so the space
    // goes in before the character even though the caret sits at offset 0.
    const std::vector<Case> cases = {
        {"one letter before", 1, "a", -1, 0, kZhong, "a " + kZhong},
        {"two letters before", 1, "ab", -1, 0, kZhong, "ab" + kZhong},
        {"only double-byte", 1, "", -1, 0, kZhong + kWen, kZhong + kWen},
        {"letter between", 1, kZhong, -1, 0, "x" + kWen, kZhong + "x " + kWen},
        // The line length without the selection decides, not the caret.
        {"selection replaced", 1, "abc", 1, 2, kZhong, "a " + kZhong},
        {"caret at start", 1, "abc", 0, 0, kZhong, " " + kZhong + "abc"},
        {"rule off drops it", 0, "a", -1, 0, kZhong, "a"},
        {"rule off keeps letters", 0, "ab", -1, 0, "x" + kZhong + "y", "abxy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.SetEvenAlign(c.evenAlign);
        edit.setText(c.start);
        // setSelection takes a start and a length: "abc" with (1, 2) selects "bc", leaving "a",
        // one byte, for the rule to measure.
        if (c.selectFrom >= 0)
            edit.setSelection(c.selectFrom, c.selectLength);
        testing_gui::TypeText(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown);
    }    // AltGr (Ctrl+Alt) types like any other key.
    // The line stays "a": with the rule off, the Ctrl+Alt key press goes through the same filter
    // as plain typing, and none of this text is let in.
    edit.SetEvenAlign(0);
    edit.setText("a");
    QTest::sendKeyEvent(QTest::Click, &edit, Qt::Key_unknown, QStringLiteral("€"), Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(edit.text(), "a");
}

TEST_F(ChEnEditTest, TextFromAnInputMethodFollowsTheRuleToo)
{
    // An input method event carrying only a commit string, the form in which finished text
    // arrives, with no preedit text.
    const auto commit = [this](const QString& text) {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(&edit, &event);
    };
    // No SetEvenAlign call before this point: a new edit starts with the rule on, as the expected
    // space shows.
    edit.setText("a");
    commit(kZhong + kWen);
    // Offsets: "a" is 1 byte, the space makes 2, the first character takes bytes 2 and 3, and the
    // second starts at the even offset 4, so it needs no space.
    EXPECT_EQ(edit.text(), "a " + kZhong + kWen);
    edit.SetEvenAlign(0);
    edit.setText("ab");
    commit("x" + kZhong);
    // With the rule off the letter "x" is kept and the double-byte character is dropped.
    EXPECT_EQ(edit.text(), "abx");
}

TEST_F(ChEnEditTest, LeavingTheEditAlignsPastedTextOnlyWithTheRuleOn)
{
    struct Case {
        int evenAlign;
        QString pasted;
        QString after;
    };
    // Worked: in "abc" + character + "d" + character, "abc" ends at 3, so a space goes before the
    // first character (bytes 4 and 5); "d" is byte 6, the second character would start at 7, so a
    // second space goes in before it.
    const std::vector<Case> cases = {
        {1, "a" + kZhong + "b", "a " + kZhong + "b"},
        {1, kZhong + kWen, kZhong + kWen},
        {1, "abc" + kZhong + "d" + kWen, "abc " + kZhong + "d " + kWen},
        // U+4E02 ends in the byte 0x40: still one character, not a letter after it.
        {1, QStringLiteral("\u4E02") + kZhong, QStringLiteral("\u4E02") + kZhong},
        {0, "a" + kZhong + "b", "a" + kZhong + "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after.toStdString());
        // Cleared before the rule is set, so every paste lands in an empty edit.
        edit.clear();
        edit.SetEvenAlign(c.evenAlign);
        Paste(c.pasted);
        EXPECT_EQ(edit.text(), c.pasted); // nothing changes while typing goes on
        Leave();
        EXPECT_EQ(edit.text(), c.after);
    }
}

TEST_F(ChEnEditTest, TheLimitCountsBytesAndNeverSplitsACharacter)
{
    // An odd limit: 13 bytes can never be filled exactly by double-byte characters that start on
    // even offsets.
    edit.SetLimitText(13);
    struct Case {
        const char* name;
        int evenAlign;
        QString start;
        QString typed;
        QString pasted;
        QString shown;
    };
    // Worked: "abcdefghijkl" is 12 bytes and the character would make 14, so it is refused;
    // "abcdefghijk" is 11, so the space fits at 12 but the character would again make 14; the
    // paste keeps 10 letters plus one character, 12 bytes, and the second character would reach
    // 14.
    const std::vector<Case> cases = {
        {"letters stop at the limit", 0, "", "abcdefghijklmnop", "", "abcdefghijklm"},
        {"no room for two bytes", 1, "abcdefghijkl", kZhong, "", "abcdefghijkl"},
        // The aligning space counts like any other byte.
        {"space fits, character not", 1, "abcdefghijk", kZhong, "", "abcdefghijk "},
        {"paste cut at a character", 1, "", "", "abcdefghij" + kZhong + kWen, "abcdefghij" + kZhong},
        {"paste into a full edit", 1, "abcdefghijklm", "", "xyz", "abcdefghijklm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit.SetEvenAlign(c.evenAlign);
        edit.setText(c.start);
        // Moves the caret to the end without selecting, so typed or pasted text is added after the
        // start text.
        edit.end(false);
        if (!c.typed.isEmpty())
            testing_gui::TypeText(&edit, c.typed);
        if (!c.pasted.isEmpty())
            Paste(c.pasted);
        EXPECT_EQ(edit.text(), c.shown);
        // Whatever the case, the result never passes the 13-byte limit.
        EXPECT_LE(CChEnEdit::ByteLength(edit.text()), 13);
    }
}

TEST_F(ChEnEditTest, ALongerTextSetByTheProgramShowsInFullAndCanBeShortened)
{
    edit.SetLimitText(13);
    // Text set by the program goes past the limit: 15 bytes are shown in full.
    edit.setText("ABCDEFGHIJKLMNO");
    EXPECT_EQ(edit.text(), "ABCDEFGHIJKLMNO");
    edit.end(false);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), "ABCDEFGHIJKLMN");
    // After the backspace the line is 14 bytes, still over 13, so the typed letter is refused.
    QTest::keyClicks(&edit, "x");
    EXPECT_EQ(edit.text(), "ABCDEFGHIJKLMN"); // still over the limit: nothing is added
    edit.selectAll();
    // Typing over the whole selection leaves 5 bytes, under the limit, so the replacement is
    // accepted.
    QTest::keyClicks(&edit, "Short");
    EXPECT_EQ(edit.text(), "Short");
}

} // namespace
