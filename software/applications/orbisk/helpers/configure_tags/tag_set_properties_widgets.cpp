/*
 * Builds the property form of each tag set kind from reusable editor components. A subclass
 * constructor registers each component together with a loader, a function that reads the
 * component's value from a tag set, and then calls finishLayout. Assigning a tag set later gives
 * every component the object id and runs all the loaders. The base class does this for every kind,
 * so the subclasses only choose rows, their order, their visibility and the first focus.
 */
#include "orbisk/helpers/configure_tags/tag_set_properties_widgets.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/shell/lumek_app.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QVBoxLayout>

namespace {

// An unchecked cast. It is valid only because loadTagSet compares the set's type with tagSetKind()
// before it runs any loader, so a subclass must use its own kind's class here.
template <class Kind> const Kind &as(const TagSet &set) { return static_cast<const Kind &>(set); }

// These loaders read fields that TagSet itself has, so they need no cast and are shared between
// the forms.
QVariant enabledOf(const TagSet &set) { return set.enabled; }
QVariant manualOverridesOf(const TagSet &set) { return set.allowManualOverrides; }
QVariant scheduleEditsOf(const TagSet &set) { return set.allowScheduleEdits; }
// The recall type is shown as a yes/no choice: any type other than ResetLevels appears as off.
QVariant resetsLevels(const TagSet &set) { return set.sceneRecallType == TagSet::ResetLevels; }
// Stored in hundredths of a second; the editor takes milliseconds.
QVariant fadeMilliseconds(const TagSet &set) { return qint64(set.fadeTime) * 10; }

} // namespace

// The builder takes undoManager from the base class, which is initialised before this class's
// members.
TagSetPropertiesWidget::TagSetPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : ConfigureTagSetWidget(engine, parent),
      m_builder(std::make_unique<FormBuilder>(FormBuilder::Column, undoManager))
{
}

// Keeps a plain pointer to the component, which belongs to the subclass. Subclass members are
// destroyed before this base, so the rows must not be touched during destruction. The order of the
// calls is the order in which the builder receives the rows.
void TagSetPropertiesWidget::addRow(FormComponent &component, Loader loader)
{
    m_builder->add(component);
    m_rows.push_back({&component, std::move(loader)});
    m_rowOrder.push_back(&component);
}

// Must follow the last addRow, because it takes the finished layout out of the builder. With
// scrolled set, the rows go into an inner widget inside a vertical scroll area; otherwise they sit
// directly in this widget.
void TagSetPropertiesWidget::finishLayout(bool scrolled)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout *column = outer;
    if (scrolled) {
        auto *scroll = new Tarnix::SemiScrollArea(Qt::Vertical);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFillViewport(true);
        auto *inner = new QWidget;
        column = new QVBoxLayout(inner);
        column->setContentsMargins(0, 0, 0, 0);
        scroll->setWidget(inner);
        outer->addWidget(scroll, 1);
    }
    column->addLayout(m_builder->takeLayout());
    // The stretch takes up spare height, so the rows stay together at the top.
    column->addStretch(1);
}

// Every component gets the id before any value is loaded, so a component is already tied to the
// new object when setValue reaches it.
void TagSetPropertiesWidget::setTagSet(Archive::ObjectId id)
{
    for (const Row &row : m_rows)
        row.component->objectId = id;
    loadTagSet(id);
}

// Copies the set's current values into the components. An invalid or unreadable id, or a set of
// another kind, returns early and leaves the displayed values as they were.
void TagSetPropertiesWidget::loadTagSet(Archive::ObjectId id)
{
    Archive::ObjectPtr<TagSet> set;
    try {
        if (id != Archive::INVALID_OBJECT)
            set = Archive::getObject<TagSet>(id, 0);
    } catch (const Archive::archive_exception &) {
        return;
    }
    // The loaders read the kind's own fields.
    if (!set || set->getType() != tagSetKind())
        return;
    for (const Row &row : m_rows)
        row.component->setValue(row.loader(*set));
}

void TagSetPropertiesWidget::retranslateUi()
{
    for (const Row &row : m_rows)
        row.component->retranslateUi();
}

