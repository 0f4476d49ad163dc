#pragma once
// The TCP client of the WiFi module: connect, one send per frame, receive
// with a time-out, the local-subnet test and the reachability poll that tells
// the main view when the module appears.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "link/ReachabilityProbe.h"
#include "platform/Event.h"

namespace platform {
class MessageTarget;
}

class CPing_Net_Thread;

class CNet_Socket {
public:
    static constexpr size_t kRecvMax = 400;
    static constexpr size_t kRecvShortMax = 16;
    // Recv results besides a byte count.
    static constexpr int kRecvClosed = 0;    // the module closed the connection
    static constexpr int kRecvTimeout = -2;  // nothing within the receive time-out
    static constexpr int kRecvReset = -3;    // the connection was reset or broke
    static constexpr int kRecvStopped = -4;  // the caller's stop event was set

    // The poll thread starts with the object; probe may be null (then the
    // system ping is used).
    explicit CNet_Socket(std::shared_ptr<devlink::ReachabilityProbe> probe = nullptr);
    ~CNet_Socket();
    CNet_Socket(const CNet_Socket&) = delete;
    CNet_Socket& operator=(const CNet_Socket&) = delete;

    // The module's address and port: the shared settings g_strWifiIP and
    // g_nTcpPort, which the connect and the poll read. Set them through here
    // while the link's threads run.
    static void SetTarget(const std::string& address, uint16_t port);
    static std::string Address();
    static uint16_t Port();
    void SetProbe(std::shared_ptr<devlink::ReachabilityProbe> probe);
    // Where WM_WIFI_REACHABLE goes (g_pMsgWnd when none is set).
    void SetNotifyTarget(platform::MessageTarget* target) { m_notify = target; }

    // Connects when the module is reachable and answers a fresh probe. stop,
    // when given, cuts the attempt short.
    bool Connect(const platform::ManualResetEvent* stop = nullptr);
    bool Close();
    bool IsOpen() const;
    // One send of the whole frame.
    bool Send(const uint8_t* data, size_t length);
    // One receive of at most max bytes (kRecvMax normally, kRecvShortMax in the
    // firmware path) into buf: the byte count, or one of the kRecv codes.
    int Recv(uint8_t* buf, size_t max, const platform::ManualResetEvent* stop = nullptr);
    // The receive time-out of the open connection (the firmware update sets
    // one per step); every Connect starts again with the link's own 1,000 ms.
    bool SetRecvTimeout(uint32_t ms);
    uint32_t RecvTimeout() const { return m_nRecvTimeout.load(); }

    // The local-subnet test against every IPv4 adapter.
    bool IsOnDeviceSubnet();
    bool CheckSubnet() { return IsOnDeviceSubnet(); }
    // The octet rule: every mask octet of 255 must match; at least one must exist.
    static bool SubnetMatches(const std::string& mask, const std::string& adapter, const std::string& module);
    // (address, mask) of each IPv4 adapter, the loopback adapter included.
    static std::vector<std::pair<std::string, std::string>> LocalAdapters();
    // Replaces the adapter list (tests); an empty function restores getifaddrs.
    static void SetAdapterSourceForTesting(std::vector<std::pair<std::string, std::string>> (*source)());

    bool Ping(const platform::ManualResetEvent* stop = nullptr);
    // One tick of the poll; see the .cpp. Returns the reachable flag.
    int Poll(const std::atomic<int>* timerOn, const platform::ManualResetEvent& interrupt);
    void StartPoll();
    void StopPoll(bool keep);
    bool IsPolling() const;

    int IsReachable() const { return m_bReachable.load(); }
    void SetReachable(int reachable) { m_bReachable.store(reachable); }
    // The last Connect stopped at its ping: the module did not answer.
    bool ConnectFoundNoModule() const { return m_bConnectNoAnswer.load() != 0; }

private:
    mutable std::mutex m_targetMutex; // the probe and the adapter fields
    std::shared_ptr<devlink::ReachabilityProbe> m_probe;
    platform::MessageTarget* m_notify = nullptr;

    std::atomic<int> m_socket{-1};
    std::atomic<int> m_bReachable{0};
    std::atomic<int> m_bConnectNoAnswer{0};
    uint32_t m_nSendTimeout = 1000;
    std::atomic<uint32_t> m_nRecvTimeout{1000};
    std::string m_strAdapterMask;
    std::string m_strAdapterAddress;
    int m_nLastPing = 0;
    std::unique_ptr<CPing_Net_Thread> m_pPollThread;
};
