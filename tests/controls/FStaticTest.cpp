// The equaliser graph as the user sees and drags it: offscreen, simulated
// mouse, asserting on the records, the notifications the owner page gets and
// the pixels drawn.
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QPainterPath>
#include <QTest>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "controls/FStatic.h"
#include "model/FilterEdit.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/SpeakerRoles.h"
#include "platform/gui/Fonts.h"
#include "platform/UserMessages.h"
#include "support/GuiTestHooks.h"
#include "support/GuiWidgetProbe.h"
#include "support/RecordingReceiver.h"

namespace {

using testing_gui::ManualTimers;

constexpr int kWidth = 953; // plot 903 x 290 from (40, 10)
constexpr int kHeight = 320;
constexpr int kOutputCode = 768;

int XOf(double hz) { return 40 + FreqToLogStep(hz, kWidth - 50); }
int YOf(double dB) { return 10 + GainToStep(dB, kHeight - 30); }
QPoint Centre(const FilterRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }
QRect ToRect(const FilterRect& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

class FStaticTest : public ::testing::Test {
public:
    void SetUp() override
    {
        testing_gui::EnsureApp();
        g_bOnline = 0;
        g_nOutChannels = 8;
        g_bChinese = 0;
        InitData();
        data = std::make_unique<CKTV_Data>();
        g_bOnline = 1; // edits from here on are marked for sending
        for (int i = 0; i < kMaxOutputs; ++i)
            g_nLinkGroup[i] = g_bCurveOverlay[i] = 0;
        graph = std::make_unique<CFStatic>();
        graph->resize(kWidth, kHeight);
        graph->SetOwner(&owner);
        graph->SetLinkBitmap(709, 3990);
        graph->Attach(data.get(), CFStatic::kOutput);
        graph->ShowOutput(0);
        graph->SetMode(CFStatic::kOutput);
        graph->show();
        testing_gui::ProcessEvents();
    }
    void TearDown() override
    {
        graph.reset();
        g_bOnline = 0;
    }

    CKTV_OutData& Out(int i) { return *data->GetOutData(i); }
    CFilter& Band(int out, int i) { return *Out(out).GetFilter(i); }

    void Move(QPoint pt) { QTest::mouseMove(graph.get(), pt); }
    void Press(QPoint pt) { QTest::mousePress(graph.get(), Qt::LeftButton, {}, pt); }
    void Release(QPoint pt) { QTest::mouseRelease(graph.get(), Qt::LeftButton, {}, pt); }
    // Hover, press, move along the path, release where it ends.
    void Drag(QPoint from, const std::vector<QPoint>& path)
    {
        Move(from);
        Press(from);
        for (QPoint pt : path)
            Move(pt);
        Release(path.empty() ? from : path.back());
    }
    // One tick of the graph's notification timer; the messages it posted.
    std::vector<platform::Message> Tick()
    {
        owner.Clear();
        EXPECT_TRUE(timers.Fire(*graph, CFStatic::kNotifyTimer));
        return owner.Messages(WM_EQ_POINT_DRAGGED);
    }

    ManualTimers timers; // before the graph, which starts its timer on attach
    RecordingReceiver owner;
    std::unique_ptr<CKTV_Data> data;
    std::unique_ptr<CFStatic> graph;
};

struct Expected {
    int out, filter, freq, gainCode, bwCode; // -1: not checked
};

TEST_F(FStaticTest, DragsChangeTheirValuesAndTellTheOwner)
{
    struct Case {
        const char* name;
        std::function<void(FStaticTest&)> setup;
        std::function<QPoint(FStaticTest&)> start;
        std::vector<QPoint> path;
        Expected want;
        int index, code;
    };
    auto hpfLpf = [](FStaticTest& t) {
        t.Out(0).SetXoverFromRecord({100, CFilter::ButterW, 3, 5000, CFilter::ButterW, 3});
        t.graph->Redraw(-1);
    };
    auto bandMarker = [](int i) { return [i](FStaticTest& t) { return Centre(t.Band(0, i).m_rcMarker); }; };
    const Case cases[] = {
        {"band marker to 1 kHz, +6 dB", nullptr, bandMarker(4), {{XOf(700), YOf(3)}, {XOf(1000), YOf(6)}},
         {0, 4, LogStepToFreq(XOf(1000) - 40, 903), 260, -1}, 4, kOutputCode},
        {"band marker past the top left corner", nullptr, bandMarker(2), {{-300, -300}},
         {0, 2, 20, 320, -1}, 2, kOutputCode},
        {"band marker past the bottom right corner", nullptr, bandMarker(7), {{3000, 3000}},
         {0, 7, 20000, 80, -1}, 7, kOutputCode},
        {"right bandwidth handle to two octaves",
         [](FStaticTest& t) {
             t.Out(0).EditFilter(4)->SetGainCode(260);
             t.Move(Centre(t.Band(0, 4).m_rcMarker)); // the band becomes hot and shows its handles
         },
         [](FStaticTest& t) { return Centre(t.Band(0, 4).m_rcRightHandle); }, {{XOf(800), 60}, {XOf(1000), 60}},
         {0, 4, 500, 260, 195}, 4, kOutputCode},
        {"high-pass stops at the low-pass", hpfLpf,
         [](FStaticTest& t) { return Centre(t.Out(0).GetHPF()->m_rcMarker); }, {{XOf(1000), 250}, {XOf(15000), 250}},
         {0, 31, 5000, -1, -1}, 31, kOutputCode},
        {"low-pass stops at the high-pass", hpfLpf,
         [](FStaticTest& t) { return Centre(t.Out(0).GetLPF()->m_rcMarker); }, {{XOf(1000), 280}, {XOf(40), 280}},
         {0, 32, 100, -1, -1}, 32, kOutputCode},
        {"front high-pass keeps to 1 kHz and up",
         [hpfLpf](FStaticTest& t) {
             t.Out(0).EditFilter(31)->SetDragKind(11); // the range a tweeter's high-pass keeps
             hpfLpf(t);
         },
         [](FStaticTest& t) { return Centre(t.Out(0).GetHPF()->m_rcMarker); }, {{XOf(2000), 250}, {-400, 250}},
         {0, 31, 1000, -1, -1}, 31, kOutputCode},
        {"high-pass past the left edge turns flat",
         [](FStaticTest& t) {
             t.Out(2).SetXoverFromRecord({300, CFilter::ButterW, 3, 5000, CFilter::ButterW, 3});
             t.Out(2).EditFilter(31)->SetDragKind(9);
             t.graph->ShowOutput(2);
         },
         [](FStaticTest& t) { return Centre(t.Out(2).GetHPF()->m_rcMarker); }, {{XOf(100), 250}, {-400, 250}},
         {2, 31, 20, -1, -1}, 31, kOutputCode + 2},
        {"low-pass past the right edge turns flat", hpfLpf,
         [](FStaticTest& t) { return Centre(t.Out(0).GetLPF()->m_rcMarker); }, {{XOf(15000), 280}, {4000, 280}},
         {0, 32, 20000, -1, -1}, 32, kOutputCode},
        {"another output shown", [](FStaticTest& t) { t.graph->ShowOutput(2); },
         [](FStaticTest& t) { return Centre(t.Band(2, 0).m_rcMarker); }, {{XOf(50), YOf(-6)}},
         {2, 0, LogStepToFreq(XOf(50) - 40, 903), 140, -1}, 0, kOutputCode + 2},
        {"GEQ band keeps its frequency",
         [](FStaticTest& t) {
             t.Out(0).SetEqMode(1);
             t.graph->Redraw(-1);
         },
         bandMarker(5), {{XOf(3000), YOf(-9)}}, {0, 5, 1000, 110, -1}, 5, kOutputCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.setup)
            c.setup(*this);
        Drag(c.start(*this), c.path);
        const CFilter& f = Band(c.want.out, c.want.filter);
        EXPECT_EQ(f.GetFreq(), c.want.freq);
        if (c.want.gainCode >= 0) {
            EXPECT_EQ(f.GetGainCode(), c.want.gainCode);
        }
        if (c.want.bwCode >= 0) {
            EXPECT_NEAR(f.GetBwCode(), c.want.bwCode, 3);
        }
        EXPECT_EQ(f.IsDirty(), 1);
        // Every other output is untouched.
        for (int o = 0; o < 8; ++o)
            if (o != c.want.out) {
                EXPECT_EQ(Band(o, c.want.filter).IsDirty(), 0) << "output " << o;
            }
        const auto posted = Tick();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(int(posted[0].wParam), c.index);
        EXPECT_EQ(int(posted[0].lParam), c.code);
        TearDown();
    }
}

TEST_F(FStaticTest, DragNotifiesAtMostOncePerTickAndClickPostsUntilTheOwnerClears)
{
    const QPoint start = Centre(Band(0, 3).m_rcMarker);
    Move(start);
    Press(start);
    Move({start.x() + 40, start.y() - 20});
    Move({start.x() + 60, start.y() - 30});
    EXPECT_EQ(Tick().size(), 1u); // two steps, one notification
    EXPECT_EQ(Tick().size(), 0u); // nothing changed since, button still down
    Release({start.x() + 60, start.y() - 30});
    auto posted = Tick();
    ASSERT_EQ(posted.size(), 1u); // the release
    EXPECT_EQ(int(posted[0].wParam), 3);
    EXPECT_EQ(Tick().size(), 1u); // the owner has not cleared the flag yet
    graph->m_bClickEnded = 0;
    EXPECT_EQ(Tick().size(), 0u);

    // A click on empty plot reports the band last hot.
    QTest::mouseClick(graph.get(), Qt::LeftButton, {}, {XOf(8000), YOf(-11)});
    posted = Tick();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(int(posted[0].wParam), 3);

    // The wheel edits nothing; losing the focus tells the owner.
    const int freq = Band(0, 3).GetFreq(), gain = Band(0, 3).GetGainCode();
    QWheelEvent wheel(QPointF(start), graph->mapToGlobal(QPointF(start)), {}, {0, 120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(graph.get(), &wheel);
    EXPECT_EQ(Band(0, 3).GetFreq(), freq);
    EXPECT_EQ(Band(0, 3).GetGainCode(), gain);
    owner.Clear();
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(graph.get(), &out);
    EXPECT_EQ(owner.Count(WM_EQ_GRAPH_RELEASED), 1);
}

TEST_F(FStaticTest, ShowingAChannelMidDragEndsTheDragAndTheNoticeNamesTheDraggedOutput)
{
    // The page shows the output afresh while the button is held on band 2.
    const QPoint start = Centre(Band(0, 1).m_rcMarker);
    Move(start);
    Press(start);
    Move({start.x() + 30, start.y() - 20});
    graph->ShowOutput(0);
    Release({start.x() + 30, start.y() - 20});
    auto posted = Tick();
    ASSERT_EQ(posted.size(), 1u); // the step before the refresh still reaches the page
    EXPECT_EQ(int(posted[0].wParam), 1);
    graph->m_bClickEnded = 0;
    const int freq = Band(0, 1).GetFreq(), gain = Band(0, 1).GetGainCode();
    Out(0).SetAllDirty(0);
    // Hovering with no button pressed moves nothing and marks nothing for sending.
    const QPoint now = Centre(Band(0, 1).m_rcMarker);
    for (QPoint pt : {now, QPoint(now.x() + 3, now.y() + 2), QPoint(XOf(3000), YOf(8)), QPoint(XOf(5000), YOf(-8))})
        Move(pt);
    EXPECT_EQ(Band(0, 1).GetFreq(), freq);
    EXPECT_EQ(Band(0, 1).GetGainCode(), gain);
    EXPECT_EQ(Band(0, 1).IsDirty(), 0);
    EXPECT_TRUE(Tick().empty());

    // A drag of output 1 released just before output 3 is shown: the notices
    // name output 1.
    Drag(Centre(Band(0, 4).m_rcMarker), {{XOf(2000), YOf(5)}});
    graph->ShowOutput(2);
    posted = Tick();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(int(posted[0].wParam), 4);
    EXPECT_EQ(int(posted[0].lParam), kOutputCode);
    posted = Tick(); // the release, until the owner clears it
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(int(posted[0].lParam), kOutputCode);

    // A drag of another band before the tick sends the first band's notice at once.
    graph->m_bClickEnded = 0;
    graph->ShowOutput(0);
    Drag(Centre(Band(0, 5).m_rcMarker), {{XOf(3000), YOf(-5)}});
    owner.Clear();
    Drag(Centre(Band(0, 6).m_rcMarker), {{XOf(6000), YOf(5)}});
    posted = owner.Messages(WM_EQ_POINT_DRAGGED);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(int(posted[0].wParam), 5);
    posted = Tick();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(int(posted[0].wParam), 6);
}

// A drag whose button-up went elsewhere (a grab or a message box took it),
// or whose window lost the focus to another one, ends there: hovering
// afterwards moves nothing and marks nothing for sending.
TEST_F(FStaticTest, DragEndsWhenTheButtonUpIsLost)
{
    const auto releaseElsewhere = [] {
        QWidget elsewhere;
        QTest::mouseRelease(&elsewhere, Qt::LeftButton, {}, {1, 1});
    };
    const struct {
        const char* name;
        int band;
        bool handle; // the right bandwidth handle instead of the marker
        bool focusLost;
    } cases[] = {
        {"band marker, button-up taken by another widget", 4, false, false},
        {"bandwidth handle, button-up taken by another widget", 4, true, false},
        {"high-pass marker, button-up taken by another widget", 31, false, false},
        {"band marker, another window takes the focus", 6, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Out(0).SetXoverFromRecord({100, CFilter::ButterW, 3, 5000, CFilter::ButterW, 3});
        Out(0).EditFilter(4)->SetGainCode(260);
        graph->Redraw(-1);
        CFilter& band = c.band < 31 ? Band(0, c.band) : *Out(0).GetHPF();
        Move(Centre(band.m_rcMarker)); // hot, with its handles shown
        const QPoint start = Centre(c.handle ? band.m_rcRightHandle : band.m_rcMarker);
        Move(start);
        Press(start);
        Move({XOf(2000), YOf(4)});
        const int freq = band.GetFreq(), gain = band.GetGainCode(), bw = band.GetBwCode();
        ASSERT_TRUE(band.IsDirty());
        Tick();
        if (c.focusLost) {
            QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(graph.get(), &out);
            Move({XOf(8000), YOf(-4)}); // the button is still down
        }
        releaseElsewhere();
        // Clearing steps a far-moved frequency towards its value first.
        for (int i = 0; i < 20 && band.IsDirty(); ++i)
            Out(0).SetAllDirty(0);
        ASSERT_EQ(band.IsDirty(), 0);
        for (QPoint pt : {QPoint(XOf(300), YOf(-6)), QPoint(XOf(12000), YOf(8)), start})
            testing_gui::MoveMouse(graph.get(), pt);
        EXPECT_EQ(band.GetFreq(), freq);
        EXPECT_EQ(band.GetGainCode(), gain);
        EXPECT_EQ(band.GetBwCode(), bw);
        EXPECT_EQ(band.IsDirty(), 0);
        EXPECT_TRUE(Tick().empty());
        TearDown();
    }
}

// After a drag and its release the pointer stays on the marker; a second
// press there starts a new drag, for a crossover marker as for a band marker.
TEST_F(FStaticTest, SecondPressOnTheSameMarkerDragsAgain)
{
    Out(0).SetXoverFromRecord({100, CFilter::ButterW, 3, 10000, CFilter::ButterW, 3});
    graph->Redraw(-1);
    for (int index : {4, 31, 32}) {
        SCOPED_TRACE(index);
        const CFilter& band = index < 31 ? Band(0, index) : *(index == 31 ? Out(0).GetHPF() : Out(0).GetLPF());
        const int x0 = Centre(band.m_rcMarker).x();
        Drag(Centre(band.m_rcMarker), {{x0 + 40, Centre(band.m_rcMarker).y()}});
        const int first = band.GetFreq();
        // Still on the marker, moved by a pixel: the sizing cursor shows.
        const QPoint again = Centre(band.m_rcMarker) + QPoint(1, 0);
        Move(again);
        EXPECT_NE(graph->cursor().shape(), Qt::ArrowCursor);
        Drag(again, {{again.x() + 40, again.y()}});
        EXPECT_GT(band.GetFreq(), first);
    }
}

// The page highlights a crossover after a choice in its drop lists; the
// first move over the graph may already land on another band's marker, and a
// press there drags that band.
TEST_F(FStaticTest, FirstMoveAfterACrossoverHighlightLandsOnTheBandUnderIt)
{
    Out(0).SetXoverFromRecord({100, CFilter::ButterW, 3, 5000, CFilter::ButterW, 3});
    for (int xover : {CFStatic::kHpfIndex, CFStatic::kLpfIndex}) {
        SCOPED_TRACE(xover);
        graph->Redraw(xover);
        ASSERT_EQ(graph->GetHotIndex(), xover);
        CFilter& band = Band(0, 5);
        const int freq = band.GetFreq();
        const QPoint at = Centre(band.m_rcMarker);
        Move(at);
        EXPECT_EQ(graph->GetHotBand(), &band);
        EXPECT_EQ(graph->cursor().shape(), Qt::SizeAllCursor);
        Press(at);
        Move(at + QPoint(40, -20));
        Release(at + QPoint(40, -20));
        EXPECT_GT(band.GetFreq(), freq);
        const auto posted = Tick();
        ASSERT_FALSE(posted.empty());
        EXPECT_EQ(int(posted[0].wParam), 5);
        graph->m_bClickEnded = 0;
    }
}

TEST_F(FStaticTest, HoverHighlightsAndPicksTheCursor)
{
    // A peaking band stays hot after the pointer leaves; a crossover does not.
    Move(Centre(Band(0, 1).m_rcMarker));
    EXPECT_EQ(graph->GetHotBand(), &Band(0, 1));
    EXPECT_EQ(graph->cursor().shape(), Qt::SizeAllCursor);
    Move({XOf(5000), YOf(11)});
    EXPECT_EQ(graph->GetHotBand(), &Band(0, 1));
    EXPECT_EQ(graph->cursor().shape(), Qt::ArrowCursor);

    Out(0).SetXoverFromRecord({200, CFilter::ButterW, 3, 20000, CFilter::ButterW, 3});
    graph->Redraw(-1);
    Move(Centre(Out(0).GetHPF()->m_rcMarker));
    EXPECT_EQ(graph->GetHotIndex(), 31);
    EXPECT_EQ(graph->cursor().shape(), Qt::SizeHorCursor);
    Move({XOf(5000), YOf(11)});
    EXPECT_EQ(graph->GetHotBand(), nullptr);

    Out(0).SetEqMode(1);
    graph->Redraw(-1);
    Move(Centre(Band(0, 6).m_rcMarker));
    EXPECT_EQ(graph->cursor().shape(), Qt::SizeVerCursor);
}

TEST_F(FStaticTest, MusicInputPicksBandsOneToTenAndReportsTheInputIndex)
{
    graph->Attach(data.get(), CFStatic::kMusic);
    graph->ShowMusicInput(2);
    graph->SetMode(CFStatic::kMusic);
    CMusic_InData& music = *data->GetMusicData(2);
    Move(Centre(music.GetFilter(12)->m_rcMarker)); // band 13 is numbered but not pickable
    EXPECT_EQ(graph->GetHotBand(), nullptr);
    const QPoint start = Centre(music.GetFilter(1)->m_rcMarker);
    Drag(start, {{start.x(), YOf(4)}});
    EXPECT_EQ(music.GetFilter(1)->GetGainCode(), 240);
    const auto posted = Tick();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(int(posted[0].wParam), 1);
    EXPECT_EQ(int(posted[0].lParam), 2);
}

// Pixels of the rendered graph.
class FStaticPixelTest : public FStaticTest {
public:
    static bool IsCurveGreen(QRgb c) { return qGreen(c) > 60 && qRed(c) < qGreen(c) / 2 && qBlue(c) < qGreen(c) / 2; }
    // True when the shown curve passes within a pixel of (x, y).
    static bool CurveNear(const QImage& img, int x, double y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            if (IsCurveGreen(img.pixel(x, int(std::lround(y)) + dy)))
                return true;
        return false;
    }
    static int CountRed(const QImage& img, const FilterRect& r)
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += qRed(img.pixel(x, y)) > 180 && qGreen(img.pixel(x, y)) < 80;
        return n;
    }
};

TEST_F(FStaticPixelTest, CurvePassesThroughKnownPoints)
{
    // +6 dB peaking band at 1 kHz: the curve peaks at +6 dB there.
    FilterEdit band = Out(0).EditFilter(4);
    band->SetFreq(1000, true);
    band->SetBwCode(95);
    band->SetGainCode(260);
    band = FilterEdit(nullptr);
    graph->Redraw(-1);
    QImage img = graph->RenderImage();
    // Beside the marker's number, which sits on the peak itself.
    const int peakX = XOf(g_dFreqTable[FreqToIndex(1000)]) + 7;
    EXPECT_TRUE(CurveNear(img, peakX, 10 + 290 / 24.0 * 6));
    for (int y = 11; y < 10 + 290 / 24.0 * 6 - 2; ++y)
        EXPECT_FALSE(IsCurveGreen(img.pixel(peakX, y))) << "above the peak at y " << y;
    EXPECT_TRUE(CurveNear(img, XOf(20), 10 + 145)); // flat far away

    // A 12 dB/Oct Butterworth high-pass at 1 kHz is 3 dB down at its corner.
    Out(0).EditFilter(4)->SetGainCode(200);
    Out(0).SetXoverFromRecord({1000, CFilter::ButterW, 1, 20000, CFilter::ButterW, 1});
    graph->Redraw(-1);
    img = graph->RenderImage();
    EXPECT_TRUE(CurveNear(img, XOf(g_dFreqTable[FreqToIndex(1000)]), 10 + 290 / 24.0 * 15));
    EXPECT_TRUE(CurveNear(img, XOf(10000), 10 + 145));
}

TEST_F(FStaticPixelTest, SelectionLinkIconAndOverlays)
{
    // Redraw with band 3 highlights band 4 and it stays hot after a plain redraw.
    graph->Redraw(3);
    QImage img = graph->RenderImage();
    EXPECT_GT(CountRed(img, Band(0, 3).m_rcMarker), 3);
    EXPECT_EQ(CountRed(img, Band(0, 4).m_rcMarker), 0);
    EXPECT_GT(CountRed(img, Band(0, 3).m_rcLabel), 10); // "250Hz 1.137Q 0.0dB"
    graph->Redraw(-1);
    img = graph->RenderImage();
    EXPECT_GT(CountRed(img, Band(0, 3).m_rcMarker), 3);

    // The link icon only when another present output shares a nonzero group.
    auto iconPixels = [&] {
        const QImage shot = graph->RenderImage();
        int n = 0;
        for (int y = 15; y < 28; ++y)
            for (int x = 50; x < 76; ++x)
                n += shot.pixel(x, y) != shot.pixel(30, 300); // anything but the background
        return n;
    };
    EXPECT_EQ(iconPixels(), 0);
    g_nLinkGroup[0] = g_nLinkGroup[5] = 2;
    graph->Redraw(-1);
    EXPECT_GT(iconPixels(), 20);
    g_nOutChannels = 6; // output 6 of a six-output device does not count
    g_nLinkGroup[5] = 0;
    g_nLinkGroup[6] = 2;
    graph->Redraw(-1);
    EXPECT_EQ(iconPixels(), 0);
    g_nOutChannels = 8;

    // An overlaid output draws its curve in grey; the shown one is never overlaid.
    Out(1).EditFilter(4)->SetGainCode(290); // +9 dB at 500 Hz
    const int x = XOf(g_dFreqTable[FreqToIndex(500)]) + 7; // beside the 500 Hz grid line
    auto greyNearTop = [&] {
        const QImage shot = graph->RenderImage();
        for (int y = 11; y < 60; ++y) {
            const QRgb c = shot.pixel(x, y);
            // The overlay grey (100) over black, never the grid's 138.
            if (qRed(c) > 60 && qAbs(qRed(c) - qGreen(c)) < 8 && qAbs(qRed(c) - qBlue(c)) < 8 && qRed(c) < 125)
                return true;
        }
        return false;
    };
    graph->Redraw(-1);
    EXPECT_FALSE(greyNearTop());
    g_bCurveOverlay[1] = 1;
    graph->Redraw(-1);
    EXPECT_TRUE(greyNearTop());
}

TEST_F(FStaticPixelTest, AllBypassBannerIsCentredOnHalfThePlotWidthWithItsTopAtAThirdOfItsHeight)
{
    // The banner's grey fill, away from the marker numbers along 0 dB.
    auto bannerRect = [&] {
        const QImage shot = graph->RenderImage();
        QRect found;
        const QRect plot = graph->PlotRect();
        for (int y = plot.top(); y <= plot.bottom(); ++y)
            for (int x = plot.left(); x <= plot.right(); ++x) {
                const QRgb c = shot.pixel(x, y);
                if (qAbs(qRed(c) - 155) > 4 || qAbs(qGreen(c) - 155) > 4 || qAbs(qBlue(c) - 155) > 4)
                    continue;
                bool onMarker = false;
                for (int i = 0; i < Out(0).GetEQ().GetSize() && !onMarker; ++i)
                    onMarker = ToRect(Out(0).GetEQ().GetAt(i)->m_rcMarker).adjusted(-2, -2, 2, 2).contains(x, y);
                if (!onMarker)
                    found |= QRect(x, y, 1, 1);
            }
        return found;
    };
    // In the window's coordinates: x = 903 / 2 and y = 290 / 3, as the curves are drawn.
    const int centreX = 903 / 2, top = 290 / 3;
    graph->Redraw(-1);
    const QRect english = bannerRect();
    QFont font(platform::ResolveFontFamily(QStringLiteral("Arial")));
    font.setPixelSize(48);
    const QFontMetricsF fm(font);
    const QString text = QStringLiteral("All Bypass");
    QPainterPath path;
    path.addText(QPointF(centreX - fm.horizontalAdvance(text) / 2, top + fm.ascent()), font, text);
    const QRect expected = path.boundingRect().toAlignedRect();
    EXPECT_NEAR(english.left(), expected.left(), 2);
    EXPECT_NEAR(english.right(), expected.right(), 2);
    EXPECT_NEAR(english.top(), expected.top(), 2);
    EXPECT_NEAR(english.bottom(), expected.bottom(), 2);

    g_bChinese = 1;
    graph->Redraw(-1);
    const QRect chinese = bannerRect();
    ASSERT_FALSE(chinese.isEmpty());
    EXPECT_NEAR(chinese.center().x(), centreX, 3);
    EXPECT_GE(chinese.top(), top);
    EXPECT_LT(chinese.top(), top + 12);
    EXPECT_LT(chinese.width(), english.width());

    // One band on: no banner.
    g_bChinese = 0;
    Out(0).EditFilter(2)->SetGainCode(230);
    graph->Redraw(-1);
    EXPECT_TRUE(bannerRect().isEmpty());
}

} // namespace
