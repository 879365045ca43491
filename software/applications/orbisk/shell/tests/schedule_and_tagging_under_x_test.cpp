// The schedule wizard and the scene tagging wizard in the program's window
// on a real X server, reached from the Control tab and driven by presses,
// drags and keys from xdotool: an event drawn on the week view, given a
// scene and a weekly repeat, one occurrence deleted, Finish as one step and
// Ctrl+Z; a tag given to a scene, Finish and Ctrl+Z; and the calendar's own
// moves, a block dragged to another day, and an occurrence of a series a
// tag's rules made deleted by the Delete key.

#include "wizards_under_x.h"

#include "schedule_by_hand.h"
#include "schedule_views_support.h"
#include "scheduling_events.h"

#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/commands/space_commands.h"
#include "orbisk/helpers/scene_tagging/display_data_cache.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_helper.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_models.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_widget.h"
#include "orbisk/helpers/schedule/calendar_page.h"
#include "orbisk/helpers/schedule/date_move_actions.h"
#include "orbisk/helpers/schedule/delete_recurring_event_page.h"
#include "orbisk/helpers/schedule/edit_event_time_page.h"
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"
#include "orbisk/helpers/schedule/event_choice_widgets.h"
#include "orbisk/helpers/schedule/event_summary_page.h"
#include "orbisk/helpers/schedule/recurrence_edit.h"
#include "orbisk/helpers/schedule/schedule_helper.h"
#include "orbisk/helpers/schedule/select_event_object_page.h"
#include "orbisk/models/scene_tagging_delegate.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"
#include "orbisk/widgets/schedule/lumek_calendar_widget_renderer.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "orbisk/widgets/tags_view.h"
#include "orbisk/shell/browser.h"
#include "lumek_style/lumek_style.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_gui/operations/tag_set_builder.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "scheduling/gui/calendar_widget.h"

#include "tarnix_core/archive/edit_transaction.h"

#include <QPointer>
#include <QStandardItem>
#include <QStandardItemModel>

using namespace wizards_under_x;
using namespace ScheduleByHand;
using Archive::ObjectId;
using schedule_views::calendarCellFill;
using schedule_views::calendarCellRect;

namespace {

// Drives the wizards from outside, with real pointer and key input. A test calls buildVenue()
// first, which sets the ids that the other members use, then clicks a card on the Control tab and
// gives through() the steps to run while the wizard is open. Input takes effect only after passing
// through the X server, so results are polled with Hand::within() or awaited with Hand::settle().
// Once the wizard has ended, the tests compare the undo stack and the archive: one run adds one
// step, and Ctrl+Z takes it back. The pixel helpers check what is drawn, on a widget's grab or on
// the screen.
class ScheduleAndTaggingUnderX : public WizardsUnderX
{
protected:
    // The hall with Stage and Bar, the foyer with Door; the schedulable
    // custom set "Mood" (Calm, Lively) and a season set, whose rules
    // schedule its tags.
    void buildVenue()
    {
        // Comes first because add() and the lookups below all work on this database id.
        db = uint32_t(app.project()->dbId());
        hall = addSpace(QPointF(100, 100));
        foyer = addSpace(QPointF(1000, 100));
        stage = addScene(hall, QPointF(150, 150));
        bar = addScene(hall, QPointF(250, 150));
        door = addScene(foyer, QPointF(1100, 150));
        {
            // The set, its tags and the rule-made season go in under one transaction, so the
            // project changes from having no tags to having all of them at once.
            Archive::EditTransaction edit(db);
            // add() wraps the raw pointer in a handle that ends with that call, and the set is
            // read again two lines further on. That relies on the archive keeping this same
            // object, so the pointer must not be deleted here.
            auto *set = new CustomTagSet;
            set->id = UserObjectId(90, QStringLiteral("Mood"));
            // This flag is what makes Mood schedulable: with it the object page offers "Tag", and
            // the summaries test switches it off to see that choice disabled.
            set->allowScheduleEdits = true;
            mood = add(TagSet::ARRAY_ID, set);
            UsageTracker::addTagSet(*set, db);
            for (auto [number, name, tag] : {std::tuple{91, "Calm", &calm}, std::tuple{92, "Lively", &lively}}) {
                auto *t = new Tag;
                t->id = UserObjectId(quint32(number), QString::fromLatin1(name));
                *tag = add(Tag::ARRAY_ID, t);
                // The id comes from the archive, so the tag is added before its set can list it.
                Archive::editObject<TagSet>(mood, db)->insertTag(qint32(*tag), -1);
                UsageTracker::addTag(*t, mood, db);
            }
            season = createTagSet(TagSet::Season, engine()->flavour());
            // Runs after the season set exists and still inside the transaction, so the events
            // made from its rules arrive together with it. The project therefore has events before
            // a test adds its own, which is why tests compare sets of ids and do not expect none.
            ScheduleBuilder(db).rebuildTagSet(season);
            edit.commit();
        }
        QCoreApplication::processEvents();
        // The spaces and scenes were pushed as commands. Without this, Ctrl+Z in a test could go
        // on into the building of the venue.
        stack()->clear();
        // The wizards start from the project selection, so it is emptied here whatever the
        // creation of scenes and spaces left in it; a test that wants scenes chosen does so
        // itself.
        for (Archive::ArrayId array : {Scene::ARRAY_ID, Space::ARRAY_ID})
            engine()->selectionManager()->clearSelection(array);
        QCoreApplication::processEvents();
    }
    // Takes over an object made with new and returns the id it was stored under. The id starts as
    // invalid and is filled in by addObject(). No undo command is involved; callers open the
    // transaction around it.
    ObjectId add(Archive::ArrayId array, Archive::ObjectBase *object)
    {
        ObjectId id = Archive::INVALID_OBJECT;
        Archive::ObjectPtr<Archive::ObjectBase> handle(object, 0, 0);
        Archive::addObject(array, id, handle, db);
        return id;
    }
    // Creates the space as the program does, by a command. The raw pointer is taken before the
    // command is moved into the undo manager and read afterwards, so it is valid only because the
    // stack keeps a pushed command alive. The outline repeats its first point as the fifth, which
    // closes the polygon.
    ObjectId addSpace(const QPointF &at)
    {
        auto command = std::make_unique<CreateSpaceCommand>(
            0, at, QPolygonF({{0, 0}, {800, 0}, {800, 500}, {0, 500}, {0, 0}}), engine());
        CreateSpaceCommand *made = command.get();
        EXPECT_TRUE(engine()->undoManager()->push(std::move(command)));
        return ObjectId(made->spaceId());
    }
    // As with addSpace(), the new id is read from the command after the push. The space has to
    // exist already, since its id is part of the scene's location.
    ObjectId addScene(ObjectId space, const QPointF &at)
    {
        auto command =
            std::make_unique<CreateSceneCommand>(Scene::Static, SpaceLocation{quint32(space), at}, false, engine());
        CreateSceneCommand *made = command.get();
        EXPECT_TRUE(engine()->undoManager()->push(std::move(command)));
        return ObjectId(made->sceneId());
    }

    // Looks the event up afresh at each call, so a polling check sees the current state; a handle
    // kept across an edit need not. The result is tested as a truth value, and after an undo that
    // removed the event it is false.
    Archive::ObjectPtr<Lumek::SchedulingEvent> event(ObjectId id) const { return ShellTest::schedulingEvent(id, db); }
    std::set<ObjectId> eventIds() const { return ShellTest::schedulingEventIds(db); }
    // Reads the scene's own tags in the archive and dereferences the result at once, so the scene
    // must exist.
    bool hasTag(ObjectId scene, ObjectId tag) const { return Archive::getObject<Scene>(scene, db)->hasTag(qint32(tag)); }

