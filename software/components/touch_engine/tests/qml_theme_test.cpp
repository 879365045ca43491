/*
 * Loads a project with a week view theme into a real application engine and checks it from two
 * sides: through JavaScript run in the theme's context, and through the items, a click and the
 * pixels of a window. The fixture owns the QML engine, the recording comms and a schedule source
 * that answers detail requests by itself. Each test gives the engine a container, loads the
 * project so that the theme's content appears in it, works with that content and unloads the
 * project.
 */
#include "touch_engine/appengine/app_engine.h"
#include "touch_engine/models/schedule_view_state.h"
#include "touch_engine/qml/context_data.h"
#include "touch_engine/qml/qml_schedule_item_list.h"
#include "touch_engine/qml/qml_space_object_model.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include "schedule_fakes.h"
#include "test_support.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Named: the test files share translation units.
namespace QmlThemeTest {

using TouchTest::TimeSinceEpoch;

// The theme of a week view compiled into these tests.
const QUuid weekTheme(QStringLiteral("72139834-5711-418e-9798-2b048d5d01c4"));
// The first day of the week used in these tests, 2 March 2027. JavaScript counts months from zero,
// so the probe writes it as Date.UTC(2027, 2, 2).
const QDate day(2027, 3, 2);

// Fixed to UTC, so the occurrences fall on the same instants whatever zone the tests run in.
TimeSinceEpoch utc(const QDate &date, int h, int m = 0)
{
    return QDateTime(date, QTime(h, m), Qt::UTC).toSecsSinceEpoch();
}

// Runs the event loop until the condition holds or the bound passes.
bool waitUntil(const std::function<bool()> &done, int boundMs = 20000)
{
    QDeadlineTimer deadline(boundMs);
    // The condition is tested ahead of the deadline, so one that already holds returns at once and
    // each wait is followed by another try.
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Processes events while it waits; a plain sleep would keep the awaited change from
        // happening.
        QTest::qWait(10);
    }
    return true;
}

// Delegates are visual children only, not QObject ones.
void collectItems(QQuickItem *root, const QString &prefix, std::vector<QQuickItem *> &found)
{
    // Walks the visual tree depth first, adds a match ahead of its own descendants, and also
    // searches below items that do not match.
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName().startsWith(prefix))
            found.push_back(child);
        collectItems(child, prefix, found);
    }
}

QQuickItem *findItem(QQuickItem *root, const QString &name)
{
    std::vector<QQuickItem *> found;
    collectItems(root, name, found);
    // The name was searched as a prefix, so piece_1_1 would also bring in piece_1_10; the exact
    // comparison drops such items. The first match in tree order wins.
    for (QQuickItem *item : found)
        if (item->objectName() == name)
            return item;
    return nullptr;
}

// What themes import, as the engine's registration publishes it.
void registerThemeTypes()
{
    // QML registration is global to the process while SetUp runs for each test, so a static
    // initializer limits it to a single run.
    static const bool once = [] {
        qmlRegisterUncreatableMetaObject(Touch::V1::staticMetaObject, "DovuvEzir", 1, 0, "Touch",
                                         QStringLiteral("Enumerations only"));
        qmlRegisterType<Touch::V1::QmlScheduleItemList>("DovuvEzir", 1, 0, "ScheduleItemList");
        return true;
    }();
    (void)once;
}

// Answers a details request with both parts of the occurrence, as the
// desktop's simulated station does; every event runs without an end.
struct AnsweringScheduleComms : TouchTest::SyncScheduleComms
{
    // The answer is emitted before the request returns, so handlers can run inside the caller's
    // own call. The series starts on day at 09:00 whatever the event is, and with a valid date the
    // instance follows it.
    bool requestSeriesDetails(Touch::EventId id, const QDate &date) override
    {
        SyncScheduleComms::requestSeriesDetails(id, date);
        EventSeriesDetails series;
        series.eventId = id;
        series.series.extent.setStartDate(day);
        series.series.extent.setStartTime(QTime(9, 0));
        series.series.extent.endType = Scheduling::EventEndType::None;
        emit commsSignals.eventSeriesDetailsReceived(series);
        if (date.isValid())
            answerInstance(id, date, series.series.extent);
        return true;
    }
    bool requestInstanceDetails(Touch::EventId id, const QDate &date) override
    {
        SyncScheduleComms::requestInstanceDetails(id, date);
        Scheduling::Extent extent;
        extent.setStartDate(date);
        extent.setStartTime(QTime(9, 0));
        extent.endType = Scheduling::EventEndType::None;
        answerInstance(id, date, extent);
        return true;
    }
    void answerInstance(Touch::EventId id, const QDate &date, const Scheduling::Extent &extent)
    {
        EventInstanceDetails instance;
        instance.eventId = id;
        instance.date = date;
        instance.extent = extent;
        // The extent passed in may be that of the series, which starts on day, so the copy is
        // moved to the occurrence's date; start time and end type stay.
        instance.extent.setStartDate(date);
        emit commsSignals.eventInstanceDetailsReceived(instance);
    }
};

class QmlThemeFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Touch::registerCommsTypes();
        registerThemeTypes();
        // Filled before the engine is given the schedule source. An entry reads start in UTC
        // seconds, length in seconds and event id: event 2 starts on 3 March at 20:00, and 34
        // hours later it is 06:00 on 5 March.
        schedule->occurrences = {
            {utc(day, 22), 4 * 3600, 1},                   // 22:00 to 02:00
            {utc(day.addDays(1), 20), 34 * 3600, 2},       // 20:00 to 06:00 two days later
            {utc(day.addDays(2), 10), 38 * 3600, 3},       // 10:00 to 00:00 two days later
            {utc(day.addDays(4), 9), 24 * 3600, 4},        // 09:00 to 09:00
            {utc(day.addDays(6), 0), 24 * 3600, 5},        // a whole day
        };
        engine = std::make_unique<Touch::AppEngine>(&qml, nullptr, &host);
        engine->setCommsInterfaces(comms, schedule);
    }
    // Builds a fresh project for the caller to own: space 1 is the root without a page, and space
    // 2 below it has a scene recall page and two scenes.
    std::unique_ptr<Touch::ProjectData> project(const QUuid &theme) const
    {
        auto data = std::make_unique<Touch::ProjectData>();
        data->themeUuid = theme;
        Touch::SpaceData child;
        child.userNumber = 2;
        child.name = QStringLiteral("Two");
        child.colour = qRgb(0x30, 0x70, 0xc0);
        child.scenes = {{20, {0, QStringLiteral("Off")}}, {21, {1, QStringLiteral("Evening")}}};
        Touch::SpaceData root;
        root.userNumber = 1;
        root.name = QStringLiteral("Building");
        root.childSpaceIds = {2};
        data->spaces = {{1, root}, {2, child}};
        data->rootSpaceId = 1;
        Touch::PageSettings pages;
        // The 2 after SceneRecall is its options value, which the probe reads back as
        // SceneRecallShowOffScene.
        pages.spacePages = {{2, {{Touch::SceneRecall, 2}}}};
        pages.projectPages = {{Touch::Schedule, 0}, {Touch::Spaces, 0}};
        pages.initialSpaceId = 2;
        pages.initialPage = Touch::SceneRecall;
        data->pageSettings = {pages};
        // 21 is the id of the Evening scene, whose name the details pane shows for the tapped
        // occurrence.
        for (Touch::EventId id = 1; id <= 5; ++id)
            data->eventDisplayEntries.push_back({id, 1, 21, id != 5});
        return data;
    }
    // Runs a function of a probe object made in the project's context.
    QString probe(QQuickItem *content, const QByteArray &body)
    {
        // The body becomes a function that collects failed expectations instead of stopping at the
        // first, and returns them joined, or 'ok'. If the text does not compile, the component's
        // error is returned, so the comparison with 'ok' shows the reason.
        QQmlComponent component(&qml);
        component.setData("import QtQuick 2.12\nimport DovuvEzir 1.0\nQtObject { id: probeRoot\n"
                          "function run() { var failures = [];\n"
                          "function expect(ok, what) { if (!ok) failures.push(what) }\n" +
                              body + "\nreturn failures.length ? failures.join('; ') : 'ok' }\n}\n",
                          QUrl(QStringLiteral("qrc:/probe.qml")));
        // Created in the context of the theme's content, so names such as project and spaceModel
        // resolve as they do for the theme.
        std::unique_ptr<QObject> object(component.create(qmlContext(content)));
        if (!object)
            return component.errorString();
        QVariant result;
        if (!QMetaObject::invokeMethod(object.get(), "run", Q_RETURN_ARG(QVariant, result)))
            return QStringLiteral("run failed");
        return result.toString();
    }

    // Members are built from top to bottom and destroyed in reverse: the application exists before
    // the QML engine, and the AppEngine, declared last, goes before the QML engine, the host and
    // the comms objects it was given.
    QGuiApplication &app = TouchTest::gui();
    QQmlEngine qml;
    QObject host;
    std::shared_ptr<TouchTest::RecordingComms> comms = std::make_shared<TouchTest::RecordingComms>();
    std::shared_ptr<AnsweringScheduleComms> schedule = std::make_shared<AnsweringScheduleComms>();
    std::unique_ptr<Touch::AppEngine> engine;
};

