// The file dialog wrapper answered by a scripted chooser: what it asks for,
// where the chosen path goes, its parts and the walk through a multiple
// selection.
#include <gtest/gtest.h>

#include "support/GuiTestHooks.h"
#include "widgets/FileDialogST.h"

using namespace platform;
using Request = CFileDialogST::Request;
using Answer = CFileDialogST::Answer;

namespace {

class FileDialogSTTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testing_gui::EnsureApp(); }
    void SetUp() override
    {
        // Replaces the real chooser: each request is recorded and the fixture's answer returned,
        // so no dialog is shown and a test sets the answer before calling DoModal.
        CFileDialogST::SetChooserForTesting([this](const Request& r) {
            requests.push_back(r);
            return answer;
        });
    }
    // Puts an empty chooser back after each test.
    void TearDown() override { CFileDialogST::SetChooserForTesting({}); }
    std::vector<Request> requests;
    Answer answer;
};

// Filter pairs separated by NUL characters, with two NULs at the end; a description without a
// pattern gets its pattern added in brackets, so "All files" becomes "All files (*.*)" while the
// first keeps its own text.
const QString kFilter = QString("Preset files (*.qzds)") + QChar(0) + "*.qzds" + QChar(0) + "All files" + QChar(0) + "*.*"
                        + QChar(0) + QChar(0);

TEST_F(FileDialogSTTest, SaveWritesTheChosenPathIntoTheCallersBuffer)
{
    QString name = "/home/user/presets/Hall.qzds";
    // false makes a save dialog; the string is both the start path and where the chosen path is
    // written.
    CFileDialogST dlg(false, "qzds", &name, CFileDialogST::OFN_OVERWRITEPROMPT, kFilter);
    // An accepted answer with one path.
    answer = {true, {"/home/user/presets/Club.mix.qzds"}};
    EXPECT_EQ(dlg.DoModal(), IDOK);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, Request::Save);
    EXPECT_EQ(requests[0].initialPath, "/home/user/presets/Hall.qzds");
    EXPECT_EQ(requests[0].nameFilters, (QStringList{"Preset files (*.qzds)", "All files (*.*)"}));
    EXPECT_EQ(requests[0].defaultExt, "qzds");
    EXPECT_TRUE(requests[0].overwritePrompt);
    // The explorer flag is set though it was not passed.
    EXPECT_TRUE(dlg.GetFlags() & CFileDialogST::OFN_EXPLORER);
    EXPECT_EQ(name, "/home/user/presets/Club.mix.qzds");
    EXPECT_EQ(dlg.GetPathName(), name);
    EXPECT_EQ(dlg.GetFileName(), "Club.mix.qzds");
    // Only the last extension comes off: "Club.mix.qzds" gives the title "Club.mix" and the
    // extension ".qzds"; the directory keeps its trailing slash and a path with no drive gives an
    // empty drive.
    EXPECT_EQ(dlg.GetFileTitle(), "Club.mix");
    EXPECT_EQ(dlg.GetFileExt(), ".qzds");
    EXPECT_EQ(dlg.GetFileDir(), "/home/user/presets/");
    EXPECT_EQ(dlg.GetFileDrive(), "");

    answer = {false, {}};
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(name, "/home/user/presets/Club.mix.qzds") << "a cancel leaves the buffer alone";
}

TEST_F(FileDialogSTTest, PathPartsOfDriveAndBareNames)
{
    struct Case {
        QString path, title, ext, dir, drive;
    } cases[] = {
        {"C:\\Music\\LN300\\a.b.xlsx", "a.b", ".xlsx", "C:\\Music\\LN300\\", "C:"},
        {"noext", "noext", "", "", ""},
        {"/tmp/.hidden", "", ".hidden", "/tmp/", ""},
    };
    for (const Case& c : cases) {
        QString buffer = c.path;
        // The parts are read from the buffer as given, without DoModal.
        CFileDialogST dlg(true, "", &buffer, 0, "");
        EXPECT_EQ(dlg.GetFileTitle(), c.title) << c.path.toStdString();
        EXPECT_EQ(dlg.GetFileExt(), c.ext) << c.path.toStdString();
        EXPECT_EQ(dlg.GetFileDir(), c.dir) << c.path.toStdString();
        EXPECT_EQ(dlg.GetFileDrive(), c.drive) << c.path.toStdString();
    }
}

