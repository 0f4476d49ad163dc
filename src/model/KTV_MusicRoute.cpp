/*
 * Builds the music route list with kMusicInputs records, each with its own colour, curve colour,
 * numbered name, index and equaliser. Block loads, dirty flags and archive work are forwarded to
 * the records, and the archive methods hold g_csSend for their whole run.
 */
#include "model/KTV_MusicRoute.h"

namespace {
// One colour per input, read at the same position i as the record it colours.
const ColorRef kMusicColors[kMusicInputs] = {
    MakeColorRef(0, 255, 255),   MakeColorRef(223, 18, 123), MakeColorRef(2, 123, 192),
    MakeColorRef(255, 255, 0),   MakeColorRef(255, 102, 102), MakeColorRef(153, 0, 153),
};
}

CKTV_MusicRoute::CKTV_MusicRoute()
{
    for (int i = 0; i < kMusicInputs; ++i) {
        auto music = std::make_unique<CMusic_InData>();
        music->SetColor(kMusicColors[i]);
        music->SetCurveColor(g_clrMusicCurve[i]);
        // Names count from one, so i = 0 gives Music 1 and i = 2 gives Music 3.
        music->SetName(QStringLiteral("Music %1").arg(i + 1));
        music->SetIndex(i);
        music->BuildEQ(30, 32, 20000);
        // Only the first input starts with a set gain and stays visible; every other input starts
        // hidden.
        if (i == 0)
            music->SetGain(450);
        else
            music->SetVisible(0);
        m_items.push_back(std::move(music));
    }
}

void CKTV_MusicRoute::SetFromBlock(const MusicBlock& block, int i)
{
    if (CMusic_InData* music = GetAt(i))
        music->SetFromBlock(block);
}

void CKTV_MusicRoute::SetAllDirty(int flag)
{
    for (auto& music : m_items)
        music->SetAllDirty(flag);
}

bool CKTV_MusicRoute::Serialize(QDataStream& ar, bool storing)
{
    ModelLock lock(g_csSend);
    return SerializeRecords(m_items, ar, storing);
}

CKTV_MusicRoute::ArchiveStates CKTV_MusicRoute::SaveArchiveStates()
{
    ModelLock lock(g_csSend);
    return SaveRecordStates(m_items);
}

void CKTV_MusicRoute::RestoreArchiveStates(const ArchiveStates& states)
{
    ModelLock lock(g_csSend);
    RestoreRecordStates(m_items, states);
}
