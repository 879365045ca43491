// The schedule wizard's calendar page in a wizard of its own, on the project
// of the scheduled tags: where it opens, how its views move and zoom, what
// its actions offer and delete, its filter lists; and its date moves and
// column header alone.

#include "scheduled_tags_fixture.h"

#include "overlay_answer.h"
#include "schedule_views_support.h"

#include "orbisk/helpers/schedule/calendar_page.h"
#include "orbisk/helpers/schedule/date_move_actions.h"
#include "orbisk/helpers/schedule/event_choice_widgets.h"
#include "orbisk/helpers/schedule/event_filter_widget.h"
#include "orbisk/widgets/card_button.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/schedule/day_and_date_header_builder.h"
#include "orbisk/widgets/schedule/lumek_schedule_column_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_grid_view.h"
#include "orbisk/widgets/schedule/lumek_schedule_mouse_handling.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "lx_objects/schedule_view_state.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"

#include "scheduling/gui/calendar_widget.h"
#include "scheduling/gui/model_view_helper.h"

#include "tarnix_core/util/edit_hooks.h"
#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/popover_widget_action.h"

#include <QListView>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUndoStack>

namespace {

// The steps form a chain: each move starts from the date the one before it left, so a changed step
// shifts the expected dates after it.
TEST(DateMoveActions, MovesByTheModeAndSaysSo)
{
    DateMoveActions moves;
    EXPECT_EQ(moves.date(), QDate::currentDate());
    // No mode has been set yet, so this tooltip also pins Day as the starting mode.
    EXPECT_EQ(moves.nextAction()->toolTip().contains(QStringLiteral("Go to next day")), true);
    QSignalSpy dates(&moves, &DateMoveActions::dateSelected);
    moves.todayAction()->trigger();
    // Choosing today while today is already the date changes nothing, so no signal may go out.
    EXPECT_EQ(dates.count(), 0) << "today on today";

    moves.setMode(CalendarViewMode::Month);
    EXPECT_TRUE(moves.nextAction()->toolTip().contains(QStringLiteral("Go to next month")));
    EXPECT_TRUE(moves.previousAction()->toolTip().contains(QStringLiteral("Go to previous month")));
    // The last day of a long month tests the clamp: a month on from 31 January there is no 31
    // February, so the date lands on 28 February. The week back then gives the 21st and the day
    // forward the 22nd.
    moves.setDate(QDate(2026, 1, 31));
    moves.nextAction()->trigger();
    EXPECT_EQ(moves.date(), QDate(2026, 2, 28));
    moves.setMode(CalendarViewMode::Week);
    moves.previousAction()->trigger();
    EXPECT_EQ(moves.date(), QDate(2026, 2, 21));
    moves.setMode(CalendarViewMode::Day);
    moves.nextAction()->trigger();
    EXPECT_EQ(moves.date(), QDate(2026, 2, 22));
    // Four changes of date since the spy was attached: setDate and the three moves. Changing the
    // mode leaves the date alone and adds nothing to the count.
    EXPECT_EQ(dates.count(), 4);
    EXPECT_EQ(dates.last()[0].toDate(), QDate(2026, 2, 22));
    EXPECT_TRUE(moves.previousAction()->toolTip().contains(QStringLiteral("Go to previous day")));
    EXPECT_EQ(moves.todayAction()->text(), QStringLiteral("Today"));

    QWidget bar;
    for (int kind : {0, 1, 2, 3})
        moves.addActionTo(kind, &bar);
    // Four kinds are asked for, but the bar ends up with three actions. Their order here is today,
    // next, previous.
    EXPECT_EQ(bar.actions(), (QList<QAction *>{moves.todayAction(), moves.nextAction(), moves.previousAction()}));
}

// Checks the header's two label lines, its height, and the switch between long and short weekday
// names as the width crosses what the widest name needs.
TEST(DayAndDateHeader, DayNumbersOverWeekdaysThatShortenToFit)
{
    // The default locale is shared by the whole process. It is fixed so that the weekday names are
    // English here, and set back to C at the end for the tests that follow.
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    LumekScheduleColumnView view;
    auto mapper = std::make_unique<Scheduling::FullWeekDateMapper>();
    mapper->setDate(QDate(2022, 3, 7));
    // The view takes ownership of this mapper, unlike the one lent to the builder further down.
    view.setDateMapper(std::move(mapper));
    view.useDayAndDateHeader();
    // The cast checks that useDayAndDateHeader really installed this kind of builder; with another
    // kind the pointer is null and the test stops.
    auto *builder = dynamic_cast<DayAndDateHeaderBuilder *>(view.builder(Qt::Horizontal));
    ASSERT_NE(builder, nullptr);
    // This one header object is read through to the end of the test, so the builder has to refill
    // it in place when the width or the dates change. A replacement header would leave these
    // checks reading old labels.
    const Scheduling::ViewHeaderPtr header = view.header(Qt::Horizontal);
    ASSERT_TRUE(header);
    const auto texts = [&](size_t line) {
        QStringList out;
        for (const Scheduling::HeaderSection &section : header->sections())
            out << section.labels.at(line).text.text();
        return out;
    };
    EXPECT_EQ(texts(0), QStringList({"7", "8", "9", "10", "11", "12", "13"}));
    EXPECT_EQ(texts(1), QStringList({"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"}));
    // References into the first section, read before the resizing below changes the labels.
    const Scheduling::ViewLabel &day = header->sections()[0].labels[0];
    const Scheduling::ViewLabel &weekday = header->sections()[0].labels[1];
    EXPECT_EQ(day.style, 1);
    EXPECT_EQ(day.alignment, int(Qt::AlignLeft | Qt::AlignTop));
    EXPECT_EQ(weekday.style, 0);
    EXPECT_EQ(weekday.alignment, int(Qt::AlignLeft | Qt::AlignBottom));

    QFont large, small;
    large.setPointSizeF(15);
    small.setPointSizeF(9);
    // The ascent of the large font, three scaled gaps of 4, 2 and 2, and one line of the small
    // font, rounded up to whole pixels. The 15 and 9 point sizes have to match the fonts the
    // builder measures with, or the heights differ.
    const int height =
        int(std::ceil(QFontMetricsF(large).ascent() + dpiScaled(4) + dpiScaled(2) + dpiScaled(2) +
                      QFontMetricsF(small).lineSpacing()));
    EXPECT_EQ(header->size(), height);

    // "Wednesday" no longer fits a column: all seven shorten, and back.
    const double wednesday = QFontMetricsF(small).horizontalAdvance(QStringLiteral("Wednesday"));
    // The limit is tested closely. If "Wednesday" were 60 wide, a header of 420 gives each column
    // exactly 60 and still shortens the names, while 427 gives 61 and brings the long names back.
    // A column as wide as the text is therefore not enough.
    builder->resize(QSizeF(7 * wednesday, 100));
    EXPECT_EQ(builder->dayNameFormat(), QLocale::ShortFormat);
    EXPECT_EQ(texts(1), QStringList({"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
    builder->resize(QSizeF(7 * (wednesday + 1), 100));
    EXPECT_EQ(builder->dayNameFormat(), QLocale::LongFormat);
    EXPECT_EQ(texts(1).at(2), QStringLiteral("Wednesday"));
    // Narrow again before the dates change, so that the new week has a short format to keep.
    builder->resize(QSizeF(7 * (wednesday - 1), 100));
    auto next = std::make_unique<Scheduling::FullWeekDateMapper>();
    next->setDate(QDate(2022, 3, 14));
    // The mapper is lent as a bare pointer and stays owned by this test, so it has to live until
    // the last labels have been read.
    builder->setDateMapper(next.get());
    EXPECT_EQ(texts(0).first(), QStringLiteral("14"));
    EXPECT_EQ(texts(1).first(), QStringLiteral("Mon")) << "the next week keeps the short names";
    EXPECT_EQ(header->size(), height) << "the height follows the fonts alone";
    QLocale::setDefault(QLocale::c());
}

// Makes the event filter callable from the test, which can then pass it a tooltip event directly
// and look at the returned value.
class ChoicesUnderTest : public DeleteEventWidget
{
public:
    using DeleteEventWidget::eventFilter;
};

// The flag is switched on and off again on one widget, which shows that both the enabling and the
// tooltips are undone and not merely set once.
TEST(EventChoices, ATagGeneratedSeriesKeepsOnlyItsSingleOccurrences)
{
    ChoicesUnderTest choices;
    EXPECT_TRUE(choices.deleteAllAction()->isEnabled());
    choices.setGeneratedFromTagRules(true);
    EXPECT_FALSE(choices.deleteAllAction()->isEnabled());
    EXPECT_FALSE(choices.deleteFutureAction()->isEnabled());
    EXPECT_TRUE(choices.deleteThisAction()->isEnabled());
    const QString why = QStringLiteral("Cannot delete schedule generated from tag rules");
    EXPECT_EQ(choices.buttonOf(choices.deleteAllAction())->toolTip(), why);
    EXPECT_EQ(choices.buttonOf(choices.deleteFutureAction())->toolTip(), why);
    // Either text is accepted because a Qt button that takes its tooltip from an action without
    // one shows the action's own text.
    EXPECT_TRUE(choices.buttonOf(choices.deleteThisAction())->toolTip().isEmpty() ||
                choices.buttonOf(choices.deleteThisAction())->toolTip() == QStringLiteral("Delete this event only"));
    // Only the two disabled choices explain themselves.
    QHelpEvent tip(QEvent::ToolTip, QPoint(1, 1), QPoint(1, 1));
    // False lets the tooltip event travel on to the button, which then shows the reason. True
    // swallows it, so an enabled choice shows no tip.
    EXPECT_FALSE(choices.eventFilter(choices.buttonOf(choices.deleteAllAction()), &tip));
    EXPECT_TRUE(choices.eventFilter(choices.buttonOf(choices.deleteThisAction()), &tip));
    choices.setGeneratedFromTagRules(false);
    EXPECT_TRUE(choices.deleteFutureAction()->isEnabled());
    EXPECT_TRUE(choices.buttonOf(choices.deleteAllAction())->toolTip().isEmpty());
    // With the flag cleared the same button has nothing left to explain, and its tooltip event is
    // swallowed again.
    EXPECT_TRUE(choices.eventFilter(choices.buttonOf(choices.deleteAllAction()), &tip));
    EXPECT_EQ(choices.deleteThisAction()->text(), QStringLiteral("Delete this event only"));
    EXPECT_EQ(choices.deleteFutureAction()->text(), QStringLiteral("Delete this and all future events"));
}

} // namespace

namespace scheduled_days {

namespace {

// A bare wizard, with null for both constructor arguments, that does no more than host the page
// under test.
class CalendarWizard : public HelperWidget
{
public:
    CalendarWizard() : HelperWidget(nullptr, nullptr) {}
};

// Gives each test a freshly opened page on the scheduled tags' project and collects what the page
// reports as errors, so that a test can require that no edit failed in silence.
class CalendarPageTest : public ScheduledTags
{
protected:
    void SetUp() override
    {
        // The base comes first because everything below needs its engine and project.
        ScheduledTags::SetUp();
        // The hook is global, so the previous one is kept and put back in TearDown. The
        // replacement captures this fixture and must not outlive it.
        keptError = std::move(EditHooks::otherError());
        EditHooks::otherError() = [this](const QString &text) { failures << text; };
        // The wizard opens inside the main window, which the program shows on
        // start and an earlier test may have hidden.
        engine()->gui()->resize(1300, 800);
        engine()->gui()->show();
        QCoreApplication::processEvents();
        openPage();
        // The project's own undo stack. Tests compare its count to tell undoable edits from view
        // state that is written without an undo step.
        stack = engine()->undoManager()->projectStack();
    }
    // The page in a test wizard of its own, shown.
    void openPage()
    {
        // Assigning here destroys any earlier wizard and its page. The page is added under id 0
        // and made current once the wizard has its size and is shown; the events are then run so
        // that the layout is settled before a test measures or clicks.
        wizard = std::make_unique<CalendarWizard>();
        page = new CalendarPage(wizard.get(), engine());
        wizard->addPage(0, page);
        wizard->resize(1300, 800);
        wizard->show();
        wizard->setCurrentPage(0);
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The wizard goes first, while the project it shows and the error hook are still in place.
        // The hook follows, and the base closes down last.
        wizard.reset();
        EditHooks::otherError() = std::move(keptError);
        ScheduledTags::TearDown();
    }
    ScheduleViewState state() const
    {
        // Reads the record from the project on each call and returns a copy. A test therefore sees
        // what the page has really written, and a copy kept earlier does not change with later
        // edits. The record must exist, so the test that removes it does not call this.
        return *Archive::ObjectPtr<ScheduleViewState>(Archive::getObject(35, ScheduleViewState::OBJECT_ID, db));
    }
    // Selects the first occurrence of the event shown on the date in the week view.
    void select(ObjectId eventId, const QDate &date)
    {
        // Searches the items the week view holds now, so the event's filter has to be ticked and
        // the date has to lie in the week shown. Otherwise the set stays empty and the size check
        // below fails.
        std::set<const Scheduling::EventInstance *> chosen;
        for (const auto &item : page->weekView()->getItems())
            if (item->instance && ObjectId(item->state.eventId) == eventId && item->instance->start.date() == date)
                chosen.insert(item->instance);
        ASSERT_EQ(chosen.size(), 1u) << "one occurrence of " << eventId << " on " << date.toString().toStdString();
        page->weekView()->setSelectedInstances(chosen);
        // The signal is sent by hand, carrying the selected event as a set bit at the index of its
        // id. A thousand bits leave room for ids up to 999.
        bitvector bits(1000);
        bits.setBit(quint32(eventId), true);
        emit page->weekView()->selectionChanged(bits);
        // Lets the page react before the caller looks at its actions.
        QCoreApplication::processEvents();
    }

    static QModelIndex rowWithId(QListView *list, int role, ObjectId id)
    {
        // The role is a parameter because the two filter lists keep their ids under different
        // roles: the callers pass 256 for tag sets and 257 for spaces.
        for (int row = 0; row < list->model()->rowCount(); ++row)
            if (list->model()->index(row, 0).data(role).toUInt() == id)
                return list->model()->index(row, 0);
        // An invalid index means that the id is not listed; callers check for it before reading
        // data from the row.
        return QModelIndex();
    }

    std::unique_ptr<CalendarWizard> wizard;
    // Belongs to the wizard and dangles as soon as that is destroyed, so a test that closes the
    // wizard early also clears this pointer.
    CalendarPage *page = nullptr;
    QUndoStack *stack = nullptr;
    // The texts passed to the error hook, in order of arrival.
    QStringList failures;
    // The hook that was installed before SetUp, for TearDown to restore.
    std::function<void(const QString &)> keptError;
};

} // namespace

// The segment index of the mode control is also the page index of the view stack: 1 is the week
// and 2 the month.
TEST_F(CalendarPageTest, ANewProjectOpensOnTodayInWeekModeAtTheSmallestZoom)
{
    EXPECT_EQ(page->viewStack()->currentIndex(), 1);
    EXPECT_EQ(page->viewModeControl()->currentIndex(), 1);
    EXPECT_EQ(page->zoomController()->zoom(), 20.0);
    EXPECT_EQ(page->calendar()->selection().selectedDate(), QDate::currentDate());
    EXPECT_EQ(page->weekView()->currentDate(), QDate::currentDate());
    EXPECT_EQ(page->dateMoveActions()->mode(), CalendarViewMode::Week);
    EXPECT_EQ(page->addAction()->objectName(), QStringLiteral("newEventAction"));
    EXPECT_EQ(page->addAction()->text(), QStringLiteral("Add..."));
    EXPECT_TRUE(page->addAction()->isEnabled());
    EXPECT_FALSE(page->editAction()->isEnabled());
    EXPECT_FALSE(page->deleteAction()->isEnabled());
    EXPECT_EQ(page->viewModeControl()->segmentData(2).toInt(), 2);
    EXPECT_EQ(page->monthView()->gridSize(), QSize(7, 5));
    EXPECT_TRUE(failures.isEmpty());
    ScheduleViewTest::keepPicture(wizard->grab().toImage(), "calendar_page_week.png");

    // Month mode stops zooming; back in week mode it zooms again, by 25 %.
    page->viewModeControl()->clickSegment(2);
    EXPECT_EQ(page->viewStack()->currentIndex(), 2);
    EXPECT_FALSE(page->zoomController()->zoomInAction()->isEnabled());
    // The mode is written to the project's record at once, not when the page closes.
    EXPECT_EQ(state().viewSetting, 2);
    ScheduleViewTest::keepPicture(wizard->grab().toImage(), "calendar_page_month.png");
    page->viewModeControl()->clickSegment(1);
    EXPECT_TRUE(page->zoomController()->zoomInAction()->isEnabled());
    // The key press is sent to the page itself, so the page is given the focus before it.
    page->setFocus();
    QTest::keyClick(page, Qt::Key_Equal, Qt::ControlModifier);
    // One step multiplies the zoom by 1.25: from 20 to 25. The record has to hold the same value.
    EXPECT_DOUBLE_EQ(page->zoomController()->zoom(), 25.0);
    EXPECT_DOUBLE_EQ(state().zoom, 25.0);
}

// Moves the date from three sides, by goToDate, by the next action and by the small calendar, and
// checks each time that the others follow.
TEST_F(CalendarPageTest, DatesMoveEveryViewAndTheColumnViewsScrollTogether)
{
    // 25 March 2026 is a Wednesday, so the week view starts on Monday the 23rd while the day view
    // starts on the date itself.
    page->goToDate(QDate(2026, 3, 25));
    EXPECT_EQ(page->weekView()->firstDate(), QDate(2026, 3, 23));
    EXPECT_EQ(page->dayView()->firstDate(), QDate(2026, 3, 25));
    EXPECT_EQ(page->calendar()->selection().selectedDate(), QDate(2026, 3, 25));
    EXPECT_EQ(page->dateMoveActions()->date(), QDate(2026, 3, 25));
    EXPECT_EQ(state().shownDate, QDate(2026, 3, 25));
    {
        // Another day of the month shown: the small calendar fills its cell
        // and no longer the last one's.
        Scheduling::CalendarWidget *small = page->calendar();
        // A cell counts as selected when its fill is the palette's highlight colour. The
        // comparison is made on grabbed pixels, so it shows whether the calendar was really
        // repainted and not just that its selection changed.
        const QColor highlight = small->palette().color(QPalette::Highlight);
        const auto filled = [&](const QImage &grab, int day) {
            return schedule_views::calendarCellFill(
                       grab, schedule_views::calendarCellRect(small, QDate(2026, 3, day))) == highlight;
        };
        const QImage before = small->pageView()->grab().toImage();
        EXPECT_TRUE(filled(before, 25));
        page->goToDate(QDate(2026, 3, 11));
        const QImage after = small->pageView()->grab().toImage();
        EXPECT_TRUE(filled(after, 11));
        EXPECT_FALSE(filled(after, 25));
    }
    // Back to the 25th, since the block above left the page on the 11th and the dates below count
    // from here.
    page->goToDate(QDate(2026, 3, 25));

    // The page is in week mode, so the move is seven days: 25 March becomes 1 April, whose week
    // starts on Monday 30 March.
    page->dateMoveActions()->nextAction()->trigger();
    EXPECT_EQ(page->weekView()->firstDate(), QDate(2026, 3, 30));
    EXPECT_EQ(page->calendar()->selection().selectedDate(), QDate(2026, 4, 1));

    // The other direction: the small calendar's selection changes and the page has to follow it.
    page->calendar()->selection().setSelectedDate(QDate(2026, 5, 6));
    QCoreApplication::processEvents();
    EXPECT_EQ(page->dayView()->firstDate(), QDate(2026, 5, 6));
    EXPECT_EQ(page->dateMoveActions()->date(), QDate(2026, 5, 6));

    // Zoomed in, the day view scrolls and the week view follows.
    for (int i = 0; i < 6; ++i)
        page->zoomController()->zoomInAction()->trigger();
    QCoreApplication::processEvents();
    QScrollBar *dayBar = page->dayView()->verticalScrollBar();
    // Without a scroll range half of the maximum would be 0, and the comparisons below would hold
    // even if nothing had been scrolled.
    ASSERT_GT(dayBar->maximum(), 0);
    // A scroll bar clamps its value to its range. The week view's bar gets the day view's maximum
    // so that the value passed on to it arrives whole.
    page->weekView()->verticalScrollBar()->setMaximum(dayBar->maximum());
    dayBar->setValue(dayBar->maximum() / 2);
    EXPECT_EQ(page->weekView()->verticalScrollBar()->value(), dayBar->maximum() / 2);
    // One scroll step writes both positions to the record, because the two views move together.
    EXPECT_EQ(state().weekScrollY, dayBar->maximum() / 2);
    EXPECT_EQ(state().dayScrollY, dayBar->maximum() / 2);
    EXPECT_TRUE(failures.isEmpty());
}

// The stack is not cleared between the steps, so the expected counts 1, 2 and 3 add up over the
// whole test.
TEST_F(CalendarPageTest, DeletingAnOccurrenceAnEventOrItsFutureGoesThroughTheUndoStack)
{
    // Both filters are ticked first, since select finds an occurrence only among the items that
    // the week view shows.
    page->setTagSetVisible(openingSet, true);
    page->setSpaceVisible(hall, true);
    page->goToDate(QDate(2026, 3, 25));
    QCoreApplication::processEvents();
    // The daily opening, a recurring series: the choices stand in.
    select(opening, QDate(2026, 3, 25));
    EXPECT_TRUE(page->deleteChoicesAction()->isVisible());
    EXPECT_FALSE(page->deleteAction()->isVisible());
    EXPECT_TRUE(page->editChoicesAction()->isEnabled());
    EXPECT_FALSE(page->deleteChoices()->generatedFromTagRules());
    ScheduleViewTest::keepPicture(wizard->grab().toImage(), "calendar_page_selected.png");

    QSignalSpy asked(page, &CalendarPage::deleteRecurringEventShortcutActivated);
    // Sends the shortcut's signal directly, so the result does not depend on keyboard focus.
    page->deleteShortcut()->activated();
    ASSERT_EQ(asked.count(), 1);
    // The second argument is the date of the selected occurrence. The page only passes the request
    // on, and nothing is deleted yet.
    EXPECT_EQ(asked[0][1].toDate(), QDate(2026, 3, 25));
    EXPECT_EQ(stack->count(), 0) << "the Delete key asks the wizard";

    page->deleteChoices()->deleteThisAction()->trigger();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Add schedule exception"));
    // One occurrence is deleted by marking its date as an exception; the series itself stays. The
    // event is read from the project again because the command changed it there.
    EXPECT_TRUE(Archive::getLatestObject<Lumek::SchedulingEvent>(opening, db)->isExcluded(QDate(2026, 3, 25)));

    select(opening, QDate(2026, 3, 26));
    page->deleteChoices()->deleteFutureAction()->trigger();
    ASSERT_EQ(stack->count(), 2);
    const auto ended = Archive::getLatestObject<Lumek::SchedulingEvent>(opening, db);
    // Deleting from the 26th onwards ends the series on the day before. The end date is the 25th,
    // although that day's own occurrence was excluded above.
    EXPECT_EQ(ended->recurrenceEnd.endDate, QDate(2026, 3, 25));

    // The noon scene once: Delete removes it; its occurrence's choices then
    // have nothing to act on.
    select(noon, QDate(2026, 3, 23));
    EXPECT_TRUE(page->deleteAction()->isVisible());
    page->deleteAction()->trigger();
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->text(2), QStringLiteral("Remove scheduled event"));
    // A removed event is looked up as null.
    EXPECT_FALSE(Archive::getLatestObject<Lumek::SchedulingEvent>(noon, db));
    QCoreApplication::processEvents();
    EXPECT_FALSE(page->deleteAction()->isEnabled()) << "the actions follow the schedule, not only the selection";
    // Triggered although its event no longer exists: the handler has to notice this and push no
    // command.
    page->deleteChoices()->deleteThisAction()->trigger();
    EXPECT_EQ(stack->count(), 3) << "no command for an event that is gone";
}

// Checks both directions between the filter lists and the record: a tick in the list is written to
// the record, and a change made through the page shows up in the list.
TEST_F(CalendarPageTest, FilterMarksAreTheRecordsSetsAndTickingWritesThem)
{
    EventFilterWidget *filter = page->eventFilter();
    CheckedVisibleSpacesModel *spaces = filter->spaceModel();
    ASSERT_GE(spaces->rowCount(), 2);
    QModelIndex hallRow;
    for (int row = 0; row < spaces->rowCount(); ++row)
        if (spaces->index(row, 0).data(257).toUInt() == hall)
            hallRow = spaces->index(row, 0);
    ASSERT_TRUE(hallRow.isValid());
    EXPECT_TRUE(spaces->flags(hallRow) & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(spaces->data(hallRow, Qt::DecorationRole).isValid());
    // The test takes whichever mark the space starts with and flips it, so it does not depend on
    // the project's default.
    const bool wasVisible = state().isSpaceVisible(quint32(hall));
    EXPECT_EQ(spaces->data(hallRow, Qt::CheckStateRole).toInt(), wasVisible ? Qt::Checked : Qt::Unchecked);
    const int undoCount = stack->count();
    spaces->setData(hallRow, wasVisible ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(state().isSpaceVisible(quint32(hall)), !wasVisible);
    EXPECT_EQ(spaces->data(hallRow, Qt::CheckStateRole).toInt(), wasVisible ? Qt::Unchecked : Qt::Checked);
    EXPECT_EQ(stack->count(), undoCount) << "not an undoable step";

    CheckedVisibleTagSetModel *sets = filter->tagSetModel();
    ASSERT_EQ(sets->rowCount(), 1) << "the opening set";
    EXPECT_FALSE(filter->tagPanel()->isHidden());
    // Changed through the page this time and not through the model, which still has to report the
    // new mark.
    page->setTagSetVisible(openingSet, false);
    EXPECT_FALSE(state().isTagSetVisible(quint32(openingSet)));
    EXPECT_EQ(sets->data(sets->index(0, 0), Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // The set was hidden just above, so this also shows that showing an event overrides the filter
    // and stores the change.
    page->showEvent(opening);
    EXPECT_TRUE(state().isTagSetVisible(quint32(openingSet))) << "the shown event's set is ticked";

    filter->splitter()->setSizes({100, 300});
    // QSplitter sends splitterMoved when its handle is dragged but not for setSizes, so the signal
    // that makes the page store the split is sent by hand.
    emit filter->splitter()->splitterMoved(100, 1);
    EXPECT_EQ(state().savedState, filter->splitter()->saveState());
    EXPECT_TRUE(failures.isEmpty());
}

// Builds a tag set whose tag owns its schedule, since for such a series the page must refuse to
// delete all or all future occurrences.
TEST_F(CalendarPageTest, ASeriesItsTagsRulesMadeLosesSingleOccurrencesOnly)
{
    // A day-or-night set whose "Day" tag scheduled its daily event itself.
    ObjectId daySet = 0, night = 0, day = 0;
    {
        Archive::EditTransaction edit(db);
        auto *set = new DayNightTagSet;
        set->id = UserObjectId(85, QStringLiteral("Day or night"));
        daySet = addObject(TagSet::ARRAY_ID, set);
        UsageTracker::addTagSet(*set, db);
        // Each tuple carries the address of an outer variable, through which the new tag's id is
        // handed out of the loop. The tag for day is needed below as the target of the event.
        for (auto [number, name, tag] : {std::tuple{86, "Night", &night}, std::tuple{87, "Day", &day}}) {
            auto *t = new AstroOrActualTimeTag;
            t->id = UserObjectId(quint32(number), QString::fromLatin1(name));
            *tag = addObject(Tag::ARRAY_ID, t);
            Archive::editObject<TagSet>(daySet, db)->insertTag(qint32(*tag), -1);
            UsageTracker::addTag(*t, daySet, db);
        }
        edit.commit();
        QCoreApplication::processEvents();
    }
    Scheduling::Recurrence daily;
    daily.setDaily(1);
    const ObjectId generated =
        schedule(day, QDate(2026, 3, 2), {QTime(7, 0), {}, 3600, daily, {}}, Lumek::SchedulingEvent::TAG_ARRAY);
    {
        // The tag is pointed at its event in a second transaction, because the event's id is known
        // only after schedule has returned.
        Archive::EditTransaction edit(db);
        Archive::editObject<AstroOrActualTimeTag>(day, db)->scheduledEventId = generated;
        edit.commit();
        QCoreApplication::processEvents();
    }
    // A precondition for the rest: if the project did not count the event as generated, the checks
    // on the choices below would mean nothing.
    ASSERT_TRUE(Archive::getLatestObject<Lumek::SchedulingEvent>(generated, db)->isGeneratedFromTagRules(db));
    page->setTagSetVisible(daySet, true);
    page->setTagSetVisible(openingSet, true);
    page->goToDate(QDate(2026, 3, 25));
    QCoreApplication::processEvents();
    // Building the project may have left steps on the stack. Clearing it makes the count of 1
    // below stand for the deletion alone.
    stack->clear();

    select(generated, QDate(2026, 3, 25));
    EXPECT_TRUE(page->deleteChoicesAction()->isVisible());
    EXPECT_TRUE(page->deleteChoices()->generatedFromTagRules());
    EXPECT_FALSE(page->deleteChoices()->deleteAllAction()->isEnabled());
    EXPECT_FALSE(page->deleteChoices()->deleteFutureAction()->isEnabled());
    EXPECT_TRUE(page->deleteChoices()->deleteThisAction()->isEnabled());
    page->deleteChoices()->deleteThisAction()->trigger();
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->text(0), QStringLiteral("Add schedule exception"));

    // A plain event selected afterwards gives the series its choices back.
    select(opening, QDate(2026, 3, 25));
    // The flag belongs to the selection and is worked out again when that changes, so one
    // generated series must not leave the choices disabled for the next event.
    EXPECT_FALSE(page->deleteChoices()->generatedFromTagRules());
    EXPECT_TRUE(page->deleteChoices()->deleteAllAction()->isEnabled());
}

// No pointer is dragged: the mouse handler's failure signals are sent by hand, and the test looks
// at the question that the page puts up.
TEST_F(CalendarPageTest, ADragOntoAnExceptionDateAsksAndCanOpenTheRecurrence)
{
    // Fixes the date format in the message: with this locale 25 March 2026 reads 25/03/2026.
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    QSignalSpy property(page, &CalendarPage::editEventProperty);
    auto *handling = dynamic_cast<LumekScheduleMouseHandling *>(&page->weekView()->mouseHandler());
    ASSERT_NE(handling, nullptr);

    ShellTest::OverlayAnswer cancel;
    // The answer has to be armed before the signal is sent. The question is put and answered while
    // the emit is still running, which is why the result can be checked on the very next line.
    cancel.arm(wizard.get(), QStringLiteral("Cancel"));
    emit handling->moveInstanceFailed(opening, QDate(2026, 3, 25));
    EXPECT_TRUE(cancel.answered);
    EXPECT_EQ(cancel.title, QStringLiteral("You cannot modify an event instance to begin on an exception date"));
    EXPECT_EQ(cancel.text, QStringLiteral("25/03/2026 is marked as an exception for this event. Please edit the "
                                          "recurrence exceptions for this event series and then try again."));
    EXPECT_EQ(property.count(), 0);

    ShellTest::OverlayAnswer edit;
    edit.arm(wizard.get(), QStringLiteral("Edit event recurrence"));
    // The second signal, for a moved start, leads to the same question. This time the other button
    // is chosen, and it asks for the recurrence editor exactly once.
    emit handling->modifyInstanceStartFailed(opening, QDate(2026, 3, 25));
    EXPECT_TRUE(edit.answered);
    ASSERT_EQ(property.count(), 1);
    EXPECT_EQ(property[0][0].value<Archive::ObjectId>(), opening);
    EXPECT_EQ(property[0][1].value<Scheduling::EventSummaryProperty>(), Scheduling::EventSummaryProperty::Recurrence);
    QLocale::setDefault(QLocale::c());
}

TEST_F(CalendarPageTest, AShownEventMovesTheCalendarOnlyWhenNoneOfItIsInView)
{
    page->goToDate(QDate(2026, 3, 25));
    // 2 June 2027 is a Wednesday far outside the shown week, so showing this event has to move the
    // calendar, to the week of Monday 31 May.
    const ObjectId later = schedule(event, QDate(2027, 6, 2), {QTime(10, 0), {}, 3600, {}, {}});
    // The space is hidden beforehand so that the check below can tell that showing the event
    // ticked it.
    page->setSpaceVisible(hall, false);
    page->showEvent(opening);
    EXPECT_EQ(page->weekView()->firstDate(), QDate(2026, 3, 23)) << "the daily opening is in view";
    page->showEvent(later);
    EXPECT_TRUE(state().isSpaceVisible(quint32(hall))) << "its scene's space is ticked";
    EXPECT_EQ(page->weekView()->firstDate(), QDate(2027, 5, 31));
    EXPECT_EQ(page->calendar()->selection().selectedDate(), QDate(2027, 6, 2));
    // An id with no event behind it leaves the dates where they were.
    page->showEvent(999);
    EXPECT_EQ(page->weekView()->firstDate(), QDate(2027, 5, 31)) << "no such event";
}

TEST_F(CalendarPageTest, TheFilterSplitReopensAsLeftAndJunkLeavesTheDefault)
{
    // Opens a second page on the same project, in a wizard of the same size so that the splitter
    // sizes can be compared. The wizard is returned together with the sizes and is destroyed at
    // the end of the statement that called this.
    const auto reopened = [this] {
        auto other = std::make_unique<CalendarWizard>();
        auto *again = new CalendarPage(other.get(), engine());
        other->addPage(0, again);
        other->resize(wizard->size());
        other->show();
        other->setCurrentPage(0);
        QCoreApplication::processEvents();
        return std::make_pair(std::move(other), again->eventFilter()->splitter()->sizes());
    };
    const QList<int> standard = page->eventFilter()->splitter()->sizes();
    {
        // Written straight into the record, past the page, because the page itself stores only
        // states that come from a splitter.
        Archive::EditTransaction edit(db);
        Archive::ObjectPtr<ScheduleViewState>(Archive::editObject(35, ScheduleViewState::OBJECT_ID, db))->savedState =
            QByteArray("not a splitter state");
        edit.commit();
    }
    EXPECT_EQ(reopened().second, standard) << "junk leaves the default split";

    QSplitter *splitter = page->eventFilter()->splitter();
    const int total = standard.value(0) + standard.value(1);
    // A quarter and the rest. Subtracting keeps the sum exact where the division rounds: 801 gives
    // 200 and 601.
    splitter->setSizes({total / 4, total - total / 4});
    emit splitter->splitterMoved(total / 4, 1);
    // The sizes are read back because a splitter may adjust what it is asked for. They must differ
    // from the default, or the comparison after reopening would also pass if nothing had been
    // stored.
    const QList<int> moved = splitter->sizes();
    ASSERT_NE(moved, standard);
    EXPECT_EQ(reopened().second, moved);
    EXPECT_TRUE(failures.isEmpty());
}

// The tool bar shows Edit and Delete, or their choices for a recurring
// event, never both: each button hides with its action.
TEST_F(CalendarPageTest, EditAndDeleteGiveWayToTheirChoicesOnTheToolBar)
{
    page->setTagSetVisible(openingSet, true);
    page->setSpaceVisible(hall, true);
    page->goToDate(QDate(2026, 3, 23));
    QCoreApplication::processEvents();
    // Finds the tool button by its default action and gives null when there is none; all four are
    // checked before use.
    const auto buttonOf = [&](QAction *action) -> QWidget * {
        for (QToolButton *button : page->findChildren<QToolButton *>())
            if (button->defaultAction() == action)
                return button;
        return nullptr;
    };
    QWidget *edit = buttonOf(page->editAction());
    QWidget *remove = buttonOf(page->deleteAction());
    QWidget *editChoices = buttonOf(page->editChoicesAction());
    QWidget *deleteChoices = buttonOf(page->deleteChoicesAction());
    ASSERT_TRUE(edit && remove && editChoices && deleteChoices);
    const auto shown = [&] {
        // Visibility is taken relative to the page, so the answer depends on the buttons and what
        // lies between them and the page, not on whether the window is on screen. The order is
        // edit, delete, edit choices, delete choices.
        return std::vector<bool>{edit->isVisibleTo(page), remove->isVisibleTo(page), editChoices->isVisibleTo(page),
                                 deleteChoices->isVisibleTo(page)};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false})) << "nothing selected";
    select(opening, QDate(2026, 3, 25));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true, true})) << "a daily series";
    select(noon, QDate(2026, 3, 23));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, false, false})) << "a single event";
}

