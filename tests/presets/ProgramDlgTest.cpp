// The machine presets dialog and the preset name dialog as the user works
// them: captions and lists in both languages, the action button, double
// clicks, the popup menu and the Delete key, the name checks, and what is
// asked of the view (no link here; the device side is in tests/e2e).
#include <gtest/gtest.h>

#include <QMenu>
#include <QTest>

#include <cstring>
#include <functional>
#include <vector>

#include "model/Globals.h"
#include "model/InitData.h"
#include "model/PresetImage.h"
#include "platform/gui/Button.h"
#include "widgets/grid/ComboGridCtrl.h"
#include "presets/ProgramDlg.h"
#include "presets/SaveDlg.h"
#include "support/GuiTestHooks.h"
#include "support/KeyTyping.h"
#include "support/MessageBoxAnswers.h"
#include "support/ModalLockViolations.h"
#include "support/RecordingPresetOwner.h"
#include "widgets/ChEnEdit.h"

using platform::IDCANCEL;
using platform::IDNO;
using platform::IDOK;
using platform::IDYES;
using Call = testing_gui::RecordingPresetOwner::Call;

namespace {

// Names are 1-based. The whole field is zeroed first, then the name's bytes are copied with no
// terminator added. A name of exactly kImageNameSize bytes therefore fills the field with no NUL,
// and a longer name must never be passed.
void SetStoredName(int preset, const char* name)
{
    std::memset(g_PresetImages[preset - 1].name, 0, kImageNameSize);
    std::memcpy(g_PresetImages[preset - 1].name, name, std::strlen(name));
}

QString StoredName(int preset)
{
    // Reads up to the first NUL or kImageNameSize bytes, whichever comes first. An all-NUL field
    // reads as "" and a full field reads whole.
    return QString::fromLatin1(reinterpret_cast<const char*>(g_PresetImages[preset - 1].name),
                               int(strnlen(reinterpret_cast<const char*>(g_PresetImages[preset - 1].name), kImageNameSize)));
}

QPoint CellCentre(CGridCtrl& grid, int row, int col)
{
    QRect rect;
    // EXPECT rather than ASSERT, so a missing cell is recorded as a failure while the helper still
    // returns a point.
    EXPECT_TRUE(grid.GetCellRect(row, col, &rect));
    return rect.center();
}

class ProgramDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        // Resets the model before the names below overwrite the six stored names.
        InitData();
        g_bChinese = 0;
        // Online, so the actions reach the recording owner. The offline test clears this.
        g_bOnline = 1;
        // Rows are 1 to 6, so 0 matches no row and every delete takes the ordinary path. One test
        // sets 4 to reach the current-preset path.
        g_byCurPreset = 0;
        const char* names[] = {"Home", "Party", "Cinema", "Night", "Studio", "Car"};
        // names has six entries, so this loop relies on kPresetSlots being 6. Preset n gets
        // names[n - 1], so row 1 is "Home" and row 6 is "Car".
        for (int n = 1; n <= kPresetSlots; ++n)
            SetStoredName(n, names[n - 1]);
        // Replaces the grid's popup menu. Instead of showing it, the hook records the
        // non-separator action texts and returns menuAnswer as the chosen id.
        CGridCtrl::SetPopupMenuRunnerForTesting([this](QMenu& menu, const QPoint&) {
            menuTexts.clear();
            for (QAction* a : menu.actions())
                if (!a->isSeparator())
                    menuTexts.push_back(a->text());
            return menuAnswer;
        });
    }
    void TearDown() override
    {
        // Removes the hook so no other test sees a menu that answers by itself.
        CGridCtrl::SetPopupMenuRunnerForTesting({});
        g_bOnline = 0;
        g_bChinese = 0;
    }

    // Opens the dialog in a mode and runs body while it is shown.
    void Run(int mode, const std::function<void(CProgramDlg&)>& body)
    {
        // The step captures body by reference, which holds because DoModal returns before Run
        // does. The step's IDCANCEL closes the dialog once body is done.
        script.Then([&](platform::Dialog& d) {
            body(static_cast<CProgramDlg&>(d));
            return IDCANCEL;
        });
        CProgramDlg dlg;
        // The owner records every request the dialog makes (download, upload, command, show name,
        // delete current) for the tests to compare.
        dlg.m_pView = &owner;
        dlg.m_nMode = mode;
        dlg.DoModal();
    }
    // The name dialog's next run: types the name (after clearing) and presses OK.
    void NameDialogTypes(const QString& name)
    {
        // Queued on the same script, so this step runs in the nested name dialog that the next
        // action opens. It must be queued before that action.
        script.Then([name](platform::Dialog& d) {
            auto& dlg = static_cast<CSaveDlg&>(d);
            // The name dialog opens showing the stored name, so the edit is cleared before typing.
            dlg.Edit()->clear();
            QTest::keyClicks(dlg.Edit(), name);
            // Clicking OK ends the name dialog, so the IDCANCEL below is not used in that case.
            QTest::mouseClick(dlg.GetDlgItemAs<platform::Button>(IDOK), Qt::LeftButton);
            return IDCANCEL;
        });
    }
    static void Click(CProgramDlg& dlg, int id)
    {
        QTest::mouseClick(dlg.GetDlgItemAs<platform::Button>(id), Qt::LeftButton);
    }
    static QString ButtonText(CProgramDlg& dlg, int id) { return dlg.GetDlgItemAs<platform::Button>(id)->GetWindowText(); }
    void RightClick(CProgramDlg& dlg, int row, int answer)
    {
        // The hook reads menuAnswer when the menu would open, so it must be set before the click.
        menuAnswer = answer;
        QTest::mouseClick(dlg.Grid(), Qt::RightButton, {}, CellCentre(*dlg.Grid(), row, 1));
        // Flushes pending events so the chosen command's effects are visible to the next check.
        testing_gui::ProcessEvents();
    }
    static void DoubleClick(CProgramDlg& dlg, int row, int col)
    {
        QTest::mouseDClick(dlg.Grid(), Qt::LeftButton, {}, CellCentre(*dlg.Grid(), row, col));
        testing_gui::ProcessEvents();
    }

    testing_gui::ModalScript script;
    testing_gui::MessageBoxAnswers boxes;
    testing_gui::RecordingPresetOwner owner;
    std::vector<QString> menuTexts;
    // A row with no menu never calls the hook, so menuTexts keeps whatever it held before.
    int menuAnswer = 0;
};

