#include "settings_test_support.h"

#include "tarnix_core/settings/preferences.h"
#include "tarnix_core/settings/versioned_settings.h"


#include <gtest/gtest.h>

namespace {

const SoftwareVersion settingsRunning(4, 2, 7);

// Each test gets a store named after it, seeded by configparser.
class VersionedSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = TestSupport::useSettingsStore(QStringLiteral("vs_") + QString::fromLatin1(info->name()));
    }
    void seed(const char *json) { ASSERT_TRUE(TestSupport::seedIniFile(path, QByteArray(json))); }
    QStringList stored() const { return TestSupport::readIniFile(path); }

    QString path;
};

const char settingsTwoOlder[] = R"([
  ["4.2.6", [["File\\Six", "six"], ["File\\Both", "from 4.2.6"]]],
  ["4.1.0", [["File\\One", "one"], ["File\\Both", "from 4.1.0"]]],
  ["File", [["LastProject", "/not/a/version"]]]
])";

TEST_F(VersionedSettingsTest, InheritsNewestOlderVersionFirstAndCopiesForward)
{
    seed(settingsTwoOlder);
    VersionedSettings settings(settingsRunning);
    EXPECT_EQ(settings.versionGroup(), QStringLiteral("4.2.7"));
    ASSERT_EQ(settings.olderVersions().size(), 2u);
    EXPECT_EQ(settings.olderVersions().begin()->second.group, QStringLiteral("4.2.6"));

    EXPECT_EQ(settings.value("File/One", "none", false).toString(), QStringLiteral("none"));
    EXPECT_EQ(settings.value("File/One").toString(), QStringLiteral("one"));
    EXPECT_EQ(settings.value("File/Both").toString(), QStringLiteral("from 4.2.6"));
    EXPECT_EQ(settings.value("LastProject", "default").toString(), QStringLiteral("default"));
    settings.settings().sync();

    const QStringList lines = stored();
    EXPECT_TRUE(lines.contains("4.2.7|File\\One=one"));
    EXPECT_TRUE(lines.contains("4.2.7|File\\Both=from 4.2.6"));
    EXPECT_TRUE(lines.contains("4.1.0|File\\One=one"));
    EXPECT_TRUE(lines.contains("File|LastProject=/not/a/version"));

    // After the copy the running group answers even without inheritance.
    EXPECT_EQ(settings.value("File/One", QVariant(), false).toString(), QStringLiteral("one"));
    settings.setValue("File/LastProject", "/p.wrel");
    settings.settings().sync();
    EXPECT_TRUE(stored().contains("4.2.7|File\\LastProject=/p.wrel"));
}

TEST_F(VersionedSettingsTest, OlderVersionThatDoesNotInheritEndsTheWalk)
{
    seed(R"([
      ["4.2.6", [["File\\Six", "six"], ["InheritsOlderVersions", "false"]]],
      ["4.1.0", [["File\\One", "one"]]]
    ])");
    VersionedSettings settings(settingsRunning);
    EXPECT_EQ(settings.value("File/Six").toString(), QStringLiteral("six"));
    EXPECT_FALSE(settings.value("File/One").isValid());
    EXPECT_EQ(settings.childKeys("File", VersionedSettings::MergeInherited), QStringList{"File/Six"});
}

TEST_F(VersionedSettingsTest, ClearOnStartupEmptiesTheRunningGroupOnce)
{
    seed(R"([
      ["4.2.7", [["File\\Mine", "mine"], ["ClearSettingsOnStartup", "true"]]],
      ["4.2.6", [["File\\Six", "six"]]]
    ])");
    {
        VersionedSettings settings(settingsRunning);
        EXPECT_FALSE(settings.value("File/Mine").isValid());
        EXPECT_EQ(settings.value("File/Six").toString(), QStringLiteral("six"));
        settings.setValue("File/After", "kept");
        settings.settings().sync();
    }
    QStringList lines = stored();
    EXPECT_TRUE(lines.contains("4.2.7|ClearSettingsOnStartup=false"));
    EXPECT_TRUE(lines.contains("4.2.7|InheritsOlderVersions=false"));
    EXPECT_FALSE(lines.contains("4.2.7|File\\Mine=mine"));
    EXPECT_TRUE(lines.contains("4.2.6|File\\Six=six"));

    VersionedSettings again(settingsRunning);
    EXPECT_EQ(again.value("File/After").toString(), QStringLiteral("kept"));
}

