// The touch theme that ships beside the program: found in the themes folder,
// loaded by the touch runtime without a QML warning, and driven by taps as
// a person at the station would.
#include "shell_test_support.h"

#include "orbisk/project/installed_folders.h"

#include "schedule_fakes.h"
#include "test_support.h"

#include "touch_engine/appengine/app_engine.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/appengine/theme_library.h"
#include "touch_engine/models/schedule_view_state.h"

#include <QFileInfo>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <ctime>

namespace {

using TouchTest::named;

// The project data asks for the theme by this id and the library is searched by it, so it has to
// equal the id the shipped theme declares.
const QUuid shippedTheme(QStringLiteral("{15c3de82-1b57-4330-b511-e2a870ac9c07}"));
const QColor lightWindow(QStringLiteral("#f7f7f7"));
const QColor darkWindow(QStringLiteral("#1e2124"));
const QColor accent(QStringLiteral("#0080ff"));
// Ties three things together: the occurrences the fake schedule holds, the project's display
// entry, and the id expected in the request for details.
constexpr Touch::EventId eveningEvent = 7;
// The expected call "activateTag 51" spells this number out, so the two have to change together.
constexpr Touch::TagId nightTag = 51;

QList<QQuickItem *> shown(const QList<QQuickItem *> &items)
{
    // isVisible is also false for an item whose parent is hidden, so buttons on a page that is not
    // open drop out. The order of the rest is kept, and tests index into it.
    QList<QQuickItem *> visible;
    for (QQuickItem *item : items)
        if (item->isVisible())
            visible << item;
    return visible;
}

bool near(const QColor &a, const QColor &b)
{
    // Leaves room for small rendering differences: a red of 247 matches 224 but not 223. Alpha is
    // not compared. The light and dark window colours are over 200 apart in every channel, so they
    // cannot be confused.
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
           std::abs(a.blue() - b.blue()) < 24;
}

QPoint centreOf(QQuickItem *item)
{
    // Scene coordinates are those of the window, so the same point serves for a click and for a
    // pixel of the grabbed frame.
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Days are UTC midnights in the runtime; the theme shows them so too.
struct UtcZone
{
    UtcZone() : saved(qgetenv("TZ"))
    {
        qputenv("TZ", "UTC");
        // The C library may hold on to the zone it has read; tzset makes it read the changed
        // variable.
        tzset();
    }
    ~UtcZone()
    {
        // A null array means that TZ was not set at all. It is then removed again, since an empty
        // TZ is not the same as none.
        if (saved.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", saved);
        tzset();
    }
    QByteArray saved;
};

Touch::PageSettings stationPages()
{
    Touch::PageSettings pages;
    // The order of the project's own pages. Settings is not listed, though a test opens it through
    // its button.
    pages.projectPages = {{Touch::Spaces, 0}, {Touch::Tags, 0}, {Touch::Schedule, 0}};
    // Keyed by space id. The lobby (2) gets scenes and colour, the gallery (3) scenes alone, with
    // its off scene shown. The first test relies on this difference when it expects the colour
    // wheel to go away.
    pages.spacePages[2] = {{Touch::SceneRecall, 0}, {Touch::ColourOverride, 0}};
    pages.spacePages[3] = {{Touch::SceneRecall, Touch::SceneRecallShowOffScene}};
    return pages;
}

// A building of two rooms, each with scenes; a look tag set whose night
// tag picks the dark skin; an evening event every day around today.
std::unique_ptr<Touch::ProjectData> building()
{
    auto data = std::make_unique<Touch::ProjectData>();
    data->themeUuid = shippedTheme;
    data->rootSpaceId = 1;
    // Takes scenes and children by value and moves them into the record, so the table below can
    // pass temporary lists. Spaces without children leave the last argument out.
    const auto space = [](int number, const char *name, std::map<Touch::SceneId, Touch::SceneData> scenes,
                          std::set<Touch::SpaceId> children = {}) {
        Touch::SpaceData record;
        record.userNumber = number;
        record.name = QString::fromUtf8(name);
        record.colour = qRgb(0x2c, 0x68, 0x99);
        record.scenes = std::move(scenes);
        record.childSpaceIds = std::move(children);
        return record;
    };
    // The outer number of a scene is its id, which the calls to playback use; the inner one is its
    // number within the room. Evening is thus id 22 and number 2, and the gallery's off scene is
    // id 30 and number 0.
    data->spaces = {{1, space(1, "Building", {}, {2, 3})},
                    {2, space(2, "Lobby", {{21, {1, "Welcome"}}, {22, {2, "Evening"}}})},
                    {3, space(3, "Gallery", {{30, {0, "Gallery off"}}, {31, {1, "Exhibition"}}})}};
    data->pageSettings = {stationPages()};
    // The project opens on the lobby's scenes, so the first test finds two scene buttons without
    // any navigation.
    data->pageSettings.front().initialSpaceId = 2;
    data->pageSettings.front().initialPage = Touch::SceneRecall;
    Touch::TagSetData look;
    look.tagSetId = 5;
    look.name = QStringLiteral("Look");
    look.colour = qRgb(0x36, 0xdd, 0x42);
    look.tags = {{50, QStringLiteral("Day")}, {nightTag, QStringLiteral("Night")}};
    // Copied from the look set, so it shares that set's colour. Id, name and tags have to be
    // replaced, or two sets would claim the same tags.
    Touch::TagSetData season = look;
    season.tagSetId = 6;
    season.name = QStringLiteral("Season");
    season.tags = {{60, QStringLiteral("Summer")}, {61, QStringLiteral("Winter")}};
    data->tagSets = {look, season};
    data->defaultSkinId = 0;
    // Night is the one tag with a skin of its own, skin 1. Day has no entry, so making it active
    // brings back the default, skin 0; Winter has none either and leaves the skin to the look set.
    data->taggedSkins = {{nightTag, 1}};
    data->eventDisplayEntries = {{eveningEvent, 1, 22, true}};
    return data;
}

class ShippedTouchTheme : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Filled before any project is loaded, since the engine finds the project's theme through
        // this library.
        library.loadThemes({themesFolder()});
        window.resize(1024, 600);
        // The window's content item becomes both the visual parent and the owner, so the raw
        // pointer needs no delete. Its size is set by hand because it does not follow the window.
        container = new QQuickItem(window.contentItem());
        container->setSize(QSizeF(1024, 600));
        engine = std::make_unique<Touch::AppEngine>(&qml, &library, &host);
        engine->setContentContainer(container);
        const QDate today = QDateTime::currentDateTimeUtc().date();
        // 21 daily events from noon to 14:00 UTC. A week that contains today reaches at most six
        // days back or ahead, so ten days each way fill it whatever weekday the test runs on.
        for (int day = -10; day <= 10; ++day)
            schedule->occurrences.push_back(
                {QDateTime(today.addDays(day), QTime(12, 0), Qt::UTC).toSecsSinceEpoch(), 2 * 3600, eveningEvent});
        // The occurrences are in place before the engine is given the schedule.
        engine->setCommsInterfaces(comms, schedule);
    }
    void TearDown() override
    {
        // The project goes first, then the engine, while the window, the library and the QML
        // engine it holds pointers to still exist.
        engine->unloadProject();
        engine.reset();
    }

    QImage frame(const char *shot = nullptr)
    {
        // A null picture is not saved but still returned, so callers can check for it.
        const QImage picture = TouchTest::grabFrame(window);
        if (shot && !picture.isNull())
            picture.save(ShellTest::shotPath(shot));
        return picture;
    }
    void tap(QQuickItem *item)
    {
        // A null item fails the test but ends only this function; the test itself carries on with
        // its next line.
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centreOf(item));
    }
    // The theme's root item is the container's first child. Before a project is loaded there is
    // none, and this gives null.
    QQuickItem *root() const { return container->childItems().value(0); }
    // The first item of that name, visible or not, or null when there is none. Tests therefore
    // check visibility separately.
    QQuickItem *one(const QString &name) const { return named(root(), name).value(0); }
    void openPage(const char *key) { tap(one(QStringLiteral("pageButton_") + QLatin1String(key))); }

