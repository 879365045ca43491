// The hall's nights across midnight and the foyer's entries at London's
// dusk and dawn in the week view and the month grid: where they are drawn,
// their ends and starts pulled across midnight by mouse, and what the
// simulation plays after each edit, its undo and its redo.

#include "scheduled_days_fixture.h"

#include "schedule_views_support.h"

#include "orbisk/commands/schedule_commands.h"
#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"

#include "scheduling/gui/model_view_helper.h"

#include <array>
#include <functional>
#include <map>

namespace scheduled_days {

namespace {

using schedule_views::Drawn;
using schedule_views::drawn;
using schedule_views::hasItem;
using schedule_views::itemNear;
using schedule_views::OccurrenceEditor;
using schedule_views::text;

QDateTime wall(int day, int hour, int minute) { return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC); }

// London's sun in the week of Monday 23 March 2026, worked out apart from
// the program with the usual solar-position series (refraction and the
// sun's radius at -0.833 degrees, civil twilight at -6): sunset and civil
// dawn in minutes after midnight UTC, one entry a day.
constexpr double SunsetUtc[7] = {1098.58, 1100.27, 1101.96, 1103.64, 1105.32, 1107.00, 1108.68};
constexpr double CivilDawnUtc[7] = {323.16, 320.84, 318.51, 316.18, 313.84, 311.50, 309.17};
constexpr double SunriseUtc[7] = {356.51, 354.23, 351.95, 349.67, 347.38, 345.11, 342.83};
// Reykjavik in the same week (no summer time there).
constexpr double ReykjavikSunsetUtc[7] = {1191.99, 1194.97, 1197.94, 1200.91, 1203.88, 1206.86, 1209.83};
constexpr double ReykjavikCivilDawnUtc[7] = {389.53, 385.84, 382.13, 378.40, 374.66, 370.91, 367.14};
// Summer time from 01:00 UTC on Sunday 29 March.
constexpr int LocalOffset[7] = {0, 0, 0, 0, 0, 0, 60};

class NightsAndSunInViews : public ScheduledDays
{
protected:
    // The foyer also at dawn: a quarter of an hour before civil dawn, for
    // an hour.
    void build() override
    {
        ScheduledDays::build();
        dawn = addScene(foyer, foyerDimmer, 40, QPointF(250, 400));
        schedule(dawn, QDate(2026, 3, 2), {QTime(), {Scheduling::AstroType::CivilDawn, -15 * 60}, 3600, daily(), {}});
        engine()->undoManager()->projectStack()->clear();
    }

    void SetUp() override
    {
        ScheduledDays::SetUp();
        model = engine()->scheduleTagSetModel();
        bitvector spaces;
        spaces.setBit(quint32(hall), true);
        spaces.setBit(quint32(foyer), true);
        model->setSpaceFilter(spaces);
        for (auto [scene, id] : {std::pair{night, &nightEvent}, std::pair{dusk, &duskEvent},
                                 std::pair{dawn, &dawnEvent}, std::pair{evening, &eveningEvent}})
            *id = eventOf(scene);

        week.setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>());
        week.useDayOfWeekHeader();
        week.setMouseHandler(std::make_unique<OccurrenceEditor>(reports, pusher()));
        // A pixel a minute, the whole day in sight.
        week.resize(900, 1560);
        week.setBaseCellHeight(1.0);
        month = makeMonthGridView();
        month->setMouseHandler(std::make_unique<OccurrenceEditor>(reports, pusher()));
        month->resize(900, 700);
        dayList = makeDayListView();
        dayList->resize(400, 600);
        helper = std::make_unique<Scheduling::ModelViewHelper>(model);
        helper->addView(&week);
        helper->addView(month.get());
        helper->addView(dayList.get());
        week.show();
        month->show();
        dayList->show();
        helper->showDate(QDate(2026, 3, 23));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        helper.reset();
        week.hide();
        month.reset();
        dayList.reset();
        ScheduledDays::TearDown();
    }

    ObjectId eventOf(ObjectId scene) const
    {
        auto it = Archive::objects(Lumek::SchedulingEvent::ARRAY_ID, db);
        while (it.next()) {
            const auto *event = dynamic_cast<const Lumek::SchedulingEvent *>(it.current().get());
            if (event && event->targetArray == Lumek::SchedulingEvent::SCENE_ARRAY && event->targetId == scene)
                return event->objectId();
        }
        ADD_FAILURE() << "no event of scene " << scene;
        return Archive::INVALID_OBJECT;
    }

