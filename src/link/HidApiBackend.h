#pragma once
// The HID backend of the program: hidapi over the kernel's hidraw devices,
// with arrivals and removals watched through a udev monitor.
#include <atomic>
#include <mutex>
#include <thread>

#include "link/HidBackend.h"

namespace devlink {

class HidApiBackend final : public HidBackend {
public:
    HidApiBackend();
    ~HidApiBackend() override;

    std::vector<HidDeviceInfo> Enumerate() override;
    std::unique_ptr<HidDevice> Open(const std::string& path) override;
    void SetChangeCallback(HidChangeCallback callback) override;

private:
    void MonitorLoop(int wakeFd);
    void StopMonitor();

    std::mutex m_callbackMutex;
    HidChangeCallback m_callback;
    std::thread m_monitor;
    int m_wakeFd = -1;
    bool m_initialised = false;
};

} // namespace devlink
