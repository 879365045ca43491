/*
 * Edits one open period through weekday and time fields, and wraps that form in a wizard page that
 * can also create a period. selectPeriod stores the event id, chooses between the same-day and the
 * closing-day layout, and loads the fields from the opening times model. A change by the user goes
 * out as a command to the engine's undo manager, and the model's itemsChanged signal brings the
 * result back through refresh. Refresh blocks the fields' signals while it loads them, which keeps
 * this loop from pushing further commands. The page copies its tag set id into the form in entered
 * and resets both ids when it is left, so the id has to be set again before the next visit.
 */
#include "orbisk/helpers/configure_tags/opening_times/configure_open_period_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/open_period_commands.h"
#include "orbisk/models/opening_times_model.h"
#include "orbisk/widgets/lumek_header_label.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_gui/operations/schedule_builder.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/date_time.h"
#include "tarnix_core/util/edit_hooks.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <optional>

namespace {

// Upper limit for a period that ends at midnight to still count as closing on the same day.
constexpr qint64 SECONDS_PER_DAY = 86400;

// Looks the event up in the model on each call. A missing engine, a missing model and an unset id
// give the same empty result, so callers need a single test.
std::optional<Scheduling::EventInstance> occurrenceOf(LumekAppEngine *engine, Archive::ObjectId id)
{
    if (!engine || !engine->openingTimesModel() || id == Archive::INVALID_OBJECT)
        return std::nullopt;
    return engine->openingTimesModel()->findItem(id);
}

} // namespace

DaySelect::DaySelect(QWidget *parent) : TranslatableWidget<QComboBox, Ui::NoForm>(parent)
{
    // The weekday number travels as item data, with Sunday as 0 in last place, so row and number
    // differ: row 0 is day 1 and row 6 is day 0. The texts start empty and are filled by
    // retranslateUi.
    for (int day : {1, 2, 3, 4, 5, 6, 0})
        addItem(QString(), day);
    retranslateUi();
}

void DaySelect::retranslateUi()
{
    for (int i = 0; i < count(); ++i)
        setItemText(i, Tarnix::weekdayName(uint8_t(itemData(i).toInt())));
}

void DaySelect::selectDay(quint8 weekday)
{
    // Searches by the stored number, not by row. A number outside 0 to 6 is not found and leaves
    // the selection as it was.
    const int item = findData(int(weekday));
    if (item >= 0)
        setCurrentIndex(item);
}

quint8 DaySelect::day() const { return quint8(currentData().toInt()); }

ConfigureOpenPeriodWidget::ConfigureOpenPeriodWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), openingDay(new DaySelect), openingTime(new QTimeEdit),
      sameDayCheck(new QCheckBox), closingDay(new DaySelect), closingTime(new QTimeEdit),
      closingDayStack(new QStackedWidget), closingLabelStack(new QStackedWidget), opensLabel(new QLabel),
      openingTimeLabel(new QLabel), closesLabel(new QLabel), closingTimeLabel(new QLabel), sameDayLabel(new QLabel),
      appEngine(engine)
{
    // Both stacks hold the closing-day variant first and the same-day variant second.
    // setSameDayMode switches them together so that label and field match.
    closingDayStack->addWidget(closingDay);
    closingDayStack->addWidget(sameDayCheck);
    closingLabelStack->addWidget(closesLabel);
    closingLabelStack->addWidget(sameDayLabel);
    for (QLabel *label : {opensLabel, closesLabel, sameDayLabel})
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(opensLabel, 0, 0);
    grid->addWidget(openingDay, 0, 1);
    grid->addWidget(openingTimeLabel, 0, 2);
    grid->addWidget(openingTime, 0, 3);
    grid->addWidget(closingLabelStack, 1, 0);
    grid->addWidget(closingDayStack, 1, 1);
    grid->addWidget(closingTimeLabel, 1, 2);
    grid->addWidget(closingTime, 1, 3);
    grid->setColumnStretch(4, 1);
    grid->setRowStretch(2, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(grid);
    layout->addStretch(1);

    // In same-day mode a new opening day moves the period; otherwise it changes the start alone. A
    // new opening time is pushed as a start change in both modes.
    connect(openingDay, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this] { pushStart(sameDayCheck->isChecked()); });
    connect(openingTime, &QTimeEdit::timeChanged, this, [this] { pushStart(false); });
    connect(closingDay, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] { pushEnd(); });
    connect(closingTime, &QTimeEdit::timeChanged, this, [this] { pushEnd(); });
    // The box is shown checked, so a click on it means leaving same-day mode. This swaps in the
    // weekday list and pushes no command; a later change in that list does.
    connect(sameDayCheck, &QCheckBox::clicked, this, [this] { setSameDayMode(false); });
    if (engine && engine->openingTimesModel())
        connect(engine->openingTimesModel(), &OpeningTimesModel::itemsChanged, this,
                &ConfigureOpenPeriodWidget::refresh);
    retranslateUi();
}

