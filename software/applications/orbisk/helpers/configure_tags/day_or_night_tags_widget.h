/*
 * Ties a tag-set page to a validator that it owns and renews for each tag set. Two signals of the
 * page carry the start times to the validator, and the result comes back through the inherited
 * validityChanged.
 */
#pragma once

// The two start times of a day-or-night tag set, with the rule that night
// starts after day checked from the first commit attempt on.

#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"

#include "lx_gui/operations/schedule_builder.h"

#include <QObject>

#include <memory>

class AstroOrActualTimeComponent;
class FormBuilder;
class QLabel;

// Holds the latest start and end and compares them only once activated.
class EndTimeAfterStartTimeValidator : public QObject
{
    Q_OBJECT

public:
    EndTimeAfterStartTimeValidator();

    void setStart(const TimeSortKey &time);
    void setEnd(const TimeSortKey &time);
    void activate();
    bool isValid() const { return valid; }
    bool isActive() const { return active; }

signals:
    void validityChanged();

private:
    void check();

    TimeSortKey start;
    TimeSortKey end;
    // Never goes back to false; a fresh validator takes its place instead.
    bool active = false;
    // True until the first check, so nothing is reported as wrong before a commit attempt.
    bool valid = true;
};

class DayOrNightTagsWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    explicit DayOrNightTagsWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~DayOrNightTagsWidget() override;

    TagSet::Type tagSetKind() const override { return TagSet::DayNight; }
    void setTagSet(Archive::ObjectId id) override;
    // Empty because setTagSet() already loads both components.
    void loadTagSet(Archive::ObjectId) override {}
    void tagChanged(Archive::ObjectId tagId) override;
    bool isValid() const override;
    bool validateForCommit() override;
    void deactivate() override;
    void retranslateUi() override;

    AstroOrActualTimeComponent *dayStart() const { return dayStartComponent.get(); }
    AstroOrActualTimeComponent *nightStart() const { return nightStartComponent.get(); }
    // Null before setTagSet() and after deactivate(). Each setTagSet() deletes the previous one,
    // so do not keep the pointer.
    EndTimeAfterStartTimeValidator *currentValidator() const { return validator.get(); }
    QLabel *rules() const { return rulesLabel; }

    // Written by setTagSet(); tagChanged() compares against them to pick the component to refresh.
    Archive::ObjectId dayTagId = Archive::INVALID_OBJECT;
    Archive::ObjectId nightTagId = Archive::INVALID_OBJECT;

signals:
    void dayStartChanged(const TimeSortKey &time);
    void nightStartChanged(const TimeSortKey &time);

private:
    QLabel *rulesLabel;
    std::unique_ptr<AstroOrActualTimeComponent> dayStartComponent;
    std::unique_ptr<AstroOrActualTimeComponent> nightStartComponent;
    std::unique_ptr<EndTimeAfterStartTimeValidator> validator;
    std::unique_ptr<FormBuilder> builder;
};
