/*
 * Small QML themes are written into a temporary folder and loaded through a real engine, so the
 * tests can look at the items, contexts and models a load leaves behind. A test calls install() to
 * put a theme on disk and rescan the library, then passes project() data with that theme's UUID to
 * loadProject(). On success the theme's root item appears as a child of the shared container. Qt
 * warnings gather in one collector, and a test that provokes them must take them out, because the
 * fixture fails on leftovers. The last test needs no engine and covers only the table of supported
 * interface versions.
 */
#include "touch_engine/appengine/app_engine.h"
#include "touch_engine/qml/context_data.h"

#include "test_support.h"
#include "theme_maker.h"

#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using TouchTest::RecordingComms;

// Looked up one by one in the project context. The QML text in
// TheProjectContextPublishesItsObjects lists the same eleven names again and the test expects a
// count of 11, so a new name has to be added in all three places.
const char *const contextNames[] = {"dateTime",      "eventDetails",      "eventEditProperties", "project",
                                    "sceneModel",    "scheduleEditState", "scheduleItems",       "scheduleState",
                                    "spaceModel",    "tagModel",          "tagSetModel"};

// Themes installed in one folder, each under its own UUID, for one engine
// on an offscreen window.
class ThemeLoads : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running. The container is a child of the
    // window's content item, which deletes it, so the raw pointer needs no cleanup.
    void SetUp() override
    {
        TouchTest::gui();
        ASSERT_TRUE(folder.isValid());
        window.resize(800, 1000);
        container = new QQuickItem(window.contentItem());
        container->setSize(QSizeF(800, 1000));
        engine = std::make_unique<Touch::AppEngine>(&qml, &library, &host);
        engine->setContentContainer(container);
    }
    void TearDown() override
    {
        // The engine goes first so that warnings raised while it tears down a loaded theme are
        // still in the collector for the check below.
        engine.reset();
        EXPECT_EQ(TouchTest::meaningful(warnings.take()).join("\n").toStdString(), "") << "warnings no test expected";
    }
    // Returns the UUID under which the library finds the new theme. The folder name is the UUID
    // without braces, while the metadata has it with braces. Passing another file name gives a
    // theme that lacks ProjectWindow.qml.
    QUuid install(const QString &qml, const QString &name = QStringLiteral("ProjectWindow.qml"))
    {
        const QUuid id = QUuid::createUuid();
        // makeTheme() answers with an error text, so an empty string means the theme was written.
        const QString made = TouchTest::makeTheme(folder.filePath(id.toString(QUuid::WithoutBraces)),
                                                  TouchTest::metadata(id.toString(), "Test"), qml, name);
        EXPECT_TRUE(made.isEmpty()) << made.toStdString();
        // The library is emptied and the whole folder read again, so themes installed earlier in
        // the same test stay available next to the new one.
        library.clear();
        library.loadThemes({folder.path()});
        return id;
    }
    // Built afresh for each load, because loadProject() is given the unique_ptr itself. The data
    // holds a root space 1 with child 2 and one tag set with tags 20 and 21, so the models have
    // something to show and an empty model after a failed load means something.
    std::unique_ptr<Touch::ProjectData> project(const QUuid &theme) const
    {
        auto data = std::make_unique<Touch::ProjectData>();
        data->themeUuid = theme;
        data->rootSpaceId = 1;
        Touch::SpaceData lobby;
        lobby.userNumber = 1;
        lobby.name = "Lobby";
        lobby.childSpaceIds = {2};
        Touch::SpaceData hall;
        hall.userNumber = 2;
        hall.name = "Hall";
        data->spaces = {{1, lobby}, {2, hall}};
        Touch::TagSetData day;
        day.tagSetId = 3;
        day.name = "Day";
        day.tags = {{20, QStringLiteral("Morning")}, {21, QStringLiteral("Night")}};
        data->tagSets = {day};
        return data;
    }
    // Before the window and the QML engine, which need it.
    QGuiApplication &app = TouchTest::gui();
    TouchTest::WarningCollector warnings;
    QTemporaryDir folder;
    Touch::ThemeLibrary library;
    QQuickWindow window;
    QQuickItem *container = nullptr;
    QQmlEngine qml;
    QObject host;
    // Declared last, so it is destroyed before the QML engine, library and host whose addresses it
    // was given, even if TearDown() had not reset it.
    std::unique_ptr<Touch::AppEngine> engine;
};

} // namespace

