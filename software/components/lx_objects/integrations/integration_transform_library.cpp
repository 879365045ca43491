/*
 * Fills a list of transform kinds once and then serves it by position: entry exposes one kind's
 * value types and texts, and create asks that entry's factory for a new default-constructed
 * definition. Before build has run the list is empty, so both return null for every index.
 */
#include "lx_objects/integrations/integration_transform_library.h"

template <class Definition> void IntegrationTransformLibrary::add()
{
    m_entries.emplace_back(Definition::KIND.inputType, Definition::KIND.outputType,
                           std::make_unique<Entry::ConcreteFactory<Definition>>());
}

void IntegrationTransformLibrary::build()
{
    if (!m_entries.empty())
        return;
    m_entries.reserve(12);
    // The order of these calls fixes each kind's index, from 0 for FractionPairTransformDefinition
    // to 11 for TagPairTransformDefinition.
    add<FractionPairTransformDefinition>();
    add<FractionRaiseLowerTransformDefinition>();
    add<FractionThresholdTransformDefinition>();
    add<SceneAdvanceTransformDefinition>();
    add<SceneEqualityTransformDefinition>();
    add<SceneLookupTransformDefinition>();
    add<SceneNumberTransformDefinition>();
    add<ScenePairTransformDefinition>();
    add<TagAdvanceTransformDefinition>();
    add<TagEqualityTransformDefinition>();
    add<TagFractionTransformDefinition>();
    add<TagPairTransformDefinition>();
}

const IntegrationTransformLibrary::Entry *IntegrationTransformLibrary::entry(int index) const
{
    return index >= 0 && index < count() ? &m_entries[size_t(index)] : nullptr;
}

std::unique_ptr<IntegrationTransformDefinition> IntegrationTransformLibrary::create(int index) const
{
    const Entry *e = entry(index);
    return e ? e->factory->create() : nullptr;
}
