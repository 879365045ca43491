#include "orbisk/helpers/schedule/edit_end_time_widget.h"

#include "orbisk/commands/open_period_commands.h"
#include "orbisk/commands/schedule_commands.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/helpers/configure_tags/day_month_widget.h"
#include "orbisk/helpers/schedule/astro_time_edit.h"
#include "orbisk/helpers/schedule/duration_edit.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"

#include "lx_objects/tag_set.h"
#include "lx_objects/util/astronomical_event_calculator.h"
#include "scheduling/event/occurrence.h"

#include "tarnix_core/util/date_time.h"
#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <limits>

EditEndTimeWidget::EditEndTimeWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget(parent), ScheduledEventEditor(engine), m_subtitle(new LumekSubtitleLabel(this)),
      m_kind(new LumekSegmentedControl(this)), m_pages(new Tarnix::ShrinkWrappedStackedWidget(this)),
      m_endError(new QLabel(this)), m_duration(new DurationEdit(this)), m_endDate(new QDateEdit(this)),
      m_dayMonth(new DayMonthWidget(this)), m_endTime(new QTimeEdit(this)), m_astroEndDate(new QDateEdit(this)),
      m_astroEnd(new AstroTimeEdit(this)), m_autoEnd(new QLabel(this))
{
    static_cast<Tarnix::ShrinkWrappedStackedWidget *>(m_pages)->setFullSizeDirections(1);
    for (int i = 0; i < 4; ++i)
        m_kind->addSegment(QString());
    m_endError->setWordWrap(true);
    m_endError->hide();
    paintNegative(m_endError);
    m_autoEnd->setWordWrap(true);
    m_pages->addWidget(editorPage(m_pages, {m_duration}, true));
    m_pages->addWidget(editorPage(m_pages, {m_endDate, m_endTime}, true));
    m_pages->addWidget(editorPage(m_pages, {m_astroEndDate, m_astroEnd}, true));
    m_pages->addWidget(editorPage(m_pages, {m_autoEnd}, true));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_dayMonth);
    auto *kindRow = new QHBoxLayout;
    kindRow->addWidget(m_kind);
    kindRow->addStretch();
    kindRow->addWidget(m_endError);
    layout->addLayout(kindRow);
    layout->addWidget(m_pages);
    setFocusProxy(m_kind);

    connect(m_kind, &SegmentedControl::currentIndexChanged, this, &EditEndTimeWidget::setEndKind);
    connect(m_kind, &SegmentedControl::clicked, this, [this](int index) {
        QWidget *editors[] = {m_duration, m_endDate, m_astroEndDate};
        if (index >= 0 && index < 3)
            editors[index]->setFocus(Qt::OtherFocusReason);
    });
    connect(m_duration, &DurationEdit::valueChanged, this, &EditEndTimeWidget::setDuration);
    connect(m_endDate, &QDateEdit::userDateChanged, this, &EditEndTimeWidget::setEndDate);
    connect(m_astroEndDate, &QDateEdit::userDateChanged, this, &EditEndTimeWidget::setEndDate);
    connect(m_dayMonth, &DayMonthWidget::dateChanged, this, [this](int day, Tarnix::Month month) {
        const auto ev = storedEvent();
        const QDate end = ev ? ev->extent.getEndDate() : QDate();
        const int year = end.isValid() ? end.year() : QDate::currentDate().year();
        setEndDate(QDate(year, int(month) + 1, day));
    });
    connect(m_endTime, &QTimeEdit::userTimeChanged, this, &EditEndTimeWidget::setEndTime);
    connect(m_astroEnd, &AstroTimeEdit::timeChanged, this, &EditEndTimeWidget::setEndAstroTime);
    retranslateUi();
}

void EditEndTimeWidget::retranslateUi()
{
    m_subtitle->setText(tr("Set when the event ends"));
    m_kind->setSegmentText(0, tr("Duration"));
    m_kind->setSegmentText(2, tr("Astronomical event"));
    m_kind->setSegmentText(3, tr("Auto"));
    updateDateTimeSegmentText();
    m_endError->setText(tr("The event's end must be later than its start"));
    m_autoEnd->setText(autoEndText());
}

void EditEndTimeWidget::updateDateTimeSegmentText()
{
    m_kind->setSegmentText(1, !isGeneratedKind(tagSetKind) ? tr("Date and time") : tr("Time"));
}

bool EditEndTimeWidget::isTimedTagKind() const
{
    return tagSetKind == TagSet::DayNight || tagSetKind == TagSet::TwentyFourHourRhythm;
}

