/*
 * Edits when an event starts, where the target of an edit depends on the tag set kind: an ordinary
 * event is changed itself, while for generated events the tag, the tag set or the opening period
 * behind them is changed. The setters choose the command by kind and ignore edits the kind has no
 * place for. reload() fills the widgets from the current extent with signals blocked, then lets
 * updateControlVisibility() show the controls that fit. Remembered clock and astronomical times
 * let the user switch between both sorts of start without losing either.
 */
#include "orbisk/helpers/schedule/edit_start_time_widget.h"

#include "orbisk/commands/open_period_commands.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/helpers/configure_tags/day_month_widget.h"
#include "orbisk/helpers/schedule/astro_time_edit.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// The update time of a type-of-day or season set; invalid for other kinds.
QTime updateTimeOf(qint32 setId)
{
    // A negative id means there is no set to look up.
    if (setId < 0)
        return QTime();
    const auto set = Archive::findObject<TagSet>(Archive::ObjectId(setId), 0);
    // dynamic_cast turns a null pointer into null, so an empty result falls through both tests to
    // the invalid time.
    if (const auto *typeOfDay = dynamic_cast<const TypeOfDayTagSet *>(set.get()))
        return typeOfDay->updateTime;
    if (const auto *season = dynamic_cast<const SeasonTagSet *>(set.get()))
        return season->updateTime;
    return QTime();
}

} // namespace

EditStartTimeWidget::EditStartTimeWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget(parent), ScheduledEventEditor(engine), m_subtitle(new LumekSubtitleLabel(this)),
      m_notice(new QLabel(this)), m_updateTimeLabel(new QLabel(this)), m_updateTime(new QTimeEdit(this)),
      m_startDateLabel(new QLabel(this)), m_startError(new QLabel(this)), m_startDate(new QDateEdit(this)),
      m_dayMonth(new DayMonthWidget(this)), m_kind(new LumekSegmentedControl(this)),
      m_pages(new Tarnix::ShrinkWrappedStackedWidget(this)), m_startTime(new QTimeEdit(this)),
      m_astroStart(new AstroTimeEdit(this)), m_startTimeLabel(new QLabel(this))
{
    // The member is declared as a QStackedWidget; the cast relies on the type created in the
    // initializer list.
    static_cast<Tarnix::ShrinkWrappedStackedWidget *>(m_pages)->setFullSizeDirections(1);
    m_notice->setWordWrap(true);
    m_startError->setWordWrap(true);
    m_startError->hide();
    paintNegative(m_startError);
    // Segment and page share their index: 0 is the clock time, 1 the astronomical one.
    // retranslateUi() supplies the texts.
    m_kind->addSegment(QString());
    m_kind->addSegment(QString());
    m_pages->addWidget(editorPage(m_pages, {m_startTime}, false));
    m_pages->addWidget(editorPage(m_pages, {m_astroStart}, false));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_notice);
    layout->addWidget(m_updateTimeLabel);
    layout->addWidget(m_updateTime);
    auto *dateRow = new QHBoxLayout;
    dateRow->addWidget(m_startDateLabel);
    dateRow->addStretch();
    dateRow->addWidget(m_startError);
    layout->addLayout(dateRow);
    layout->addWidget(m_startDate);
    layout->addWidget(m_dayMonth);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_startTimeLabel);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_kind);
    kindRow->addStretch();
    layout->addLayout(kindRow);
    layout->addWidget(m_pages);
    setFocusProxy(m_startDate);

    connect(m_startDate, &QDateEdit::userDateChanged, this, &EditStartTimeWidget::setStartDate);
    // The widget yields only a day and a zero-based month, so the year comes from the event, or
    // from today when there is no extent. Month index 2 with day 21 becomes 21 March. A day the
    // year lacks, such as 29 February 2023, gives an invalid date, which setStartDate() drops for
    // a season.
    connect(m_dayMonth, &DayMonthWidget::dateChanged, this, [this](int day, Tarnix::Month month) {
        const auto extent = currentExtent();
        const int year = extent ? extent->startDate.year() : QDate::currentDate().year();
        setStartDate(QDate(year, int(month) + 1, day));
    });
    connect(m_startTime, &QTimeEdit::userTimeChanged, this, &EditStartTimeWidget::setStartTime);
    connect(m_astroStart, &AstroTimeEdit::timeChanged, this, &EditStartTimeWidget::setStartAstroTime);
    connect(m_updateTime, &QTimeEdit::userTimeChanged, this, &EditStartTimeWidget::setUpdateTime);
    // Switching the sort of start changes the event at once, using the time last remembered for
    // that sort.
    connect(m_kind, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        if (index == 0)
            setStartTime(m_rememberedStartTime);
        else if (index == 1)
            setStartAstroTime(m_rememberedAstroStart);
    });
    // Kept apart from the index change, so that only a click moves the focus into the field.
    connect(m_kind, &SegmentedControl::clicked, this, [this](int index) {
        if (index == 0)
            m_startTime->setFocus(Qt::OtherFocusReason);
        else if (index == 1)
            m_astroStart->setFocus(Qt::OtherFocusReason);
    });
    updateControlVisibility();
    retranslateUi();
}