TEST_F(FileDialogSTTest, MultipleSelectionIsWalkedPathByPath)
{
    // No buffer: the chosen paths are kept by the dialog itself.
    CFileDialogST dlg(true, "", nullptr, CFileDialogST::OFN_ALLOWMULTISELECT | CFileDialogST::OFN_FILEMUSTEXIST, kFilter);
    answer = {true, {"/data/a.qzds", "/data/b.qzds", "/data/c.qzds"}};
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(requests[0].multiSelect);
    EXPECT_TRUE(requests[0].fileMustExist);
    QStringList walked;
    // Each call returns one path and moves the position on, until it becomes the null position.
    for (CFileDialogST::POSITION pos = dlg.GetStartPosition(); pos != CFileDialogST::kNullPosition;)
        walked << dlg.GetNextPathName(pos);
    EXPECT_EQ(walked, (QStringList{"/data/a.qzds", "/data/b.qzds", "/data/c.qzds"}));

    answer = {true, {"/data/only.qzds"}};
    ASSERT_EQ(dlg.DoModal(), IDOK);
    CFileDialogST::POSITION pos = dlg.GetStartPosition();
    EXPECT_EQ(dlg.GetNextPathName(pos), "/data/only.qzds") << "a single selection gives the whole buffer once";
    EXPECT_EQ(pos, CFileDialogST::kNullPosition);
}

TEST_F(FileDialogSTTest, FolderNamesJoinWithOneSeparator)
{
    struct Case {
        QString buffer;
        QStringList paths;
    } cases[] = {
        {QString("/data/") + QChar(0) + "x" + QChar(0) + "y" + QChar(0) + QChar(0), {"/data/x", "/data/y"}},
        {QString("C:\\") + QChar(0) + "x" + QChar(0) + QChar(0), {"C:\\x"}},
        {QString("/data") + QChar(0) + "x" + QChar(0) + QChar(0), {"/data/x"}},
    };
    for (const Case& c : cases) {
        QString buffer = c.buffer;
        CFileDialogST dlg(true, "", &buffer, CFileDialogST::OFN_ALLOWMULTISELECT, "");
        QStringList walked;
        for (CFileDialogST::POSITION pos = dlg.GetStartPosition(); pos != CFileDialogST::kNullPosition;)
            walked << dlg.GetNextPathName(pos);
        EXPECT_EQ(walked, c.paths);
    }
    QString single = "/data/x.qzds";
    // Without the multiple-selection flag the whole buffer is one path, returned once.
    CFileDialogST plain(true, "", &single, 0, "");
    CFileDialogST::POSITION pos = plain.GetStartPosition();
    EXPECT_EQ(plain.GetNextPathName(pos), "/data/x.qzds");
    EXPECT_EQ(pos, CFileDialogST::kNullPosition);
}

TEST_F(FileDialogSTTest, SelectFolderReportsTheChosenFolder)
{
    // A default dialog is an open dialog.
    CFileDialogST dlg;
    EXPECT_TRUE(dlg.IsOpenDialog());
    answer = {true, {"/home/user/MusicFile"}};
    EXPECT_EQ(dlg.SelectFolder("Choose a folder", ""), IDOK);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, Request::Folder);
    EXPECT_EQ(requests[0].title, "Choose a folder");
    EXPECT_TRUE(requests[0].initialPath.isEmpty()) << "no start folder: no preselection";
    EXPECT_EQ(dlg.GetSelectedFolder(), "/home/user/MusicFile");

    answer = {false, {}};
    EXPECT_EQ(dlg.SelectFolder("Choose a folder", "/tmp"), IDCANCEL);
    EXPECT_EQ(requests[1].initialPath, "/tmp");
    // A cancel keeps the folder from the last accepted choice.
    EXPECT_EQ(dlg.GetSelectedFolder(), "/home/user/MusicFile");
}

} // namespace
