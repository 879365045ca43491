#include "lx_objects/registrations.h"

#include "lx_objects/interface/font_data.h"
#include "lx_objects/interface/interface_configuration.h"
#include "lx_objects/interface/interface_control.h"
#include "lx_objects/interface/interface_skin_properties.h"
#include "lx_objects/interface/interface_theme.h"
#include "lx_objects/interface/theme.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;

template <class T> Registry::ObjectFactory classFactory()
{
    return &Registry::objectFactoryFor<T>;
}

template <class T> Registry::Factory valueFactory()
{
    return &Registry::factoryFor<T>;
}

// Skin properties are made and read through their base.
template <class T> Registry::Factory skinPropertyFactory()
{
    return &Registry::factoryFor<T, SkinProperty>;
}

const Registration table[] = {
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
    {152, "IntSkinProperty", skinPropertyFactory<IntSkinProperty>()},
    {153, "DoubleSkinProperty", skinPropertyFactory<DoubleSkinProperty>()},
    {154, "BoolSkinProperty", skinPropertyFactory<BoolSkinProperty>()},
    {155, "StringSkinProperty", skinPropertyFactory<StringSkinProperty>()},
    {156, "ColourSkinProperty", skinPropertyFactory<ColourSkinProperty>()},
    {157, "ImageSkinProperty", skinPropertyFactory<ImageSkinProperty>()},
    {160, "InterfaceTheme", classFactory<InterfaceTheme>()},
    {202, "FontData", classFactory<FontData>()},
    {461, "Theme", classFactory<Theme>()},
    {504, "Vastel", valueFactory<ThemeLegacyEntry>()},
};

} // namespace

// Touch-panel controls, skin properties, interface configurations and themes.
int LxObjects::Registrations::controls()
{
    return int(sizeof(table) / sizeof(table[0]));
}
