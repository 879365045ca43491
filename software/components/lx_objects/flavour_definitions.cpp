#include "lx_objects/flavour_definitions.h"

#include "lx_objects/gui_features.h"

namespace {
constexpr int FeatureDali = 5;
constexpr int FeatureStations = 41;
constexpr int FeatureTags = 42;
constexpr int FeatureScheduling = 43;
constexpr int FeatureDynamicScene = 44;
constexpr int FeatureTimelineScene = 45;
} // namespace

void TirnelFlavourDefinition::configureFeatures(GuiFeatures &features) const
{
    for (int id : {FeatureDali, FeatureStations, FeatureTags, FeatureScheduling, FeatureDynamicScene,
                   FeatureTimelineScene})
        features.setFeature(id, GuiFeatures::Enabled);
}

void HadrelFlavourDefinition::configureFeatures(GuiFeatures &features) const
{
    for (int id : {FeatureDali, FeatureStations, FeatureTags})
        features.setFeature(id, GuiFeatures::Disabled);
    for (int id : {FeatureDynamicScene, FeatureTimelineScene})
        features.setFeature(id, GuiFeatures::Enabled);
}
