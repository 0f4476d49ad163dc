/*
 * Drives the system page as a user would. Each test sets values on output records in a CKTV_Data,
 * opens the page modally through WithPage, clicks or types into its fields with QTest, and checks
 * both the text shown and the values and dirty flags written back to the records. The page is
 * rebuilt for each WithPage call, so a second call shows only what the records hold.
 */
#include "pages/input/CurSYSDlg.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "controls/COM_EXT_LIMStatic.h"
#include "controls/FontStatic.h"
#include "controls/NumEdit.h"
#include "controls/NumSpin.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "model/Music_InData.h"
#include "model/SpeakerRoles.h"
#include "support/GuiTestHooks.h"

namespace {

using V = CCurSYSDlg::Value;

// Every test starts online with no link groups and with the limiter and compressor dirty flags of
// all eight outputs cleared, so a dirty flag a test sees was raised by its own edit.
class SystemPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        InitData();
        g_bChinese = 0;
        g_nOutChannels = 8;
        g_bOnline = 1;
        for (int& group : g_nLinkGroup)
            group = 0;
        data = std::make_unique<CKTV_Data>();
        for (int i = 0; i < 8; ++i) {
            data->GetOutData(i)->SetLimitDirty(0);
            data->GetOutData(i)->SetCompDirty(0);
        }
    }
    void TearDown() override
    {
        // g_bChinese is not reset here; the label test restores it itself.
        g_bOnline = 0;
        g_nOutChannels = 8;
        for (int& group : g_nLinkGroup)
            group = 0;
    }

    // Opens the page and runs the user's steps while it is shown.
    void WithPage(const std::function<void(CCurSYSDlg&)>& steps)
    {
        // The scripted step runs once the modal dialog is shown. It makes the dialog active so
        // clicks and keys reach its fields, runs the steps and closes the dialog with IDCANCEL.
        // The assert fails a test whose dialog never showed, which would otherwise pass without
        // checking anything.
        CCurSYSDlg dlg;
        dlg.SetData(data.get());
        testing_gui::ModalScript script;
        script.Then([&](platform::Dialog&) {
            QApplication::setActiveWindow(&dlg);
            steps(dlg);
            return platform::IDCANCEL;
        });
        dlg.DoModal();
        ASSERT_EQ(script.Shown(), 1);
    }
    // Types a value into a field and leaves it, as the user does.
    static void Type(CCurSYSDlg& dlg, CNumEdit* edit, const QString& text)
    {
        ASSERT_NE(edit, nullptr);
        // A click at (3, 3) focuses the field, selectAll makes the typed text replace the old
        // value, and moving focus to the dialog leaves the field; callers read the records right
        // after this returns.
        QTest::mouseClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        testing_gui::ProcessEvents();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        dlg.setFocus();
        testing_gui::ProcessEvents();
    }
    CKTV_OutData* Out(int i) { return data->GetOutData(i); }

    std::unique_ptr<CKTV_Data> data;
};

// Codes here move ten per dBu (300 at 0.0, 320 at 2.0), so "1.5" is stored as 315. Typed levels
// are clamped against the same output's other threshold.
TEST_F(SystemPageTest, LimiterAndCompressorLevelsNeverCross)
{
    Out(0)->SetCompThreshold(300); // 0.0 dBu
    Out(1)->SetLimitThreshold(320); // 2.0 dBu
    WithPage([&](CCurSYSDlg& dlg) {
        // A limiter typed below the compressor is pulled up to it.
        Type(dlg, dlg.Edit(V::LimLevel, 0), "-5");
        EXPECT_EQ(Out(0)->GetLimitThreshold(), 300);
        EXPECT_EQ(dlg.Edit(V::LimLevel, 0)->text(), "0.0dBu");
        // The graph follows the clamped value, not the typed one.
        EXPECT_EQ(dlg.Graph(0)->GetThreshold(), 300);
        // A compressor typed above the limiter is pulled down to it.
        Type(dlg, dlg.Edit(V::CompLevel, 1), "5");
        EXPECT_EQ(Out(1)->GetCompThreshold(), 320);
        EXPECT_EQ(dlg.Edit(V::CompLevel, 1)->text(), "2.0dBu");
        // Inside the bounds the typed value is kept and marked for sending.
        Type(dlg, dlg.Edit(V::LimLevel, 2), "1.5");
        EXPECT_EQ(Out(2)->GetLimitThreshold(), 315);
        // Only the value inside the bounds is checked for its dirty flag.
        EXPECT_EQ(Out(2)->GetLimitDirty(), 1);
    });
}