    // Declared first, so that UTC is in force before the other members are built and TZ is put
    // back after they are gone.
    UtcZone zone;
    // Stands ahead of the window and the QML engine, so it is already collecting when they are
    // made and still there when they go.
    TouchTest::WarningCollector warnings;
    Touch::ThemeLibrary library;
    QQuickWindow window;
    QQuickItem *container = nullptr;
    QQmlEngine qml;
    QObject host;
    std::unique_ptr<Touch::AppEngine> engine;
    // Shared with the engine. The tests read the recorded calls here and emit its signals to play
    // the part of playback.
    std::shared_ptr<TouchTest::RecordingComms> comms = std::make_shared<TouchTest::RecordingComms>();
    std::shared_ptr<TouchTest::SyncScheduleComms> schedule = std::make_shared<TouchTest::SyncScheduleComms>();
};

} // namespace

TEST_F(ShippedTouchTheme, TheThemesFolderHoldsItWithTwoSkins)
{
    const Touch::ThemeInfo *theme = library.find(shippedTheme);
    // The lines below read through the pointer, so a theme that was not found has to end the test
    // here, with the folder that was searched.
    ASSERT_NE(theme, nullptr) << themesFolder().toStdString();
    EXPECT_EQ(theme->name, QStringLiteral("Standard"));
    EXPECT_EQ(library.skinName(shippedTheme, 0), QStringLiteral("Light"));
    EXPECT_EQ(library.skinName(shippedTheme, 1), QStringLiteral("Dark"));
    EXPECT_EQ(theme->orientationOverride, Touch::Orientation::Landscape);
    EXPECT_TRUE(QFileInfo(library.resourceFilePath(shippedTheme)).isFile());
    // The touch station wizard's carousel shows these pictures.
    const Touch::ThemeLocation location = library.themeLocation(shippedTheme);
    // A QImage is null when its file is missing or cannot be decoded, so this checks more than the
    // file's presence.
    EXPECT_FALSE(QImage(Touch::ThemeLibrary::previewPath(location)).isNull()) << "the theme's preview";
    ASSERT_EQ(location.skinPreviews.size(), 2u);
    // Maps a skin's id to its picture, given relative to the theme's folder.
    for (const auto &skin : location.skinPreviews)
        EXPECT_FALSE(QImage(location.path + QLatin1Char('/') + skin.second).isNull()) << "skin " << int(skin.first);
}

