// What ships beside the program, found as the program finds it: in the build
// tree next to build/bin, and in an installed program's folder.
#include "shell_test_support.h"

#include "orbisk/appengine/announcements.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/helpers/help/help_center_helper.h"
#include "orbisk/shell/about_documents.h"
#include "orbisk/appengine/help_center.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/fixture_library/fixture_library.h"
#include "orbisk/fixture_library/fixture_library_model.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/shell/lumek_app.h"

#include "lx_objects/fixture_model_key.h"

#include "touch_engine/appengine/theme_library.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The run's engine was built beside this executable, as the program's is.
void expectTheShippedFilesFound(const char *shot)
{
    // Each path expected below is built from the folder of the running executable, so the same
    // checks serve the build tree and an install without knowing which one they run in.
    LumekAppEngine *engine = ShellTest::app().engine();
    // A failed ASSERT leaves this helper but not the test that called it. Both callers make it
    // their last statement, so nothing of theirs runs on after a failure here.
    ASSERT_NE(engine, nullptr);
    // Resolved of links, because the comparisons below are plain text and two spellings of one
    // folder would differ.
    const QString program = QDir(QCoreApplication::applicationDirPath()).canonicalPath();

    const FixtureLibraryModel *items = engine->fixtureLibrary()->itemModel();
    const QModelIndex generic = items->manufacturerIndex(FixtureModelKey::GENERIC_MANUFACTURER);
    ASSERT_TRUE(generic.isValid()) << "no generic maker in the library of " << program.toStdString();
    EXPECT_EQ(generic.data().toString(), QStringLiteral("Generic"));
    QStringList names;
    for (int row = 0; row < items->rowCount(generic); ++row)
        names << items->index(row, 0, generic).data().toString();
    // Names have to match exactly, but further fixtures in the library do no harm. A missing one
    // does not stop the loop, so one run reports all that are absent.
    for (const char *name :
         {"Dimmer", "RGB", "RGBW", "CMY", "Tunable White", "Moving Head Spot", "Pixel Bar 8 RGB",
          "Pixel Tape 60 RGB", "DALI Dimmable (DT6)", "DALI Tunable White (DT8)"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name << " in " << names.join(", ").toStdString();

    // The help centre's article page holds the help's home page, with its text.
    QString source, heading, links;
    // The strings are compared straight after showTopic returns, so they have to be filled while
    // that call is still running. The timer is therefore started first and does its work from the
    // event loop inside the call.
    QTimer poll;
    poll.setInterval(20);
    // 1500 polls at 20 ms give the help window about 30 seconds to appear. After that the timer
    // stops, leaving the strings empty.
    int polls = 1500;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        HelpCenterHelper *wizard = nullptr;
        // The assignment inside the condition leaves the pointer null when no top-level window has
        // the helper among its descendants, because the last search's result overwrites it.
        for (QWidget *top : QApplication::topLevelWidgets())
            if ((wizard = top->findChild<HelpCenterHelper *>()))
                break;
        if (!wizard || !wizard->isVisible()) {
            if (--polls == 0)
                poll.stop();
            return;
        }
        // Stopped before the page is read and closed, so that no later tick handles the same
        // dialog twice.
        poll.stop();
        const QTextBrowser *browser = wizard->articlePage()->browser();
        source = browser->source().toLocalFile();
        heading = browser->document()->toPlainText().section(QLatin1Char('\n'), 0, 0);
        links = browser->document()->toHtml();
        wizard->grab().save(ShellTest::shotPath(shot));
        // Closes the help window, so that showTopic can return to the checks below.
        wizard->reject();
    });
    poll.start();
    // An empty topic stands for the home page, Default.htm.
    engine->helpCenter()->showTopic(QString());
    EXPECT_EQ(source, program + QStringLiteral("/help/Default.htm"));
    EXPECT_EQ(heading, QStringLiteral("Orbisk Help"));
    // Links in the page are percent-encoded, so the space of "Scene Editor.htm" is looked for as
    // %20, while topicUrl's result below is turned back into a plain file path.
    EXPECT_TRUE(links.contains(QLatin1String("Topics/Scene%20Editor.htm"))) << links.toStdString();
    for (const char *topic : {"scene_editor", "scene_tagging", "configure_project_states"}) {
        const QString page = HelpCenter::topicUrl(QLatin1String(topic)).toLocalFile();
        EXPECT_TRUE(page.startsWith(program + QStringLiteral("/help/Topics/"))) << page.toStdString();
        EXPECT_TRUE(AboutDocuments::hasContent(page)) << page.toStdString();
    }

    AboutDocuments *readMe = engine->aboutDocuments();
    EXPECT_EQ(readMe->readMePath(), program + QStringLiteral("/readme.html"));
    EXPECT_TRUE(AboutDocuments::hasContent(readMe->readMePath()));
    EXPECT_TRUE(AboutDocuments::hasContent(readMe->newFeaturesPath()))
        << readMe->newFeaturesPath().toStdString();
    // One announcement of that title is enough, wherever it stands in the database. Once it is
    // found, the remaining rows are no longer read.
    bool announced = false;
    for (int row = 0; row < engine->announcementDatabase()->count(); ++row)
        announced = announced || engine->announcementDatabase()->announcementAt(row)->title() ==
                                     QLatin1String("Release notes");
    EXPECT_TRUE(announced) << "the new features are announced";

    // canonicalPath gives an empty string for a folder that does not exist, so a missing themes
    // folder fails here too.
    EXPECT_EQ(QDir(themesFolder()).canonicalPath(), program + QStringLiteral("/themes"));
    // The touch theme shipped there is one the runtime's library reads.
    Touch::ThemeLibrary themes;
    themes.loadThemes({themesFolder()});
    const Touch::ThemeInfo *theme = themes.find(QUuid(QStringLiteral("{15c3de82-1b57-4330-b511-e2a870ac9c07}")));
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(QDir(theme->path).canonicalPath(), program + QStringLiteral("/themes/standard"));
}