using QmlThemeContext = QmlThemeFixture;
using QmlThemeWeekView = QmlThemeFixture;

TEST_F(QmlThemeContext, AThemesJavaScriptReadsAndWritesTheProject)
{
    QQuickItem container;
    engine->setContentContainer(&container);
    ASSERT_TRUE(engine->loadProject(project(weekTheme)));
    ASSERT_EQ(container.childItems().size(), 1);
    QQuickItem *content = container.childItems().first();
    const Touch::V1::ContextData *objects = engine->contextData();
    ASSERT_NE(objects, nullptr);

    // Dates set with a time of day come back as midnight UTC, and scheduleEnd lies seven days
    // after the start, on 9 March. The first day has one item, event 1; the second has two, the
    // rest of event 1 until 02:00 and event 2 from 20:00. Wrong input leaves the selected date as
    // it was but empties the item list.
    const QString failures = probe(content, R"(
        expect(project.initialProjectPage === 8, "initial page " + project.initialProjectPage)
        expect(project.initialProjectPage === Touch.PageTemplateType.Spaces, "the named value")
        expect(project.initialSpacePage === Touch.PageTemplateType.SceneRecall, "initial space page")
        expect(project.scheduleAvailable && !project.tagsAvailable, "pages")
        expect(project.developerMode === false, "developer mode")
        expect(project.rootSpaceId === 1, "root space")
        expect(Touch.SceneState.Active === 2, "Active")
        expect(Touch.FirstOption === 1 && Touch.FirstOption === Touch.SceneRecallShowIntensityMaster, "options")
        expect(dateTime.dateTimeFormat() === "hh:mm dd/MM/yyyy", "format " + dateTime.dateTimeFormat())

        var two = spaceModel.getSpaceObject(2)
        expect(two !== undefined && two.name === "Two", "space two")
        expect(two === spaceModel.getSpaceObject(2), "one object per space")
        expect(spaceModel.getSpaceObject(99) === undefined, "no such space")
        expect(two.sceneRecallAvailable && (two.sceneRecallOptions & Touch.SceneRecallShowOffScene), "space options")
        expect(two.parentSpace === 1 && two.siblingSpaces.length === 1, "tree")
        expect(spaceModel.count === 2 && spaceModel.objectIdRole === 257, "space list")
        var off = sceneModel.getOffScene(2)
        expect(off !== undefined && off.name === "Off" && off.number === 0, "off scene")
        expect(off.state === Touch.SceneState.Inactive, "scene state " + off.state)
        expect(sceneModel.getOffScene(1) === undefined, "no off scene")
        two.intensityMaster = 0.5
        expect(two.intensityMaster === 0.5, "live value")

        var start = new Date(Date.UTC(2027, 2, 2, 12, 0))
        scheduleState.selectedDate = start
        expect(scheduleState.selectedDate.getTime() === Date.UTC(2027, 2, 2), "selected " + scheduleState.selectedDate)
        expect(scheduleState.scheduleStart.getTime() === Date.UTC(2027, 2, 2), "start")
        expect(scheduleState.scheduleEnd.getTime() === Date.UTC(2027, 2, 9), "end")
        // A theme's wrong type is its own error and changes nothing.
        try { scheduleState.selectedDate = "junk" } catch (e) {}
        scheduleState.selectedDate = new Date(NaN)
        expect(scheduleState.selectedDate.getTime() === Date.UTC(2027, 2, 2), "junk ignored")

        var list = Qt.createQmlObject("import DovuvEzir 1.0; ScheduleItemList {}", probeRoot)
        list.items = scheduleItems.itemsForDate(scheduleState.scheduleStart)
        expect(list.rowCount() === 1, "items of the first day " + list.rowCount())
        expect(scheduleItems.itemCountForDate(new Date(Date.UTC(2027, 2, 3, 6))) === 2, "second day")
        list.items = "junk"
        expect(list.rowCount() === 0, "junk items")
        list.items = 42
        expect(list.rowCount() === 0, "a number")
        scheduleState.selectInstance(-1, new Date(NaN))

        scheduleEditState.startAddNewEvent()
        eventEditProperties.startDate = new Date(Date.UTC(2027, 2, 9, 12))
        expect(eventEditProperties.startDate.getTime() === Date.UTC(2027, 2, 9), "start date " + eventEditProperties.startDate)
        scheduleEditState.cancel()
        expect(!eventDetails.hasValidDetails, "no details")
        expect(typeof tagModel === "object" && typeof tagSetModel === "object", "tags")
    )");
    EXPECT_EQ(failures, QStringLiteral("ok"));
    // The script's assignment of 0.5 has to reach the comms object, not just the wrapper.
    EXPECT_TRUE(comms->calls.contains(QStringLiteral("setSpaceIntensityMaster 2 0.5"))) << comms->calls.join(',').toStdString();
    EXPECT_FALSE(engine->scheduleCoordinator()->scheduleState()->hasInstanceSelection());

    // The engine's collector leaves the application's objects alone.
    Touch::V1::QmlSpace *two = objects->spaceModel()->spaceObject(2);
    QPointer<Touch::V1::QmlSpace> guard(two);
    qml.collectGarbage();
    // Collected objects can be waiting for a deferred delete, so those events are run first;
    // otherwise the guard could still be set for an object about to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard);
    EXPECT_EQ(QQmlEngine::objectOwnership(objects->scheduleState()), QQmlEngine::CppOwnership);

    // The context data is gone after this, so objects is not used any more.
    engine->unloadProject();
    EXPECT_EQ(engine->contextData(), nullptr);
    EXPECT_EQ(engine->scheduleCoordinator()->scheduleItems()->dayCount(), 0);
}

