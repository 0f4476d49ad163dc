// Serial half of the link controller: opening the port and handing each
// frame to the port's own thread.
#include "link/LinkController.h"
#include "link/LinkGlobals.h"
#include "link/LinkTiming.h"
#include "model/Globals.h"
#include "platform/SettingsStore.h"

QString CLinkController::SerialPortPath()
{
    return platform::SettingsStore::GetString("Link", "SerialPort", "NULL");
}

bool CLinkController::OpenSerial()
{
    if (!m_serial.InitPort(&m_command, SerialPortPath(), 57600, 'N', 8, 1, 9, 512))
        return false;
    if (!m_serial.StartMonitoring())
        return false;
    m_bConnected = 1;
    m_bPaintConnected = 1;
    return true;
}

bool CLinkController::CloseSerial()
{
    if (!m_serial.ClosePortHandles())
        return false;
    m_command.Unit().Clear();
    m_bConnected = 0;
    g_bOnline = 0;
    ClearLinkDisplay();
    ClearAllDirty();
    g_bBusy = 0;
    // Like the USB and WiFi closes: the view shows no link, and a link of
    // another type may be opened again (ConnectNet refuses while a type is set).
    SetConnectedUI(false);
    g_nConnectType = 0;
    return true;
}

bool CLinkController::SerialStep()
{
    if (!m_bConnected)
        return false;
    CSendData* head = m_command.GetHeadCommand();
    if (!head) {
        if (!g_bUpgradeMode)
            QueueNextCommand();
        return false;
    }
    ClearRxFlags();
    g_pSerialCurFrame = head;
    return true;
}

void CLinkController::SerialTransact()
{
    if (!m_serial.IsThreadAlive()) {
        Sleep(devlink::Timing().idleSleepMs);
        return;
    }
    if (!SerialStep())
        return;
    m_serial.RequestExchange();
    // The port's thread ends the exchange, gives up on the port, or we stop.
    while (!m_serial.Completed().IsSet() && m_serial.IsThreadAlive()) {
        if (platform::WaitForAny({&m_hCommEvent[COMM_EVT_QUIT], &m_serial.Completed()}, 20) == 0)
            return;
    }
}