    // What plays at each moment, the clock set by its editor.
    struct Moment
    {
        int day, hour, minute;
        Playing expected;
    };
    void expectMoments(const std::vector<Moment> &moments, const std::string &step)
    {
        for (const Moment &m : moments) {
            setClock(QDate(2026, 3, m.day), QTime(m.hour, m.minute));
            expectPlaying(m.expected, step);
        }
    }

    // One edge pulled in a view: what is reported, drawn and played
    // after it, after its undo and after its redo; then undone again.
    struct EdgeStep
    {
        const char *step;
        ObjectId event;
        QPoint item; // column or cell, and the minute or row near it
        bool end;
        QPoint to; // viewport pixel of the drop
        const char *what;
        QDateTime reported;
        std::vector<Drawn> drawnAfter;
        std::vector<Moment> moments; // played after the edit and after its redo
        std::vector<Moment> undone;  // played before the edit and after its undo
    };
    void pullEdge(Scheduling::AbstractView &view, const EdgeStep &s)
    {
        SCOPED_TRACE(s.step);
        const std::vector<Drawn> before = drawn(view, s.event);
        const Scheduling::Views::Item *item = itemNear(view, s.event, s.item);
        ASSERT_NE(item, nullptr);
        reports.clear();
        schedule_views::dragEdge(view, *item, s.end, s.to);
        ASSERT_EQ(reports.size(), 1u) << "one gesture reported";
        EXPECT_STREQ(reports[0].what, s.what);
        EXPECT_EQ(reports[0].at, s.reported) << reports[0].at.toString(Qt::ISODate).toStdString();
        for (const Drawn &d : s.drawnAfter)
            EXPECT_TRUE(hasItem(view, s.event, d)) << "drawn: " << text(drawn(view, s.event)) << "wanted "
                                                   << text({d});
        expectMoments(s.moments, "after the edit");
        undo();
        EXPECT_EQ(drawn(view, s.event), before) << "undo draws the event as before";
        expectMoments(s.undone, "after undo");
        redo();
        for (const Drawn &d : s.drawnAfter)
            EXPECT_TRUE(hasItem(view, s.event, d)) << "after redo: " << text(drawn(view, s.event));
        expectMoments(s.moments, "after redo");
        undo();
    }

    QPoint weekPixel(int column, int minute) { return ScheduleViewTest::ViewMouse(week).pixel(column + 0.5, minute); }

    ScheduleTagSetModel *model = nullptr;
    LumekScheduleColumnView week;
    std::unique_ptr<LumekScheduleGridView> month, dayList;
    std::unique_ptr<Scheduling::ModelViewHelper> helper;
    std::vector<OccurrenceEditor::Report> reports;
    ObjectId dawn = 0, nightEvent = 0, duskEvent = 0, dawnEvent = 0, eveningEvent = 0;
};

} // namespace

