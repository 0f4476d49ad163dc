// The PC file dialogs through the main window: a read error is shown without
// the data lock held, the save dialog knows the file's extension, so its own
// overwrite question sees the name that will be written, and the dialog and
// its question speak the window's language.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <future>
#include <thread>

#include "MainWindowFixture.h"
#include "model/KTV_OutData.h"
#include "support/ModalLockViolations.h"

namespace {

using MainWindowFileDialogsTest = e2e::MainWindowFixture;

TEST_F(MainWindowFileDialogsTest, ReadErrorsAreShownWithoutTheDataLock)
{
    Connect();
    const struct {
        int command;
        const char* name;
        const char* text;
    } cases[] = {
        {ID_LOAD_PRESET_FILE, "damaged.qzds", "Read presets file  error!"},
        {ID_LOAD_ALL_FILE, "damaged.qzda", "Read all presets file error!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile damaged(dir.filePath(c.name));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("TRV350 but far too short");
        damaged.close();
        testing_gui::ModalLockViolations violations;
        bool lockFreeWhileShown = false;
        boxes.Clear();
        boxes.OnShown([&] {
            // Another thread must be able to take the lock meanwhile (the
            // transfer thread may hold it for a moment itself, so try a while).
            lockFreeWhileShown = std::async(std::launch::async, [] {
                                     const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(testtime::Limit(2000));
                                     while (!g_csSend.try_lock()) {
                                         if (std::chrono::steady_clock::now() > end)
                                             return false;
                                         std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                     }
                                     g_csSend.unlock();
                                     return true;
                                 }).get();
        });
        AnswerFileDialogs(damaged.fileName());
        PresetMenu(c.command);
        boxes.OnShown({});
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_EQ(boxes.Last().text, c.text);
        EXPECT_TRUE(lockFreeWhileShown);
        EXPECT_TRUE(violations.Seen().empty());
    }
    // The link still stops at once.
    QTest::mouseClick(view->GetDlgItem(IDC_CONNECT), Qt::LeftButton);
    EXPECT_TRUE(PumpUntil([&] { return !view->IsConnected(); }, 2000));
}

// Answers the save dialog the program shows: types `name` and presses Enter,
// records the overwrite question Qt asks and answers it No, then cancels.
class SaveDialogScript {
public:
    explicit SaveDialogScript(QString name) : m_name(std::move(name))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Step(); });
        m_timer.start();
    }
    QString question;
    QString proposedSuffix;
    QString nameLabel; // the dialog's label of the file name

private:
    void Step()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            question = box->text();
            box->button(QMessageBox::No)->click();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog)
            return;
        if (m_typed) {
            dialog->reject();
            m_timer.stop();
            return;
        }
        m_typed = true;
        proposedSuffix = dialog->defaultSuffix();
        if (auto* label = dialog->findChild<QLabel*>("fileNameLabel"))
            nameLabel = label->text();
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(edit, nullptr);
        edit->setText(m_name);
        // Pressed from its own event: the question runs a loop of its own,
        // and this timer does not fire again until its handler returns.
        QTimer::singleShot(0, edit, [edit] { QTest::keyClick(edit, Qt::Key_Return); });
    }
    QString m_name;
    QTimer m_timer;
    bool m_typed = false;
};

TEST_F(MainWindowFileDialogsTest, SaveDialogAsksBeforeReplacingTheFileThatWillBeWritten)
{
    // Typed without the extension, or with another one that the save keeps
    // and appends the preset extension to.
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"Living room", "Living room.qzds"},
        {"Room.v2", "Room.v2.qzds"},
    };
    CHMX270View::SetFileChooserForTesting({});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString existing = dir.filePath(c.written);
        {
            QFile f(existing);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("the user's own file");
        }
        SaveDialogScript script(dir.filePath(c.typed));
        PresetMenu(ID_SAVE_PRESET_FILE);
        EXPECT_EQ(script.proposedSuffix, "qzds");
        EXPECT_TRUE(script.question.contains(c.written)) << script.question.toStdString();
        EXPECT_EQ(ReadFile(existing), "the user's own file");
    }
}

bool HasChinese(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; });
}

TEST_F(MainWindowFileDialogsTest, QtsOwnSaveDialogAndItsQuestionFollowTheLanguage)
{
    QTranslator probe;
    if (!probe.load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        GTEST_SKIP() << "Qt's Chinese translations are not installed";
    CHMX270View::SetFileChooserForTesting({});
    const QString existing = dir.filePath("Room.qzds");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the user's own file");
    }
    for (int chinese : {1, 0}) {
        SCOPED_TRACE(chinese);
        ChooseFromPopup(ID_LANGUAGE);
        QTest::mouseClick(view->GetDlgItem(IDC_SETTINGS_BUTTON), Qt::LeftButton);
        testing_gui::ProcessEvents();
        ASSERT_EQ(g_bChinese, chinese);
        SaveDialogScript script(dir.filePath("Room"));
        PresetMenu(ID_SAVE_PRESET_FILE);
        ASSERT_FALSE(script.nameLabel.isEmpty());
        ASSERT_TRUE(script.question.contains("Room.qzds")) << script.question.toStdString();
        EXPECT_EQ(HasChinese(script.nameLabel), chinese == 1) << script.nameLabel.toStdString();
        EXPECT_EQ(HasChinese(script.question), chinese == 1) << script.question.toStdString();
        EXPECT_EQ(ReadFile(existing), "the user's own file");
    }
}

} // namespace
