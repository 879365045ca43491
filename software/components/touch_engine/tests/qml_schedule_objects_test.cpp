/*
 * Checks the wrappers through which QML themes see the schedule, event editing and project
 * settings. A fixture joins a fake comms object, a coordinator and the wrappers, so that a call on
 * a wrapper can be checked against the state behind it and a change behind can be checked by the
 * wrapper's signals. Two conventions run through the tests: a date crosses to QML as midnight UTC
 * of its day, and setting what is already set raises no signal.
 */
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/models/event_details_model.h"
#include "touch_engine/models/event_display_data_cache.h"
#include "touch_engine/models/event_edit_model.h"
#include "touch_engine/models/schedule_view_item_cache.h"
#include "touch_engine/models/schedule_view_state.h"
#include "touch_engine/qml/qml_event_editing.h"
#include "touch_engine/qml/qml_project_model.h"
#include "touch_engine/qml/qml_schedule_item_list.h"
#include "touch_engine/qml/qml_schedule_view_objects.h"

#include "schedule_fakes.h"
#include "test_support.h"

#include "scheduling/extent/extent.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

// Named: the test files share translation units.
namespace QmlScheduleObjectsTest {

using TouchTest::TimeSinceEpoch;
using Touch::V1::QmlScheduleItemList;

const QDate day(2027, 3, 2);

TimeSinceEpoch utc(const QDate &date, int h, int m = 0)
{
    return QDateTime(date, QTime(h, m), Qt::UTC).toSecsSinceEpoch();
}

// The UTC day of a local moment on 2 March 2027, as zoneinfo gives it for
// the zones these tests run under; for another zone, as Qt gives it.
QDate utcDayOf(int hour, int minute)
{
    // The table knows two moments, 00:30 and 23:30, and picks between them by whether the hour is
    // 0, so callers should ask for no others. Etc/GMT-2 lies two hours ahead of UTC despite its
    // sign: 00:30 there is 22:30 of the day before. In New York, five hours behind, 23:30 is 04:30
    // of the next day.
    const QByteArray zone = qgetenv("TZ");
    const struct
    {
        const char *zone;
        QDate early; // 00:30 local
        QDate late;  // 23:30 local
    } table[] = {{"Etc/GMT-2", {2027, 3, 1}, {2027, 3, 2}},
                 {"America/New_York", {2027, 3, 2}, {2027, 3, 3}},
                 {"Pacific/Kiritimati", {2027, 3, 1}, {2027, 3, 2}},
                 {"UTC", {2027, 3, 2}, {2027, 3, 2}}};
    for (const auto &row : table)
        if (zone == row.zone)
            return hour == 0 ? row.early : row.late;
    return QDateTime(day, QTime(hour, minute), Qt::LocalTime).toUTC().date();
}

struct QmlSchedule : ::testing::Test
{
    void SetUp() override
    {
        TouchTest::gui();
        Touch::V1::registerScheduleViewTypes();
        // Event 1 stands for scene 10 and repeats, event 2 for tag 20 and does not. The tests
        // below refer to both by these ids.
        display.addEntry({1, Touch::EventDisplayDataCache::SceneTarget, 10, true});
        display.addEntry({2, Touch::EventDisplayDataCache::TagTarget, 20, false});
        coordinator.setScheduleComms(comms);
    }
    Touch::ScheduleViewState &state() { return *coordinator.scheduleState(); }
    void show(const QDate &date)
    {
        // From a day 40 days back the window, 7 days long at first and 30 at most, cannot reach
        // the wanted date. The last selection therefore has to move the window and not just the
        // selected day.
        state().setSelectedDate(date.addDays(-40));
        coordinator.onProjectLoaded();
        state().setSelectedDate(date);
    }