    // A one-off event of the scene, stored as the calendar stores one.
    ObjectId scheduleOnce(ObjectId scene, const QDate &date, const QTime &at, qint64 seconds)
    {
        auto *made = new Lumek::SchedulingEvent;
        // Date, time and length are set and no repeat, so the event happens once. The length is in
        // seconds: 3600 with a start at 14:00 ends at 15:00.
        made->extent.startDate = date;
        made->extent.startTime = at;
        made->extent.endType = Scheduling::EventEndType::Duration;
        made->extent.duration = seconds;
        // targetId is only a number; the array says whether it names a scene or a tag, so the two
        // are always set as a pair.
        made->targetArray = Lumek::SchedulingEvent::SCENE_ARRAY;
        made->targetId = scene;
        Archive::EditTransaction edit(db);
        const ObjectId id = add(Lumek::SchedulingEvent::ARRAY_ID, made);
        // The scene's use by the event is recorded in the same transaction, so the tracker and the
        // archive agree as soon as it is committed.
        UsageTracker::addSceneEventUse(id, scene, db);
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }
    // A day-or-night set whose "Day" tag scheduled its own daily event, at
    // 07:00 for an hour from the date: a series the tag's rules made.
    ObjectId addGeneratedDays(const QDate &from)
    {
        ObjectId day = 0;
        Archive::EditTransaction edit(db);
        auto *set = new DayNightTagSet;
        // Two tags go into the set, Night and Day, but only Day gets an event. daySet is kept as a
        // member because the calendar test has to make the set visible before its blocks can be
        // found.
        set->id = UserObjectId(85, QStringLiteral("Day or night"));
        daySet = add(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        auto *night = new AstroOrActualTimeTag;
        night->id = UserObjectId(86, QStringLiteral("Night"));
        const ObjectId nightId = add(Tag::ARRAY_ID, night);
        Archive::editObject<TagSet>(daySet, db)->insertTag(qint32(nightId), -1);
        UsageTracker::addTag(*night, daySet, db);
        auto *t = new AstroOrActualTimeTag;
        t->id = UserObjectId(87, QStringLiteral("Day"));
        day = add(Tag::ARRAY_ID, t);
        Archive::editObject<TagSet>(daySet, db)->insertTag(qint32(day), -1);
        UsageTracker::addTag(*t, daySet, db);
        auto *made = new Lumek::SchedulingEvent;
        made->extent.startDate = from;
        made->extent.startTime = QTime(7, 0);
        made->extent.endType = Scheduling::EventEndType::Duration;
        made->extent.duration = 3600;
        // Daily with an interval of 1, so there is an occurrence on each date from the start on,
        // and a test can pick any weekday after it.
        Scheduling::Recurrence daily;
        daily.setDaily(1);
        made->setRecurrence(daily);
        made->targetArray = Lumek::SchedulingEvent::TAG_ARRAY;
        made->targetId = day;
        const ObjectId id = add(Lumek::SchedulingEvent::ARRAY_ID, made);
        // The tracker takes a set of tags for one event. Here a single bit is on, at the id of
        // Day, which must be below 200.
        bitvector tags(200);
        tags.setBit(day, true);
        UsageTracker::addEventToTags(tags, id, db);
        // The link back from the tag to its event, possible only now that the event has an id.
        // With both directions in place the event counts as made by the tag's rules, which the
        // calendar test asserts before relying on it.
        Archive::editObject<AstroOrActualTimeTag>(day, db)->scheduledEventId = id;
        edit.commit();
        QCoreApplication::processEvents();
        return id;
    }
    // A day of the small calendar, clicked where the calendar draws it.
    static void pickDay(Scheduling::CalendarWidget *calendar, const QDate &date)
    {
        // Finds the date by asking the calendar which cell lies under a point, in steps of 3
        // pixels, so no layout arithmetic is repeated here.
        const QPoint cell = calendar->page().layout().cellOf(date);
        QWidget *view = calendar->pageView();
        for (int y = 2; y < view->height(); y += 3)
            for (int x = 2; x < view->width(); x += 3) {
                // Three points on a diagonal, 6 pixels apart, have to fall in the wanted cell:
                // from (20, 20) these are (20, 20), (26, 26) and (32, 32). The click goes to the
                // middle one, which keeps it away from the cell's edge.
                const std::optional<QPoint> at = calendar->page().cellAt(QPointF(x, y) + QPointF(6, 6));
                if (at && *at == cell && calendar->page().cellAt(QPointF(x, y)) == at &&
                    calendar->page().cellAt(QPointF(x + 12, y + 12)) == at) {
                    Hand::click(view, QPoint(x + 6, y + 6));
                    return;
                }
            }
        // Reached when the date is not on the page shown, for instance in another month. The test
        // is marked as failed but goes on, since the method has no result to check.
        ADD_FAILURE() << "no cell of the small calendar shows " << date.toString().toStdString();
    }
    // Whether the top of the cell's middle column has a ring of the colour
    // and the fill below the ring, above the day's number.
    static bool near(const QColor &a, const QColor &b)
    {
        // Adds up the differences of red, green and blue; alpha is left out. A difference of 10 on
        // each channel, 30 in all, is still near, while 31 on one channel alone is not.
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) <= 30;
    }
    // Goes down the middle column through the top fifth of the cell. A cell 30 pixels high has its
    // first 6 rows looked at, which stays above the number; one under 5 pixels has no rows to look
    // at and gives false.
    static bool hasRing(const QImage &image, const QRect &cell, const QColor &ring)
    {
        for (int y = cell.top(); y < cell.top() + cell.height() / 5; ++y)
            if (near(image.pixelColor(cell.center().x(), y), ring))
                return true;
        return false;
    }
    static QString shotOf(const char *name)
    {
        // The temporary string lives until the end of the full expression, so the pointer from
        // c_str() is good for the call and must not be kept beyond it.
        return ShellTest::shotPath((std::string("schedule_and_tagging_under_x_") + name + ".png").c_str());
    }

    // All of these are 0 until buildVenue() runs, except daySet, which addGeneratedDays() fills in
    // and which stays 0 in the tests that do not call it.
    uint32_t db = 0;
    ObjectId hall = 0, foyer = 0, stage = 0, bar = 0, door = 0;
    ObjectId mood = 0, calm = 0, lively = 0, season = 0, daySet = 0;
};

} // namespace

namespace {

// The screen as the server shows it, once what is queued is drawn.
QImage screenImage()
{
    // Grabbing without waiting could catch the frame before the last change. The image covers the
    // whole screen, so whatever lies over the window is in it too.
    Hand::settle();
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage();
}
// The pixels of a rectangle of the widget, on the screen's image, that are
// within a small distance of the colour.
int pixelsNear(const QImage &screen, QWidget *on, const QRect &rect, const QColor &colour, int distance = 30)
{
    // The widget's rectangle is moved to global coordinates and those are used directly as pixel
    // positions in the image. This needs an image that begins at the screen's origin with one
    // pixel per unit. bottom() and right() of a QRect are inside it, hence the <= in the loops.
    const QRect shown(on->mapToGlobal(rect.topLeft()), rect.size());
    int n = 0;
    for (int y = shown.top(); y <= shown.bottom(); ++y)
        for (int x = shown.left(); x <= shown.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <=
                distance)
                ++n;
        }
    return n;
}
// The colour the style outlines related cards with.
QColor positiveColour(QWidget *on)
{
    // Uses the palette of the widget's own style where that is a LumekStyle. When the cast gives
    // null, because another style is set on the widget, the installed palette answers instead.
    const auto *style = qobject_cast<const LumekStyle *>(on->style());
    return (style ? style->palette() : LumekStyle::installedPalette()).colour(LumekStyle::Positive);
}
// A click with Ctrl held, which adds a row to a list's selection.
void ctrlClick(QWidget *on, const QPoint &at)
{
    // Everything goes into one run, so the key is surely down before the click and up after it. A
    // key left down would turn the next plain click into one that extends the selection. The
    // pauses give the window time to take in the move and the result.
    const QPoint screen = on->mapToGlobal(at);
    Hand::run({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
               QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("keydown"),
               QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("keyup"),
               QStringLiteral("ctrl"), QStringLiteral("sleep"), QStringLiteral("0.3")});
}
// A point of the view's viewport where a block of the event is drawn, found
// as the pointer would find it.
QPoint anyBlockOf(Scheduling::AbstractView *view, ObjectId eventId)
{
    // Tries points row by row, 8 pixels apart across and 6 down, and stays 4 pixels from the
    // edges. The first point on the event wins, whatever its occurrence. Only the scrolled-in part
    // is searched, so (-1, -1) means the event is not visible now, and callers test x for 0 or
    // more.
    QWidget *port = view->viewport();
    for (int y = 4; y < port->height() - 4; y += 6)
        for (int x = 4; x < port->width() - 4; x += 8) {
            const Scheduling::Views::Item *item = view->selectionHandler().hitTest(QPoint(x, y));
            if (item && ObjectId(item->state.eventId) == eventId)
                return QPoint(x, y);
        }
    return QPoint(-1, -1);
}
// Two presses at a point of the widget, quick enough to be one double click.
void doubleClick(QWidget *on, const QPoint &at)
{
    const QPoint screen = on->mapToGlobal(at);
    // Both presses come from one command, 80 ms apart, so the time to start a second process
    // cannot stretch them beyond the double click interval.
    Hand::run({QStringLiteral("mousemove"), QString::number(screen.x()), QString::number(screen.y()),
               QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("click"), QStringLiteral("--repeat"),
               QStringLiteral("2"), QStringLiteral("--delay"), QStringLiteral("80"), QStringLiteral("1"),
               QStringLiteral("sleep"), QStringLiteral("0.3")});
}
// A choice of the popover that the action's tool button opens, clicked once
// it shows.
void chooseFromPopover(CalendarPage *calendar, QAction *opener, QWidget *choices, const QString &text)
{
    // Set up before the button is clicked, because the popover can hold the flow of control once
    // it is open. Until then the lookup returns null: the choices exist as widgets but are not
    // visible, and a button is offered only when its text matches and it is visible.
    RealXDrag::ClickWhenShown pick(RealXDrag::ClickWhenShown::on([choices, text]() -> QWidget * {
        for (CardButton *b : choices->findChildren<CardButton *>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }));
    Hand::click(Hand::buttonFor(opener, calendar));
    // pick has to live until the click has been made, so the wait stays within this function and
    // comes before settle().
    EXPECT_TRUE(Hand::within([&] { return pick.clicked(); })) << "the popover offers " << text.toStdString();
    Hand::settle();
}
// The summary's rows as shown: label, value and whether a click opens it.
struct SummaryRow
{
    QString label, value;
    bool enabled;
};
// Copies the page's rows into plain values. The copy does not follow the model, so it has to be
// taken again each time the summary opens for another event.
std::vector<SummaryRow> summaryRows(EventSummaryPage *page)
{
    std::vector<SummaryRow> rows;
    QAbstractItemModel *model = page->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        rows.push_back({index.data(Scheduling::EventSummaryModel::LabelRole).toString(),
                        index.data(Scheduling::EventSummaryModel::ValueRole).toString(),
                        bool(model->flags(index) & Qt::ItemIsEnabled)});
    }
    return rows;
}
// Which summary rows open a page, Task to Recurrence.
std::vector<bool> enabledRows(const std::vector<SummaryRow> &rows)
{
    std::vector<bool> enabled;
    for (const SummaryRow &row : rows)
        enabled.push_back(row.enabled);
    return enabled;
}

} // namespace

