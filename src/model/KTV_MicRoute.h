#pragma once
// The data root's list of CMIC_InData records: it creates them with the names,
// colours, indices and equalisers the rest of the program expects, and owns them.
#include <memory>
#include <vector>

#include "model/MIC_InData.h"

class CKTV_MicRoute {
public:
    CKTV_MicRoute();
    CKTV_MicRoute(const CKTV_MicRoute&) = delete;
    CKTV_MicRoute& operator=(const CKTV_MicRoute&) = delete;
    virtual ~CKTV_MicRoute() { DeleteAll(); }

    int GetSize() const { return int(m_items.size()); }
    // Element i, or nullptr outside the list.
    CMIC_InData* GetAt(int i) const
    {
        return (i >= 0 && i < GetSize()) ? m_items[size_t(i)].get() : nullptr;
    }
    // Element i loads itself from a block; ignored outside the list.
    void SetFromBlock(const MicBlock& block, int i);
    void SetAllDirty(int flag);
    void DeleteAll() { m_items.clear(); }

    // Every record's archive form in list order, without a count. A load
    // that runs short returns false and leaves every record as it was.
    bool Serialize(QDataStream& ar, bool storing);
    using ArchiveStates = std::vector<CMIC_InData::ArchiveState>;
    ArchiveStates SaveArchiveStates();
    void RestoreArchiveStates(const ArchiveStates& states);

private:
    std::vector<std::unique_ptr<CMIC_InData>> m_items;
};
