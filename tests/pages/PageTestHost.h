#pragma once
// The view's side of the page interface for page tests: posted messages are
// recorded, the link session and the group table are the test's own.
#include <cstring>

#include "link/LinkSession.h"
#include "model/Globals.h"
#include "model/InitData.h"
#include "model/LinkGroupTable.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "support/RecordingReceiver.h"

namespace testing_pages {

class PageTestHost : public CPageHost {
public:
    explicit PageTestHost(CLinkSession& link) : m_link(link) {}
    platform::MessageTarget* HostWindow() override { return &rx; }
    CLinkSession& Link() override { return m_link; }
    CLinkGroupTable& Groups() override { return groups; }

    RecordingReceiver rx;
    CLinkGroupTable groups{};

private:
    CLinkSession& m_link;
};

// A blank current image, `outputs` outputs, online so edits raise dirty flags.
inline void ResetPageModel(int outputs = 8)
{
    std::memset(&g_CurrentImage, 0, sizeof g_CurrentImage);
    g_nOutChannels = outputs;
    g_bDataLocked = 0;
    g_bChinese = 0;
    InitData();
    g_nCurInput = g_SysInput.source;
    g_nAuxLayout = g_SysInput.auxLayout;
    g_nDelayUnit = 0;
    for (int& g : g_nLinkGroup)
        g = 0;
    g_bLinkOn = 0;
    g_bOnline = 1;
    g_nSourceChangeSeq = 0;
}

} // namespace testing_pages