TEST_F(ProgramDlgTest, OpensWithTheModesTextsAndTheSixNames)
{
    struct Case {
        int mode;
        int chinese;
        const char* caption;
        const char* action;
        const char* quit;
        const char* number;
        const char* preset;
    };
    const std::vector<Case> cases = {
        {0, 0, "Load Machine Preset", "Load", "Quit", "No.", "Preset"},
        {1, 0, "Save As Machine Preset", "Save", "Quit", "No.", "Preset"},
        {2, 0, "Delete Machine Preset", "Delete", "Quit", "No.", "Preset"},
        {0, 1, "加载 机器预置场景", "加载", "退出", "序号", "场景名"},
        {1, 1, "另存为 机器预置场景", "保存", "退出", "序号", "场景名"},
        {2, 1, "删除 机器预置场景", "删除", "退出", "序号", "场景名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        g_bChinese = c.chinese;
        Run(c.mode, [&](CProgramDlg& dlg) {
            EXPECT_EQ(g_pProgramDlg, &dlg);
            EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(ButtonText(dlg, CProgramDlg::IDC_ACTION), QString::fromUtf8(c.action));
            EXPECT_EQ(ButtonText(dlg, IDCANCEL), QString::fromUtf8(c.quit));
            CComboGridCtrl& grid = *dlg.Grid();
            EXPECT_EQ(grid.GetItemText(0, 0), QString::fromUtf8(c.number));
            EXPECT_EQ(grid.GetItemText(0, 1), QString::fromUtf8(c.preset));
            // One heading row plus the six presets.
            EXPECT_EQ(grid.GetRowCount(), 7);
            // Names cannot be edited in the grid, only through the name dialog.
            EXPECT_FALSE(grid.IsEditable());
            EXPECT_EQ(grid.GetItemText(1, 1), "Home");
            EXPECT_EQ(grid.GetItemText(6, 1), "Car");
            for (int n = 1; n <= 6; ++n)
                EXPECT_EQ(grid.GetItemText(n, 0), QString::number(n));
            // Focus starts on preset 1's name cell, which is the preset the action button uses
            // when nothing else is clicked.
            EXPECT_EQ(grid.GetFocusCell(), CCellRef(1, 1));
        });
    }
    EXPECT_EQ(g_pProgramDlg, nullptr);
}

TEST_F(ProgramDlgTest, TheActionButtonActsOnTheFocusedPresetInEachMode)
{
    // Load recalls at once; Save As asks for a name (cancelled here); Delete asks first.
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) { Click(dlg, CProgramDlg::IDC_ACTION); });
    // Load sends one download for preset 1, the focused row.
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"download", 1, 1}}));

    owner.calls.clear();
    Run(CProgramDlg::kModeSaveAs, [&](CProgramDlg& dlg) {
        // The name dialog is closed with IDCANCEL, so Save As must change nothing.
        script.ThenAnswer(IDCANCEL); // the name dialog
        // A left click on row 4 moves the focus there before the action button is pressed.
        QTest::mouseClick(dlg.Grid(), Qt::LeftButton, {}, CellCentre(*dlg.Grid(), 4, 1));
        Click(dlg, CProgramDlg::IDC_ACTION);
    });
    // Every queued step ran, which proves the name dialog really opened.
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(StoredName(4), "Night");

    // The delete question is answered No, so preset 1 keeps "Home" and no command is sent.
    boxes.Answer(IDNO);
    Run(CProgramDlg::kModeDelete, [&](CProgramDlg& dlg) { Click(dlg, CProgramDlg::IDC_ACTION); });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, "Are you delete No.1 preset?");
    EXPECT_EQ(boxes.Last().caption, "Prompting");
    EXPECT_TRUE(owner.calls.empty());
    EXPECT_EQ(StoredName(1), "Home");
}

