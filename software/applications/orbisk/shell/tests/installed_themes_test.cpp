// The touch themes installed beside the program: read into the engine's
// library when a project opens, listed by its theme model, handed to a
// simulated station, and gone with their unpacked copies when it closes.
#include "shell_test_support.h"
#include "simulation_test_support.h"
#include "station_panel_fixture.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/station_simulation_manager.h"
#include "orbisk/models/theme_library_model.h"
#include "orbisk/project/installed_folders.h"
#include "orbisk/property_models/touch_station_property_model.h"
#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "touch_engine/appengine/app_engine.h"
#include "touch_engine/appengine/theme_library.h"

#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/util/bitvector.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Above every other theme's UUID: test processes share the program's themes
// folder, and one scanning it while these lie there must not take one as its
// default.
const QUuid folderTheme(QStringLiteral("{fa000000-0000-0000-0000-0000000000f1}"));
// Sorts after folderTheme, since fb is above fa, so of these two the folder theme is the one that
// can become the smallest UUID in the library. The default-theme check in the first test relies on
// that order.
const QUuid packedTheme(QStringLiteral("{fb000000-0000-0000-0000-0000000000f2}"));

// True only when the file opened and took every byte, so a short write counts as a failure. The
// file closes as it leaves scope, which puts the content on disk before rcc or python reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A theme folder whose resource file Qt's own rcc compiled.
bool makeTheme(const QString &folder, const QUuid &uuid, const QString &name)
{
    // Creates the theme folder and its src folder in one call. This has to come first, because
    // QFile does not create missing folders and theme.json goes into the outer one.
    QDir().mkpath(folder + QStringLiteral("/src"));
    if (!writeFile(folder + QStringLiteral("/theme.json"),
                   "{\"uuid\": \"" + uuid.toString().toUtf8() + "\", \"name\": \"" + name.toUtf8() + "\"}") ||
        !writeFile(folder + QStringLiteral("/src/ProjectWindow.qml"),
                   "import QtQuick 2.12\nRectangle { color: \"#2a7f62\" }\n") ||
        !writeFile(folder + QStringLiteral("/src/theme.qrc"),
                   "<RCC><qresource prefix=\"/\"><file>ProjectWindow.qml</file></qresource></RCC>\n"))
        return false;
    // Waits for rcc to end. A tool that cannot start or crashes gives a negative result, so the
    // comparison with 0 below covers that as well as a compile error. rcc looks up
    // ProjectWindow.qml beside the .qrc file, which is why both lie in src.
    const int compiled = QProcess::execute(QStringLiteral(TIRNEL_QT_RCC),
                                           {QStringLiteral("-binary"), folder + QStringLiteral("/src/theme.qrc"),
                                            QStringLiteral("-o"), folder + QStringLiteral("/theme.rcc")});
    // Leaves just theme.json and theme.rcc, so the QML can be reached only through the compiled
    // resource. It also keeps the folder flat, which the packing script in SetUp needs: it lists
    // one level and does not descend.
    QDir(folder + QStringLiteral("/src")).removeRecursively();
    return compiled == 0;
}

// Puts one theme as a plain folder and one as a zip into the themes folder, then lets the base
// fixture start. The tests expect a filled library on entry, so both have to be in place before
// StationPages::SetUp runs.
class InstalledThemes : public StationPages
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sources.isValid());
        installed = themesFolder();
        // Has to be asked before mkpath, after which the folder exists in either case and TearDown
        // could no longer tell whether it may delete it.
        madeFolder = !QFileInfo::exists(installed);
        ASSERT_TRUE(QDir().mkpath(installed));
        folder = installed + QStringLiteral("/installed_themes_test_folder");
        packed = installed + QStringLiteral("/installed_themes_test_packed.zip");
        ASSERT_TRUE(makeTheme(folder, folderTheme, QStringLiteral("Installed folder")));
        const QString packedSource = sources.filePath(QStringLiteral("packed"));
        ASSERT_TRUE(makeTheme(packedSource, packedTheme, QStringLiteral("Installed archive")));
        // An empty result means python3 is not on the path; the setup then fails here instead of
        // running an empty command.
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        ASSERT_FALSE(python.isEmpty());
        // argv[1] is the source folder and argv[2] the zip. The second argument of z.write stores
        // each file under its bare name, so theme.json lies at the top of the archive, not below a
        // temporary path.
        ASSERT_EQ(QProcess::execute(python, {QStringLiteral("-c"),
                                             QStringLiteral("import os, sys, zipfile\n"
                                                            "with zipfile.ZipFile(sys.argv[2], 'w') as z:\n"
                                                            "    for n in os.listdir(sys.argv[1]):\n"
                                                            "        z.write(os.path.join(sys.argv[1], n), n)\n"),
                                             packedSource, packed}),
                  0);
        StationPages::SetUp();
    }
    void TearDown() override
    {
        // The base goes first, so the theme files still exist while it winds down.
        StationPages::TearDown();
        QDir(folder).removeRecursively();
        QFile::remove(packed);
        // A themes folder that was there before the test stays, with whatever else it holds; just
        // the two entries made here are taken out.
        if (madeFolder)
            QDir(installed).removeRecursively();
    }
    Touch::ThemeLibrary &library() const { return *app().engine()->themeLibrary(); }
    // Holds the archive's source outside the themes folder, so that the packed theme is found
    // there only as a zip. It is deleted with the fixture.
    QTemporaryDir sources;
    QString installed, folder, packed;
    bool madeFolder = false;
};

} // namespace

