#pragma once
// The serial transport: a termios port at 57600 8N1 with its own monitoring
// thread that writes the current frame, feeds the reply byte by byte to the
// parser, and writes again or gives up after its time-outs.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include <QString>

#include "platform/Event.h"

class CKTVCommand;
class CSendData;
namespace platform {
class MessageTarget;
}

class CSerialPort {
public:
    CSerialPort();
    virtual ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens and configures the port; owner is the parser the bytes go to.
    bool InitPort(CKTVCommand* owner, const QString& portName, int baud = 57600, char parity = 'N',
                  int dataBits = 8, int stopBits = 1, uint32_t eventMask = 9, int bufferSize = 512);
    bool StartMonitoring();
    // Ends the thread and closes the port.
    bool ClosePortHandles();
    // Gives up on the port: the thread ends and WM_LINK_FAILED (lParam 3) is posted.
    void ClosePort();
    void SetNotifyTarget(platform::MessageTarget* target) { m_notify = target; }
    bool IsOpen() const { return m_fd.load() >= 0; }
    bool IsThreadAlive() const { return m_bThreadAlive.load(); }
    const QString& PortName() const { return m_portName; }

    // Starts the exchange of g_pSerialCurFrame (the write and write-request
    // events); Completed() is set when the exchange has ended.
    void RequestExchange();
    platform::ManualResetEvent& Completed() { return m_done; }

    // Formats a failed call's error like the port's warning box.
    static QString FormatError(const QString& call, int err, const QString& port);

private:
    void CommThread();
    void WriteChar(CSendData* frame);
    void ReceiveChar(CSendData* frame);
    void ProcessErrorMessage(const char* call);
    void EndExchange();
    // While the parser allows one try per frame (the close): ends the
    // exchange as given up, in place of a second try; false otherwise.
    bool GiveUpInsteadOfRetry();

    CKTVCommand* m_owner = nullptr;
    platform::MessageTarget* m_notify = nullptr;
    std::thread m_thread;
    std::atomic<bool> m_bClosing{false};
    std::atomic<bool> m_bThreadAlive{false};
    std::atomic<int> m_fd{-1};
    platform::ManualResetEvent m_shutdown;
    platform::ManualResetEvent m_write;
    platform::ManualResetEvent m_writeRequest;
    platform::ManualResetEvent m_done;
    std::recursive_mutex m_lock;
    QString m_portName;
    uint32_t m_eventMask = 0;
    int m_nWriteBufferSize = 512;
    uint16_t m_nEmptyPolls = 0;
};