TEST_F(ProgramDlgTest, TheNameDialogShowsTheStoredNameAndReturnsTheTextAsTyped)
{
    struct Case {
        const char* stored;
        int chinese;
        const char* label;
        const char* caption;
    };
    const std::vector<Case> cases = {
        {"ABCDEFGHIJKLMNO", 0, "No.2", "Please enter the preset name"}, // longer than can be typed
        {"               ", 1, "序号:2", "请输入场景名"},                 // blank after start-up
        {"", 0, "No.2", "Please enter the preset name"},                // deleted: all NUL
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        g_bChinese = c.chinese;
        SetStoredName(2, c.stored);
        script.Then([&](platform::Dialog& d) {
            auto& dlg = static_cast<CSaveDlg&>(d);
            EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8(c.caption));
            EXPECT_EQ(dlg.GetDlgItemAs<platform::Wnd>(CSaveDlg::IDC_LABEL)->GetWindowText(), QString::fromUtf8(c.label));
            EXPECT_EQ(dlg.Edit()->text(), QString::fromLatin1(c.stored).trimmed());
            // Under a headless platform the window may never become active, so focus is checked
            // only when it is.
            EXPECT_TRUE(dlg.Edit()->hasFocus() || !dlg.isActiveWindow());
            EXPECT_EQ(dlg.Edit()->GetEvenAlign(), 0);
            // Selecting everything first makes the typing below replace the shown name.
            dlg.Edit()->selectAll();
            testing_gui::TypeText(dlg.Edit(), QStringLiteral("  Big 中 room longer"));
            return IDCANCEL;
        });
        CSaveDlg dlg;
        dlg.m_nPreset = 2;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        // Worked through: "  Big " is 6 bytes, the Chinese character is refused, " room" brings it
        // to 11, and " l" reaches 13 bytes, after which nothing more is taken. The edit still
        // holds the text after DoModal returns.
        EXPECT_EQ(dlg.Edit()->text(), "  Big  room l"); // 13 bytes, the Chinese character dropped
    }
    g_bChinese = 0;
    NameDialogTypes(" Lounge ");
    CSaveDlg dlg;
    dlg.m_nPreset = 3;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Leading and trailing blanks are returned as typed, and any trimming happens later.
    EXPECT_EQ(dlg.m_strName, " Lounge "); // not trimmed
}

