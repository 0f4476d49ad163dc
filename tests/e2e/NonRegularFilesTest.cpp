// Paths that name no regular file (a FIFO, a folder, a device) typed into the
// load dialogs: the read error shows at once and nothing changes or is sent.
// A FIFO without a writer would hold a plain open() for ever; a watchdog opens
// its writing end after a while, so a program that waits fails the test
// instead of hanging it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "MainWindowFixture.h"
#include "link/FirmwareImage.h"

namespace {

class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& path) : m_path(QFile::encodeName(path).toStdString())
    {
        m_thread = std::thread([this] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(10), [this] { return m_stop; }))
                return;
            // Still not done: a reader must be stuck in open(); a writer that
            // comes and goes lets it through to an empty file.
            const int fd = ::open(m_path.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                m_fired = true;
                ::close(fd);
            }
        });
    }
    ~FifoWatchdog() { Stop(); }
    // Whether the watchdog had to free a reader.
    bool Stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_fired;
    }

private:
    std::string m_path;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_stop = false;
    std::atomic<bool> m_fired{false};
    std::thread m_thread;
};

class NonRegularFilesTest : public e2e::MainWindowFixture {
protected:
    QString MakeFifo(const QString& name)
    {
        const QString path = dir.filePath(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << std::strerror(errno);
        return path;
    }
    static std::vector<uint8_t> Images()
    {
        std::vector<uint8_t> all;
        auto add = [&all](const PresetImage& image) {
            const auto* b = reinterpret_cast<const uint8_t*>(&image);
            all.insert(all.end(), b, b + sizeof image);
        };
        for (const PresetImage& image : g_PresetImages)
            add(image);
        add(g_CurrentImage);
        all.insert(all.end(), g_byOutputMap, g_byOutputMap + kMaxOutputs);
        return all;
    }
};

TEST_F(NonRegularFilesTest, LoadDialogsRefuseAFifoAFolderAndADeviceAtOnce)
{
    Connect();
    const std::vector<uint8_t> images = Images();
    const QString folder = dir.filePath("folder.qzds");
    ASSERT_TRUE(QDir().mkpath(folder));
    const struct {
        const char* what;
        int command; // 0: the output map's load
        const char* error;
    } loads[] = {
        {"preset file", ID_LOAD_PRESET_FILE, "Read presets file  error!"},
        {"all-presets file", ID_LOAD_ALL_FILE, "Read all presets file error!"},
        {"output map", 0, "Read output map error!"},
    };
    int n = 0;
    for (const auto& load : loads) {
        for (const QString& path : {MakeFifo(QStringLiteral("pipe%1.qzds").arg(n++)), folder,
                                    QStringLiteral("/dev/null")}) {
            SCOPED_TRACE(std::string(load.what) + " at " + path.toStdString());
            ClearDeviceLog();
            boxes.Clear();
            AnswerFileDialogs(path);
            FifoWatchdog watchdog(path);
            if (load.command)
                PresetMenu(load.command);
            else
                view->LoadOutputMapFile();
            EXPECT_FALSE(watchdog.Stop()) << "the load waited on the path";
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_EQ(boxes.Last().text, load.error);
            EXPECT_EQ(Images(), images);
            EXPECT_EQ(core.CountFrames({.command = 0xA1}), 0u);
        }
    }
}

TEST_F(NonRegularFilesTest, FirmwareFileThatIsNoRegularFileCannotBeOpened)
{
    const QString fifo = MakeFifo(QStringLiteral("update.bin"));
    for (const QString& path : {fifo, dir.path(), QStringLiteral("/dev/null")}) {
        SCOPED_TRACE(path.toStdString());
        CFirmwareImage image;
        FifoWatchdog watchdog(path);
        EXPECT_EQ(image.Load(path), CFirmwareImage::kCannotOpen);
        EXPECT_FALSE(watchdog.Stop()) << "the load waited on the path";
    }
}

} // namespace
