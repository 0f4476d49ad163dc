#pragma once
// Keeps two running copies of the program from opening the same processor:
// one lock file per device path in the user's runtime folder, held with
// flock() while the device is open. The kernel drops the lock when the holder
// ends, so a crashed copy never leaves a device blocked.
#include <string>

namespace devlink {

class UsbDeviceLock {
public:
    UsbDeviceLock() = default;
    ~UsbDeviceLock();
    UsbDeviceLock(const UsbDeviceLock&) = delete;
    UsbDeviceLock& operator=(const UsbDeviceLock&) = delete;

    // True when no process (this one included, through another lock object)
    // holds the lock of path.
    static bool IsFree(const std::string& path);
    // Takes the lock of path; false when it is held elsewhere. A lock already
    // held by this object for another path is released first.
    bool Lock(const std::string& path);
    void Unlock();
    bool IsHeld() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // The folder of the lock files: $XDG_RUNTIME_DIR, else a per-user folder
    // under /tmp. Tests point it at a folder of their own.
    static std::string Directory();
    // Creates the folder (mode 0700) when it is missing.
    static void EnsureDirectory();
    static void SetDirectoryForTesting(const std::string& dir);
    // The lock file of a device path (the path is hex-encoded into the name,
    // so no path can reach outside the folder).
    static std::string LockFileFor(const std::string& path);

private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace devlink