void ConfigureOpenPeriodWidget::retranslateUi()
{
    opensLabel->setText(tr("Opens"));
    openingTimeLabel->setText(tr("Time"));
    closesLabel->setText(tr("Closes"));
    closingTimeLabel->setText(tr("Time"));
    sameDayLabel->setText(tr("Closes on same day"));
}

bool ConfigureOpenPeriodWidget::showsPeriod() const { return occurrenceOf(appEngine, eventId).has_value(); }

bool ConfigureOpenPeriodWidget::isSameDayMode() const { return closingDayStack->currentWidget() == sameDayCheck; }

void ConfigureOpenPeriodWidget::setSameDayMode(bool sameDay)
{
    // The cast gives both branches a common type, since QCheckBox and DaySelect pointers do not
    // convert to each other.
    closingDayStack->setCurrentWidget(sameDay ? static_cast<QWidget *>(sameDayCheck) : closingDay);
    closingLabelStack->setCurrentWidget(sameDay ? sameDayLabel : closesLabel);
    // Keeps the programmatic change from being announced as a toggle, and restores the earlier
    // blocking state afterwards.
    const bool blocked = sameDayCheck->blockSignals(true);
    sameDayCheck->setChecked(sameDay);
    sameDayCheck->blockSignals(blocked);
}

void ConfigureOpenPeriodWidget::selectPeriod(Archive::ObjectId id)
{
    // Stored before the lookup because refresh and the push methods read eventId. If the model
    // does not know the id, the fields keep their contents and edits are dropped.
    eventId = id;
    const auto occurrence = occurrenceOf(appEngine, id);
    if (!occurrence)
        return;
    // A period up to midnight ends on the next date but still counts as same-day. Monday 09:00
    // plus 54000 s ends Tuesday 00:00 and qualifies; plus 140400 s it ends Wednesday 00:00 and is
    // too long for this test. The mode is chosen here and not in refresh, so a model change does
    // not swap the layout during editing.
    const bool endsAtMidnight = occurrence->start.addSecs(occurrence->duration).time() == QTime(0, 0);
    setSameDayMode(occurrence->getDaysSpanned() <= 0 ||
                   (occurrence->duration <= SECONDS_PER_DAY && endsAtMidnight));
    refresh();
}

void ConfigureOpenPeriodWidget::refresh()
{
    const auto occurrence = occurrenceOf(appEngine, eventId);
    if (!occurrence)
        return;
    const QDateTime end = occurrence->start.addSecs(occurrence->duration);
    // Without these blockers, loading the fields would push commands as if the user had edited
    // them. They last until the method returns, but do not cover startDayChanged, which this
    // widget itself emits.
    const QSignalBlocker a(openingDay), b(openingTime), c(closingDay), d(closingTime);
    openingDay->selectDay(Tarnix::weekdayOf(occurrence->start.date()));
    openingTime->setTime(occurrence->start.time());
    // Loaded in same-day mode too, although the list is hidden then, because pushEnd reads it in
    // both modes. Monday 09:00 with 28800 s loads Monday and 17:00.
    closingDay->selectDay(Tarnix::weekdayOf(end.date()));
    closingTime->setTime(end.time());
    emit startDayChanged();
}

void ConfigureOpenPeriodWidget::clear()
{
    // Resets the ids and leaves the fields as they are. With no event id showsPeriod is false, so
    // later field changes push nothing.
    eventId = Archive::INVALID_OBJECT;
    tagSetId = Archive::INVALID_OBJECT;
}

