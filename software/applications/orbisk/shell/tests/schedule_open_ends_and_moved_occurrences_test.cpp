// Tags switched by events without an end, which hold until their tag is next
// scheduled, and a night moved onto a day that has a night of its own: what
// the week view draws, what the simulation plays, edits by mouse with their
// undo and redo, and the same week worked with a real pointer on a real X
// server.

#include "scheduled_tags_fixture.h"

#include "real_x_drag.h"
#include "schedule_views_support.h"

#include "orbisk/models/schedule_tag_set_model.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"

#include "scheduling/gui/model_view_helper.h"

namespace scheduled_days {

namespace {

using schedule_views::Drawn;
using schedule_views::drawn;
using schedule_views::hasItem;
using schedule_views::itemNear;
using schedule_views::OccurrenceEditor;
using schedule_views::text;

constexpr const char *OpenEndsUnderXMarker = "TIRNEL_SCHEDULE_OPEN_ENDS_X_CHILD";

QDateTime onDay(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::UTC);
}

// The hall switched by the tag set "Opening": "Open" from 08:00 and "Late"
// from 20:00 every day, neither with an end, over the default "Closed". The foyer's night
// every day from 22:00 for four hours. The week of Monday 23 March 2026 in
// the week view at a pixel a minute.
class OpenEndsAndMovedOccurrences : public ScheduledTimelinesAndTags
{
protected:
    void build() override
    {
        addHallAndFoyer();
        addOpeningTags();
        {
            Archive::EditTransaction edit(db);
            auto *t = new Tag;
            t->id = UserObjectId(83, QStringLiteral("Late"));
            late = addObject(Tag::ARRAY_ID, t);
            Archive::editObject<TagSet>(openingSet, db)->insertTag(qint32(late), -1);
            UsageTracker::addTag(*t, openingSet, db);
            edit.commit();
        }
        QCoreApplication::processEvents();
        hallClosed = addTaggedScene(hall, hallDimmer, 25, QPointF(100, 400), closed);
        hallOpen = addTaggedScene(hall, hallDimmer, 75, QPointF(250, 400), open);
        hallLate = addTaggedScene(hall, hallDimmer, 40, QPointF(400, 400), late);
        night = addScene(foyer, foyerDimmer, 50, QPointF(100, 400));
        const QDate first(2026, 3, 2);
        openEvent =
            schedule(open, first, {QTime(8, 0), {}, 3600, daily(), {}}, Lumek::SchedulingEvent::TAG_ARRAY);
        lateEvent =
            schedule(late, first, {QTime(20, 0), {}, 3600, daily(), {}}, Lumek::SchedulingEvent::TAG_ARRAY);
        nightEvent = schedule(night, first, {QTime(22, 0), {}, 4 * 3600, daily(), {}});
        {
            Archive::EditTransaction edit(db);
            for (ObjectId id : {openEvent, lateEvent})
                Archive::editObject<Lumek::SchedulingEvent>(id, db)->extent.endType =
                    Scheduling::EventEndType::None;
            edit.commit();
        }
        QCoreApplication::processEvents();
        engine()->undoManager()->projectStack()->clear();
    }

    void SetUp() override
    {
        if (underX && !RealXDrag::inChild(OpenEndsUnderXMarker))
            return;
        ScheduledTimelinesAndTags::SetUp();
        if (HasFatalFailure())
            return;
        model = engine()->scheduleTagSetModel();
        schedule_views::showOnly(*model, openingSet, foyer);
        week = std::make_unique<LumekScheduleColumnView>();
        week->setDateMapper(std::make_unique<Scheduling::FullWeekDateMapper>());
        week->useDayOfWeekHeader();
        week->setMouseHandler(std::make_unique<OccurrenceEditor>(reports, pusher()));
        week->resize(900, 1560);
        week->setBaseCellHeight(1.0);
        helper = std::make_unique<Scheduling::ModelViewHelper>(model);
        helper->addView(week.get());
        if (underX) {
            for (QWidget *window : QApplication::topLevelWidgets())
                window->hide();
            ASSERT_TRUE(RealXDrag::showAt(week.get(), QPoint(0, 0)));
        } else {
            week->show();
        }
        helper->showDate(QDate(2026, 3, 23));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        if (underX && !RealXDrag::inChild(OpenEndsUnderXMarker))
            return;
        helper.reset();
        week.reset();
        ScheduledTimelinesAndTags::TearDown();
    }

