#include "app/HMX270Doc.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "model/SendDataQueue.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/HeldBlocks.h"
#include "model/InitData.h"
#include "model/KTV_OutData.h"
#include "model/LegalRanges.h"
#include "model/PresetImage.h"
#include "model/StoredPresetMerge.h"

namespace {

constexpr uint8_t kSpace = 0x20;
constexpr size_t kOutNameRow = kOutBlockOffset + size_t(kOutRowName) * kRowSize; // 2312
constexpr size_t kOutBlocksStart = kOutBlockOffset;                               // 2024
static_assert(kOutNameRow == CHMX270Doc::kLockMarkerOffset);
static_assert(CHMX270Doc::kModeRows * CHMX270Doc::kModeRowSize <= kModeTableSize);
static_assert(sizeof(XoverRecord) == CHMX270Doc::kMapRecordSize);

enum class TagAge { Unknown, Current, Old };

TagAge PresetTagAge(const std::string& tag)
{
    if (tag == CHMX270Doc::kTagPresetFile || tag == CHMX270Doc::kTagHmxPresetFile)
        return TagAge::Current;
    if (tag == CHMX270Doc::kTagPresetFileOld1 || tag == CHMX270Doc::kTagPresetFileOld2)
        return TagAge::Old;
    return TagAge::Unknown;
}

TagAge AllTagAge(const std::string& tag)
{
    if (tag == CHMX270Doc::kTagAllFile)
        return TagAge::Current;
    if (tag == CHMX270Doc::kTagHmxAllFile || tag == CHMX270Doc::kTagAllFileOld1 || tag == CHMX270Doc::kTagAllFileOld2)
        return TagAge::Old;
    return TagAge::Unknown;
}

// XOR with the data-lock mask over [from, size) of an image, the marker byte excepted.
void ScrambleImage(uint8_t* bytes, size_t from)
{
    for (size_t i = from; i < dev::kImageSize; ++i)
        if (i != kOutNameRow)
            bytes[i] ^= dev::kDataLockMask;
}

// Files of older tags carry no lock record: every output name row becomes blank.
void BlankOutputNameRows(PresetImage& image)
{
    for (int k = 0; k < kMaxOutputs; ++k)
        std::memset(image.Bytes() + kOutNameRow + size_t(k) * kOutBlockSize, kSpace, kRowSize);
}

// The map file holds each crossover record with the type and slope bytes of
// both filters exchanged.
void SwapTypeAndSlope(uint8_t* record)
{
    std::swap(record[2], record[3]);
    std::swap(record[6], record[7]);
}

int PresentOutputs() { return std::clamp(g_nOutChannels, 0, kMaxOutputs); }

// The program writes every music-input block of the current settings into
// each file it saves; a body without them is no file it wrote.
bool MusicBlocksHeld(const PresetImage& image)
{
    return std::all_of(std::begin(image.music), std::end(image.music), legal::MusicBlockHeld);
}

// Copies a file's image over one of the program's, block by block: a block
// the file never filled (an output the saving device lacked, a stored preset
// it left empty) keeps what the program holds.
void MergeHeldBlocks(const PresetImage& file, PresetImage& into)
{
    PresetImage merged = file;
    for (int i = 0; i < kMusicInputs; ++i)
        if (!legal::MusicBlockHeld(file.music[i]))
            merged.music[i] = into.music[i];
    for (int k = 0; k < kMaxOutputs; ++k)
        if (!legal::OutBlockHeld(file.out[k]))
            merged.out[k] = into.out[k];
    into = merged;
}

// A file holds only the outputs the device has: the others are written as
// blocks no device ever filled, whatever the program held for them before.
void WriteAbsentOutputsAsNeverHeld(PresetImage& image)
{
    for (int k = PresentOutputs(); k < kMaxOutputs; ++k)
        image.out[k] = OutBlock{};
}

// The map a load gives the outputs. Outputs the device does not have carry no
// role; those the file holds (a bit each in `inFile`) take the file's; the
// others keep the role they have now, unless the file gives it to another
// output (one role per output). Returns a bit per output that lost its role so.
uint8_t MergeFileRoles(uint8_t* map, uint8_t inFile)
{
    uint8_t taken = 0;
    const int present = PresentOutputs();
    uint8_t merged[kMaxOutputs] = {};
    for (int k = 0; k < present; ++k) {
        if (inFile & (1u << k)) {
            merged[k] = map[k];
            continue;
        }
        const uint8_t kept = g_byOutputMap[k];
        bool given = false;
        for (int j = 0; j < present; ++j)
            given = given || ((inFile & (1u << j)) && map[j] == kept);
        merged[k] = kept != 0 && given ? uint8_t(0) : kept;
        if (kept != 0 && given)
            taken |= uint8_t(1u << k);
    }
    std::copy(std::begin(merged), std::end(merged), map);
    return taken;
}

} // namespace