// The page's graphs have no threshold fields of their own: a drag on a knee
// moves nothing, so the graph, the level field and the record stay in step.
TEST_F(SystemPageTest, DraggingAKneeChangesNothing)
{
    Out(2)->SetLimitThreshold(300); // 0.0 dBu
    Out(2)->SetLimitDirty(0);
    // Hovering the knee keeps the arrow cursor, and a press, a 30 px drag upward and a release
    // leave the threshold, the handle position, the rendered pixels, the field text, the record
    // and its dirty flag all unchanged.
    WithPage([&](CCurSYSDlg& dlg) {
        CCOM_EXT_LIMStatic& graph = *dlg.Graph(2);
        const QPoint knee = graph.HandleRect().center();
        const QImage before = graph.grab().toImage();
        QTest::mouseMove(&graph, knee);
        EXPECT_EQ(graph.cursor().shape(), Qt::ArrowCursor);
        QTest::mousePress(&graph, Qt::LeftButton, Qt::NoModifier, knee);
        QTest::mouseMove(&graph, knee - QPoint(0, 30));
        QTest::mouseRelease(&graph, Qt::LeftButton, Qt::NoModifier, knee - QPoint(0, 30));
        testing_gui::ProcessEvents();
        EXPECT_EQ(graph.GetThreshold(), 300);
        EXPECT_EQ(graph.HandleRect().center(), knee);
        EXPECT_EQ(graph.grab().toImage(), before);
        EXPECT_EQ(dlg.Edit(V::LimLevel, 2)->text(), "0.0dBu");
        EXPECT_EQ(Out(2)->GetLimitThreshold(), 300);
        EXPECT_EQ(Out(2)->GetLimitDirty(), 0);
    });
}

// The values are shown with "ms" and typed values are stored unscaled. The second WithPage opens a
// new dialog on the same data, so its text comes from the records.
TEST_F(SystemPageTest, ReleaseRoundTripsInMilliseconds)
{
    Out(3)->SetLimitRelease(250);
    Out(3)->SetCompRelease(1000);
    WithPage([&](CCurSYSDlg& dlg) {
        EXPECT_EQ(dlg.Edit(V::LimRelease, 3)->text(), "250ms");
        EXPECT_EQ(dlg.Edit(V::CompRelease, 3)->text(), "1000ms");
        Type(dlg, dlg.Edit(V::LimRelease, 3), "150");
        EXPECT_EQ(Out(3)->GetLimitRelease(), 150);
        Type(dlg, dlg.Edit(V::CompRelease, 3), "4000");
        EXPECT_EQ(Out(3)->GetCompRelease(), 4000);
    });
    WithPage([&](CCurSYSDlg& dlg) {
        EXPECT_EQ(dlg.Edit(V::LimRelease, 3)->text(), "150ms");
        EXPECT_EQ(dlg.Edit(V::CompRelease, 3)->text(), "4000ms");
    });
}

