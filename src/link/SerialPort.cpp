/*
 * Opens a raw 8N1 serial device and runs a monitoring thread that carries out one frame exchange
 * at a time for the parser that owns the port. A caller sets g_pSerialCurFrame and calls
 * RequestExchange; CommThread then waits for a write request, shutdown or incoming bytes,
 * WriteChar sends the frame, ReceiveChar feeds each byte to the owner, and time-outs lead to a
 * retry, a give-up or ClosePort. m_done, handed out as Completed, is set when an exchange ends,
 * and m_lock serialises use of the descriptor for writes, reads, flushes and the close. InitPort
 * must come before StartMonitoring, and ClosePortHandles stops the thread before it closes the
 * descriptor.
 */
#include "link/SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/UserMessages.h"
#include "link/KTVCommand.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "link/LinkUi.h"
#include "model/Globals.h"
#include "platform/Clock.h"
#include "platform/MessageTarget.h"

namespace {

// Any other rate gives 0, which InitPort treats as unsupported.
speed_t BaudConstant(int baud)
{
    switch (baud) {
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return 0;
    }
}

} // namespace

CSerialPort::CSerialPort() = default;

CSerialPort::~CSerialPort() { ClosePortHandles(); }

QString CSerialPort::FormatError(const QString& call, int err, const QString& port)
{
    return QString("WARNING:  %1 Failed with the following error: \n%2\nPort: %3\n")
        .arg(call, QString::fromLocal8Bit(std::strerror(err)), port);
}

void CSerialPort::ProcessErrorMessage(const char* call)
{
    devlink::Ui().ShowMessage(FormatError(call, errno, m_portName), 0);
}

