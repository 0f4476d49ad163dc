#pragma once
// Shared set-up of the window tests that run the whole program against the
// simulator: where it keeps its settings and USB locks, and the shared state
// a fresh start has; what the window shows.
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include "app/HMX270View.h"
#include "link/LinkGlobals.h"
#include "link/UsbDeviceLock.h"
#include "model/Globals.h"
#include "pages/output/OutRoute_Dlg.h"
#include "platform/SettingsStore.h"
#include "support/LinkTestSupport.h"

namespace testing_program {

// No link, English, nothing locked, nobody logged in.
inline void ResetProgramGlobals()
{
    ClearLinkState();
    g_bOnline = 0;
    g_bChinese = 0;
    g_nConnectType = 0;
    g_bLinkOpen = 0;
    g_bDataLocked = 0;
    g_strLockPassword.clear();
    g_bLoggedIn = 0;
}

// Settings in `dir`, with the WiFi module at the simulator's loopback port;
// USB instance locks in a folder of their own.
inline void PointProgramAtSimulator(const QTemporaryDir& dir, int port)
{
    devlink::UsbDeviceLock::SetDirectoryForTesting(linktest::MakeTempDir());
    platform::SettingsStore::SetFileForTesting(dir.filePath("settings.ini"));
    platform::SettingsStore::SetString("Link", "WifiAddress", "127.0.0.1");
    platform::SettingsStore::SetInt("Link", "WifiPort", port);
}

inline void ReleaseProgramPlaces()
{
    platform::SettingsStore::SetFileForTesting({});
    devlink::UsbDeviceLock::SetDirectoryForTesting({});
}

// The level each output strip of the window shows.
inline std::vector<int> StripLevels(const CHMX270View& view)
{
    std::vector<int> levels;
    for (int o = 0; o < g_nOutChannels; ++o)
        levels.push_back(view.Strip(o)->LevelPos());
    return levels;
}

} // namespace testing_program
