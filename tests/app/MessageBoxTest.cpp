/*
 * Runs the application's message box for real under a scripted modal hook. Before each call, a
 * test queues a callback with ModalScript::Then. The callback runs against the open dialog and may
 * read what it shows through Look, click its buttons, press keys or fire its auto-close timer
 * through ManualTimers. The box's own answer is what ShowMessageBox or AppMessageBox returns.
 * InkLines measures painted text from a grab of the dialog, and a live MessageBoxAnswers answers
 * boxes without a window while recording each request. Every test starts and ends with the
 * language flag at English.
 */
#include <algorithm>
#include <thread>
#include <vector>

#include <QFontMetrics>
#include <QImage>

#include <QTest>

#include <gtest/gtest.h>

#include "app/HMX270Doc.h"
#include "app/HMX270View.h"
#include "app/MessageBox.h"
#include "app/MsgBox.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "platform/gui/Button.h"
#include "platform/gui/Static.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"

using namespace platform;
using testing_gui::ManualTimers;
using testing_gui::ModalScript;

namespace {

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        g_bChinese = 0;
    }
    void TearDown() override { g_bChinese = 0; }

    ManualTimers timers;
    ModalScript script;
};

// What a box shows on the screen.
struct Seen {
    // Filled while the box is still modal, since the dialog is gone once the call returns; in the
    // cases below a box with no automatic close reads 0 for autoCloseMs.
    QString caption, text, ok, cancel;
    bool okVisible = false, cancelVisible = false;
    int okCentre = 0, cancelCentre = 0, width = 0;
    UINT autoCloseMs = 0;
};

Seen Look(Dialog& dlg, const ManualTimers& timers)
{
    // OK and Cancel are read even when hidden, so every box must have both; the text field may be
    // absent, and then the text is empty. Centres are x coordinates inside the dialog, compared
    // later with half its width.
    Seen s;
    s.caption = dlg.windowTitle();
    auto* ok = dlg.GetDlgItemAs<Button>(IDOK);
    auto* cancel = dlg.GetDlgItemAs<Button>(IDCANCEL);
    auto* text = dlg.GetDlgItemAs<Static>(CMessageBoxDlg::IDC_TEXT);
    s.text = text ? text->GetWindowText() : QString();
    s.ok = ok->GetWindowText();
    s.cancel = cancel->GetWindowText();
    s.okVisible = ok->isVisible();
    s.cancelVisible = cancel->isVisible();
    s.okCentre = ok->geometry().center().x();
    s.cancelCentre = cancel->geometry().center().x();
    s.width = dlg.width();
    s.autoCloseMs = timers.Period(dlg, CMessageBoxDlg::kAutoCloseTimer);
    return s;
}

// The rows of ink of a rendered box inside `area`, one rectangle per text
// line: bands of rows holding a pixel that differs from the box's background.
std::vector<QRect> InkLines(const QImage& image, const QRect& area)
{
    // The top-left pixel of area is taken as the background. A row with any other pixel starts a
    // new rectangle after a blank row, or widens and extends the current one; a blank row ends it.
    // Example: rows 10-14 inked, 15 blank and 16-19 inked give two rectangles, 10-14 and 16-19,
    // each as wide as its widest row.
    const QRgb background = image.pixel(area.left(), area.top());
    std::vector<QRect> lines;
    bool inLine = false;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        int left = -1, right = -1;
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) == background)
                continue;
            if (left < 0)
                left = x;
            right = x;
        }
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.emplace_back(QPoint(left, y), QPoint(right, y));
        QRect& line = lines.back();
        line.setLeft(std::min(line.left(), left));
        line.setRight(std::max(line.right(), right));
        line.setBottom(y);
        inLine = true;
    }
    return lines;
}

} // namespace

// The code chooses the caption and the auto-close period. 2000 and 2001 give the prompt and
// warning captions in the current language and close after that many milliseconds. -2 to -5 fix
// the caption's language whatever the flag holds. Other codes keep the default caption, and a
// positive one also serves as the period, as 61700 does.
TEST_F(MessageBoxTest, CaptionCodesPickCaptionAndAutomaticClose)
{
    struct Case {
        int code;
        int chinese;
        const char* caption;
        UINT autoCloseMs;
    } cases[] = {
        {0, 0, "Q3&Q5", 0},
        {2000, 0, "Prompting", 2000},
        {2000, 1, "提示", 2000},
        {2001, 0, "Warning", 2001},
        {2001, 1, "警告", 2001},
        {-2, 0, "提示", 0},
        {-3, 1, "Prompting", 0},
        {-4, 0, "警告", 0},
        {-5, 1, "Warning", 0},
        {61700, 0, "Q3&Q5", 61700},
        {-1, 0, "Q3&Q5", 0},
    };
    for (const auto& c : cases) {
        g_bChinese = c.chinese;
        Seen seen;
        script.Then([&](Dialog& dlg) {
            seen = Look(dlg, timers);
            return IDOK;
        });
        ShowMessageBox(QStringLiteral("Hello"), MB_OK, c.code);
        EXPECT_EQ(seen.caption, QString::fromUtf8(c.caption)) << c.code;
        EXPECT_EQ(seen.text, QStringLiteral("Hello"));
        EXPECT_EQ(seen.autoCloseMs, c.autoCloseMs) << c.code;
    }
}

