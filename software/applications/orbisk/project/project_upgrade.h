#pragma once

#include "orbisk/project/upgrade_steps.h"

#include <QString>
#include <QtGlobal>

#include <functional>

class KinetPowerSupplyLibrary;
class VastelEditorProject;

namespace ProjectUpgrade {

constexpr quint16 CurrentArchiveVersion = 505;

// Rewrites a database loaded at an older version to the current model,
// inside the calling thread's edit transaction. Raises
// Archive::archive_exception when a step fails. Version 0 (a database that
// was created, not read) runs no step.
void upgradeProject(const QString &workingFolder, quint32 dbId, quint16 version, TimelineChangeMap *changes,
                    const KinetPowerSupplyLibrary *library);

// The application's part of opening: the upgrade (for a read database),
// then the project's initialisation data. 0 on success.
int projectOpened(VastelEditorProject &project, quint16 version, const KinetPowerSupplyLibrary *library);

// The open's one edit transaction: the set-up step that adds missing
// defaults, then the opened step; committed only when that answers 0. An
// archive error abandons it, hands the error's report to the message
// handler and answers 1. The parked data of the old readers goes either way.
int finishProjectOpen(quint32 dbId, const std::function<void()> &setUp, const std::function<int()> &opened,
                      const std::function<void(const QString &)> &messageHandler);

} // namespace ProjectUpgrade