// The view mode, both filter sets and the filter split are kept in the
// project: saved, closed and opened again, a new page shows them as left.
TEST_F(CalendarPageTest, TheViewStateSurvivesSaveAndReopen)
{
    LumekSegmentedControl *modes = page->viewModeControl();
    // The middle of the last of three equal segments: at a width of 300 the click lands at 250.
    QTest::mouseClick(modes, Qt::LeftButton, {}, QPoint(modes->width() * 5 / 6, modes->height() / 2));
    QCoreApplication::processEvents();
    ASSERT_EQ(state().viewSetting, ScheduleViewState::GridView);
    page->setTagSetVisible(openingSet, false);
    page->setSpaceVisible(foyer, false);
    page->setSpaceVisible(hall, true);
    QSplitter *splitter = page->eventFilter()->splitter();
    const QList<int> standard = splitter->sizes();
    const int total = standard.value(0) + standard.value(1);
    splitter->setSizes({total / 3, total - total / 3});
    emit splitter->splitterMoved(total / 3, 1);
    QCoreApplication::processEvents();
    const QList<int> moved = splitter->sizes();
    ASSERT_NE(moved, standard);
    // A copy taken before the project closes, to compare with the record read after reopening.
    const ScheduleViewState left = state();
    EXPECT_FALSE(left.isTagSetVisible(openingSet));
    EXPECT_FALSE(left.isSpaceVisible(foyer));
    EXPECT_TRUE(left.isSpaceVisible(hall));
    EXPECT_EQ(stack->count(), 0) << "the view state is no undo step";

    // The wizard and its page are destroyed before the project under them is closed and replaced.
    wizard.reset();
    page = nullptr;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("view_state.kmproj"));
    // A fatal failure inside the helper would otherwise return only from the helper; this stops
    // the test there too.
    ASSERT_NO_FATAL_FAILURE(saveAndReopen(path));

    const ScheduleViewState reopened = state();
    EXPECT_EQ(reopened.viewSetting, ScheduleViewState::GridView);
    EXPECT_EQ(reopened.visibleTagSets, left.visibleTagSets);
    EXPECT_EQ(reopened.visibleSpaces, left.visibleSpaces);
    EXPECT_EQ(reopened.savedState, left.savedState);
    EXPECT_FALSE(reopened.shownDate.isValid()) << "the shown date lasts only while the program runs";

    // The new wizard has the same size as the first one, so the splitter sizes can be compared
    // directly.
    openPage();
    EXPECT_TRUE(page->monthView()->isVisible()) << "month mode again";
    EXPECT_EQ(page->eventFilter()->splitter()->sizes(), moved);
    const QModelIndex openingRow = rowWithId(page->eventFilter()->tagSetList(), 256, openingSet);
    ASSERT_TRUE(openingRow.isValid());
    EXPECT_EQ(openingRow.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    const QModelIndex hallRow = rowWithId(page->eventFilter()->spaceList(), 257, hall);
    const QModelIndex foyerRow = rowWithId(page->eventFilter()->spaceList(), 257, foyer);
    ASSERT_TRUE(hallRow.isValid() && foyerRow.isValid());
    EXPECT_EQ(hallRow.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(foyerRow.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_TRUE(failures.isEmpty());
}

// A failed save must be reported but must not block navigation.
TEST_F(CalendarPageTest, AFailingViewStateEditGoesToTheErrorHook)
{
    // The record is gone: every edit of it fails, and the page says so.
    {
        Archive::EditTransaction edit(db);
        Archive::removeObject(35, Archive::getObject(35, ScheduleViewState::OBJECT_ID, db), db);
        edit.commit();
    }
    page->goToDate(QDate(2026, 4, 2));
    // Exactly one report for the one move. The record is gone, so the result is read from the hook
    // and the view and not through state().
    EXPECT_EQ(failures, QStringList({"Schedule helper"}));
    EXPECT_EQ(page->weekView()->firstDate(), QDate(2026, 3, 30)) << "the page still moves";
}

} // namespace scheduled_days
