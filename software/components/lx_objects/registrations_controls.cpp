#include "lx_objects/registrations.h"

// Touch-panel controls and skin properties.
int LxObjects::Registrations::controls()
{
    return 0;
}
