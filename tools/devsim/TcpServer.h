#pragma once
// The simulated WiFi module: a TCP server on a loopback address that serves
// one client at a time with the device core. A second connection waits in
// the backlog until the first one closes (a reachability check by connect
// never cuts the live link). Nothing is sent on accept.
//
//   devsim::DeviceCore core;
//   devsim::TcpServer server(core);
//   std::string error;
//   if (!server.Start("127.0.0.1", 0, &error)) ...   // port 0: any free port
//   connect to 127.0.0.1:server.Port() ...
//   server.Stop();                                    // also in the destructor
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "DeviceCore.h"
#include "platform/Event.h"

namespace devsim {

class TcpServer {
public:
    explicit TcpServer(DeviceCore& core);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Listens on address:port. Only addresses in 127.0.0.0/8 are accepted.
    bool Start(const std::string& address, uint16_t port, std::string* error = nullptr);
    void Stop();
    uint16_t Port() const { return m_port; }

    // Connections accepted so far, and a wait for the n-th one.
    size_t Connections() const;
    bool WaitForConnections(size_t n, int timeoutMs) const;
    // Connections that have ended (closed by the client, dropped or stopped).
    size_t ConnectionsEnded() const;
    // Closes the current client's connection now (as if the module reset).
    void DropClient();
    // Takes no connection any more: the port is free at once for another
    // server (another unit answering at the module's address), while the
    // client being served, if any, is served until its connection ends.
    void StopListening();

    // True for a dotted IPv4 address in 127.0.0.0/8.
    static bool IsLoopbackAddress(const std::string& address);

private:
    void Run();
    void Serve(int client);
    // On the server's thread: closes the listening socket once asked to.
    void CloseListenerIfAsked();
    bool SendPlan(int client, const ReplyPlan& plan);

    DeviceCore& m_core;
    int m_listen = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    platform::ManualResetEvent m_stop;
    std::atomic<bool> m_dropRequested{false};
    std::atomic<bool> m_stopListening{false};
    std::condition_variable m_listenerClosed;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_accepted;
    size_t m_connections = 0;
    size_t m_ended = 0;
};

} // namespace devsim