TEST_F(NightsAndSunInViews, NightsOnBothDaysAndTheSunsTimesOfEachDay)
{
    ASSERT_EQ(week.firstDate(), QDate(2026, 3, 23));
    // 22:00 for four hours every night: the evening part and the morning
    // part of the next column; Sunday's night before the week ends Monday
    // morning, and Sunday's own runs on past the week. The night of the
    // clock change is four hours of wall time too.
    std::vector<Drawn> nights = {{0, 0, 120, Scheduling::Views::LastPart}};
    for (int day = 0; day < 7; ++day) {
        nights.push_back({day, 1320, 120, Scheduling::Views::FirstPart});
        if (day < 6)
            nights.push_back({day + 1, 0, 120, Scheduling::Views::LastPart});
    }
    std::sort(nights.begin(), nights.end());
    EXPECT_EQ(drawn(week, nightEvent), nights);

    // Half an hour after sunset for two hours, a quarter of an hour before
    // civil dawn for one, each on its own day and in the site's local time.
    const std::vector<Drawn> dusks = drawn(week, duskEvent), dawns = drawn(week, dawnEvent);
    ASSERT_EQ(dusks.size(), 7u);
    ASSERT_EQ(dawns.size(), 7u);
    for (int day = 0; day < 7; ++day) {
        EXPECT_EQ(dusks[size_t(day)][0], day);
        EXPECT_NEAR(dusks[size_t(day)][1], SunsetUtc[day] + LocalOffset[day] + 30, 2) << "dusk, day " << day;
        EXPECT_EQ(dusks[size_t(day)][2], 120);
        EXPECT_EQ(dusks[size_t(day)][3], Scheduling::Views::WholeInstance);
        EXPECT_EQ(dawns[size_t(day)][0], day);
        EXPECT_NEAR(dawns[size_t(day)][1], CivilDawnUtc[day] + LocalOffset[day] - 15, 2) << "dawn, day " << day;
        EXPECT_EQ(dawns[size_t(day)][2], 60);
    }
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(week), "schedule_week_nights_and_sun.png");

    // The month grid: a night runs through its own day cell and the next,
    // cut where a week row ends; each dusk takes its one cell. The series
    // start on 2 March.
    const QDate first = month->firstDate();
    ASSERT_EQ(first.dayOfWeek(), Qt::Monday);
    const int rows = month->gridSize().height();
    std::vector<Drawn> monthNights;
    int duskCells = 0;
    for (int n = 0; n < rows * 7; ++n) {
        if (first.addDays(n) < QDate(2026, 3, 2))
            continue;
        ++duskCells;
        const int x = n % 7, y = n / 7;
        if (x < 6) {
            monthNights.push_back({x, y, 2, Scheduling::Views::WholeInstance});
            continue;
        }
        monthNights.push_back({6, y, 1, Scheduling::Views::FirstPart});
        if (y + 1 < rows)
            monthNights.push_back({0, y + 1, 1, Scheduling::Views::LastPart});
    }
    std::sort(monthNights.begin(), monthNights.end());
    EXPECT_EQ(drawn(*month, nightEvent), monthNights);
    EXPECT_EQ(drawn(*month, duskEvent).size(), size_t(duskCells));
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*month), "schedule_month_nights_and_sun.png");

    // The day list of Monday: Sunday's night ends there (no start edge),
    // Monday's starts there and runs on (no end edge).
    ASSERT_EQ(dayList->firstDate(), QDate(2026, 3, 23));
    EXPECT_EQ(drawn(*dayList, nightEvent), (std::vector<Drawn>{{0, 0, 1, Scheduling::Views::FirstPart},
                                                                {0, 0, 1, Scheduling::Views::LastPart}}));
    EXPECT_EQ(drawn(*dayList, duskEvent), (std::vector<Drawn>{{0, 0, 1, Scheduling::Views::WholeInstance}}));
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*dayList), "schedule_day_list_monday.png");

    // And the simulation plays them at those times.
    play();
    expectMoments({{23, 5, 15, {hallOff, 0, dawn, 40}},
                   {29, 6, 1, {hallOff, 0, dawn, 40}},
                   {29, 20, 5, {hallOff, 0, dusk, 100}},
                   {29, 19, 50, {hallOff, 0, foyerOff, 0}}},
                  "the sun's entries");
}

} // namespace scheduled_days

namespace scheduled_days {

// The site moved as the location wizard moves it: the views and the
// simulation take the new place's sun; where the sun does not set in June,
// the entries at dusk and dawn have no occurrence at all.
TEST_F(NightsAndSunInViews, AnotherSiteMovesTheSunsEntriesAndTheMidnightSunHasNone)
{
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    setSite(QStringLiteral("Reykjavik,"));
    const std::vector<Drawn> dusks = drawn(week, duskEvent), dawns = drawn(week, dawnEvent);
    ASSERT_EQ(dusks.size(), 7u);
    ASSERT_EQ(dawns.size(), 7u);
    for (int day = 0; day < 7; ++day) {
        EXPECT_NEAR(dusks[size_t(day)][1], ReykjavikSunsetUtc[day] + 30, 2) << "dusk, day " << day;
        EXPECT_NEAR(dawns[size_t(day)][1], ReykjavikCivilDawnUtc[day] - 15, 2) << "dawn, day " << day;
    }
    // London's dusk on Monday ran 18:49 to 20:49, Reykjavik's runs 20:22 to 22:22.
    expectMoments({{23, 20, 10, {evening, 100, foyerOff, 0}},
                   {23, 22, 10, {night, 50, dusk, 100}},
                   {23, 6, 20, {hallOff, 0, dawn, 40}}},
                  "Reykjavik's sun");

    setSite(QStringLiteral("Longyearbyen,"));
    helper->showDate(QDate(2026, 6, 22));
    QCoreApplication::processEvents();
    EXPECT_TRUE(drawn(week, duskEvent).empty()) << text(drawn(week, duskEvent));
    EXPECT_TRUE(drawn(week, dawnEvent).empty()) << text(drawn(week, dawnEvent));
    EXPECT_EQ(drawn(week, nightEvent).size(), 14u) << "the clock-time nights stay";
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(week), "schedule_week_midnight_sun.png");
    setClock(QDate(2026, 6, 22), QTime(12, 0));
    expectMoments({{22, 23, 0, {night, 50, foyerOff, 0}}, {23, 3, 0, {hallOff, 0, foyerOff, 0}}},
                  "no dusk or dawn under the midnight sun");
}

