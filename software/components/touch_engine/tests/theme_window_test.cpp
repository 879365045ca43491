/*
 * Loads a theme that uses many kinds of item at once and checks the result mostly by single pixels
 * of a grabbed frame. The theme goes through the library and the engine as an installed one would,
 * with a recording object in the place of playback. A simulated click must come out there as a
 * call, and a signal sent back must change the button's colour. The coordinates in the checks
 * follow from the positions and sizes in the QML text, so the two have to be changed together.
 * Warnings are collected from before the load and must be empty at the end.
 */
#include "touch_engine/appengine/app_engine.h"

#include "test_support.h"
#include "theme_maker.h"

#include <QDir>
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

using TouchTest::named;

// A page with one of everything a theme may show: the spaces, scene
// buttons, a day grid (R = 40, W = 300), a month, a colour wheel with its
// marker and four address fields.
const char *const everyItem = R"(import QtQuick 2.12
import DovuvEzir 1.0
import Touch 1.0
Rectangle {
    width: 800; height: 1000; color: "white"
    Column {
        Repeater { model: spaceModel; Text { objectName: "space"; text: model.display; font.pixelSize: 18 } }
    }
    Column {
        y: 100
        Repeater {
            model: sceneModel
            Rectangle {
                objectName: "sceneButton"
                property var scene: model.scene
                width: 200; height: 40
                color: scene && scene.state === Touch.SceneState.Active ? "#00c000" : "#808080"
                Text { anchors.centerIn: parent; text: scene ? scene.name : "" }
                MouseArea { anchors.fill: parent; onClicked: scene.activate() }
            }
        }
    }
    GridLineCanvas {
        objectName: "grid"
        x: 220; width: 300; height: 960; implicitWidth: 300; implicitHeight: 960
        rowHeight: 40; lineColour: "#ff0000"; timeLabelColour: "#0000ff"; timeFormat: "hh:mm"
    }
    CalendarData { id: calendar }
    Grid {
        x: 540; columns: calendar.columns
        Repeater {
            model: calendar.daysModel
            Rectangle {
                objectName: "day"
                property date day: model.dayDate
                width: 36; height: 30
                color: model.isSelected ? "#ffd000" : "white"
                Text { anchors.centerIn: parent; text: model.display }
            }
        }
    }
    ColourPickerObject { id: wheel; wheelSize: Qt.size(200, 200) }
    Canvas {
        objectName: "wheel"
        x: 540; y: 220; width: 200; height: 200
        renderStrategy: Canvas.Immediate
        onPaint: {
            var c = getContext("2d")
            for (var i = 0; i < 72; ++i) {
                c.beginPath()
                c.moveTo(100, 100)
                c.arc(100, 100, 100, (i / 72 - 0.25) * 2 * Math.PI, ((i + 1) / 72 - 0.25) * 2 * Math.PI)
                c.closePath()
                c.fillStyle = Qt.hsva(i / 72, 1, 1, 1)
                c.fill()
            }
        }
        Rectangle {
            objectName: "marker"
            width: 12; height: 12; radius: 6; color: "black"
            x: wheel.colourPoint.x - 6; y: wheel.colourPoint.y - 6
        }
        Component.onCompleted: wheel.calculateColour(Qt.point(100, 160), true)
    }
    IpAddressEdit {
        id: address
        Component.onCompleted: {
            var octets = getOctets()
            octets[0].octet = 10; octets[1].octet = 0; octets[2].octet = 300; octets[3].octet = 1
        }
    }
    Row {
        x: 540; y: 440; spacing: 4
        Repeater {
            model: address.getOctets()
            Rectangle {
                objectName: "octet"
                width: 50; height: 30; border.width: 4
                border.color: modelData.valid ? "#00a000" : "#ff00ff"
                Text { anchors.centerIn: parent; text: modelData.octet }
            }
        }
    }
}
)";

// Allows each channel to differ by up to 39, so that smoothed edges still match, and ignores
// alpha. The colours compared here stay apart: #00c000 and #808080 differ by 128 in red.
bool near(const QColor &a, const QColor &b)
{
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
}

} // namespace