TEST_F(InstalledThemes, OpeningFillsTheLibraryAndClosingEmptiesIt)
{
    ASSERT_TRUE(library().contains(folderTheme));
    ASSERT_TRUE(library().contains(packedTheme));
    EXPECT_EQ(library().find(folderTheme)->path, QDir(folder).path());
    // Kept as a string, because the library entry it comes from is gone once the project closes,
    // and the path is checked again after that.
    const QString unpacked = library().find(packedTheme)->path;
    EXPECT_FALSE(unpacked.startsWith(installed)) << "unpacked below the project's working folder";
    EXPECT_TRUE(QFile::exists(unpacked + QStringLiteral("/theme.rcc")));

    ThemeLibraryModel &model = *app().engine()->themeLibraryModel();
    const QModelIndex listed = model.indexForTheme(packedTheme);
    ASSERT_TRUE(listed.isValid());
    EXPECT_EQ(listed.data(ThemeLibraryModel::NameRole).toString(), QStringLiteral("Installed archive"));
    EXPECT_TRUE(model.indexForTheme(folderTheme).isValid());

    // A station without a theme of its own takes the smallest UUID.
    ObjectId station = 0;
    edit([&] { station = add(Station::ARRAY_ID, new TouchStation); });
    // The property model works on a selection of objects, and this one names just the new station
    // by its id.
    bitvector one(100);
    one.setBit(station, false);
    TouchStationPropertyModel stations(one, app().engine());
    EXPECT_EQ(stations.themeOrDefault(), library().defaultThemeUuid());
    // Less or equal, because other themes may be installed on the machine. With none of those the
    // default is folderTheme itself; another theme can only lower it.
    EXPECT_LE(library().defaultThemeUuid(), folderTheme);

    // Adding the station was an edit; with the flag cleared, closing does not depend on unsaved
    // changes.
    app().setProjectModified(false);
    ASSERT_TRUE(app().closeProject());
    EXPECT_EQ(library().count(), 0);
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(unpacked)) << "the unpacked copy goes with the project";
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/theme.rcc"))) << "the installed theme stays";
    // Leaves a project open for TearDown, as the other test does.
    ASSERT_TRUE(app().newProject());
}

// The station's window shows the installed theme it names through the
// library; closing the window gives up the registration.
TEST_F(InstalledThemes, ASimulatedStationGetsItsThemeFromTheLibrary)
{
    // The station names the packed theme, so its window depends on the unpacked copy and not on a
    // folder that was readable from the start.
    ObjectId station = 0;
    edit([&] {
        auto *touch = new TouchStation;
        touch->theme.first = packedTheme;
        station = add(Station::ARRAY_ID, touch);
    });
    StationSimulationManager &manager = *app().engine()->stationSimulationManager();
    manager.openStation(station);
    StationSimulationWidget *window = manager.window(station);
    ASSERT_NE(window, nullptr);
    // The station's project loads while events run, so the test waits up to 5 seconds before it
    // reads the theme manager.
    ASSERT_TRUE(ShellTest::within([&] { return window->appEngine()->isProjectLoaded(); }, 5000));
    EXPECT_EQ(window->appEngine()->projectManager()->themeManager()->resourceRoot(),
              QStringLiteral("/") + packedTheme.toString(QUuid::WithoutBraces));
    // The leading colon addresses Qt's resource system, not the disk, so this passes only while
    // the theme's rcc file is registered. The theme's UUID is the root:
    // ":/fb000000-0000-0000-0000-0000000000f2/ProjectWindow.qml".
    EXPECT_TRUE(QFile::exists(QStringLiteral(":/") + packedTheme.toString(QUuid::WithoutBraces) +
                              QStringLiteral("/ProjectWindow.qml")));
    manager.closeAll();
    // Objects given to deleteLater outside a running event loop are not sure to go with
    // processEvents alone, so their deletion is sent explicitly. The check below needs the
    // window's objects to be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFile::exists(QStringLiteral(":/") + packedTheme.toString(QUuid::WithoutBraces) +
                               QStringLiteral("/ProjectWindow.qml")));
}
