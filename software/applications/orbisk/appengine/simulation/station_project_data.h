#pragma once

#include "touch_engine/appengine/project_data.h"

#include <vector>

// The project's tag sets and tags as a station receives them, in tag-set order.
std::vector<Touch::TagSetData> makeStationTagData();