// The foyer through the night from an hour after sunset to half an hour
// before the next sunrise: both ends by the sun, across midnight; one
// morning's end pulled to seven o'clock.
TEST_F(NightsAndSunInViews, FromSunsetToTheNextSunriseAcrossMidnight)
{
    const ObjectId overnight = addScene(foyer, foyerDimmer, 20, QPointF(400, 400));
    const ObjectId event = schedule(overnight, QDate(2026, 3, 2),
                                    {QTime(), {Scheduling::AstroType::Sunset, 3600}, 0, daily(), {}});
    {
        Archive::EditTransaction edit(db);
        auto e = Archive::editObject<Lumek::SchedulingEvent>(event, db);
        e->extent.setEndDate(QDate(2026, 3, 3));
        e->extent.setEndAstroTime({Scheduling::AstroType::Sunrise, -1800});
        edit.commit();
        QCoreApplication::processEvents();
    }
    engine()->undoManager()->projectStack()->clear();

    // Each evening's part to midnight, and the next morning's to half an
    // hour before that morning's sunrise; Monday's morning from Sunday.
    const std::vector<Drawn> items = drawn(week, event);
    ASSERT_EQ(items.size(), 14u) << text(items);
    std::vector<std::pair<int, int>> starts; // column -> minute of the evening part
    for (const Drawn &d : items) {
        const int day = d[0];
        if (d[1] == 0) {
            EXPECT_EQ(d[3], Scheduling::Views::LastPart);
            EXPECT_NEAR(d[2], SunriseUtc[day] + LocalOffset[day] - 30, 2) << "morning of day " << day;
        } else {
            EXPECT_EQ(d[3], Scheduling::Views::FirstPart);
            EXPECT_NEAR(d[1], SunsetUtc[day] + LocalOffset[day] + 60, 2) << "evening of day " << day;
            EXPECT_EQ(d[1] + d[2], 1440);
        }
    }
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(week), "schedule_week_sunset_to_sunrise.png");

    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    const Playing overnightOnly{hallOff, 0, overnight, 20};
    // The later start wins: the night's entry over the dusk, the dawn over the night's.
    expectMoments({{23, 19, 30, {evening, 100, overnight, 20}},
                   {24, 3, 0, overnightOnly},
                   {24, 5, 40, {hallOff, 0, dawn, 40}},
                   {29, 4, 0, overnightOnly},
                   {24, 6, 30, {hallOff, 0, foyerOff, 0}}},
                  "from sunset to sunrise");

    const EdgeStep step{"Tuesday morning's end at seven", event, {1, 0}, true, weekPixel(1, 420), "end",
                        wall(24, 7, 0),
                        {{0, int(SunsetUtc[0] + 60.5), 1440 - int(SunsetUtc[0] + 60.5), Scheduling::Views::FirstPart},
                         {1, 0, 420, Scheduling::Views::LastPart}},
                        {{24, 6, 30, overnightOnly}, {25, 6, 30, {hallOff, 0, foyerOff, 0}}, {25, 3, 0, overnightOnly}},
                        {{24, 6, 30, {hallOff, 0, foyerOff, 0}}}};
    pullEdge(week, step);
}

