#include "lx_objects/registrations.h"

// Timelines, cuelists, curves, crossfade paths, effect tables and colour gradients.
int LxObjects::Registrations::timelines()
{
    return 0;
}