CHMX270Doc::CHMX270Doc() = default;

bool CHMX270Doc::OnNewDocument()
{
    m_strTitle.clear();
    return true;
}

QByteArray CHMX270Doc::LockPasswordFromImage(const PresetImage& image)
{
    // Bytes up to the first NUL, as typed: blanks are part of a password.
    const char* field = reinterpret_cast<const char*>(image.Bytes() + kLockPasswordOffset);
    return QByteArray(field, qsizetype(strnlen(field, kLockPasswordLen)));
}

void CHMX270Doc::DropLockPassword()
{
    uint8_t* img = g_CurrentImage.Bytes();
    if (img[kOutNameRow] != kLockMarker)
        return; // no lock record here
    img[kOutNameRow] = kSpace;
    std::memset(img + kLockPasswordOffset, 0, kLockPasswordLen);
}

bool CHMX270Doc::PutLockRecord()
{
    uint8_t* img = g_CurrentImage.Bytes();
    if (!g_bDataLocked) {
        img[kOutNameRow] = kSpace;
        return false;
    }
    // Up to six bytes, NUL-padded; byte 2313 keeps its value.
    char field[kLockPasswordLen] = {};
    std::memcpy(field, g_strLockPassword.constData(), std::min(size_t(g_strLockPassword.size()), kLockPasswordLen));
    img[kOutNameRow] = kLockMarker;
    std::memcpy(img + kLockPasswordOffset, field, kLockPasswordLen);
    return true;
}

void CHMX270Doc::ApplyFileImage(const PresetImage& file)
{
    // The kept blocks take the records' values first, so the image the next
    // save or upload reads holds what the program shows.
    m_data.WriteAllToImage();
    MergeHeldBlocks(file, g_CurrentImage);
    m_byFileOutputs = HeldBlocksOf(file).out;
    m_data.SetFromFileImage(g_CurrentImage);
    // One role per output: an output the file lacked loses a role that an
    // output the file held takes.
    m_byRolesTaken = 0;
    for (int k = 0; k < PresentOutputs(); ++k) {
        const CKTV_OutData* kept = m_data.GetOutData(k);
        if ((m_byFileOutputs & (1u << k)) || !kept || kept->GetRole() == 0)
            continue;
        for (int j = 0; j < PresentOutputs(); ++j) {
            const CKTV_OutData* held = m_data.GetOutData(j);
            if ((m_byFileOutputs & (1u << j)) && held && held->GetRole() == kept->GetRole())
                m_byRolesTaken |= uint8_t(1u << k);
        }
    }
}

bool CHMX270Doc::FileStoredPresetsLackOutputs() const
{
    const uint8_t present = uint8_t((1u << PresentOutputs()) - 1);
    return std::any_of(m_fileStoredPresets.begin(), m_fileStoredPresets.end(),
                       [&](const HeldBlocks& held) { return held.Any() && (held.out & present) != present; });
}

