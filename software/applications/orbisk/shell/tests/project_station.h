#pragma once

#include "orbisk/appengine/lumek_app_engine.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_gui/operations/station_operations.h"
#include "tarnix_core/archive/edit_transaction.h"

#include <QCoreApplication>

namespace ShellTest {

struct ProjectStation
{
    Archive::ObjectId station = Archive::INVALID_OBJECT;
    Archive::ObjectId device = Archive::INVALID_OBJECT;
};

// A touch station of the library's first model, number 1 in the project
// space, with its remote device: one committed edit, its notifications
// delivered before the caller looks.
inline ProjectStation addProjectStation(LumekAppEngine *engine, uint32_t db)
{
    VastelOperations::StationParameters request;
    request.model = engine->stationLibrary()->at(0);
    request.userNumber = 1;
    request.location.spaceId = 0;
    ProjectStation made;
    Archive::EditTransaction edit(db);
    made.station = VastelOperations::createStation(request);
    made.device = VastelOperations::createStationRemoteDevice(request, made.station);
    edit.commit();
    QCoreApplication::processEvents();
    return made;
}

} // namespace ShellTest
