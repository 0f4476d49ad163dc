/*
 * Builds and owns the output records. The constructor makes one record per output channel, as many
 * as the table allows, and gives each its table colour, curve colour and name, an equaliser, then
 * its role and index. The other methods pass a block, a dirty flag or an archive through to the
 * elements, and the archive methods hold g_csSend around the whole list.
 */
#include "model/KTV_OutRoute.h"

#include <algorithm>

#include "model/SpeakerRoles.h"

namespace {
struct OutputLook {
    const char* name;
    ColorRef color;
    int hpfDragKind;
};
const OutputLook kOutputs[kMaxOutputs] = {
    {"FL", MakeColorRef(255, 0, 0), 11},         {"FR", MakeColorRef(0, 192, 0), 10},
    {"SL", MakeColorRef(128, 128, 192), 9},      {"SR", MakeColorRef(255, 64, 255), 11},
    {"Center", MakeColorRef(0, 192, 192), 10},   {"ULF", MakeColorRef(192, 168, 0), 9},
    {"", MakeColorRef(125, 128, 0), 9},          {"", MakeColorRef(0, 0, 255), 9},
};
}

CKTV_OutRoute::CKTV_OutRoute()
{
    // A negative channel count gives an empty list, and a count above kMaxOutputs stops at the end
    // of the table.
    const int count = std::clamp(g_nOutChannels, 0, kMaxOutputs);
    for (int i = 0; i < count; ++i) {
        auto out = std::make_unique<CKTV_OutData>();
        out->SetColor(kOutputs[i].color);
        out->SetCurveColor(g_clrOutCurve[i]);
        out->SetName(QString::fromLatin1(kOutputs[i].name));
        // Last band 30, crossover index 32, this output's HPF drag kind, and a pass band from 20
        // Hz to 20000 Hz.
        out->BuildEQ(30, 32, kOutputs[i].hpfDragKind, 20, 20000);
        out->SetRole(OutputRole(i));
        out->SetIndex(i);
        m_items.push_back(std::move(out));
    }
}

void CKTV_OutRoute::SetFromBlock(const OutBlock& block, int i)
{
    if (CKTV_OutData* out = GetAt(i))
        out->SetFromBlock(block);
}

void CKTV_OutRoute::SetAllDirty(int flag)
{
    for (auto& out : m_items)
        out->SetAllDirty(flag);
}

bool CKTV_OutRoute::Serialize(QDataStream& ar, bool storing)
{
    ModelLock lock(g_csSend);
    return SerializeRecords(m_items, ar, storing);
}

CKTV_OutRoute::ArchiveStates CKTV_OutRoute::SaveArchiveStates()
{
    ModelLock lock(g_csSend);
    return SaveRecordStates(m_items);
}

void CKTV_OutRoute::RestoreArchiveStates(const ArchiveStates& states)
{
    ModelLock lock(g_csSend);
    RestoreRecordStates(m_items, states);
}
