#pragma once
// Flags of the send scheduler (CKTV_Data::GetNextCommand). Each system value
// waiting to be sent has a flag of its own; the records keep one flag per row
// group. Every reader and writer holds g_csSend: setters store the value and
// then raise the flag; the scheduler tests the flag, clears it and only then
// builds the row.
extern int g_bSendSysLevel;    // system item 5 (g_SysLevel)
extern int g_bSendSysInput;    // system item 2 (g_SysInput)
extern int g_bSendName;        // system item 0 (the current image's name)
extern int g_bSendPassword;    // system item 32 (g_strDevicePassword)
// A channel row has been sent since the current settings were loaded; the
// scheduler then renames them "Custom". Loads of presets and files clear it.
extern int g_bEditedSinceLoad;
