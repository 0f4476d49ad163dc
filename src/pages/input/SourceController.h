#pragma once
// The input source that the level page and the input page share. A choice on
// either page and a source the device reports both go through here: the
// system values change first (g_nCurInput, g_SysInput, the second-source
// matrix, the source-mode flag), the device items are queued, and only then
// is every registered page told, so no page sees a half-made change.
//
// Each change of the source by the program raises g_nSourceChangeSeq: a
// user's choice of another source, a load that takes a file's source, and
// every write of item 2 the link queues. The link stamps every status report
// with the value current when its poll was queued; a report stamped with an
// older value answers a poll the device got before the change reached it and
// would switch the pages back (and with them what a load sends), so it is
// dropped.
//
// Header-only: the output pages use it without linking the input pages.
#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "model/SendDataQueue.h"

constexpr int kSourceCount = 7; // 0..5 the music inputs, 6 off

struct SourceChange {
    int oldSource = 0;         // g_nCurInput before the change
    int newSource = 0;         // g_nCurInput after it
    int oldModeFlag = 0;       // the source-mode flag before (byte 4 of g_SysLevel)
    bool fromDevice = false;   // reported by the device, nothing queued
    bool secondDropped = false; // the second source had to become none
    bool Changed() const { return oldSource != newSource; }
    bool ModeCleared() const { return oldModeFlag != 0; }
};

class CSourceListener {
public:
    virtual ~CSourceListener() = default;
    // Runs on the UI thread after the globals hold the new source.
    virtual void OnSourceChanged(const SourceChange& change) = 0;
};

class CSourceController {
public:
    static CSourceController& Instance()
    {
        static CSourceController controller;
        return controller;
    }

    void AddListener(CSourceListener* listener)
    {
        if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
            m_listeners.push_back(listener);
    }
    void RemoveListener(CSourceListener* listener)
    {
        m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
    }

    // The user chose source `source` on a page. The source-mode flag is
    // cleared first (queueing system item 5 when it was set); another source
    // becomes current, takes the second-source rule of the AUX layout and
    // queues system item 2. The pages are told even when the source stays,
    // since the mode flag may have changed. A source outside 0..6 is ignored.
    SourceChange SelectByUser(int source, CLinkSession* link)
    {
        SourceChange change;
        if (source < 0 || source >= kSourceCount)
            return Current();
        {
            std::lock_guard lock(g_csSend);
            change.oldSource = g_nCurInput;
            change.newSource = g_nCurInput;
            change.oldModeFlag = g_SysLevel.modeFlag;
            if (g_SysLevel.modeFlag)
                g_SysLevel.modeFlag = 0;
            if (source != g_nCurInput) {
                g_nCurInput = source;
                g_SysInput.source = uint8_t(source);
                change.newSource = source;
                change.secondDropped = ApplySecondSourceRule();
                ++g_nSourceChangeSeq;
            }
        }
        if (link) {
            if (change.ModeCleared())
                link->SendCommand(SYS_ITEM_LEVEL, 0);
            if (change.Changed())
                link->SendCommand(SYS_ITEM_INPUT, 0);
        }
        Notify(change);
        return change;
    }

    // A 16-byte status report with the device's source and second source;
    // `stamp` is the wParam the link posted it with. Returns true when the
    // report changed the source or the second source (a choice on the
    // device's own panel, taken so the next write of item 2 keeps it).
    // Reports that predate the user's last choice, report what the program
    // holds, or carry a source outside 0..6 change nothing. The second
    // source reaches the item as 0..5 or 255 (none) only.
    bool OnDeviceSource(uint32_t stamp, int source, int second)
    {
        if (stamp != g_nSourceChangeSeq.load())
            return false;
        if (source < 0 || source >= kSourceCount)
            return false;
        // A second source the item does not know (6..254) counts as none.
        const int code = SecondSourceOfItem(second);
        SourceChange change;
        change.fromDevice = true;
        {
            std::lock_guard lock(g_csSend);
            const bool sourceChanged = source != g_nCurInput;
            if (!sourceChanged && code == g_SourceMatrix.nCurSecond
                && code == SecondSourceOfItem(g_SysInput.secondSource))
                return false;
            change.oldSource = g_nCurInput;
            change.newSource = source;
            // Only another source ends the source mode; a second source
            // alone leaves it.
            if (sourceChanged) {
                change.oldModeFlag = g_SysLevel.modeFlag;
                g_SysLevel.modeFlag = 0;
            }
            g_SysInput.secondSource = uint8_t(code == kSecondSourceNone ? legal::kSecondSourceNone : code);
            SelectRoutePreset(g_SourceMatrix, source, g_SysInput.auxLayout);
            g_SourceMatrix.nCurSecond = code;
            g_nCurInput = source;
            g_SysInput.source = uint8_t(source);
        }
        Notify(change);
        return true;
    }

    // Drops every listener (tests).
    void ResetForTesting() { m_listeners.clear(); }

    // Takes the availability row of the current source; a second source that
    // is no longer available becomes none. Returns true in that case. Runs on
    // every change of the source the user or the program makes, under
    // g_csSend, before item 2 is queued.
    static bool ApplySecondSourceRule()
    {
        if (SelectRoutePreset(g_SourceMatrix, g_nCurInput, g_nAuxLayout))
            return false;
        g_SysInput.secondSource = 255;
        return true;
    }

private:
    CSourceController() = default;

    static SourceChange Current()
    {
        SourceChange c;
        c.oldSource = c.newSource = g_nCurInput;
        return c;
    }

    void Notify(const SourceChange& change)
    {
        // A listener may unregister while being told: walk a copy.
        const std::vector<CSourceListener*> listeners = m_listeners;
        for (CSourceListener* l : listeners)
            if (std::find(m_listeners.begin(), m_listeners.end(), l) != m_listeners.end())
                l->OnSourceChanged(change);
    }

    std::vector<CSourceListener*> m_listeners;
};