    // The order of these members is the order of construction: the display cache needs the lookup,
    // the coordinator needs both, and the wrappers take objects owned by the coordinator. Moving
    // one up would hand out something not yet built.
    std::shared_ptr<TouchTest::SyncScheduleComms> comms = std::make_shared<TouchTest::SyncScheduleComms>();
    std::shared_ptr<Touch::ObjectPropertyLookup> lookup = TouchTest::fakeLookups();
    Touch::EventDisplayDataCache display{lookup};
    Touch::ScheduleViewCoordinator coordinator{&display, lookup.get()};
    Touch::V1::QmlScheduleViewState qmlState{coordinator.scheduleState()};
    Touch::V1::QmlScheduleViewItemData qmlItems{coordinator.scheduleItems()};
};

TEST_F(QmlSchedule, DatesCrossAsUtcDaysBothWays)
{
    QSignalSpy selected(&qmlState, &Touch::V1::QmlScheduleViewState::selectedDateChanged);
    QSignalSpy start(&qmlState, &Touch::V1::QmlScheduleViewState::scheduleStartChanged);
    QSignalSpy end(&qmlState, &Touch::V1::QmlScheduleViewState::scheduleEndChanged);
    // Half past midnight and half past eleven at night lie close to both ends of the local day, so
    // in a zone away from UTC one of them falls on another UTC day.
    for (const int hour : {0, 23}) {
        qmlState.setSelectedDate(QDateTime(day, QTime(hour, 30), Qt::LocalTime));
        const QDate expected = utcDayOf(hour, 30);
        EXPECT_EQ(state().selectedDate(), expected) << hour;
        const QDateTime back = qmlState.selectedDate();
        EXPECT_EQ(back, QDateTime(expected, QTime(0, 0), Qt::UTC));
        // Comparing two date-times compares moments, so a local time for the same instant would
        // pass the check above. The UTC form has to be checked by itself.
        EXPECT_EQ(back.timeSpec(), Qt::UTC);
        EXPECT_EQ(qmlState.scheduleStart(), back);
        EXPECT_EQ(qmlState.scheduleEnd(), QDateTime(expected.addDays(7), QTime(0, 0), Qt::UTC));
    }
    // The exact number of moves depends on the zone: in UTC both hours name the same day, in New
    // York they name two. Hence a lower bound here, and the other counts are compared with this
    // one.
    ASSERT_GE(selected.count(), 1);
    EXPECT_EQ(selected.last().at(0).toDateTime(), qmlState.selectedDate());
    EXPECT_EQ(start.count(), selected.count()) << "the window's ends follow every move";
    EXPECT_EQ(end.last().at(0).toDateTime(), qmlState.scheduleEnd());

    // Expanding raises both ends' signals, also at the cap, where the start moves.
    for (int i = 0; i < 4; ++i)
        qmlState.expandDateRangeForward();
    // The window starts at 7 days, and growing it four times stops at 30. From there it slides on
    // instead of growing, which is why the start can move too.
    EXPECT_EQ(qmlState.scheduleStart().daysTo(qmlState.scheduleEnd()), 30);
    // Each of the four calls adds one start signal and none for the selected date; the backward
    // call below brings the total for the end to five.
    EXPECT_EQ(start.count(), selected.count() + 4);
    EXPECT_EQ(start.last().at(0).toDateTime(), qmlState.scheduleStart());
    qmlState.expandDateRangeBackward();
    EXPECT_EQ(end.count(), selected.count() + 5);

    // Junk from QML leaves the day as it was.
    const QDate before = state().selectedDate();
    qmlState.setSelectedDate(QDateTime());
    EXPECT_EQ(state().selectedDate(), before);
}

TEST_F(QmlSchedule, FiltersAndSelectionSignalOnlyChanges)
{
    coordinator.onProjectLoaded();
    QSignalSpy filters(&qmlState, &Touch::V1::QmlScheduleViewState::eventFiltersChanged);
    QSignalSpy selection(&qmlState, &Touch::V1::QmlScheduleViewState::instanceSelectionChanged);
    const QVariant spaces = qmlState.visibleSpaces();
    // The filter travels inside the variant as a bit vector under its own type name, with one bit
    // per space id.
    EXPECT_STREQ(spaces.typeName(), "bitvector");
    EXPECT_TRUE(spaces.value<bitvector>().test(2));
    qmlState.setEventsForSpaceVisible(2, false);
    qmlState.setEventsForSpaceVisible(2, false);
    EXPECT_EQ(filters.count(), 1);
    EXPECT_FALSE(qmlState.visibleSpaces().value<bitvector>().test(2));
    qmlState.setEventsForTagSetVisible(1, false);
    // This id belongs to no known tag set, so nothing changes. The two signals counted are those
    // for space 2 and tag set 1.
    qmlState.setEventsForTagSetVisible(4000, false);
    EXPECT_EQ(filters.count(), 2);
    EXPECT_FALSE(qmlState.visibleTagSets().value<bitvector>().test(1));

    qmlState.selectInstance(1, QDateTime(day, QTime(12, 0), Qt::UTC));
    // A selection is an event and a day. One o'clock names the same UTC day as noon, so the
    // selection has not changed.
    qmlState.selectInstance(1, QDateTime(day, QTime(13, 0), Qt::UTC));
    EXPECT_EQ(selection.count(), 1) << "the same day";
    EXPECT_EQ(state().selectedInstanceDate(), day);
    qmlState.clearSelection();
    qmlState.clearSelection();
    EXPECT_EQ(selection.count(), 2);
    // An id of -1 with an invalid date amounts to no selection; as none is held at this point, it
    // must pass silently.
    qmlState.selectInstance(-1, QDateTime());
    EXPECT_EQ(selection.count(), 2);
    EXPECT_FALSE(state().hasInstanceSelection());
}

TEST_F(QmlSchedule, TheItemsOfADayAndTheListsMadeOfThem)
{
    // Each occurrence gives start, length in seconds and event id. The first runs from 22:00 to
    // 02:00 and so also counts for the next day; the other two overlap from 9:30 to 10:00.
    comms->occurrences = {{utc(day, 22), 4 * 3600, 1}, {utc(day, 9), 3600, 2}, {utc(day, 9, 30), 3600, 1}};
    show(day);
    const QVariant list = qmlItems.itemsForDate(QDateTime(day, QTime(12, 0), Qt::UTC));
    EXPECT_EQ(list.userType(), QMetaType::type("std::vector<const Touch::ScheduleViewItem *>"));
    // Looking up an unregistered type name gives the unknown type, so the equality above means
    // little unless this holds as well.
    EXPECT_NE(list.userType(), QMetaType::UnknownType);
    EXPECT_EQ(list.value<std::vector<const Touch::ScheduleViewItem *>>().size(), 3u);
    EXPECT_EQ(qmlItems.itemCountForDate(QDateTime(day, QTime(0, 0), Qt::UTC)), 3);
    EXPECT_EQ(qmlItems.itemCountForDate(QDateTime(day.addDays(1), QTime(0, 0), Qt::UTC)), 1);
    // The second argument is a minute of the day: 580 is 9:40, inside both morning events, and 800
    // is 13:20, when nothing takes place.
    EXPECT_EQ(qmlItems.subdivisionsAt(QDateTime(day, QTime(0, 0), Qt::UTC), 580), 2);
    EXPECT_EQ(qmlItems.subdivisionsAt(QDateTime(day, QTime(0, 0), Qt::UTC), 800), 0);
    const QDateTime before(day.addDays(-1), QTime(0, 0), Qt::UTC);
    EXPECT_TRUE(qmlItems.itemsForDate(before).value<std::vector<const Touch::ScheduleViewItem *>>().empty());
    EXPECT_EQ(qmlItems.itemCountForDate(before), 0);
    EXPECT_EQ(qmlItems.itemCountForDate(QDateTime()), 0);

    QmlScheduleItemList rows;
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_TRUE(rows.timeFormat().isEmpty());
    rows.setItems(list);
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.items().value<std::vector<const Touch::ScheduleViewItem *>>().size(), 3u);
    const QHash<int, QByteArray> names = rows.roleNames();
    EXPECT_EQ(names.value(256), "name");
    EXPECT_EQ(names.value(264), "instanceStartDate");
    EXPECT_EQ(names.value(Qt::DisplayRole), "display");
    // Rows in the cache's order; find them by start.
    std::map<int, int> byStart;
    for (int row = 0; row < 3; ++row)
        byStart[rows.index(row).data(261).toInt()] = row;
    // Starts are minutes from midnight: 540, 570 and 1320 for 9:00, 9:30 and 22:00. Three keys
    // prove that no two rows share a start, so each can be fetched by it below.
    ASSERT_EQ(byStart.size(), 3u);
    const QModelIndex late = rows.index(byStart.at(1320));
    // The event goes on past midnight, so the text names its start alone, and the end role below
    // stops at 1440, the last minute mark of this day.
    EXPECT_EQ(late.data(257).toString(), QStringLiteral("From 22:00"));
    EXPECT_EQ(late.data(256).toString(), QStringLiteral("Scene 10"));
    EXPECT_EQ(late.data(258).value<QColor>(), QColor(Qt::red));
    EXPECT_TRUE(late.data(259).toBool());
    EXPECT_EQ(late.data(260).toUInt(), 1u);
    EXPECT_EQ(late.data(262).toInt(), 1440);
    EXPECT_EQ(late.data(264).userType(), QMetaType::QDate) << "a date without a time";
    EXPECT_EQ(late.data(264).toDate(), day);
    const QModelIndex morning = rows.index(byStart.at(540));
    EXPECT_EQ(morning.data(257).toString(), QStringLiteral("9:00 - 10:00"));
    EXPECT_EQ(morning.data(262).toInt(), 600);
    // The two morning events overlap, so the layout must give them different places; equal values
    // would draw one over the other.
    EXPECT_NE(morning.data(263).toInt(), rows.index(byStart.at(570)).data(263).toInt()) << "side by side";
    EXPECT_FALSE(morning.data(265).isValid());
    EXPECT_FALSE(rows.index(3).data(256).isValid());

    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);
    rows.setTimeFormat(QStringLiteral("hh:mm"));
    rows.setTimeFormat(QStringLiteral("hh:mm"));
    // The second call sets the same format and must stay silent. The one signal covers rows 0 to 2
    // and names just the role of the time text, so views need not read the other roles again.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 2);
    EXPECT_EQ(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{257});
    EXPECT_EQ(morning.data(257).toString(), QStringLiteral("09:00 - 10:00"));

    // The cache lays out anew: the list still shows what it was given.
    state().setSelectedDate(day.addDays(3));
    // The window now starts three days later, so these occurrences are outside it, but the rows
    // handed over earlier must remain readable.
    ASSERT_EQ(rows.rowCount(), 3);
    EXPECT_EQ(rows.index(byStart.at(1320)).data(256).toString(), QStringLiteral("Scene 10"));
    // A list kept from before is dead once the cache is emptied: no rows.
    coordinator.clear();
    rows.setItems(list);
    EXPECT_EQ(rows.rowCount(), 0);

    rows.setItems(list);
    rows.setItems(QVariant(QStringLiteral("not a list")));
    EXPECT_EQ(rows.rowCount(), 0);
    rows.setItems(QVariant());
    EXPECT_EQ(rows.rowCount(), 0);
}

