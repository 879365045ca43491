#include "orbisk/project/upgrade_steps.h"

// Each step's own model changes join here as they are written; until then a
// step leaves the project as loaded.

namespace ProjectUpgrade {

void migrateProjectResources(const QString &, quint16, quint32)
{
}

void upgradeFixtureTypes(quint16, quint32)
{
}

void upgradeFixtureModels(quint16, quint32)
{
}

void upgradeDaliTypes(quint16, quint32)
{
}

void upgradeDaliUniverses(quint16, quint32)
{
}

void upgradeUniversePatches(quint16, quint32)
{
}

void upgradeKinetPowerSupplies(const KinetPowerSupplyLibrary *, quint16, quint32)
{
}

void upgradeTargetKeys(quint16, quint32, TimelineChangeMap *, bool &)
{
}

void upgradeStaticScenes(quint16, quint32, const bitvector &)
{
}

void upgradeFrameArrays(quint16, quint32)
{
}

void upgradePixelMatrixCells(quint16, quint32)
{
}

void upgradePixtureContainers(quint16, quint32)
{
}

void upgradeAdjustments(quint16, quint32)
{
}

void upgradeVideoCompositions(quint16, quint32)
{
}

void upgradeLayoutsAndSpaces(quint16, quint32, const bitvector &)
{
}

void upgradeProjectProperties(quint16, quint32)
{
}

void upgradeStationDevices(quint16, quint32)
{
}

void upgradeGroupModelKeys(quint16, quint32)
{
}

void upgradeGroups(quint16, quint32, const DaliFixtureKeyMap &)
{
}

void upgradeSceneTags(quint16, quint32)
{
}

void upgradeScheduleEndDates(quint16, quint32)
{
}

void upgradeTagSets(quint16, quint32)
{
}

void upgradePageActions(quint16, quint32)
{
}

void upgradeCompositionActions(quint16, quint32)
{
}

void upgradeTriggers(quint16, quint32, bool &)
{
}

void scanTriggerActions(quint16, quint32, bool &, bool &)
{
}

void upgradeInterfaceFonts(quint16, quint32)
{
}

void upgradePageSwitchers(quint16, quint32)
{
}

void upgradeInterfaceThemes(quint16, quint32)
{
}

void upgradeViewStates(quint16, quint32, const bitvector &)
{
}

} // namespace ProjectUpgrade