TEST_F(SystemPageTest, LinkedPartnerShowsTheNewAttackAtOnce)
{
    // Outputs 1 and 4 share link group 2; output 2 stays ungrouped.
    g_nLinkGroup[1] = 2;
    g_nLinkGroup[4] = 2;
    Out(1)->SetLimitAttack(10);
    Out(4)->SetLimitAttack(10);
    WithPage([&](CCurSYSDlg& dlg) {
        CNumEdit* attack = dlg.Edit(V::LimAttack, 1);
        QTest::mouseClick(attack, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        // The Up key steps the record by one code, from 10 to 11, on both linked outputs.
        QTest::keyClick(attack, Qt::Key_Up); // the spin steps the field
        testing_gui::ProcessEvents();
        EXPECT_EQ(Out(1)->GetLimitAttack(), 11);
        EXPECT_EQ(Out(4)->GetLimitAttack(), 11);
        EXPECT_EQ(dlg.Edit(V::LimAttack, 4)->text(), attack->text());
        // Output 4's field must show the same text as the edited field, and the literal string is
        // checked as well.
        EXPECT_EQ(dlg.Edit(V::LimAttack, 4)->text(), "5ms");
        // An output outside the group keeps its field.
        EXPECT_EQ(dlg.Edit(V::LimAttack, 2)->GetValue(), Out(2)->GetLimitAttack());
    });
}

// The ratio field shows "1:1" and is disabled, and an Up key on it must leave the compressor dirty
// flag clear.
TEST_F(SystemPageTest, RatioShowsOneToOneDisabledAndMarksNothing)
{
    WithPage([&](CCurSYSDlg& dlg) {
        CNumEdit* ratio = dlg.Edit(V::CompRatio, 0);
        EXPECT_EQ(ratio->text(), "1:1");
        EXPECT_FALSE(ratio->GetEnabled());
        QTest::mouseClick(ratio, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        QTest::keyClick(ratio, Qt::Key_Up);
        testing_gui::ProcessEvents();
        EXPECT_EQ(Out(0)->GetCompDirty(), 0);
    });
}

// With six outputs, Edit() returns null for outputs 6 and 7. Their item is a plain empty
// QLineEdit, and typing into it must not reach output 6's record or dirty flag, while output 5
// keeps its edit.
TEST_F(SystemPageTest, SixOutputsLeaveTheLastTwoGroupsUntouched)
{
    g_nOutChannels = 6;
    Out(6)->SetLimitAttack(3);
    Out(6)->SetLimitDirty(0);
    WithPage([&](CCurSYSDlg& dlg) {
        EXPECT_EQ(dlg.Edit(V::LimLevel, 6), nullptr);
        EXPECT_EQ(dlg.Edit(V::CompRelease, 7), nullptr);
        auto* plain = qobject_cast<QLineEdit*>(dlg.GetDlgItem(CCurSYSDlg::EditId(V::LimAttack, 6)));
        ASSERT_NE(plain, nullptr);
        EXPECT_TRUE(plain->text().isEmpty());
        QTest::mouseClick(plain, Qt::LeftButton);
        QTest::keyClicks(plain, "9");
        dlg.setFocus();
        testing_gui::ProcessEvents();
        EXPECT_EQ(Out(6)->GetLimitAttack(), 3);
        EXPECT_EQ(Out(6)->GetLimitDirty(), 0);
        EXPECT_NE(dlg.Edit(V::LimLevel, 5), nullptr);
    });
}

TEST_F(SystemPageTest, LevelsShowTheirCodesAndNoiseGateOffAtZero)
{
    Out(0)->SetLimitThreshold(420);
    data->GetMusicData(0)->SetNoiseGate(0);
    WithPage([&](CCurSYSDlg& dlg) {
        // Code 420 shows as "12.0dBu" and a noise gate of 0 shows "OFF".
        EXPECT_EQ(dlg.Edit(V::LimLevel, 0)->text(), "12.0dBu");
        EXPECT_EQ(dlg.NoiseEdit()->text(), "OFF");
        Type(dlg, dlg.NoiseEdit(), "-60");
        // A typed "-60" is stored as 60.
        EXPECT_EQ(data->GetMusicData(0)->GetNoiseGate(), 60);
    });
}

// For each language, each row label must sit at its dialog-unit rectangle (8, y, 28, 12) as mapped
// by MapDialogRect, its text must fit its width in the paint font, and its font must be at most 15
// px high. g_bChinese is set before WithPage so the page is built in that language.
TEST_F(SystemPageTest, RowLabelsStandInTheLeftMarginAndReadWhole)
{
    const struct {
        int id;
        int y;
    } rows[] = {{IDC_SYS_LABEL_LEVEL, 48}, {IDC_SYS_LABEL_RATIO, 74}, {IDC_SYS_LABEL_LEVEL + 1, 100},
                {IDC_SYS_LABEL_LEVEL + 2, 126}, {IDC_SYS_LABEL_LEVEL + 3, 166}, {IDC_SYS_LABEL_RATIO + 1, 192},
                {IDC_SYS_LABEL_LEVEL + 4, 218}, {IDC_SYS_LABEL_LEVEL + 5, 244}};
    for (int chinese : {0, 1}) {
        SCOPED_TRACE(chinese);
        g_bChinese = chinese;
        WithPage([&](CCurSYSDlg& dlg) {
            for (const auto& row : rows) {
                auto* label = dlg.GetDlgItemAs<CFontStatic>(row.id);
                ASSERT_NE(label, nullptr) << row.id;
                EXPECT_EQ(label->geometry(), dlg.MapDialogRect(QRect(8, row.y, 28, 12))) << row.id;
                const QString text = label->GetWindowText();
                EXPECT_LE(QFontMetrics(label->PaintFont()).horizontalAdvance(text), label->width())
                    << text.toStdString() << " is cut";
                EXPECT_LE(label->GetFontHeight(), 15);
            }
        });
    }
    // TearDown does not reset the language, so it is reset here.
    g_bChinese = 0;
}

} // namespace
