/*
 * Runs a pseudo-terminal's master side on its own thread. Open creates and configures the
 * terminal, then starts Run. Run polls the master, feeds bytes through a FrameDecoder to the
 * device core and writes each reply plan with SendPlan. Close sets the stop event, joins the
 * thread and closes both descriptors; the destructor calls it, and Open refuses while a thread is
 * running.
 */
#include "PtyPort.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "FrameDecoder.h"

namespace devsim {

namespace {
constexpr int kPollMs = 50;
}

PtyPort::PtyPort(DeviceCore& core) : m_core(core) {}

PtyPort::~PtyPort()
{
    Close();
}

bool PtyPort::Open(std::string* error)
{
    // Every failure after posix_openpt closes the descriptors opened so far and reports the step
    // name with errno's text.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        Close();
        return false;
    };
    if (m_thread.joinable()) {
        if (error)
            *error = "already open";
        return false;
    }
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0)
        return fail("unlockpt");
    char name[128];
    if (::ptsname_r(m_master, name, sizeof name) != 0)
        return fail("ptsname");
    m_slavePath = name;
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveKeep < 0)
        return fail("open slave");
    // Raw 57600 8N1, so no byte is echoed or translated before the program
    // sets the line up itself.
    termios t{};
    if (::tcgetattr(m_slaveKeep, &t) != 0)
        return fail("tcgetattr");
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B57600);
    ::cfsetospeed(&t, B57600);
    t.c_cflag &= ~(CSTOPB | PARENB | CSIZE);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    if (::tcsetattr(m_slaveKeep, TCSANOW, &t) != 0)
        return fail("tcsetattr");
    // The event must be cleared before the thread starts, or a previous Close would end Run at
    // once.
    m_stop.Reset();
    m_thread = std::thread([this] { Run(); });
    return true;
}

void PtyPort::Close()
{
    m_stop.Set();
    if (m_thread.joinable())
        m_thread.join();
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
    // Resetting to -1 lets a second Close, as from the destructor after an explicit one, close
    // nothing twice.
    m_slaveKeep = m_master = -1;
}

void PtyPort::Run()
{
    FrameDecoder decoder;
    uint8_t buf[4096];
    while (!m_stop.IsSet()) {
        pollfd p{m_master, POLLIN, 0};
        // The 50 ms poll bounds how long Run takes to notice the stop event.
        if (::poll(&p, 1, kPollMs) <= 0 || !(p.revents & POLLIN))
            continue;
        ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            continue;
        for (const auto& plan : m_core.Receive(decoder, buf, size_t(n)))
            SendPlan(plan);
    }
}

void PtyPort::SendPlan(const ReplyPlan& plan)
{
    // A true result from InterruptibleSleep is taken as stop, so a long delay never holds up
    // Close.
    if (plan.delayMs && platform::InterruptibleSleep(m_stop, plan.delayMs))
        return;
    bool first = true;
    for (const auto& piece : plan.Pieces()) {
        if (!first && plan.pieceGapMs && platform::InterruptibleSleep(m_stop, plan.pieceGapMs))
            return;
        first = false;
        size_t off = 0;
        while (off < piece.size()) {
            ssize_t n = ::write(m_master, piece.data() + off, piece.size() - off);
            // Short writes resume from off; an error or a zero-byte write abandons the rest of the
            // plan.
            if (n <= 0)
                return;
            off += size_t(n);
        }
    }
}

} // namespace devsim
