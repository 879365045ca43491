/*
 * Declares a shared base and one widget class per tag-set kind. The base holds a list of rows,
 * pairing an editor with a function that reads that editor's value out of a TagSet. A derived
 * class owns its editors as public members and reports its kind through tagSetKind(). The base
 * refers to those editors by plain pointer, so ownership stays with the derived class while the
 * base can treat every kind alike.
 */
#pragma once

// The Properties area of each tag-set kind: a column of one-property editors
// bound to the shown tag set. The editors commit their own changes; these
// widgets only choose the rows and hand each its stored value.

#include "orbisk/helpers/configure_tags/configure_tag_set_widget.h"
#include "orbisk/helpers/configure_tags/form_component.h"

#include <functional>
#include <memory>
#include <vector>

namespace Tarnix {
class SemiScrollArea;
}

// Base of the per-kind columns. It knows editors just as FormComponent, so adding a kind means a
// new subclass with its own editors and a tagSetKind() override, with no change here.
class TagSetPropertiesWidget : public ConfigureTagSetWidget
{
    Q_OBJECT

public:
    using Loader = std::function<QVariant(const TagSet &)>;

    void setTagSet(Archive::ObjectId id) override;
    void loadTagSet(Archive::ObjectId id) override;
    void retranslateUi() override;

    // Rows in the order they are shown.
    const std::vector<FormComponent *> &rows() const { return m_rowOrder; }

protected:
    // Protected, because the base has no editors of its own and is meant to be built as part of a
    // derived kind.
    TagSetPropertiesWidget(LumekAppEngine *engine, QWidget *parent);

    // Takes the editor by reference and does not take ownership. The caller must keep it alive for
    // as long as the rows are used; the derived classes do so by holding it in a unique_ptr
    // member.
    void addRow(FormComponent &component, Loader loader);
    // Lays out the column; a scrolled column sits in a scroll area.
    void finishLayout(bool scrolled);

private:
    // Ties an editor to the function that picks its value from a tag set, so one loop can serve
    // editors of different properties.
    struct Row
    {
        // Not owned. Members of a derived class are destroyed before those of this base, so in the
        // base's destructor this pointer already dangles and must not be followed.
        FormComponent *component;
        // Gets the tag set as const and returns a QVariant, which lets a text, a flag and a time
        // pass through the same signature.
        Loader loader;
    };
    std::unique_ptr<FormBuilder> m_builder;
    std::vector<Row> m_rows;
    // Holds editors without their loaders, so that rows() can hand out a reference to a plain list
    // instead of exposing Row. It has to stay in step with m_rows.
    std::vector<FormComponent *> m_rowOrder;
};

class CustomTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit CustomTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~CustomTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::Custom; }

    // The editors are public so that other code can reach one by its exact type. Their declaration
    // order sets construction and destruction order; the order on screen is that of rows().
    std::unique_ptr<DescriptionComponent> description;
    std::unique_ptr<AllowScheduleEditsComponent> allowScheduleEdits;
    std::unique_ptr<EnableComponent> enable;
    std::unique_ptr<FadeTimeComponent> fadeTime;
    std::unique_ptr<AllowManualOverridesComponent> allowManualOverrides;
    std::unique_ptr<ResetAllLightingLevelsComponent> resetAllLightingLevels;
    std::unique_ptr<TimeoutComponent> timeout;
};

// Day or night and 24-hour rhythm share one column.
class DayOrNightTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit DayOrNightTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~DayOrNightTagsPropertiesWidget() override;
    // Overridden again by the 24-hour rhythm class, so code that needs the kind must ask this
    // method and not infer it from a cast to this class.
    TagSet::Type tagSetKind() const override { return TagSet::DayNight; }

    std::unique_ptr<AllowManualOverridesComponent> allowManualOverrides;
    std::unique_ptr<AllowScheduleEditsComponent> allowScheduleEdits;
    std::unique_ptr<FadeTimeComponent> fadeTime;
    std::unique_ptr<EnableComponent> enable;
};

// Reuses the parent's constructor and its four editors; the kind is all that differs. While the
// parent's constructor runs, a virtual call to tagSetKind() still answers DayNight, so rows that
// depend on the kind could not be chosen there.
class TwentyFourHourRhythmTagsPropertiesWidget : public DayOrNightTagsPropertiesWidget
{
    Q_OBJECT
public:
    using DayOrNightTagsPropertiesWidget::DayOrNightTagsPropertiesWidget;
    TagSet::Type tagSetKind() const override { return TagSet::TwentyFourHourRhythm; }
};

// This kind has no editor for manual overrides or schedule edits, so code handling several kinds
// cannot expect those members here.
class TypeOfDayTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit TypeOfDayTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~TypeOfDayTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::TypeOfDay; }

    std::unique_ptr<TimeOfDayComponent> timeOfDay;
    std::unique_ptr<FadeTimeComponent> fadeTime;
    std::unique_ptr<EnableComponent> enable;
};

class OpeningTimesTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit OpeningTimesTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~OpeningTimesTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::OpeningTimes; }

    std::unique_ptr<EnableComponent> enable;
    std::unique_ptr<AllowManualOverridesComponent> allowManualOverrides;
    std::unique_ptr<AllowScheduleEditsComponent> allowScheduleEdits;
    std::unique_ptr<ResetAllLightingLevelsComponent> resetAllLightingLevels;
    std::unique_ptr<FadeTimeComponent> fadeTime;
};

// Has separate fade times for entering and leaving the emergency state, in place of the single
// fadeTime found in the other kinds.
class EmergencyTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit EmergencyTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~EmergencyTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::Emergency; }

    std::unique_ptr<AllowManualOverridesComponent> allowManualOverrides;
    std::unique_ptr<EnteringEmergencyFadeTimeComponent> enteringFadeTime;
    std::unique_ptr<ExitingEmergencyFadeTimeComponent> exitingFadeTime;
    std::unique_ptr<EnableComponent> enable;
};

class SeasonTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit SeasonTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~SeasonTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::Season; }

    std::unique_ptr<AllowManualOverridesComponent> allowManualOverrides;
    std::unique_ptr<AllowScheduleEditsComponent> allowScheduleEdits;
    std::unique_ptr<TimeOfDayComponent> timeOfDay;
    std::unique_ptr<FadeTimeComponent> fadeTime;
    std::unique_ptr<EnableComponent> enable;
};

class RotaryDialTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit RotaryDialTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~RotaryDialTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::RotaryDial; }

    std::unique_ptr<EnableComponent> enable;
    std::unique_ptr<FadeTimeComponent> fadeTime;
};

// The timeout here is an OccupancyTimeoutComponent, a different type from the TimeoutComponent of
// the custom kind, so the two members are not interchangeable.
class OccupancyTagsPropertiesWidget : public TagSetPropertiesWidget
{
    Q_OBJECT
public:
    explicit OccupancyTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent = nullptr);
    ~OccupancyTagsPropertiesWidget() override;
    TagSet::Type tagSetKind() const override { return TagSet::Occupancy; }

    std::unique_ptr<OccupancyTimeoutComponent> occupancyTimeout;
    std::unique_ptr<AllowManualOverridesComponent> allowManualOverrides;
    std::unique_ptr<BlinkWarningQuestionComponent> blinkWarning;
    std::unique_ptr<FadeTimeComponent> fadeTime;
    std::unique_ptr<EnableComponent> enable;
};
