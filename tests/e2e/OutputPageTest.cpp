// The output page against the simulated processor over loopback TCP: what a
// graph drag, a crossover edit, a mode change and the all-bypass switch send,
// and that edits made offline are never sent.
#include "SessionFixture.h"

#include <QApplication>
#include <QTest>
#include <deque>

#include "model/DataDefine.h"
#include "model/SpeakerRoles.h"
#include "pages/OutputPageHost.h"
#include "pages/output/OutputDlg.h"
#include "platform/MessageBoxTypes.h"
#include "support/GuiTestHooks.h"

using namespace platform;

namespace {

std::deque<int> g_answers;
int g_boxes = 0;
int AnswerBox(const QString&, unsigned, int)
{
    ++g_boxes;
    if (g_answers.empty())
        return IDNO;
    const int a = g_answers.front();
    g_answers.pop_front();
    return a;
}

class OutputPageTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        SessionFixture::SetUp();
        g_answers.clear();
        g_boxes = 0;
        SetModelMessageBox(&AnswerBox);
        for (int i = 0; i < kMaxOutputs; ++i) {
            g_nLinkGroup[i] = 0;
            g_bCurveOverlay[i] = 0;
        }
        g_nCurOutput = 0;
        g_bDataLocked = 0;
        host = std::make_unique<testing_pages::OutputPageHost>(*session);
    }
    void TearDown() override
    {
        page.reset();
        host.reset();
        SetModelMessageBox(nullptr);
        {
            // The transfer thread may still be building frames.
            std::lock_guard lock(g_csSend);
            for (int i = 0; i < kMaxOutputs; ++i)
                g_nLinkGroup[i] = 0;
        }
        SessionFixture::TearDown();
    }
    void Connect()
    {
        ConnectTcp();
    }
    // Lets the connection sequence finish and opens the page as the view does
    // (the sequence loads the link groups from the device: set them after it).
    void OpenConnected()
    {
        // The view takes the roles the device reported and lays the map out.
        for (int o = 0; o < g_nOutChannels; ++o)
            SetOutputRole(o, g_byOutputMap[o] < kRoleCount ? g_byOutputMap[o] : 0);
        Open();
        Settle();
        ClearDeviceLog();
    }
    void Open()
    {
        page = std::make_unique<COutputDlg>(host.get());
        page->Create(nullptr);
        page->AttachGraph(data.get());
        page->m_pData = data.get();
        page->RelayoutRoleMap();
        page->RefreshFromChannel();
        page->show();
        QApplication::setActiveWindow(page.get());
    }
    // Runs the window's events and the link's messages until everything
    // edited so far has reached the device (see PollMark); a second round
    // takes what the events handled meanwhile left to send. Offline only the
    // events run.
    void Settle()
    {
        for (int round = 0; round < 2; ++round) {
            testing_gui::ProcessEvents();
            if (!session->IsConnected())
                return;
            const linktest::PollMark mark(core);
            ASSERT_TRUE(PumpUntil([&] {
                testing_gui::ProcessEvents();
                return mark.Passed();
            }));
        }
    }
    std::vector<devsim::Frame> OutFrames(int channel, int row = -1)
    {
        std::vector<devsim::Frame> out;
        for (const devsim::Frame& f : Traffic(core))
            if (f.type == kBlockOut && f.channel == channel && (row < 0 || f.row == row))
                out.push_back(f);
        return out;
    }
    void Type(CNumEdit& edit, const QString& text)
    {
        edit.setFocus();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        QTest::keyClick(&edit, Qt::Key_Tab);
        // A click on the page's background ends the entry wherever Tab left the focus.
        QTest::mouseClick(page.get(), Qt::LeftButton, {}, QPoint(4, 664));
        Settle();
    }

    std::unique_ptr<testing_pages::OutputPageHost> host;
    std::unique_ptr<COutputDlg> page;
};

