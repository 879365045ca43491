#include "lx_objects/registrations.h"

#include "lx_objects/custom_preset.h"
#include "lx_objects/dali_monitoring.h"
#include "lx_objects/tag.h"
#include "lx_objects/tag_set.h"
#include "lx_objects/util/scheduling_event.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;
using LxObjects::classFactory;

// A value made by the registry is a given value, ready to be read into.
void *makePresetValue()
{
    auto *value = new CustomPresetValue;
    value->isSet = true;
    return value;
}

const Registration tagsTable[] = {
    {443, "Tag", classFactory<Tag>()},
    {444, "TagSet", classFactory<TagSet>()},
    {457, "CustomTagSet", classFactory<CustomTagSet>()},
    {458, "DayNightTagSet", classFactory<DayNightTagSet>()},
    {459, "AstroOrActualTimeTag", classFactory<AstroOrActualTimeTag>()},
    {462, "EmergencyTagSet", classFactory<EmergencyTagSet>()},
    {463, "TwentyFourHourRhythmTagSet", classFactory<TwentyFourHourRhythmTagSet>()},
    {501, "OccupancyTagSet", classFactory<OccupancyTagSet>()},
    {503, "RotaryDialTagSet", classFactory<RotaryDialTagSet>()},
    {505, "DaysOfWeekTag", classFactory<DaysOfWeekTag>()},
    {506, "TypeOfDayTagSet", classFactory<TypeOfDayTagSet>()},
    {507, "AnnualEventTag", classFactory<AnnualEventTag>()},
    {508, "SeasonTagSet", classFactory<SeasonTagSet>()},
    {509, "Lumek", classFactory<Lumek::SchedulingEvent>()},
    {512, "OpeningTimesTagSet", classFactory<OpeningTimesTagSet>()},
    {515, "ComplexScheduleTag", classFactory<ComplexScheduleTag>()},
    {519, "HardwareInputTagSet", classFactory<HardwareInputTagSet>()},

    {182, "CustomPreset", classFactory<CustomPreset>()},
    {183, "CustomPreset", &Registry::factoryFor<CustomPresetMap>},
    {184, "CustomPreset", &makePresetValue},

    {213, "DaliMonitoring", &Registry::factoryFor<DaliMonitoring::MonitoringData>},
    {214, "DaliMonitoring"},
    {215, "DaliMonitoring", &Registry::factoryFor<DaliMonitoring::BallastData, DaliMonitoring::AbstractBallastData>},
    {216, "DaliMonitoring",
     &Registry::factoryFor<DaliMonitoring::EmergencyBallastData, DaliMonitoring::AbstractBallastData>},
};

} // namespace

// Tags, tag sets, schedule events, custom presets and DALI monitoring records.
int LxObjects::Registrations::tags()
{
    return int(sizeof(tagsTable) / sizeof(tagsTable[0]));
}