// "Configure Schedule..." on the Control tab: 09:00 to 10:30 drawn on
// Wednesday, "Scene" and Bar chosen, weekly, "Add Event"; next week's
// occurrence selected and deleted with the Delete key answered "Delete this
// event only"; Finish as one "Configure schedule" step, and Ctrl+Z takes it
// all back.
TEST_F(ScheduleAndTaggingUnderX, AnEventDrawnRepeatedWeeklyLosesAnOccurrenceThenUndoneByKey)
{
    // The body runs only where inChild() is true; otherwise the test ends here and checks nothing.
    if (!inChild())
        return;
    buildVenue();
    // The season's events are already there, so the end of the test compares with this set instead
    // of expecting it to be empty.
    const std::set<ObjectId> before = eventIds();
    const int stepsBefore = stack()->count();
    CardButton *opener = controlCard(ControlContextWidget::ScheduleCard);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->objectName(), QStringLiteral("scheduleButton"));
    EXPECT_EQ(opener->text(), QStringLiteral("Configure Schedule..."));
    // Declared outside the steps, since the lambda fills them in while the wizard is open and the
    // checks after it has ended still need them.
    ObjectId added = Archive::INVALID_OBJECT;
    QDate wednesday;
    const bool ended = through<ScheduleHelper>(
        [&] { Hand::click(opener); },
        [&](ScheduleHelper *wizard) {
            ASSERT_EQ(wizard->currentPage(), wizard->calendarPage());
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Configure Schedule"));
            CalendarPage *calendar = wizard->calendarPage();
            LumekScheduleColumnView *week = calendar->weekView();
            ASSERT_TRUE(Hand::within([&] { return week->isVisible(); })) << "a new project opens in week mode";
            // The column is asked for by weekday and the date then worked out from the first date
            // shown, so the test does not depend on the day it runs.
            const int column = columnOf(week, 3);
            ASSERT_GE(column, 0);
            wednesday = week->firstDate().addDays(column);

            // The range drawn by the pointer.
            drawRange(week, column, 540, 630);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->objectPage(); }))
                << "the drawn range opens the object page";
            EXPECT_EQ(wizard->mode(), ScheduleHelper::AddingEvent);
            // The event already exists in the archive at this point, before an object has been
            // chosen for it; the following pages edit it in place.
            added = wizard->eventId();
            const auto drawn = event(added);
            ASSERT_TRUE(drawn);
            EXPECT_EQ(drawn->extent.startDate, wednesday);
            // Pixels fall on minutes only to within a few.
            EXPECT_LE(std::abs(drawn->extent.startTime.secsTo(QTime(9, 0))), 240)
                << drawn->extent.startTime.toString().toStdString();
            // Allows 240 seconds either way, as for the start, because both ends of the range were
            // set by a pointer position.
            EXPECT_LE(std::abs(drawn->extent.duration - 5400), 240) << drawn->extent.duration;

            SelectEventObjectPage *object = wizard->objectPage();
            EXPECT_EQ(object->buttonMask(), 10);
            EXPECT_TRUE(object->tagItem()->isEnabled()) << "Mood is schedulable";
            chooseScene(object, hall, bar);
            EXPECT_FALSE(rowWithId(object->sceneView(), door).isValid()) << "the hall's scenes only";
            Hand::shot(shotOf("01_object_page"));
            Hand::press(wizard, "nextButton");

            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->timePage(); }));
            EXPECT_EQ(wizard->timePage()->buttonMask(), 13);
            chooseRepeat(wizard->timePage(), Scheduling::RecurrenceType::Weekly);
            ASSERT_TRUE(Hand::within([&] { return event(added)->getRecurrence().type == Scheduling::RecurrenceType::Weekly; }))
                << "the repeat reaches the event";
            // One bit for each weekday, and 1 << 2 is 4. The repeat took its day from the date of
            // the drawn event without a day being ticked.
            EXPECT_EQ(event(added)->getRecurrence().getWeekdays(), 1 << 2) << "on Wednesdays";
            Hand::shot(shotOf("02_time_page_weekly"));
            QPushButton *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));
            EXPECT_EQ(finish->text(), QStringLiteral("Add Event"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));
            EXPECT_EQ(wizard->mode(), ScheduleHelper::Browsing);
            // Waits for the block and not only for the page, because the view lays out its blocks
            // after the event has been changed.
            ASSERT_TRUE(Hand::within([&] { return blockOf(week, added, wednesday) != nullptr; }))
                << "the calendar shows the new event";
            EXPECT_EQ(event(added)->targetArray, Lumek::SchedulingEvent::SCENE_ARRAY);
            EXPECT_EQ(event(added)->targetId, bar);

            // Next week, by the arrow of the tool bar.
            Hand::click(Hand::buttonFor(calendar->dateMoveActions()->nextAction(), calendar));
            // A weekly repeat has its next occurrence seven days on, in the same column, so column
            // is still right after the move.
            const QDate next = wednesday.addDays(7);
            ASSERT_TRUE(Hand::within([&] { return week->firstDate().addDays(column) == next; }));
            const Scheduling::Views::Item *block = nullptr;
            // The assignment inside the condition keeps the block that was found when the wait
            // ends; before that it is null at each try.
            ASSERT_TRUE(Hand::within([&] { return (block = blockOf(week, added, next)) != nullptr; }));
            // The block may lie outside the visible hours, so the view is scrolled to 09:00 to
            // 10:30 before a point on it is clicked. A negative x would mean that no such point
            // was found.
            scrollToMinutes(week, 540, 630);
            const QPoint on = pointOn(week, block);
            ASSERT_GE(on.x(), 0);
            Hand::click(week->viewport(), on);
            // The selection is kept by event id, not by occurrence. Which date is meant has to
            // travel separately, and the delete page is asked for it below.
            ASSERT_TRUE(Hand::within([&] { return calendar->selectedEvents().test(added); }));
            // A recurring event: the choices stand in for Edit and Delete.
            EXPECT_EQ(Hand::buttonFor(calendar->editAction(), calendar), nullptr);
            EXPECT_EQ(Hand::buttonFor(calendar->deleteAction(), calendar), nullptr);
            EXPECT_NE(Hand::buttonFor(calendar->editChoicesAction(), calendar), nullptr);
            EXPECT_NE(Hand::buttonFor(calendar->deleteChoicesAction(), calendar), nullptr);
            Hand::shot(shotOf("03_calendar_occurrence_selected"));
            Hand::keys(week, {QStringLiteral("Delete")});
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->deletePage(); }))
                << "Delete on a recurring occurrence asks how much to delete";
            // Had the page been given the start of the series, its date would be the Wednesday
            // that was drawn, one week earlier.
            EXPECT_EQ(wizard->deletePage()->occurrenceDate(), next);
            Hand::shot(shotOf("04_delete_page"));
            card(wizard->deletePage(), QVariant::fromValue(DeleteRecurringEventPage::DeleteThis));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));
            // Deleting one occurrence leaves the event in place and notes the date as an
            // exception; the first Wednesday keeps its occurrence.
            EXPECT_TRUE(event(added)->isExcluded(next));
            EXPECT_FALSE(event(added)->isExcluded(wednesday));
            EXPECT_TRUE(Hand::within([&] { return blockOf(week, added, next) == nullptr; }))
                << "the occurrence left the calendar";
            Hand::shot(shotOf("05_calendar_after_delete"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the card showed the wizard and Finish ended it";
    // Drawing, choosing, repeating and deleting were separate edits inside the wizard, yet the
    // project stack grows by one. Steps are numbered from 0, so the new one has the number
    // stepsBefore.
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure schedule"));
    ASSERT_TRUE(event(added));
    EXPECT_TRUE(event(added)->isExcluded(wednesday.addDays(7)));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    // The index is watched and not the count, because QUndoStack keeps an undone step for redo:
    // the count stays the same while the index goes back by one.
    EXPECT_TRUE(Hand::within([&] { return stack()->index() == stepsBefore; })) << "Ctrl+Z undid one step";
    EXPECT_EQ(eventIds(), before) << "the event and its exception are gone in one step";
}

// "Tag Scenes..." on the Control tab: Bar chosen in the list, Lively clicked,
// Finish as one step; Ctrl+Z takes the tag back.
TEST_F(ScheduleAndTaggingUnderX, ATagGivenToAChosenSceneThenUndoneByKey)
{
    if (!inChild())
        return;
    buildVenue();
    const int stepsBefore = stack()->count();
    CardButton *opener = controlCard(ControlContextWidget::TagScenesCard);
    ASSERT_NE(opener, nullptr);
    EXPECT_EQ(opener->objectName(), QStringLiteral("tagScenesButton"));
    EXPECT_EQ(opener->text(), QStringLiteral("Tag Scenes..."));
    // The steps end by pressing Finish, and through() reports whether the wizard was shown and
    // closed again. What follows it therefore sees the project with the wizard gone.
    const bool ended = through<SceneTaggingHelper>(
        [&] { Hand::click(opener); },
        [&](SceneTaggingHelper *wizard) {
            EXPECT_EQ(wizard->headerLabel()->text(), QStringLiteral("Tag Scenes"));
            QPushButton *finish = wizard->findChild<QPushButton *>(QStringLiteral("finishButton"));
            ASSERT_NE(finish, nullptr);
            EXPECT_EQ(finish->text(), QStringLiteral("Commit"));
            EXPECT_FALSE(finish->isEnabled()) << "nothing to keep yet";
            QListView *scenes = wizard->sceneView();
            // The row is looked up again in each condition, so an index from before a change in
            // the list is never used.
            ASSERT_TRUE(Hand::within([&] { return rowWithId(scenes, bar).isValid(); }));
            clickRow(scenes, rowWithId(scenes, bar));
            ASSERT_TRUE(Hand::within([&] { return scenes->selectionModel()->isSelected(rowWithId(scenes, bar)); }));
            TagsView *tags = wizard->tagsView();
            // Bar has no tags yet, so Lively is unchecked, and the one click that follows is
            // enough to give it.
            const QModelIndex chip = wizard->engine()->models()->tagIndex(lively);
            ASSERT_TRUE(chip.isValid());
            EXPECT_EQ(Qt::CheckState(chip.data(SceneTaggingDelegate::CheckStateRole).toInt()), Qt::Unchecked);
            Hand::click(tags->viewport(), tags->visualRect(chip).center());
            ASSERT_TRUE(Hand::within([&] { return hasTag(bar, lively); })) << "the click gave Bar the tag";
            // The command must reach the chosen scene only: Stage shares Bar's space and Door lies
            // in the other one, so both ways of going too far are covered.
            EXPECT_FALSE(hasTag(stage, lively));
            EXPECT_FALSE(hasTag(door, lively));
            // The index is asked from the model again instead of using chip, because the click has
            // changed the data in between.
            EXPECT_EQ(Qt::CheckState(wizard->engine()->models()->tagIndex(lively).data(SceneTaggingDelegate::CheckStateRole).toInt()),
                      Qt::Checked);
            EXPECT_TRUE(finish->isEnabled());
            Hand::shot(shotOf("06_scene_tagging_lively"));
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the card showed the wizard and Commit ended it";
    // The ASSERT protects the Ctrl+Z below: without a step of its own on the stack there would be
    // nothing to undo.
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    // The page's scope carries no undo text of its own.
    EXPECT_TRUE(hasTag(bar, lively));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return stack()->index() == stepsBefore; })) << "Ctrl+Z undid one step";
    EXPECT_FALSE(hasTag(bar, lively));
}

