/*
 * Turns the stored flags, filter and file buffer into a Request, answers it through the test
 * chooser when one is set or else through a QFileDialog subclass, and writes the answer back. An
 * accepted open or save answer goes into the file buffer, which is the caller's string when one
 * was given. The buffer holds either one path, or a folder followed by NUL-separated names and a
 * closing NUL. The path accessors split only the part before the first NUL, while GetNextPathName
 * walks the names. Each dialog first checks that no guarded lock is held and keeps a ModalScope
 * alive while it runs.
 */
#include "widgets/FileDialogST.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/ModalGuard.h"
#include "platform/ModalScope.h"

namespace {

// A function-local static, built on first use; while the std::function is empty, the system dialog
// runs.
CFileDialogST::Chooser& TheChooser()
{
    static CFileDialogST::Chooser chooser;
    return chooser;
}

const QChar kNul(QChar::Null);

// The parts of a path: drive ("C:" or empty), folder with its trailing
// separator, name and extension with its dot.
struct PathParts {
    QString drive, dir, name, ext;
};

// Example: "C:\Data\Room.qzds" gives drive "C:", dir "\Data\", name "Room" and ext ".qzds";
// "archive.tar.gz" splits at the last dot into "archive.tar" and ".gz", and a name with no dot has
// an empty ext.
PathParts SplitPath(const QString& path)
{
    PathParts parts;
    QString rest = path;
    if (rest.size() >= 2 && rest[1] == QLatin1Char(':') && rest[0].isLetter()) {
        parts.drive = rest.left(2);
        rest = rest.mid(2);
    }
    // Takes the later of either separator; with neither, both searches give -1, so dir is empty
    // and the whole rest is the file.
    const int slash = int(std::max(rest.lastIndexOf(QLatin1Char('/')), rest.lastIndexOf(QLatin1Char('\\'))));
    parts.dir = rest.left(slash + 1);
    const QString file = rest.mid(slash + 1);
    const int dot = int(file.lastIndexOf(QLatin1Char('.')));
    parts.name = dot < 0 ? file : file.left(dot);
    parts.ext = dot < 0 ? QString() : file.mid(dot);
    return parts;
}

// The system dialog; given an extension, a save gives a name typed with
// another extension that one too before its own overwrite question looks at
// it.
class SystemFileDialog : public QFileDialog {
public:
    SystemFileDialog(QWidget* parent, const QString& title, QString extOverOther)
        : QFileDialog(parent, title), m_ext(std::move(extOverOther))
    {
    }

    // m_ext is empty unless this is a save with the flag on, so only then is a name changed. The
    // suffix is compared case-insensitively, so "Room.QZDS" with "qzds" is kept, while "Room.v2"
    // becomes "Room.v2.qzds".
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (!m_ext.isEmpty() && files.size() == 1) {
            const QFileInfo chosen(files.front());
            if (!chosen.isDir() && !chosen.fileName().isEmpty()
                && chosen.suffix().compare(m_ext, Qt::CaseInsensitive) != 0) {
                // The dialog leaves a name edit that has the focus as typed.
                setFocus();
                selectFile(chosen.filePath() + QLatin1Char('.') + m_ext);
            }
        }
        QFileDialog::accept();
    }

private:
    QString m_ext;
};

} // namespace

void CFileDialogST::SetChooserForTesting(Chooser chooser) { TheChooser() = std::move(chooser); }

CFileDialogST::CFileDialogST(bool open, const QString& defaultExt, QString* fileName, DWORD flags, const QString& filter,
                             QWidget* parent)
    : m_bOpen(open), m_dwFlags(flags | OFN_EXPLORER), m_strDefaultExt(defaultExt), m_strFilter(filter), m_pParent(parent),
      m_pCallerFile(fileName)
{
}

CFileDialogST::CFileDialogST() = default;

CFileDialogST::~CFileDialogST() = default;

QStringList CFileDialogST::NameFilters(const QString& filter)
{
    // Any NUL makes NUL the separator, otherwise '|'. Fields are read in pairs, an odd field left
    // at the end is dropped, and an empty pair (a double-NUL end) stops the loop.
    const QChar sep = filter.contains(kNul) ? kNul : QLatin1Char('|');
    const QStringList fields = filter.split(sep);
    QStringList out;
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        QString description = fields[i].trimmed();
        const QString patterns = fields[i + 1].trimmed();
        if (description.isEmpty() && patterns.isEmpty())
            break;
        // Qt reads the patterns from the last parentheses.
        if (description.endsWith(QLatin1Char(')')) && description.contains(QLatin1Char('(')))
            description = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
        QString list = patterns;
        list.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << QStringLiteral("%1 (%2)").arg(description, list.simplified());
    }
    return out;
}

