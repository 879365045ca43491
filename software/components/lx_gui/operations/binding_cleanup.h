#pragma once

// Integration bindings after the objects or properties they name went away.

#include "tarnix_core/util/bitvector.h"

class IntegrationPropertyLibrary;

namespace VastelOperations {

// Every binding whose transform names one of the scenes gets a copy without
// them; inside the caller's edit.
void removeSceneReferencesFromBindings(const bitvector &scenes);
// The same for the tags of transforms that take or give tags.
void removeTagReferencesFromBindings(const bitvector &tags);
// A source or target key that the library no longer offers is cleared.
void clearUnofferedBindingKeys(const IntegrationPropertyLibrary &library);

} // namespace VastelOperations