// Under a window manager a fixed-size dialog offers no maximise button and
// its title bar shows the whole caption, in both languages.
void ExpectFixedAndWideEnoughForItsTitle(platform::Dialog& dlg)
{
    SCOPED_TRACE(dlg.windowTitle().toStdString());
    const Qt::WindowFlags flags = dlg.windowFlags();
    // A customised title bar with close but no maximise, and a minimum size equal to the maximum,
    // which fixes the size.
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize());
    EXPECT_EQ(dlg.size(), dlg.minimumSize());
    // The width must cover the title as measured by Dialog::TitleBarWidth, so the caption is not
    // cut in either language.
    EXPECT_GE(dlg.width(), platform::Dialog::TitleBarWidth(dlg.windowTitle()));
    // Widening keeps every control inside the dialog.
    for (QWidget* w : dlg.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Only children placed inside the dialog are checked. Separate windows and hidden controls
        // are skipped.
        if (!w->isWindow() && w->isVisibleTo(&dlg)) {
            EXPECT_TRUE(dlg.rect().contains(w->geometry())) << w->metaObject()->className();
        }
    }
}

TEST_F(ProgramDlgTest, NameAndPresetDialogsAreFixedInSizeAndShowTheirWholeTitle)
{
    for (int chinese : {0, 1}) {
        g_bChinese = chinese;
        for (int mode = 0; mode < 3; ++mode)
            Run(mode, [](CProgramDlg& dlg) { ExpectFixedAndWideEnoughForItsTitle(dlg); });
        // The same dialog object run again after a language switch.
        CSaveDlg dlg;
        dlg.m_nPreset = 2;
        // The same CSaveDlg runs twice, switching language between runs, so the second run must
        // size itself for its new title.
        for (int run = 0; run < 2; ++run) {
            g_bChinese = run == 0 ? chinese : !chinese;
            script.Then([](platform::Dialog& d) {
                ExpectFixedAndWideEnoughForItsTitle(d);
                return IDCANCEL;
            });
            EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        }
    }
    g_bChinese = 0;
}

TEST_F(ProgramDlgTest, SaveAsChecksTheNameBeforeAnythingChanges)
{
    // The field holds 14 bytes, and the name typed below equals its first 13. The check must treat
    // these as the same name, since typing stops at 13 bytes.
    SetStoredName(5, "StudioABCDEFGH"); // 14 bytes: same first 13 as the name tried below
    struct Case {
        const char* name;
        QString typed;
        QString message; // empty: accepted
        QString stored;
    };
    const std::vector<Case> cases = {
        {"empty", "", "The machine preset name can not be empty!", "Cinema"},
        {"spaces only", "   ", "The machine preset name can not be all spaces!", "Cinema"},
        {"same 13 bytes as another", "StudioABCDEFG", "Have been the same machine preset name!", "Cinema"},
        {"own name again", "Cinema", "", "Cinema"},
        {"kept with its spaces", " Big Room ", "", " Big Room "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Restored each case, because an accepted case stores its own name in preset 3.
        SetStoredName(3, "Cinema");
        owner.calls.clear();
        boxes.Clear();
        // Counts dialogs shown under the modal lock. The refusal boxes are expected to appear
        // without it.
        testing_gui::ModalLockViolations violations; // the refusals show without the lock
        Run(CProgramDlg::kModeSaveAs, [&](CProgramDlg& dlg) {
            NameDialogTypes(c.typed);
            // In Save As mode, a double click on the number column opens the name dialog for that
            // row.
            DoubleClick(dlg, 3, 0); // the number column names the row too
            EXPECT_EQ(dlg.Grid()->GetItemText(3, 1), c.stored);
        });
        EXPECT_EQ(StoredName(3), c.stored);
        if (c.message.isEmpty()) {
            EXPECT_EQ(boxes.Count(), 0);
            // An accepted name causes a "show name" request and then an upload of preset 3, with
            // no message box.
            EXPECT_EQ(owner.calls, (std::vector<Call>{{"show name", 0, 0}, {"upload", 3, 1}}));
            // Stored name and upload under one hold: the scheduler cannot send "Custom" in between.
            EXPECT_EQ(owner.uploadsUnderLock.back(), true);
            // The name shown is trimmed, while the stored name keeps its blanks, as in " Big Room
            // ".
            EXPECT_EQ(owner.shownNames.back(), c.stored.trimmed());
            // After saving, the current image carries the same name bytes as preset 3 (index 2).
            EXPECT_EQ(std::memcmp(g_CurrentImage.name, g_PresetImages[2].name, kImageNameSize), 0);
        } else {
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, c.message);
            EXPECT_TRUE(owner.calls.empty());
            EXPECT_TRUE(violations.Seen().empty());
        }
    }
}

