// The input page against the simulated processor over loopback TCP: source
// and AUX layout choices go out as system item 2, band edits as row writes
// while online, and declined prompts send nothing.
#include <QApplication>
#include <QTest>

#include "e2e/SessionFixture.h"
#include "app/MessageBox.h"
#include "model/DataDefine.h"
#include "model/Music_InData.h"
#include "pages/PageHost.h"
#include "pages/input/InPutDlg.h"
#include "support/GuiTestHooks.h"
#include "support/MessageBoxAnswers.h"

namespace {

class SessionHost : public CPageHost {
public:
    explicit SessionHost(CLinkSession& session) : m_session(session) {}
    platform::MessageTarget* HostWindow() override { return &window; }
    CLinkSession& Link() override { return m_session; }
    CLinkGroupTable& Groups() override { return groups; }

    RecordingReceiver window;
    CLinkGroupTable groups;

private:
    CLinkSession& m_session;
};

class InputSourceSessionTest : public e2e::SessionFixture {
protected:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        SessionFixture::SetUp();
        g_nCurInput = 0;
        g_nAuxLayout = 0;
        SetModelMessageBox(&ShowMessageBox);
        host = std::make_unique<SessionHost>(*session);
        page = std::make_unique<CInPutDlg>();
        page->SetHost(host.get());
        ASSERT_TRUE(page->Create(nullptr));
        page->SetSourceRecords(data.get());
        page->RefreshFromRecord();
        page->show();
        QApplication::setActiveWindow(page.get());
        testing_gui::ProcessEvents();
    }
    void TearDown() override
    {
        page.reset();
        host.reset();
        SetModelMessageBox(nullptr);
        SessionFixture::TearDown();
        g_nCurInput = 1;
        g_nAuxLayout = 0;
    }

    // Lets the scheduler and the link send what the page queued.
    std::vector<devsim::Frame> Sent()
    {
        testing_gui::ProcessEvents();
        EXPECT_TRUE(PumpUntilSent());
        return Traffic(core);
    }
    static std::vector<devsim::Frame> Items(const std::vector<devsim::Frame>& frames, int item)
    {
        std::vector<devsim::Frame> out;
        for (const devsim::Frame& f : frames)
            if (f.type == 9 && f.channel == item)
                out.push_back(f);
        return out;
    }
    void TypeGain(int band, const QString& text)
    {
        CNumEdit& edit = page->GainEdit(band);
        QTest::mouseClick(&edit, Qt::LeftButton, {}, edit.rect().center());
        testing_gui::ProcessEvents();
        edit.selectAll();
        QTest::keyClicks(&edit, text);
        page->setFocus(Qt::OtherFocusReason);
        testing_gui::ProcessEvents();
    }

    std::unique_ptr<SessionHost> host;
    std::unique_ptr<CInPutDlg> page;
};

TEST_F(InputSourceSessionTest, SourceAndLayoutChoicesSendItemTwo)
{
    ConnectTcp();
    Sent();
    ClearDeviceLog();

    page->OnSourceButton(5);
    page->SetSecondSource(4); // AUX2 goes with AUX3 in the three-jack layout
    Sent();
    ClearDeviceLog();

    // The six-channel layout: AUX3 becomes AUX1 and AUX2 may no longer be second.
    QTest::mouseClick(&page->Button(CInPutDlg::IDC_AUX_LAYOUT + 2), Qt::LeftButton);
    std::vector<devsim::Frame> items = Items(Sent(), SYS_ITEM_INPUT);
    ASSERT_EQ(items.size(), 1u);
    ASSERT_GE(items[0].payload.size(), 5u);
    EXPECT_EQ(items[0].payload[0], 3);
    EXPECT_EQ(items[0].payload[1], 2);
    EXPECT_EQ(items[0].payload[4], 255);
    EXPECT_EQ(g_SourceMatrix.nCurSecond, 6);

    // The same source from its button sends nothing; from the panel it goes out again.
    ClearDeviceLog();
    QTest::mouseClick(&page->Button(CInPutDlg::IDC_SOURCE + 3), Qt::LeftButton);
    EXPECT_TRUE(Items(Sent(), SYS_ITEM_INPUT).empty());
    CBtnPng* sixChannel = page->ConnectorPanel().Connector(CInMode_Dlg::IDC_CONN_6CH);
    ASSERT_TRUE(sixChannel->isVisible());
    QTest::mouseClick(sixChannel, Qt::LeftButton, {}, sixChannel->rect().center());
    items = Items(Sent(), SYS_ITEM_INPUT);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].payload[0], 3);

    // With the source-mode flag set, the same source's button sends only the
    // cleared flag (item 5).
    g_SysLevel.modeFlag = 1;
    page->RefreshFromRecord();
    ClearDeviceLog();
    QTest::mouseClick(&page->Button(CInPutDlg::IDC_SOURCE + 3), Qt::LeftButton);
    const std::vector<devsim::Frame> sent = Sent();
    EXPECT_TRUE(Items(sent, SYS_ITEM_INPUT).empty());
    const std::vector<devsim::Frame> level = Items(sent, SYS_ITEM_LEVEL);
    ASSERT_EQ(level.size(), 1u);
    ASSERT_GE(level[0].payload.size(), 5u);
    EXPECT_EQ(level[0].payload[4], 0);
    EXPECT_EQ(g_SysLevel.modeFlag, 0);
}

TEST_F(InputSourceSessionTest, DeclinedPromptsAndFlatRestoreSendNothing)
{
    ConnectTcp();
    Sent();
    ClearDeviceLog();
    testing_gui::MessageBoxAnswers boxes;
    CMusic_InData& rec = *data->GetMusicData(g_nCurInput);
    const int mode = rec.GetEqMode();

    boxes.Answer(platform::IDNO);
    QTest::mouseClick(&page->Button(CInPutDlg::IDC_EQ_MODE), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_EQ(rec.GetEqMode(), mode);

    // Every band is flat: restoring all asks nothing.
    ASSERT_TRUE(page->Button(CInPutDlg::IDC_BYPASS_ALL).GetCheck());
    QTest::mouseClick(&page->Button(CInPutDlg::IDC_BYPASS_ALL), Qt::LeftButton);
    EXPECT_EQ(boxes.Count(), 1);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(InputSourceSessionTest, BandEditsGoOutAsRowWritesOnlyWhileOnline)
{
    ConnectTcp();
    Sent();
    ClearDeviceLog();
    auto bandRows = [](const std::vector<devsim::Frame>& frames, int band) {
        int n = 0;
        for (const devsim::Frame& f : frames)
            n += f.type == kBlockMusic && f.channel == g_nCurInput && f.row == band;
        return n;
    };

    TypeGain(2, QStringLiteral("4.5"));
    EXPECT_EQ(data->GetMusicData(g_nCurInput)->GetFilter(2)->GetGainCode(), 245);
    EXPECT_EQ(bandRows(Sent(), 2), 1);

    ClearDeviceLog();
    g_bOnline = 0; // a download in progress: nothing goes out from the records
    TypeGain(3, QStringLiteral("-2"));
    EXPECT_EQ(data->GetMusicData(g_nCurInput)->GetFilter(3)->GetGainCode(), 180);
    EXPECT_EQ(bandRows(Sent(), 3), 0);
}

} // namespace