// What the edit actions reached, in order.
struct RecordingEdits : Touch::ScheduleEditInterface
{
    // The names are kept in order of arrival, so one comparison shows that each action reached its
    // own operation, once and in turn.
    QStringList calls;
    void startAddNewEvent() override { calls << "startAddNewEvent"; }
    void startEditSeries() override { calls << "startEditSeries"; }
    void startEditInstance() override { calls << "startEditInstance"; }
    void cancel() override { calls << "cancel"; }
    void commit() override { calls << "commit"; }
    void deleteSeries() override { calls << "deleteSeries"; }
    void deleteInstance() override { calls << "deleteInstance"; }
};

TEST(QmlScheduleEditInterface, EachActionReachesItsOperation)
{
    RecordingEdits edits;
    Touch::V1::QmlScheduleEditInterface actions(&edits);
    const QStringList order{"startAddNewEvent", "startEditSeries", "startEditInstance", "cancel",
                            "commit", "deleteSeries", "deleteInstance"};
    // Calling by name goes through Qt's meta-object, as QML does. It returns false if the wrapper
    // does not expose a method of that name, which a direct C++ call would not reveal.
    for (const QString &name : order)
        EXPECT_TRUE(QMetaObject::invokeMethod(&actions, name.toLatin1().constData())) << name.toStdString();
    EXPECT_EQ(edits.calls, order);
    // Without an interface behind it the wrapper has to ignore its actions. There is nothing to
    // compare; getting past these calls is the check.
    Touch::V1::QmlScheduleEditInterface none(nullptr);
    none.commit();
    none.deleteSeries();
}

