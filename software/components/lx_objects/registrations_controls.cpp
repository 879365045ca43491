#include "lx_objects/registrations.h"

#include "lx_objects/interface/font_data.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/interface/interface_control.h"
#include "lx_objects/interface/interface_skin_properties.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/interface/theme.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using LxObjects::classFactory;
using LxObjects::recordFactory;
using LxObjects::valueFactory;

const Registration controlsTable[] = {
    {135, "InterfaceConfigurationHeader", valueFactory<InterfaceConfigurationHeader>()},
    {136, "InterfaceConfiguration", classFactory<InterfaceConfiguration>()},
    {138, "InterfaceButton", classFactory<InterfaceButton>()},
    {139, "InterfaceSlider", classFactory<InterfaceSlider>()},
    {140, "InterfaceColourPicker", classFactory<InterfaceColourPicker>()},
    {141, "InterfaceKeypad", classFactory<InterfaceKeypad>()},
    {142, "InterfaceLabel", classFactory<InterfaceLabel>()},
    {143, "InterfaceClock", classFactory<InterfaceClock>()},
    {147, "SkinTransition", valueFactory<SkinTransition>()},
    {148, "InterfaceSkin", valueFactory<InterfaceSkin>()},
    {149, "InterfaceSkinSet", valueFactory<InterfaceSkinSet>()},
    {152, "IntSkinProperty", recordFactory<IntSkinProperty, SkinProperty>()},
    {153, "DoubleSkinProperty", recordFactory<DoubleSkinProperty, SkinProperty>()},
    {154, "BoolSkinProperty", recordFactory<BoolSkinProperty, SkinProperty>()},
    {155, "StringSkinProperty", recordFactory<StringSkinProperty, SkinProperty>()},
    {156, "ColourSkinProperty", recordFactory<ColourSkinProperty, SkinProperty>()},
    {157, "ImageSkinProperty", recordFactory<ImageSkinProperty, SkinProperty>()},
    {160, "InterfaceTheme", classFactory<InterfaceTheme>()},
    {202, "FontData", classFactory<FontData>()},
    {461, "Theme", classFactory<Theme>()},
};

} // namespace

// Touch-panel controls, skin properties, interface configurations and themes.
int LxObjects::Registrations::controls()
{
    return int(sizeof(controlsTable) / sizeof(controlsTable[0]));
}
