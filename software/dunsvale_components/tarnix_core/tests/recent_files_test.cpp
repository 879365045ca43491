#include "settings_test_support.h"

#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/running_version.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The process-wide settings are made once, over a store seeded with an older
// version's recent files.
class RecentFilesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Settings of a version older than the running one, which it inherits.
        if (storePath().isEmpty()) {
            storePath() = TestSupport::useSettingsStore(QStringLiteral("recent_files"));
            ASSERT_TRUE(TestSupport::seedIniFile(storePath(), R"([["0.9.0", [["Marker", "1"]]]])"));
        }
        VersionedSettings::instance();
    }
    static QString &storePath()
    {
        static QString path;
        return path;
    }

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QSettings &settings = VersionedSettings::instance().settings();
        settings.clear();
        settings.setValue("0.9.0/Marker", 1);
        settings.sync();
    }

    QString makeFile(const QString &name)
    {
        const QString path = folder.path() + QLatin1Char('/') + name;
        TestSupport::writeFile(path, "x");
        return QFileInfo(path).canonicalFilePath();
    }
    QStringList stored()
    {
        VersionedSettings::instance().settings().sync();
        return TestSupport::readIniFile(storePath());
    }
    static QString group() { return runningSoftwareVersion().toString(true); }

    QTemporaryDir folder;
};

TEST_F(RecentFilesTest, NewestFirstWithCapacityAndNormalisedPaths)
{
    RecentFiles list(5);
    int changed = 0;
    QObject::connect(&list, &RecentFiles::changed, [&] { ++changed; });
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << makeFile(QStringLiteral("p%1.wrel").arg(i));
    for (const QString &file : files)
        EXPECT_TRUE(list.add(file));
    EXPECT_EQ(changed, 6);
    EXPECT_EQ(list.files(), (QStringList{files[5], files[4], files[3], files[2], files[1]}));

    // A ".." detour and a symbolic link name the same entry, which moves up.
    QDir(folder.path()).mkdir("sub");
    EXPECT_TRUE(list.add(folder.path() + "/sub/../p2.wrel"));
    EXPECT_EQ(list.files().size(), 5);
    EXPECT_EQ(list.at(0), files[2]);
    ASSERT_TRUE(QFile::link(files[3], folder.path() + "/link.wrel"));
    list.add(folder.path() + "/link.wrel");
    EXPECT_EQ(list.at(0), files[3]);
    EXPECT_EQ(list.at(1), files[2]);
    EXPECT_EQ(list.files().size(), 5);

    // A path that does not exist is kept in its cleaned form.
    list.add(QStringLiteral("/no/such/./dir/../file.wrel"));
    EXPECT_EQ(list.at(0), QStringLiteral("/no/such/file.wrel"));
    EXPECT_TRUE(list.remove(QStringLiteral("/no/such//file.wrel")));

    const int before = changed;
    EXPECT_FALSE(list.remove(QStringLiteral("/not/listed.wrel")));
    EXPECT_EQ(changed, before);
    list.clear();
    list.clear();
    EXPECT_EQ(changed, before + 1);
    EXPECT_TRUE(list.files().isEmpty());
    EXPECT_EQ(list.at(3), QString());
}

TEST_F(RecentFilesTest, SavesEachChangeAndRemovesKeysPastTheList)
{
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << makeFile(QStringLiteral("s%1.wrel").arg(i));
    QSettings &settings = VersionedSettings::instance().settings();
    settings.setValue("0.9.0/File/RecentFile4", files[0]);
    settings.setValue("0.9.0/File/RecentFile5", files[1]);

    PersistentRecentFiles list(QStringLiteral("File/RecentFile"), 5);
    EXPECT_EQ(list.entryKey(3), QStringLiteral("File/RecentFile3"));
    for (const QString &file : files)
        list.add(file);
    QStringList lines = stored();
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(lines.contains(QStringLiteral("%1|File\\RecentFile%2=%3").arg(group()).arg(i + 1).arg(files[4 - i])));

    list.remove(files[4]);
    list.remove(files[3]);
    lines = stored();
    EXPECT_TRUE(lines.contains(QStringLiteral("%1|File\\RecentFile1=%2").arg(group(), files[2])));
    EXPECT_TRUE(lines.contains(QStringLiteral("%1|File\\RecentFile3=%2").arg(group(), files[0])));
    EXPECT_TRUE(lines.filter("File\\RecentFile4").isEmpty());
    EXPECT_TRUE(lines.filter("File\\RecentFile5").isEmpty());

    // A path not in the list writes nothing.
    settings.setValue(group() + "/File/RecentFile1", "/sentinel");
    list.remove(QStringLiteral("/not/listed.wrel"));
    EXPECT_EQ(settings.value(group() + "/File/RecentFile1").toString(), QStringLiteral("/sentinel"));

    list.clear();
    EXPECT_TRUE(stored().filter("RecentFile").isEmpty());
}

TEST_F(RecentFilesTest, LoadDropsVanishedFilesAndNonPaths)
{
    const QString kept = makeFile("kept.wrel");
    const QString older = makeFile("older.wrel");
    const QString gone = makeFile("gone.wrel");
    QFile::remove(gone);
    QSettings &settings = VersionedSettings::instance().settings();
    settings.setValue("0.9.0/File/RecentFile1", older);
    settings.setValue(group() + "/File/RecentFile2", 42);
    settings.setValue(group() + "/File/RecentFile3", gone);
    settings.setValue(group() + "/File/RecentFile4", kept);
    settings.setValue(group() + "/File/RecentFile5", QStringList{kept, older});
    settings.sync();

    PersistentRecentFiles list(QStringLiteral("File/RecentFile"), 5);
    int changed = 0;
    QObject::connect(&list, &RecentFiles::changed, [&] { ++changed; });
    list.load();
    EXPECT_EQ(list.files(), (QStringList{older, kept}));
    EXPECT_EQ(changed, 0);
    // The stored keys stay until the next save.
    EXPECT_EQ(settings.value(group() + "/File/RecentFile3").toString(), gone);
}

} // namespace
