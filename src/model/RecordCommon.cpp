/*
 * Implements the shared texts, curve layout, name-field writer and equaliser archive helpers the
 * channel records call. A name reaches a row only after FitsFixedField and CStringToFixed accept
 * it. An equaliser load first saves the equaliser's archive bytes, so a short read can put them
 * back.
 */
#include "model/RecordCommon.h"

#include <cstring>

#include <QIODevice>
#include <QStringEncoder>

#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/KTVEQ.h"

QString PolarityText(int polarity)
{
    if (g_bChinese)
        return polarity ? QStringLiteral("反相") : QStringLiteral("正相");
    return polarity ? QStringLiteral("Pol-") : QStringLiteral("Pol+");
}

QString OnOffText(int on)
{
    return on ? QStringLiteral("On") : QStringLiteral("OFF");
}

QString NoiseGateText(int code)
{
    if (code == 0)
        return QStringLiteral("OFF");
    // Code 100 shows -20.0dBu and code 120 shows 0.0dBu.
    return QString::asprintf("%0.1fdBu", double(code - 120));
}

void LayoutCurvePoints(FilterPoint* curve, CurvePointF* curveF, int width, int height)
{
    for (int i = 0; i < kFreqPoints; ++i) {
        curve[i].x = FreqToLogStep(g_dFreqTable[i], width) + CFilter::kGraphLeft;
        curve[i].y = height / 2;
        curveF[i].x = FreqToLogStepF(g_dFreqTable[i], width) + float(CFilter::kGraphLeft);
    }
}

void CopyCurveY(const CKTVEQ& eq, FilterPoint* curve, CurvePointF* curveF)
{
    for (int i = 0; i < kFreqPoints; ++i) {
        curve[i].y = eq.m_ptCurve[i].y;
        curveF[i].y = eq.m_ptCurveF[i].y;
    }
}

bool FitsFixedField(const QString& text, int size)
{
    // Without a GBK encoder the Latin-1 length is used instead. The byte count must stay strictly
    // below size, leaving room for a NUL, so an 8-byte field takes at most 7 bytes.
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
    // The row is written only after both checks pass, so a refused name leaves all 8 bytes as they
    // were.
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
    // Whatever a partial load changed is overwritten from these saved bytes.
    const QByteArray old = SaveEqArchive(eq);
    if (eq.Serialize(ar, false))
        return true;
    RestoreEqArchive(eq, old);
    return false;
}
