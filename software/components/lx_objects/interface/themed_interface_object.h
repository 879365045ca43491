#pragma once

#include "lx_objects/interface/renderable_interface_object.h"

class InterfaceTheme;

// The second base of controls, pages and page switchers: a themed object takes
// over the defaults of a theme it has not been changed away from.
class ThemedInterfaceObject : public RenderableInterfaceObject
{
public:
    // previousTheme is the theme the object was last themed with, or null.
    virtual void applyTheme(const InterfaceTheme &newTheme, const InterfaceTheme *previousTheme) = 0;
};
