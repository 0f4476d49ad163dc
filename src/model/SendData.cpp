/*
 * Cuts a frame into USB reports by moving a read position through its bytes, and reports its batch
 * flags according to the link type.
 */
#include "model/SendData.h"

#include <algorithm>
#include <cstring>

#include "model/Globals.h"

uint8_t g_HidOutReport[dev::kHidReportSize]{};

int CSendData::WritableLen() const
{
    return std::clamp(m_nLen, 0, int(m_data.size()));
}

int CSendData::IsLastA() const
{
    return (g_nConnectType != 0 || m_nReadPos == m_nLen) ? m_bLastA : 0;
}

int CSendData::IsLastB() const
{
    return (g_nConnectType != 0 || m_nReadPos >= m_nLen) ? m_bLastB : 0;
}

int CSendData::IsPending() const
{
    // With link type 0, pending means bytes remain to be written. With any other link type it is
    // the stored flag.
    return g_nConnectType != 0 ? m_bPending : (m_nReadPos < m_nLen ? 1 : 0);
}

bool CSendData::NextPacket()
{
    return NextPacket(g_HidOutReport);
}

bool CSendData::NextPacket(uint8_t (&report)[dev::kHidReportSize])
{
    const int total = WritableLen();
    if (m_nReadPos >= total)
        return false;
    // Each report carries at most 64 frame bytes after the id byte. A 100-byte frame goes out as
    // 64 bytes and then 36 bytes, with the rest of the second report zeroed.
    constexpr int kChunk = int(dev::kHidReportSize) - 1;
    const int n = std::min(kChunk, total - m_nReadPos);
    std::memset(report, 0, sizeof report);
    std::memcpy(report + 1, m_data.data() + m_nReadPos, size_t(n));
    m_nReadPos += n;
    return true;
}
