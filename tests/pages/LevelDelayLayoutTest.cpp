// The level and delay page fits the main window's page frame, 1280 x 413:
// with eight and six outputs, in both languages, offline and with speaker
// roles on every position kind, no visible control reaches outside it and no
// two controls a user can click or type into overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QImage>
#include <QLineEdit>

#include "controls/BitmapSlider.h"
#include "model/KTV_Data.h"
#include "model/KTV_OutData.h"
#include "pages/PageTestHost.h"
#include "pages/output/Level_Delay_Dlg.h"
#include "resources/ArtTable.h"
#include "support/GuiTestHooks.h"

using namespace platform;

namespace {

// The rectangle every visible child must fit inside, in the page's own coordinates. SetUp also
// sizes the window and places the page with it.
constexpr QRect kPageFrame(0, 0, 1280, 413);

// Offline leaves the fresh model untouched. FrontRow and RearRow give each output a role from
// kFrontRoles or kRearRoles and run the full data branch of SetUp.
enum class Data { Offline, FrontRow, RearRow };

struct LayoutCase {
    int outputs;
    bool chinese;
    Data data;
};

// Builds the gtest name suffix from the case, so {6, true, RearRow} becomes "6CnRearRow". Each
// instantiated value must yield a different name.
std::string CaseName(const testing::TestParamInfo<LayoutCase>& info)
{
    const LayoutCase& c = info.param;
    const char* data = c.data == Data::Offline ? "Offline" : c.data == Data::FrontRow ? "FrontRow" : "RearRow";
    return std::to_string(c.outputs) + (c.chinese ? "Cn" : "En") + data;
}

// Roles that fill the densest rows of the speaker picture: every front
// position with the centre pair, or every rear position with all subwoofers.
constexpr int kFrontRoles[8] = {1, 2, 3, 7, 8, 9, 19, 20};
// Both arrays hold eight entries, one for each output, so with six outputs only the first six are
// used.
constexpr int kRearRoles[8] = {13, 14, 16, 17, 22, 23, 24, 21};

// Only enabled buttons, line edits and bitmap faders count as controls a user can act on. Disabled
// controls and plain widgets may overlap freely.
bool Interactive(QWidget* w)
{
    if (!w->isEnabled())
        return false;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<CBitmapSlider*>(w);
}

// Formats a widget for failure messages as its class name, control id and geometry in page
// coordinates.
QString Describe(QWidget* w)
{
    const QRect r = w->geometry();
    return QStringLiteral("%1 id %2 at (%3, %4) %5 x %6")
        .arg(QString::fromUtf8(w->metaObject()->className()))
        .arg(ControlId(w))
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height());
}

class LevelDelayLayoutTest : public ::testing::TestWithParam<LayoutCase> {
protected:
    // The model and globals are filled before the page is created. The page is then shown, its
    // language applied and its records refreshed. Events are processed last, so every geometry the
    // tests read reflects the final state.
    void SetUp() override
    {
        testing_gui::EnsureApp();
        const LayoutCase& c = GetParam();
        testing_pages::ResetPageModel(c.outputs);
        // Every case runs with the link offline; the data cases differ only in their records and
        // globals.
        g_bOnline = 0;
        data = std::make_unique<CKTV_Data>();
        if (c.data != Data::Offline) {
            const int* roles = c.data == Data::FrontRow ? kFrontRoles : kRearRoles;
            for (int i = 0; i < c.outputs; ++i) {
                SetOutputRole(i, roles[i]);
                data->GetOutData(i)->SetRoleNoXover(roles[i]);
                // Each output gets its own gain and delay: output 0 gets 600 and 384, output 7
                // gets 250 and 104, so each column shows a different value.
                data->GetOutData(i)->SetGain(600 - 50 * i);
                data->GetOutData(i)->SetDelay(384 - 40 * i);
            }
            // Link groups 0 and 1 are set to 1 with linking on, so the linked-state faces also
            // take part in the layout.
            g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
            g_bLinkOn = 1;
            // Runs after every role is set, so the classification sees all outputs' roles.
            ClassifyChannelRoles();
            g_nDelayUnit = 2; // centimetres: the longest delay texts
        }
        g_bChinese = c.chinese ? 1 : 0;

        window.resize(kPageFrame.size());
        page = std::make_unique<CLevel_Delay_Dlg>();
        page->SetView(&host);
        page->SetDataRoot(data.get());
        page->Create(&window);
        page->MoveWindow(kPageFrame);
        window.show();
        page->ShowWindow(SW_SHOW);
        page->UpdateLanguage();
        page->RefreshFromRecords();
        testing_gui::ProcessEvents();
    }
    // Globals outlive the fixture, so TearDown restores the values SetUp changed. The page is
    // destroyed first, while the window still exists.
    void TearDown() override
    {
        page.reset();
        g_bChinese = 0;
        g_bOnline = 0;
        g_bLinkOn = 0;
        g_nDelayUnit = 0;
        for (int i = 0; i < kMaxOutputs; ++i)
            SetOutputRole(i, 0);
        g_nOutChannels = 8;
    }

