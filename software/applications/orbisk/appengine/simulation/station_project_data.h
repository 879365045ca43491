#pragma once

#include "touch_engine/appengine/project_data.h"

#include <memory>
#include <vector>

// The project's tag sets and tags as a station receives them, in tag-set order.
std::vector<Touch::TagSetData> makeStationTagData();

// What the station shows of the current project: its space tree with the
// scenes, its pages, skins, theme and access code, and the tag sets. A
// station that does not exist gives an empty record.
std::unique_ptr<Touch::ProjectData> makeStationProjectData(quint32 station);
