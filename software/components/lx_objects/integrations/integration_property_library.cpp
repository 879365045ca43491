#include "lx_objects/integrations/integration_property_library.h"

#include "lx_objects/clone.h"

// The lists hold values only, so the copy is deep.
IntegrationPropertyLibrary *IntegrationPropertyLibrary::clone() const { return cloneWithoutId(*this); }
