#pragma once
// The simulated processor on a serial line: a pseudo-terminal whose slave
// path the program opens as its serial port (57600 8N1 is nominal on a pty).
// The master side runs raw and answers frames with the device core.
//
//   devsim::DeviceCore core;
//   devsim::PtyPort port(core);
//   std::string error;
//   if (!port.Open(&error)) ...
//   open port.SlavePath() (e.g. "/dev/pts/7") in the program ...
//
// A serial line has no connection to drop: DropConnection leaves the frame
// unanswered.
#include <string>
#include <thread>

#include "DeviceCore.h"
#include "platform/Event.h"

namespace devsim {

class PtyPort {
public:
    explicit PtyPort(DeviceCore& core);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    bool Open(std::string* error = nullptr);
    void Close();
    std::string SlavePath() const { return m_slavePath; }

private:
    void Run();
    void SendPlan(const ReplyPlan& plan);

    DeviceCore& m_core;
    int m_master = -1;
    int m_slaveKeep = -1; // held open so the master never sees a hang-up between clients
    std::string m_slavePath;
    std::thread m_thread;
    platform::ManualResetEvent m_stop;
};

} // namespace devsim
