#pragma once
// The data root's list of CKTV_OutData records: it creates them with the names,
// colours, indices and equalisers the rest of the program expects, and owns them.
#include <memory>
#include <vector>

#include "model/KTV_OutData.h"

class CKTV_OutRoute {
public:
    CKTV_OutRoute();
    CKTV_OutRoute(const CKTV_OutRoute&) = delete;
    CKTV_OutRoute& operator=(const CKTV_OutRoute&) = delete;
    virtual ~CKTV_OutRoute() { DeleteAll(); }

    int GetSize() const { return int(m_items.size()); }
    // Element i, or nullptr outside the list.
    CKTV_OutData* GetAt(int i) const
    {
        return (i >= 0 && i < GetSize()) ? m_items[size_t(i)].get() : nullptr;
    }
    // Element i loads itself from a block; ignored outside the list.
    void SetFromBlock(const OutBlock& block, int i);
    void SetAllDirty(int flag);
    void DeleteAll() { m_items.clear(); }

    // Every record's archive form in list order, without a count. A load
    // that runs short returns false and leaves every record as it was.
    bool Serialize(QDataStream& ar, bool storing);
    using ArchiveStates = std::vector<CKTV_OutData::ArchiveState>;
    ArchiveStates SaveArchiveStates();
    void RestoreArchiveStates(const ArchiveStates& states);

private:
    std::vector<std::unique_ptr<CKTV_OutData>> m_items;
};
