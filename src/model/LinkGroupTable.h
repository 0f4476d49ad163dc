#pragma once
// The application's bookkeeping of output link groups: which of the ten
// group slots are in use, their member counts and masks, the slot an output
// left with a single click, and which outputs were edited since link editing
// last cleared them. Plain data on the user-interface thread.
constexpr int kLinkGroupSlots = 10;

struct OutGroupRef {
    int bLeft = 0; // the output left its group with a single click
    int nSlot = 0; // the slot it remembers
};

struct CLinkGroupTable {
    int m_nGroupInUse[kLinkGroupSlots] = {};
    int m_nGroupCount[kLinkGroupSlots] = {};
    int m_nGroupMask[kLinkGroupSlots] = {}; // bit i = output i
    OutGroupRef m_OutGroupRef[kLinkGroupSlots] = {};
    int m_nOutEdited[kLinkGroupSlots] = {};

    // The first free slot, or -1 when every slot is taken (callers refuse a
    // new link then instead of reusing slot 0).
    int FindFreeLinkGroup() const
    {
        for (int i = 0; i < kLinkGroupSlots; ++i)
            if (m_nGroupInUse[i] == 0)
                return i;
        return -1;
    }
    void Clear() { *this = CLinkGroupTable{}; }
};
