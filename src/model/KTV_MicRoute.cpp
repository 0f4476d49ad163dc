/*
 * Keeps the microphone route's list of CMIC_InData records. The constructor creates one named,
 * coloured record with index 0 and its equaliser. The other methods forward block loads, dirty
 * flags and archive work to the records, and the archive methods hold g_csSend while they run.
 */
#include "model/KTV_MicRoute.h"

CKTV_MicRoute::CKTV_MicRoute()
{
    // GetSize() is 1 after construction, so index 0 is the only one GetAt resolves until DeleteAll
    // empties the list.
    auto mic = std::make_unique<CMIC_InData>();
    mic->SetName(QStringLiteral("Mic 1"));
    mic->SetColor(MakeColorRef(255, 128, 51));
    mic->SetCurveColor(g_clrMicCurve);
    mic->SetIndex(0);
    mic->BuildEQ(8, 10, 20000);
    m_items.push_back(std::move(mic));
}

void CKTV_MicRoute::SetFromBlock(const MicBlock& block, int i)
{
    if (CMIC_InData* mic = GetAt(i))
        mic->SetFromBlock(block);
}

void CKTV_MicRoute::SetAllDirty(int flag)
{
    for (auto& mic : m_items)
        mic->SetAllDirty(flag);
}

bool CKTV_MicRoute::Serialize(QDataStream& ar, bool storing)
{
    ModelLock lock(g_csSend);
    return SerializeRecords(m_items, ar, storing);
}

CKTV_MicRoute::ArchiveStates CKTV_MicRoute::SaveArchiveStates()
{
    ModelLock lock(g_csSend);
    return SaveRecordStates(m_items);
}

void CKTV_MicRoute::RestoreArchiveStates(const ArchiveStates& states)
{
    ModelLock lock(g_csSend);
    RestoreRecordStates(m_items, states);
}
