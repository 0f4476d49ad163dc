/*
 * Serves the device core over TCP on one background thread that alternates between accepting a
 * client and serving it, so only one connection is live. Start checks the loopback address, binds,
 * records the bound port and starts Run; Stop sets the stop event and joins. DropClient and
 * StopListening are requests from other threads that the server thread picks up on its next 50 ms
 * poll turn, and counters under m_mutex let callers watch accepts and endings.
 */
#include "TcpServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "FrameDecoder.h"

namespace devsim {

namespace {
constexpr int kPollMs = 50;
}

TcpServer::TcpServer(DeviceCore& core) : m_core(core) {}

TcpServer::~TcpServer()
{
    Stop();
}

bool TcpServer::IsLoopbackAddress(const std::string& address)
{
    in_addr a{};
    if (inet_pton(AF_INET, address.c_str(), &a) != 1)
        return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}

bool TcpServer::Start(const std::string& address, uint16_t port, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        // Closing here makes a failed Start leave m_listen at -1.
        if (m_listen >= 0)
            ::close(m_listen);
        m_listen = -1;
        return false;
    };
    if (m_thread.joinable())
        return fail("already listening");
    if (!IsLoopbackAddress(address))
        return fail("refusing to listen on " + address + ": only addresses in 127.0.0.0/8 are allowed");
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listen < 0)
        return fail(std::string("socket: ") + std::strerror(errno));
    // SO_REUSEADDR lets a restarted server bind a port still in TIME_WAIT; its result is ignored.
    int one = 1;
    ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    inet_pton(AF_INET, address.c_str(), &sa.sin_addr);
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0)
        return fail("bind " + address + ":" + std::to_string(port) + ": " + std::strerror(errno));
    if (::listen(m_listen, 4) != 0)
        return fail(std::string("listen: ") + std::strerror(errno));
    // With port 0 the kernel picks the port, so getsockname reads back the one actually bound.
    socklen_t len = sizeof sa;
    ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&sa), &len);
    m_port = ntohs(sa.sin_port);
    m_stop.Reset();
    m_stopListening = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void TcpServer::Stop()
{
    m_stop.Set();
    if (m_thread.joinable())
        m_thread.join();
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
}

void TcpServer::StopListening()
{
    if (!m_thread.joinable())
        return;
    std::unique_lock lock(m_mutex);
    m_stopListening = true;
    // Blocks until the server thread has closed the socket, so the port is free when this returns;
    // that thread must still be running to do it.
    m_listenerClosed.wait(lock, [&] { return m_listen < 0; });
}

void TcpServer::CloseListenerIfAsked()
{
    // Both Run and Serve call this on every loop turn, so the listener closes even while a client
    // is being served.
    if (!m_stopListening)
        return;
    std::lock_guard lock(m_mutex);
    if (m_listen >= 0)
        ::close(m_listen);
    m_listen = -1;
    m_listenerClosed.notify_all();
}

size_t TcpServer::Connections() const
{
    std::lock_guard lock(m_mutex);
    return m_connections;
}

size_t TcpServer::ConnectionsEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

bool TcpServer::WaitForConnections(size_t n, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    return m_accepted.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_connections >= n; });
}

void TcpServer::DropClient()
{
    m_dropRequested = true;
}

void TcpServer::Run()
{
    while (!m_stop.IsSet()) {
        CloseListenerIfAsked();
        // Once the listener is closed Run ends, so no client is accepted after StopListening.
        if (m_listen < 0)
            return;
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) <= 0)
            continue;
        int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        int one = 1;
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard lock(m_mutex);
            ++m_connections;
        }
        m_accepted.notify_all();
        // A drop requested before this client was accepted is discarded.
        m_dropRequested = false;
        Serve(client);
        ::close(client);
        std::lock_guard lock(m_mutex);
        ++m_ended;
    }
}

void TcpServer::Serve(int client)
{
    // Each connection starts with a clean decoder; the device state carries over.
    FrameDecoder decoder;
    uint8_t buf[4096];
    while (!m_stop.IsSet()) {
        CloseListenerIfAsked();
        // exchange clears the request, so it ends only the current client.
        if (m_dropRequested.exchange(false))
            return;
        pollfd p{client, POLLIN, 0};
        int r = ::poll(&p, 1, kPollMs);
        if (r <= 0)
            continue;
        ssize_t n = ::recv(client, buf, sizeof buf, 0);
        // Zero from recv is the client's orderly close, which ends the connection.
        if (n <= 0)
            return;
        for (const auto& plan : m_core.Receive(decoder, buf, size_t(n)))
            if (!SendPlan(client, plan))
                return;
    }
}

bool TcpServer::SendPlan(int client, const ReplyPlan& plan)
{
    // A drop plan sends nothing, and Serve then closes the client.
    if (plan.drop)
        return false;
    if (plan.delayMs && platform::InterruptibleSleep(m_stop, plan.delayMs))
        return false;
    bool first = true;
    for (const auto& piece : plan.Pieces()) {
        if (!first && plan.pieceGapMs && platform::InterruptibleSleep(m_stop, plan.pieceGapMs))
            return false;
        first = false;
        size_t off = 0;
        while (off < piece.size()) {
            // MSG_NOSIGNAL makes a send to a closed peer fail with an error instead of raising
            // SIGPIPE.
            ssize_t n = ::send(client, piece.data() + off, piece.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += size_t(n);
        }
    }
    return true;
}

} // namespace devsim
