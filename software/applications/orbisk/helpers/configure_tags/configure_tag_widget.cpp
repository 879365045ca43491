/*
 * Builds the forms that edit a single tag and turns the user's changes into undoable commands. A
 * tag enters through loadTag, which checks it and passes it to the subclass's setTag; that binds
 * the components to the id and calls refresh, which reads the archive back into the controls. Day
 * and date edits push a command on the engine's undo manager, while the name, number and time
 * components receive the manager through the FormBuilder. Setting a default tag is left to whoever
 * listens to the custom editor's signal.
 */
#include "orbisk/helpers/configure_tags/configure_tag_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/tag_commands.h"
#include "orbisk/helpers/configure_tags/day_check_box_widget.h"
#include "orbisk/helpers/configure_tags/day_month_widget.h"
#include "orbisk/helpers/configure_tags/form_component.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/widgets/user_number_spin_box.h"
#include "lx_objects/display_names.h"
#include "lx_objects/tag.h"

#include "tarnix_core/archive/typed_access.h"

#include "tarnix_widgets/input/day_in_month_spin_box.h"
#include "tarnix_widgets/input/month_combo_box.h"

#include <QCheckBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Lets an editor be built without an engine: the day and date handlers test the result and push
// nothing when it is null.
LumekUndoManager *undoOf(LumekAppEngine *engine)
{
    return engine ? engine->undoManager() : nullptr;
}

// A vertical layout without margins, led by the components' grid.
QVBoxLayout *columnWithGrid(QWidget *widget, FormBuilder &builder)
{
    // Constructing the layout on the widget installs it there. Qt refuses a second layout on the
    // same widget, so an editor calls this once.
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(builder.takeLayout());
    return layout;
}

} // namespace

ConfigureTagWidget::ConfigureTagWidget(QWidget *parent)
    : QWidget(parent), m_name(std::make_unique<TagNameComponent>()), m_number(std::make_unique<TagNumberComponent>())
{
}

ConfigureTagWidget::~ConfigureTagWidget() = default;

void ConfigureTagWidget::loadTag(Archive::ObjectId id)
{
    if (!latestObject<Tag>(id))
        return;
    // The kind belongs to the set, not the tag, so the owning set is looked up and compared. When
    // a check fails, the editor goes on showing the tag it had.
    const auto set = latestObject<TagSet>(UsageTracker::tagSetOfTag(id, 0));
    if (!set || set->getType() != tagSetType())
        return;
    // Must match the tag on display, because refreshCurrent and the day and date handlers take
    // their target from it.
    tagId = id;
    setTag(id);
}

