/*
 * Tests the small helpers and constants that the application shares: settings keys, the media file
 * filter, module script reading, timescale arithmetic and a few fixed tables. Tests that need the
 * disk work in a temporary folder, and the settings test also redirects the user configuration
 * path there. The script tests share a fixture that writes a file, plain or encoded, and hands
 * back its path for ModuleScripts to judge. The timescale tests follow the calculation in order: a
 * minimum time per label, the step chosen for it, then the ticks that step produces.
 */
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/util/application_constants.h"
#include "lx_objects/util/guidance_identifiers.h"
#include "os/tests/scoped_environment.h"
#include "tarnix_core/util/encrypted_file.h"

#include <QBuffer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes three flags through one QSettings object and reads them through a second, so the keys are
// tested as QSettings groups them and not just as strings.
TEST(ApplicationConstants, GuidanceSettingsKeysHaveThreeParts)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // QSettings derives its user path from this variable, so the override has to be in place
    // before the first QSettings is built. The check on fileName() stops the test before it can
    // write into the real user's configuration.
    ScopedEnvironment home("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    {
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("constants-test"),
                           QStringLiteral("guidance"));
        ASSERT_TRUE(settings.fileName().startsWith(config.path())) << settings.fileName().toStdString();
        settings.setValue(suggestionIgnoredKey(AddSceneSuggestion), true);
        settings.setValue(walkthroughSeenKey(AddSceneWalkthrough), true);
        settings.setValue(walkthroughSeenKey(GuiTourWalkthrough), true);
        // Flushes now so that status() reports a failed write here, before the second object reads
        // the values.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("constants-test"),
                       QStringLiteral("guidance"));
    const QString key = suggestionIgnoredKey(AddSceneSuggestion);
    // QSettings treats a slash as a group separator, so the three parts become a group, a subgroup
    // named by the identifier and a value. That nesting is what lets childGroups() list just the
    // two leading words below.
    const QStringList parts = key.split(QLatin1Char('/'));
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], QStringLiteral("Suggestion"));
    EXPECT_EQ(parts[1], QStringLiteral("{43a1b26c-a128-483b-a7ed-911b59e360eb}"));
    EXPECT_EQ(parts[2], QStringLiteral("Ignored"));
    EXPECT_TRUE(settings.value(key).toBool());
    EXPECT_EQ(settings.childGroups(), QStringList({"Suggestion", "Walkthrough"}));

    settings.beginGroup(QStringLiteral("Walkthrough"));
    EXPECT_EQ(settings.childGroups().size(), 2);
    settings.endGroup();
    // Removing the walkthrough group forgets every seen walkthrough and nothing else.
    settings.remove(WalkthroughKeyWord);
    EXPECT_FALSE(settings.contains(walkthroughSeenKey(AddSceneWalkthrough)));
    EXPECT_FALSE(settings.contains(walkthroughSeenKey(GuiTourWalkthrough)));
    EXPECT_TRUE(settings.contains(key));
}

TEST(ApplicationConstants, MediaFilterListsThePatterns)
{
    const QString filter = mediaFileFilter();
    EXPECT_TRUE(filter.startsWith(QStringLiteral("Media files (*.asf *.avi *.divx ")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral(" *.jpg *.jpeg)")));
    // The words before the bracket contribute two spaces, and 18 patterns separated by single
    // spaces contribute 17, so the total also fixes the number of patterns.
    EXPECT_EQ(filter.count(QLatin1Char(' ')), 2 + 17);
    EXPECT_EQ(LastMediaFolderKey, QStringLiteral("File/LastMedia"));
}

