#pragma once
// The program's few persistent settings: the last folders of the PC file
// dialogs, the firmware file and its folder, and the curve-display setting.
// They live in the per-user settings store under registry-style key paths.
// The main view owns one of these with its four folder buffers.
#include <functional>

#include <QString>

class CRegistrySettings {
public:
    // Key paths and value names as the store keeps them.
    static constexpr const char* kKeyPcFile = "Software\\TRV350_1.exe\\PC_File";
    static constexpr const char* kValFilePath = "File_Path";
    static constexpr const char* kValAllFilePath = "AllFile_Path";
    static constexpr const char* kValMapPath = "Map_Path";
    static constexpr const char* kValHex = "Hex";
    static constexpr const char* kValHexName = "Hex_Name"; // declared by the format, unused
    static constexpr const char* kKeyDspMcu = "Software\\TRV350_1.exe\\DspMcu";
    static constexpr const char* kValName = "Name";
    static constexpr const char* kValPath = "Path";
    static constexpr const char* kKeyLineSet = "Software\\TRV350_1.exe\\Line_Set";
    static constexpr const char* kValLineSet = "Line_Set";

    // Folder buffers: 1 single-preset, 2 all-presets, 3 output map, 4 firmware.
    enum Folder { kFolderPreset = 1, kFolderAll = 2, kFolderMap = 3, kFolderFirmware = 4 };

    // `documentsFolder` empty: the user's Documents folder (not created).
    explicit CRegistrySettings(const QString& documentsFolder = {});

    const QString& DocumentsFolder() const { return m_strDocuments; }
    // Folder buffer n (1..4); empty for other n.
    QString GetFolder(int n) const;
    void SetFolder(int n, const QString& folder);

    // Brings folder value n (1..4) into buffer n; a missing key is created with
    // the Documents folder in all four values, and a value that is unreadable or
    // names no directory is replaced by the Documents folder.
    bool ReadFolderSetting(int n);
    // Stores buffer n (1..4); n = 0 only makes sure the key exists.
    bool WriteFolderSetting(int n);
    static bool IsNotDirectory(const QString& path);

    // Firmware file path (g_strFirmwarePath) and folder (buffer 4).
    bool ReadFirmwareSetting();
    bool SaveFirmwareSetting();
    // Curve-display setting (g_bShowAllCurves).
    bool ReadLineSetSetting();
    bool SaveLineSetSetting();

    // Runs after SaveLineSetSetting so the view can redraw the output graph.
    std::function<void()> m_onLineSetSaved;

private:
    static QString ValueNameOfFolder(int n);
    static bool PcFileKeyExists();
    void CreatePcFileKey();
    // The value name of folder n in an existing PC-file key. Empty when the
    // key was missing (it is created with every folder filled in) or n names
    // no folder: the caller then has nothing more to read or write.
    QString OpenFolderValue(int n);

    QString m_strDocuments;
    QString m_strFolder[5]; // index 0 unused
};