StoredHeldBlocks CHMX270Doc::CompleteFileStoredPresets()
{
    std::lock_guard lock(g_csSend);
    StoredHeldBlocks send = m_fileStoredPresets;
    for (size_t i = 0; i < size_t(kPresetSlots); ++i) {
        const HeldBlocks& held = m_fileStoredPresets[i];
        if (!held.Any())
            continue;
        // g_PresetImages holds the device's output blocks, just read.
        const PresetImage device = g_PresetImages[i];
        MergeHeldBlocks(m_fileStoredImages[i], g_PresetImages[i]);
        send[i].out |= CompleteStoredPreset(g_PresetImages[i], held.out, device, PresentOutputs(), g_byOutputMap);
    }
    return send;
}

bool CHMX270Doc::SerializePresetFile(CFileArchive& ar)
{
    // The images and system values are shared with the transfer thread's
    // reply parser; the archive is in memory, so no file I/O runs under the lock.
    std::lock_guard lock(g_csSend);
    if (ar.IsStoring()) {
        ar.WriteTag(kTagPresetFile);
        m_data.WriteAllToImage();
        const bool locked = PutLockRecord();
        PresetImage copy = g_CurrentImage; // the image in memory is never scrambled
        WriteAbsentOutputsAsNeverHeld(copy);
        if (locked)
            ScrambleImage(copy.Bytes(), 0);
        ar.Write(copy.Bytes(), dev::kImageSize);
        return true;
    }

    std::string tag;
    if (!ar.ReadTag(tag))
        return false;
    const TagAge age = PresetTagAge(tag);
    if (age == TagAge::Unknown || ar.Remaining() != dev::kImageSize)
        return false;

    PresetImage image;
    ar.Read(image.Bytes(), dev::kImageSize);
    bool locked = false;
    if (age == TagAge::Old) {
        BlankOutputNameRows(image);
    } else if (image.Bytes()[kOutNameRow] != kSpace) {
        locked = true;
        ScrambleImage(image.Bytes(), 0);
    }
    // A damaged body that kept its tag and size is refused before anything changes.
    if (!MusicBlocksHeld(image) || !legal::ImageInRange(image))
        return false;

    g_bOldPresetFile = age == TagAge::Old;
    g_bDataLocked = locked;
    if (locked)
        g_strLockPassword = LockPasswordFromImage(image);
    // The tweeter guard runs once the view has laid out the roles the
    // outputs play after this load.
    ApplyFileImage(image);
    return true;
}

