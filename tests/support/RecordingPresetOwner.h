#pragma once
// The presets dialog's owner in tests: every call is recorded, message boxes
// go through the program's own box (answered by MessageBoxAnswers), and the
// batches reach a link session when one is given. Header-only: the GUI
// libraries are linked by the tests.
#include <mutex>
#include <string>
#include <vector>

#include "app/MessageBox.h"
#include "link/LinkSession.h"
#include "model/DataDefine.h"
#include "model/Globals.h"
#include "model/PresetImage.h"
#include "model/SendScheduler.h"
#include "presets/ProgramDlgOwner.h"

namespace testing_gui {

class RecordingPresetOwner : public CProgramDlgOwner {
public:
    // The batches go to this session when one is set.
    CLinkSession* m_session = nullptr;

    struct Call {
        std::string what;
        int a = 0;
        int b = 0;
        bool operator==(const Call&) const = default;
    };

    void DownloadPreset(int preset, int flag) override
    {
        calls.push_back({"download", preset, flag});
        if (m_session)
            m_session->DownloadPreset(preset);
    }
    void UploadPreset(int preset, int flag) override
    {
        calls.push_back({"upload", preset, flag});
        uploadsUnderLock.push_back(g_csSend.HeldByCurrentThread());
        if (m_session)
            m_session->UploadPreset(preset, flag);
    }
    void ShowPresetName(int flag) override
    {
        calls.push_back({"show name", flag, 0});
        shownNames.push_back(FixedToCString(reinterpret_cast<const char*>(g_CurrentImage.name), int(kImageNameSize)));
        if (flag) {
            std::lock_guard lock(g_csSend);
            g_bSendName = 1;
        }
    }
    void SendCommand(int item, int value) override
    {
        calls.push_back({"command", item, value});
        if (m_session)
            m_session->SendCommand(item, value);
    }
    void DeleteCurrentPreset(int preset) override
    {
        calls.push_back({"delete current", preset, 0});
        if (m_session)
            m_session->DeleteCurrentPreset(preset);
    }
    int MessageBox(const QString& text, unsigned type, int captionCode) override
    {
        return AppMessageBox(nullptr, text, QString(), type, 0, captionCode);
    }

    std::vector<Call> calls;
    std::vector<QString> shownNames;
    std::vector<bool> uploadsUnderLock; // per upload: queued while the caller held g_csSend
};

} // namespace testing_gui
