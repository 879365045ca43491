/*
 * Shows an event's recurrence, series end and exception ranges, and turns edits into commands. The
 * slots do not write to the event themselves: they push a command, and reload() reads the stored
 * event back into the widgets with signals blocked, so that loading is not taken for editing. The
 * kind of tag set behind the event decides which controls appear and which command an edit
 * becomes. The last end date and count read are remembered, so that switching the end kind to and
 * fro brings them back.
 */
#include "orbisk/helpers/schedule/edit_recurrences_widget.h"

#include "orbisk/commands/schedule_commands.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/helpers/schedule/exception_date_range_list_edit.h"
#include "orbisk/helpers/schedule/recurrence_edit.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/lumek_segmented_control.h"
#include "orbisk/widgets/scaled_spacer.h"

#include "lx_objects/tag_set.h"

#include "tarnix_widgets/shrink_wrapped_views.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

EditRecurrencesWidget::EditRecurrencesWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget(parent), ScheduledEventEditor(engine), m_subtitle(new LumekSubtitleLabel(this)),
      m_recurrence(new RecurrenceEdit(this)), m_dailyNotice(new QLabel(this)), m_yearlyNotice(new QLabel(this)),
      m_endQuestion(new QLabel(this)), m_endKind(new LumekSegmentedControl(this)),
      m_endPages(new Tarnix::ShrinkWrappedStackedWidget(this)), m_endDate(new QDateEdit(this)),
      m_count(new QSpinBox(this)), m_forever(new QLabel(this)), m_exceptions(new ExceptionDateRangeListEdit(this))
{
    // The member is declared as a plain QStackedWidget; the cast holds because the initializer
    // list creates the derived type.
    static_cast<Tarnix::ShrinkWrappedStackedWidget *>(m_endPages)->setFullSizeDirections(1);
    // Segments and pages share their index: 0 is the date, 1 the count, 2 forever. The texts stay
    // empty until retranslateUi() runs at the end of the constructor.
    for (int i = 0; i < 3; ++i)
        m_endKind->addSegment(QString());
    // Raises the spin box from its initial 0 to 2, which emits valueChanged. Nothing is pushed,
    // because the signal is connected only further down. Values outside the range are clamped on
    // display, so a stored count of 1500 shows as 1000.
    m_count->setRange(2, 1000);
    m_endPages->addWidget(editorPage(m_endPages, {m_endDate}, false));
    m_endPages->addWidget(editorPage(m_endPages, {m_count}, false));
    m_endPages->addWidget(editorPage(m_endPages, {m_forever}, false));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_subtitle);
    layout->addWidget(m_recurrence);
    layout->addWidget(m_dailyNotice);
    layout->addWidget(m_yearlyNotice);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_endQuestion);
    auto *endRow = new QHBoxLayout;
    endRow->addWidget(m_endKind);
    endRow->addStretch();
    layout->addLayout(endRow);
    layout->addWidget(m_endPages);
    layout->addItem(createScaledSpacer());
    layout->addWidget(m_exceptions);
    setFocusProxy(m_recurrence);

    connect(m_recurrence, &RecurrenceEdit::editingFinished, this, &EditRecurrencesWidget::setRecurrence);
    // Picking an end kind changes the event at once, with the remembered value. Without a
    // remembered date the series is made to end on the event's own start date: a series starting
    // on 4 May gets 4 May as its end, for the user to move later.
    connect(m_endKind, &SegmentedControl::currentIndexChanged, this, [this](int index) {
        m_endPages->setCurrentIndex(index);
        if (index == 0) {
            if (m_rememberedEndDate.isValid()) {
                setRecurrenceEndDate(m_rememberedEndDate);
            } else if (const auto ev = storedEvent()) {
                push(LumekOperations::setEventRecurrenceEndDate(Archive::ObjectId(eventId), ev->extent.startDate));
            }
        } else if (index == 1) {
            setOccurrenceCount(m_rememberedCount);
        } else if (index == 2) {
            push(LumekOperations::setEventRecurrenceForever(Archive::ObjectId(eventId)));
        }
    });
    // Focus follows a click rather than the index change, so a kind switched in some other way
    // leaves the focus alone. Index 2 shows only a label and has nothing to focus.
    connect(m_endKind, &SegmentedControl::clicked, this, [this](int index) {
        if (index == 0)
            m_endDate->setFocus(Qt::OtherFocusReason);
        else if (index == 1)
            m_count->setFocus(Qt::OtherFocusReason);
    });
    connect(m_endDate, &QDateEdit::userDateChanged, this, &EditRecurrencesWidget::setRecurrenceEndDate);
    connect(m_count, qOverload<int>(&QSpinBox::valueChanged), this, &EditRecurrencesWidget::setOccurrenceCount);
    // The last argument of the command tells adding (true) from removing (false). A single range
    // is added at a time, but several can be removed in one command.
    connect(m_exceptions, &ExceptionDateRangeListEdit::rangeAdded, this, [this](const Scheduling::DateRange &range) {
        push(std::make_unique<AddOrRemoveExceptionsCommand>(Archive::ObjectId(eventId), range, true));
    });
    connect(m_exceptions, &ExceptionDateRangeListEdit::rangesRemoved, this,
            [this](const QList<Scheduling::DateRange> &ranges) {
                push(std::make_unique<AddOrRemoveExceptionsCommand>(Archive::ObjectId(eventId), ranges, false));
            });
    retranslateUi();
}

