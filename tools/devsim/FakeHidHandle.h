#pragma once
// An open handle on a FakeHidUnit, as FakeHidBackend::Open returns it.
// Closing it (destroying it) frees the device for the next Open.
#include <memory>

#include "FakeHidUnit.h"
#include "link/HidBackend.h"

namespace devsim {

class FakeHidHandle : public devlink::HidDevice {
public:
    explicit FakeHidHandle(std::shared_ptr<FakeHidUnit> unit);
    ~FakeHidHandle() override;
    int Write(const uint8_t* report, size_t length) override;
    int Read(uint8_t* buf, size_t length, int timeoutMs) override;
    void Purge() override;

private:
    std::shared_ptr<FakeHidUnit> m_unit;
};

} // namespace devsim
