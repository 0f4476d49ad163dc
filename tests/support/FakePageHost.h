/*
 * Plays the view's side for pages under test. Calls asking the view to mute a linked group,
 * refresh the output page, redraw a graph or set a pair level are only appended to the public
 * vectors, for tests to read back. Calls about strips act on the `COutRoute_Dlg` pointers the test
 * places in `strips`, indexed by output. Any output with no strip is ignored. The link session is
 * held by reference, so it must outlive this host.
 */
#pragma once
// A stand-in for the main view as the pages see it: it records what the
// pages post and ask for, keeps the link-group table, and plays the view's
// part for the strips it is given (selection, levels, on states). Header-
// only: the GUI libraries are linked by the tests.
#include <map>
#include <utility>
#include <vector>

#include "link/LinkSession.h"
#include "model/Globals.h"
#include "model/SpeakerRoles.h"
#include "pages/PageHost.h"
#include "pages/output/OutRoute_Dlg.h"
#include "support/RecordingReceiver.h"

namespace testing_gui {

class FakePageHost : public CPageHost {
public:
    explicit FakePageHost(CLinkSession& link) : m_link(link) {}

    platform::MessageTarget* HostWindow() override { return &view; }
    CLinkSession& Link() override { return m_link; }
    CLinkGroupTable& Groups() override { return groups; }

    void MuteLinkedGroup(int output, int mute) override { mutes.emplace_back(output, mute); }
    void RefreshOutputPageFrom(int output) override { pageRefreshes.push_back(output); }
    void RedrawOutputGraph(int band) override { graphRedraws.push_back(band); }
    platform::MessageTarget* OutputPageWindow() override { return &outputPage; }
    void SetStripSelected(int output, int selected) override
    {
        if (COutRoute_Dlg* s = Strip(output))
            s->SetSelected(selected);
    }
    void SetStripOnState(int output, int on) override
    {
        if (COutRoute_Dlg* s = Strip(output))
            s->SetOnState(on);
    }
    void SetStripLevel(int output, int gain) override
    {
        if (COutRoute_Dlg* s = Strip(output))
            s->SetLevel(gain);
    }
    int StripLevel(int output) const override
    {
        const COutRoute_Dlg* s = Strip(output);
        // An output without a strip reads as level -1.
        return s ? s->LevelPos() : -1;
    }
    void SetPairLevel(int code) override { pairLevels.push_back(code); }
    void SyncLinkedStrips(int output, int groupKey) override
    {
        // A group key of 0 means the output is in no group, so nothing is synced.
        if (groupKey == 0 || !Strip(output))
            return;
        // The first pass finds whether any strip in this group is selected. The second pass then
        // selects the whole group and copies the output's level to the other members. Example:
        // strips 0 and 2 in group 3, strip 2 selected, output 0 at level 40: both end selected and
        // strip 2 moves to 40.
        bool anySelected = false;
        for (int i = 0; i < int(strips.size()); ++i)
            if (g_nLinkGroup[i] == groupKey)
                anySelected |= strips[i]->IsSelected() != 0;
        for (int i = 0; i < int(strips.size()); ++i) {
            if (g_nLinkGroup[i] != groupKey)
                continue;
            if (anySelected)
                strips[i]->SetSelected(1);
            if (i != output)
                strips[i]->SetLevel(strips[output]->LevelPos());
        }
    }

    // Returns null for a negative or past-the-end index, which keeps every strip call above a
    // no-op for outputs the test did not supply.
    COutRoute_Dlg* Strip(int i) const { return i >= 0 && i < int(strips.size()) ? strips[i] : nullptr; }

    RecordingReceiver view;
    RecordingReceiver outputPage;
    CLinkGroupTable groups;
    std::vector<COutRoute_Dlg*> strips;
    std::vector<std::pair<int, int>> mutes;
    std::vector<int> pageRefreshes;
    std::vector<int> graphRedraws;
    std::vector<int> pairLevels;

private:
    CLinkSession& m_link;
};

} // namespace testing_gui
