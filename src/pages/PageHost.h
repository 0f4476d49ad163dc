#pragma once
// What the pages, panels and strips need of the main view, without knowing
// the view: the window they post their messages to, the link session for
// device commands and batches, the link-group bookkeeping and the view's
// refresh and navigation services. The view implements it; page tests use a
// small fake. Services a page never calls keep their empty defaults.
#include "model/LinkGroupTable.h"

class CLinkSession;
namespace platform {
class MessageTarget;
}

class CPageHost {
public:
    virtual ~CPageHost() = default;

    // The view's window: the target of the pages' private messages.
    virtual platform::MessageTarget* HostWindow() = 0;
    // Device commands, batches and copies (SendCommand, SetMasterPending,
    // SetSourcePending, SendChannelType, SendInputChannel, SendOutputChannel,
    // ResetInputEq, ResetCurrentOutputEq, CopyOutputChannel...).
    virtual CLinkSession& Link() = 0;
    // The application's link-group slots and the per-output edit marks.
    virtual CLinkGroupTable& Groups() = 0;

    // A connection was made since start-up (chooses the output page's
    // background); the device reports six outputs.
    virtual int EverConnected() const { return 0; }
    virtual int SixOutputs() const { return 0; }

    // Re-applies the records to every page, panel and strip.
    virtual void RefreshAllPages() {}
    // The level, on state, polarity, delay or mix values of the outputs in
    // `mask` (bit i: output i) changed in their records: every view of them
    // (strips, level page, output page, mix page, the master panel's pair
    // fader) shows the records again, their link-group partners included.
    virtual void OutputValuesChanged(unsigned mask) {}
    // The master volume or the master switch changed: every view of them follows.
    virtual void MasterValuesChanged() {}
    // g_nCurOutput changed on a page: the strips' select marks and the output
    // page follow.
    virtual void CurrentOutputChanged() {}
    // Strip selection, link marks and group slots from g_nLinkGroup.
    virtual void RefreshOutputStrips() {}
    // The input page's second-source button, when that page is current.
    virtual void RefreshInputPage() {}
    // Outputs joined or left link groups: what shows that some output is
    // linked (the level page's link symbol) follows g_bLinkOn.
    virtual void LinkStateChanged() {}
    // Select buttons and levels of the other members of a link group follow
    // output n (group key 0: nothing).
    virtual void SyncLinkedStrips(int output, int groupKey) {}
    // Sets the level (fader and spin) shown on output i's strip.
    virtual void SetStripLevel(int output, int gain) {}
    // Stores g_bShowAllCurves in the settings and redraws the output graph.
    virtual void SaveLineSetSetting() {}
    virtual bool LoadOutputMapFile() { return false; }
    virtual bool SaveOutputMapFile() { return false; }
    // The hidden system page and advanced settings dialog.
    virtual void OnSystemButton() {}
    virtual void OnAdvancedSetting() {}
    // The current setting's name on the preset-name button; flag goes to g_bSendName.
    virtual void ShowPresetName(int flag) {}
    // Strips and panels.
    // The output page mutes (1) or restores (0) every output of output i's
    // link group on the device, around a copy into a joining output.
    virtual void MuteLinkedGroup(int output, int mute) {}
    // The output page reloads output i, which just became current.
    virtual void RefreshOutputPageFrom(int output) {}
    // The output page's equaliser graph redraws with that band selected (-1: none).
    virtual void RedrawOutputGraph(int band) {}
    // The output page's window (a strip's paste goes there); null before it exists.
    virtual platform::MessageTarget* OutputPageWindow() { return nullptr; }
    // Checks or unchecks output i's select button.
    virtual void SetStripSelected(int output, int selected) {}
    // Output i's strip shows that on state.
    virtual void SetStripOnState(int output, int on) {}
    // Output i's strip fader position; -1 when there is no such strip.
    virtual int StripLevel(int output) const { return -1; }
    // The master panel's output-pair fader, edit and spin show the code.
    virtual void SetPairLevel(int code) {}
    // Repaints the view and its children (the current output changed).
    virtual void RepaintView() {}
    // The L/R-link dialog: the copy direction chosen, or -1 for Cancel.
    virtual int AskLinkDirection() { return -1; }
    // The map-reset dialog: 0 Cancel, 1 Emptied, 2 Default.
    virtual int AskMapReset() { return 0; }
};