TEST_F(OutputPageTest, GraphDragOnALinkedOutputWritesTheBandForTheWholeGroup)
{
    Connect();
    g_nLinkGroup[2] = g_nLinkGroup[3] = 1;
    g_nCurOutput = 2;
    OpenConnected();
    CFStatic& graph = page->m_graph;
    const FilterRect& r = data->GetOutData(2)->GetFilter(1)->m_rcMarker;
    const QPoint from((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const QRect plot = graph.PlotRect();
    const QPoint to(plot.left() + FreqToLogStep(1000, plot.width()), plot.top() + GainToStep(6, plot.height()));
    QTest::mouseMove(&graph, from);
    QTest::mousePress(&graph, Qt::LeftButton, {}, from);
    QTest::mouseMove(&graph, to);
    QTest::mouseRelease(&graph, Qt::LeftButton, {}, to);
    // The graph tells the page on its timer; the page then copies the band
    // to the group and ends the click.
    ASSERT_TRUE(PumpUntil([&] {
        testing_gui::ProcessEvents();
        return graph.m_bClickEnded == 0;
    }));
    Settle();

    const CFilter& band = *data->GetOutData(2)->GetFilter(1);
    EXPECT_NEAR(band.GetFreq(), 1000, 150);
    EXPECT_NEAR(band.GetGainCode(), 260, 8);
    EXPECT_EQ(data->GetOutData(3)->GetFilter(1)->GetGainCode(), band.GetGainCode());
    EXPECT_EQ(page->m_spinGain[1].GetPos(), band.GetGainCode());
    EXPECT_EQ(QApplication::focusWidget(), &page->m_editGain[1]); // the release hands the band's gain the focus
    EXPECT_EQ(graph.m_bClickEnded, 0);
    for (int channel : {2, 3}) {
        const auto frames = OutFrames(channel, 1);
        ASSERT_FALSE(frames.empty()) << "output " << channel;
        EXPECT_NE(frames.back().link, 0) << "output " << channel;
    }
    EXPECT_TRUE(OutFrames(1, 1).empty());
}

TEST_F(OutputPageTest, TweeterRoleFromTheDeviceRaisesTheHighPass)
{
    core.Modify([](devsim::DeviceState& s) { s.m_outputMap[0] = kRoleFLTweeter; });
    Connect();
    OpenConnected();
    ASSERT_EQ(OutputRole(0), kRoleFLTweeter);
    Type(page->m_editHpf, "500");
    Settle();
    EXPECT_EQ(data->GetOutData(0)->GetHPF()->GetFreq(), 1000);
    EXPECT_FALSE(OutFrames(0, kOutRowXover).empty());
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + kOutRowXover * 8, 8),
              Bytes(g_CurrentImage.out[0].bytes + kOutRowXover * 8, 8));
    // A low-pass below the high-pass is raised to it.
    Type(page->m_editLpf, "800");
    EXPECT_EQ(data->GetOutData(0)->GetLPF()->GetFreq(), 1000);
    // "6dB/Oct" leaves the type list disabled, showing "NULL".
    page->m_cbHpfSlope.SetCurSel(0);
    page->SendMessage(WM_COMBO_ITEM_CHOSEN, COutputDlg::ID_HPF_SLOPE, 0);
    EXPECT_EQ(page->m_cbHpfType.ShownText(), QStringLiteral("NULL"));
}

TEST_F(OutputPageTest, ModeChangeAsksFirstAndResetsTheGroup)
{
    Connect();
    g_nLinkGroup[0] = g_nLinkGroup[1] = 1;
    OpenConnected();
    for (int channel : {0, 1})
        if (FilterEdit band = data->GetOutData(channel)->EditFilter(4))
            band->SetGainCode(240);
    Settle();
    ClearDeviceLog();
    QTest::mouseClick(&page->m_btnEqMode, Qt::LeftButton);
    Settle();
    EXPECT_EQ(g_boxes, 1);
    EXPECT_TRUE(OutFrames(0).empty());
    EXPECT_TRUE(OutFrames(1).empty());
    EXPECT_EQ(data->GetOutData(0)->GetEqMode(), 0);

    g_answers = {IDYES};
    QTest::mouseClick(&page->m_btnEqMode, Qt::LeftButton);
    Settle();
    EXPECT_EQ(data->GetOutData(0)->GetEqMode(), 1);
    // Each output of the group is uploaded whole with flat bands.
    for (int channel : {0, 1}) {
        bool block = false;
        for (const devsim::Frame& f : OutFrames(channel))
            block |= f.payload.size() == kOutBlockSize;
        EXPECT_TRUE(block) << "output " << channel;
        EXPECT_EQ(data->GetOutData(channel)->GetFilter(4)->GetGainCode(), 200);
        EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + channel * kOutBlockSize, kOutBlockSize),
                  Bytes(g_CurrentImage.out[channel].bytes, kOutBlockSize));
    }
    EXPECT_FALSE(OutFrames(0).empty());
    EXPECT_FALSE(OutFrames(1).empty());
    EXPECT_TRUE(OutFrames(2).empty());
}

TEST_F(OutputPageTest, AllBypassUploadsTheOutputAndItsLinkedOutputs)
{
    Connect();
    g_nLinkGroup[0] = g_nLinkGroup[4] = 2;
    OpenConnected();
    Type(page->m_editGain[3], "4");
    Settle();
    ClearDeviceLog();
    g_answers = {IDYES};
    QTest::mouseClick(&page->m_btnAllBypass, Qt::LeftButton);
    Settle();
    EXPECT_FALSE(OutFrames(0).empty());
    EXPECT_FALSE(OutFrames(4).empty());
    EXPECT_TRUE(OutFrames(1).empty());
    EXPECT_EQ(core.ImageBytes(0, kOutBlockOffset + 4 * kOutBlockSize, kOutBlockSize),
              Bytes(g_CurrentImage.out[4].bytes, kOutBlockSize));

    // No to the restore prompt changes nothing.
    ClearDeviceLog();
    QTest::mouseClick(&page->m_btnAllBypass, Qt::LeftButton);
    Settle();
    EXPECT_EQ(page->m_btnAllBypass.GetCheck(), 1);
    EXPECT_TRUE(OutFrames(0).empty());
}

TEST_F(OutputPageTest, OfflineEditsAreNeverSent)
{
    Open();
    Type(page->m_editGain[2], "5");
    Type(page->m_editHpf, "300");
    QTest::mouseClick(&page->m_btnPolarity, Qt::LeftButton);
    EXPECT_EQ(data->GetOutData(0)->GetFilter(2)->GetGainCode(), 250);
    EXPECT_EQ(data->GetOutData(0)->GetFilter(2)->IsDirty(), 0);
    EXPECT_EQ(data->GetOutData(0)->GetBasicDirty(), 0);
    EXPECT_TRUE(Traffic(core).empty());
}

} // namespace
