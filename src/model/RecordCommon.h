#pragma once
// Small pieces the channel records share: the channel colour, the lock every
// record operation takes, the texts of delay codes and the archive helpers.
#include <cstdint>
#include <mutex>
#include <vector>

#include <QByteArray>
#include <QDataStream>
#include <QString>

#include "model/SendDataQueue.h"

class CKTVEQ;
struct FilterPoint;
struct CurvePointF;

// A channel colour as red, green and blue (0x00BBGGRR, as the colour tables give it).
using ColorRef = uint32_t;
constexpr ColorRef MakeColorRef(int r, int g, int b)
{
    return ColorRef(uint8_t(r)) | (ColorRef(uint8_t(g)) << 8) | (ColorRef(uint8_t(b)) << 16);
}

// Every record operation runs under the model lock (recursive, never held
// across I/O or a wait), so the transfer thread's scheduler and the UI thread's
// setters see each value together with its dirty flag.
using ModelLock = std::lock_guard<platform::GuardedRecursiveMutex>;

// A delay code counts samples at 48 kHz.
inline QString DelayCodeText(int code)
{
    return QString::asprintf("%0.2fms", code / 48.0);
}

// Texts the channel records show alike.
QString PolarityText(int polarity); // Pol+/Pol- (正相/反相)
QString OnOffText(int on);          // On/OFF
QString NoiseGateText(int code);    // OFF at 0, else dBu with 120 as 0 dBu

// Lays a channel's curve points (kFreqPoints each) on a graph of the given
// size: x on the frequency axis, integer y at mid-height.
void LayoutCurvePoints(FilterPoint* curve, CurvePointF* curveF, int width, int height);
// Copies the equaliser's summed curve (y values only) into a channel's points.
void CopyCurveY(const CKTVEQ& eq, FilterPoint* curve, CurvePointF* curveF);

// True when text (as GBK bytes, like every name field) fits a NUL-padded
// field of `size` bytes, so a writer can keep a row it would otherwise refuse.
bool FitsFixedField(const QString& text, int size);
// Writes a name NUL-padded into an 8-byte name row when it fits; a name that
// does not fit leaves the row as it was (the image keeps the name it holds,
// for instance eight characters read from the device) and returns false.
bool WriteNameField(uint8_t* row, const QString& name);

// Archive forms are little-endian whatever the stream was set to; the
// stream's own order comes back when the guard ends.
class ArchiveByteOrder {
public:
    explicit ArchiveByteOrder(QDataStream& ar) : m_ar(ar), m_order(ar.byteOrder())
    {
        m_ar.setByteOrder(QDataStream::LittleEndian);
    }
    ~ArchiveByteOrder() { m_ar.setByteOrder(m_order); }
    ArchiveByteOrder(const ArchiveByteOrder&) = delete;
    ArchiveByteOrder& operator=(const ArchiveByteOrder&) = delete;

private:
    QDataStream& m_ar;
    QDataStream::ByteOrder m_order;
};

// An equaliser's archive form as bytes, and back: what a record keeps to undo
// a load that ran short.
QByteArray SaveEqArchive(CKTVEQ& eq);
void RestoreEqArchive(CKTVEQ& eq, const QByteArray& bytes);
// Loads an equaliser; on a short read every filter gets its old values back.
bool LoadEqKeepingOld(CKTVEQ& eq, QDataStream& ar);

// A list's records in order, without a count (the lists and the data root).
// Each record keeps what it had when its own load runs short; these undo the
// records already loaded, so a list's load is all or nothing.
template <typename Items>
auto SaveRecordStates(Items& items)
{
    std::vector<decltype(items.front()->SaveArchiveState())> states;
    for (auto& item : items)
        states.push_back(item->SaveArchiveState());
    return states;
}

template <typename Items, typename States>
void RestoreRecordStates(Items& items, const States& states)
{
    for (size_t i = 0; i < items.size() && i < states.size(); ++i)
        items[i]->RestoreArchiveState(states[i]);
}

template <typename Items>
bool SerializeRecords(Items& items, QDataStream& ar, bool storing)
{
    if (storing) {
        for (auto& item : items)
            if (!item->Serialize(ar, true))
                return false;
        return true;
    }
    const auto saved = SaveRecordStates(items);
    for (auto& item : items) {
        if (!item->Serialize(ar, false)) {
            RestoreRecordStates(items, saved);
            return false;
        }
    }
    return true;
}
