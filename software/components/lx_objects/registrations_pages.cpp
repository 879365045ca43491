#include "lx_objects/registrations.h"

#include "lx_objects/bitmap_font.h"
#include "lx_objects/interface/interface_font.h"
#include "lx_objects/interface/interface_page.h"
#include "lx_objects/interface/interface_page_switcher.h"
#include "lx_objects/interface/new_interface_data.h"
#include "lx_objects/pixture_group.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using LxObjects::classFactory;
using LxObjects::valueFactory;

const Registration pagesTable[] = {
    {144, "NavigationButtons", valueFactory<NavigationButtons>()},
    // A new page's gradient is a counted reference to the one shared default.
    {145, "InterfacePage", classFactory<InterfacePage>()},
    {146, "InterfacePageSwitcher", classFactory<InterfacePageSwitcher>()},
    {205, "LegacyBitmapFontMetrics", valueFactory<LegacyBitmapFontMetrics>()},
    {271, "NewInterfacePageData", valueFactory<NewInterfacePageData>()},
    {272, "NavigationButtonData", valueFactory<NavigationButtonData>()},
    {295, "InterfaceFont", classFactory<InterfaceFont>()},
    {296, "NewInterfaceData", valueFactory<NewInterfaceData>()},
    {406, "PixtureGroup", classFactory<PixtureGroup>()},
};

} // namespace

// Touch-panel pages, page switchers, fonts, pixture groups and new-interface data.
int LxObjects::Registrations::pages()
{
    return int(sizeof(pagesTable) / sizeof(pagesTable[0]));
}
