#include "lx_objects/registrations.h"

// Touch-panel pages, fonts, interface configurations and themes.
int LxObjects::Registrations::pages()
{
    return 0;
}
