#pragma once
// A small view for the output page's tests: it records the messages the page
// sends the view, counts its service calls and owns a link session that the
// tests connect to the simulator when they need device traffic.
#include <memory>

#include "pages/PageHost.h"
#include "support/LinkTestSupport.h"
#include "support/RecordingReceiver.h"

namespace testing_pages {

class OutputPageHost : public CPageHost {
public:
    OutputPageHost(linktest::TestSession& session) : m_session(session) {}

    platform::MessageTarget* HostWindow() override { return &window; }
    CLinkSession& Link() override { return m_session; }
    CLinkGroupTable& Groups() override { return groups; }
    int EverConnected() const override { return everConnected; }
    void RefreshOutputStrips() override { ++stripRefreshes; }
    int AskLinkDirection() override { return linkDirection; }
    int AskMapReset() override { return mapResetChoice; }

    RecordingReceiver window;
    CLinkGroupTable groups;
    int everConnected = 1;
    int stripRefreshes = 0;
    int linkDirection = -1;
    int mapResetChoice = 0;

private:
    linktest::TestSession& m_session;
};

} // namespace testing_pages