void ConfigureTagWidget::changeEvent(QEvent *event)
{
    // Qt delivers this after a translator is installed or removed, so an open editor changes
    // language without being rebuilt.
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void ConfigureTagWidget::refreshName(Archive::ObjectId id)
{
    bool isDefault = false;
    const QString display = DisplayNames::tagName(qint32(id), &isDefault);
    if (isDefault) {
        m_name->setPlaceholderText(display);
        // The value is left empty instead of holding the default, so a default name is not
        // mistaken for one the user typed.
        m_name->setValue(QString());
    } else {
        // Becomes visible once the user empties the field, since a line edit shows its placeholder
        // only while it has no text.
        m_name->setPlaceholderText(DisplayNames::numberedTagName(qint32(id)));
        m_name->setValue(display);
    }
}

void ConfigureTagWidget::bindNameAndNumber(Archive::ObjectId id)
{
    m_name->objectId = id;
    m_number->objectId = id;
    m_number->setNumberArray(Tag::ARRAY_ID);
    // The set is looked up when the tag is bound and not on refresh, so the scope changes only
    // when setTag runs again.
    m_number->setNumberScope(UsageTracker::tagSetOfTag(id, 0));
}

void ConfigureTagWidget::refreshNumber(Archive::ObjectId id)
{
    // If no tag is found for the id, the number shown before stays.
    if (const auto tag = latestObject<Tag>(id))
        m_number->setValue(tag->id.number());
}

void ConfigureTagWidget::focusName()
{
    if (QLineEdit *edit = m_name->control()) {
        edit->setFocus(Qt::OtherFocusReason);
        // With the whole name selected, the first key typed replaces it.
        edit->selectAll();
    }
}

// Custom tags.

CustomTagWidget::CustomTagWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagWidget(parent), m_defaultButton(new QPushButton), m_defaultLabel(new QLabel), m_engine(engine)
{
    FormBuilder builder(FormBuilder::Grid, undoOf(engine));
    builder.add(*m_name);
    builder.add(*m_number);
    // Signal to signal, and on press instead of release: the widget only announces the wish.
    connect(m_defaultButton, &QPushButton::pressed, this, &CustomTagWidget::setAsDefault);
    QVBoxLayout *layout = columnWithGrid(this, builder);
    auto *row = new QHBoxLayout;
    row->addWidget(m_defaultButton);
    row->addWidget(m_defaultLabel);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    // Qt needs both controls in the same window to chain them, so this follows the layout, which
    // has given them a parent by now.
    setTabOrder(m_name->control(), m_number->control());
    setTabOrder(m_number->control(), m_defaultButton);
    // A click or Tab can land on the editor itself; focusInEvent then moves the focus on to the
    // name.
    setFocusPolicy(Qt::StrongFocus);
    retranslateUi();
}

void CustomTagWidget::retranslateUi()
{
    m_name->retranslateUi();
    m_number->retranslateUi();
    m_defaultButton->setText(tr("Set as default"));
    updateDefaultLabel();
}

void CustomTagWidget::updateDefaultLabel()
{
    // Uses the cached name, so a language change can rebuild the sentence without another look at
    // the tag.
    m_defaultLabel->setText(tr("%1 is the default tag").arg(m_displayName));
}

void CustomTagWidget::setTag(Archive::ObjectId id)
{
    bindNameAndNumber(id);
    // refresh leaves the number alone when it finds no tag, so the previous tag's number would
    // otherwise remain visible.
    if (id == Archive::INVALID_OBJECT)
        m_number->clearNumber();
    refresh(id);
}

void CustomTagWidget::refresh(Archive::ObjectId id)
{
    refreshName(id);
    const QString display = DisplayNames::tagName(qint32(id));
    if (display != m_displayName) {
        m_displayName = display;
        updateDefaultLabel();
    }
    const auto tag = latestObject<Tag>(id);
    if (!tag)
        return;
    m_number->setValue(tag->id.number());
    const auto set = latestObject<TagSet>(UsageTracker::tagSetOfTag(id, 0));
    // The button and the label take turns in the row: the set's default tag shows the label,
    // another tag the button. If the set can't be read, the tag counts as not being the default
    // and the button shows.
    const bool isDefault = set && Archive::ObjectId(set->getDefaultTag()) == id;
    m_defaultButton->setVisible(!isDefault);
    m_defaultLabel->setVisible(isDefault);
}

void CustomTagWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    focusName();
}

// 24-hour rhythm tags.

AstroOrActualTagWidget::AstroOrActualTagWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagWidget(parent), m_time(std::make_unique<AstroOrActualTimeComponent>(0))
{
    FormBuilder builder(FormBuilder::Grid, undoOf(engine));
    builder.add(*m_name);
    builder.add(*m_number);
    builder.add(*m_time);
    QVBoxLayout *layout = columnWithGrid(this, builder);
    layout->addStretch(1);
    setTabOrder(m_name->control(), m_number->control());
    setTabOrder(m_number->control(), m_time->eventList());
    setFocusPolicy(Qt::StrongFocus);
    retranslateUi();
}

AstroOrActualTagWidget::~AstroOrActualTagWidget() = default;

void AstroOrActualTagWidget::retranslateUi()
{
    m_name->retranslateUi();
    m_number->retranslateUi();
    m_time->retranslateUi();
}

