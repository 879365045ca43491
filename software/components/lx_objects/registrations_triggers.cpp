#include "lx_objects/registrations.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using Archive::Registry;

template <class T> Registry::ObjectFactory classFactory()
{
    return &Registry::objectFactoryFor<T>;
}

// Definitions are read through their base.
template <class T> Registry::Factory definitionFactory()
{
    return &Registry::factoryFor<T, IntegrationTransformDefinition>;
}

const Registration table[] = {
    {107, "Trigger", classFactory<Trigger>()},
    {108, "TriggerCondition", classFactory<TriggerCondition>()},
    {109, "TriggerAction", classFactory<TriggerAction>()},
    {170, "TriggerDirectory", classFactory<TriggerDirectory>()},
    {187, "TriggerScript", classFactory<TriggerScript>()},
    {201, "DaliSceneDirectory", classFactory<DaliSceneDirectory>()},
    {522, "IntegrationBinding", classFactory<IntegrationBinding>()},
    {524, "FractionPairTransformDefinition", definitionFactory<FractionPairTransformDefinition>()},
    {525, "FractionThresholdTransformDefinition", definitionFactory<FractionThresholdTransformDefinition>()},
    {526, "SceneEqualityTransformDefinition", definitionFactory<SceneEqualityTransformDefinition>()},
    {527, "ScenePairTransformDefinition", definitionFactory<ScenePairTransformDefinition>()},
    {528, "TagEqualityTransformDefinition", definitionFactory<TagEqualityTransformDefinition>()},
    {529, "TagPairTransformDefinition", definitionFactory<TagPairTransformDefinition>()},
    {530, "FractionRaiseLowerTransformDefinition", definitionFactory<FractionRaiseLowerTransformDefinition>()},
    {551, "TagAdvanceTransformDefinition", definitionFactory<TagAdvanceTransformDefinition>()},
    {552, "SceneAdvanceTransformDefinition", definitionFactory<SceneAdvanceTransformDefinition>()},
    {570, "SceneLookupTransformDefinition", definitionFactory<SceneLookupTransformDefinition>()},
    {572, "SceneNumberTransformDefinition", definitionFactory<SceneNumberTransformDefinition>()},
    {585, "TagFractionTransformDefinition", definitionFactory<TagFractionTransformDefinition>()},
};

} // namespace

// Triggers, their actions and integration bindings.
int LxObjects::Registrations::triggers()
{
    return int(sizeof(table) / sizeof(table[0]));
}
