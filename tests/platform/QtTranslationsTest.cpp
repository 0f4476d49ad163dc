// Qt's own texts (its file dialogs' labels and questions) in the program's
// language: Chinese while the window is Chinese where Qt's translations are
// installed, English again afterwards, and English where the file is missing.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTemporaryDir>

#include "platform/gui/QtTranslations.h"
#include "support/GuiTestHooks.h"

namespace {

QString SaveButtonText() { return QCoreApplication::translate("QFileDialog", "&Save"); }

TEST(QtTranslationsTest, ChineseWhereTheFileIsInstalledEnglishOtherwise)
{
    testing_gui::EnsureApp();
    const QString english = SaveButtonText();
    ASSERT_EQ(english, "&Save");

    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    EXPECT_FALSE(platform::UseQtTranslations(true, empty.path()));
    EXPECT_EQ(SaveButtonText(), english);

    const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_zh_CN.qm";
    if (!QFileInfo::exists(file))
        GTEST_SKIP() << "Qt's Chinese translations are not installed";
    EXPECT_TRUE(platform::UseQtTranslations(true));
    EXPECT_NE(SaveButtonText(), english);
    EXPECT_TRUE(platform::UseQtTranslations(true)); // a second switch changes nothing

    EXPECT_FALSE(platform::UseQtTranslations(false));
    EXPECT_EQ(SaveButtonText(), english);
}

} // namespace
