#include "lx_objects/registrations.h"

#include "lx_objects/io_module.h"
#include "lx_objects/io_module_instance.h"
#include "lx_objects/resource_keys.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;

const Registration ioModulesTable[] = {
    {211, "ResourceKeys", &Registry::objectFactoryFor<ResourceKeys>},
    {276, "IoModule", &Registry::objectFactoryFor<IoModule>},
    {277, "IoMPropertyEditorTemplate", &Registry::factoryFor<IoMPropertyEditorTemplate>},
    {278, "IoMPropertyTemplate", &Registry::factoryFor<IoMPropertyTemplate>},
    {279, "IoMTriggerConditionActionTemplate", &Registry::factoryFor<IoMTriggerConditionActionTemplate>},
    {280, "IoMConfiguration", &Registry::factoryFor<IoMConfiguration>},
    {281, "IoMInstance", &Registry::objectFactoryFor<IoMInstance>},
    {282, "IoMContributor", &Registry::factoryFor<IoMContributor>},
    {283, "IoMPackage", &Registry::factoryFor<IoMPackage>},
    {420, "IoMInstanceStatusVariable", &Registry::factoryFor<IoMInstanceStatusVariable>},
};

} // namespace

// IO modules and their instances.
int LxObjects::Registrations::io_modules()
{
    return int(sizeof(ioModulesTable) / sizeof(ioModulesTable[0]));
}
