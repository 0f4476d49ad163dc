#include "platform/gui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace platform {

bool UseQtTranslations(bool chinese, const QString& folder)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    // One translator for the application's life, loaded on first use; a
    // missing file is looked for again at the next switch.
    static QPointer<QTranslator> translator;
    static bool installed = false;
    if (!translator) {
        translator = new QTranslator(app);
        installed = false;
    }
    if (!chinese) {
        if (installed)
            QCoreApplication::removeTranslator(translator);
        installed = false;
        return false;
    }
    if (installed)
        return true;
    const QString where = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;
    if (translator->isEmpty() && !translator->load(QStringLiteral("qtbase_zh_CN"), where))
        return false;
    installed = QCoreApplication::installTranslator(translator);
    return installed;
}

} // namespace platform