// The picture a person sees: the week's pieces at their times, one tapped,
// and the details pane that follows.
TEST_F(QmlThemeWeekView, AThemeShowsTheWeekAndTheTappedOccurrence)
{
    QQuickWindow window;
    window.resize(840, 560);
    // Parented to the window's content item, so the theme is drawn and gets mouse events. The
    // height of 560 pixels stands for a full day.
    auto *container = new QQuickItem(window.contentItem());
    container->setSize(QSizeF(840, 560));
    engine->setContentContainer(container);
    ASSERT_TRUE(engine->loadProject(project(weekTheme)));
    // The week starts at the selected date, so column 0 is 2 March and column 6 is 8 March.
    engine->scheduleCoordinator()->scheduleState()->setSelectedDate(day);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QQuickItem *view = container->childItems().value(0);
    ASSERT_NE(view, nullptr);

    // Pixels per minute, about 0.389: 22:00 is minute 1320 and lies at y = 513.3.
    const double scale = 560.0 / 1440;
    // One entry per day that an occurrence touches, with start and end in minutes of that day.
    // Event 3 runs 38 hours from 10:00 on 4 March: 600 to 1440 in column 2, the whole of column 3,
    // and nothing in column 4.
    const struct
    {
        int event;
        int column;
        const char *text;
        int start;
        int end;
    } pieces[] = {
        {1, 0, "From 22:00", 1320, 1440}, {1, 1, "Until 02:00", 0, 120},
        {2, 1, "From 20:00", 1200, 1440}, {2, 2, "All day", 0, 1440},   {2, 3, "Until 06:00", 0, 360},
        {3, 2, "From 10:00", 600, 1440},  {3, 3, "All day", 0, 1440},
        {4, 4, "From 09:00", 540, 1440},  {4, 5, "Until 09:00", 0, 540},
        {5, 6, "All day", 0, 1440},
    };
    for (const auto &piece : pieces) {
        const QString name = QStringLiteral("piece_%1_%2").arg(piece.event).arg(piece.column);
        QQuickItem *item = nullptr;
        // A piece need not exist as soon as the project is loaded, so it is polled for; the
        // condition also stores the item it finds.
        ASSERT_TRUE(waitUntil([&] { return (item = findItem(view, name)) != nullptr; }))
            << name.toStdString();
        EXPECT_EQ(item->property("label").toString(), QString::fromLatin1(piece.text)) << name.toStdString();
        EXPECT_NEAR(item->y(), piece.start * scale, 0.01) << name.toStdString();
        EXPECT_NEAR(item->y() + item->height(), piece.end * scale, 0.01) << name.toStdString();
        EXPECT_FALSE(item->property("selected").toBool());
    }
    EXPECT_EQ(findItem(view, QStringLiteral("piece_3_4")), nullptr) << "ends at midnight";
    std::vector<QQuickItem *> all;
    collectItems(view, QStringLiteral("piece_"), all);
    // The table has ten entries, so a total of ten rules out extra pieces.
    EXPECT_EQ(all.size(), 10u);

    // A tap on the 09:00 occurrence selects it; the pane follows.
    QQuickItem *tapped = findItem(view, QStringLiteral("piece_4_4"));
    ASSERT_NE(tapped, nullptr);
    // The click takes window coordinates, so the item's centre is mapped to the scene first.
    const QPoint centre = tapped->mapToScene(QPointF(tapped->width() / 2, tapped->height() / 2)).toPoint();
    QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, centre);
    Touch::ScheduleViewState *state = engine->scheduleCoordinator()->scheduleState();
    ASSERT_TRUE(waitUntil([&] { return state->selectedEventId() == 4; })) << state->selectedEventId();
    EXPECT_EQ(state->selectedInstanceDate(), day.addDays(4)) << "the occurrence's own day, in any zone";
    EXPECT_TRUE(tapped->property("selected").toBool());
    // The selected piece's frame is white.
    const QPoint frame = tapped->mapToScene(QPointF(1, tapped->height() / 2)).toPoint();
    QQuickItem *name = findItem(view, QStringLiteral("detailsName"));
    ASSERT_NE(name, nullptr);
    EXPECT_TRUE(waitUntil([&] { return name->property("text").toString() == QStringLiteral("Evening"); }))
        << name->property("text").toString().toStdString();
    QQuickItem *end = findItem(view, QStringLiteral("detail_2"));
    ASSERT_NE(end, nullptr);
    // The schedule source answers with end type None, which the pane puts into these words.
    EXPECT_EQ(end->property("text").toString(), QStringLiteral("Ends automatically"));

    // The offscreen platform keeps the last frame in the window's backing
    // store, which only the screen hands out.
    QImage picture;
    // Each round asks for a new frame, lets the event loop draw it and grabs again, until the
    // pixel just inside the piece's left edge is white. The last grab stays in picture for the
    // checks below.
    ASSERT_TRUE(waitUntil([&] {
        window.update();
        QTest::qWait(20);
        picture = window.screen()->grabWindow(window.winId()).toImage();
        return !picture.isNull() && picture.pixelColor(frame) == QColor(Qt::white);
    })) << "the frame of the selected piece is drawn";
    const QString folder = QStringLiteral(TIRNEL_BINARY_DIR "/test_screenshots/touch");
    QDir().mkpath(folder);
    // The zone becomes part of the file name, so runs in different zones keep separate pictures.
    // Slashes would name folders and are replaced: Europe/Paris gives week_view_Europe_Paris.png.
    const QString zone = QString::fromLocal8Bit(qgetenv("TZ")).replace('/', '_');
    EXPECT_TRUE(picture.save(folder + QStringLiteral("/week_view%1.png").arg(zone.isEmpty() ? QString() : "_" + zone)));
    // An unselected piece has no frame.
    QQuickItem *other = findItem(view, QStringLiteral("piece_5_6"));
    ASSERT_NE(other, nullptr);
    // Samples the same picture at the matching point of another piece, which ties the white edge
    // to the selection.
    EXPECT_NE(picture.pixelColor(other->mapToScene(QPointF(1, other->height() / 2)).toPoint()), QColor(Qt::white));
    // The window and its container are locals and are destroyed before the fixture's engine, so
    // the project is unloaded while they still exist.
    engine->unloadProject();
}

} // namespace QmlThemeTest