void EditEndTimeWidget::showEndError(bool show)
{
    m_endError->setVisible(show);
    if (!show)
        return;
    const auto ev = storedEvent();
    if (!ev)
        return;
    switch (ev->extent.getEndType()) {
    case Scheduling::EventEndType::Duration:
        m_duration->setFocus(Qt::OtherFocusReason);
        break;
    case Scheduling::EventEndType::DateTime:
        m_endDate->setFocus(Qt::OtherFocusReason);
        break;
    case Scheduling::EventEndType::Astronomical:
        m_astroEndDate->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
}

void EditEndTimeWidget::setEndKind(int index)
{
    m_pages->setCurrentIndex(index);
    switch (index) {
    case 0:
        setDuration(m_rememberedDuration);
        break;
    case 1:
        setEndDateAndTime(m_rememberedEndDate, m_rememberedEndTime);
        break;
    case 2:
        setEndDateAndAstroTime(m_rememberedAstroEndDate, m_rememberedAstroEnd);
        break;
    case 3:
        push(LumekOperations::setEventEndTypeAuto(Archive::ObjectId(eventId), occurrenceDate));
        break;
    default:
        break;
    }
}

void EditEndTimeWidget::setDuration(std::chrono::seconds seconds)
{
    push(LumekOperations::setEventDuration(Archive::ObjectId(eventId), occurrenceDate, seconds.count()));
}

void EditEndTimeWidget::setEndDate(const QDate &date)
{
    if (tagSetKind == TagSet::Season) {
        if (date.isValid())
            push(std::make_unique<SetAnnualEventTagDateCommand>(nextTag(), date.day(), quint8(date.month() - 1)));
    } else if (!isGeneratedKind(tagSetKind)) {
        push(LumekOperations::setEventEndDate(Archive::ObjectId(eventId), occurrenceDate, date));
    }
}

qint32 EditEndTimeWidget::openPeriodEndDay() const
{
    const auto ev = storedEvent();
    if (!ev)
        return 7;
    const quint8 first = firstWeekdayNumber(ev->recurrence.getWeekdayMask());
    if (first >= 7)
        return 7;
    const QDate start = ev->extent.startDate;
    const QDate end = ev->extent.getEndDate();
    const int days = start.isValid() && end.isValid() ? int(start.daysTo(end)) : 0;
    return Tarnix::addWeekdays(first, days);
}

void EditEndTimeWidget::setEndTime(const QTime &time)
{
    if (isTimedTagKind()) {
        push(std::make_unique<SetTagActualTimeCommand>(nextTag(), time));
    } else if (tagSetKind == TagSet::OpeningTimes) {
        const qint32 day = openPeriodEndDay();
        if (day < 7)
            push(std::make_unique<SetOpenPeriodEndCommand>(eventId, day, time, tagSetOfEventTag()));
    } else if (!isGeneratedKind(tagSetKind)) {
        push(LumekOperations::setEventEndTime(Archive::ObjectId(eventId), occurrenceDate, time));
    }
}

void EditEndTimeWidget::setEndAstroTime(const Scheduling::AstroTime &value)
{
    if (isTimedTagKind())
        push(std::make_unique<SetTagAstroTimeCommand>(nextTag(), value));
    else if (!isGeneratedKind(tagSetKind))
        push(LumekOperations::setEventEndAstroTime(Archive::ObjectId(eventId), occurrenceDate, value));
}

void EditEndTimeWidget::setEndDateAndTime(const QDate &date, const QTime &time)
{
    if (isTimedTagKind())
        setEndTime(time);
    else if (!isGeneratedKind(tagSetKind))
        push(LumekOperations::setEventEndDateAndTime(Archive::ObjectId(eventId), occurrenceDate, date, time));
}

void EditEndTimeWidget::setEndDateAndAstroTime(const QDate &date, const Scheduling::AstroTime &value)
{
    if (isTimedTagKind())
        setEndAstroTime(value);
    else if (!isGeneratedKind(tagSetKind))
        push(LumekOperations::setEventEndDateAndAstroTime(Archive::ObjectId(eventId), occurrenceDate, date, value));
}

void EditEndTimeWidget::prepareAstroEnd(const Scheduling::Extent &extent, AstronomicalEventCalculator &calculator)
{
    const QDateTime end = Scheduling::extentEndDateTime(extent, calculator);
    if (!end.isValid())
        return;
    const QDateTime sunrise =
        Scheduling::resolveAstroTime({Scheduling::AstroType::Sunrise, 0}, end.date(), end.time(), 0, calculator);
    const QDateTime sunset =
        Scheduling::resolveAstroTime({Scheduling::AstroType::Sunset, 0}, end.date(), end.time(), 0, calculator);
    const bool sunriseFirst = sunrise.isValid() && (!sunset.isValid() || sunrise < sunset);
    const QDateTime chosen = sunriseFirst ? sunrise : sunset;
    if (!chosen.isValid())
        return;
    m_rememberedAstroEnd = {sunriseFirst ? Scheduling::AstroType::Sunrise : Scheduling::AstroType::Sunset, 0};
    m_rememberedAstroEndDate = chosen.date();
}

QString EditEndTimeWidget::autoEndText() const
{
    const auto ev = storedEvent();
    if (!ev)
        return QString();
    int n = 1;
    if (!occurrenceDate.isValid()) {
        n = std::numeric_limits<int>::max();
        if (ev->recurrenceEnd.kind != Scheduling::RecurrenceEnd::Never) {
            AstronomicalEventCalculator calculator;
            calculator.setLocationFromProject(0);
            n = Scheduling::OccurrenceQuery(*ev, calculator).occurrenceCount();
        }
    }
    if (ev->targetArray == Lumek::SchedulingEvent::TAG_ARRAY)
        return tr(
            "This/these event(s) will end when the active tag for this behaviour is next scheduled to change, or when the behaviour's timeout is reached",
            nullptr, n);
    return tr("This/these event(s) will end when the active scene for this space is next scheduled to change",
              nullptr, n);
}

void EditEndTimeWidget::reload(qint32)
{
    const auto extent = currentExtent();
    if (!extent)
        return;
    AstronomicalEventCalculator calculator;
    calculator.setLocationFromProject(0);
    using Scheduling::EventEndType;
    switch (extent->getEndType()) {
    case EventEndType::Duration: {
        m_rememberedDuration = std::chrono::seconds(extent->getDuration());
        const QDateTime start = Scheduling::extentStartDateTime(*extent, calculator);
        if (start.isValid()) {
            const QDateTime end = start.addSecs(extent->getDuration());
            m_rememberedEndTime = end.time();
            m_rememberedEndDate = end.date();
        }
        prepareAstroEnd(*extent, calculator);
        break;
    }
    case EventEndType::DateTime:
        m_rememberedEndDate = extent->getEndDate();
        m_rememberedEndTime = extent->getEndTime();
        m_rememberedDuration = std::chrono::seconds(Scheduling::extentLengthSecs(*extent, calculator));
        prepareAstroEnd(*extent, calculator);
        break;
    case EventEndType::Astronomical: {
        m_rememberedAstroEndDate = extent->getEndDate();
        m_rememberedEndDate = extent->getEndDate();
        m_rememberedAstroEnd = extent->getEndAstroTime();
        m_rememberedDuration = std::chrono::seconds(Scheduling::extentLengthSecs(*extent, calculator));
        const QDateTime end = Scheduling::extentEndDateTime(*extent, calculator);
        if (end.isValid())
            m_rememberedEndTime = end.time();
        break;
    }
    default:
        break;
    }

    const QSignalBlocker kindBlock(m_kind);
    const QSignalBlocker durationBlock(m_duration);
    const QSignalBlocker endDateBlock(m_endDate);
    const QSignalBlocker endTimeBlock(m_endTime);
    const QSignalBlocker astroDateBlock(m_astroEndDate);
    const QSignalBlocker astroBlock(m_astroEnd);
    const QSignalBlocker dayMonthBlock(m_dayMonth);

    const bool ordinary = !isGeneratedKind(tagSetKind);
    const int endKind = int(extent->getEndType());
    m_kind->setVisible(ordinary || isTimedTagKind());
    m_kind->setCurrentIndex(endKind);
    m_kind->setSegmentEnabled(0, ordinary);
    m_duration->setDaysHidden(!ordinary);
    m_endDate->setVisible(ordinary);
    m_astroEndDate->setVisible(ordinary);
    m_dayMonth->setVisible(tagSetKind == TagSet::Season);
    m_pages->setCurrentIndex(endKind);
    // Type-of-day and season events end where their tag set says: only the
    // season's next date is theirs to change.
    m_pages->setVisible(tagSetKind != TagSet::TypeOfDay && tagSetKind != TagSet::Season);
    m_kind->setSegmentEnabled(3, activatesTag());

    m_duration->setValue(m_rememberedDuration);
    if (m_rememberedEndDate.isValid()) {
        m_dayMonth->setDay(m_rememberedEndDate.day());
        m_dayMonth->setMonth(Tarnix::Month(m_rememberedEndDate.month() - 1));
    }
    m_endDate->setDate(m_rememberedEndDate);
    m_endTime->setTime(m_rememberedEndTime);
    m_astroEndDate->setDate(m_rememberedAstroEndDate);
    m_astroEnd->setValue(m_rememberedAstroEnd);
    m_autoEnd->setText(autoEndText());
    updateDateTimeSegmentText();
}

void EditEndTimeWidget::resetRememberedValues()
{
    m_rememberedDuration = std::chrono::seconds(3600);
    m_rememberedEndDate = QDate::currentDate();
    m_rememberedEndTime = QTime(13, 0);
    m_rememberedAstroEnd = {Scheduling::AstroType::Sunset, 0};
}