// Each bad theme fails with its text and leaves no item, no context and no
// models behind; a good one loads after all of them.
TEST_F(ThemeLoads, BadThemesFailCleanlyAndAGoodOneLoadsAfter)
{
    // The test keeps its own share of the fake to read the recorded call names while the engine
    // uses it.
    auto comms = std::make_shared<RecordingComms>();
    engine->setCommsInterfaces(comms, nullptr);
    // One theme that must not load, with the text that tells its failure apart. An empty warning
    // or printed text is not compared.
    struct Bad
    {
        const char *what;
        QString qml;
        QString file;
        // In the Qt warning, or on the debug printer.
        QString warning;
        // Also decides whether the container is taken away for this row, see the startsWith()
        // check in the loop.
        QString printed;
    };
    const QString window = QStringLiteral("ProjectWindow.qml");
    // The rows fail at different stages: no file to open, a parse error, a root that is no item, a
    // required property nobody sets, types that QML may not create, and finally a valid theme with
    // nowhere to go.
    const Bad bad[] = {
        {"no window file", "import QtQuick 2.12\nItem {}\n", "Other.qml", "Theme failed to load\n ", ""},
        {"a syntax error", "import QtQuick 2.12\nItem { width: }\n", window, "Theme failed to load\n ", ""},
        {"a plain object", "import QtQml 2.12\nQtObject {}\n", window, "Theme failed to load\n ", ""},
        {"creation fails", "import QtQuick 2.15\nItem { required property int needed }\n", window,
         "Theme failed to load\n ", ""},
        {"an octet", "import DovuvEzir 1.0\nIpOctet {}\n", window, "Error: Cannot create IpOctet", ""},
        {"the enumerations", "import Touch 1.0\nTouch {}\n", window, "Error: Cannot create enum", ""},
        {"no container", "import QtQuick 2.12\nItem {}\n", window, "",
         "Touch::AppEngine: Container for theme content not set\n"},
    };
    // Installed before the bad themes, so it sits in the library through every rescan and failed
    // load and is loaded only at the end.
    const QUuid good = install("import QtQuick 2.12\nRectangle { objectName: \"good\"; color: \"#336699\" }\n");
    for (const Bad &theme : bad) {
        const QUuid id = install(theme.qml, theme.file);
        // The theme in this row is fine by itself; only the missing container makes it fail.
        if (theme.printed.startsWith("Touch::AppEngine: Container"))
            engine->setContentContainer(nullptr);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(engine->loadProject(project(id))) << theme.what;
        // Ends the capture begun just before the load. GoogleTest allows one stderr capture at a
        // time, so each round must close its own before the next begins.
        const std::string printed = ::testing::internal::GetCapturedStderr();
        // Taking the warnings also empties the collector. Otherwise one theme's text could satisfy
        // the check of the next, and TearDown() would report it.
        const QString warned = TouchTest::meaningful(warnings.take()).join("\n");
        if (!theme.warning.isEmpty()) {
            EXPECT_TRUE(warned.contains(theme.warning)) << theme.what << ": " << warned.toStdString();
        }
        if (!theme.printed.isEmpty()) {
            EXPECT_NE(printed.find(theme.printed.toStdString()), std::string::npos) << theme.what << ": " << printed;
        }
        // Reads the fixture's own pointer, so it also holds in the round where the engine was
        // given no container.
        EXPECT_TRUE(container->childItems().isEmpty()) << theme.what;
        EXPECT_EQ(engine->projectContext(), nullptr) << theme.what;
        EXPECT_EQ(engine->contextData(), nullptr) << theme.what;
        EXPECT_FALSE(engine->isProjectLoaded()) << theme.what;
        EXPECT_EQ(engine->tagModel()->rowCount(), 0) << theme.what;
        EXPECT_EQ(engine->projectManager()->spaceModel()->rowCount(), 0) << theme.what;
        EXPECT_TRUE(engine->projectManager()->themeManager()->resourceRoot().isEmpty()) << theme.what;
        // Gives the container back for the good theme, which is loaded after the loop.
        engine->setContentContainer(container);
    }
    EXPECT_TRUE(comms->calls.isEmpty()) << "no failed load asks for the active tags";

    ASSERT_TRUE(engine->loadProject(project(good)));
    ASSERT_EQ(container->childItems().size(), 1);
    EXPECT_EQ(container->childItems().front()->objectName(), "good");
    // Exactly one request for a successful load. The reload below adds the second and the unload
    // adds none, which gives the count of 2 at the end.
    EXPECT_EQ(comms->calls, QStringList{"requestActiveTags"});
    // A reload shows one theme, not two; an unload none.
    ASSERT_TRUE(engine->loadProject(project(good)));
    EXPECT_EQ(container->childItems().size(), 1);
    engine->unloadProject();
    EXPECT_TRUE(container->childItems().isEmpty());
    EXPECT_EQ(engine->tagModel()->rowCount(), 0);
    EXPECT_EQ(engine->projectContext(), nullptr);
    EXPECT_EQ(comms->calls.size(), 2);
}

