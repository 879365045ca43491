/*
 * Edits the starts of a day and a night tag in two form components and checks that day sorts
 * before night. An edit raises a component's valueChanged, which this widget resends as
 * dayStartChanged or nightStartChanged with a fresh sort key; these feed the validator, whose
 * validityChanged is passed on. setTagSet() has to come first, since it creates the validator and
 * loads both components. The validator only stores times until validateForCommit() activates it.
 */
#include "orbisk/helpers/configure_tags/day_or_night_tags_widget.h"

#include "orbisk/helpers/configure_tags/form_component.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A null QTime counts as 0 ms, so this key sits at midnight with order 0.
TimeSortKey invalidTime()
{
    TimeSortKey key;
    key.msecs = QTime().msecsSinceStartOfDay();
    key.order = 0;
    return key;
}

// isAncestorOf() is false for the widget itself, hence the separate equality test.
bool inside(QWidget *widget, QWidget *container)
{
    return widget && container && (widget == container || container->isAncestorOf(widget));
}

} // namespace

EndTimeAfterStartTimeValidator::EndTimeAfterStartTimeValidator() : start(invalidTime()), end(invalidTime()) {}

void EndTimeAfterStartTimeValidator::setStart(const TimeSortKey &time)
{
    // Stored even while inactive, so that activate() has both current times to compare.
    start = time;
    if (active)
        check();
}

void EndTimeAfterStartTimeValidator::setEnd(const TimeSortKey &time)
{
    end = time;
    if (active)
        check();
}

void EndTimeAfterStartTimeValidator::activate()
{
    active = true;
    check();
}

void EndTimeAfterStartTimeValidator::check()
{
    // Equal keys fail, since night has to start strictly later. The signal goes out after each
    // check, even if the result is the same.
    valid = start < end;
    emit validityChanged();
}

DayOrNightTagsWidget::DayOrNightTagsWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagSetWidget(engine, parent), rulesLabel(new QLabel),
      dayStartComponent(std::make_unique<AstroOrActualTimeComponent>(1)),
      nightStartComponent(std::make_unique<AstroOrActualTimeComponent>(2)),
      builder(std::make_unique<FormBuilder>(FormBuilder::Column, undoManager))
{
    rulesLabel->setWordWrap(true);
    for (AstroOrActualTimeComponent *component : {dayStartComponent.get(), nightStartComponent.get()}) {
        // add() creates the component's widgets, so it must run before editorWidget() is used as
        // focus proxy.
        builder->add(*component);
        component->setShowTagName(true);
    }
    setFocusProxy(dayStartComponent->editorWidget());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rulesLabel);
    layout->addLayout(builder->takeLayout());
    layout->addStretch(1);
    connect(dayStartComponent.get(), &FormComponent::valueChanged, this,
            [this] { emit dayStartChanged(dayStartComponent->astroTime()); });
    connect(nightStartComponent.get(), &FormComponent::valueChanged, this,
            [this] { emit nightStartChanged(nightStartComponent->astroTime()); });
    retranslateUi();
}

// Defined here because the unique_ptr members need the complete component and builder types, which
// the header only forward-declares.
DayOrNightTagsWidget::~DayOrNightTagsWidget() = default;

void DayOrNightTagsWidget::retranslateUi()
{
    rulesLabel->setText(tr("The schedule will be automatically created based on these rules:"));
    dayStartComponent->setMessage(tr("Night-time start must be later than Daytime start"));
    dayStartComponent->retranslateUi();
    nightStartComponent->retranslateUi();
}

void DayOrNightTagsWidget::setTagSet(Archive::ObjectId id)
{
    // Replacing the validator drops the old one's connections and its activated state, so a newly
    // shown set is not checked until its own commit attempt.
    validator = std::make_unique<EndTimeAfterStartTimeValidator>();
    EndTimeAfterStartTimeValidator *current = validator.get();
    connect(current, &EndTimeAfterStartTimeValidator::validityChanged, this,
            &ConfigureTagSetWidget::validityChanged);
    connect(this, &DayOrNightTagsWidget::dayStartChanged, current, &EndTimeAfterStartTimeValidator::setStart);
    connect(this, &DayOrNightTagsWidget::nightStartChanged, current, &EndTimeAfterStartTimeValidator::setEnd);

    Archive::ObjectPtr<DayNightTagSet> set;
    try {
        set = Archive::getObject<DayNightTagSet>(id, 0);
    } catch (const Archive::archive_exception &) {
    }
    // Position 1 holds the day tag and position 0 the night tag. After an archive_exception both
    // ids become INVALID_OBJECT instead of keeping those of the previous set.
    dayTagId = set ? Archive::ObjectId(set->getTagAt(1)) : Archive::INVALID_OBJECT;
    nightTagId = set ? Archive::ObjectId(set->getTagAt(0)) : Archive::INVALID_OBJECT;
    dayStartComponent->objectId = dayTagId;
    nightStartComponent->objectId = nightTagId;
    dayStartComponent->refresh();
    nightStartComponent->refresh();
    // refresh() blocks the editors' signals, so the validator would keep its midnight keys unless
    // both times were sent here.
    emit dayStartChanged(dayStartComponent->astroTime());
    emit nightStartChanged(nightStartComponent->astroTime());
}

void DayOrNightTagsWidget::tagChanged(Archive::ObjectId tagId)
{
    if (tagId == dayTagId)
        dayStartComponent->refresh();
    else if (tagId == nightTagId)
        nightStartComponent->refresh();
}

// Does more than answer: it shows or hides the message and may move the focus. Without a validator
// it returns false but hides the message.
bool DayOrNightTagsWidget::isValid() const
{
    const bool valid = validator && validator->isValid();
    if (!validator || validator->isValid()) {
        dayStartComponent->setMessageVisible(false);
    } else {
        dayStartComponent->setMessageVisible(true);
        QWidget *focus = QApplication::focusWidget();
        // Focus already in either editor stays put, so a user correcting the night time is not
        // thrown back to the day field.
        if (!inside(focus, dayStartComponent->editorWidget()) && !inside(focus, nightStartComponent->editorWidget()))
            if (QWidget *editor = dayStartComponent->editorWidget())
                editor->setFocus(Qt::OtherFocusReason);
    }
    return valid;
}

bool DayOrNightTagsWidget::validateForCommit()
{
    if (validator)
        validator->activate();
    return isValid();
}

void DayOrNightTagsWidget::deactivate() { validator.reset(); }
