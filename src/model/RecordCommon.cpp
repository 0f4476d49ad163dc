#include "model/RecordCommon.h"

#include <cstring>

#include <QIODevice>
#include <QStringEncoder>

#include "model/DataDefine.h"
#include "model/KTVEQ.h"

bool FitsFixedField(const QString& text, int size)
{
    QStringEncoder encoder("GBK");
    const qsizetype bytes = encoder.isValid() ? QByteArray(encoder.encode(text)).size() : text.toLatin1().size();
    return bytes < size;
}

bool WriteNameField(uint8_t* row, const QString& name)
{
    constexpr int kNameField = 8;
    if (!row || !FitsFixedField(name, kNameField))
        return false;
    char field[kNameField];
    if (!CStringToFixed(field, kNameField, name))
        return false;
    std::memcpy(row, field, kNameField);
    return true;
}

QByteArray SaveEqArchive(CKTVEQ& eq)
{
    QByteArray bytes;
    QDataStream ar(&bytes, QIODevice::WriteOnly);
    eq.Serialize(ar, true);
    return bytes;
}

void RestoreEqArchive(CKTVEQ& eq, const QByteArray& bytes)
{
    QDataStream ar(bytes);
    eq.Serialize(ar, false);
}

bool LoadEqKeepingOld(CKTVEQ& eq, QDataStream& ar)
{
    const QByteArray old = SaveEqArchive(eq);
    if (eq.Serialize(ar, false))
        return true;
    RestoreEqArchive(eq, old);
    return false;
}