    ObjectId activeTag() const
    {
        const bitvector tags = PlaybackAPI::activeTags();
        for (ObjectId t : {closed, open, late})
            if (tags.testBit(quint32(t)))
                return t;
        return none;
    }

    // What the hall and the foyer play and which tag is active, the clock
    // set by its editor at each moment.
    struct Moment
    {
        int day, hour, minute;
        ObjectId tag;
        Playing expected;
    };
    void expectMoments(const std::vector<Moment> &moments, const std::string &step)
    {
        for (const Moment &m : moments) {
            setClock(QDate(2026, 3, m.day), QTime(m.hour, m.minute));
            expectPlaying(m.expected, step);
            EXPECT_EQ(activeTag(), m.tag)
                << step << " on the " << m.day << " at " << m.hour << ":" << m.minute;
        }
    }
    Playing closedWith(bool nightPlays) const
    {
        return {hallClosed, 25, nightPlays ? night : foyerOff, nightPlays ? 50 : 0};
    }
    Playing lateWith(bool nightPlays) const
    {
        return {hallLate, 40, nightPlays ? night : foyerOff, nightPlays ? 50 : 0};
    }
    Playing openWith(bool nightPlays) const
    {
        return {hallOpen, 75, nightPlays ? night : foyerOff, nightPlays ? 50 : 0};
    }

    // An event every day from a minute on, each occurrence held until the
    // next one: the part to midnight and the part of the next morning;
    // Monday morning from Sunday, Sunday's own on past the week.
    static std::vector<Drawn> everyDayFrom(int minute)
    {
        std::vector<Drawn> items = {{0, 0, minute, Scheduling::Views::LastPart}};
        for (int day = 0; day < 7; ++day) {
            items.push_back({day, minute, 1440 - minute, Scheduling::Views::FirstPart});
            if (day < 6)
                items.push_back({day + 1, 0, minute, Scheduling::Views::LastPart});
        }
        std::sort(items.begin(), items.end());
        return items;
    }
    static std::vector<Drawn> nights()
    {
        std::vector<Drawn> items = {{0, 0, 120, Scheduling::Views::LastPart}};
        for (int day = 0; day < 7; ++day) {
            items.push_back({day, 1320, 120, Scheduling::Views::FirstPart});
            if (day < 6)
                items.push_back({day + 1, 0, 120, Scheduling::Views::LastPart});
        }
        std::sort(items.begin(), items.end());
        return items;
    }

    QPoint weekPixel(double column, double minute) const
    {
        return ScheduleViewTest::ViewMouse(*week).pixel(column, minute);
    }
    std::vector<Drawn> drawnWithout(std::vector<Drawn> items, const std::vector<Drawn> &gone,
                                    const std::vector<Drawn> &added = {}) const
    {
        for (const Drawn &d : gone)
            items.erase(std::remove(items.begin(), items.end(), d), items.end());
        items.insert(items.end(), added.begin(), added.end());
        std::sort(items.begin(), items.end());
        return items;
    }