// Each button set's labels in both languages. An empty expected label means that button is hidden,
// and a lone visible button must sit centred to within one pixel.
TEST_F(MessageBoxTest, ButtonSetsAreLabelledInTheLanguage)
{
    struct Case {
        unsigned type;
        int chinese;
        const char* ok;     // "" = hidden
        const char* cancel; // "" = hidden
    } cases[] = {
        {MB_OK, 0, "OK", ""},
        {MB_OK, 1, "确定", ""},
        {MB_OKCANCEL, 0, "OK", "Cancel"},
        {MB_OKCANCEL, 1, "确定", "取消"},
        {MB_YESNO, 0, "YES", "NO"},
        {MB_YESNO, 1, "是", "否"},
        {MB_QUIT, 0, "", "Quit"},
        {MB_QUIT, 1, "", "退出"},
    };
    for (const auto& c : cases) {
        g_bChinese = c.chinese;
        Seen seen;
        script.Then([&](Dialog& dlg) {
            seen = Look(dlg, timers);
            return IDOK;
        });
        ShowMessageBox(QStringLiteral("x"), c.type, 0);
        const QString ok = QString::fromUtf8(c.ok), cancel = QString::fromUtf8(c.cancel);
        EXPECT_EQ(seen.okVisible, !ok.isEmpty()) << c.type;
        EXPECT_EQ(seen.cancelVisible, !cancel.isEmpty()) << c.type;
        if (!ok.isEmpty()) {
            EXPECT_EQ(seen.ok, ok);
        }
        if (!cancel.isEmpty()) {
            EXPECT_EQ(seen.cancel, cancel);
        }
        // A lone button sits in the middle.
        if (ok.isEmpty()) {
            EXPECT_NEAR(seen.cancelCentre, seen.width / 2, 1);
        }
        if (cancel.isEmpty()) {
            EXPECT_NEAR(seen.okCentre, seen.width / 2, 1);
        }
    }
}

// A click on OK or Cancel, or Escape or Return, ends the box by itself, so the callback's -99 is
// never the answer. Yes/no boxes turn OK into IDYES and Cancel into IDNO. A quit box's only button
// and Return both give IDCANCEL, and Escape on an OK box gives IDOK.
TEST_F(MessageBoxTest, AnswersOfButtonsAndKeys)
{
    struct Case {
        unsigned type;
        int button; // IDOK or IDCANCEL clicked, or a key
        Qt::Key key;
        int answer;
    } cases[] = {
        {MB_OK, IDOK, Qt::Key_unknown, IDOK},
        {MB_OK, 0, Qt::Key_Escape, IDOK},
        {MB_OKCANCEL, IDOK, Qt::Key_unknown, IDOK},
        {MB_OKCANCEL, IDCANCEL, Qt::Key_unknown, IDCANCEL},
        {MB_OKCANCEL, 0, Qt::Key_Return, IDOK},
        {MB_YESNO, IDOK, Qt::Key_unknown, IDYES},
        {MB_YESNO, IDCANCEL, Qt::Key_unknown, IDNO},
        {MB_YESNO, 0, Qt::Key_Escape, IDNO},
        {MB_YESNO, 0, Qt::Key_Return, IDYES},
        {MB_QUIT, IDCANCEL, Qt::Key_unknown, IDCANCEL},
        {MB_QUIT, 0, Qt::Key_Return, IDCANCEL},
    };
    for (const auto& c : cases) {
        script.Then([&](Dialog& dlg) {
            if (c.button)
                QTest::mouseClick(dlg.GetDlgItem(c.button), Qt::LeftButton);
            else
                QTest::keyClick(&dlg, c.key);
            return -99; // not used: the box ended itself
        });
        EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral("q"), QString(), c.type, 0, 0), c.answer)
            << "type " << c.type << " button " << c.button;
    }
}