// The spaces page: the rooms listed, the initial room's scenes as buttons;
// a tap starts one through playback and its answer lights the button; a
// touch on the colour wheel sets the room's colour.
TEST_F(ShippedTouchTheme, ScenesStartFromTheirButtonsAndShowTheirState)
{
    ASSERT_TRUE(engine->loadProject(building()));
    ASSERT_NE(root(), nullptr);
    QStringList spaces;
    for (QQuickItem *button : named(root(), QStringLiteral("spaceButton")))
        spaces << button->property("text").toString();
    // The building itself comes first, then its child spaces.
    EXPECT_EQ(spaces, (QStringList{"Building", "Lobby", "Gallery"}));
    EXPECT_EQ(one(QStringLiteral("spaceTitle"))->property("text").toString(), QStringLiteral("Lobby"));

    const QList<QQuickItem *> scenes = shown(named(root(), QStringLiteral("sceneButton")));
    // Stops the test before the buttons are reached by index: 0 is Welcome (scene 21) and 1 is
    // Evening (scene 22).
    ASSERT_EQ(scenes.size(), 2);
    QQuickItem *evening = scenes.at(1);
    ASSERT_FALSE(frame().isNull());
    tap(evening);
    // The whole record is compared, so a repeated or additional request would fail as well.
    EXPECT_EQ(comms->calls, (QStringList{"requestActiveTags", "activateScene 22"}));
    EXPECT_FALSE(near(frame().pixelColor(centreOf(evening) + QPoint(0, 30)), accent)) << "lit only by playback";
    // The answers playback would send. Only Active lights a button; Modified has to leave it unlit
    // and show as text instead.
    emit comms->sceneStateChanged(22, Touch::SceneState::Active);
    emit comms->sceneStateChanged(21, Touch::SceneState::Modified);
    QImage picture = frame();
    EXPECT_TRUE(near(picture.pixelColor(evening->mapToScene(QPointF(4, 40)).toPoint()), accent)) << "the scene plays";
    EXPECT_FALSE(near(picture.pixelColor(scenes.at(0)->mapToScene(QPointF(40, 40)).toPoint()), accent));
    EXPECT_EQ(named(scenes.at(0), QStringLiteral("sceneState")).value(0)->property("text").toString(),
              QStringLiteral("Modified"));

    QQuickItem *disc = one(QStringLiteral("colourDisc"));
    ASSERT_NE(disc, nullptr);
    ASSERT_TRUE(one(QStringLiteral("colourWheel"))->isVisible()) << "the lobby's colour may be set";
    // Forgets the scene calls, so the count below is that of the wheel alone.
    comms->calls.clear();
    // Right of the centre, at the rim: a hue well away from white.
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier,
                      disc->mapToScene(QPointF(disc->width() - 6, disc->height() / 2)).toPoint());
    ASSERT_EQ(comms->calls.size(), 1);
    // Only the start is compared: 2 is the lobby, and the colour after the # depends on where the
    // click falls on the wheel.
    EXPECT_TRUE(comms->calls.front().startsWith(QLatin1String("setSpaceColourOverride 2 #"))) << comms->calls.front().toStdString();
    frame("touch_theme_spaces.png");

    // The gallery shows its off scene too, and offers no colour.
    tap(named(root(), QStringLiteral("spaceButton")).value(2));
    QStringList gallery;
    for (QQuickItem *button : shown(named(root(), QStringLiteral("sceneButton"))))
        gallery << button->property("scene").value<QObject *>()->property("name").toString();
    // The off scene comes last, although its id, 30, is lower than Exhibition's 31.
    EXPECT_EQ(gallery, (QStringList{"Exhibition", "Gallery off"}));
    EXPECT_FALSE(one(QStringLiteral("colourWheel"))->isVisible());
    // Taken at the end, so it covers everything since the fixture was built. Joined into one
    // string, a failure prints the warnings themselves.
    EXPECT_EQ(TouchTest::meaningful(warnings.take()).join('\n').toStdString(), "") << "QML warnings";
}