// The calendar page in the program: its actions and header in week mode,
// the arrows, Ctrl+= and a day picked on the small calendar moving the
// views; the door's event dragged from Tuesday to Thursday; the Delete key
// on an occurrence of a series the Day tag's rules made, where only "Delete
// this event only" is offered; month mode; Finish and Ctrl+Z.
TEST_F(ScheduleAndTaggingUnderX, TheCalendarMovesThenABlockIsDraggedAndAGeneratedOccurrenceDeleted)
{
    if (!inChild())
        return;
    buildVenue();
    const QDate today = QDate::currentDate();
    // Qt numbers Monday 1 and Sunday 7, so this goes back to the Monday of the week: on a Thursday
    // 1 - 4 = -3 days, on a Sunday 1 - 7 = -6, on a Monday none.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const ObjectId doorEvent = scheduleOnce(door, monday.addDays(1), QTime(14, 0), 3600);
    // The series starts two weeks before this Monday, so Wednesday and Thursday of the current
    // week are ordinary occurrences and not its first date.
    const ObjectId generated = addGeneratedDays(monday.addDays(-14));
    ASSERT_TRUE(event(generated)->isGeneratedFromTagRules(db));
    // Drops any earlier steps after both events have been added, so the step counted at the end
    // can only be the wizard's.
    stack()->clear();
    const int stepsBefore = stack()->count();
    CardButton *opener = controlCard(ControlContextWidget::ScheduleCard);
    ASSERT_NE(opener, nullptr);
    const bool ended = through<ScheduleHelper>(
        [&] { Hand::click(opener); },
        [&](ScheduleHelper *wizard) {
            CalendarPage *calendar = wizard->calendarPage();
            LumekScheduleColumnView *week = calendar->weekView();
            ASSERT_TRUE(Hand::within([&] { return week->isVisible(); }));
            // Both series show once their sets and spaces are ticked.
            calendar->setTagSetVisible(daySet, true);
            calendar->setSpaceVisible(foyer, true);
            Hand::settle();
            // Works out the Monday of the date given and waits until the view starts on it. Any
            // day of a week will do as the argument, and the step's name goes into the message, as
            // several moves use the same check.
            const auto expectWeekOf = [&](const QDate &date, const char *step) {
                const QDate first = date.addDays(1 - date.dayOfWeek());
                EXPECT_TRUE(Hand::within([&] { return week->firstDate() == first; }))
                    << step << ": the week of " << week->firstDate().toString().toStdString();
            };
            expectWeekOf(today, "opens on today");
            EXPECT_EQ(calendar->addAction()->text(), QStringLiteral("Add..."));
            EXPECT_TRUE(calendar->addAction()->isEnabled());
            EXPECT_EQ(calendar->editAction()->text(), QStringLiteral("Edit..."));
            EXPECT_FALSE(calendar->editAction()->isEnabled()) << "nothing selected";
            EXPECT_EQ(calendar->deleteAction()->text(), QStringLiteral("Delete"));
            EXPECT_FALSE(calendar->deleteAction()->isEnabled());
            EXPECT_EQ(calendar->addAction()->objectName(), QStringLiteral("newEventAction"));
            EXPECT_NE(Hand::buttonFor(calendar->editAction(), calendar), nullptr);
            EXPECT_EQ(Hand::buttonFor(calendar->editChoicesAction(), calendar), nullptr);
            {
                const Scheduling::ViewHeaderPtr header = week->header(Qt::Horizontal);
                ASSERT_TRUE(header);
                // Checked before the loop because the loop reads seven sections by number.
                ASSERT_EQ(header->sections().size(), 7u);
                for (int day = 0; day < 7; ++day)
                    EXPECT_EQ(header->sections()[size_t(day)].labels.at(0).text.text(),
                              QString::number(week->firstDate().addDays(day).day()))
                        << "the day of the month over its weekday";
            }
            Hand::shot(shotOf("07_calendar_week"));

            DateMoveActions *moves = calendar->dateMoveActions();
            Hand::click(Hand::buttonFor(moves->nextAction(), calendar));
            expectWeekOf(today.addDays(7), "Next");
            Hand::click(Hand::buttonFor(moves->previousAction(), calendar));
            // The view was one week ahead, so two clicks leave it one week behind today: 7 - 14 =
            // -7 days. Only the end point is checked, not the stop at today.
            Hand::click(Hand::buttonFor(moves->previousAction(), calendar));
            expectWeekOf(today.addDays(-7), "Previous twice");
            Hand::click(Hand::buttonFor(moves->todayAction(), calendar));
            expectWeekOf(today, "Today");

            // Ctrl+= from the smallest zoom, where zooming out cannot go.
            const double zoom = calendar->zoomController()->zoom();
            EXPECT_FALSE(calendar->zoomController()->zoomOutAction()->isEnabled());
            Hand::click(week->viewport(), QPoint(4, week->viewport()->height() - 4));
            Hand::keys(week, {QStringLiteral("ctrl+equal")});
            // Only asks for a larger zoom than before, not for a certain step; the view started at
            // the smallest, so there was room to grow.
            EXPECT_TRUE(Hand::within([&] { return calendar->zoomController()->zoom() > zoom; })) << "Ctrl+= zooms in";

            // A day three weeks on, from the small calendar.
            Scheduling::CalendarWidget *small = calendar->calendar();
            const QDate later = today.addDays(21);
            // 21 days cross at most one end of a month, since no month has fewer than 28, so one
            // click is enough: from the 15th of January they lead to the 5th of February.
            if (later.month() != today.month())
                Hand::click(Hand::buttonFor(small->navigationBar()->nextAction(), small));
            pickDay(small, later);
            expectWeekOf(later, "a day of the small calendar");
            EXPECT_EQ(small->selection().selectedDate(), later);
            {
                // Another day picked: today keeps only its ring.
                const QImage grab = small->pageView()->grab().toImage();
                const QPalette palette = small->palette();
                const QRect picked = calendarCellRect(small, later), ringed = calendarCellRect(small, today);
                ASSERT_TRUE(picked.isValid());
                // The fill is compared with the highlight of the calendar's own palette, so the
                // check holds in whatever colours the style uses.
                EXPECT_TRUE(near(calendarCellFill(grab, picked), palette.color(QPalette::Highlight)));
                // Today need not be on the page any more once the small calendar has gone on to
                // another month; its rectangle is then invalid and there is no ring to look for.
                if (ringed.isValid()) {
                    EXPECT_TRUE(hasRing(grab, ringed, palette.color(QPalette::Highlight)));
                    // The base colour shows that today has lost the fill of a selected day, while
                    // the ring checked just before stays.
                    EXPECT_TRUE(near(calendarCellFill(grab, ringed), palette.color(QPalette::Base)))
                        << calendarCellFill(grab, ringed).name().toStdString();
                }
            }
            Hand::click(Hand::buttonFor(moves->todayAction(), calendar));
            expectWeekOf(today, "Today again");
            EXPECT_TRUE(Hand::within([&] { return small->selection().selectedDate() == today; }));
            Hand::shot(shotOf("08_small_calendar_today"));
            {
                // The cells as the renderer sizes them; today, selected,
                // ringed and filled with the palette's highlight.
                EXPECT_EQ(small->page().cellSize(), calendarCellSize());
                const QRect cell = calendarCellRect(small, today);
                ASSERT_TRUE(cell.isValid());
                // A cell may be larger than the renderer asks for, as the page shares out its
                // space, but not smaller.
                EXPECT_GE(cell.width(), calendarCellSize().width());
                EXPECT_GE(cell.height(), calendarCellSize().height());
                const QImage grab = small->pageView()->grab().toImage();
                grab.save(shotOf("08b_small_calendar_grab"));
                const QColor highlight = small->palette().color(QPalette::Highlight);
                EXPECT_TRUE(hasRing(grab, cell, highlight));
                EXPECT_TRUE(near(calendarCellFill(grab, cell), highlight))
                    << calendarCellFill(grab, cell).name().toStdString();
            }

            // The door's hour dragged from Tuesday to Thursday.
            const Scheduling::Views::Item *block = nullptr;
            ASSERT_TRUE(Hand::within([&] { return (block = blockOf(week, doorEvent, monday.addDays(1))) != nullptr; }));
            scrollToMinutes(week, 840, 900);
            // Looked up again after scrolling, so the point is taken from the item the view holds
            // now and not from the one found before.
            block = blockOf(week, doorEvent, monday.addDays(1));
            const QPoint from = pointOn(week, block);
            ASSERT_GE(from.x(), 0);
            // The difference between two columns at the same time of day is a purely sideways
            // step, two days to the right. Added to the point that was grabbed, it keeps the
            // height, which is why the start is still expected to be 14:00.
            const QPoint to = from + (pixel(week, 3, 0) - pixel(week, 1, 0));
            Hand::drag(week->viewport(), from, to, 0.4);
            ASSERT_TRUE(Hand::within([&] { return event(doorEvent)->extent.startDate == monday.addDays(3); }))
                << "the block moved to Thursday: " << event(doorEvent)->extent.startDate.toString().toStdString();
            EXPECT_EQ(event(doorEvent)->extent.startTime, QTime(14, 0));

            // Delete on the Day series' Wednesday occurrence.
            const QDate wednesday = monday.addDays(2);
            // 420 to 480 minutes is 07:00 to 08:00, the hour of the Day series.
            scrollToMinutes(week, 420, 480);
            ASSERT_TRUE(Hand::within([&] { return (block = blockOf(week, generated, wednesday)) != nullptr; }));
            const QPoint on = pointOn(week, block);
            ASSERT_GE(on.x(), 0);
            Hand::click(week->viewport(), on);
            ASSERT_TRUE(Hand::within([&] { return calendar->selectedEvents().test(generated); }));
            Hand::shot(shotOf("09_calendar_generated_selected"));
            Hand::keys(week, {QStringLiteral("Delete")});
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->deletePage(); }));
            DeleteRecurringEventPage *deletion = wizard->deletePage();
            const auto option = [&](DeleteRecurringEventPage::Option o) {
                return deletion->findItem(QVariant::fromValue(o));
            };
            // The tag's rules own the series, so removing all of it or its future is not on offer;
            // what is left is to take out one date. The drawn event of the first test, which no
            // rule made, is not under this limit.
            EXPECT_FALSE(option(DeleteRecurringEventPage::DeleteAll)->isEnabled());
            EXPECT_FALSE(option(DeleteRecurringEventPage::DeleteThisAndFuture)->isEnabled());
            EXPECT_TRUE(option(DeleteRecurringEventPage::DeleteThis)->isEnabled());
            Hand::shot(shotOf("10_delete_page_generated"));
            card(deletion, QVariant::fromValue(DeleteRecurringEventPage::DeleteThis));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));
            EXPECT_TRUE(event(generated)->isExcluded(wednesday));
            // The day after is checked because the exception must stop at one date; the same
            // Thursday occurrence is also needed for the drag that follows.
            EXPECT_FALSE(event(generated)->isExcluded(wednesday.addDays(1)));

            // Thursday's occurrence dragged onto the excluded Wednesday: the
            // move is refused by a question, answered "Cancel".
            {
                ASSERT_TRUE(Hand::within([&] { return (block = blockOf(week, generated, wednesday.addDays(1))) != nullptr; }));
                const QPoint thursday = pointOn(week, block);
                ASSERT_GE(thursday.x(), 0);
                // These are filled in from the callback and therefore declared before it, so they
                // outlive the object that holds the references.
                QString title, text;
                std::map<QString, int> buttons;
                bool seen = false;
                RealXDrag::ClickWhenShown answer([&]() -> std::optional<QPoint> {
                    LumekMessageOverlayDialog *overlay = ShellTest::shownOverlay(wizard);
                    if (!overlay)
                        return std::nullopt;
                    // On the first sight of the question the texts and buttons are noted and a
                    // picture is taken, and nothing is clicked. Only a later call returns the
                    // point of "Cancel", by which time everything to be checked has been copied
                    // and the dialog may go.
                    if (!seen) {
                        seen = true;
                        title = overlay->header()->title();
                        text = overlay->header()->subtitle();
                        for (QAbstractButton *b : overlay->buttonBox()->buttons())
                            buttons[b->text()] = int(overlay->buttonBox()->buttonRole(b));
                        Hand::shot(shotOf("12_refusal_question"));
                        return std::nullopt;
                    }
                    for (QAbstractButton *b : overlay->buttonBox()->buttons())
                        if (b->text() == QStringLiteral("Cancel") && b->isVisible())
                            return b->mapToGlobal(b->rect().center());
                    return std::nullopt;
                });
                const std::set<ObjectId> events = eventIds();
                // One column to the left, from Thursday to Wednesday at the same height, so the
                // only thing wrong with the drop is the excluded date.
                Hand::drag(week->viewport(), thursday, thursday - (pixel(week, 1, 0) - pixel(week, 0, 0)), 0.4);
                // Both conditions are needed: the click on "Cancel" can be sent a moment before
                // the overlay has gone, and the drop is over only then.
                ASSERT_TRUE(Hand::within([&] { return answer.clicked() && !ShellTest::shownOverlay(wizard); }))
                    << "the drop onto an exception date asks";
                EXPECT_EQ(title, QStringLiteral("You cannot modify an event instance to begin on an exception date"));
                EXPECT_EQ(text, QStringLiteral("%1 is marked as an exception for this event. Please edit the recurrence "
                                               "exceptions for this event series and then try again.")
                                    .arg(QLocale().toString(wednesday, QLocale::ShortFormat)));
                // The overlay's reject (3) and accept (2) buttons.
                const std::map<QString, int> offered{{QStringLiteral("Cancel"), QDialogButtonBox::RejectRole},
                                                     {QStringLiteral("Edit event recurrence"), QDialogButtonBox::AcceptRole}};
                EXPECT_EQ(buttons, offered);
                EXPECT_EQ(wizard->currentPage(), calendar);
                // Changing one occurrence could leave a separate event behind. The same set of ids
                // as before the drag shows that none was made.
                EXPECT_EQ(eventIds(), events);
                EXPECT_FALSE(event(generated)->isExcluded(wednesday.addDays(1))) << "Thursday's occurrence stays";
                EXPECT_EQ(event(generated)->extent.startTime, QTime(7, 0));
            }

            // Month mode: zoom has nothing to do there.
            LumekSegmentedControl *modes = calendar->viewModeControl();
            // The control has three equal parts. On a width of 300 the first click lands at 250,
            // in the last part, for months, and the later one at 150, in the middle part, for
            // weeks.
            Hand::click(modes, QPoint(modes->width() * 5 / 6, modes->height() / 2));
            ASSERT_TRUE(Hand::within([&] { return calendar->monthView()->isVisible(); })) << "month mode";
            EXPECT_FALSE(calendar->zoomController()->zoomInAction()->isEnabled());
            EXPECT_FALSE(calendar->zoomController()->zoomOutAction()->isEnabled());
            Hand::shot(shotOf("11_calendar_month"));
            Hand::click(modes, QPoint(modes->width() / 2, modes->height() / 2));
            ASSERT_TRUE(Hand::within([&] { return week->isVisible(); })) << "back to week mode";
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    // Two events were changed, one moved and one given an exception, and both changes share the
    // one step. The undo below is therefore checked on each of them.
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_EQ(stack()->text(stepsBefore), QStringLiteral("Configure schedule"));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return stack()->index() == stepsBefore; }));
    EXPECT_EQ(event(doorEvent)->extent.startDate, monday.addDays(1)) << "the door's event back on Tuesday";
    EXPECT_FALSE(event(generated)->isExcluded(monday.addDays(2)));
}