bool CHMX270Doc::SerializeAllFile(CFileArchive& ar)
{
    std::lock_guard lock(g_csSend);
    if (ar.IsStoring()) {
        ar.WriteTag(kTagAllFile);
        for (const PresetImage& stored : g_PresetImages) {
            PresetImage copy = stored;
            WriteAbsentOutputsAsNeverHeld(copy);
            ar.Write(copy.Bytes(), dev::kImageSize);
        }
        m_data.WriteAllToImage();
        const bool locked = PutLockRecord();
        PresetImage copy = g_CurrentImage;
        WriteAbsentOutputsAsNeverHeld(copy);
        if (locked)
            ScrambleImage(copy.Bytes(), kOutBlocksStart);
        ar.Write(copy.Bytes(), dev::kImageSize);

        const SysInputBlock& in = g_SysInput;
        const SysLevelBlock& lv = g_SysLevel;
        ar.WriteByte(in.source);
        ar.WriteByte(lv.advanced4);
        ar.WriteLE16(lv.wMasterVolume);
        ar.WriteByte(in.auxLayout);
        ar.WriteByte(lv.advanced5);
        ar.WriteByte(in.source);
        ar.WriteByte(in.wayMode);
        ar.WriteByte(in.secondSource);
        ar.WriteByte(in.advanced1);
        ar.WriteByte(in.advanced2);
        ar.WriteByte(in.advanced3);
        ar.WriteByte(lv.modeFlag);
        ar.WriteByte(lv.spare);
        ar.WriteByte(lv.byMasterOn);
        uint8_t map[kMaxOutputs] = {};
        std::copy_n(g_byOutputMap, PresentOutputs(), map);
        ar.Write(map, kMaxOutputs);
        return true;
    }

    std::string tag;
    if (!ar.ReadTag(tag))
        return false;
    const TagAge age = AllTagAge(tag);
    if (age == TagAge::Unknown || ar.Remaining() != 7 * dev::kImageSize + kSysValuesSize)
        return false;

    PresetImage stored[kPresetSlots];
    for (PresetImage& image : stored)
        ar.Read(image.Bytes(), dev::kImageSize);
    PresetImage current;
    ar.Read(current.Bytes(), dev::kImageSize);
    if (age == TagAge::Old) {
        for (PresetImage& image : stored)
            BlankOutputNameRows(image);
        BlankOutputNameRows(current);
    }
    const bool locked = current.Bytes()[kOutNameRow] != kSpace;
    if (locked)
        ScrambleImage(current.Bytes(), kOutBlocksStart);

    // System values; the bytes the file does not carry keep their values.
    SysInputBlock in = g_SysInput;
    SysLevelBlock lv = g_SysLevel;
    uint8_t map[kMaxOutputs];
    uint8_t firstSource = 0;
    ar.ReadByte(firstSource);
    ar.ReadByte(lv.advanced4);
    ar.ReadLE16(lv.wMasterVolume);
    ar.ReadByte(in.auxLayout);
    ar.ReadByte(lv.advanced5);
    ar.ReadByte(in.source); // the second copy wins
    ar.ReadByte(in.wayMode);
    ar.ReadByte(in.secondSource);
    ar.ReadByte(in.advanced1);
    ar.ReadByte(in.advanced2);
    ar.ReadByte(in.advanced3);
    ar.ReadByte(lv.modeFlag);
    ar.ReadByte(lv.spare);
    ar.ReadByte(lv.byMasterOn);
    ar.Read(map, kMaxOutputs);
    const uint8_t rolesTaken = MergeFileRoles(map, HeldBlocksOf(current).out);

    // The current setting and the system values must be legal before
    // anything is applied.
    if (!MusicBlocksHeld(current) || !legal::ImageInRange(current) || !legal::SystemValuesInRange(in, lv)
        || !legal::InRange(firstSource, 0, legal::kSourceMax) || !legal::RolesInRange(map, PresentOutputs()))
        return false;
    // The file's map says what each output plays, for every decision below:
    // a block that disagrees with it (a device keeps such blocks after a
    // single-preset load that left its map alone) takes the map's role, and
    // goes out with it.
    const uint8_t heldOutputs = HeldBlocksOf(current).out;
    for (int k = 0; k < PresentOutputs(); ++k)
        if (heldOutputs & (1u << k))
            current.out[k].bytes[kOutRoleByte] = map[k];

    // A stored preset holding a value outside the table is left out, and so
    // is one the file holds nothing of: neither is applied or sent, and the
    // program keeps its copy, name included. A preset stored while the data
    // was locked keeps its outputs scrambled, as the device holds them; its
    // values are checked plain.
    m_byLeftOutStored = 0;
    for (int i = 0; i < kPresetSlots; ++i) {
        m_fileStoredImages[size_t(i)] = stored[i];
        HeldBlocks& held = m_fileStoredPresets[size_t(i)];
        held = HeldBlocksOf(stored[i]);
        if (held.Any() && !legal::ImageInRange(PlainOutputsCopy(stored[i]))) {
            held = HeldBlocks{};
            m_byLeftOutStored |= uint8_t(1u << i);
        }
        if (held.Any())
            MergeHeldBlocks(stored[i], g_PresetImages[i]);
    }
    g_bOldAllFile = age == TagAge::Old;
    g_bDataLocked = locked;
    if (locked)
        g_strLockPassword = LockPasswordFromImage(current);
    g_SysInput = in;
    g_SysLevel = lv;
    std::memcpy(g_byOutputMap, map, kMaxOutputs);
    ApplyFileImage(current);
    m_byRolesTaken |= rolesTaken;

    // The file does not carry the page layout: a source that the present
    // layout does not offer becomes the input being edited.
    uint8_t& source = g_SysInput.source;
    const uint8_t fileSource = source;
    switch (g_SysInput.pageLayout) {
    case 0:
        if (source == 0 || source == 2)
            source = uint8_t(g_nCurInput);
        break;
    case 1:
        if (source == 0)
            source = uint8_t(g_nCurInput);
        break;
    case 2:
        if (source == 2)
            source = uint8_t(g_nCurInput);
        break;
    default:
        break;
    }
    m_bSourceMoved = source != fileSource;
    return true;
}

