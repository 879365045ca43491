#include "lx_objects/registrations.h"

// Triggers, their actions and integration bindings.
int LxObjects::Registrations::triggers()
{
    return 0;
}