TEST_F(VersionedSettingsTest, JunkGroupsAndFlagsChangeNothing)
{
    seed(R"([
      ["4.2.7", [["File\\Mine", "mine"], ["ClearSettingsOnStartup", "maybe"]]],
      ["4.2.6", [["File\\Six", "six"], ["InheritsOlderVersions", "perhaps"]]],
      ["4.1.0", [["File\\One", "one"]]],
      ["File", [["Junk", "1"]]],
      ["abc", [["File\\Junk", "x"]]],
      ["4.x.1", [["File\\Junk", "x"]]],
      ["5.0.0", [["File\\Newer", "newer"]]]
    ])");
    const QStringList before = stored();
    {
        VersionedSettings settings(settingsRunning);
        ASSERT_EQ(settings.olderVersions().size(), 2u);
        EXPECT_TRUE(settings.olderVersions().begin()->second.inheritsOlder);
        EXPECT_EQ(settings.value("File/Mine", QVariant(), false).toString(), QStringLiteral("mine"));
        EXPECT_FALSE(settings.value("File/Newer", QVariant(), true).isValid());
        settings.settings().sync();
    }
    EXPECT_EQ(stored(), before);
}

TEST_F(VersionedSettingsTest, ChildKeysByMode)
{
    seed(R"([
      ["4.2.6", [["File\\B", "b"], ["File\\A", "older a"]]],
      ["4.1.0", [["File\\C", "c"], ["Other\\D", "d"]]]
    ])");
    VersionedSettings settings(settingsRunning);
    EXPECT_TRUE(settings.childKeys("File", VersionedSettings::RunningOnly).isEmpty());
    // Nothing of its own: the newest older version that has keys.
    QStringList first = settings.childKeys("File", VersionedSettings::FirstFound);
    first.sort();
    EXPECT_EQ(first, (QStringList{"File/A", "File/B"}));
    EXPECT_EQ(settings.childKeys("File", VersionedSettings::RunningOnly).size(), 2);

    settings.clearGroup("File", false);
    settings.setValue("File/A", "mine");
    EXPECT_EQ(settings.childKeys("File", VersionedSettings::FirstFound), QStringList{"File/A"});
    QStringList merged = settings.childKeys("File", VersionedSettings::MergeInherited);
    merged.sort();
    EXPECT_EQ(merged, (QStringList{"File/A", "File/B", "File/C"}));
    EXPECT_EQ(settings.value("File/A").toString(), QStringLiteral("mine"));
    EXPECT_EQ(settings.value("File/C", QVariant(), false).toString(), QStringLiteral("c"));
}

TEST_F(VersionedSettingsTest, RemoveAndClearGroupReachOlderVersionsOnlyWhenAsked)
{
    seed(R"([
      ["4.2.7", [["File\\K", "7"], ["Group\\X", "7"], ["Group\\Y", "7"]]],
      ["4.2.6", [["File\\K", "6"], ["Group\\X", "6"], ["InheritsOlderVersions", "false"]]],
      ["4.1.0", [["File\\K", "1"], ["Group\\Y", "1"]]]
    ])");
    VersionedSettings settings(settingsRunning);
    settings.remove("File/K", false);
    EXPECT_EQ(settings.value("File/K", QVariant(), false).toString(), QString());
    settings.remove("File/K", false);
    EXPECT_EQ(settings.value("File/K").toString(), QStringLiteral("6"));
    settings.remove("File/K", true);
    settings.clearGroup("Group", false);
    settings.settings().sync();
    QStringList lines = stored();
    EXPECT_FALSE(lines.filter("File\\K").size());
    EXPECT_TRUE(lines.contains("4.2.6|Group\\X=6"));
    EXPECT_FALSE(lines.contains("4.2.7|Group\\Y=7"));

    settings.clearGroup("Group", true);
    settings.settings().sync();
    lines = stored();
    EXPECT_TRUE(lines.filter("Group\\").isEmpty());
    EXPECT_TRUE(lines.contains("4.2.6|InheritsOlderVersions=false"));
}

TEST_F(VersionedSettingsTest, VersionZeroUsesTopLevelKeys)
{
    seed(R"([["4.2.6", [["File\\Six", "six"]]]])");
    VersionedSettings settings{SoftwareVersion()};
    EXPECT_TRUE(settings.versionGroup().isEmpty());
    EXPECT_TRUE(settings.olderVersions().empty());
    EXPECT_EQ(settings.versionedKey("File/X"), QStringLiteral("File/X"));
    EXPECT_EQ(settings.versionedKey("File/X", "4.2.6"), QStringLiteral("4.2.6/File/X"));
    EXPECT_FALSE(settings.value("File/Six").isValid());
    settings.setValue("File/X", "top");
    settings.settings().sync();
    EXPECT_TRUE(stored().contains("File|X=top"));
}