CustomTagsPropertiesWidget::CustomTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent), description(std::make_unique<DescriptionComponent>()),
      allowScheduleEdits(std::make_unique<AllowScheduleEditsComponent>()),
      enable(std::make_unique<EnableComponent>()), fadeTime(std::make_unique<FadeTimeComponent>()),
      allowManualOverrides(std::make_unique<AllowManualOverridesComponent>()),
      resetAllLightingLevels(std::make_unique<ResetAllLightingLevelsComponent>()),
      timeout(std::make_unique<TimeoutComponent>())
{
    // The description exists only in CustomTagSet, so this loader needs the cast, unlike the
    // shared ones below.
    addRow(*description, [](const TagSet &set) { return as<CustomTagSet>(set).description; });
    addRow(*enable, enabledOf);
    addRow(*allowManualOverrides, manualOverridesOf);
    addRow(*allowScheduleEdits, scheduleEditsOf);
    addRow(*resetAllLightingLevels, resetsLevels);
    addRow(*fadeTime, fadeMilliseconds);
    // Widened to 64 bits before scaling, so a large timeout can't overflow: a stored 90 becomes
    // 90000.
    addRow(*timeout, [](const TagSet &set) { return qint64(set.timeout) * 1000; });
    // Read once: the mode never changes while the program runs.
    timeout->setVisible(LumekApp::developerMode());
    // Focus given to the form goes to the description, whereas the other forms pass it to the
    // enable editor.
    setFocusProxy(description->editorWidget());
    // The only form here that asks for the scroll area.
    finishLayout(true);
}

CustomTagsPropertiesWidget::~CustomTagsPropertiesWidget() = default;