// Gives each test its own folder, which is removed with the fixture, so file names can repeat
// between tests.
class ModuleScriptFiles : public ::testing::Test
{
protected:
    // Stores the bytes under the given name and returns the full path. The suffix and the encoding
    // are chosen separately, so the caller has to pair them: a .lua.dat file is expected to hold
    // encoded bytes.
    QString write(const QString &name, const QByteArray &bytes, bool scramble)
    {
        const QString path = dir.path() + QLatin1Char('/') + name;
        QByteArray stored = bytes;
        if (scramble) {
            // The codec's constructor takes a device, but encode() is handed the bytes directly,
            // so an empty buffer is enough.
            QBuffer unused;
            BasicEncryptedFile codec(&unused);
            stored = codec.encode(bytes);
        }
        QFile f(path);
        // EXPECT is used because ASSERT returns without a value and cannot compile in a function
        // that returns a QString. The file is flushed and closed when f goes out of scope, before
        // the caller opens the path.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(stored);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(ModuleScriptFiles, SuffixDecidesHowTheScriptIsRead)
{
    const QByteArray source = "return { version = 3 }\n";
    const struct {
        const char *name;
        bool scramble;
        const char *error; // empty: read back as the source
    } cases[] = {
        {"sensor.lua", false, ""},
        {"sensor.lua.dat", true, ""},
        {"sensor.txt", false, "File must be in the .lua format"},
        {"sensor.dat", true, "File must be in the .lua format"},
        {"sensor.lua.bak", false, "File must be in the .lua format"},
        {"sensor", false, "File must be in the .lua format"},
    };
    for (const auto &c : cases) {
        const QString path = write(QString::fromLatin1(c.name), source, c.scramble);
        EXPECT_EQ(ModuleScripts::check(path), QLatin1String(c.error)) << c.name;
        QByteArray contents;
        QString error;
        // An empty expected error means success, so its first character being the terminator is
        // the expected return value. For sensor.txt the text is not empty and read() must return
        // false with the same message as check().
        EXPECT_EQ(ModuleScripts::read(path, &contents, &error), *c.error == 0) << c.name;
        EXPECT_EQ(error, QLatin1String(c.error)) << c.name;
        if (*c.error == 0) {
            EXPECT_EQ(contents, source) << c.name;
        }
    }
    QString error;
    // A missing file is reported even with no buffer to fill, so this path has to produce its
    // error without needing contents.
    EXPECT_FALSE(ModuleScripts::read(dir.path() + QStringLiteral("/missing.lua"), nullptr, &error));
    EXPECT_EQ(error, QStringLiteral("File could not be found"));
    // A folder is not a script either.
    EXPECT_EQ(ModuleScripts::check(dir.path()), QStringLiteral("File could not be found"));
    // The plain script comes before its encoded form, and the comparison of lists fixes that
    // order.
    EXPECT_EQ(ModuleScripts::searchCandidates(QStringLiteral("/m/sensor.lua")),
              QStringList({"/m/sensor.lua", "/m/sensor.lua.dat"}));
}

TEST(ApplicationConstants, TimescaleChoosesTheFirstStepNotBelowTheMinimum)
{
    // The chosen step is the first whose labelled interval is at least the minimum: 100 still fits
    // 100, while 101 moves on to 200. Past the largest interval, 43200000, there is no step and
    // the result is null.
    const struct {
        qint64 minimum;
        qint64 labelled; // 0: no ticks
        qint64 tick;
    } cases[] = {
        {-5, 100, 100},          {0, 100, 100},           {100, 100, 100},
        {101, 200, 100},         {999, 1000, 200},        {1000, 1000, 200},
        {1001, 2000, 1000},      {43199999, 43200000, 10800000}, {43200000, 43200000, 10800000},
        {43200001, 0, 0},        {std::numeric_limits<qint64>::max(), 0, 0},
    };
    for (const auto &c : cases) {
        const TimescaleStep *step = Timescale::chooseStep(c.minimum);
        if (c.labelled == 0) {
            EXPECT_EQ(step, nullptr) << c.minimum;
            continue;
        }
        // Has to be an ASSERT, since the next lines dereference the step.
        ASSERT_NE(step, nullptr) << c.minimum;
        EXPECT_EQ(step->first, c.labelled) << c.minimum;
        EXPECT_EQ(step->second, c.tick) << c.minimum;
    }
    // The result is the first argument times the second, divided by the third and truncated: 80 *
    // 60000 / 800 = 6000, and 80 * 60001 / 799 = 6007.6 gives 6007.
    EXPECT_EQ(Timescale::minimumTimePerLabel(80, 60000, 800), 6000);
    EXPECT_EQ(Timescale::minimumTimePerLabel(80, 60001, 799), 6007);
    // A zero divisor must give a value above the largest step, so that no step is chosen, and must
    // not divide.
    EXPECT_EQ(Timescale::chooseStep(Timescale::minimumTimePerLabel(80, 60000, 0)), nullptr);
}

TEST(ApplicationConstants, TimescaleTicksFallOnMultiplesOfTheTickStep)
{
    const TimescaleStep step{1000, 200};
    // Ticks start at the first multiple of 200 not below 1500, which is 1600, and only 2000 is
    // also a multiple of 1000 and so gets a label.
    const std::vector<Timescale::Tick> ticks = Timescale::ticks(1500, 2500, step);
    const std::vector<Timescale::Tick> expected = {
        {1600, false}, {1800, false}, {2000, true}, {2200, false}, {2400, false}};
    EXPECT_EQ(ticks, expected);
    // The start rounds up for negative times too: -300 becomes -200. Adding 199 and dividing with
    // truncation would give 0 and lose that tick. The end is inclusive, as the tick at 0 shows.
    EXPECT_EQ(Timescale::ticks(-300, 0, step),
              (std::vector<Timescale::Tick>{{-200, false}, {0, true}}));
    EXPECT_TRUE(Timescale::ticks(10, 5, step).empty());
}

TEST(ApplicationConstants, SmallTables)
{
    EXPECT_EQ(std::vector<quint16>(IoModuleInterfaceVersions.begin(), IoModuleInterfaceVersions.end()),
              (std::vector<quint16>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(ioModuleInterfaceName(7), QStringLiteral("controllerV7"));
    EXPECT_EQ(LuaScriptExtension, QStringLiteral("lua"));
    EXPECT_EQ(ScrambledScriptExtension, QStringLiteral("dat"));
    // registerEventType() returns -1 when no number is free, which this lower bound would catch.
    EXPECT_GE(HelperCloseEventType, int(QEvent::User));
    EXPECT_LE(HelperCloseEventType, int(QEvent::MaxUser));
    // Another registration gets another number.
    EXPECT_NE(QEvent::registerEventType(), HelperCloseEventType);
    EXPECT_EQ(InterfacePageSwitcher().fontFamily, DefaultFontFamily);
}

} // namespace