    // Only direct children of the page are checked. isVisibleTo is relative to the page, so the
    // result does not depend on the window's own visibility.
    std::vector<QWidget*> VisibleChildren() const
    {
        std::vector<QWidget*> shown;
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisibleTo(page.get()))
                shown.push_back(w);
        return shown;
    }

    // Members are constructed in declaration order and destroyed in reverse, so appFirst is built
    // before every other member and destroyed after them all. link is declared before host, which
    // takes it.
    testing_gui::AppFirst appFirst;
    CLinkSession link;
    testing_pages::PageTestHost host{link};
    std::unique_ptr<CKTV_Data> data;
    QWidget window;
    std::unique_ptr<CLevel_Delay_Dlg> page;
};

// The ASSERT keeps the test from passing vacuously when nothing is shown.
TEST_P(LevelDelayLayoutTest, EveryVisibleControlLiesInsideThePageFrame)
{
    const std::vector<QWidget*> shown = VisibleChildren();
    ASSERT_FALSE(shown.empty());
    for (QWidget* w : shown)
        EXPECT_TRUE(kPageFrame.contains(w->geometry())) << Describe(w).toStdString();
}

// Compares each pair once, because b starts after a, so n controls give n(n-1)/2 checks, for
// example 28 for eight controls.
TEST_P(LevelDelayLayoutTest, NoTwoInteractiveControlsOverlap)
{
    std::vector<QWidget*> controls;
    for (QWidget* w : VisibleChildren())
        if (Interactive(w))
            controls.push_back(w);
    for (size_t a = 0; a < controls.size(); ++a)
        for (size_t b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE(controls[a]->geometry().intersects(controls[b]->geometry()))
                << Describe(controls[a]).toStdString() << " overlaps " << Describe(controls[b]).toStdString();
}

TEST_P(LevelDelayLayoutTest, EveryFaderThumbSitsWholeOnItsTrack)
{
    // Our fader channels draw the track down their middle.
    for (QWidget* w : VisibleChildren()) {
        auto* fader = qobject_cast<CBitmapSlider*>(w);
        if (!fader)
            continue;
        // Checks both ends of the range and the truncated middle.
        for (int pos : {0, fader->GetRangeMax() / 2, fader->GetRangeMax()}) {
            fader->SetPos(pos);
            const QRect thumb = fader->ThumbRect();
            // The thumb must lie wholly inside the fader, and its centre must be within 1 pixel of
            // the fader's horizontal centre.
            EXPECT_TRUE(fader->rect().contains(thumb)) << Describe(w).toStdString() << " at " << pos;
            EXPECT_LE(std::abs(thumb.center().x() - fader->rect().center().x()), 1) << Describe(w).toStdString();
        }
    }
}

// Role labels must not touch any other visible child, interactive or not. Offline cases stop after
// that check, since their labels are not scanned for ink.
TEST_P(LevelDelayLayoutTest, RoleLabelsOverlapNothingAndReadOnOneLineInOneSize)
{
    const LayoutCase& c = GetParam();
    std::vector<int> inkTops;
    for (int i = 0; i < c.outputs; ++i) {
        CBitButton& label = page->RoleLabel(i);
        for (QWidget* w : VisibleChildren()) {
            if (w != &label) {
                EXPECT_FALSE(label.geometry().intersects(w->geometry()))
                    << Describe(&label).toStdString() << " overlaps " << Describe(w).toStdString();
            }
        }
        if (c.data == Data::Offline)
            continue;
        // The label's text is the light ink on the dark plate.
        const QImage face = label.grab().toImage();
        // top starts past the last row and bottom before the first, so if no pixel is bright
        // enough bottom stays below top and the ASSERT reports a label without text.
        int top = face.height(), bottom = -1;
        // A 3-pixel margin on each side keeps the plate's edges out of the scan, and any pixel
        // with gray above 140 counts as ink.
        for (int y = 0; y < face.height(); ++y)
            for (int x = 3; x < face.width() - 3; ++x)
                if (qGray(face.pixel(x, y)) > 140) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, top) << "output " << i << " has no text";
        // Ink taller than half the label means the text wrapped; on a 24-pixel label, for example,
        // at most 12 rows may hold ink.
        EXPECT_LE(bottom - top + 1, face.height() / 2) << "output " << i << ": the name takes two lines";
        inkTops.push_back(top);
    }
    // One font and one line: every name starts at the same height, give or
    // take the overshoot of round letters and CJK glyphs.
    if (!inkTops.empty()) {
        // The spread of ink tops across outputs may be at most 1 pixel in English and 2 in
        // Chinese.
        const auto [lo, hi] = std::minmax_element(inkTops.begin(), inkTops.end());
        EXPECT_LE(*hi - *lo, c.chinese ? 2 : 1);
    }
}

