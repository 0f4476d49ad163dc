#pragma once
// Open, save and folder dialogs with the accessors the pages are written
// against: the chosen path and its parts, a multiple selection walked path by
// path, and a chosen folder. A thin layer over QFileDialog; tests answer it
// through a scripted chooser instead.
#include <functional>

#include <QString>
#include <QStringList>

#include "platform/gui/WinDefs.h"

class QWidget;

class CFileDialogST {
public:
    using DWORD = platform::DWORD;
    using UINT = platform::UINT;
    using POSITION = int;
    static constexpr POSITION kNullPosition = -1;

    static constexpr DWORD OFN_READONLY = 0x1;
    static constexpr DWORD OFN_OVERWRITEPROMPT = 0x2;
    static constexpr DWORD OFN_HIDEREADONLY = 0x4;
    static constexpr DWORD OFN_NOCHANGEDIR = 0x8;
    static constexpr DWORD OFN_ALLOWMULTISELECT = 0x200;
    static constexpr DWORD OFN_PATHMUSTEXIST = 0x800;
    static constexpr DWORD OFN_FILEMUSTEXIST = 0x1000;
    static constexpr DWORD OFN_EXPLORER = 0x80000;

    // What a dialog asks and what the user answered.
    struct Request {
        enum Kind { Open, Save, Folder } kind = Open;
        QString title;
        QString initialPath; // a file name or folder to start from
        QStringList nameFilters;
        QString defaultExt;
        bool defaultExtOverOtherExt = false; // see SetDefaultExtOverOtherExt
        bool multiSelect = false;
        bool fileMustExist = false;
        bool overwritePrompt = false;
        QWidget* parent = nullptr;
    };
    struct Answer {
        bool accepted = false;
        QStringList paths; // full paths; one folder for a folder request
    };
    using Chooser = std::function<Answer(const Request&)>;
    // Replaces the system dialogs; an empty chooser restores them.
    static void SetChooserForTesting(Chooser chooser);

    // fileName, when given, is the caller's buffer: it holds the initial
    // name and receives the chosen path. The filter is the pairs of
    // description and patterns separated by NULs (or by '|').
    CFileDialogST(bool open, const QString& defaultExt, QString* fileName, DWORD flags, const QString& filter,
                  QWidget* parent = nullptr);
    CFileDialogST();
    virtual ~CFileDialogST();

    virtual int DoModal();
    // The title of an open or save dialog; empty: the system's own.
    void SetTitle(const QString& title) { m_strTitle = title; }
    // A save whose typed name ends in another extension ("Room.v2") gets the
    // default one appended as well, in the dialog, so the overwrite question
    // sees the name that will be written ("Room.v2.qzds").
    void SetDefaultExtOverOtherExt(bool on) { m_bDefaultExtOverOtherExt = on; }

    QString GetPathName() const;
    QString GetFileName() const { return m_strFileTitle; }
    QString GetFileTitle() const;
    QString GetFileExt() const;
    QString GetFileDir() const;
    QString GetFileDrive() const;
    POSITION GetStartPosition() const { return 0; }
    QString GetNextPathName(POSITION& pos) const;

    int SelectFolder(const QString& title, const QString& startFolder, UINT browseFlags = 0, QWidget* parent = nullptr);
    QString GetSelectedFolder() const { return m_strFolder; }

    DWORD GetFlags() const { return m_dwFlags; }
    bool IsOpenDialog() const { return m_bOpen; }
    // The Qt name filters of a NUL- or '|'-separated filter.
    static QStringList NameFilters(const QString& filter);

private:
    QString& FileBuffer() { return m_pCallerFile ? *m_pCallerFile : m_strFile; }
    const QString& FileBuffer() const { return m_pCallerFile ? *m_pCallerFile : m_strFile; }
    static Answer RunSystemDialog(const Request& request);

    bool m_bOpen = true;
    DWORD m_dwFlags = OFN_EXPLORER;
    QString m_strDefaultExt;
    bool m_bDefaultExtOverOtherExt = false;
    QString m_strFilter;
    QWidget* m_pParent = nullptr;
    QString* m_pCallerFile = nullptr;
    QString m_strFile;      // the file buffer when the caller gives none
    QString m_strFileTitle; // name and extension of the chosen file
    QString m_strFolder;    // the folder chosen with SelectFolder
    QString m_strTitle;
};
