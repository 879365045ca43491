/*
 * Checks, on a temporary directory tree, that a named folder is looked for beside the program
 * first and then one level up.
 */
#include "orbisk/project/application_folder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ApplicationFolder, BesideTheProgramThenOneLevelUp)
{
    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/install/bin");
    ASSERT_TRUE(QDir().mkpath(program));
    const QString name = QStringLiteral("system_library");
    // Neither candidate exists yet, so the answer is empty.
    EXPECT_EQ(applicationFolderPathFrom(program, name), QString());

    ASSERT_TRUE(QDir().mkpath(root.path() + QStringLiteral("/install/system_library")));
    const QString above = QDir(root.path() + QStringLiteral("/install/system_library")).canonicalPath();
    EXPECT_EQ(applicationFolderPathFrom(program, name), above) << "canonical, without the \"..\"";

    // Both folders exist from here on, and the nearer one wins.
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/system_library")));
    EXPECT_EQ(applicationFolderPathFrom(program, name),
              QDir(program + QStringLiteral("/system_library")).canonicalPath());
}
