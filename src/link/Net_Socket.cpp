/*
 * Runs the TCP client of the WiFi module over POSIX sockets, with each blocking wait cut into
 * short poll slices that watch a stop event. The module's address and port live in shared globals
 * behind a file-level mutex, while the probe and adapter fields use the object's own mutex. Each
 * poll-thread tick tests the subnet, pings while the reachable flag is 0, and on an answer sets
 * the flag and posts WM_WIFI_REACHABLE. Connect goes ahead only while that flag is 1 and a fresh
 * probe answers.
 */
#include "link/Net_Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/UserMessages.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/PingProbe.h"
#include "link/Ping_Net_Thread.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"

namespace {

// Replacement adapter list for tests; while null, LocalAdapters reads getifaddrs.
std::vector<std::pair<std::string, std::string>> (*g_adapterSource)() = nullptr;
// g_strWifiIP and g_nTcpPort are read by the poll and transfer threads.
std::mutex g_wifiTargetMutex;

bool ParseOctets(const std::string& text, uint8_t out[4])
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    std::memcpy(out, &a.s_addr, 4); // network order: octet 0 first
    return true;
}

// Waits until fd is ready for events, in short slices so that a stop event
// ends the wait promptly. Returns 1 ready, 0 time-out, -1 stopped, -2 error.
int WaitFd(int fd, short events, uint32_t timeoutMs, const platform::ManualResetEvent* stop)
{
    platform::Clock& clock = platform::GetClock();
    const uint64_t start = clock.NowMs();
    for (;;) {
        if (stop && stop->IsSet())
            return -1;
        uint64_t elapsed = clock.NowMs() - start;
        if (elapsed >= timeoutMs)
            return 0;
        // Each poll waits at most 20 ms, less near the end: with a 1000 ms limit and 990 ms gone,
        // the slice is 10 ms.
        int slice = int(std::min<uint64_t>(20, timeoutMs - elapsed));
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, slice);
        // Any revents counts as ready, POLLERR and POLLHUP included; the caller's recv or SO_ERROR
        // check then reports the failure.
        if (r > 0)
            return 1;
        // An interrupted poll and an empty slice both loop back to the stop and time-out checks.
        if (r < 0 && errno != EINTR)
            return -2;
    }
}

} // namespace

CNet_Socket::CNet_Socket(std::shared_ptr<devlink::ReachabilityProbe> probe) : m_probe(std::move(probe))
{
    // A null probe falls back to the system PingProbe here and in SetProbe, so m_probe is never
    // null when Ping runs.
    if (!m_probe)
        m_probe = std::make_shared<devlink::PingProbe>();
    m_nSendTimeout = devlink::Timing().netSendTimeoutMs;
    m_nRecvTimeout = devlink::Timing().netRecvTimeoutMs;
    m_pPollThread = std::make_unique<CPing_Net_Thread>(this);
}

// The poll thread, which holds a pointer to this object, is stopped, quit and released before the
// socket is closed.
CNet_Socket::~CNet_Socket()
{
    StopPoll(false);
    m_pPollThread.reset();
    Close();
}

void CNet_Socket::SetTarget(const std::string& address, uint16_t port)
{
    std::lock_guard<std::mutex> lock(g_wifiTargetMutex);
    g_strWifiIP = QString::fromStdString(address);
    g_nTcpPort = port;
}

std::string CNet_Socket::Address()
{
    std::lock_guard<std::mutex> lock(g_wifiTargetMutex);
    return g_strWifiIP.toStdString();
}

uint16_t CNet_Socket::Port()
{
    std::lock_guard<std::mutex> lock(g_wifiTargetMutex);
    return uint16_t(g_nTcpPort);
}

void CNet_Socket::SetProbe(std::shared_ptr<devlink::ReachabilityProbe> probe)
{
    std::lock_guard<std::mutex> lock(m_targetMutex);
    m_probe = probe ? std::move(probe) : std::make_shared<devlink::PingProbe>();
}

