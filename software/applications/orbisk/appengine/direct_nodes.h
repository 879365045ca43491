#pragma once

#include "orbisk/appengine/engine_log.h"

#include "hardware/controller_network/node_controller.h"

#include <QString>
#include <QStringList>

#include <set>

// The project's direct-connect addresses become the node controller's direct nodes.
inline void applyDirectNodes(NodeController &controller, const std::set<QString> &addresses)
{
    controller.setDirectNodes(QStringList(addresses.begin(), addresses.end()));
    EngineLog::note(QStringLiteral("NodeController::setDirectNodes"));
}
