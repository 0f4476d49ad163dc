/*
 * Keeps the installed notifier in an atomic pointer so that installing and notifying can run on
 * different threads. Without a notifier, the notice is posted to g_pMsgWnd.
 */
#include "model/ModelNotifier.h"

#include <atomic>

#include "platform/UserMessages.h"
#include "model/Globals.h"
#include "platform/MessageTarget.h"

namespace {
std::atomic<ModelNotifier*> s_notifier{nullptr};
}

ModelNotifier* SetModelNotifier(ModelNotifier* notifier) { return s_notifier.exchange(notifier); }

void NotifyPresetModified()
{
    if (ModelNotifier* notifier = s_notifier.load()) {
        notifier->PresetModified();
        return;
    }
    if (g_pMsgWnd)
        g_pMsgWnd->PostMessage(WM_PRESET_MODIFIED, 0, 0);
}
