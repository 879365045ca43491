/*
 * Follows one theme from an installed folder to pixels and back. The theme is compiled, found by
 * the library and loaded by the engine for a project that names its UUID; the window it creates is
 * then searched for the texts its models produced. A frame is grabbed to show that something was
 * really drawn, and unloading must take the resource away again. The engine lives in an inner
 * block because it works with the QML engine, library and host declared before it.
 */
#include "touch_engine/appengine/app_engine.h"

#include "test_support.h"
#include "theme_maker.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPixmap>
#include <QQuickWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Written without braces this is also the resource root, so the paths expected in the test repeat
// it and must change along with it.
const QString themeId = QStringLiteral("{3f1c2b4a-0d5e-4e6f-8a7b-9c0d1e2f3a4b}");

// The object names are what texts() searches for. The spaces stand at x = 0 and the tag sets at x
// = 200, which lets the pixel check look at the spaces alone.
const char *listingWindow = R"(import QtQuick 2.12
Rectangle {
    color: "white"
    Column {
        Repeater { model: spaceModel; Text { objectName: "space"; text: model.display; font.pixelSize: 24 } }
    }
    Column {
        x: 200
        Repeater { model: tagSetModel; Text { objectName: "tagSet"; text: model.display; font.pixelSize: 24 } }
    }
}
)";

// The delegates belong to the items they are drawn in, in drawing order.
QStringList texts(QQuickItem *root, const QString &name)
{
    // Goes depth first, an item before its own children, and does not test the root itself.
    QStringList found;
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == name)
            found << item->property("text").toString();
        found << texts(item, name);
    }
    return found;
}

} // namespace

// A theme installed as a folder is found through the library, registered
// for the load and gone with the unload; its window lists the models it is
// given, in their order, and is drawn once for a look.
TEST(ThemeSmoke, AnInstalledThemeShowsTheProjectsModels)
{
    TouchTest::gui();
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    const QString made = TouchTest::makeTheme(installed.filePath("listing"), TouchTest::metadata(themeId, "Listing"),
                                              QString::fromUtf8(listingWindow));
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    Touch::ThemeLibrary library;
    library.loadThemes({installed.path()});
    ASSERT_EQ(library.count(), 1);

    // Qt takes this choice before the first window is constructed, so it stands ahead of the one
    // below.
    QQuickWindow::setSceneGraphBackend(QSGRendererInterface::Software);
    QQuickWindow window;
    window.resize(400, 200);
    auto *container = new QQuickItem(window.contentItem());
    // An item does not follow its window's size, so the container is given the same one by hand.
    container->setSize(QSizeF(400, 200));
    QQmlEngine qml;
    QObject host;
    {
        Touch::AppEngine engine(&qml, &library, &host);
        engine.setContentContainer(container);
        // Set before the project loads, so the name is known when the theme's window is created.
        // The context does not own the model, which is why the property is reset before the engine
        // goes.
        qml.rootContext()->setContextProperty("spaceModel", engine.projectManager()->spaceModel().get());

        auto data = std::make_unique<Touch::ProjectData>();
        data->themeUuid = QUuid(themeId);
        data->rootSpaceId = 1;
        const auto space = [](int number, const char *name, std::set<Touch::SpaceId> children = {}) {
            Touch::SpaceData record;
            record.userNumber = number;
            record.name = name;
            record.childSpaceIds = std::move(children);
            return record;
        };
        // The user numbers are chosen so that the orders differ: by id it would be Twelve, Three,
        // Seven; by name Seven, Three, Twelve; by number 3, 7, 12 it is Three, Seven, Twelve, as
        // expected below.
        data->spaces = {{1, space(12, "Twelve", {2, 3})}, {2, space(3, "Three")}, {3, space(7, "Seven")}};
        Touch::TagSetData day;
        day.tagSetId = 5;
        day.name = "Day";
        Touch::TagSetData mood = day;
        mood.tagSetId = 2;
        mood.name = "Mood";
        // Day has id 5 and Mood id 2, so finding Day first shows that the project's order is kept
        // and not the order of ids.
        data->tagSets = {day, mood};
        ASSERT_TRUE(engine.loadProject(std::move(data)));
        EXPECT_EQ(engine.projectManager()->themeManager()->resourceRoot(), "/3f1c2b4a-0d5e-4e6f-8a7b-9c0d1e2f3a4b");
        ASSERT_EQ(container->childItems().size(), 1);
        QQuickItem *shown = container->childItems().front();
        EXPECT_EQ(texts(shown, "space"), (QStringList{"Three", "Seven", "Twelve"}));
        EXPECT_EQ(texts(shown, "tagSet"), (QStringList{"Day", "Mood"}));

        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The picture of the last frame drawn.
        QImage picture;
        // A grab can come back null before anything was drawn, so it is repeated up to 50 times
        // with 20 ms of event handling between, about a second in all.
        for (int tries = 0; tries < 50 && picture.isNull(); ++tries) {
            window.update();
            QTest::qWait(20);
            // The offscreen platform keeps what was drawn in the window's
            // backing store, which only the screen hands out.
            picture = window.screen()->grabWindow(window.winId()).toImage();
        }
        ASSERT_FALSE(picture.isNull()) << QQuickWindow::sceneGraphBackend().toStdString();
        EXPECT_TRUE(picture.save(QStringLiteral(TIRNEL_BINARY_DIR) + "/touch_theme_smoke.png"));
        bool drawn = false;
        // Looks at the left 100 columns, where only the space names are, and stops at the first
        // pixel that is not the white background.
        for (int y = 0; y < picture.height() && !drawn; ++y)
            for (int x = 0; x < 100 && !drawn; ++x)
                drawn = picture.pixelColor(x, y) != QColor(Qt::white);
        EXPECT_TRUE(drawn) << "the names are drawn";

        engine.unloadProject();
        EXPECT_TRUE(engine.projectManager()->themeManager()->resourceRoot().isEmpty());
        EXPECT_FALSE(QFile::exists(":/3f1c2b4a-0d5e-4e6f-8a7b-9c0d1e2f3a4b/ProjectWindow.qml"));
        qml.rootContext()->setContextProperty("spaceModel", nullptr);
    }
}
