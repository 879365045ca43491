#include "orbisk/project/installed_folders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(InstalledFolders, BesideTheProgramThenOneLevelUpThenTheDataFolder)
{
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/install/bin");
    const QString data = root.path() + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(program));
    const QString name = QStringLiteral("system_library");
    EXPECT_EQ(findInstalledFolderFrom(program, data, name), QString());

    ASSERT_TRUE(QDir().mkpath(data + "/system_library"));
    EXPECT_EQ(findInstalledFolderFrom(program, data, name), QDir(data + "/system_library").canonicalPath());

    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/install/system_library")));
    const QString above = QDir(root.path() + QStringLiteral("/install/system_library")).canonicalPath();
    EXPECT_EQ(findInstalledFolderFrom(program, data, name), above) << "canonical, without the \"..\"";

    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/system_library")));
    EXPECT_EQ(findInstalledFolderFrom(program, data, name),
              QDir(program + QStringLiteral("/system_library")).canonicalPath());
}

TEST(InstalledFolders, FilesComeBackAsBuiltAndThemesFallBack)
{
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(program));
    EXPECT_EQ(findInstalledFileFrom(program, QString(), "readme.html"), QString());
    QFile above(root.path() + "/readme.html");
    ASSERT_TRUE(above.open(QIODevice::WriteOnly));
    above.close();
    EXPECT_EQ(findInstalledFileFrom(program, QString(), "readme.html"), program + "/../readme.html");

    EXPECT_EQ(themesFolderFrom(program), program + "/tirnel/themes");
    ASSERT_TRUE(QDir().mkpath(program + "/themes"));
    EXPECT_EQ(themesFolderFrom(program), program + "/themes");
}
