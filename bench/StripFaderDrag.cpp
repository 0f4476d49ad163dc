// A strip fader dragged while its output is linked with three others: from
// the mouse move over the fader to the frames the scheduler builds for the
// device (the fader's 50 ms move timer is fired by hand each time).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QMouseEvent>

#include "link/LinkSession.h"
#include "model/FrameBuilders.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/gui/GuiSetup.h"

namespace {

// Stands in for the host window: every posted message is accepted and every sent one answers 0, so
// whatever the strip sends its host ends here.
class DropTarget : public platform::MessageTarget {
public:
    bool PostMessage(const platform::Message&) override { return true; }
    using platform::MessageTarget::PostMessage;
    platform::LRESULT SendMessage(uint32_t, platform::WPARAM, platform::LPARAM) override { return 0; }
};

// Gives the strip its own link session and group table, with the dummy window as its host window.
class BenchHost : public CPageHost {
public:
    platform::MessageTarget* HostWindow() override { return &view; }
    CLinkSession& Link() override { return link; }
    CLinkGroupTable& Groups() override { return groups; }
    DropTarget view;
    CLinkSession link;
    CLinkGroupTable groups;
};

// Timers run only when the benchmark fires them.
class NoTimers : public platform::TimerDriver {
public:
    void Start(platform::Wnd&, platform::UINT, platform::UINT) override {}
    void Stop(platform::Wnd&, platform::UINT) override {}
    void Forget(platform::Wnd&) override {}
};

// A frame counts as the status poll only if its length and every byte match a poll frame, which is
// built once on first call and kept.
bool IsPoll(const CSendData& frame)
{
    static const auto poll = BuildParamFrame(kBlockStatusPoll, 0, 0);
    return frame.GetLen() == poll->GetLen() && std::memcmp(frame.GetData(), poll->GetData(), size_t(poll->GetLen())) == 0;
}

// The QApplication is made once per process and kept, so repeated runs share it; setenv with
// overwrite 0 keeps a platform the caller already chose and falls back to offscreen.
QApplication& App()
{
    static int argc = 1;
    static char arg0[] = "bench";
    static char* argv[] = {arg0, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    platform::PrepareGuiEnvironment();
    static QApplication* app = new QApplication(argc, argv);
    platform::InstallGuiDefaults();
    return *app;
}

void BM_LinkedStripFaderDrag(benchmark::State& state)
{
    App();
    NoTimers timers;
    // With NoTimers installed the fader's move timer never fires on its own, so each iteration
    // fires it once; the driver is reset to null at the end.
    platform::SetTimerDriverForTesting(&timers);
    InitData();
    g_nOutChannels = 8;
    // Outputs 0 to 3 are put in link group 1 and the rest in none, before CKTV_Data is built from
    // this image, so the data loads a four-output group.
    for (auto& block : g_CurrentImage.out)
        block.bytes[kOutLinkGroupByte] = 0;
    for (int i = 0; i < 4; ++i)
        g_CurrentImage.out[i].bytes[kOutLinkGroupByte] = 1;
    g_bOnline = 0; // the records load clean: only the drag marks rows
    auto data = std::make_unique<CKTV_Data>(); // loads the four-output group
    // The drag itself runs with the program online.
    g_bOnline = 1;
    BenchHost host;
    platform::Dialog parent(nullptr);
    parent.resize(300, 260);
    auto* strip = new COutRoute_Dlg(&parent);
    strip->m_nChannel = 0;
    strip->m_pOutData = data->GetOutData(0);
    strip->SetHost(&host);
    strip->Create(&parent);
    strip->SetLevel(300);
    parent.show();

    CBitmapSlider& fader = strip->m_sliderLevel;
    // The press lands at x 15 on the pixel of the fader's current raw position, so it grabs the
    // thumb at its present place.
    const QPointF grab(15, fader.PixelOf(fader.GetRawPos()));
    QMouseEvent press(QEvent::MouseButtonPress, grab, fader.mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&fader, &press);
    int step = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        // y cycles 40 to 159, so each move goes one pixel further; step 119 is at 159 and step 120
        // goes back to 40.
        const QPointF at(15, 40 + (step++ % 120));
        QMouseEvent move(QEvent::MouseMove, at, fader.mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&fader, &move);
        fader.DeliverTimer(CBitmapSlider::kMoveTimer);
        // Delivers the events the move and the timer posted before the frames are read.
        QCoreApplication::sendPostedEvents();
        // The scheduler answers the status poll once nothing is pending.
        for (;;) {
            // Frames are taken until none is left or the poll comes up; the poll is not counted.
            auto frame = data->GetNextCommand();
            if (!frame || IsPoll(*frame))
                break;
            benchmark::DoNotOptimize(frame.get());
            ++frames;
        }
    }
    // Average frames per move, e.g. 400 frames over 100 iterations gives 4.
    state.counters["frames/move"] = benchmark::Counter(double(frames) / double(state.iterations()));
    QMouseEvent release(QEvent::MouseButtonRelease, grab, fader.mapToGlobal(grab), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&fader, &release);
    // Releasing the fader, going offline and removing the timer driver leave the globals as a
    // later benchmark expects.
    g_bOnline = 0;
    platform::SetTimerDriverForTesting(nullptr);
}
BENCHMARK(BM_LinkedStripFaderDrag);

} // namespace

BENCHMARK_MAIN();