void EditStartTimeWidget::retranslateUi()
{
    m_subtitle->setText(tr("Set when the event starts"));
    m_notice->setText(
        tr("This event has been generated from the tag settings. It will always be present on the schedule."));
    m_startDateLabel->setText(tr("Set the start date"));
    m_startError->setText(tr("An event instance cannot begin on a recurrence exception for the event series."));
    m_startTimeLabel->setText(tr("Set the start time"));
    m_updateTimeLabel->setText(tr("Set the time of day at which tags should change"));
    m_kind->setSegmentText(0, tr("Time"));
    m_kind->setSegmentText(1, tr("Astronomical event"));
}

// A season keeps just a day and a zero-based month, so 21 March is pushed as 21 and 2, without the
// year. The other generated kinds have no start date to set. For the rest, occurrenceDate goes
// along to tell a single occurrence from the series.
void EditStartTimeWidget::setStartDate(const QDate &date)
{
    switch (tagSetKind) {
    case TagSet::Season:
        if (date.isValid())
            push(std::make_unique<SetAnnualEventTagDateCommand>(eventTag(), date.day(), quint8(date.month() - 1)));
        break;
    case TagSet::DayNight:
    case TagSet::TwentyFourHourRhythm:
    case TagSet::TypeOfDay:
    case TagSet::OpeningTimes:
        break;
    default:
        push(LumekOperations::setEventStartDate(Archive::ObjectId(eventId), occurrenceDate, date));
        break;
    }
}

// For day-or-night and rhythm events the time belongs to the tag, so the tag is changed and not
// the event. Type-of-day and season events have no start time of their own and ignore the call.
void EditStartTimeWidget::setStartTime(const QTime &time)
{
    switch (tagSetKind) {
    case TagSet::DayNight:
    case TagSet::TwentyFourHourRhythm:
        push(std::make_unique<SetTagActualTimeCommand>(eventTag(), time));
        break;
    case TagSet::OpeningTimes: {
        const auto ev = storedEvent();
        // An opening period is addressed by weekday, which is taken from the event's recurrence
        // mask. 7 means that no day was found, as when the event cannot be read, and then nothing
        // is pushed.
        const quint8 day = ev ? firstWeekdayNumber(ev->recurrence.getWeekdayMask()) : 7;
        if (day < 7)
            push(std::make_unique<SetOpenPeriodStartCommand>(eventId, day, time, tagSetOfEventTag()));
        break;
    }
    case TagSet::TypeOfDay:
    case TagSet::Season:
        break;
    default:
        push(LumekOperations::setEventStartTime(Archive::ObjectId(eventId), occurrenceDate, time));
        break;
    }
}

// Opening times accept clock times only, so they are ignored here although setStartTime() handles
// them.
void EditStartTimeWidget::setStartAstroTime(const Scheduling::AstroTime &value)
{
    switch (tagSetKind) {
    case TagSet::DayNight:
    case TagSet::TwentyFourHourRhythm:
        push(std::make_unique<SetTagAstroTimeCommand>(eventTag(), value));
        break;
    case TagSet::TypeOfDay:
    case TagSet::OpeningTimes:
    case TagSet::Season:
        break;
    default:
        push(LumekOperations::setEventStartAstroTime(Archive::ObjectId(eventId), occurrenceDate, value));
        break;
    }
}

// Changes the whole tag set and not one tag, so the new time holds for every tag in the set. The
// field is shown for type-of-day and season events only.
void EditStartTimeWidget::setUpdateTime(const QTime &time)
{
    push(std::make_unique<SetTagSetUpdateTimeCommand>(tagSetOfEventTag(), time));
}