// A stored list that claims two billion entries makes Qt's reader throw;
// each such file is moved aside in turn and the program starts afresh.
TEST_F(VersionedSettingsTest, UnreadableFileIsMovedAsideAndSettingsStartEmpty)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer stops at the allocation Qt's reader asks for instead of failing it";
#endif
    const QByteArray damaged = "[4.2.6]\nFile\\Six=six\nFile\\List=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n";
    QFile::remove(path + QStringLiteral(".damaged"));
    QFile::remove(path + QStringLiteral(".damaged-2"));
    for (const QString &aside : {path + QStringLiteral(".damaged"), path + QStringLiteral(".damaged-2")}) {
        TestSupport::writeFile(path, damaged);
        {
            VersionedSettings settings(settingsRunning);
            EXPECT_TRUE(settings.olderVersions().empty());
            EXPECT_FALSE(settings.value("File/Six").isValid());
            settings.setValue("File/Mine", "mine");
            EXPECT_EQ(settings.value("File/Mine").toString(), QStringLiteral("mine"));
        }
        EXPECT_EQ(TestSupport::readFile(aside), damaged) << aside.toStdString();
        EXPECT_TRUE(stored().contains("4.2.7|File\\Mine=mine"));
    }
}

TEST_F(VersionedSettingsTest, PreferencesLoadStoreAndSignal)
{
    seed(R"([["4.2.6", [["View\\Scale", "2.5"], ["View\\Count", "7"]]]])");
    Preferences preferences(settingsRunning);
    QList<QPair<int, QVariant>> changed;
    QObject::connect(&preferences, &Preferences::valueChanged,
                     [&](int id, const QVariant &value) { changed.append(qMakePair(id, value)); });

    preferences.addPreference(1, "View/Scale", 1.0);
    EXPECT_EQ(preferences.value(1).userType(), int(QMetaType::Double));
    EXPECT_DOUBLE_EQ(preferences.value(1).toDouble(), 2.5);

    // Held as an int, written as text.
    preferences.addPreference(2, "View/Count", 3, QMetaType::QString);
    EXPECT_EQ(preferences.value(2).userType(), int(QMetaType::Int));
    EXPECT_EQ(preferences.value(2).toInt(), 7);
    preferences.addPreference(3, "View/Missing", true);
    EXPECT_EQ(preferences.value(3), QVariant(true));
    EXPECT_FALSE(preferences.value(99).isValid());

    preferences.setValue(2, 7);
    preferences.setValue(99, 1);
    EXPECT_EQ(changed.count(), 0);
    preferences.settings().settings().sync();
    const QStringList copied = stored();
    EXPECT_TRUE(copied.contains("4.2.7|View\\Count=7"));

    preferences.setValue(2, 12);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).first, 2);
    EXPECT_EQ(changed.at(0).second.toInt(), 12);
    EXPECT_EQ(preferences.settings().settings().value("4.2.7/View/Count").userType(), int(QMetaType::QString));
    preferences.settings().settings().sync();
    EXPECT_TRUE(stored().contains("4.2.7|View\\Count=12"));

    Preferences reread(settingsRunning);
    reread.addPreference(2, "View/Count", 3, QMetaType::QString);
    EXPECT_EQ(reread.value(2), QVariant(12));
}

} // namespace

TEST(PreferencesStoredValues, ATextThatDoesNotConvertReadsAsTheDefault)
{
    struct Case
    {
        QVariant stored;
        QVariant defaultValue;
        QVariant expected;
    };
    const Case cases[] = {
        {QVariant(QStringLiteral("true")), QVariant(false), QVariant(true)},
        {QVariant(QStringLiteral("False")), QVariant(true), QVariant(false)},
        {QVariant(QStringLiteral("0")), QVariant(true), QVariant(false)},
        {QVariant(QStringLiteral("maybe")), QVariant(true), QVariant(true)},
        {QVariant(QStringLiteral("maybe")), QVariant(false), QVariant(false)},
        {QVariant(QStringLiteral("")), QVariant(true), QVariant(true)},
        {QVariant(QStringLiteral("250")), QVariant(100), QVariant(250)},
        {QVariant(QStringLiteral("lots")), QVariant(100), QVariant(100)},
        {QVariant(QStringLiteral("9000000000")), QVariant(qlonglong(2000)), QVariant(qlonglong(9000000000LL))},
        {QVariant(QStringLiteral("2s")), QVariant(qlonglong(2000)), QVariant(qlonglong(2000))},
        {QVariant(QStringLiteral("light")), QVariant(QStringLiteral("dark")), QVariant(QStringLiteral("light"))},
        {QVariant(7), QVariant(QStringLiteral("dark")), QVariant(QStringLiteral("7"))},
    };
    for (const Case &c : cases) {
        const QVariant read = Preferences::readStored(c.stored, c.defaultValue.userType(), c.defaultValue);
        EXPECT_EQ(read.userType(), c.expected.userType()) << c.stored.toString().toStdString();
        EXPECT_EQ(read, c.expected) << c.stored.toString().toStdString();
    }
}