// The theme sees the host, the notifier and the project's eleven objects
// under their names, and the module's enumerations and wrappers.
TEST_F(ThemeLoads, TheProjectContextPublishesItsObjects)
{
    // The theme does the looking itself: its bindings run while the root item is created and store
    // what they saw in properties, which the test reads back afterwards. In seen, each object
    // becomes true if it exists and false if it is null.
    const QUuid id = install(R"(import QtQuick 2.12
import DovuvEzir 1.0
import Touch 1.0
Item {
    property var seen: [dateTime, eventDetails, eventEditProperties, project, sceneModel, scheduleEditState,
                        scheduleItems, scheduleState, spaceModel, tagModel, tagSetModel].map(function(o) { return !!o })
    property bool hasHost: !!application && !!applicationNotifier
    property var enums: [Touch.SceneState.Disabled, Touch.RecurrenceType.None,
                         Touch.PageTemplateOption.IntensityMasterAlwaysShowMaster, Touch.PageTemplateType.Schedule]
    property int loaded: 0
    Connections { target: applicationNotifier; function onProjectLoaded() { loaded++ } }
    property var bareScene: Scene {}
    property var bareSpace: Space {}
    property string bareSpaceName: bareSpace.name
    property int spaces: spaceModel.rowCount()
}
)");
    ASSERT_TRUE(engine->loadProject(project(id)));
    ASSERT_EQ(container->childItems().size(), 1);
    QQuickItem *root = container->childItems().front();
    // Without the count, an empty list from a failed binding would pass the loop below unnoticed.
    EXPECT_EQ(root->property("seen").toList().size(), 11);
    for (const QVariant &seen : root->property("seen").toList())
        EXPECT_TRUE(seen.toBool());
    EXPECT_TRUE(root->property("hasHost").toBool());
    // These are the numbers of the QML module, not those of the C++ enumerations: Disabled is 5
    // here, whereas comms_interfaces_test.cpp pins SceneState::Disabled to 4 and Schedule to 201.
    EXPECT_EQ(root->property("enums").toList(), (QVariantList{5, 0, 2, 7}));
    // A Space or Scene made in QML without any project object behind it must still answer, with a
    // placeholder name instead of an error.
    EXPECT_EQ(root->property("bareSpaceName").toString(), "Invalid Space");
    QObject *bareScene = root->property("bareScene").value<QObject *>();
    ASSERT_NE(bareScene, nullptr);
    EXPECT_EQ(bareScene->property("name").toString(), "Invalid Scene");
    // rowCount() is a plain call without a change signal, so the binding keeps the number from
    // creation time. A positive value shows that the space model was filled before the theme was
    // created.
    EXPECT_GT(root->property("spaces").toInt(), 0);
    // Emitted by hand. The handler's count being exactly 1 also shows that loadProject() did not
    // trigger it by itself.
    emit engine->notifier()->projectLoaded();
    EXPECT_EQ(root->property("loaded").toInt(), 1);

    QQmlContext *context = engine->projectContext();
    ASSERT_NE(context, nullptr);
    // The project objects live in a child of the root context, while the host and the notifier sit
    // in the root. The theme sees both, and dropping the project context leaves the root's names
    // in place.
    EXPECT_EQ(context->parentContext(), qml.rootContext());
    for (const char *name : contextNames)
        EXPECT_NE(context->contextProperty(name).value<QObject *>(), nullptr) << name;
    EXPECT_EQ(context->contextProperty("tagModel").value<QObject *>(), engine->tagModel());
    EXPECT_EQ(qml.rootContext()->contextProperty("application").value<QObject *>(), &host);
    EXPECT_EQ(qml.rootContext()->contextProperty("applicationNotifier").value<QObject *>(), engine->notifier());
    // The resource root may be listed in either spelling, so both are accepted.
    EXPECT_TRUE(qml.importPathList().contains(":/") || qml.importPathList().contains("qrc:/"))
        << qml.importPathList().join(" ").toStdString();
    EXPECT_TRUE(engine->supportedVersions().supports({1, 0}));
    EXPECT_FALSE(engine->supportedVersions().supports({1, 1}));
    EXPECT_FALSE(engine->supportedVersions().supports({2, 0}));

    // The notifier's signals, in their order.
    const QMetaObject &notifier = Touch::ApplicationNotifier::staticMetaObject;
    // methodOffset() skips inherited methods, and moc lists signals in the order they are
    // declared. Reordering, renaming or adding a signal in the notifier therefore fails this test.
    QStringList signalNames;
    for (int i = notifier.methodOffset(); i < notifier.methodCount(); ++i)
        if (notifier.method(i).methodType() == QMetaMethod::Signal)
            signalNames << notifier.method(i).name();
    EXPECT_EQ(signalNames, (QStringList{"controllerConnected", "controllerAuthenticated",
                                        "controllerAuthenticationFailed", "controllerDisconnected", "projectLoaded",
                                        "projectUnloaded", "projectLoadProgress", "temperatureReading"}));
    engine->unloadProject();
    EXPECT_TRUE(container->childItems().isEmpty());
}

TEST(QmlInterfaceVersions, TheHigherMinorOfAMajorStays)
{
    Touch::QmlInterfaceVersions versions;
    EXPECT_TRUE(versions.isEmpty());
    EXPECT_FALSE(versions.insert({0, 3})) << "major 0 is no version";
    EXPECT_TRUE(versions.isEmpty());
    EXPECT_TRUE(versions.insert({1, 2}));
    // A lower minor is accepted but changes nothing: the map below still holds 2 for major 1.
    EXPECT_TRUE(versions.insert({1, 0}));
    EXPECT_TRUE(versions.insert({3, 1}));
    EXPECT_EQ(versions.map(), (std::map<quint16, quint8>{{1, 2}, {3, 1}}));
    EXPECT_TRUE(versions.supports({1, 1}));
    EXPECT_FALSE(versions.supports({1, 3}));
    EXPECT_FALSE(versions.supports({2, 0}));
    EXPECT_TRUE(versions.supports({3, 0}));
}
