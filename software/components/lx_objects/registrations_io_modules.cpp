#include "lx_objects/registrations.h"

// IO modules and their instances.
int LxObjects::Registrations::io_modules()
{
    return 0;
}
