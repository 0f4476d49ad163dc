#pragma once
// How the model tells the view about a change it made on its own (the send
// scheduler renaming the current settings). The model knows no windows: the
// shell installs a notifier, tests install a recording one. Without one the
// message is posted to g_pMsgWnd, if that is set.
class ModelNotifier {
public:
    virtual ~ModelNotifier() = default;
    // The current settings were renamed "Custom" and the name is being sent
    // (WM_PRESET_MODIFIED, wParam 0, lParam 0). Called on the transfer thread:
    // implementations post, never call into windows.
    virtual void PresetModified() = 0;
};

// Installs the notifier (nullptr: back to posting to g_pMsgWnd); returns the previous one.
ModelNotifier* SetModelNotifier(ModelNotifier* notifier);
void NotifyPresetModified();
