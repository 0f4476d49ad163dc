#pragma once
// Fixture pieces the control tests share: a page window that records every
// message its controls send it, and a base that makes the application exist
// before a fixture's windows.
#include <cstdint>
#include <vector>

#include "platform/gui/Wnd.h"
#include "support/GuiTestHooks.h"

namespace testing_controls {

class RecordingPage : public platform::Wnd {
public:
    std::vector<platform::Message> log;
    // Messages of that kind, from control id (low word of wParam) when given.
    int Count(uint32_t msg, int id = -1) const
    {
        int n = 0;
        for (const platform::Message& m : log)
            n += m.msg == msg && (id < 0 || platform::LoWord(m.wParam) == id);
        return n;
    }

protected:
    platform::LRESULT OnMessage(const platform::Message& message) override
    {
        log.push_back(message);
        return Wnd::OnMessage(message);
    }
};

using testing_gui::AppFirst;

} // namespace testing_controls