TEST_F(ProgramDlgTest, APastedNameTheDeviceCannotKeepIsRefused)
{
    g_bChinese = 1;
    Run(CProgramDlg::kModeSaveAs, [&](CProgramDlg& dlg) {
        script.Then([](platform::Dialog& d) {
            auto& name = static_cast<CSaveDlg&>(d);
            // setText skips the typing filter, just as a paste would, so only the check on OK can
            // catch non-ASCII text.
            name.Edit()->setText(QStringLiteral("客厅"));
            QTest::mouseClick(name.GetDlgItemAs<platform::Button>(IDOK), Qt::LeftButton);
            return IDCANCEL;
        });
        Click(dlg, CProgramDlg::IDC_ACTION);
    });
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_EQ(boxes.Last().text, QStringLiteral("机器预置场景名只能包含字母、数字和符号!"));
    EXPECT_EQ(boxes.Last().caption, QStringLiteral("提示"));
    // Preset 1, the focused row, keeps its name, and nothing is sent.
    EXPECT_EQ(StoredName(1), "Home");
    EXPECT_TRUE(owner.calls.empty());
}

TEST_F(ProgramDlgTest, ThePopupMenuOffersAllThreeOnDataRowsOnly)
{
    Run(CProgramDlg::kModeDelete, [&](CProgramDlg& dlg) {
        // A sentinel value: row 0 is the heading row, and if it opened a menu the hook would
        // replace this list.
        menuTexts = {"not shown"};
        RightClick(dlg, 0, 0);
        EXPECT_EQ(menuTexts, std::vector<QString>{"not shown"});

        // The hook answers Load, which downloads preset 5 even though the dialog is in Delete
        // mode. The menu offers all three actions whatever the mode.
        RightClick(dlg, 5, ID_PRESET_LOAD);
        EXPECT_EQ(menuTexts, (std::vector<QString>{"Load Machine Preset(&E)", "Save As Machine Preset(&I)",
                                                   "Delete Machine Preset(&D)"}));
        NameDialogTypes("Garden");
        // Answering Save As on row 2 runs the name dialog queued above, and the grid then shows
        // the new name.
        RightClick(dlg, 2, ID_PRESET_SAVE_AS);
        EXPECT_EQ(dlg.Grid()->GetItemText(2, 1), "Garden");
    });
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"download", 5, 1}, {"show name", 0, 0}, {"upload", 2, 1}}));
    EXPECT_EQ(StoredName(2), "Garden");
}

TEST_F(ProgramDlgTest, DoubleClickActsByModeOnTheClickedRow)
{
    // A Load-mode double click on row 6 downloads preset 6.
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) { DoubleClick(dlg, 6, 1); });
    boxes.Answer(IDYES);
    // A Delete-mode double click on row 2, answered Yes, sends SYS_ITEM_NAME with value 2 and
    // clears the stored name to all NUL.
    Run(CProgramDlg::kModeDelete, [&](CProgramDlg& dlg) { DoubleClick(dlg, 2, 0); });
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"download", 6, 1}, {"command", SYS_ITEM_NAME, 2}}));
    EXPECT_EQ(boxes.Last().text, "Are you delete No.2 preset?");
    EXPECT_EQ(StoredName(2), "");
}