bool CSerialPort::InitPort(CKTVCommand* owner, const QString& portName, int baud, char parity, int dataBits,
                           int stopBits, uint32_t eventMask, int bufferSize)
{
    // The earlier thread and descriptor go first; then the events are reset, so a shutdown or
    // completion left set by the last session cannot end the new one at once.
    ClosePortHandles();
    m_shutdown.Reset();
    m_write.Reset();
    m_writeRequest.Reset();
    m_done.Reset();
    m_owner = owner;
    m_portName = portName;
    m_eventMask = eventMask;
    m_nWriteBufferSize = bufferSize;

    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Only a device path is opened: "NULL" (no port chosen) and relative names never are.
    if (!portName.startsWith('/') || parity != 'N' || dataBits != 8 || stopBits != 1)
        return false;
    speed_t speed = BaudConstant(baud);
    if (!speed)
        return false;
    // O_NONBLOCK makes reads and writes return EAGAIN instead of blocking, and O_NOCTTY keeps the
    // device from becoming the controlling terminal.
    int fd = open(portName.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Exclusive use, as the port is opened without sharing.
    ioctl(fd, TIOCEXCL);
    termios tio{};
    // When the settings cannot be read, a warning is shown but the port is still kept, with its
    // current settings.
    if (tcgetattr(fd, &tio) != 0) {
        ProcessErrorMessage("GetCommState()");
    } else {
        // Raw mode with VMIN and VTIME at 0 makes read return at once with whatever bytes are
        // there.
        cfmakeraw(&tio);
        cfsetispeed(&tio, speed);
        cfsetospeed(&tio, speed);
        // Clearing CRTSCTS turns hardware flow control off; CLOCAL makes the port ignore the modem
        // lines.
        tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        if (tcsetattr(fd, TCSANOW, &tio) != 0)
            ProcessErrorMessage("SetCommState()");
        int rts = TIOCM_RTS;
        ioctl(fd, TIOCMBIS, &rts); // RTS on; a pseudo-terminal ignores it
    }
    // Bytes queued before the port was set up are discarded in both directions.
    tcflush(fd, TCIOFLUSH);
    // Stored last, so IsOpen becomes true only once the port is configured.
    m_fd.store(fd);
    return true;
}

bool CSerialPort::StartMonitoring()
{
    // Needs an open port, and only one monitoring thread may exist.
    if (m_fd.load() < 0 || m_thread.joinable())
        return false;
    // Cleared so the new thread does not pick up a frame left from before.
    g_pSerialCurFrame.store(nullptr);
    m_bThreadAlive = true;
    m_thread = std::thread(&CSerialPort::CommThread, this);
    return true;
}

bool CSerialPort::ClosePortHandles()
{
    // Setting m_shutdown ends every wait in CommThread, including the one it parks in after
    // ClosePort.
    if (m_thread.joinable()) {
        m_shutdown.Set();
        m_writeRequest.Set();
        m_thread.join();
    }
    g_pSerialCurFrame.store(nullptr);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The exchange makes sure the descriptor is closed only once.
    int fd = m_fd.exchange(-1);
    if (fd >= 0)
        close(fd);
    return true;
}

void CSerialPort::ClosePort()
{
    // m_bClosing parks CommThread until ClosePortHandles; EndExchange frees any caller waiting on
    // Completed. The message goes to m_notify, or to g_pMsgWnd when none is set.
    m_bClosing = true;
    EndExchange();
    platform::MessageTarget* target = m_notify ? m_notify : g_pMsgWnd;
    if (target)
        target->PostMessage(WM_LINK_FAILED, 0, 3);
}

void CSerialPort::RequestExchange()
{
    // m_done is reset before the write events are set, so a waiter cannot see the last exchange's
    // completion.
    m_done.Reset();
    m_write.Set();
    m_writeRequest.Set();
}

void CSerialPort::EndExchange()
{
    // With m_writeRequest cleared, the thread sleeps at the bottom of its loop until the next
    // request.
    m_writeRequest.Reset();
    m_done.Set();
}

bool CSerialPort::GiveUpInsteadOfRetry()
{
    // Applies only when an owner exists and its OneTry returns true.
    if (!m_owner || !m_owner->OneTry())
        return false;
    m_owner->GiveUp();
    EndExchange();
    return true;
}

void CSerialPort::CommThread()
{
    m_bClosing = false;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        tcflush(m_fd.load(), TCIOFLUSH);
    }
    const devlink::LinkTiming& t = devlink::Timing();
    for (;;) {
        // After ClosePort the thread no longer handles frames and only waits for ClosePortHandles
        // to set m_shutdown.
        if (m_bClosing) {
            m_shutdown.Wait(platform::INFINITE_WAIT);
            break;
        }
        if (m_shutdown.IsSet())
            break;
        CSendData* frame = g_pSerialCurFrame.load();
        if (frame) {
            // Upgrade mode has its own wait; otherwise a frame for which IsLastA or IsLastB holds
            // gets the last-frame wait and any other frame the normal one.
            const uint32_t wait = g_bUpgradeMode ? t.serialUpgradeWaitMs
                                  : (frame->IsLastA() || frame->IsLastB()) ? t.serialLastFrameWaitMs
                                                                           : t.serialFrameWaitMs;
            // Wait for shutdown, a write request or a byte to read.
            const uint64_t start = platform::GetClock().NowMs();
            int what = -1; // 0 shutdown, 1 write, 2 readable, -1 time-out
            while (what < 0 && platform::GetClock().NowMs() - start < wait) {
                // A zero-time check of the events followed by a 5 ms poll means events and bytes
                // are each noticed within about 5 ms; the event index matches the codes above.
                int w = platform::WaitForAny({&m_shutdown, &m_write}, 0);
                if (w >= 0) {
                    what = w;
                    break;
                }
                pollfd p{m_fd.load(), POLLIN, 0};
                if (poll(&p, 1, 5) > 0) {
                    // poll returning without POLLIN means hang-up, error or an invalid descriptor.
                    what = (p.revents & POLLIN) ? 2 : 0;
                    if (what == 0) // hang-up or error on the port
                        ClosePort();
                }
            }
            if (m_bClosing)
                continue;
            if (what == 0)
                break;
            if (what == 1) {
                WriteChar(frame);
            } else if (what == 2) {
                // g_byRxFlags[0] is set by WriteChar once a frame has gone out.
                if (g_byRxFlags[0]) {
                    ReceiveChar(frame);
                    platform::InterruptibleSleep(m_shutdown, t.serialReadPauseMs);
                } else {
                    // Bytes before our frame went out belong to nothing: drop them.
                    std::lock_guard<std::recursive_mutex> lock(m_lock);
                    tcflush(m_fd.load(), TCIFLUSH);
                }
            } else if (g_byRxFlags[0] && GiveUpInsteadOfRetry()) {
                // No second try: the exchange has ended.
            } else if (g_byRxFlags[0]) {
                // With the count after the increment: 2 writes the frame again after resetting the
                // owner's receive, 1 and 3 pause and read again, above 3 gives up the port. So a
                // frame at try 1 times out, becomes 2 and is sent again.
                const int tries = frame->GetTry() + 1;
                frame->SetTry(tries);
                if (tries > 3) {
                    ClosePort();
                } else if (tries == 2) {
                    if (m_owner)
                        m_owner->ResetReceive();
                    WriteChar(frame);
                } else {
                    platform::InterruptibleSleep(m_shutdown, t.serialRetryPauseMs);
                    ReceiveChar(frame);
                }
            } else {
                // The wait ran out before any frame was written, so it is written now.
                WriteChar(frame);
            }
            // Loops back without waiting while the frame is unchanged and the exchange has not
            // ended.
            if (g_pSerialCurFrame.load() == frame && !m_done.IsSet())
                continue; // the exchange goes on
        } else if (m_shutdown.IsSet()) {
            break;
        }
        platform::WaitForAny({&m_shutdown, &m_writeRequest}, platform::INFINITE_WAIT);
    }
    m_bThreadAlive = false;
}