TEST_F(QmlSchedule, EventDetailsAndTheEditedEventsProperties)
{
    Touch::V1::QmlEventDetailsModel details(coordinator.eventDetails());
    QAbstractItemModelTester tester(&details, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(details.roleNames().value(257), "title");
    EXPECT_EQ(details.roleNames().value(258), "description");
    EXPECT_FALSE(details.hasValidDetails());
    QSignalSpy valid(&details, &Touch::V1::QmlEventDetailsModel::validDetailsChanged);

    // The instance is selected before the replies are sent, and both replies carry the same event
    // and day, so they answer the current selection.
    state().selectInstance(1, day);
    EventSeriesDetails series;
    series.eventId = 1;
    series.series.extent.setStartDate(day);
    series.series.extent.setStartTime(QTime(9, 0));
    // The test plays the comms side: it raises the signals that would bring the answers, first for
    // the series and then for the instance.
    emit comms->commsSignals.eventSeriesDetailsReceived(series);
    EventInstanceDetails instance;
    instance.eventId = 1;
    instance.date = day;
    instance.extent = series.series.extent;
    emit comms->commsSignals.eventInstanceDetailsReceived(instance);
    ASSERT_TRUE(details.hasValidDetails());
    ASSERT_GE(valid.count(), 1);
    EXPECT_TRUE(valid.last().at(0).toBool());
    // The details received carry an event id but no name. The name comes from the display entry of
    // event 1, which points to scene 10.
    EXPECT_EQ(details.getEventName(), QStringLiteral("Scene 10"));
    EXPECT_GT(details.rowCount(), 0);
    EXPECT_FALSE(details.index(0, 0).data(257).toString().isEmpty());

    Touch::V1::QmlEventPropertyModel properties(coordinator.eventEditProperties());
    QSignalSpy startDate(&properties, &Touch::V1::QmlEventPropertyModel::startDateChanged);
    QSignalSpy astro(&properties, &Touch::V1::QmlEventPropertyModel::startAstroStringChanged);
    QSignalSpy recurrence(&properties, &Touch::V1::QmlEventPropertyModel::recurrenceTypeStringChanged);
    // Editing the series starts from the details received above, which is where the start date
    // checked next comes from.
    coordinator.startEditSeries();
    EXPECT_EQ(properties.startDate(), QDateTime(day, QTime(0, 0), Qt::UTC));
    properties.setStartDate(QDateTime(day.addDays(1), QTime(0, 30), Qt::LocalTime));
    // The helper answers for the fixed day, so its result is moved on by one to match the date set
    // here. At UTC+2, 00:30 on the 3rd is still the 2nd in UTC, while in New York it is the 3rd.
    const QDate expected = utcDayOf(0, 30).addDays(1);
    EXPECT_EQ(coordinator.eventEditModel()->startDate(), expected) << "the UTC day of a local moment";
    // East of UTC the new date can equal the one already held, and then no signal is due.
    if (expected != day) {
        ASSERT_EQ(startDate.count(), 1);
        EXPECT_EQ(startDate.at(0).at(0).toDateTime(), QDateTime(expected, QTime(0, 0), Qt::UTC));
    }
    properties.setStartDate(QDateTime());
    EXPECT_EQ(coordinator.eventEditModel()->startDate(), expected);

    // The change is made on the model behind the wrapper, as other parts of the editor might do.
    // The wrapper must pass it on as a signal with the text of the new type.
    coordinator.eventEditModel()->setStartAstroType(Scheduling::AstroType::Sunset);
    ASSERT_EQ(astro.count(), 1);
    EXPECT_EQ(astro.at(0).at(0).toString(), Scheduling::astroTypeName(Scheduling::AstroType::Sunset));
    EXPECT_EQ(properties.startAstroString(), astro.at(0).at(0).toString());
    coordinator.eventEditModel()->setRecurrenceType(Scheduling::RecurrenceType::Weekly);
    ASSERT_EQ(recurrence.count(), 1);
    EXPECT_EQ(recurrence.at(0).at(0).toString(), properties.recurrenceTypeString());
    EXPECT_FALSE(properties.recurrenceTypeString().isEmpty());
}

TEST(QmlEditEventModelsAndConstants, TheRecurrenceTypeList)
{
    TouchTest::gui();
    Touch::V1::QmlEditEventModelsAndConstants constants;
    QAbstractListModel *list = constants.recurrenceTypeModel();
    ASSERT_NE(list, nullptr);
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EQ(list->rowCount(), 6);
    const char *texts[] = {"Once", "Daily", "Weekly", "Monthly (by day)", "Monthly (by date)", "Yearly"};
    for (int row = 0; row < 6; ++row) {
        EXPECT_EQ(list->index(row).data().toString(), QString::fromLatin1(texts[row])) << row;
        const QVariant value = list->index(row).data(256);
        EXPECT_STREQ(value.typeName(), "Touch::V1::RecurrenceType");
        // The row number and the value of the enumeration are the same, so the order of the rows
        // is fixed: moving a text without its value would break this.
        EXPECT_EQ(int(value.value<Touch::V1::RecurrenceType>()), row);
        EXPECT_FALSE(list->index(row).data(257).isValid());
    }
    EXPECT_EQ(list->roleNames().value(256), "value");
    EXPECT_EQ(list->roleNames().value(Qt::DisplayRole), "display");
    // Row 6 is one past the end. It must give nothing for a known role or for an unknown one such
    // as 257.
    for (const int role : {0, 256, 257})
        EXPECT_FALSE(list->index(6).data(role).isValid()) << role;
    // A value outside the six falls back to the text of the first row instead of an empty one.
    EXPECT_EQ(Touch::V1::recurrenceTypeText(Touch::V1::RecurrenceType(9)), QStringLiteral("Once"));
}

TEST(QmlProjectModel, SettingsThroughTheThemesNumbering)
{
    TouchTest::gui();
    Touch::ProjectData data;
    data.rootSpaceId = 3;
    Touch::PageSettings pages;
    pages.projectPages = {{Touch::Schedule, 0}, {Touch::Welcome, 0}};
    // With an initial space set, the project opens on its Spaces page, and the initial page is
    // taken as the page of that space.
    pages.initialSpaceId = 3;
    pages.initialPage = Touch::IntensityMaster;
    pages.welcomePageZoneAMode = Touch::ScenesPanel;
    // The value 9 is no known mode and must reach the theme as Nothing. The orientation 7 given
    // below is treated alike and becomes Unspecified.
    pages.welcomePageZoneBMode = 9;
    pages.welcomePageZoneAData = QStringLiteral("hello");
    data.pageSettings = {pages};
    data.accessCode = QStringLiteral("1234");
    data.accessCodeEnabled = true;
    Touch::ProjectModel project(Touch::Orientation(7), Touch::GraphicsQuality::Low);
    project.load(data);
    // The two other sources are null. The values that the project does not supply must then come
    // back as defaults: skin 255 and an empty theme root.
    Touch::V1::QmlProjectModel qml(&project, nullptr, nullptr);
    using namespace Touch::V1;
    EXPECT_EQ(qml.rootSpaceId(), 3u);
    EXPECT_EQ(qml.orientation(), Orientation::Unspecified);
    EXPECT_EQ(qml.graphicsQuality(), GraphicsQuality::Low);
    EXPECT_EQ(qml.initialProjectPage(), PageTemplateType::Spaces);
    EXPECT_EQ(qml.initialSpacePage(), PageTemplateType::IntensityMaster);
    EXPECT_EQ(qml.initialSpaceId(), 3u);
    EXPECT_TRUE(qml.scheduleAvailable());
    EXPECT_TRUE(qml.welcomeAvailable());
    EXPECT_FALSE(qml.tagsAvailable());
    EXPECT_EQ(qml.welcomePageZoneAMode(), WelcomePageZoneMode::ScenesPanel);
    EXPECT_EQ(qml.welcomePageZoneBMode(), WelcomePageZoneMode::Nothing);
    EXPECT_EQ(qml.welcomePageZoneAData().toString(), QStringLiteral("hello"));
    EXPECT_EQ(qml.accessCode(), QStringLiteral("1234"));
    EXPECT_FALSE(qml.developerMode());
    EXPECT_EQ(qml.skinId(), 255);
    EXPECT_TRUE(qml.themeRoot().isEmpty());
    QSignalSpy orientation(&qml, &QmlProjectModel::orientationChanged);
    QSignalSpy lock(&qml, &QmlProjectModel::showLockScreen);
    // Raised on the project itself, these signals have to come out of the wrapper once each.
    emit project.orientationChanged();
    emit project.showLockScreen();
    EXPECT_EQ(orientation.count(), 1);
    EXPECT_EQ(lock.count(), 1);

    // No initial space: the project's page itself, 255 none.
    pages.initialSpaceId = -1;
    pages.initialPage = 255;
    data.pageSettings = {pages};
    // The same project is loaded again behind the same wrapper, so these answers also show that
    // the wrapper reads the project when asked and keeps no copy of the page settings.
    project.load(data);
    EXPECT_EQ(qml.initialProjectPage(), PageTemplateType::Invalid);
    EXPECT_EQ(qml.initialSpacePage(), PageTemplateType::Invalid);

    Touch::DateTimeFormat format;
    // The wrapper is given a pointer to the format, and the changes made below after its
    // construction must appear in the next text it returns.
    QmlDateTimeFormat texts(&format);
    EXPECT_EQ(texts.dateFormat(), QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(texts.timeFormat(), QStringLiteral("hh:mm"));
    // The twelve-hour clock replaces the time part "hh:mm" by "h:mm ap" and leaves the date part
    // alone, which is then changed by itself.
    format.twelveHourClock = true;
    EXPECT_EQ(texts.dateTimeFormat(), QStringLiteral("h:mm ap dd/MM/yyyy"));
    format.dateFormat = QStringLiteral("yyyy-MM-dd");
    EXPECT_EQ(texts.dateTimeFormat(), QStringLiteral("h:mm ap yyyy-MM-dd"));
}

} // namespace QmlScheduleObjectsTest