// The summaries: a new event's by a double click on its block, one
// occurrence's from the edit choices of its selected block, and a season
// event's, whose blocks take no press, opened as the calendar's edit opens
// it. The new event comes from "Add..." in a
// project whose only custom set schedules nothing, so the object page offers
// scenes alone.
TEST_F(ScheduleAndTaggingUnderX, TheSummariesOfASeasonANewEventAndAnOccurrenceAsShown)
{
    if (!inChild())
        return;
    buildVenue();
    {
        // Turns scheduling off for Mood after buildVenue() has made it schedulable. The season set
        // is still there but does not make the "Tag" choice available either, as the object page
        // shows further on.
        Archive::EditTransaction edit(db);
        Archive::editObject<CustomTagSet>(mood, db)->allowScheduleEdits = false;
        edit.commit();
    }
    QCoreApplication::processEvents();
    stack()->clear();
    // Taken from the locale in use, so the expected dates are written as the summary writes them
    // wherever the test runs.
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    const int stepsBefore = stack()->count();
    CardButton *opener = controlCard(ControlContextWidget::ScheduleCard);
    ASSERT_NE(opener, nullptr);
    ObjectId added = Archive::INVALID_OBJECT;
    const bool ended = through<ScheduleHelper>(
        [&] { Hand::click(opener); },
        [&](ScheduleHelper *wizard) {
            CalendarPage *calendar = wizard->calendarPage();
            LumekScheduleColumnView *week = calendar->weekView();
            ASSERT_TRUE(Hand::within([&] { return week->isVisible(); }));
            EventSummaryPage *summary = wizard->summaryPage();
            const std::vector<QString> labels{QStringLiteral("Task"), QStringLiteral("Start"),
                                              QStringLiteral("End"), QStringLiteral("Recurrence")};
            const auto labelsOf = [](const std::vector<SummaryRow> &rows) {
                std::vector<QString> shown;
                for (const SummaryRow &row : rows)
                    shown.push_back(row.label);
                return shown;
            };

            // The season shown this week: the whole event, its dates without
            // a year, its task the rules' own.
            calendar->setTagSetVisible(season, true);
            Hand::settle();
            QPoint seasonAt(-1, -1);
            // Looks through the events until one made by the rules, for a tag of the season set,
            // has a visible block. The rule check comes first because targetId is looked up as a
            // tag after it. seasonAt is assigned on the way, so it is a valid point only when the
            // lambda returned true.
            ASSERT_TRUE(Hand::within([&] {
                for (auto it = Archive::objects<Lumek::SchedulingEvent>(db); it.next();)
                    if (it.current()->isGeneratedFromTagRules(db) &&
                        UsageTracker::tagSetOfTag(it.current()->targetId, db) == season &&
                        (seasonAt = anyBlockOf(week, it.current()->objectId())).x() >= 0)
                        return true;
                return false;
            })) << "a season shows on this week";
            // The same point is tested once more to get at the block itself, whose state carries
            // the event's id.
            const Scheduling::Views::Item *seasonBlock = week->selectionHandler().hitTest(seasonAt);
            ASSERT_NE(seasonBlock, nullptr);
            const ObjectId seasonEvent = seasonBlock->state.eventId;
            const ObjectId seasonTag = event(seasonEvent)->targetId;
            // Its set has no default tag, so its blocks are drawn disabled
            // and take no press: the summary opens as the calendar's edit
            // would open it.
            EXPECT_FALSE(seasonBlock->state.enabled);
            wizard->editEvent(seasonEvent);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == summary; }));
            EXPECT_EQ(summary->header()->title(), QStringLiteral("Event summary"));
            std::vector<SummaryRow> rows = summaryRows(summary);
            ASSERT_EQ(rows.size(), 4u);
            EXPECT_EQ(labelsOf(rows), labels);
            // The order is Task, Start, End, Recurrence. The rows for the times and the repeat can
            // still be opened, so an event made by the rules is not read-only as a whole.
            EXPECT_EQ(enabledRows(rows), (std::vector<bool>{false, true, true, true}))
                << "the rules own the task";
            EXPECT_EQ(rows[0].value, QStringLiteral("Activate %1 in %2")
                                         .arg(DisplayNames::tagName(qint32(seasonTag)),
                                              DisplayNames::tagSetName(qint32(season))));
            const Scheduling::Extent &seasonExtent = event(seasonEvent)->extent;
            const QString dayAndMonth = EventSummaryModel::withoutYear(shortDate);
            // Makes sure that a year was really cut from the format; if both were the same, the
            // check for the shortened date would prove nothing about leaving it out.
            EXPECT_NE(dayAndMonth, shortDate);
            EXPECT_TRUE(rows[1].value.contains(QLocale().toString(seasonExtent.startDate, dayAndMonth)))
                << rows[1].value.toStdString();
            EXPECT_FALSE(rows[1].value.contains(QString::number(seasonExtent.startDate.year())))
                << rows[1].value.toStdString();
            EXPECT_TRUE(rows[2].value.contains(QLocale().toString(seasonExtent.endDate, dayAndMonth)))
                << rows[2].value.toStdString();
            Hand::shot(shotOf("13_summary_season_event"));
            // Here the button closes the summary and leads back to the calendar; the wizard itself
            // stays open until the press at the end of the steps.
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));
            calendar->setTagSetVisible(season, false);

            // "Add...": nothing schedulable, so "Tag" is off and "Scene"
            // is chosen already.
            Hand::click(Hand::buttonFor(calendar->addAction(), calendar));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->objectPage(); }));
            // The event is made as soon as "Add..." opens the page, before a scene has been
            // chosen, so its id can be followed through all the pages.
            added = wizard->eventId();
            ASSERT_TRUE(event(added));
            SelectEventObjectPage *object = wizard->objectPage();
            EXPECT_EQ(object->tagItem()->text(), QStringLiteral("Tag"));
            EXPECT_EQ(object->sceneItem()->text(), QStringLiteral("Scene"));
            EXPECT_FALSE(object->tagItem()->isEnabled());
            EXPECT_EQ(object->tagItem()->data(258).toString(), QStringLiteral("No schedulable tags"));
            // Polled, since the page makes this choice by itself after it has opened and the test
            // clicks nothing.
            EXPECT_TRUE(Hand::within(
                [&] { return object->kindView()->currentIndex() == object->sceneItem()->index(); }));
            EXPECT_TRUE(Hand::within([&] {
                return object->containerPrompt()->text() == QStringLiteral("Select a space");
            })) << object->containerPrompt()->text().toStdString();
            // The kind alone does not complete the page. A space only brings up the scenes; the
            // click on Bar is what makes isComplete() true and the next page reachable.
            EXPECT_FALSE(object->isComplete());
            Hand::shot(shotOf("14_object_page_nothing_schedulable"));
            clickRow(object->spaceView(), rowWithId(object->spaceView(), hall));
            ASSERT_TRUE(Hand::within([&] { return rowWithId(object->sceneView(), bar).isValid(); }));
            clickRow(object->sceneView(), rowWithId(object->sceneView(), bar));
            EXPECT_TRUE(object->isComplete());
            Hand::press(wizard, "nextButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == wizard->timePage(); }));
            QComboBox *repeat = wizard->timePage()->recurrenceEditor()->recurrenceEdit()->typeEdit();
            // The editor column scrolls, and the repeat box may lie below its visible part; the
            // pointer can only reach it once it has been brought into view.
            wizard->timePage()->editorColumn()->ensureWidgetVisible(repeat, 20);
            Hand::settle();
            // The row is found by the stored type and not by its text or position, so a change in
            // the order of the list does no harm.
            Hand::chooseRow(repeat, repeat->findData(int(Scheduling::RecurrenceType::Weekly)));
            ASSERT_TRUE(Hand::within(
                [&] { return event(added)->getRecurrence().type == Scheduling::RecurrenceType::Weekly; }));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));
            const QDate first = event(added)->extent.startDate;
            EXPECT_EQ(first, QDate::currentDate()) << "without a start, today";
            // Noon is 720 minutes, which is where the scrolling below looks for the block, from
            // 12:00 to 13:00.
            EXPECT_EQ(event(added)->extent.startTime, QTime(12, 0));

            // The whole series by a double click on its block: every row
            // opens a page.
            scrollToMinutes(week, 720, 780);
            const Scheduling::Views::Item *block = nullptr;
            ASSERT_TRUE(Hand::within([&] { return (block = blockOf(week, added, first)) != nullptr; }));
            const QPoint on = pointOn(week, block);
            ASSERT_GE(on.x(), 0);
            // The first block of the series is used and the whole event opens, not one date: all
            // four rows can be opened, unlike for a single occurrence further down.
            doubleClick(week->viewport(), on);
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == summary; }));
            EXPECT_EQ(wizard->mode(), ScheduleHelper::EditingEvent);
            rows = summaryRows(summary);
            ASSERT_EQ(rows.size(), 4u);
            EXPECT_EQ(labelsOf(rows), labels);
            // No rule owns this event and the series is open as a whole, so neither of the two
            // reasons for a locked row in this test applies.
            EXPECT_EQ(enabledRows(rows), (std::vector<bool>{true, true, true, true}));
            const QString barTask = QStringLiteral("Activate %1 in %2")
                                        .arg(DisplayNames::sceneName(qint32(bar)), DisplayNames::spaceName(qint32(hall)));
            EXPECT_EQ(rows[0].value, barTask);
            EXPECT_TRUE(rows[1].value.contains(QLocale().toString(first, shortDate))) << rows[1].value.toStdString();
            Hand::shot(shotOf("15_summary_new_event"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));

            // Next week's occurrence alone, from the edit choices of its
            // selected block: its own date, the series' task and repeat not
            // its to change.
            Hand::click(Hand::buttonFor(calendar->dateMoveActions()->nextAction(), calendar));
            // The event repeats weekly from today, so its second date lies on the page that the
            // click has just brought up.
            const QDate next = first.addDays(7);
            ASSERT_TRUE(Hand::within([&] { return (block = blockOf(week, added, next)) != nullptr; }));
            scrollToMinutes(week, 720, 780);
            // The scroll has moved the view since the block was found, so it is taken anew before
            // a point on it is worked out.
            block = blockOf(week, added, next);
            const QPoint onNext = pointOn(week, block);
            ASSERT_GE(onNext.x(), 0);
            Hand::click(week->viewport(), onNext);
            ASSERT_TRUE(Hand::within([&] { return calendar->selectedEvents().test(added); }));
            EXPECT_FALSE(calendar->editChoices()->isVisible()) << "the choices wait for their button";
            chooseFromPopover(calendar, calendar->editChoicesAction(), calendar->editChoices(),
                              QStringLiteral("Edit this event only"));
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == summary; }));
            rows = summaryRows(summary);
            ASSERT_EQ(rows.size(), 4u);
            // Task and Recurrence belong to the series and are locked for a single date; Start and
            // End remain open because one occurrence may move by itself.
            EXPECT_EQ(enabledRows(rows), (std::vector<bool>{false, true, true, false}));
            EXPECT_EQ(rows[0].value, barTask);
            EXPECT_TRUE(rows[1].value.contains(QLocale().toString(next, shortDate))) << rows[1].value.toStdString();
            Hand::shot(shotOf("16_summary_occurrence"));
            Hand::press(wizard, "finishButton");
            ASSERT_TRUE(Hand::within([&] { return wizard->currentPage() == calendar; }));
            // The second press in a row: the one before ended the summary, this one ends the
            // wizard from the calendar page.
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended);
    ASSERT_EQ(stack()->count(), stepsBefore + 1);
    EXPECT_TRUE(event(added));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return stack()->index() == stepsBefore; }));
    // Until the undo the lookup gave a handle; now it gives none, so the event itself has been
    // removed and not merely hidden.
    EXPECT_FALSE(event(added)) << "the added event went with the step";
}