CFileDialogST::Answer CFileDialogST::RunSystemDialog(const Request& request)
{
    // Applies only to saves; open and folder dialogs get an empty extension and accept unchanged.
    const bool extOverOther = request.kind == Request::Save && request.defaultExtOverOtherExt;
    SystemFileDialog dialog(request.parent, request.title, extOverOther ? request.defaultExt : QString());
    Answer answer;
    if (request.kind == Request::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (!request.initialPath.isEmpty())
            dialog.setDirectory(request.initialPath);
    } else {
        dialog.setAcceptMode(request.kind == Request::Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        if (request.kind == Request::Open)
            dialog.setFileMode(request.multiSelect ? QFileDialog::ExistingFiles
                                                   : (request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
        else
            dialog.setFileMode(QFileDialog::AnyFile);
        if (!request.overwritePrompt)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (!request.nameFilters.isEmpty())
            dialog.setNameFilters(request.nameFilters);
        if (!request.defaultExt.isEmpty())
            dialog.setDefaultSuffix(request.defaultExt);
        // An existing folder opens the dialog there; any other non-empty path is preselected as a
        // file name.
        if (QFileInfo(request.initialPath).isDir())
            dialog.setDirectory(request.initialPath);
        else if (!request.initialPath.isEmpty())
            dialog.selectFile(request.initialPath);
    }
    answer.accepted = dialog.exec() == QDialog::Accepted;
    if (answer.accepted)
        answer.paths = dialog.selectedFiles();
    return answer;
}

int CFileDialogST::DoModal()
{
    Request request;
    request.kind = m_bOpen ? Request::Open : Request::Save;
    request.title = m_strTitle;
    // Only the text before the first NUL is used, so a buffer left by a multiple selection starts
    // from its folder.
    request.initialPath = FileBuffer().section(kNul, 0, 0);
    request.nameFilters = NameFilters(m_strFilter);
    request.defaultExt = m_strDefaultExt;
    request.defaultExtOverOtherExt = m_bDefaultExtOverOtherExt;
    // Multiple selection is honoured only for open dialogs.
    request.multiSelect = m_bOpen && (m_dwFlags & OFN_ALLOWMULTISELECT);
    request.fileMustExist = m_dwFlags & OFN_FILEMUSTEXIST;
    request.overwritePrompt = m_dwFlags & OFN_OVERWRITEPROMPT;
    request.parent = m_pParent;
    platform::CheckNoGuardedLockForModal("A file dialog");
    const platform::ModalScope modal;
    const Answer answer = TheChooser() ? TheChooser()(request) : RunSystemDialog(request);
    // An accepted answer without paths counts as a cancel; the buffer and file name keep their old
    // values.
    if (!answer.accepted || answer.paths.isEmpty())
        return platform::IDCANCEL;
    QString& buffer = FileBuffer();
    if (answer.paths.size() == 1) {
        buffer = answer.paths.front();
    } else {
        // A multiple selection: the folder, then each name, NUL-separated
        // and ending in an empty name.
        buffer = QFileInfo(answer.paths.front()).path();
        for (const QString& path : answer.paths)
            buffer += kNul + QFileInfo(path).fileName();
        buffer += kNul;
    }
    // Holds the first path's name and extension, even for a multiple selection.
    m_strFileTitle = QFileInfo(answer.paths.front()).fileName();
    return platform::IDOK;
}

QString CFileDialogST::GetPathName() const { return FileBuffer().section(kNul, 0, 0); }

QString CFileDialogST::GetFileTitle() const { return SplitPath(GetPathName()).name; }

QString CFileDialogST::GetFileExt() const { return SplitPath(GetPathName()).ext; }

QString CFileDialogST::GetFileDir() const
{
    const PathParts parts = SplitPath(GetPathName());
    return parts.drive + parts.dir;
}

QString CFileDialogST::GetFileDrive() const { return SplitPath(GetPathName()).drive; }

QString CFileDialogST::GetNextPathName(POSITION& pos) const
{
    const QString& buffer = FileBuffer();
    // pos is an offset into the buffer; a negative offset or one past the end returns empty and
    // sets the null position.
    if (pos < 0 || pos >= buffer.size() + 1) {
        pos = kNullPosition;
        return QString();
    }
    auto tokenEnd = [&buffer](int from) {
        const int nul = int(buffer.indexOf(kNul, from));
        return nul < 0 ? int(buffer.size()) : nul;
    };
    // The first call returns the whole first part when multiple selection is off, or when no
    // non-empty name follows it (one chosen file). Otherwise it moves to the first name.
    if (pos == 0) {
        const QString whole = buffer.left(tokenEnd(0));
        if (!(m_dwFlags & OFN_ALLOWMULTISELECT)) {
            pos = kNullPosition;
            return whole;
        }
        const int next = tokenEnd(0) + 1;
        if (next >= buffer.size() || buffer[next] == kNul) {
            pos = kNullPosition; // a single selection
            return whole;
        }
        pos = next;
    }
    const QString folder = buffer.left(tokenEnd(0));
    const int end = tokenEnd(pos);
    const QString name = buffer.mid(pos, end - pos);
    // Advances past the next NUL unless the buffer ends or an empty name follows. Traced on "/d"
    // NUL "a.txt" NUL "b.txt" NUL (size 15): 0 goes to 3, returning "/d/a.txt"; 3 goes to 9; 9
    // goes to null, returning "/d/b.txt".
    pos = end + 1 < buffer.size() && buffer[end + 1] != kNul ? end + 1 : kNullPosition;
    const bool endsWithSeparator = folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
    // A folder that already ends in a separator, such as a root, gets no second one.
    return endsWithSeparator ? folder + name : folder + QLatin1Char('/') + name;
}

int CFileDialogST::SelectFolder(const QString& title, const QString& startFolder, UINT browseFlags, QWidget* parent)
{
    // The browse flags have no effect on the Qt folder dialog.
    Q_UNUSED(browseFlags);
    Request request;
    request.kind = Request::Folder;
    request.title = title;
    request.initialPath = startFolder;
    request.parent = parent;
    platform::CheckNoGuardedLockForModal("A folder dialog");
    const platform::ModalScope modal;
    const Answer answer = TheChooser() ? TheChooser()(request) : RunSystemDialog(request);
    // An empty chosen path is treated as a cancel, and m_strFolder keeps its previous folder.
    if (!answer.accepted || answer.paths.isEmpty() || answer.paths.front().isEmpty())
        return platform::IDCANCEL;
    m_strFolder = answer.paths.front();
    return platform::IDOK;
}