    // Tuesday's night moved onto Thursday at 20:00, the Wednesday opening's
    // end pulled back to 18:00 the same day: what each leaves drawn and
    // played, its undo and its redo. The gestures are made by the caller.
    struct Gesture
    {
        const char *step;
        const char *what;
        QDateTime reported;
        ObjectId event;
        std::vector<Drawn> drawnAfter;
        std::vector<Moment> after;  // after the gesture and after its redo
        std::vector<Moment> before; // after its undo
    };
    Gesture nightOntoThursday() const
    {
        return {"Tuesday's night moved onto Thursday at eight",
                "moved",
                onDay(26, 20, 0),
                nightEvent,
                drawnWithout(
                    nights(),
                    {{1, 1320, 120, Scheduling::Views::FirstPart}, {2, 0, 120, Scheduling::Views::LastPart}},
                    {{3, 1200, 240, Scheduling::Views::WholeInstance}}),
                {{24, 23, 0, late, lateWith(false)},
                 {25, 1, 0, late, lateWith(false)},
                 {26, 20, 30, late, lateWith(true)},
                 {26, 23, 30, late, lateWith(true)},
                 {27, 1, 30, late, lateWith(true)},
                 {27, 2, 30, late, lateWith(false)},
                 {25, 22, 30, late, lateWith(true)}},
                {{24, 23, 0, late, lateWith(true)},
                 {25, 1, 0, late, lateWith(true)},
                 {26, 20, 30, late, lateWith(false)},
                 {26, 23, 30, late, lateWith(true)}}};
    }
    Gesture fridayOntoThursday() const
    {
        return {"Friday's night moved back onto Thursday at eight",
                "moved",
                onDay(26, 20, 0),
                nightEvent,
                drawnWithout(
                    nights(),
                    {{4, 1320, 120, Scheduling::Views::FirstPart}, {5, 0, 120, Scheduling::Views::LastPart}},
                    {{3, 1200, 240, Scheduling::Views::WholeInstance}}),
                {{26, 20, 30, late, lateWith(true)},
                 {26, 23, 30, late, lateWith(true)},
                 {27, 22, 30, late, lateWith(false)},
                 {28, 1, 0, late, lateWith(false)},
                 {28, 22, 30, late, lateWith(true)}},
                {{26, 20, 30, late, lateWith(false)}, {27, 22, 30, late, lateWith(true)}}};
    }
    Gesture openingEndsAtSix() const
    {
        return {"Wednesday's opening ends at six",
                "end",
                onDay(25, 18, 0),
                openEvent,
                drawnWithout(
                    everyDayFrom(480),
                    {{2, 480, 960, Scheduling::Views::FirstPart}, {3, 0, 480, Scheduling::Views::LastPart}},
                    {{2, 480, 600, Scheduling::Views::WholeInstance}}),
                {{25, 17, 30, open, openWith(false)},
                 {25, 19, 0, late, lateWith(false)},
                 {26, 7, 30, late, lateWith(false)},
                 {26, 8, 30, open, openWith(false)},
                 {26, 19, 0, open, openWith(false)}},
                {{25, 19, 0, open, openWith(false)}, {26, 7, 30, late, lateWith(false)}}};
    }
    void checkGesture(const Gesture &g)
    {
        SCOPED_TRACE(g.step);
        ASSERT_EQ(reports.size(), 1u) << "one gesture reported";
        EXPECT_STREQ(reports[0].what, g.what);
        EXPECT_EQ(reports[0].at, g.reported) << reports[0].at.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(drawn(*week, g.event), g.drawnAfter) << text(drawn(*week, g.event));
        expectMoments(g.after, "after the gesture");
        undo();
        EXPECT_EQ(drawn(*week, g.event), g.event == nightEvent ? nights() : everyDayFrom(480))
            << "after undo";
        expectMoments(g.before, "after undo");
        redo();
        EXPECT_EQ(drawn(*week, g.event), g.drawnAfter) << "after redo: " << text(drawn(*week, g.event));
        expectMoments(g.after, "after redo");
    }

    bool underX = false;
    ScheduleTagSetModel *model = nullptr;
    std::unique_ptr<LumekScheduleColumnView> week;
    std::unique_ptr<Scheduling::ModelViewHelper> helper;
    std::vector<OccurrenceEditor::Report> reports;
    ObjectId late = 0, hallClosed = 0, hallOpen = 0, hallLate = 0, night = 0;
    ObjectId openEvent = 0, lateEvent = 0, nightEvent = 0;
};

} // namespace

// Each opening holds until the next morning's and each late tag until the
// next evening's: both are drawn a whole day long, and the later start
// plays.
TEST_F(OpenEndsAndMovedOccurrences, EventsWithoutAnEndHoldUntilTheirTagIsNextScheduled)
{
    ASSERT_EQ(week->firstDate(), QDate(2026, 3, 23));
    EXPECT_EQ(drawn(*week, openEvent), everyDayFrom(480)) << text(drawn(*week, openEvent));
    EXPECT_EQ(drawn(*week, lateEvent), everyDayFrom(1200)) << text(drawn(*week, lateEvent));
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*week), "schedule_week_open_ends.png");

    setClock(QDate(2026, 3, 25), QTime(12, 0));
    play();
    // Across midnight too, where the engine takes the new day's occurrences
    // and the night's.
    expectMoments({{25, 7, 59, late, lateWith(false)},
                   {25, 8, 1, open, openWith(false)},
                   {25, 19, 59, open, openWith(false)},
                   {25, 20, 1, late, lateWith(false)},
                   {25, 23, 0, late, lateWith(true)},
                   {26, 1, 0, late, lateWith(true)},
                   {26, 7, 59, late, lateWith(false)},
                   {26, 8, 1, open, openWith(false)},
                   {29, 12, 0, open, openWith(false)}},
                  "open and late in turn");

    // The Wednesday opening's end, drawn at Thursday 08:00, pulled back to
    // Wednesday 18:00: that occurrence gets an end of its own.
    const Gesture g = openingEndsAtSix();
    const Scheduling::Views::Item *item = itemNear(*week, openEvent, {3, 0});
    ASSERT_NE(item, nullptr);
    schedule_views::dragEdge(*week, *item, true, weekPixel(2.5, 1080));
    checkGesture(g);
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*week), "schedule_week_open_end_pulled.png");
    const auto event = Archive::getObject<Lumek::SchedulingEvent>(openEvent, db);
    ASSERT_TRUE(bool(event));
    const Scheduling::Extent own = event->extentOnDate(QDate(2026, 3, 25));
    EXPECT_EQ(own.endType, Scheduling::EventEndType::DateTime);
    EXPECT_EQ(event->extent.endType, Scheduling::EventEndType::None) << "the series keeps no end";
}