// Firing the auto-close timer gives the quiet answer: IDNO for yes/no, IDCANCEL for OK/Cancel and
// IDOK for a lone OK. fired proves the timer was running when the callback ran.
TEST_F(MessageBoxTest, AutomaticCloseGivesTheQuietAnswer)
{
    struct Case {
        unsigned type;
        int code;
        int answer;
    } cases[] = {
        {MB_YESNO, 2000, IDNO},
        {MB_OKCANCEL, 2000, IDCANCEL},
        {MB_OK, 2001, IDOK},
        {MB_OK, 500, IDOK},
    };
    for (const auto& c : cases) {
        bool fired = false;
        script.Then([&](Dialog& dlg) {
            fired = timers.Fire(dlg, CMessageBoxDlg::kAutoCloseTimer);
            return -99;
        });
        EXPECT_EQ(ShowMessageBox(QStringLiteral("t"), c.type, c.code), c.answer) << c.code;
        EXPECT_TRUE(fired);
    }
}

// Code 2001 in Chinese gives the warning caption, the Chinese OK label on the only button and a
// 2001 ms timer, whose firing ends the box with IDOK.
TEST_F(MessageBoxTest, ChineseWarningClosesWithItsOneCentredButton)
{
    g_bChinese = 1;
    Seen seen;
    script.Then([&](Dialog& dlg) {
        seen = Look(dlg, timers);
        timers.Fire(dlg, CMessageBoxDlg::kAutoCloseTimer);
        return -99;
    });
    EXPECT_EQ(ShowMessageBox(QStringLiteral("w"), MB_OK, 2001), IDOK);
    EXPECT_EQ(seen.caption, QStringLiteral("警告"));
    EXPECT_EQ(seen.ok, QStringLiteral("确定"));
    EXPECT_FALSE(seen.cancelVisible);
    EXPECT_EQ(seen.autoCloseMs, 2001u);
}

// Every line of a box's text shows whole and unbroken inside the box with a
// margin on both sides, above its buttons, in both languages.
TEST_F(MessageBoxTest, EveryLineShowsWholeInsideTheBoxWithAMargin)
{
    // kTextMargin is the least gap in pixels between any painted line and either side of the box.
    constexpr int kMargin = CMessageBoxDlg::kTextMargin;
    for (const int chinese : {0, 1}) {
        g_bChinese = chinese;
        const QString texts[] = {CHMX270View::FileDataErrorText(), CHMX270Doc::LeftOutStoredText(0x05),
                                 QStringLiteral("w"), QStringLiteral("1\n2\n3\n4\n5")};
        for (const QString& text : texts) {
            for (const UINT type : {UINT(MB_YESNO), UINT(MB_OK)}) {
                SCOPED_TRACE(text.toStdString() + (type == MB_OK ? " OK" : " YES/NO"));
                script.Then([&](Dialog& dlg) {
                    auto* field = dlg.GetDlgItemAs<Static>(CMessageBoxDlg::IDC_TEXT);
                    const QRect box = dlg.rect();
                    const QRect area = field->geometry();
                    const QFontMetrics metrics(field->font());
                    // Lines are counted by '\n' only, so ink bands must match them one to one; a
                    // wrapped line would add a band.
                    const QStringList lines = text.split('\n');
                    // Where each line is painted, from the box's own pixels.
                    const std::vector<QRect> painted = InkLines(dlg.grab().toImage(), area.intersected(box));
                    EXPECT_EQ(painted.size(), size_t(lines.size()));
                    for (size_t i = 0; i < painted.size() && i < size_t(lines.size()); ++i) {
                        SCOPED_TRACE(lines[int(i)].toStdString());
                        EXPECT_GE(painted[i].left(), kMargin) << "left margin";
                        EXPECT_GE(box.width() - 1 - painted[i].right(), kMargin) << "right margin";
                    }
                    // Drawn as the field draws it, the text takes no more lines than it has.
                    const QRect drawn = metrics.boundingRect(field->rect(), Qt::AlignHCenter | Qt::TextWordWrap, text);
                    // A square of 1 << 20 pixels is in practice unbounded, so this height is the
                    // text with only its own line breaks; equal heights mean word wrap broke no
                    // line.
                    const QRect unbroken = metrics.boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::AlignHCenter, text);
                    EXPECT_EQ(drawn.height(), unbroken.height());
                    EXPECT_LE(drawn.height(), area.height());
                    for (const int id : {IDOK, IDCANCEL}) {
                        auto* button = dlg.GetDlgItemAs<Button>(id);
                        if (!button->isVisible())
                            continue;
                        EXPECT_GE(button->y(), area.y() + drawn.height());
                        EXPECT_TRUE(box.contains(button->geometry())) << id;
                    }
                    return int(IDOK);
                });
                ShowMessageBox(text, type, 0);
            }
        }
    }
}

// Driving the dialog directly through SetParams and DoModal, the caption argument is not shown;
// the product name global is. Clicking OK on a yes/no box leaves IDYES in m_nAnswer.
TEST_F(MessageBoxTest, TwoStepFormTakesTheProductNameAndLeavesTheAnswer)
{
    CMessageBoxDlg dlg;
    dlg.SetParams(QStringLiteral("Whether the reset All EQ?"), MB_YESNO, QStringLiteral("ignored"), 0);
    Seen seen;
    script.Then([&](Dialog& d) {
        seen = Look(d, timers);
        QTest::mouseClick(d.GetDlgItem(IDOK), Qt::LeftButton);
        return -99;
    });
    dlg.DoModal();
    EXPECT_EQ(dlg.m_nAnswer, IDYES);
    EXPECT_EQ(seen.caption, g_strProductName);
}

