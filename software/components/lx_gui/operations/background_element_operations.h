#pragma once

// Room for background images and the creation of a blank one; the edits run
// inside the caller's edit transaction on database 0.

#include "tarnix_core/archive/object_base.h"

#include <QtGlobal>

namespace VastelOperations {

// True when n more background elements fit; otherwise warns and answers false.
bool confirmBackgroundElementCapacity(quint64 n);
// A new element with the defaults at the next free id.
Archive::ObjectId createBackgroundElement();

} // namespace VastelOperations
