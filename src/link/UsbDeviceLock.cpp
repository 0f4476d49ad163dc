/*
 * Implements the per-device lock files with flock(). Each device path maps to a hex-named file in
 * one folder that is created on demand, and a held lock is an open descriptor carrying an
 * exclusive flock. Lock keeps that descriptor in the object until Unlock or destruction, while
 * IsFree only probes, taking the lock and dropping it at once. When the folder or the file cannot
 * be opened, both calls report success, so that failure alone never refuses a device.
 */
#include "link/UsbDeviceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace devlink {
namespace {

// Guards g_testDir, which a test may set while other threads ask for the folder.
std::mutex g_dirMutex;
std::string g_testDir;

int OpenLockFile(const std::string& path)
{
    UsbDeviceLock::EnsureDirectory();
    return open(UsbDeviceLock::LockFileFor(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
}

} // namespace

UsbDeviceLock::~UsbDeviceLock() { Unlock(); }

std::string UsbDeviceLock::Directory()
{
    {
        std::lock_guard<std::mutex> lock(g_dirMutex);
        if (!g_testDir.empty())
            return g_testDir;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only an absolute runtime path is used; otherwise the folder is under /tmp, kept apart per
    // user by the uid.
    if (runtime && *runtime == '/')
        return std::string(runtime) + "/dspcontrol-usb";
    return "/tmp/dspcontrol-usb-" + std::to_string(getuid());
}

// The result is ignored, an existing folder included; a folder that cannot be used shows up when
// open fails.
void UsbDeviceLock::EnsureDirectory() { mkdir(Directory().c_str(), 0700); }

void UsbDeviceLock::SetDirectoryForTesting(const std::string& dir)
{
    std::lock_guard<std::mutex> lock(g_dirMutex);
    g_testDir = dir;
}

std::string UsbDeviceLock::LockFileFor(const std::string& path)
{
    static const char* hex = "0123456789abcdef";
    std::string name;
    // Each byte becomes two hex digits, so "/a" gives "2f61" and no slash or dot reaches the name.
    for (unsigned char c : path) {
        name += hex[c >> 4];
        name += hex[c & 15];
    }
    // File names are limited to 255 bytes; long paths keep their tail, which
    // holds the part that tells devices apart.
    if (name.size() > 240)
        name = name.substr(name.size() - 240);
    return Directory() + "/" + name + ".lock";
}

bool UsbDeviceLock::IsFree(const std::string& path)
{
    int fd = OpenLockFile(path);
    if (fd < 0)
        return true; // an unusable lock folder counts as free, as the registry key did
    // A fresh descriptor's flock conflicts with a lock held through any other open file, even in
    // this process.
    bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd); // closing drops the probe's own lock
    return free;
}

bool UsbDeviceLock::Lock(const std::string& path)
{
    // Relocking the held path keeps the lock without dropping it, so no other process can take it
    // in between.
    if (m_fd >= 0 && m_path == path)
        return true;
    Unlock();
    int fd = OpenLockFile(path);
    // Without a lock file the device goes ahead unlocked, and IsHeld stays false.
    if (fd < 0)
        return true;
    // LOCK_NB makes a lock held elsewhere fail at once instead of blocking.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    return true;
}

void UsbDeviceLock::Unlock()
{
    if (m_fd >= 0) {
        flock(m_fd, LOCK_UN);
        close(m_fd);
    }
    m_fd = -1;
    m_path.clear();
}

} // namespace devlink