// Three scenes chosen in the browser by click and Ctrl+click, then "Tag
// Scenes...": the page starts on all spaces with the three chosen. Stage
// had Calm and the door Winter, so both read partial; Lively clicked reads
// checked; the pointer over Winter outlines the door alone in the Positive
// colour. Calm clicked gives it to all three; Finish is one step, Ctrl+Z
// gives back the tags as they were.
TEST_F(ScheduleAndTaggingUnderX, ThreeScenesChosenInTheBrowserTaggedOnOnePage)
{
    if (!inChild())
        return;
    buildVenue();
    ObjectId winter = Archive::INVALID_OBJECT;
    // Stops at the first match, since the loop also tests winter. The object is looked up before
    // its set and name are asked for, which skips unused ids, and the set has to be the season, so
    // a tag of the same name elsewhere would not do.
    for (quint32 id = 0; id < 200 && winter == Archive::INVALID_OBJECT; ++id)
        if (Archive::findObject<Tag>(id, db) && UsageTracker::tagSetOfTag(id, db) == season &&
            DisplayNames::tagName(qint32(id)) == QStringLiteral("Winter"))
            winter = id;
    ASSERT_NE(winter, Archive::INVALID_OBJECT);
    // Pushes the command that the wizard's clicks are measured against. Neither scene has the tag
    // yet, so toggling gives it: Calm to Stage and Winter to Door.
    const auto toggle = [&](ObjectId scene, ObjectId tag) {
        bitvector scenes(1024);
        scenes.setBit(scene, true);
        ASSERT_TRUE(
            engine()->undoManager()->push(std::make_unique<ToggleSceneTagCommand>(scenes, qint32(tag))));
    };
    toggle(stage, calm);
    toggle(door, winter);
    QCoreApplication::processEvents();
    // The two preparing steps are dropped, so that undo in the program ends at these tags and does
    // not take them away as well.
    stack()->clear();
    using Tags = std::map<ObjectId, std::set<ObjectId>>;
    // Records only the three tags that matter here. A scene with none of them gets no entry, so
    // Bar is missing from the first map and not there with an empty set.
    const auto tagsNow = [&] {
        Tags now;
        for (ObjectId scene : {stage, bar, door})
            for (ObjectId tag : {calm, lively, winter})
                if (hasTag(scene, tag))
                    now[scene].insert(tag);
        return now;
    };
    const Tags before = tagsNow();
    ASSERT_EQ(before, (Tags{{stage, {calm}}, {door, {winter}}}));

    // The three scenes' cards in the browser.
    QAction *browserShown = engine()->preferences()->action(LumekPreferences::BrowserVisible);
    // The action is a switch: clicking it while the browser is already shown would hide it.
    if (!browserShown->isChecked())
        Hand::click(Hand::buttonFor(browserShown, gui()));
    Browser *browser = gui()->browser();
    ASSERT_TRUE(Hand::within([&] { return browser->isVisible(); })) << "the browser shows";
    Hand::click(Hand::buttonFor(browser->pageAction(Browser::ScenesPage), browser));
    BrowserItemView *cards = browser->list(Browser::SceneList);
    ASSERT_TRUE(Hand::within([&] { return cards->isVisible() && rowWithId(cards, door).isValid(); }));
    // A plain click starts a new selection with Stage; the clicks with Ctrl add Bar and Door to
    // it.
    clickRow(cards, rowWithId(cards, stage));
    for (ObjectId scene : {bar, door}) {
        const QModelIndex card = rowWithId(cards, scene);
        // visualRect() gives a position relative to the visible part, so a card out of sight would
        // be clicked outside the list. The view is scrolled and left to settle before the position
        // is read.
        cards->scrollTo(card);
        Hand::settle();
        ctrlClick(cards->viewport(), cards->visualRect(card).center());
    }
    const auto selectedScenes = [&] {
        std::set<ObjectId> ids;
        const bitvector &bits = engine()->selectionManager()->selection(Scene::ARRAY_ID);
        for (size_t bit = bits.find_first(); bit != bitvector::npos; bit = bits.find_next(bit))
            ids.insert(ObjectId(bit));
        return ids;
    };
    // Compares the selection of the project and not that of the list, because the wizard takes its
    // scenes from there.
    ASSERT_TRUE(Hand::within([&] {
        return selectedScenes() == std::set<ObjectId>{stage, bar, door};
    })) << "the three scenes are selected";

    const int stepsBefore = stack()->count();
    CardButton *opener = controlCard(ControlContextWidget::TagScenesCard);
    ASSERT_NE(opener, nullptr);
    const bool ended = through<SceneTaggingHelper>(
        [&] { Hand::click(opener); },
        [&](SceneTaggingHelper *wizard) {
            SceneTaggingModels *models = wizard->engine()->models();
            const auto checkOf = [&](ObjectId tag) {
                return Qt::CheckState(
                    models->tagIndex(tag).data(SceneTaggingDelegate::CheckStateRole).toInt());
            };
            QListView *scenes = wizard->sceneView();
            TagsView *tags = wizard->tagsView();
            EXPECT_EQ(models->spaceId(), Archive::INVALID_OBJECT) << "two spaces' scenes: all spaces";
            // The rows chosen in the wizard's own list are checked separately: the selection has
            // to have been carried over from the project to this view.
            ASSERT_TRUE(Hand::within([&] {
                for (ObjectId scene : {stage, bar, door})
                    if (!scenes->selectionModel()->isSelected(rowWithId(scenes, scene)))
                        return false;
                return true;
            })) << "the browser's three scenes are chosen";
            for (ObjectId tag : {calm, lively, winter})
                ASSERT_TRUE(models->tagIndex(tag).isValid()) << tag;
            EXPECT_EQ(checkOf(calm), Qt::PartiallyChecked);
            EXPECT_EQ(checkOf(winter), Qt::PartiallyChecked);
            EXPECT_EQ(checkOf(lively), Qt::Unchecked);

            Hand::click(tags->viewport(), tags->visualRect(models->tagIndex(lively)).center());
            // None of the three had Lively, so one click gives it to all of them; the two partial
            // tags are left as they were, which is checked again later.
            ASSERT_TRUE(Hand::within([&] {
                return hasTag(stage, lively) && hasTag(bar, lively) && hasTag(door, lively);
            })) << "Lively went to all three";
            EXPECT_EQ(checkOf(lively), Qt::Checked);

            // The pointer rests on Winter.
            const QRect winterChip = tags->visualRect(models->tagIndex(winter));
            const QPoint over = tags->viewport()->mapToGlobal(winterChip.center());
            // Only a move, without a press, so hovering is tested without toggling Winter. The
            // pointer was still on Lively from the click before.
            Hand::run({QStringLiteral("mousemove"), QString::number(over.x()), QString::number(over.y()),
                       QStringLiteral("sleep"), QStringLiteral("0.3")});
            ASSERT_TRUE(
                Hand::within([&] { return wizard->engine()->displayCache()->hoveredTag() == winter; }));
            std::set<ObjectId> related;
            // Read from the model first, and afterwards from the screen. If only the second check
            // fails, the relation is right and the drawing is at fault.
            for (ObjectId scene : {stage, bar, door})
                if (rowWithId(scenes, scene).data(SceneTaggingDelegate::HoverRelationRole).toBool())
                    related.insert(scene);
            EXPECT_EQ(related, std::set<ObjectId>{door}) << "only the door has Winter";
            EXPECT_EQ(checkOf(calm), Qt::PartiallyChecked);
            EXPECT_EQ(checkOf(lively), Qt::Checked);
            Hand::shot(shotOf("17_scene_tagging_three_scenes"));

            // What the screen shows: the Positive outline on the door's
            // card and the Winter chip only; Lively filled with the
            // highlight, Calm framed by it and filled faintly.
            const QImage screen = screenImage();
            const QColor positive = positiveColour(tags);
            const QColor highlight = tags->palette().color(QPalette::Highlight);
            // A one-pixel outline is smoothed into the pixels beside it.
            constexpr int outlineDistance = 60;
            // The limits leave a wide gap, over 40 pixels for an outline and under 5 for none, so
            // a few smoothed pixels of a similar colour do not tip the result either way.
            for (ObjectId scene : {stage, bar, door}) {
                const int outline = pixelsNear(screen, scenes->viewport(),
                                               scenes->visualRect(rowWithId(scenes, scene)), positive, outlineDistance);
                if (scene == door)
                    EXPECT_GT(outline, 40) << "the door's card is outlined";
                else
                    EXPECT_LT(outline, 5) << "scene " << scene << " has no Winter";
            }
            const auto chipRect = [&](ObjectId tag) { return tags->visualRect(models->tagIndex(tag)); };
            EXPECT_GT(pixelsNear(screen, tags->viewport(), chipRect(winter), positive, outlineDistance), 40)
                << "the hovered chip";
            for (ObjectId tag : {calm, lively})
                EXPECT_LT(pixelsNear(screen, tags->viewport(), chipRect(tag), positive, outlineDistance), 5) << tag;
            const QRect livelyChip = chipRect(lively), calmChip = chipRect(calm);
            // A third of the chip's area is enough, as the text and the corners have other
            // colours: a chip of 90 by 30 has 2700 pixels and needs more than 900 in the
            // highlight.
            EXPECT_GT(pixelsNear(screen, tags->viewport(), livelyChip, highlight),
                      livelyChip.width() * livelyChip.height() / 3)
                << "Lively is filled with the highlight";
            // The faint fill: the highlight at alpha 100 over what lies
            // outside the chip's frame.
            const QPoint outside = tags->viewport()->mapToGlobal(calmChip.topLeft());
            const QColor ground = screen.pixelColor(outside);
            // Mixes one channel by the weights 100 and 155, which add up to 255. A highlight of
            // 255 over 0 gives 100, 0 over 255 gives 155, and two equal values stay as they are.
            const auto blend = [&](int over, int under) { return (over * 100 + under * 155) / 255; };
            const QColor faint(blend(highlight.red(), ground.red()), blend(highlight.green(), ground.green()),
                               blend(highlight.blue(), ground.blue()));
            // The mixed colour is worked out from the highlight and the ground seen on the screen,
            // so the check for a partial tag does not need a fixed colour.
            EXPECT_GT(pixelsNear(screen, tags->viewport(), calmChip, faint),
                      calmChip.width() * calmChip.height() / 3)
                << "Calm is filled faintly: " << faint.name().toStdString() << " over "
                << ground.name().toStdString();
            EXPECT_GT(pixelsNear(screen, tags->viewport(), calmChip, highlight, outlineDistance), 20)
                << "and framed by the highlight";

            // Calm, partial, goes to all three.
            Hand::click(tags->viewport(), calmChip.center());
            // Stage had Calm already, so the click has to add it to Bar and Door. A toggle made
            // scene by scene would have taken it from Stage instead.
            ASSERT_TRUE(Hand::within([&] {
                return hasTag(stage, calm) && hasTag(bar, calm) && hasTag(door, calm);
            })) << "a partial tag clicked is given to every chosen scene";
            EXPECT_EQ(checkOf(calm), Qt::Checked);
            EXPECT_TRUE(hasTag(stage, calm)) << "Stage keeps it";
            Hand::press(wizard, "finishButton");
        });
    ASSERT_TRUE(ended) << "the card showed the wizard and Commit ended it";
    ASSERT_EQ(stack()->count(), stepsBefore + 1) << "both tags in one step";
    // Winter is still on Door alone: hovering it and tagging the others left it untouched.
    EXPECT_EQ(tagsNow(),
              (Tags{{stage, {calm, lively}}, {bar, {calm, lively}}, {door, {calm, lively, winter}}}));
    Hand::keys(gui(), {QStringLiteral("ctrl+z")});
    EXPECT_TRUE(Hand::within([&] { return stack()->index() == stepsBefore; })) << "Ctrl+Z undid one step";
    // One undo takes back both clicks, Lively and Calm, and still leaves Stage with Calm and Door
    // with Winter, which they had before the wizard opened.
    EXPECT_EQ(tagsNow(), before);
}