TEST_F(ProgramDlgTest, DeleteTakesTheCurrentPresetPathOnlyForTheCurrentPreset)
{
    g_byCurPreset = 4;
    // Answers are used in order: Yes for row 3, Yes for row 4, and No for the Delete key on row 5.
    boxes.Answer(IDYES).Answer(IDYES).Answer(IDNO);
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) {
        // Preset 3 is not current, so its delete goes out as a SYS_ITEM_NAME command.
        RightClick(dlg, 3, ID_PRESET_DELETE);
        // Preset 4 is g_byCurPreset, so it takes the "delete current" path instead.
        RightClick(dlg, 4, ID_PRESET_DELETE);
        EXPECT_EQ(dlg.Grid()->GetItemText(3, 1), "");
        EXPECT_EQ(dlg.Grid()->GetItemText(4, 1), "");
        // The Delete key empties the cell; No shows the kept name again.
        QTest::mouseClick(dlg.Grid(), Qt::LeftButton, {}, CellCentre(*dlg.Grid(), 5, 1));
        QTest::keyClick(dlg.Grid(), Qt::Key_Delete);
        // The Delete key empties the cell. Answering No puts "Studio" back.
        EXPECT_EQ(dlg.Grid()->GetItemText(5, 1), "Studio");
    });
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"command", SYS_ITEM_NAME, 3}, {"delete current", 4, 0}}));
    EXPECT_EQ(boxes.Shown()[2].text, "Are you delete No.5 preset?");
    // The local name of preset 4 (index 3) is zeroed as well.
    EXPECT_EQ(std::vector<uint8_t>(g_PresetImages[3].name, g_PresetImages[3].name + kImageNameSize),
              std::vector<uint8_t>(kImageNameSize, 0));
    EXPECT_EQ(StoredName(5), "Studio");
}

TEST_F(ProgramDlgTest, OfflineOnlySaveAsChangesTheNamesLocally)
{
    // Offline, Load does nothing and Delete asks but changes nothing. Save As still stores the
    // name, and the owner is asked to show and upload it.
    g_bOnline = 0;
    boxes.Answer(IDYES);
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) {
        NameDialogTypes("Offline");
        Click(dlg, CProgramDlg::IDC_ACTION);     // Load: ignored silently
        RightClick(dlg, 2, ID_PRESET_DELETE);    // asks, then nothing
        EXPECT_EQ(dlg.Grid()->GetItemText(2, 1), "Party");
        RightClick(dlg, 3, ID_PRESET_SAVE_AS);   // stored locally, upload left to the view
        EXPECT_EQ(dlg.Grid()->GetItemText(3, 1), "Offline");
    });
    // The only box is the delete question. Load shows none.
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(StoredName(2), "Party");
    EXPECT_EQ(StoredName(3), "Offline");
    EXPECT_EQ(owner.calls, (std::vector<Call>{{"show name", 0, 0}, {"upload", 3, 1}}));
}

TEST_F(ProgramDlgTest, EnterEscapeAndTabNeitherCloseNorLeaveTheGrid)
{
    Run(CProgramDlg::kModeLoad, [&](CProgramDlg& dlg) {
        // Neither key closes the dialog or presses a button.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            dlg.Grid()->setFocus();
            QTest::keyClick(dlg.Grid(), key);
            EXPECT_TRUE(dlg.isVisible());
        }
        EXPECT_TRUE(owner.calls.empty()) << "Enter pressed no button";
        dlg.Grid()->setFocus();
        // Tab must not move focus out of the grid.
        QTest::keyClick(dlg.Grid(), Qt::Key_Tab);
        EXPECT_EQ(dlg.focusWidget(), dlg.Grid());
        const int row = dlg.Grid()->GetFocusCell().row;
        // Arrow keys still move the focus cell, so the grid itself receives the keys.
        QTest::keyClick(dlg.Grid(), Qt::Key_Down);
        EXPECT_EQ(dlg.Grid()->GetFocusCell().row, row + 1); // the grid still has the keys
    });
}

} // namespace