// A tag tapped is asked of playback; once active it is lit, and the night
// tag turns the whole theme to its dark skin, and the day tag back.
TEST_F(ShippedTouchTheme, TagsShowTheActiveOneAndASkinTagTurnsTheColours)
{
    ASSERT_TRUE(engine->loadProject(building()));
    QImage picture = frame();
    ASSERT_FALSE(picture.isNull());
    // A point near the bottom left corner of the 1024 by 600 window, where the window's own colour
    // shows. The same point is read again after each change of skin.
    EXPECT_TRUE(near(picture.pixelColor(4, 590), lightWindow)) << picture.pixelColor(4, 590).name().toStdString();

    openPage("tags");
    ASSERT_TRUE(one(QStringLiteral("tagsPage"))->isVisible());
    const QList<QQuickItem *> tags = named(root(), QStringLiteral("tagButton"));
    QStringList names;
    for (QQuickItem *tag : tags)
        names << tag->property("text").toString();
    // The buttons run through both sets in project order, so the indices used below are 0 Day, 1
    // Night, 2 Summer and 3 Winter.
    EXPECT_EQ(names, (QStringList{"Day", "Night", "Summer", "Winter"}));
    tap(tags.at(1));
    // Only the last call is compared, as loading the project has already left calls in the record.
    EXPECT_EQ(comms->calls.last(), QStringLiteral("activateTag 51"));
    EXPECT_FALSE(tags.at(1)->property("checked").toBool()) << "lit only once playback answers";

    // Winter belongs to the other set, so activating Night afterwards must not put it out: one tag
    // in each set stays lit.
    emit comms->tagActivated(61);
    emit comms->tagActivated(nightTag);
    EXPECT_TRUE(tags.at(1)->property("checked").toBool());
    EXPECT_TRUE(tags.at(3)->property("checked").toBool());
    EXPECT_FALSE(tags.at(0)->property("checked").toBool());
    QStringList active;
    for (QQuickItem *text : named(root(), QStringLiteral("activeTagName")))
        active << text->property("text").toString();
    // Listed by tag set and not by time: Winter was activated first but stands second.
    EXPECT_EQ(active, (QStringList{"Active: Night", "Active: Winter"}));
    picture = frame("touch_theme_tags_dark.png");
    EXPECT_TRUE(near(picture.pixelColor(4, 590), darkWindow)) << picture.pixelColor(4, 590).name().toStdString();
    EXPECT_TRUE(near(picture.pixelColor(centreOf(tags.at(1))), accent));

    // Day replaces Night in the look set, and with it goes the dark skin.
    emit comms->tagActivated(50);
    picture = frame("touch_theme_tags_light.png");
    EXPECT_TRUE(near(picture.pixelColor(4, 590), lightWindow)) << picture.pixelColor(4, 590).name().toStdString();
    EXPECT_EQ(TouchTest::meaningful(warnings.take()).join('\n').toStdString(), "") << "QML warnings";
}

