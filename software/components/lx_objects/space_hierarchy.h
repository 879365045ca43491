#pragma once

// The tree of spaces as the latest view holds it: ancestry and the deepest
// space that holds every space of a set.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <vector>

// The space and its ancestors, nearest first; empty for no space. A parent
// cycle of a damaged project ends the walk.
std::vector<Archive::ObjectId> spaceChain(Archive::ObjectId space, quint32 dbId = 0);
// With no levels skipped a space is its own ancestor.
bool isSpaceAncestor(Archive::ObjectId ancestor, Archive::ObjectId space, quint8 skipLevels = 0, quint32 dbId = 0);
// The deepest space that contains or is every space of the set; the single
// id for a set of one; -1 for an empty set. Spaces of separate trees meet
// at the first space of the set.
Archive::ObjectId nearestCommonSpace(const bitvector &spaces, quint32 dbId = 0);
