#include "lx_objects/registrations.h"

// Spaces, groups, scenes, stations, fixture instances and background elements.
int LxObjects::Registrations::spaces()
{
    return 0;
}