// With the extra type bits 0x30 set, even an MB_OK box keeps both template buttons visible,
// labelled OK and Cancel in the current language.
TEST_F(MessageBoxTest, IconTypesKeepTheTemplateButtonsInTheLanguage)
{
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        Seen seen;
        script.Then([&](Dialog& dlg) {
            seen = Look(dlg, timers);
            QTest::mouseClick(dlg.GetDlgItem(IDOK), Qt::LeftButton);
            return -99;
        });
        EXPECT_EQ(ShowMessageBox(QStringLiteral("framework"), MB_OK | 0x30, 0), IDOK);
        EXPECT_TRUE(seen.okVisible);
        EXPECT_TRUE(seen.cancelVisible);
        EXPECT_EQ(seen.ok, chinese ? QStringLiteral("确定") : QStringLiteral("OK"));
        EXPECT_EQ(seen.cancel, chinese ? QStringLiteral("取消") : QStringLiteral("Cancel"));
    }
}

// A worker thread asking for a box must not build a window on its own thread:
// it gets the quiet answer at once and the box appears on the UI thread.
TEST_F(MessageBoxTest, BoxAskedFromAWorkerShowsOnTheUiThread)
{
    // The worker's call returns the quiet IDNO at once and records nothing. The request reaches
    // the recorder only when the UI thread processes its events, captioned as code 2000 gives in
    // English.
    testing_gui::MessageBoxAnswers answers;
    answers.Answer(IDYES);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = ShowMessageBox(QStringLiteral("Error"), MB_YESNO, 2000); });
    worker.join();
    EXPECT_EQ(fromWorker, IDNO);
    EXPECT_EQ(answers.Count(), 0);
    testing_gui::ProcessEvents();
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().text, QStringLiteral("Error"));
    EXPECT_EQ(answers.Last().caption, QStringLiteral("Prompting"));
}

// With MessageBoxAnswers alive, AppMessageBox records each request and returns the queued answer,
// then the quiet answer once the queue is empty. script.Shown() of 0 proves no dialog ran. Code -3
// gives the English prompt caption, and a yes/no box's first label reads YES.
TEST_F(MessageBoxTest, AnswerSourceAnswersWithoutShowing)
{
    testing_gui::MessageBoxAnswers answers;
    answers.Answer(IDYES);
    EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral("first"), QString(), MB_YESNO, 0, -3), IDYES);
    // With no answer queued a box answers as if it had closed by itself.
    EXPECT_EQ(AppMessageBox(nullptr, QStringLiteral("second"), QString(), MB_YESNO, 0, 2000), IDNO);
    ASSERT_EQ(answers.Count(), 2);
    EXPECT_EQ(answers.Shown()[0].caption, QStringLiteral("Prompting"));
    EXPECT_EQ(answers.Shown()[0].okLabel, QStringLiteral("YES"));
    EXPECT_EQ(answers.Last().autoCloseMs, 2000);
    EXPECT_EQ(script.Shown(), 0); // no window was shown
}

// SetModelMessageBox routes the model layer's messages to ShowMessageBox. Copying an
// eight-character string into a four-byte field fails and reports through that hook, which is
// cleared again before the checks.
TEST_F(MessageBoxTest, ModelMessagesReachTheBox)
{
    testing_gui::MessageBoxAnswers answers;
    SetModelMessageBox(&ShowMessageBox);
    char field[4] = {};
    EXPECT_FALSE(CStringToFixed(field, 4, QStringLiteral("too long")));
    SetModelMessageBox(nullptr);
    ASSERT_EQ(answers.Count(), 1);
    EXPECT_EQ(answers.Last().text, QStringLiteral("Char len error!"));
    EXPECT_EQ(answers.Last().caption, QStringLiteral("Prompting"));
}

// Create succeeds once per object, and a second call returns false. The window gets a fixed object
// name and control id 1000, and it stays hidden.
TEST_F(MessageBoxTest, HiddenHelperWindowIsCreatedOnce)
{
    QWidget parent;
    CMsgBox box;
    EXPECT_TRUE(box.Create(&parent));
    EXPECT_FALSE(box.Create(&parent));
    EXPECT_EQ(box.objectName(), QStringLiteral("{62BAB41D-B6BB-402C-89EF-5B86830DF68C}"));
    EXPECT_EQ(box.GetDlgCtrlID(), 1000);
    EXPECT_FALSE(box.isVisible());
}
