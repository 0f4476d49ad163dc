/*
 * Serialises to and from an in-memory byte vector: storing appends to m_bytes, and loading reads
 * from m_nPos forward with bounds checks. Read is the one bounded primitive that ReadByte,
 * ReadLE16 and ReadTag build on, so a short buffer makes each of them return false. ReadWholeFile
 * and WriteFileAtomically move those bytes between disk and the vector, the second through
 * QSaveFile.
 */
#include "app/FileArchive.h"

#include <QFile>
#include <QSaveFile>

#include <cstring>

#include "platform/ByteOrder.h"
#include "platform/RegularFile.h"

CFileArchive CFileArchive::ForStoring()
{
    return CFileArchive(true);
}

CFileArchive CFileArchive::ForLoading(std::vector<uint8_t> bytes)
{
    CFileArchive ar(false);
    ar.m_bytes = std::move(bytes);
    return ar;
}

void CFileArchive::WriteTag(const std::string& tag)
{
    const size_t n = tag.size();
    // A length of 300 goes out as FF 2C 01. 0xFFFE and 0xFFFF are never written as a 16-bit
    // length, which keeps them free as the markers ReadTag tests.
    if (n < 0xFF) {
        WriteByte(uint8_t(n));
    } else if (n < 0xFFFE) {
        WriteByte(0xFF);
        WriteLE16(uint16_t(n));
    } else {
        // Long form: FF, then FF FF as the 16-bit escape, then the length as 32-bit little-endian
        // in the last four bytes, which WriteLE32 fills.
        uint8_t prefix[7] = {0xFF, 0xFF, 0xFF};
        platform::WriteLE32(prefix + 3, uint32_t(n));
        Write(prefix, sizeof prefix);
    }
    Write(tag.data(), n);
}

void CFileArchive::Write(const void* data, size_t size)
{
    const auto* p = static_cast<const uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), p, p + size);
}

void CFileArchive::WriteByte(uint8_t value)
{
    m_bytes.push_back(value);
}

void CFileArchive::WriteLE16(uint16_t value)
{
    uint8_t b[2];
    platform::WriteLE16(b, value);
    Write(b, 2);
}

bool CFileArchive::ReadTag(std::string& tag)
{
    const size_t start = m_nPos;
    // Any failure rewinds to the tag's first byte, so a refused tag leaves the position as it was.
    auto fail = [&] {
        m_nPos = start;
        return false;
    };
    uint8_t b = 0;
    if (!ReadByte(b))
        return fail();
    size_t length = b;
    if (b == 0xFF) {
        uint16_t w = 0;
        if (!ReadLE16(w))
            return fail();
        length = w;
        if (w == 0xFFFE) // marks a wide-character string, which no tag is
            return fail();
        if (w == 0xFFFF) {
            uint8_t d[4];
            if (!Read(d, 4))
                return fail();
            length = platform::ReadLE32(d);
        }
    }
    // Checking against Remaining before assign keeps the copy inside m_bytes. A length beyond
    // kMaxTagLength fails even when the bytes are there.
    if (length > kMaxTagLength || length > Remaining())
        return fail();
    tag.assign(reinterpret_cast<const char*>(m_bytes.data() + m_nPos), length);
    m_nPos += length;
    return true;
}

bool CFileArchive::Read(void* data, size_t size)
{
    if (size > Remaining())
        return false;
    // An empty vector's data() may be null, and memcpy needs valid pointers even for zero bytes.
    if (size)
        std::memcpy(data, m_bytes.data() + m_nPos, size);
    m_nPos += size;
    return true;
}

bool CFileArchive::ReadByte(uint8_t& value)
{
    return Read(&value, 1);
}

bool CFileArchive::ReadLE16(uint16_t& value)
{
    uint8_t b[2];
    if (!Read(b, 2))
        return false;
    value = platform::ReadLE16(b);
    return true;
}

bool CFileArchive::ReadWholeFile(const QString& path, std::vector<uint8_t>& bytes)
{
    QFile file;
    if (!platform::OpenRegularFile(file, path))
        return false;
    // One byte more than the limit tells an oversized file from one of exactly the limit.
    const QByteArray data = file.read(qint64(kMaxFileSize) + 1);
    if (file.error() != QFileDevice::NoError || size_t(data.size()) > kMaxFileSize)
        return false;
    bytes.assign(data.begin(), data.end());
    return true;
}

bool CFileArchive::WriteFileAtomically(const QString& path, const std::vector<uint8_t>& bytes)
{
    QSaveFile file(path);
    // Unbuffered, so a failing write reports at once rather than in the
    // buffer flush on commit, where an error could go unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const qint64 size = qint64(bytes.size());
    if (file.write(reinterpret_cast<const char*>(bytes.data()), size) != size) {
        // Cancelling drops the temporary file, so the file at path is untouched.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