// A tag set that limits how long a tag holds cuts each opening and late tag
// short; a limit changed while the simulation runs applies at once.
TEST_F(OpenEndsAndMovedOccurrences, TheTagSetsLimitEndsEachOccurrence)
{
    const auto setLimit = [this](quint32 seconds) {
        Archive::EditTransaction edit(db);
        Archive::editObject<TagSet>(openingSet, db)->timeout = seconds;
        edit.commit();
        QCoreApplication::processEvents();
    };
    setLimit(3 * 3600);
    std::vector<Drawn> opening, lateOnes;
    for (int day = 0; day < 7; ++day) {
        opening.push_back({day, 480, 180, Scheduling::Views::WholeInstance});
        lateOnes.push_back({day, 1200, 180, Scheduling::Views::WholeInstance});
    }
    EXPECT_EQ(drawn(*week, openEvent), opening) << text(drawn(*week, openEvent));
    EXPECT_EQ(drawn(*week, lateEvent), lateOnes) << text(drawn(*week, lateEvent));

    setClock(QDate(2026, 3, 25), QTime(9, 0));
    play();
    // The default "Closed" holds between them.
    expectMoments({{25, 10, 30, open, openWith(false)},
                   {25, 11, 30, closed, closedWith(false)},
                   {25, 21, 0, late, lateWith(false)}},
                  "three hours each");

    setClock(QDate(2026, 3, 25), QTime(9, 30));
    expectPlaying(openWith(false), "open at half past nine");
    setLimit(3600);
    // The schedule plays the change from the clock's next moment on.
    setClock(QDate(2026, 3, 25), QTime(9, 31));
    expectPlaying(closedWith(false), "an hour's limit ended the opening at nine");
    EXPECT_EQ(activeTag(), closed);
    EXPECT_TRUE(hasItem(*week, openEvent, {2, 480, 60, Scheduling::Views::WholeInstance}))
        << text(drawn(*week, openEvent));
}

// Tuesday's night moved onto Thursday at 20:00, where Thursday's own night
// still starts at 22:00: both are drawn and both play; undo takes the move
// back. "Delete this event only" on Thursday excludes the date, and with it
// every occurrence that now starts there.
TEST_F(OpenEndsAndMovedOccurrences, ANightMovedOntoADayThatHasItsOwn)
{
    setClock(QDate(2026, 3, 24), QTime(12, 0));
    play();
    const Gesture g = nightOntoThursday();
    const Scheduling::Views::Item *item = itemNear(*week, nightEvent, {1, 1320});
    ASSERT_NE(item, nullptr);
    const QPoint grip = schedule_views::bodyGrip(*week, *item);
    ASSERT_FALSE(grip.isNull());
    ScheduleViewTest::ViewMouse(*week).drag(grip, schedule_views::dropFor(*week, grip, 2, -120));
    QCoreApplication::processEvents();
    checkGesture(g);
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*week),
                                  "schedule_week_night_moved_onto_thursday.png");
    // The nights alone, wide enough for their names, times and icons.
    model->setTagSetShown(quint32(openingSet), false);
    QCoreApplication::processEvents();
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*week), "schedule_week_nights_alone.png");
    model->setTagSetShown(quint32(openingSet), true);
    QCoreApplication::processEvents();

    const auto event = Archive::getObject<Lumek::SchedulingEvent>(nightEvent, db);
    ASSERT_TRUE(bool(event));
    EXPECT_EQ(event->occurrenceOn(QDate(2026, 3, 26)).originalDate, QDate(2026, 3, 24))
        << "the moved night is Thursday's occurrence";

    ASSERT_TRUE(push(LumekOperations::makeDeleteOccurrenceCommand(nightEvent, QDate(2026, 3, 26))));
    EXPECT_EQ(drawn(*week, nightEvent),
              drawnWithout(g.drawnAfter, {{3, 1200, 240, Scheduling::Views::WholeInstance},
                                          {3, 1320, 120, Scheduling::Views::FirstPart},
                                          {4, 0, 120, Scheduling::Views::LastPart}}))
        << text(drawn(*week, nightEvent));
    expectMoments({{26, 20, 30, late, lateWith(false)},
                   {26, 23, 30, late, lateWith(false)},
                   {27, 22, 30, late, lateWith(true)}},
                  "Thursday excluded");
    undo();
    EXPECT_EQ(drawn(*week, nightEvent), g.drawnAfter) << "undo brings both back";
    expectMoments({{26, 20, 30, late, lateWith(true)}}, "after undo");
}