TEST(ShippedFiles, TheBuildTreeProgramFindsTheLibraryTheHelpAndTheReadMe)
{
    // The checks describe the build tree only while this executable lies in the same folder as the
    // programs; anywhere else the test stops here.
    ASSERT_EQ(QDir(QCoreApplication::applicationDirPath()).canonicalPath(),
              QDir(ShellTest::binaryFolder()).canonicalPath());
    expectTheShippedFilesFound("shipped_help_build_tree.png");
}

// Run from an installed program's folder by the test below.
TEST(ShippedFiles, InstalledChild)
{
    // In an ordinary run there is no install to look at, so the test skips itself; the child
    // started by the next test goes on.
    if (!ShellTest::inFolderChild())
        GTEST_SKIP() << "runs from an install, started by AnInstallKeepsThemInTheProgramsFolder";
    expectTheShippedFilesFound("shipped_help_installed.png");
}

TEST(ShippedFiles, AnInstallKeepsThemInTheProgramsFolder)
{
    // Keeps a child from installing again and starting a child of its own.
    if (ShellTest::inFolderChild())
        GTEST_SKIP();
    QTemporaryDir prefix;
    const QString installed = ShellTest::installBuildInto(prefix.path());
    ASSERT_TRUE(installed.isEmpty()) << installed.toStdString();

    const QString folder = prefix.path() + QStringLiteral("/lib/tirnel");
    const QFileInfo link(prefix.path() + QStringLiteral("/bin/tirnel_orbisk"));
    EXPECT_TRUE(link.isSymLink());
    // Both sides are resolved, since the temporary folder may itself be reached through a link.
    EXPECT_EQ(link.canonicalFilePath(),
              QFileInfo(folder + QStringLiteral("/tirnel_orbisk")).canonicalFilePath());
    for (const char *name : {"tirnel_orbisk", "tirnel_monitor", "tirnel_reporter"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isExecutable()) << name;
    // One or more files from each shipped part are looked for, so that a part left out of the
    // install is named here before the child tries to use it.
    for (const char *name :
         {"system_library/fixtures/manufacturers.txt", "system_library/fixtures/functions.txt",
          "system_library/fixtures/Generic/rgb.txt", "help/Default.htm", "help/Topics/Scene Tagging.htm",
          "readme.html", "new_features/new_features.html", "themes/standard/theme.json",
          "themes/standard/theme.rcc"})
        EXPECT_TRUE(QFileInfo(folder + QLatin1Char('/') + QLatin1String(name)).isFile()) << name;
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/themes")).isDir());

    QString output;
    EXPECT_EQ(ShellTest::runTestFromFolder(folder, QStringLiteral("ShippedFiles.InstalledChild"), &output), 0)
        << output.toStdString();
    // Exit code 0 is not enough: a skipped test, or a filter that matches none, also ends with 0,
    // but then prints "0 tests" as passed.
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test"))) << output.toStdString();
}

} // namespace