bool CNet_Socket::Ping(const platform::ManualResetEvent* stop)
{
    // The probe is copied under the lock and used outside it, so SetProbe can swap it during a
    // ping without freeing the one in use.
    std::shared_ptr<devlink::ReachabilityProbe> probe;
    {
        std::lock_guard<std::mutex> lock(m_targetMutex);
        probe = m_probe;
    }
    platform::ManualResetEvent never;
    return probe->IsReachable(Address(), Port(), devlink::Timing().pingTimeoutMs, stop ? *stop : never);
}

bool CNet_Socket::Connect(const platform::ManualResetEvent* stop)
{
    // The no-answer flag is cleared on each call and set only on a failed ping, so a refusal
    // because the flag is not 1 leaves it 0.
    m_bConnectNoAnswer.store(0);
    if (m_bReachable.load() != 1)
        return false;
    if (!Ping(stop)) {
        m_bConnectNoAnswer.store(1);
        return false;
    }
    Close();
    // A time-out set for one firmware step belongs to the connection it was
    // set on: a new connection waits the link's own limit.
    m_nRecvTimeout = devlink::Timing().netRecvTimeoutMs;
    const std::string address = Address();
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(Port());
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1)
        return false;

    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Frames are small and one exchange waits for the previous: no coalescing.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // The millisecond send time-out splits into seconds and microseconds: 1500 ms gives 1 s and
    // 500000 us.
    timeval tv{long(m_nSendTimeout / 1000), long((m_nSendTimeout % 1000) * 1000)};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);

    // Non-blocking connect so that a module that does not answer, or a stop,
    // cannot hold the caller.
    int flags = fcntl(fd, F_GETFL, 0);
    fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // An immediate success (rc 0) skips the wait; otherwise only EINPROGRESS followed by
    // writability within pingTimeoutMs continues.
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (rc != 0) {
        if (errno != EINPROGRESS || WaitFd(fd, POLLOUT, devlink::Timing().pingTimeoutMs, stop) != 1) {
            close(fd);
            return false;
        }
        int err = 0;
        socklen_t len = sizeof err;
        // Writability alone does not mean connected: SO_ERROR holds the outcome, such as a refused
        // connection.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            close(fd);
            return false;
        }
    }
    // The original blocking flags come back, so Send blocks up to SO_SNDTIMEO and Recv relies on
    // WaitFd for its time-out.
    fcntl(fd, F_SETFL, flags);
    m_socket.store(fd);
    return true;
}

bool CNet_Socket::Close()
{
    int fd = m_socket.exchange(-1);
    if (fd >= 0) {
        shutdown(fd, SHUT_RDWR);
        close(fd);
    }
    return true;
}

bool CNet_Socket::IsOpen() const { return m_socket.load() >= 0; }

bool CNet_Socket::Send(const uint8_t* data, size_t length)
{
    int fd = m_socket.load();
    if (fd < 0 || !data)
        return false;
    // MSG_NOSIGNAL turns a write to a broken connection into an error instead of SIGPIPE; a
    // partial send also counts as failure.
    ssize_t n = send(fd, data, length, MSG_NOSIGNAL);
    return n == ssize_t(length);
}

int CNet_Socket::Recv(uint8_t* buf, size_t max, const platform::ManualResetEvent* stop)
{
    int fd = m_socket.load();
    if (fd < 0)
        return kRecvReset;
    // The time-out is read on each call, so a SetRecvTimeout takes effect on the next Recv.
    int w = WaitFd(fd, POLLIN, m_nRecvTimeout.load(), stop);
    if (w == -1)
        return kRecvStopped;
    if (w == 0)
        return kRecvTimeout;
    if (w < 0)
        return kRecvReset;
    ssize_t n = recv(fd, buf, max, 0);
    if (n > 0)
        return int(n);
    if (n == 0)
        return kRecvClosed;
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
        return kRecvTimeout;
    return kRecvReset;
}

bool CNet_Socket::SetRecvTimeout(uint32_t ms)
{
    m_nRecvTimeout = ms;
    return true;
}

bool CNet_Socket::SubnetMatches(const std::string& mask, const std::string& adapter, const std::string& module)
{
    uint8_t m[4], a[4], w[4];
    if (!ParseOctets(mask, m) || !ParseOctets(adapter, a) || !ParseOctets(module, w))
        return false;
    int full = 0;
    // A mask with octets 255,255,255,0 compares octets 0 to 2 of adapter and module; other mask
    // values are skipped, and a mask with no 255 octet never matches.
    for (int i = 0; i < 4; ++i) {
        if (m[i] != 255)
            continue; // partial mask octets are not compared
        ++full;
        if (a[i] != w[i])
            return false;
    }
    return full > 0;
}

