#include "lx_objects/registrations.h"

// Tags, tag sets, schedule events, custom presets and DALI monitoring records.
int LxObjects::Registrations::tags()
{
    return 0;
}