// An occurrence moved to an earlier day plays there, although the day it
// came from lies after the day being played.
TEST_F(OpenEndsAndMovedOccurrences, ANightMovedToAnEarlierDayPlaysThere)
{
    setClock(QDate(2026, 3, 24), QTime(12, 0));
    play();
    const Scheduling::Views::Item *item = itemNear(*week, nightEvent, {4, 1320});
    ASSERT_NE(item, nullptr);
    const QPoint grip = schedule_views::bodyGrip(*week, *item);
    ASSERT_FALSE(grip.isNull());
    ScheduleViewTest::ViewMouse(*week).drag(grip, schedule_views::dropFor(*week, grip, -1, -120));
    QCoreApplication::processEvents();
    checkGesture(fridayOntoThursday());
}

namespace {

class OpenEndsAndMovedOccurrencesUnderX : public OpenEndsAndMovedOccurrences
{
protected:
    OpenEndsAndMovedOccurrencesUnderX() { underX = true; }

    static bool runsHere()
    {
        return RealXDrag::runsInChild(OpenEndsUnderXMarker, QStringLiteral("1280x1700x24"));
    }

    // A drag by the real pointer between two viewport points, held still
    // before letting go; the hover first, so the view finds the item and
    // its edge as under a hand.
    void realDrag(const QPoint &from, const QPoint &to)
    {
        QWidget *viewport = week->viewport();
        const QPoint start = viewport->mapToGlobal(from), end = viewport->mapToGlobal(to);
        // Along the edge, not across it: the edge stays under the pointer.
        const QPoint beside =
            start + (week->viewTransform()->orientation == Qt::Vertical ? QPoint(1, 0) : QPoint(0, 1));
        QStringList steps = {QStringLiteral("mousemove"), QString::number(beside.x()),
                             QString::number(beside.y()), QStringLiteral("sleep"), QStringLiteral("0.1")};
        steps << RealXDrag::heldDragSteps(start, end, false, 0.3);
        RealXDrag::PointerRun pointer(steps);
        EXPECT_TRUE(pointer.finish());
        QCoreApplication::processEvents();
    }
};

} // namespace

// The same two edits made by the real pointer on the week view.
TEST_F(OpenEndsAndMovedOccurrencesUnderX, ANightMovedAndAnOpeningCutShortByTheRealPointer)
{
    if (!runsHere())
        return;
    setClock(QDate(2026, 3, 24), QTime(12, 0));
    play();

    const Scheduling::Views::Item *nightItem = itemNear(*week, nightEvent, {1, 1320});
    ASSERT_NE(nightItem, nullptr);
    const QPoint grip = schedule_views::bodyGrip(*week, *nightItem);
    ASSERT_FALSE(grip.isNull());
    realDrag(grip, schedule_views::dropFor(*week, grip, 2, -120));
    checkGesture(nightOntoThursday());
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*week), "schedule_week_under_x_night_moved.png");
    undo();

    reports.clear();
    const Scheduling::Views::Item *openItem = itemNear(*week, openEvent, {3, 0});
    ASSERT_NE(openItem, nullptr);
    const QPoint edge = schedule_views::edgeGrip(*week, *openItem, true);
    ASSERT_FALSE(edge.isNull());
    realDrag(edge, weekPixel(2.5, 1080));
    checkGesture(openingEndsAtSix());
    ScheduleViewTest::keepPicture(ScheduleViewTest::grab(*week), "schedule_week_under_x_opening_cut.png");
}

} // namespace scheduled_days