void AstroOrActualTagWidget::setTag(Archive::ObjectId id)
{
    bindNameAndNumber(id);
    if (id == Archive::INVALID_OBJECT)
        m_number->clearNumber();
    // The component's refresh takes no id, so it has to be bound before refresh(id) reaches it.
    m_time->objectId = id;
    refresh(id);
}

void AstroOrActualTagWidget::refresh(Archive::ObjectId id)
{
    refreshName(id);
    refreshNumber(id);
    m_time->refresh();
}

void AstroOrActualTagWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    focusName();
}

// Type-of-day tags.

DaysOfWeekTagWidget::DaysOfWeekTagWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagWidget(parent), m_question(new QLabel), m_engine(engine)
{
    FormBuilder builder(FormBuilder::Grid, undoOf(engine));
    builder.add(*m_name);
    builder.add(*m_number);
    QVBoxLayout *layout = columnWithGrid(this, builder);
    layout->addWidget(m_question);
    // Qt counts Sunday as 7; the tags count it as 0.
    quint8 day = quint8(QLocale().firstDayOfWeek() % 7);
    // Taken by reference, because the loop fills the array. With Monday as first day the boxes get
    // 1, 2, 3, 4, 5, 6, 0; with Sunday first, 7 % 7 gives 0 and they run from 0 to 6.
    for (DayCheckBoxWidget *&box : m_dayBoxes) {
        box = new DayCheckBoxWidget;
        box->day = day;
        connect(box, &DayCheckBoxWidget::dayToggled, this,
                [this](quint8 toggled, bool checked) { onDayToggled(toggled, checked); });
        layout->addWidget(box);
        day = quint8((day + 1) % 7);
    }
    layout->addStretch();
    setFocusProxy(m_name->control());
    retranslateUi();
}

void DaysOfWeekTagWidget::retranslateUi()
{
    m_name->retranslateUi();
    m_number->retranslateUi();
    m_question->setText(tr("On which days of the week is this tag active?"));
    const QLocale locale;
    // Day 0 becomes 7 again, since QLocale counts from 1 to 7 and has no name for 0. A language
    // change renames the boxes but keeps their order.
    for (DayCheckBoxWidget *box : m_dayBoxes)
        box->checkBox()->setText(locale.standaloneDayName(box->day == 0 ? 7 : box->day, QLocale::LongFormat));
}

void DaysOfWeekTagWidget::setTag(Archive::ObjectId id)
{
    bindNameAndNumber(id);
    m_previousDayOwners.clear();
    for (DayCheckBoxWidget *box : m_dayBoxes) {
        box->clearLabels();
        const Archive::ObjectId holder = UsageTracker::dayOfWeekTag(box->day, 0);
        // A day this tag already holds is noted as having no earlier owner, so unticking it leaves
        // it unset instead of handing it to some tag.
        m_previousDayOwners[box->day] = holder == id ? Archive::INVALID_OBJECT : holder;
    }
    refresh(id);
}

void DaysOfWeekTagWidget::refresh(Archive::ObjectId id)
{
    refreshName(id);
    const auto tag = latestObject<DaysOfWeekTag>(id);
    if (!tag)
        return;
    m_number->setValue(tag->id.number());
    for (DayCheckBoxWidget *box : m_dayBoxes) {
        const bool held = tag->hasDay(box->day);
        // Without this, ticking a box to match the archive could be taken for a user's edit and
        // pushed as a command. The former blocking state is put back afterwards, so a block set by
        // a caller survives.
        const bool blocked = box->checkBox()->blockSignals(true);
        box->checkBox()->setChecked(held);
        box->checkBox()->blockSignals(blocked);
        if (held) {
            box->clearLabels();
            continue;
        }
        // An unticked day tells the user who holds it, or that nobody does, before they take it
        // over.
        const Archive::ObjectId holder = UsageTracker::dayOfWeekTag(box->day, 0);
        if (holder == Archive::INVALID_OBJECT) {
            box->ownerLabel()->hide();
            box->notSetLabel()->setText(tr("Not set"));
            box->notSetLabel()->show();
        } else {
            box->notSetLabel()->hide();
            const QString name = DisplayNames::tagName(qint32(holder));
            box->ownerLabel()->setText(name);
            box->ownerLabel()->setVisible(!name.isEmpty());
        }
    }
}