// A theme compiled with the real rcc and installed as a folder loads
// through the library; a click on a scene reaches playback, and playback's
// answer lights the button. The picture is saved for a look.
TEST(ThemeWindow, AThemeWithEveryKindOfItemShowsTheProject)
{
    TouchTest::gui();
    // Set before the theme loads, because the calendar's first weekday is expected to be Monday,
    // as in this locale. The old default returns when the test ends.
    TouchTest::DefaultLocale locale(QStringLiteral("en_GB"));
    // Stands before the engine and the window, so it hears warnings from loading the QML and is
    // destroyed after both.
    TouchTest::WarningCollector warnings;
    QTemporaryDir installed;
    ASSERT_TRUE(installed.isValid());
    const QUuid id = QUuid::createUuid();
    const QString made = TouchTest::makeTheme(installed.filePath("everything"), TouchTest::metadata(id.toString(), "Everything"),
                                              QString::fromUtf8(everyItem));
    ASSERT_TRUE(made.isEmpty()) << made.toStdString();
    Touch::ThemeLibrary library;
    library.loadThemes({installed.path()});

    QQuickWindow window;
    window.resize(800, 1000);
    auto *container = new QQuickItem(window.contentItem());
    container->setSize(QSizeF(800, 1000));
    QQmlEngine qml;
    QObject host;
    Touch::AppEngine engine(&qml, &library, &host);
    engine.setContentContainer(container);
    // The test keeps its own share of the recorder, to read the calls and to send playback's
    // signals through it.
    auto comms = std::make_shared<TouchTest::RecordingComms>();
    engine.setCommsInterfaces(comms, nullptr);

    auto data = std::make_unique<Touch::ProjectData>();
    // The same id is in the theme's metadata, and that is how the engine finds the theme for this
    // project.
    data->themeUuid = id;
    data->rootSpaceId = 1;
    Touch::SpaceData lobby;
    lobby.userNumber = 1;
    lobby.name = "Lobby";
    data->spaces = {{1, lobby}};
    ASSERT_TRUE(engine.loadProject(std::move(data)));
    // The scenes arrive after the window exists, so the buttons also show that the page follows a
    // model that changes. The leading number, 21 or 22, is the id that comes back in activateScene
    // and goes into the state signal.
    engine.sceneObjectModel()->resetScenes({{21, {1, QStringLiteral("Evening")}, 1}, {22, {2, QStringLiteral("Night")}, 1}});
    ASSERT_EQ(container->childItems().size(), 1);
    QQuickItem *root = container->childItems().front();
    const QList<QQuickItem *> buttons = named(root, "sceneButton");
    ASSERT_EQ(buttons.size(), 2);

    // The first frame comes before the click, because the window must be exposed and the column
    // must have placed its buttons for the click to hit one.
    ASSERT_FALSE(TouchTest::grabFrame(window).isNull());
    // The column starts at y = 100 and buttons are 40 high, so the first covers 100 to 140 and
    // this is its middle.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(100, 120));
    // The whole list is compared, so a second activation from one click would fail too.
    EXPECT_EQ(comms->calls, (QStringList{"requestActiveTags", "activateScene 21"}));
    // The button's colour follows the scene's state, so it is this answer that lights it. The
    // frame is grabbed again afterwards to show it.
    emit comms->sceneStateChanged(21, Touch::SceneState::Active);
    const QImage picture = TouchTest::grabFrame(window);
    ASSERT_FALSE(picture.isNull());
    // Saving a picture does not create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(TIRNEL_BINARY_DIR) + "/test_screenshots/touch_engine");
    picture.save(QStringLiteral(TIRNEL_BINARY_DIR) + "/test_screenshots/touch_engine/every_item.png");

    // Five pixels below a button's top edge and near its left side, away from the centred name.
    // The second button starts at 140, hence 145 on the next line.
    EXPECT_TRUE(near(picture.pixelColor(10, 105), QColor("#00c000"))) << "the scene that plays is lit";
    EXPECT_TRUE(near(picture.pixelColor(10, 145), QColor("#808080"))) << "the other is not";
    // Hour lines every 40 rows, the label column's line right of its labels.
    auto *grid = named(root, "grid").value(0);
    ASSERT_NE(grid, nullptr);
    // The grid begins at x = 220, so its inner column width is added to that to get a window
    // coordinate.
    const int column = 220 + int(grid->property("columnWidth").toDouble());
    // Hours 1 to 23 give rows 40 to 920. Hour 24 would be row 960, just past the grid's height.
    for (int hour = 1; hour < 24; ++hour)
        EXPECT_TRUE(near(picture.pixelColor(225, hour * 40), Qt::red)) << hour;
    // Row 10 lies between the hour lines at 0 and 40, so red here can only come from the vertical
    // line.
    EXPECT_TRUE(near(picture.pixelColor(column, 10), Qt::red));
    EXPECT_GT(grid->property("columnWidth").toDouble(), 12);
    // The month starts on Monday here, and its cells hold their day numbers.
    const QList<QQuickItem *> days = named(root, "day");
    // Six weeks of seven days.
    ASSERT_EQ(days.size(), 42);
    // The date is taken in UTC here and in the loop. A day held as midnight UTC would read as the
    // day before in a time zone west of it.
    EXPECT_EQ(days.front()->property("day").toDateTime().toUTC().date().dayOfWeek(), 1);
    for (QQuickItem *day : days) {
        const QDate date = day->property("day").toDateTime().toUTC().date();
        EXPECT_EQ(day->childItems().front()->property("text").toString(), QString::number(date.day()));
    }
    // The marker sits on the point touched: 60 below the wheel's centre.
    EXPECT_TRUE(near(picture.pixelColor(540 + 100, 220 + 160), Qt::black)) << "the marker";
    // The point mirrored above the centre at y = 320: 260 instead of 380. It must not be black,
    // which would show a marker placed upside down.
    EXPECT_FALSE(near(picture.pixelColor(540 + 100, 220 + 40), Qt::black));
    // The third octet is out of range, its frame says so.
    const QList<QQuickItem *> octets = named(root, "octet");
    ASSERT_EQ(octets.size(), 4);
    // Each field is 50 wide with a gap of 4, so the third starts at 540 + 108 = 648. One pixel in
    // from the left and top is inside the 4 pixel border. It holds 300, above the 255 an octet can
    // be, while the first holds 10 and keeps the valid colour.
    EXPECT_TRUE(near(picture.pixelColor(540 + 2 * 54 + 1, 441), QColor("#ff00ff"))) << "the bad octet";
    EXPECT_TRUE(near(picture.pixelColor(540 + 1, 441), QColor("#00a000")));
    // Compared as text with an empty string, so a failure prints the warnings themselves.
    EXPECT_EQ(TouchTest::meaningful(warnings.take()).join("\n").toStdString(), "") << "QML warnings";
}
