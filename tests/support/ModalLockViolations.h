#pragma once
// Records modal loops opened while the calling thread holds the data lock,
// instead of stopping the test program, for as long as the object lives.
#include <string>
#include <vector>

#include "platform/ModalGuard.h"

namespace testing_gui {

class ModalLockViolations {
public:
    ModalLockViolations()
    {
        platform::SetModalLockViolationHandlerForTesting([this](const char* what) { m_seen.emplace_back(what); });
    }
    ~ModalLockViolations() { platform::SetModalLockViolationHandlerForTesting({}); }
    ModalLockViolations(const ModalLockViolations&) = delete;
    ModalLockViolations& operator=(const ModalLockViolations&) = delete;

    const std::vector<std::string>& Seen() const { return m_seen; }
    void Clear() { m_seen.clear(); }

private:
    std::vector<std::string> m_seen;
};

} // namespace testing_gui