void ConfigureOpenPeriodWidget::pushStart(bool move)
{
    // The period is looked up again before a push, so an edit is ignored once the model no longer
    // holds the event.
    if (!appEngine || !showsPeriod())
        return;
    const qint32 day = openingDay->day();
    if (move)
        appEngine->undoManager()->push(
            std::make_unique<MoveOpenPeriodCommand>(qint32(eventId), day, openingTime->time(), qint32(tagSetId)));
    else
        appEngine->undoManager()->push(
            std::make_unique<SetOpenPeriodStartCommand>(qint32(eventId), day, openingTime->time(), qint32(tagSetId)));
}

void ConfigureOpenPeriodWidget::pushEnd()
{
    if (!appEngine || !showsPeriod())
        return;
    appEngine->undoManager()->push(std::make_unique<SetOpenPeriodEndCommand>(
        qint32(eventId), closingDay->day(), closingTime->time(), qint32(tagSetId)));
}

ConfigureOpenPeriodPage::ConfigureOpenPeriodPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(std::make_unique<HelperUndoManager>(engine), wizard), titleLabel(new LumekTitleLabel),
      periodWidget(new ConfigureOpenPeriodWidget(engine))
{
    connect(periodWidget, &ConfigureOpenPeriodWidget::startDayChanged, this, &ConfigureOpenPeriodPage::updateTitle);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(titleLabel);
    layout->addWidget(periodWidget, 1);
}

void ConfigureOpenPeriodPage::selectPeriod(Archive::ObjectId id) { periodWidget->selectPeriod(id); }

Archive::ObjectId ConfigureOpenPeriodPage::createPeriod(const OpenPeriod &range)
{
    const QString failure = tr("Create open period helper page");
    try {
        // An early return or an exception leaves this scope before commit is reached.
        Archive::EditTransaction edit(0);
        auto set = Archive::editObject<OpeningTimesTagSet>(tagSetId, 0);
        if (!set)
            return Archive::INVALID_OBJECT;
        set->addOpenPeriod(range.openDay, range.openTime, range.closeDay, range.closeTime);
        ScheduleBuilder builder(0);
        // Must follow addOpenPeriod, since the rebuild turns the new period into a scheduled
        // event. The first created event's id is what the caller can pass to selectPeriod.
        builder.rebuildTagSet(tagSetId);
        const auto first = builder.createdEvents().find_first();
        edit.commit();
        return first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first);
    } catch (const Archive::archive_exception &error) {
        // The first matching handler wins, so the specific exception stands before the general
        // one. The hooks may be unset and are tested before the call.
        if (auto &report = EditHooks::archiveError())
            report(failure, error);
    } catch (const std::exception &) {
        if (auto &report = EditHooks::otherError())
            report(failure);
    }
    return Archive::INVALID_OBJECT;
}

void ConfigureOpenPeriodPage::retranslateUi()
{
    // Reads creating, so the flag has to be set before entered runs this method.
    setFinishButtonText(creating ? tr("Create") : tr("Commit"));
    updateTitle();
}

void ConfigureOpenPeriodPage::updateTitle()
{
    // Without a loaded period the title and the undo text stay as they were. Loading one emits
    // startDayChanged, which leads back here.
    if (!periodWidget->showsPeriod())
        return;
    const QString text = creating ? tr("Create open period") : tr("Edit open period");
    titleLabel->setText(text);
    if (HelperUndoManager *scope = undoManager())
        scope->undoText = text;
}

void ConfigureOpenPeriodPage::entered()
{
    // Commands carry the form's copy of the id, so it has to be in place before the user edits.
    periodWidget->tagSetId = tagSetId;
    retranslateUi();
}

bool ConfigureOpenPeriodPage::canLeave(HelperLeaveReason reason)
{
    // The question appears only on Cancel with undoable changes. A refusal returns before anything
    // is cleared, so the page stays usable with its period.
    if (reason == HelperLeave::Cancel && undoManager() && undoManager()->hasUndoableChanges() &&
        !confirmDiscardChanges())
        return false;
    periodWidget->clear();
    tagSetId = Archive::INVALID_OBJECT;
    return true;
}