std::vector<std::pair<std::string, std::string>> CNet_Socket::LocalAdapters()
{
    if (g_adapterSource)
        return g_adapterSource();
    std::vector<std::pair<std::string, std::string>> result;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return result;
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        // Only adapters that are up, IPv4, and have both an address and a mask are listed;
        // loopback is not excluded.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask || !(i->ifa_flags & IFF_UP))
            continue;
        char addr[INET_ADDRSTRLEN] = {}, mask[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, addr, sizeof addr);
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_netmask)->sin_addr, mask, sizeof mask);
        result.emplace_back(addr, mask);
    }
    freeifaddrs(list);
    return result;
}

void CNet_Socket::SetAdapterSourceForTesting(std::vector<std::pair<std::string, std::string>> (*source)())
{
    g_adapterSource = source;
}

bool CNet_Socket::IsOnDeviceSubnet()
{
    // The poll thread and the transfer thread both test the subnet.
    const std::string module = Address();
    // Each adapter tried is written to the adapter fields, so they end on the matching one or the
    // last listed; an empty list returns false and leaves them unchanged.
    for (const auto& [address, mask] : LocalAdapters()) {
        {
            std::lock_guard<std::mutex> lock(m_targetMutex);
            m_strAdapterAddress = address;
            m_strAdapterMask = mask;
        }
        if (SubnetMatches(mask, address, module))
            return true;
    }
    return false;
}

int CNet_Socket::Poll(const std::atomic<int>* timerOn, const platform::ManualResetEvent& interrupt)
{
    // A null timerOn means always on; the timer is checked again after each wait, so a stopped
    // poll returns 0 at once.
    auto on = [timerOn] { return !timerOn || timerOn->load() != 0; };
    const devlink::LinkTiming& t = devlink::Timing();
    if (!on())
        return 0;
    if (CheckSubnet()) {
        if (!on())
            return 0;
        // The tick writes the flag only when the module answers: a failed
        // connect may clear it on the window thread meanwhile, and the next
        // tick must see that and ping again.
        if (m_bReachable.load() == 0) {
            const int result = Ping(&interrupt) ? 1 : 0;
            m_nLastPing = result;
            if (!on())
                return 0;
            if (result) {
                // A true result from the settle sleep, or a stopped timer, ends the tick with 0
                // and leaves g_bUpgradeDone set for a later tick.
                if (g_bUpgradeDone) {
                    // The module restarts after a firmware update; give it time.
                    if (platform::InterruptibleSleep(interrupt, t.upgradeSettleMs) || !on())
                        return 0;
                }
                g_bUpgradeDone = 0;
                // The view connects on this message, and Connect refuses while
                // the flag is 0: store it before the window thread can run.
                m_bReachable.store(1);
                platform::MessageTarget* target = m_notify ? m_notify : g_pMsgWnd;
                if (target)
                    target->PostMessage(WM_WIFI_REACHABLE);
            }
        }
    } else {
        // Off the module's subnet the flag drops to 0, so Connect refuses until a later tick finds
        // the module again.
        m_bReachable.store(0);
    }
    if (!on())
        return 0;
    platform::InterruptibleSleep(interrupt, t.pollPauseMs);
    return m_bReachable.load();
}

void CNet_Socket::StartPoll()
{
    if (!m_pPollThread)
        return;
    m_pPollThread->SetOwner(this);
    m_pPollThread->StartTimer(devlink::Timing().pollIntervalMs);
}

void CNet_Socket::StopPoll(bool keep)
{
    if (!m_pPollThread)
        return;
    m_pPollThread->StopTimer();
    // With keep true only the timer stops, so polling can start again; false also quits the
    // thread.
    if (!keep)
        m_pPollThread->Quit();
}

bool CNet_Socket::IsPolling() const { return m_pPollThread && m_pPollThread->IsTimerOn(); }