void EditRecurrencesWidget::retranslateUi()
{
    m_subtitle->setText(tr("Set when the event will recur"));
    m_dailyNotice->setText(tr("This event will recur daily forever."));
    m_yearlyNotice->setText(tr("This event will recur yearly forever."));
    m_endQuestion->setText(tr("When should the recurrence end?"));
    m_endKind->setSegmentText(0, tr("Date"));
    m_endKind->setSegmentText(1, tr("Number of times"));
    m_endKind->setSegmentText(2, tr("Recur forever"));
    m_forever->setText(tr("This event will recur forever."));
    m_exceptions->setTitle(tr("Exceptions"));
    // The read-only tip is set by reload() in the language of that moment, so it has to be set
    // again when the language changes.
    if (m_exceptions->isReadOnly())
        m_exceptions->setAddToolTip(tr("Cannot add an exception to this series"));
}

void EditRecurrencesWidget::updateVisibility()
{
    // reload() leaves early on the same condition, so the two tests must stay in step.
    setVisible(!occurrenceDate.isValid());
}

// A type-of-day event accepts only a change of weekday, which goes to its tag. Edits to other
// generated kinds are dropped, and an ordinary event takes the recurrence whole.
void EditRecurrencesWidget::setRecurrence(const Scheduling::Recurrence &recurrence)
{
    if (tagSetKind == TagSet::TypeOfDay)
        pushDayOfTypeOfDay(recurrence);
    else if (!isGeneratedKind(tagSetKind))
        push(std::make_unique<SetEventRecurrenceCommand>(Archive::ObjectId(eventId), recurrence));
}

// Finds the one weekday that was switched by comparing the stored mask with the edited one. From
// 0000011 to 0000111 the difference is 0000100, which is bit 2 and so day 3, and it counts as
// added. Bit 6 wraps round to day 0.
void EditRecurrencesWidget::pushDayOfTypeOfDay(const Scheduling::Recurrence &recurrence)
{
    const auto ev = storedEvent();
    if (!ev)
        return;
    const quint8 before = ev->recurrence.getWeekdayMask();
    const quint8 after = recurrence.getWeekdayMask();
    const quint8 changed = before ^ after;
    // 7 lies outside the days 0 to 6 and remains when no bit or more than one bit differs.
    quint8 day = 7;
    // One day at a time: anything else is refused by the command itself.
    for (int bit = 0; bit < 7; ++bit) {
        if (changed == (1u << bit))
            day = quint8((bit + 1) % 7);
    }
    // True when the edited mask has a bit that the stored one lacks, so the day is added;
    // otherwise it is removed.
    push(std::make_unique<SetDayInDayOfWeekTagCommand>(day, eventTag(), (after & ~before) != 0));
}

