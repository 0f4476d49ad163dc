// Download of the whole current image from the simulator over loopback TCP,
// as the connection sequence requests it (names, system items, 6 music and
// 8 output blocks), with and without the 5 ms pause between exchanges; the
// same unit found again by the link's own reconnect, from the reconnect to
// the frame in flight at the drop sent again, beside that download; and the
// latency of one edit on an idle link, from the record's setter to the row
// write arriving at the simulator.
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "devsim/FakeHidBackend.h"
#include "devsim/Frame.h"
#include "devsim/TcpServer.h"
#include "platform/UserMessages.h"
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/KTV_Data.h"
#include "platform/Event.h"
#include "platform/MessageTarget.h"

namespace {

class LoopbackProbe final : public devlink::ReachabilityProbe {
public:
    bool IsReachable(const std::string& address, uint16_t, uint32_t, const platform::ManualResetEvent&) override
    {
        return address.rfind("127.", 0) == 0;
    }
};

class Done final : public platform::MessageTarget {
public:
    bool PostMessage(const platform::Message& m) override
    {
        if (m.msg == WM_PRESET_DATA_READY)
            ready.Set();
        return true;
    }
    using platform::MessageTarget::PostMessage;
    platform::LRESULT SendMessage(uint32_t, platform::WPARAM, platform::LPARAM) override { return 0; }
    platform::ManualResetEvent ready;
};

std::unique_ptr<CSendData> Request(uint8_t type, uint8_t channel, uint8_t row, uint8_t slot = 0)
{
    devsim::Frame f;
    f.command = 0xA2;
    f.type = type;
    f.channel = channel;
    f.row = row;
    f.slot = slot;
    f.payload.assign(8, 0);
    std::vector<uint8_t> bytes = f.Encode();
    auto d = std::make_unique<CSendData>();
    d->SetLen(int(bytes.size()));
    d->SetData(std::move(bytes));
    return d;
}

std::unique_ptr<CSendData> Write(uint8_t type, uint8_t channel, uint8_t row, std::vector<uint8_t> payload)
{
    devsim::Frame f;
    f.command = 0xA1;
    f.type = type;
    f.channel = channel;
    f.row = row;
    f.payload = std::move(payload);
    std::vector<uint8_t> bytes = f.Encode();
    auto d = std::make_unique<CSendData>();
    d->SetLen(int(bytes.size()));
    d->SetData(std::move(bytes));
    return d;
}

void QueueDownload(CKTVCommand& cmd)
{
    for (uint8_t s = 1; s <= 6; ++s)
        cmd.AddCommand(Request(9, SYS_ITEM_NAME, 0, s));
    cmd.AddCommand(Request(9, SYS_ITEM_NAME, 0, 0));
    for (uint8_t item : {52, 2, 5, 6, 32})
        cmd.AddCommand(Request(9, item, 0));
    for (uint8_t i = 0; i < 6; ++i)
        cmd.AddCommand(Request(3, i, 0x77));
    for (uint8_t o = 0; o < 8; ++o)
        cmd.AddCommand(Request(4, o, 0x77));
}

// The simulator on a loopback port and a link connected to it over TCP.
struct LoopbackLink {
    devsim::DeviceCore core;
    devsim::TcpServer server{core};
    Done done;
    CLinkController link{std::make_shared<devsim::FakeHidBackend>(), std::make_shared<LoopbackProbe>()};

