#include "lx_objects/registrations.h"

#include "lx_objects/background_element.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/group.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/page_set.h"
#include "lx_objects/physical_station.h"
#include "lx_objects/scene.h"
#include "lx_objects/static_scene.h"
#include "lx_objects/station.h"
#include "lx_objects/station_records.h"
#include "lx_objects/touch_station.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;

// Spaces, groups, scenes, stations, fixture instances and background elements.
const Registration spacesTable[] = {
    {122, "FixtureInstance", &Registry::objectFactoryFor<FixtureInstance>},
    {126, "Group", &Registry::objectFactoryFor<Group>},
    {180, "MediaClip", &Registry::objectFactoryFor<MediaClip>},
    {191, "StaticScene", &Registry::objectFactoryFor<StaticScene>},
    {200, "KinetPowerSupply", &Registry::objectFactoryFor<KinetPowerSupply>},
    {446, "Scene", &Registry::objectFactoryFor<Scene>},
    {451, "Station", &Registry::objectFactoryFor<Station>},
    {453, "PageSet", &Registry::factoryFor<PageSet>},
    {454, "TouchStation", &Registry::objectFactoryFor<TouchStation>},
    {571, "TouchStation", LxObjects::valueFactory<TouchStationEntry>()},
    {455, "PhysicalStation", &Registry::objectFactoryFor<PhysicalStation>},
    {460, "BackgroundElement", &Registry::objectFactoryFor<BackgroundElement>},
};

} // namespace

int LxObjects::Registrations::spaces()
{
    return int(sizeof(spacesTable) / sizeof(spacesTable[0]));
}