void CSerialPort::WriteChar(CSendData* frame)
{
    // Cleared first, so this write does not trigger another.
    m_write.Reset();
    bool ok = true;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        const int fd = m_fd.load();
        // A late reply to an earlier write must not be taken for this one.
        // Output still on its way is left alone: cutting it would hand the
        // device half a frame.
        tcflush(fd, TCIFLUSH);
        const uint8_t* data = frame->GetData();
        const int len = frame->GetLen();
        int sent = 0;
        // Partial writes continue from where they stopped; on EAGAIN it waits up to 1 s for room,
        // and a poll time-out or any other error ends with ok false. A null data pointer writes
        // nothing and counts as success.
        while (ok && data && sent < len) {
            ssize_t n = write(fd, data + sent, size_t(len - sent));
            if (n > 0) {
                sent += int(n);
            } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
                pollfd p{fd, POLLOUT, 0};
                ok = poll(&p, 1, 1000) > 0;
            } else {
                ok = false;
            }
        }
    }
    if (!ok) {
        ClosePort();
        return;
    }
    // From here bytes belong to the reply, and a time-out counts as a try.
    g_byRxFlags[0] = 1;
    const devlink::LinkTiming& t = devlink::Timing();
    // HEXApply frames get their own pause after writing.
    platform::InterruptibleSleep(m_shutdown, frame->GetCmd() == HEXApply ? t.serialHexApplyPauseMs
                                                                         : t.serialWritePauseMs);
}

void CSerialPort::ReceiveChar(CSendData* frame)
{
    for (;;) {
        int waiting = 0;
        const int fd = m_fd.load();
        // A failed FIONREAD counts as nothing waiting.
        if (fd < 0 || ioctl(fd, FIONREAD, &waiting) != 0)
            waiting = 0;
        if (waiting <= 0) {
            // Every 50th empty poll the frame goes out again, counted as a try.
            if (frame && ++m_nEmptyPolls >= 50) {
                m_nEmptyPolls = 0;
                if (GiveUpInsteadOfRetry())
                    return;
                if (frame->GetTry() < 4) {
                    frame->SetTry(frame->GetTry() + 1);
                    m_write.Set();
                } else {
                    ClosePort();
                }
            }
            return;
        }
        m_nEmptyPolls = 0;
        uint8_t b = 0;
        ssize_t n;
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            // One byte per read, taken under the lock.
            n = read(fd, &b, 1);
        }
        if (n != 1) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            ClosePort();
            return;
        }
        // The owner's true means the reply is complete.
        if (m_owner && m_owner->OnSerialByte(b)) {
            EndExchange();
            return;
        }
        // Until g_byRxFlags[1] is set, bytes keep being read; once it is, g_byRxFlags[5] chooses
        // between sending again and ending the exchange.
        if (!g_byRxFlags[1])
            continue;
        if (g_byRxFlags[5]) {
            if (m_owner)
                m_owner->ResetReceive();
            // Both flags are cleared so the next reply starts fresh.
            g_byRxFlags[1] = 0;
            g_byRxFlags[5] = 0;
            if (GiveUpInsteadOfRetry())
                return;
            if (frame && frame->GetTry() < 4) {
                frame->SetTry(frame->GetTry() + 1);
                m_write.Set();
            } else {
                ClosePort();
            }
        } else {
            EndExchange(); // a retry reply: the frame stays queued for the next step
        }
        return;
    }
}