// Ends and starts pulled over midnight in the week view, and an astronomical
// start and end pulled to clock times; each edit plays, undoes and redoes.
TEST_F(NightsAndSunInViews, EdgesPulledAcrossMidnightInTheWeek)
{
    setClock(QDate(2026, 3, 23), QTime(12, 0));
    play();
    const Playing off{hallOff, 0, foyerOff, 0}, nightOnly{night, 50, foyerOff, 0};
    const EdgeStep steps[] = {
        {"Monday's night ends at three", nightEvent, {1, 0}, true, weekPixel(1, 180), "end", wall(24, 3, 0),
         {{0, 1320, 120, Scheduling::Views::FirstPart}, {1, 0, 180, Scheduling::Views::LastPart}},
         {{24, 2, 30, nightOnly}, {25, 2, 30, off}},
         {{24, 2, 30, off}, {25, 2, 30, off}}},
        {"Tuesday's night ends before midnight", nightEvent, {2, 0}, true, weekPixel(1, 1410), "end",
         wall(24, 23, 30),
         {{1, 1320, 90, Scheduling::Views::WholeInstance}},
         {{24, 23, 45, off}, {25, 0, 30, off}, {24, 22, 30, nightOnly}},
         {{24, 23, 45, nightOnly}, {25, 0, 30, nightOnly}}},
        {"Wednesday's night starts after midnight", nightEvent, {2, 1320}, false, weekPixel(3, 60), "start",
         wall(26, 1, 0),
         {{3, 60, 60, Scheduling::Views::WholeInstance}, {3, 1320, 120, Scheduling::Views::FirstPart}},
         {{25, 22, 30, {evening, 100, foyerOff, 0}}, {26, 0, 30, off}, {26, 1, 30, nightOnly},
          {26, 22, 30, nightOnly}},
         {{25, 22, 30, nightOnly}, {26, 0, 30, nightOnly}, {26, 22, 30, nightOnly}}},
        {"Thursday's dusk starts at six", duskEvent, {3, 1134}, false, weekPixel(3, 1080), "start",
         wall(26, 18, 0),
         {{3, 1080, int(SunsetUtc[3] + 150 - 1080 + 0.5), Scheduling::Views::WholeInstance}},
         {{26, 18, 10, {evening, 100, dusk, 100}}, {27, 18, 10, {holiday, 100, foyerOff, 0}}},
         {{26, 18, 10, {evening, 100, foyerOff, 0}}}},
        {"Sunday's dusk ends at eleven", duskEvent, {6, 1199}, true, weekPixel(6, 1380), "end", wall(29, 23, 0),
         {{6, int(SunsetUtc[6] + 90 + 0.5), 1380 - int(SunsetUtc[6] + 90 + 0.5), Scheduling::Views::WholeInstance}},
         {{29, 22, 30, {night, 50, dusk, 100}}},
         {{29, 22, 30, nightOnly}}},
    };
    for (const EdgeStep &step : steps) {
        pullEdge(week, step);
        if (step.event == nightEvent && std::string(step.step).find("Tuesday") != std::string::npos)
            ScheduleViewTest::keepPicture(ScheduleViewTest::grab(week), "schedule_week_after_edges.png");
    }
}

// In the month grid an end is pulled by whole days: Saturday's night cut
// back to midnight.
TEST_F(NightsAndSunInViews, AnEndPulledBackToMidnightInTheMonthGrid)
{
    // The hall alone, so that the night has a lane of its own in the cell.
    model->setSpaceShown(quint32(foyer), false);
    QCoreApplication::processEvents();
    setClock(QDate(2026, 3, 28), QTime(12, 0));
    play();
    const QDate first = month->firstDate();
    ASSERT_EQ(first.dayOfWeek(), Qt::Monday);
    const int saturday = int(first.daysTo(QDate(2026, 3, 28)));
    const QPoint cell(saturday % 7, saturday / 7);
    ScheduleViewTest::ViewMouse mouse(*month);
    const Playing off{hallOff, 0, foyerOff, 0}, nightOnly{night, 50, foyerOff, 0};
    const EdgeStep step{"Saturday's night ends at midnight", nightEvent, cell, true,
                        mouse.pixel(cell.x() + 1, cell.y() + 0.5), "end",
                        QDateTime(QDate(2026, 3, 29), QTime(0, 0), Qt::UTC),
                        {{cell.x(), cell.y(), 1, Scheduling::Views::WholeInstance}},
                        {{28, 23, 0, nightOnly}, {29, 0, 30, off}, {29, 22, 30, nightOnly}},
                        {{28, 23, 0, nightOnly}, {29, 0, 30, nightOnly}}};
    pullEdge(*month, step);
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*month), "schedule_month_after_edge.png");
}

} // namespace scheduled_days

