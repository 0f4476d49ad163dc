#pragma once
// Dialog and control ids of the program's dialog templates, shared by the
// templates (DialogTemplates.cpp) and the dialog classes that bind them.

// Data transmission progress window.
constexpr int IDD_DISPLAY = 104;
constexpr int IDC_DISPLAY_TEXT = 1433;
constexpr int IDC_DISPLAY_PROGRESS = 2777;

// The program's message box.
constexpr int IDD_MESSAGE_BOX = 116;
constexpr int IDC_MESSAGE_TEXT = 1001;

// Device password dialog.
constexpr int IDD_PASSWORD = 917;
constexpr int IDC_PASSWORD_LABEL = 2850;
constexpr int IDC_PASSWORD_EDIT = 2851;
constexpr int IDC_PASSWORD_DELETE = 2852;

// Preset name dialog.
constexpr int IDD_SAVE_PRESET = 666;
constexpr int IDC_SAVE_LABEL = 2725;
constexpr int IDC_SAVE_NAME = 2726;

// Machine presets dialog.
constexpr int IDD_MACHINE_PRESETS = 170;
constexpr int IDC_PRESET_GRID = 2724;
constexpr int IDC_PRESET_ACTION = 2727;
