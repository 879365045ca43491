#pragma once

#include "tarnix_core/util/bitvector.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>
#include <set>

class KinetPowerSupplyLibrary;

// The steps of the upgrade on load, each for one part of the model. Each
// runs inside the open's edit transaction and decides from the version
// whether it has anything to do.
namespace ProjectUpgrade {

// Per timeline ObjectId, the element rows the upgrade changed.
using TimelineChangeMap = std::map<quint32, std::set<quint32>>;
// Per fixture model ObjectId, per fixture user number, the DALI fixture's key.
using DaliFixtureKeyMap = std::map<quint32, std::map<quint32, quint64>>;

// Shows the warning about fixture types that changed in beta testing: a
// critical message box over the active window unless a sink is set (tests).
using WarningSink = std::function<void(const QString &title, const QString &text)>;
void setUnsupportedTypesWarning(WarningSink sink);

void upgradeFixtureTypes(quint16 version, quint32 dbId);
void upgradeFixtureModels(quint16 version, quint32 dbId);
void upgradeDaliTypes(quint16 version, quint32 dbId);
void upgradeDaliUniverses(quint16 version, quint32 dbId);
void upgradeUniversePatches(quint16 version, quint32 dbId);
void upgradeKinetPowerSupplies(const KinetPowerSupplyLibrary *library, quint16 version, quint32 dbId);
void upgradeTargetKeys(quint16 version, quint32 dbId, TimelineChangeMap *changes, bool &compositionTarget);
void upgradeStaticScenes(quint16 version, quint32 dbId, const bitvector &daliFixtures);
void upgradeFrameArrays(quint16 version, quint32 dbId);
void upgradePixelMatrixCells(quint16 version, quint32 dbId);
void upgradePixtureContainers(quint16 version, quint32 dbId);
void upgradeAdjustments(quint16 version, quint32 dbId);
void upgradeVideoCompositions(quint16 version, quint32 dbId);
void upgradeLayoutsAndSpaces(quint16 version, quint32 dbId, const bitvector &controllerLayouts);
void upgradeProjectProperties(quint16 version, quint32 dbId);
void upgradeStationDevices(quint16 version, quint32 dbId);
void upgradeGroupModelKeys(quint16 version, quint32 dbId);
void upgradeGroups(quint16 version, quint32 dbId, const DaliFixtureKeyMap &daliKeys);
void upgradeSceneTags(quint16 version, quint32 dbId);
void upgradeScheduleEndDates(quint16 version, quint32 dbId);
void upgradeTagSets(quint16 version, quint32 dbId);
void upgradePageActions(quint16 version, quint32 dbId);
void upgradeCompositionActions(quint16 version, quint32 dbId);
void upgradeTriggers(quint16 version, quint32 dbId, bool &customDaliCommands);
void scanTriggerActions(quint16 version, quint32 dbId, bool &compositionTarget, bool &customDaliCommands);
void upgradeInterfaceFonts(quint16 version, quint32 dbId);
void upgradePageSwitchers(quint16 version, quint32 dbId);
void upgradeInterfaceThemes(quint16 version, quint32 dbId);
void upgradeViewStates(quint16 version, quint32 dbId, const bitvector &controllerLayouts);

} // namespace ProjectUpgrade
