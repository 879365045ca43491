#include "lx_objects/registrations.h"

// Project properties and project-level records.
int LxObjects::Registrations::project()
{
    return 0;
}
