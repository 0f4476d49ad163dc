#pragma once
// Qt's own windows (the file dialogs and their overwrite question, the edit
// menus) in the program's language: Qt's Chinese translations are installed
// while the window is Chinese, where the platform provides them, and removed
// again for English.
#include <QString>

namespace platform {

// Returns whether Qt's Chinese texts are in use afterwards; false for English
// and where the translation file is missing (Qt's texts then stay English).
// folder: where the file is looked for; empty, Qt's translations folder.
bool UseQtTranslations(bool chinese, const QString& folder = QString());

} // namespace platform