void EditRecurrencesWidget::setRecurrenceEndDate(const QDate &date)
{
    push(LumekOperations::setEventRecurrenceEndDate(Archive::ObjectId(eventId), date));
}

void EditRecurrencesWidget::setOccurrenceCount(int count)
{
    push(LumekOperations::setEventOccurrenceCount(Archive::ObjectId(eventId), count));
}

void EditRecurrencesWidget::reload(qint32)
{
    const auto ev = storedEvent();
    if (!ev || occurrenceDate.isValid())
        return;
    // The start date goes along with the recurrence, since the editor takes both in one call.
    m_recurrence->setRecurrence(ev->recurrence, ev->extent.startDate);

    // Folds every kind that is not generated into ORDINARY_EVENT, so that the tests below need
    // only one comparison.
    const quint8 kind = isGeneratedKind(tagSetKind) ? tagSetKind : ORDINARY_EVENT;
    const bool ordinary = kind == ORDINARY_EVENT;
    // A type-of-day event keeps the editor for its weekdays but loses the type selector, as its
    // recurrence type is not open to change.
    const bool editorShown = ordinary || kind == TagSet::TypeOfDay;
    m_recurrence->setVisible(editorShown);
    m_recurrence->typeEdit()->setVisible(ordinary);
    m_forever->setVisible(editorShown);
    const bool readOnly =
        kind == TagSet::TwentyFourHourRhythm || kind == TagSet::TypeOfDay || kind == TagSet::Season;
    m_exceptions->setReadOnly(readOnly);
    // Day-or-night and opening-times lists stay editable, so their add
    // action keeps the ordinary tip.
    if (readOnly)
        m_exceptions->setAddToolTip(tr("Cannot add an exception to this series"));
    else
        m_exceptions->resetAddToolTip();

    using Scheduling::RecurrenceType;
    // Stands in for the hidden editor, so that a generated daily or yearly event still says how it
    // repeats.
    m_dailyNotice->setVisible(!editorShown && ev->recurrence.type == RecurrenceType::Daily);
    m_yearlyNotice->setVisible(!editorShown && ev->recurrence.type == RecurrenceType::Yearly);

    const bool recurs = ev->recurrence.type != RecurrenceType::Once;
    m_endQuestion->setVisible(recurs && ordinary);
    m_endKind->setVisible(recurs && ordinary);
    m_endPages->setVisible(recurs);
    m_exceptions->setVisible(recurs);
    if (!recurs)
        return;
    // Only the value that belongs to the current end kind is refreshed. If a series ends after 5
    // times and the user picks forever, 5 stays remembered, and going back to the count pushes 5
    // again.
    const Scheduling::RecurrenceEnd &end = ev->recurrenceEnd;
    if (end.kind == Scheduling::RecurrenceEnd::OnDate)
        m_rememberedEndDate = end.endDate;
    else if (end.kind == Scheduling::RecurrenceEnd::AfterCount)
        m_rememberedCount = end.count;

    // The setters below emit the very signals the constructor connected. Unblocked, merely loading
    // an event would push commands for it.
    const QSignalBlocker kindBlock(m_endKind);
    const QSignalBlocker dateBlock(m_endDate);
    const QSignalBlocker countBlock(m_count);
    const QSignalBlocker exceptionsBlock(m_exceptions);
    // The end kind serves directly as an index, so its enumerators must run in segment order:
    // date, count, forever. The page is set separately because the blocked control cannot switch
    // it.
    m_endKind->setCurrentIndex(int(end.kind));
    m_endPages->setCurrentIndex(int(end.kind));
    // QDateEdit ignores an invalid date, so with nothing remembered the field keeps what it showed
    // before.
    m_endDate->setDate(m_rememberedEndDate);
    m_count->setValue(m_rememberedCount);
    m_exceptions->setRanges(QList<Scheduling::DateRange>(ev->excludedRanges.begin(), ev->excludedRanges.end()));
}

// Afterwards the date segment falls back to the event's start date, until reload() meets a series
// that ends on a date.
void EditRecurrencesWidget::resetRememberedValues()
{
    m_rememberedEndDate = QDate();
}
