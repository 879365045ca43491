/*
 * Empties the parking tables by calling their take functions and discarding the results. A new
 * parking table must be added here as well, or its entries would outlive the project they came
 * from.
 */
#include "lx_objects/legacy_tables.h"

#include "lx_objects/dali_interface.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/kinet_power_supply.h"
#include "lx_objects/layout_properties.h"
#include "lx_objects/legacy_output_settings.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/pixture_container.h"
#include "lx_objects/static_scene.h"

namespace LegacyTables {

// The tables are emptied one after another, not as one atomic step, so no reader should be parking
// data meanwhile.
void clearAll()
{
    LegacyDaliLists::takeAll();
    LegacyFixtureTables::takeAll();
    LegacyFixtureTables::takeDaliSet();
    LegacyElementTables::takeModelElements();
    LegacyElementTables::takeRecords();
    LegacyPowerSupplyNumbers::takeAll();
    PixtureContainer::clearLegacyPixtures();
    LegacyStaticSceneDali::takeAll();
    LegacyOutputTable::takeAll();
    LegacyBackgrounds::takeAll();
    LegacyMediaNumbers::takeAll();
}

} // namespace LegacyTables
