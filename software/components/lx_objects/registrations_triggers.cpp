#include "lx_objects/registrations.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_transform_definition.h"
#include "lx_objects/programming/trigger.h"
#include "lx_objects/programming/trigger_action.h"
#include "lx_objects/programming/trigger_directories.h"

#include "lx_objects/registration_factories.h"

#include "tarnix_core/archive/registry.h"

namespace {

using Archive::Registration;
using LxObjects::classFactory;
using LxObjects::recordFactory;

const Registration triggersTable[] = {
    {107, "Trigger", classFactory<Trigger>()},
    {108, "TriggerCondition", classFactory<TriggerCondition>()},
    {109, "TriggerAction", classFactory<TriggerAction>()},
    {170, "TriggerDirectory", classFactory<TriggerDirectory>()},
    {187, "TriggerScript", classFactory<TriggerScript>()},
    {201, "DaliSceneDirectory", classFactory<DaliSceneDirectory>()},
    {522, "IntegrationBinding", classFactory<IntegrationBinding>()},
    {524, "FractionPairTransformDefinition", recordFactory<FractionPairTransformDefinition, IntegrationTransformDefinition>()},
    {525, "FractionThresholdTransformDefinition", recordFactory<FractionThresholdTransformDefinition, IntegrationTransformDefinition>()},
    {526, "SceneEqualityTransformDefinition", recordFactory<SceneEqualityTransformDefinition, IntegrationTransformDefinition>()},
    {527, "ScenePairTransformDefinition", recordFactory<ScenePairTransformDefinition, IntegrationTransformDefinition>()},
    {528, "TagEqualityTransformDefinition", recordFactory<TagEqualityTransformDefinition, IntegrationTransformDefinition>()},
    {529, "TagPairTransformDefinition", recordFactory<TagPairTransformDefinition, IntegrationTransformDefinition>()},
    {530, "FractionRaiseLowerTransformDefinition", recordFactory<FractionRaiseLowerTransformDefinition, IntegrationTransformDefinition>()},
    {551, "TagAdvanceTransformDefinition", recordFactory<TagAdvanceTransformDefinition, IntegrationTransformDefinition>()},
    {552, "SceneAdvanceTransformDefinition", recordFactory<SceneAdvanceTransformDefinition, IntegrationTransformDefinition>()},
    {570, "SceneLookupTransformDefinition", recordFactory<SceneLookupTransformDefinition, IntegrationTransformDefinition>()},
    {572, "SceneNumberTransformDefinition", recordFactory<SceneNumberTransformDefinition, IntegrationTransformDefinition>()},
    {585, "TagFractionTransformDefinition", recordFactory<TagFractionTransformDefinition, IntegrationTransformDefinition>()},
};

} // namespace

// Triggers, their actions and integration bindings.
int LxObjects::Registrations::triggers()
{
    return int(sizeof(triggersTable) / sizeof(triggersTable[0]));
}