    // Starts the server and connects the link to it; `setUp`, when given,
    // prepares the link before it connects. Why it could not, or null.
    const char* Connect(const std::function<void()>& setUp = {})
    {
        if (!server.Start("127.0.0.1", 0))
            return "no loopback server";
        g_strWifiIP = "127.0.0.1";
        g_nOutChannels = 8;
        link.SetNotifyTarget(&done);
        if (setUp)
            setUp();
        link.NetSocket().SetTarget("127.0.0.1", server.Port());
        link.NetSocket().SetReachable(1);
        g_nConnectType = 2;
        if (!link.NetSocket().Connect())
            return "connect failed";
        g_NetLinkState[0] = 1;
        return nullptr;
    }
};

void BM_DownloadImageTcp(benchmark::State& state)
{
    devlink::LinkTiming timing;
    timing.turnPauseMs = uint32_t(state.range(0));
    devlink::SetTiming(timing);
    LoopbackLink net;
    if (const char* error = net.Connect()) {
        state.SkipWithError(error);
        return;
    }
    Done& done = net.done;
    CLinkController& link = net.link;
    link.StartComm(1);
    for (auto _ : state) {
        done.ready.Reset();
        QueueDownload(link.Command());
        done.ready.Wait(30000);
    }
    link.StopComm(true);
    link.DisconnectNet();
    devlink::SetTiming(devlink::LinkTiming{});
}
BENCHMARK(BM_DownloadImageTcp)->Arg(5)->Arg(0)->ArgName("pause_ms")->Unit(benchmark::kMillisecond)->UseRealTime();

// The connect's read (handshake, identity, names, system items, blocks),
// then the module drops the link on a row write: the link reconnects, reads
// back what tells its unit apart, finds the same unit and sends the row
// again. Reported per iteration: the connect's read and the time from the
// reconnect (the read-back's first request at the unit) to the row sent
// again, both in milliseconds, and their ratio.
void BM_SameUnitReconnectTcp(benchmark::State& state)
{
    devlink::LinkTiming timing;
    timing.turnPauseMs = uint32_t(state.range(0));
    timing.reconnectSleepMs = 1; // the pause before the reconnect is not what is measured
    devlink::SetTiming(timing);
    LoopbackLink net;
    if (const char* error = net.Connect()) {
        state.SkipWithError(error);
        return;
    }
    devsim::DeviceCore& core = net.core;
    Done& done = net.done;
    CLinkController& link = net.link;
    link.StartComm(1);
    devsim::FrameFilter row;
    row.command = dev::kCmdWrite;
    row.type = kBlockOut;
    row.channel = 0;
    row.row = kOutRowBasic;
    double downloadMs = 0, reconnectMs = 0;
    uint8_t gain = 0;
    for (auto _ : state) {
        link.Command().Unit().Clear();
        done.ready.Reset();
        const auto start = std::chrono::steady_clock::now();
        link.Command().AddCommand(Request(9, SYS_ITEM_HANDSHAKE, 0));
        link.Command().AddCommand(Request(9, SYS_ITEM_IDENTITY, 0));
        QueueDownload(link.Command());
        if (!done.ready.Wait(30000)) {
            state.SkipWithError("the download did not end");
            break;
        }
        downloadMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

        core.ClearLog();
        core.AddFault({devsim::FailureMode::DropConnection, 1, row});
        link.Command().AddCommand(Write(kBlockOut, 0, kOutRowBasic, {1, 0, ++gain, 2, 0, 0, 0, 3}));
        if (!core.WaitForFrames(row, 2, 30000)) {
            state.SkipWithError("the row was not sent again");
            break;
        }
        // The log: the row the module dropped on, the read-back, the row again.
        const std::vector<devsim::LogEntry> log = core.Log();
        uint64_t reconnected = 0, again = 0;
        int rows = 0;
        for (const devsim::LogEntry& e : log) {
            if (!e.received)
                continue;
            const bool isRow = row.Matches(e.frame);
            if (isRow && ++rows == 2) {
                again = e.atUs;
                break;
            }
            if (!isRow && rows == 1 && !reconnected)
                reconnected = e.atUs;
        }
        if (!reconnected || !again) {
            state.SkipWithError("no read-back between the drop and the row sent again");
            break;
        }
        reconnectMs += double(again - reconnected) / 1000.0;
        // The row's answer, so the next connect's read starts on an empty queue.
        while (link.Command().GetQueueCount() != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const double n = double(state.iterations());
    if (n > 0) {
        state.counters["download_ms"] = downloadMs / n;
        state.counters["reconnect_to_resend_ms"] = reconnectMs / n;
        state.counters["ratio"] = downloadMs > 0 ? reconnectMs / downloadMs : 0;
    }
    link.StopComm(true);
    link.DisconnectNet();
    devlink::SetTiming(devlink::LinkTiming{});
}
BENCHMARK(BM_SameUnitReconnectTcp)->Arg(5)->Arg(0)->ArgName("pause_ms")->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EditToWireTcp(benchmark::State& state)
{
    devlink::LinkTiming timing;
    timing.turnPauseMs = uint32_t(state.range(0));
    devlink::SetTiming(timing);
    InitData();
    g_nOutChannels = 8;
    CKTV_Data data;
    LoopbackLink net;
    // The idle link polls the status; an edit's row goes out at the next turn.
    if (const char* error = net.Connect([&] { net.link.SetScheduler([&data] { return data.GetNextCommand(); }); })) {
        state.SkipWithError(error);
        return;
    }
    devsim::DeviceCore& core = net.core;
    CLinkController& link = net.link;
    g_bOnline = 1;
    link.StartComm(1);
    devsim::FrameFilter gainRow;
    gainRow.command = dev::kCmdWrite;
    gainRow.type = kBlockOut;
    gainRow.channel = 0;
    gainRow.row = kOutRowBasic;
    CKTV_OutData* out = data.GetOutData(0);
    size_t sent = 0;
    int gain = 500;
    core.WaitForFrames(3, 5000); // the link is turning
    for (auto _ : state) {
        gain = gain == 500 ? 501 : 500;
        out->SetGain(gain);
        if (!core.WaitForFrames(gainRow, ++sent, 5000)) {
            state.SkipWithError("the row did not arrive");
            break;
        }
    }
    g_bOnline = 0;
    link.StopComm(true);
    link.SetScheduler(nullptr);
    link.DisconnectNet();
    devlink::SetTiming(devlink::LinkTiming{});
}
BENCHMARK(BM_EditToWireTcp)->Arg(5)->Arg(0)->ArgName("pause_ms")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