// The schedule's day and week views show the evening event; a tap on it
// asks for its details, which the panel beside the calendar shows.
TEST_F(ShippedTouchTheme, TheScheduleShowsDaysWeeksAndAnEventsDetails)
{
    ASSERT_TRUE(engine->loadProject(building()));
    openPage("schedule");
    ASSERT_TRUE(one(QStringLiteral("schedulePage"))->isVisible());
    QList<QQuickItem *> events = shown(named(root(), QStringLiteral("scheduleEvent")));
    // The fake holds 21 occurrences, but the day view may show just the one of the selected day.
    ASSERT_EQ(events.size(), 1) << "one event a day";
    QImage picture = frame("touch_theme_schedule_day.png");
    QQuickItem *grid = one(QStringLiteral("scheduleGrid"));
    ASSERT_NE(grid, nullptr);
    // The hour lines run across the day, clear of its event.
    const QPoint tenOClock = grid->mapToScene(QPointF(grid->width() * 0.6, 10 * 40)).toPoint();
    EXPECT_TRUE(near(picture.pixelColor(tenOClock), QColor(QStringLiteral("#c0c0c0"))))
        << picture.pixelColor(tenOClock).name().toStdString();

    tap(one(QStringLiteral("weekViewButton")));
    // Looked up again, because the list from the day view does not describe the week view.
    events = shown(named(root(), QStringLiteral("scheduleEvent")));
    EXPECT_EQ(events.size(), 7) << "one event each day of the week";
    EXPECT_EQ(shown(named(root(), QStringLiteral("dayColumn"))).size(), 7);

    // Kept from before the tap: it gives the week in which the requested day must fall, and the
    // start for the step to next week at the end.
    const QDate selected = engine->scheduleCoordinator()->scheduleState()->selectedDate();
    // On an empty list value(0) is null, which tap reports as a failure instead of reading past
    // the end.
    tap(events.value(0));
    ASSERT_FALSE(schedule->calls.isEmpty());
    // A recorded request has three words: the call's name, the event's id and the day as an ISO
    // date.
    const QStringList request = schedule->calls.last().split(QLatin1Char(' '));
    ASSERT_EQ(request.size(), 3) << schedule->calls.last().toStdString();
    EXPECT_EQ(request.at(1), QString::number(eveningEvent));
    const QDate day = QDate::fromString(request.at(2), Qt::ISODate);
    // Goes back to the Monday of the selected week and counts from there. For a Wednesday (day 3)
    // that is 1 - 3, two days back, so the week's days count from 0 to 6. Which event came first
    // in the list does not matter.
    const qint64 intoTheWeek = selected.addDays(1 - selected.dayOfWeek()).daysTo(day);
    EXPECT_TRUE(intoTheWeek >= 0 && intoTheWeek < 7) << "a day of the week shown: " << intoTheWeek;
    // The test answers the request itself, with the id and day that were asked for and the same
    // noon start as the fake's occurrences.
    EventInstanceDetails occurrence;
    occurrence.eventId = eveningEvent;
    occurrence.date = day;
    occurrence.extent.setStartDate(day);
    occurrence.extent.setStartTime(QTime(12, 0));
    EventSeriesDetails series;
    series.eventId = eveningEvent;
    series.series.extent = occurrence.extent;
    series.series.recurrence.setType(Scheduling::RecurrenceType::Daily);
    // Repeats every single day, in keeping with the daily occurrences set up by the fixture.
    series.series.recurrence.setDaily(1);
    emit schedule->commsSignals.eventSeriesDetailsReceived(series);
    emit schedule->commsSignals.eventInstanceDetailsReceived(occurrence);
    QQuickItem *details = one(QStringLiteral("eventDetails"));
    ASSERT_NE(details, nullptr);
    EXPECT_TRUE(details->isVisible()) << schedule->calls.join(", ").toStdString();
    EXPECT_FALSE(one(QStringLiteral("eventName"))->property("text").toString().isEmpty());
    frame("touch_theme_schedule_week.png");

    // Next week is a week later.
    tap(one(QStringLiteral("nextButton")));
    // The tap on the event has to leave the selected date alone for this to hold, since it is
    // counted from the date read before that tap.
    EXPECT_EQ(engine->scheduleCoordinator()->scheduleState()->selectedDate(), selected.addDays(7));
    EXPECT_EQ(TouchTest::meaningful(warnings.take()).join('\n').toStdString(), "") << "QML warnings";
}