void DaysOfWeekTagWidget::onDayToggled(quint8 day, bool checked)
{
    const auto found = m_previousDayOwners.find(day);
    const Archive::ObjectId previous = found == m_previousDayOwners.end() ? Archive::INVALID_OBJECT : found->second;
    // Unticking a day taken from another tag gives it back to that tag.
    const bool toThis = checked || previous == Archive::INVALID_OBJECT;
    // Example: Monday (1) belonged to tag B when tag A was opened. Ticking it sends day 1, A,
    // true; unticking it sends day 1, B, true. Had nobody owned Monday, unticking would send day
    // 1, A, false.
    const Archive::ObjectId target = toThis ? tagId : previous;
    if (LumekUndoManager *undo = undoOf(m_engine))
        undo->push(std::make_unique<SetDayInDayOfWeekTagCommand>(day, qint32(target), toThis ? checked : true));
}

// Season tags.

AnnualEventTagWidget::AnnualEventTagWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagWidget(parent), m_question(new QLabel), m_date(new DayMonthWidget), m_engine(engine)
{
    FormBuilder builder(FormBuilder::Grid, undoOf(engine));
    builder.add(*m_name);
    builder.add(*m_number);
    connect(m_date, &DayMonthWidget::dateChanged, this,
            [this](int day, Tarnix::Month month) { onDateChanged(day, int(month)); });
    QVBoxLayout *layout = columnWithGrid(this, builder);
    layout->addWidget(m_question);
    layout->addWidget(m_date);
    layout->addStretch();
    setFocusProxy(m_name->control());
    retranslateUi();
}

void AnnualEventTagWidget::retranslateUi()
{
    m_name->retranslateUi();
    m_number->retranslateUi();
    m_question->setText(tr("Set when this season starts each year"));
}

void AnnualEventTagWidget::setTag(Archive::ObjectId id)
{
    bindNameAndNumber(id);
    refresh(id);
}

void AnnualEventTagWidget::refresh(Archive::ObjectId id)
{
    refreshName(id);
    const auto tag = latestObject<AnnualEventTag>(id);
    if (!tag)
        return;
    m_number->setValue(tag->id.number());
    const int month = tag->getMonthIndex();
    // An index outside 0 to 11 is not cast to a month; the month shown before stays, and the day
    // is still set.
    if (month >= 0 && month < 12)
        m_date->setMonth(Tarnix::Month(month));
    m_date->setDay(tag->day);
}

void AnnualEventTagWidget::onDateChanged(int day, int month)
{
    // Day and month travel in one command, even if just one of them changed. The month keeps the
    // zero-based index that refresh reads: index 0 is shown as Tarnix::Month(0) and comes back as
    // 0.
    if (LumekUndoManager *undo = undoOf(m_engine))
        undo->push(std::make_unique<SetAnnualEventTagDateCommand>(qint32(tagId), day, quint8(month)));
}

// Rotary dial tags: the place in the set is the dial position, so only the
// name is edited.

RotaryDialTagWidget::RotaryDialTagWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagWidget(parent), m_engine(engine)
{
    FormBuilder builder(FormBuilder::Grid, undoOf(engine));
    builder.add(*m_name);
    QVBoxLayout *layout = columnWithGrid(this, builder);
    layout->addStretch();
    setFocusPolicy(Qt::StrongFocus);
    retranslateUi();
}

void RotaryDialTagWidget::retranslateUi()
{
    m_name->retranslateUi();
}

void RotaryDialTagWidget::setTag(Archive::ObjectId id)
{
    // The base class creates a number component here too, but it is not in this form, so the name
    // is bound directly instead of through bindNameAndNumber.
    m_name->objectId = id;
    refresh(id);
}

void RotaryDialTagWidget::refresh(Archive::ObjectId id)
{
    refreshName(id);
}

void RotaryDialTagWidget::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    focusName();
}