bool CHMX270Doc::SerializeMapFile(CFileArchive& ar)
{
    std::lock_guard lock(g_csSend);
    const int outputs = (g_nOutChannels >= 0 && g_nOutChannels <= kMaxOutputs) ? g_nOutChannels : kMaxOutputs;
    if (ar.IsStoring()) {
        ar.WriteTag(kTagMap);
        ar.Write(g_byOutputMap, kMaxOutputs);
        m_data.ExportCrossovers();
        for (int i = 0; i < outputs; ++i) {
            uint8_t record[kMapRecordSize];
            std::memcpy(record, &g_XoverRecords[i], kMapRecordSize);
            SwapTypeAndSlope(record);
            ar.Write(record, kMapRecordSize);
        }
        return true;
    }

    std::string tag;
    if (!ar.ReadTag(tag) || (tag != kTagMap && tag != kTagHmxMap))
        return false;
    // Maps are written by six- and eight-output devices, a record per output.
    // Records beyond the configured outputs are not read; an output the map
    // has no record for keeps its role and crossovers.
    const size_t remaining = ar.Remaining();
    if (remaining != kMaxOutputs + 6 * kMapRecordSize && remaining != kMaxOutputs + 8 * kMapRecordSize)
        return false;
    const int inFile = int((remaining - kMaxOutputs) / kMapRecordSize);
    const int read = std::min(outputs, inFile);

    uint8_t map[kMaxOutputs];
    ar.Read(map, kMaxOutputs);
    MergeFileRoles(map, uint8_t((1u << read) - 1));
    uint8_t records[kMaxOutputs][kMapRecordSize];
    bool legalValues = legal::RolesInRange(map, outputs);
    for (int i = 0; i < read; ++i) {
        ar.Read(records[i], kMapRecordSize);
        SwapTypeAndSlope(records[i]);
        legalValues = legalValues && legal::XoverInRange(records[i]);
    }
    if (!legalValues)
        return false;
    std::memcpy(g_byOutputMap, map, kMaxOutputs);
    // The caller gives every configured output g_XoverRecords[i]: those the
    // map has no record for get their own crossovers back.
    if (read < outputs)
        m_data.ExportCrossovers();
    for (int i = 0; i < read; ++i)
        std::memcpy(&g_XoverRecords[i], records[i], kMapRecordSize);
    return true;
}

bool CHMX270Doc::SerializeModeFile(CFileArchive& ar)
{
    std::lock_guard lock(g_csSend);
    if (ar.IsStoring()) {
        if (g_byModeIndex >= kModeRows)
            return false;
        ar.WriteTag(kTagModeFile);
        ar.WriteByte(g_byModeIndex);
        ar.Write(g_byModeTable + kModeRowSize * g_byModeIndex, kModeRowSize);
        return true;
    }

    std::string tag;
    if (!ar.ReadTag(tag) || tag != kTagModeFile || ar.Remaining() != 1 + kModeRowSize)
        return false;
    uint8_t index = 0;
    ar.ReadByte(index);
    if (index >= kModeRows)
        return false;
    g_byModeIndex = index;
    ar.Read(g_byModeTable + kModeRowSize * index, kModeRowSize);
    return true;
}