DayOrNightTagsPropertiesWidget::DayOrNightTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent),
      allowManualOverrides(std::make_unique<AllowManualOverridesComponent>()),
      allowScheduleEdits(std::make_unique<AllowScheduleEditsComponent>()),
      fadeTime(std::make_unique<FadeTimeComponent>()), enable(std::make_unique<EnableComponent>())
{
    addRow(*enable, enabledOf);
    addRow(*allowManualOverrides, manualOverridesOf);
    addRow(*allowScheduleEdits, scheduleEditsOf);
    addRow(*fadeTime, fadeMilliseconds);
    // The row is hidden but stays registered, so it still receives the object id and its value on
    // every load.
    allowScheduleEdits->setVisible(false);
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

DayOrNightTagsPropertiesWidget::~DayOrNightTagsPropertiesWidget() = default;

TypeOfDayTagsPropertiesWidget::TypeOfDayTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent), timeOfDay(std::make_unique<TimeOfDayComponent>()),
      fadeTime(std::make_unique<FadeTimeComponent>()), enable(std::make_unique<EnableComponent>())
{
    addRow(*enable, enabledOf);
    // The update time is a field of TypeOfDayTagSet, so it is read through the cast; the enable
    // and fade rows use the shared loaders.
    addRow(*timeOfDay, [](const TagSet &set) { return as<TypeOfDayTagSet>(set).updateTime; });
    addRow(*fadeTime, fadeMilliseconds);
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

TypeOfDayTagsPropertiesWidget::~TypeOfDayTagsPropertiesWidget() = default;

OpeningTimesTagsPropertiesWidget::OpeningTimesTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent), enable(std::make_unique<EnableComponent>()),
      allowManualOverrides(std::make_unique<AllowManualOverridesComponent>()),
      allowScheduleEdits(std::make_unique<AllowScheduleEditsComponent>()),
      resetAllLightingLevels(std::make_unique<ResetAllLightingLevelsComponent>()),
      fadeTime(std::make_unique<FadeTimeComponent>())
{
    addRow(*enable, enabledOf);
    addRow(*allowManualOverrides, manualOverridesOf);
    addRow(*allowScheduleEdits, scheduleEditsOf);
    addRow(*resetAllLightingLevels, resetsLevels);
    addRow(*fadeTime, fadeMilliseconds);
    // Hidden as in the day-or-night form, while the component remains part of every load.
    allowScheduleEdits->setVisible(false);
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

OpeningTimesTagsPropertiesWidget::~OpeningTimesTagsPropertiesWidget() = default;

// The two fades are stored in different units. The entering fade is kept in hundredths of a second
// and cut down to whole seconds: 250 gives 2500 ms, then 2, then 2000 ms. The exit fade is only
// multiplied by 1000, so a stored 3 becomes 3000.
EmergencyTagsPropertiesWidget::EmergencyTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent),
      allowManualOverrides(std::make_unique<AllowManualOverridesComponent>()),
      enteringFadeTime(std::make_unique<EnteringEmergencyFadeTimeComponent>()),
      exitingFadeTime(std::make_unique<ExitingEmergencyFadeTimeComponent>()),
      enable(std::make_unique<EnableComponent>())
{
    addRow(*enable, enabledOf);
    addRow(*allowManualOverrides, manualOverridesOf);
    // The entering fade is edited in whole seconds.
    addRow(*enteringFadeTime, [](const TagSet &set) { return qint64(set.fadeTime) * 10 / 1000 * 1000; });
    addRow(*exitingFadeTime, [](const TagSet &set) { return qint64(as<EmergencyTagSet>(set).exitFadeTime) * 1000; });
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

EmergencyTagsPropertiesWidget::~EmergencyTagsPropertiesWidget() = default;

SeasonTagsPropertiesWidget::SeasonTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent),
      allowManualOverrides(std::make_unique<AllowManualOverridesComponent>()),
      allowScheduleEdits(std::make_unique<AllowScheduleEditsComponent>()),
      timeOfDay(std::make_unique<TimeOfDayComponent>()), fadeTime(std::make_unique<FadeTimeComponent>()),
      enable(std::make_unique<EnableComponent>())
{
    addRow(*enable, enabledOf);
    addRow(*allowManualOverrides, manualOverridesOf);
    addRow(*allowScheduleEdits, scheduleEditsOf);
    // Read through SeasonTagSet, which has its own updateTime; the type-of-day cast would be wrong
    // here even though the field has the same name.
    addRow(*timeOfDay, [](const TagSet &set) { return as<SeasonTagSet>(set).updateTime; });
    addRow(*fadeTime, fadeMilliseconds);
    allowScheduleEdits->setVisible(false);
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

SeasonTagsPropertiesWidget::~SeasonTagsPropertiesWidget() = default;

// Offers only the enable and fade rows, both filled by shared loaders, so no cast to a
// dial-specific class is needed.
RotaryDialTagsPropertiesWidget::RotaryDialTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent), enable(std::make_unique<EnableComponent>()),
      fadeTime(std::make_unique<FadeTimeComponent>())
{
    addRow(*enable, enabledOf);
    addRow(*fadeTime, fadeMilliseconds);
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

RotaryDialTagsPropertiesWidget::~RotaryDialTagsPropertiesWidget() = default;

OccupancyTagsPropertiesWidget::OccupancyTagsPropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : TagSetPropertiesWidget(engine, parent), occupancyTimeout(std::make_unique<OccupancyTimeoutComponent>()),
      allowManualOverrides(std::make_unique<AllowManualOverridesComponent>()),
      blinkWarning(std::make_unique<BlinkWarningQuestionComponent>()),
      fadeTime(std::make_unique<FadeTimeComponent>()), enable(std::make_unique<EnableComponent>())
{
    addRow(*enable, enabledOf);
    addRow(*allowManualOverrides, manualOverridesOf);
    addRow(*fadeTime, fadeMilliseconds);
    // Uses the same timeout field as the custom form but divides it by 60 and drops the remainder,
    // so a stored 150 is shown as 2.
    addRow(*occupancyTimeout, [](const TagSet &set) { return int(set.timeout / 60); });
    // The blink warning is a field of OccupancyTagSet, hence the cast.
    addRow(*blinkWarning, [](const TagSet &set) { return as<OccupancyTagSet>(set).blinkWarning; });
    setFocusProxy(enable->editorWidget());
    finishLayout(false);
}

OccupancyTagsPropertiesWidget::~OccupancyTagsPropertiesWidget() = default;
