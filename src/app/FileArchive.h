#pragma once
// Byte-exact archive for the PC preset files. Storing collects the file's bytes
// in memory and commits them through a temporary file renamed into place, so a
// failed write never damages the old file. Loading works on the whole file read
// into memory first, so a short or foreign file is refused before anything is
// applied. Tags carry the classic one-byte length prefix (with the 0xFF long
// forms accepted on reading); multi-byte numbers are little-endian.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <QString>

class CFileArchive {
public:
    // Longest tag accepted on reading; every tag the program knows is far shorter.
    static constexpr size_t kMaxTagLength = 255;
    // No PC file of the program is this large; anything bigger is not ours.
    static constexpr size_t kMaxFileSize = 64 * 1024;

    static CFileArchive ForStoring();
    static CFileArchive ForLoading(std::vector<uint8_t> bytes);

    bool IsStoring() const { return m_bStoring; }
    bool IsLoading() const { return !m_bStoring; }

    // Storing.
    void WriteTag(const std::string& tag);
    void Write(const void* data, size_t size);
    void WriteByte(uint8_t value);
    void WriteLE16(uint16_t value);

    // Loading: each returns false when the bytes run out (nothing is consumed then).
    // ReadTag also refuses a tag longer than kMaxTagLength or a wide-string marker.
    bool ReadTag(std::string& tag);
    bool Read(void* data, size_t size);
    bool ReadByte(uint8_t& value);
    bool ReadLE16(uint16_t& value);

    size_t Position() const { return m_nPos; }
    size_t Remaining() const { return m_bytes.size() - m_nPos; }
    void Seek(size_t pos) { m_nPos = pos <= m_bytes.size() ? pos : m_bytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

    // Reads the whole file; false when it cannot be opened or read, or is larger
    // than kMaxFileSize.
    static bool ReadWholeFile(const QString& path, std::vector<uint8_t>& bytes);
    // Writes the bytes to a temporary file beside `path` and renames it over
    // `path`; on any failure the old file stays as it was.
    static bool WriteFileAtomically(const QString& path, const std::vector<uint8_t>& bytes);

private:
    explicit CFileArchive(bool storing) : m_bStoring(storing) {}

    bool m_bStoring;
    std::vector<uint8_t> m_bytes;
    size_t m_nPos = 0;
};