bool CHMX270Doc::Save(CHMX270Doc& doc, bool (CHMX270Doc::*serialize)(CFileArchive&), const QString& path)
{
    CFileArchive ar = CFileArchive::ForStoring();
    if (!(doc.*serialize)(ar))
        return false;
    return CFileArchive::WriteFileAtomically(path, ar.Bytes());
}

bool CHMX270Doc::Load(CHMX270Doc& doc, bool (CHMX270Doc::*serialize)(CFileArchive&), const QString& path)
{
    std::vector<uint8_t> bytes;
    if (!CFileArchive::ReadWholeFile(path, bytes))
        return false;
    CFileArchive ar = CFileArchive::ForLoading(std::move(bytes));
    return (doc.*serialize)(ar);
}

bool CHMX270Doc::SavePresetFile(const QString& path) { return Save(*this, &CHMX270Doc::SerializePresetFile, path); }
bool CHMX270Doc::LoadPresetFile(const QString& path) { return Load(*this, &CHMX270Doc::SerializePresetFile, path); }
bool CHMX270Doc::SaveAllFile(const QString& path) { return Save(*this, &CHMX270Doc::SerializeAllFile, path); }
bool CHMX270Doc::LoadAllFile(const QString& path) { return Load(*this, &CHMX270Doc::SerializeAllFile, path); }
bool CHMX270Doc::SaveMapFile(const QString& path) { return Save(*this, &CHMX270Doc::SerializeMapFile, path); }
bool CHMX270Doc::LoadMapFile(const QString& path) { return Load(*this, &CHMX270Doc::SerializeMapFile, path); }

QString CHMX270Doc::FileErrorText(FileKind kind, bool saving)
{
    switch (kind) {
    case FileKind::Preset:
        return saving ? Tr("Save presets file error!", "保存场景文件错误!")
                      : Tr("Read presets file  error!", "读场景文件错误!");
    case FileKind::All:
        return saving ? Tr("Save all presets file error!", "保存整机场景文件错误!")
                      : Tr("Read all presets file error!", "读整机场景文件错误!");
    case FileKind::Map:
    default:
        return saving ? Tr("Save output map error!", "保存输出配置错误!")
                      : Tr("Read output map error!", "读输出配置错误!");
    }
}

QString CHMX270Doc::LeftOutStoredText(uint8_t leftOut)
{
    QStringList numbers;
    for (int i = 0; i < kPresetSlots; ++i)
        if (leftOut & (1u << i))
            numbers << QString::number(i + 1);
    const QString list = numbers.join(QStringLiteral(", "));
    if (numbers.size() == 1)
        return Tr(QStringLiteral("Machine preset %1 in the file holds invalid data\nand was not loaded; everything else was loaded.").arg(list),
                  QStringLiteral("文件中的机器预置场景 %1 数据无效, 未加载;\n其余数据已加载。").arg(list));
    return Tr(QStringLiteral("Machine presets %1 in the file hold invalid data\nand were not loaded; everything else was loaded.").arg(list),
              QStringLiteral("文件中的机器预置场景 %1 数据无效, 未加载;\n其余数据已加载。").arg(list));
}

QString CHMX270Doc::SaveName(FileKind kind, const QString& chosenPath)
{
    QString ext;
    switch (kind) {
    case FileKind::Preset:
        ext = g_strPresetExt;
        break;
    case FileKind::All:
        ext = g_strAllExt;
        break;
    case FileKind::Map:
        ext = QStringLiteral("chac");
        break;
    }
    if (ext.isEmpty())
        return chosenPath;
    const QString typed = QFileInfo(chosenPath).suffix();
    if (typed.compare(ext, Qt::CaseInsensitive) == 0)
        return chosenPath;
    return chosenPath + '.' + ext;
}
