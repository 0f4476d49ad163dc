#pragma once
// "Everything sent" without waiting for a quiet period: the scheduler builds
// the status poll only when no record, flag or batch has anything left to
// send, and the link sends one frame at a time. So once two polls have reached
// the device after a mark, every edit made before the mark has reached it
// (the first poll may have been built before the mark, the second was not).
// Header-only: the simulator is linked by the tests, not by the support library.
#include <cstddef>

#include "devsim/DeviceCore.h"
#include "model/DeviceConstants.h"
#include "model/PresetImage.h"

namespace linktest {

class PollMark {
public:
    explicit PollMark(const devsim::DeviceCore& device) : m_device(device), m_start(Polls(device)) {}
    bool Passed() const { return Polls(m_device) >= m_start + 2; }

    static size_t Polls(const devsim::DeviceCore& device)
    {
        return device.CountFrames({.command = dev::kCmdRequest, .type = kBlockSystem, .channel = SYS_ITEM_STATUS});
    }

private:
    const devsim::DeviceCore& m_device;
    size_t m_start;
};

} // namespace linktest