void EditStartTimeWidget::reload(qint32)
{
    const auto extent = currentExtent();
    if (!extent)
        return;
    // The setters below would otherwise run the connected slots and push commands for values that
    // were only being loaded.
    const QSignalBlocker kindBlock(m_kind);
    const QSignalBlocker dateBlock(m_startDate);
    const QSignalBlocker dayMonthBlock(m_dayMonth);
    const QSignalBlocker timeBlock(m_startTime);
    const QSignalBlocker astroBlock(m_astroStart);
    const QSignalBlocker updateBlock(m_updateTime);

    // Only the sort of start in use is refreshed. For an event starting at 08:30 the clock time
    // becomes 08:30, while the astronomical time stays as last remembered, ready for a switch.
    if (extent->startIsAstro) {
        m_rememberedAstroStart = extent->getStartAstroTime();
        m_kind->setCurrentIndex(1);
    } else {
        m_rememberedStartTime = extent->getStartTime();
        m_kind->setCurrentIndex(0);
    }
    // Needed because the handler that normally turns the page does not run while m_kind is
    // blocked.
    m_pages->setCurrentIndex(m_kind->currentIndex());

    switch (tagSetKind) {
    case TagSet::Season:
        m_dayMonth->setDay(extent->startDate.day());
        // The month widget counts from 0 and QDate from 1, so March goes in as 2.
        m_dayMonth->setMonth(Tarnix::Month(extent->startDate.month() - 1));
        break;
    case TagSet::DayNight:
    case TagSet::TwentyFourHourRhythm:
    case TagSet::TypeOfDay:
    case TagSet::OpeningTimes:
        break;
    default:
        m_startDate->setDate(extent->startDate);
        break;
    }
    updateControlVisibility();

    const bool timeless = tagSetKind == TagSet::TypeOfDay || tagSetKind == TagSet::Season;
    // Filled even when the event starts astronomically, so that the hidden page already holds the
    // time a switch would push.
    if (!timeless)
        m_startTime->setTime(m_rememberedStartTime);
    if (!timeless && tagSetKind != TagSet::OpeningTimes)
        m_astroStart->setValue(m_rememberedAstroStart);
    // These kinds hide the segmented control, so an astronomical page chosen above would leave the
    // user no way back. The first page is forced whatever the extent says.
    if (timeless || tagSetKind == TagSet::OpeningTimes) {
        m_kind->setCurrentIndex(0);
        m_pages->setCurrentIndex(0);
    }
    if (timeless) {
        const QTime update = updateTimeOf(tagSetOfEventTag());
        // Without a valid update time the field keeps its previous value.
        if (update.isValid())
            m_updateTime->setTime(update);
    }
}

// Depends on tagSetKind alone, so it can run in the constructor before any event is loaded. A
// season, for example, shows the day and month and the update time but no start time, while
// opening times show a start time without the choice of sort.
void EditStartTimeWidget::updateControlVisibility()
{
    const quint8 kind = tagSetKind;
    const bool ordinary = !isGeneratedKind(kind);
    const bool timed = kind == TagSet::DayNight || kind == TagSet::TwentyFourHourRhythm;
    m_notice->setVisible(kind != ORDINARY_EVENT);
    m_startDateLabel->setVisible(ordinary || kind == TagSet::Season);
    m_startDate->setVisible(ordinary);
    m_dayMonth->setVisible(kind == TagSet::Season);
    m_updateTimeLabel->setVisible(kind == TagSet::TypeOfDay || kind == TagSet::Season);
    m_updateTime->setVisible(kind == TagSet::TypeOfDay || kind == TagSet::Season);
    const bool startTime = ordinary || timed || kind == TagSet::OpeningTimes;
    m_startTimeLabel->setVisible(startTime);
    m_startTime->setVisible(startTime);
    // Hides only the choice of sort; the pages remain, and their first one carries the start time
    // for opening times.
    m_kind->setVisible(ordinary || timed);
}

// Noon and sunrise are what a switch of sort pushes until reload() has read a real value of that
// sort. Calling this before loading another event keeps the previous event's times from being
// offered for it.
void EditStartTimeWidget::resetRememberedValues()
{
    m_rememberedStartTime = QTime(12, 0);
    m_rememberedAstroStart = {Scheduling::AstroType::Sunrise, 0};
}