// Offline cases only require the label of each present output. With roles, the fader, the polarity
// button and the picture's button for that role must also be visible.
TEST_P(LevelDelayLayoutTest, EachOutputShowsItsColumnAndEachRoleItsDelayPosition)
{
    const LayoutCase& c = GetParam();
    for (int i = 0; i < c.outputs; ++i) {
        EXPECT_TRUE(page->RoleLabel(i).isVisibleTo(page.get())) << "output " << i;
        if (c.data == Data::Offline)
            continue;
        EXPECT_TRUE(page->OutputFader(i).isVisibleTo(page.get())) << "output " << i;
        EXPECT_TRUE(page->PolarityButton(i).isVisibleTo(page.get())) << "output " << i;
        CBtnPng* role = page->AssignedRoleButton(i);
        ASSERT_NE(role, nullptr) << "output " << i;
        EXPECT_TRUE(role->isVisibleTo(page.get())) << "output " << i;
        // The picture's button and the column's label name the same role.
        const int code = c.data == Data::FrontRow ? kFrontRoles[i] : kRearRoles[i];
        const resources::ArtEntry* face = resources::FindArt(resources::ArtType::Png, int(role->CurrentImageId()));
        // Bitmap label ids are the role code plus 4200 in English or 4230 in Chinese, so role 7
        // gives 4207 or 4237. The two art entries are compared by their labels, not their ids.
        const resources::ArtEntry* label = resources::FindArt(resources::ArtType::Bitmap, (c.chinese ? 4230 : 4200) + code);
        ASSERT_TRUE(face && label) << "output " << i;
        EXPECT_STREQ(face->Label(), label->Label()) << "output " << i;
    }
    // Labels of outputs beyond the configured count must be hidden, for example outputs 6 and 7
    // when there are six outputs.
    for (int i = c.outputs; i < kMaxOutputs; ++i)
        EXPECT_FALSE(page->RoleLabel(i).isVisibleTo(page.get())) << "output " << i;
}

// Twelve cases: every combination of output count, language and data kind.
INSTANTIATE_TEST_SUITE_P(States, LevelDelayLayoutTest,
                         testing::Values(LayoutCase{8, false, Data::Offline}, LayoutCase{8, true, Data::Offline},
                                         LayoutCase{6, false, Data::Offline}, LayoutCase{6, true, Data::Offline},
                                         LayoutCase{8, false, Data::FrontRow}, LayoutCase{8, true, Data::FrontRow},
                                         LayoutCase{6, false, Data::FrontRow}, LayoutCase{6, true, Data::FrontRow},
                                         LayoutCase{8, false, Data::RearRow}, LayoutCase{8, true, Data::RearRow},
                                         LayoutCase{6, false, Data::RearRow}, LayoutCase{6, true, Data::RearRow}),
                         CaseName);

} // namespace
