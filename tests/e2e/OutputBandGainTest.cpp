// A band gain the record holds but the output page's spin and fader cannot
// show (beyond +-12 dB, from the device or a file) is shown clamped without a
// prompt, and a click on its fader that does not move it writes nothing.
#include <QTest>

#include "MainWindowFixture.h"
#include "controls/BitmapSlider.h"
#include "model/Filter.h"
#include "model/KTVEQ.h"
#include "pages/output/OutputDlg.h"

namespace {

using OutputBandGainTest = e2e::MainWindowFixture;

TEST_F(OutputBandGainTest, GainBeyondTheSpinIsShownClampedAndAnUnmovedFaderClickKeepsIt)
{
    constexpr int kBand = 2;
    constexpr int kPlus15dB = 350; // gain code: 0.1 dB from -20 dB
    std::vector<uint8_t> row = core.ImageBytes(0, kOutBlockOffset + kBand * kRowSize, kRowSize);
    EqBand band = EqBand::FromRow(row.data());
    band.wGain = uint16_t(kPlus15dB + 400);
    band.ToRow(row.data());
    core.SetImageBytes(0, kOutBlockOffset + kBand * kRowSize, row);

    Connect();
    COutputDlg* page = view->OutputPage();
    ASSERT_TRUE(page->isVisible());
    CFilter* f = app->Document()->m_data.GetOutData(0)->GetFilter(kBand);
    ASSERT_EQ(f->GetGainCode(), kPlus15dB);
    EXPECT_EQ(boxes.Count(), 0); // no "File Data Error!"
    EXPECT_EQ(page->m_editGain[kBand].text(), "12.0");
    EXPECT_EQ(page->m_fader[kBand].GetPos(), COutputDlg::kGainMax);

    // Another refresh of the page: still no prompt, the record untouched.
    view->RefreshAllControls();
    testing_gui::ProcessEvents();
    EXPECT_EQ(boxes.Count(), 0);

    ClearDeviceLog();
    CBitmapSlider& fader = page->m_fader[kBand];
    const QPoint thumb(fader.width() / 2, fader.PixelOf(fader.GetRawPos()));
    QTest::mousePress(&fader, Qt::LeftButton, {}, thumb);
    QTest::mouseRelease(&fader, Qt::LeftButton, {}, thumb);
    ASSERT_TRUE(OutputWritesSettled());
    EXPECT_EQ(f->GetGainCode(), kPlus15dB);
    EXPECT_FALSE(DeviceGot(0xA1, 4, 0, kBand));
    EXPECT_EQ(boxes.Count(), 0);

    // A real move writes the value moved to.
    QTest::keyClick(&fader, Qt::Key_Down);
    testing_gui::ProcessEvents();
    EXPECT_EQ(f->GetGainCode(), fader.GetPos());
    EXPECT_LT(f->GetGainCode(), COutputDlg::kGainMax);
}

} // namespace
