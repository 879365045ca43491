#include "lx_objects/registrations.h"

// Records of the second project kind.
int LxObjects::Registrations::yix()
{
    return 0;
}