// The settings page edits the station's address octet by octet, highest
// first, and says when a part is out of range.
TEST_F(ShippedTouchTheme, TheSettingsPageEditsTheAddress)
{
    ASSERT_TRUE(engine->loadProject(building()));
    openPage("settings");
    ASSERT_TRUE(one(QStringLiteral("settingsPage"))->isVisible());
    QQuickItem *edit = one(QStringLiteral("ipAddressEdit"));
    ASSERT_NE(edit, nullptr);
    const QList<QQuickItem *> fields = named(root(), QStringLiteral("octetField"));
    ASSERT_EQ(fields.size(), 4);
    // Ctrl+A selects what the field holds, so the first key replaces it and typing into a field
    // twice does not append. The tap comes first because keys go to the item with focus.
    const auto type = [&](int field, const char *text) {
        tap(fields.at(field));
        QTest::keyClick(&window, Qt::Key_A, Qt::ControlModifier);
        for (const char *key = text; *key; ++key)
            QTest::keyClick(&window, *key);
    };
    type(0, "192");
    type(1, "168");
    type(2, "10");
    type(3, "20");
    // Stays 0 if the method cannot be called by that name and return type, and the comparison then
    // fails.
    uint address = 0;
    QMetaObject::invokeMethod(edit, "getIpAddress", Q_RETURN_ARG(uint, address));
    EXPECT_EQ(address, (192u << 24) | (168u << 16) | (10u << 8) | 20u);
    EXPECT_TRUE(edit->property("valid").toBool());

    // Replaces the 10 typed before. The field accepts the three digits, and the editor reports the
    // part as out of range instead of refusing the keys.
    type(2, "300");
    EXPECT_FALSE(edit->property("valid").toBool());
    EXPECT_EQ(one(QStringLiteral("addressState"))->property("text").toString(),
              QStringLiteral("Each part is a number from 0 to 255"));
    frame("touch_theme_settings.png");
    EXPECT_EQ(TouchTest::meaningful(warnings.take()).join('\n').toStdString(), "") << "QML warnings";
}
