#pragma once
// The document: owner of the data root and of the PC preset file formats
// (single preset, all presets, output map and the unused mode file).
// Loads read the whole file first and change nothing unless it is complete,
// well-formed and holds only legal values; saves go through a temporary file
// renamed into place.
#include <array>
#include <string>

#include <QString>

#include "app/FileArchive.h"
#include "model/HeldBlocks.h"
#include "model/KTV_Data.h"

class CHMX270Doc {
public:
    // File tags.
    static constexpr const char* kTagAllFile = "TRV350_ALLFile_3.0";
    static constexpr const char* kTagPresetFile = "TRV350_File_3.0";
    static constexpr const char* kTagMap = "TRV350_Map";
    static constexpr const char* kTagAllFileOld1 = "TRV350_ALLFile_1.0";
    static constexpr const char* kTagAllFileOld2 = "TRV350_ALLFile_2.0";
    static constexpr const char* kTagPresetFileOld1 = "TRV350_File_1.0";
    static constexpr const char* kTagPresetFileOld2 = "TRV350_File_2.0";
    static constexpr const char* kTagHmxAllFile = "HMX270_ALLFile_1.0";  // read as old
    static constexpr const char* kTagHmxPresetFile = "HMX270_File_1.0";  // read as current
    static constexpr const char* kTagHmxMap = "HMX270_Map";
    static constexpr const char* kTagModeFile = "Mode_460_File";

    // Image byte of the lock marker (row 36 of output 0) and of the password.
    static constexpr size_t kLockMarkerOffset = 2312;
    static constexpr size_t kLockPasswordOffset = 2314;
    static constexpr size_t kSysValuesSize = 23;
    static constexpr size_t kPresetFileSize = 1 + 15 + dev::kImageSize;                         // 4,408
    static constexpr size_t kAllFileSize = 1 + 18 + 7 * dev::kImageSize + kSysValuesSize;      // 30,786
    static constexpr size_t kMapRecordSize = 8;
    static constexpr int kModeRows = 4;
    static constexpr size_t kModeRowSize = 16;

    enum class FileKind { Preset, All, Map };

    CHMX270Doc();
    CHMX270Doc(const CHMX270Doc&) = delete;
    CHMX270Doc& operator=(const CHMX270Doc&) = delete;

    // The framework's new-document step: an empty title, so the main window
    // shows only the application title.
    bool OnNewDocument();
    const QString& GetTitle() const { return m_strTitle; }

    // The framework's own document serialization stores nothing: the PC
    // files go through the routines below.
    void Serialize(CFileArchive&) {}

    // Archive routines; the direction follows the archive. A load returns false
    // for an unknown tag, a file of the wrong size or a value outside its legal
    // range, and then changes nothing.
    bool SerializePresetFile(CFileArchive& ar);
    bool SerializeAllFile(CFileArchive& ar);
    bool SerializeMapFile(CFileArchive& ar);
    bool SerializeModeFile(CFileArchive& ar);

    // Whole-file operations used by the view's file commands.
    bool SavePresetFile(const QString& path);
    bool LoadPresetFile(const QString& path);
    bool SaveAllFile(const QString& path);
    bool LoadAllFile(const QString& path);
    bool SaveMapFile(const QString& path);
    bool LoadMapFile(const QString& path);

    // The message a failed save or load of that kind shows, in the UI language.
    static QString FileErrorText(FileKind kind, bool saving);
    // The message after an all-presets load that left out the stored presets
    // of `leftOut` (a bit each), in the UI language.
    static QString LeftOutStoredText(uint8_t leftOut);
    // The name a save really writes to: a single preset or an all-presets file
    // whose typed extension differs from the current one gets that extension
    // appended; an output map gets ".chac".
    static QString SaveName(FileKind kind, const QString& chosenPath);
    // The lock password carried in the current image's lock record.
    static QByteArray LockPasswordFromImage(const PresetImage& image);
    // After an unlock: a lock record left in the current image (by a locked
    // save or a locked file) loses its password, so the old password never
    // reaches the device or a later file in the clear.
    static void DropLockPassword();

    // A bit per output whose block the last loaded PC file filled: the
    // upload after the load sends only those.
    uint8_t FileOutputs() const { return m_byFileOutputs; }
    // A bit per output the last loaded file lacked whose role it gives to
    // an output it holds: that output's role becomes 0.
    uint8_t RolesTakenByTheFile() const { return m_byRolesTaken; }
    // Per stored preset, the blocks the last loaded all-presets file held;
    // nothing for a stored preset it left out.
    const StoredHeldBlocks& FileStoredPresets() const { return m_fileStoredPresets; }
    // A bit per stored preset the last all-presets load left out because it
    // holds a value outside its legal range.
    uint8_t LeftOutStoredPresets() const { return m_byLeftOutStored; }
    // Whether the last all-presets load moved the file's source to the input
    // being edited, because the page layout does not offer it.
    bool SourceMovedByLoad() const { return m_bSourceMoved; }
    // Whether a stored preset that file held lacks an output the device has:
    // the device's own blocks decide what those outputs get.
    bool FileStoredPresetsLackOutputs() const;
    // Once the device's stored output blocks have been read into
    // g_PresetImages: each stored preset the file held becomes the file's,
    // made whole for the device (CompleteStoredPreset). Returns, per stored
    // preset, the blocks to send.
    StoredHeldBlocks CompleteFileStoredPresets();

    CKTV_Data m_data;  // the data root of the whole run
    CKTV_Data m_data2; // kept alongside, used by nothing

private:
    static bool Save(CHMX270Doc& doc, bool (CHMX270Doc::*serialize)(CFileArchive&), const QString& path);
    static bool Load(CHMX270Doc& doc, bool (CHMX270Doc::*serialize)(CFileArchive&), const QString& path);
    // Puts the lock record (or the clear marker) into g_CurrentImage and
    // returns whether the data is locked.
    static bool PutLockRecord();
    // Applies a file's current settings: the blocks the file filled replace
    // those of g_CurrentImage and load their records (the effect record
    // included, so a later save keeps the file's effect block); the others
    // keep what the records hold. Nothing is sent.
    void ApplyFileImage(const PresetImage& file);

    QString m_strTitle;
    uint8_t m_byFileOutputs = 0xFF;
    StoredHeldBlocks m_fileStoredPresets = AllStoredHeld();
    std::array<PresetImage, kPresetSlots> m_fileStoredImages{};
    uint8_t m_byLeftOutStored = 0;
    uint8_t m_byRolesTaken = 0;
    bool m_bSourceMoved = false;
};
