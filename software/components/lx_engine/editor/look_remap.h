#pragma once

#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/object_base.h"

#include <map>
#include <vector>

// Converts the programming of every static scene from the committed to the
// latest fixture models, inside the caller's edit transaction. Answers each
// scene's previous look; the changed scenes are appended to `rebuild`.
// Throws std::out_of_range when a fixture has more elements than its model.
std::map<Archive::ObjectId, Look> remapStaticSceneLooks(std::vector<Archive::ObjectId> *rebuild, quint32 dbId = 0);
