#include "lx_gui/operations/binding_cleanup.h"

#include "lx_objects/integrations/integration_binding.h"
#include "lx_objects/integrations/integration_property_upkeep.h"

#include "tarnix_core/archive/latest_walk.h"
#include "tarnix_core/archive/typed_access.h"

#include <typeinfo>
#include <vector>

namespace VastelOperations {

namespace {

// Run-time type identity, not a base-class test: only these classes hold
// ids of the array.
template <class... Definitions> bool bindingCleanupIsOneOf(const IntegrationTransformDefinition &transform)
{
    return ((typeid(transform) == typeid(Definitions)) || ...);
}

bool bindingCleanupNames(const IntegrationTransformDefinition &transform, IntegrationValueType type)
{
    if (type == IntegrationValueType::Scene)
        return bindingCleanupIsOneOf<SceneAdvanceTransformDefinition, SceneLookupTransformDefinition,
                                     SceneEqualityTransformDefinition, ScenePairTransformDefinition,
                                     SceneNumberTransformDefinition>(transform);
    return bindingCleanupIsOneOf<TagAdvanceTransformDefinition, TagEqualityTransformDefinition,
                                 TagPairTransformDefinition, TagFractionTransformDefinition>(transform);
}

bool bindingCleanupUnoffered(const IntegrationPropertyLibrary &library, int selector,
                             const IntegrationPropertyKey &key)
{
    return !key.isNull() && !IntegrationPropertyUpkeep::hasProperty(library, selector, key);
}

template <class Change> void bindingCleanupEach(Change change)
{
    // Edits wait until the walk is over: editing moves objects under the walk.
    // One walk under one taking of the locks: a cursor step per binding cost
    // more than the edits themselves.
    std::vector<Archive::ObjectId> ids;
    auto visit = [&](const Archive::ObjectPtr<Archive::ObjectBase> &object) {
        Archive::ObjectBase *base = object.get();
        // The exact class is one comparison; a search of the class tree only for others.
        auto *binding = typeid(*base) == typeid(IntegrationBinding) ? static_cast<IntegrationBinding *>(base)
                                                                   : dynamic_cast<IntegrationBinding *>(base);
        if (binding && change(*binding, false))
            ids.push_back(binding->objectId());
    };
    Archive::forEachLatestObject(IntegrationBinding::ARRAY_ID, 0, visit);
    for (const Archive::ObjectId id : ids)
        change(*Archive::editObject<IntegrationBinding>(id, 0), true);
}

void bindingCleanupRemoveReferences(const bitvector &ids, IntegrationValueType type)
{
    bindingCleanupEach([&](IntegrationBinding &binding, bool edit) {
        if (!binding.transform || !bindingCleanupNames(*binding.transform, type) ||
            !binding.transform->referencesAny(ids))
            return false;
        if (edit) {
            // Copies share the definition: the binding gets its own.
            std::shared_ptr<IntegrationTransformDefinition> copy = binding.transform->clone();
            copy->removeReferences(ids);
            binding.transform = copy;
        }
        return true;
    });
}

} // namespace

void removeSceneReferencesFromBindings(const bitvector &scenes)
{
    bindingCleanupRemoveReferences(scenes, IntegrationValueType::Scene);
}

void removeTagReferencesFromBindings(const bitvector &tags)
{
    bindingCleanupRemoveReferences(tags, IntegrationValueType::Tag);
}

void clearUnofferedBindingKeys(const IntegrationPropertyLibrary &library)
{
    using IntegrationPropertyUpkeep::Sources;
    using IntegrationPropertyUpkeep::Targets;
    bindingCleanupEach([&](IntegrationBinding &binding, bool edit) {
        const bool source = bindingCleanupUnoffered(library, Sources, binding.source);
        const bool target = bindingCleanupUnoffered(library, Targets, binding.target);
        if (edit && source)
            binding.setSource(IntegrationPropertyKey());
        if (edit && target)
            binding.setTarget(IntegrationPropertyKey());
        return source || target;
    });
}

} // namespace VastelOperations
