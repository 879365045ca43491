/*
 * Defines the two editions and the factory that picks one. Each constructor hands its dial and
 * GPIO names to the base class, which owns them, while applyFeatureDefaults() sets the switches
 * that projectDefaults() stores in a project. Features an edition does not mention keep their
 * GuiFeatures defaults.
 */
#include "lx_objects/flavour_definitions.h"

#include "lx_objects/gui_features.h"

namespace {
constexpr int FeatureDali = 5;
constexpr int FeatureStations = 41;
constexpr int FeatureTags = 42;
constexpr int FeatureScheduling = 43;
constexpr int FeatureDynamicScene = 44;
constexpr int FeatureTimelineScene = 45;

// Turns a zero-based index into a one-based label: "Input " with 0 gives "Input 1". The prefix
// carries its own space, so "PG" with 3 gives "PG4". The index is not checked against a count.
QString numberedName(const char *prefix, int index)
{
    return QString::fromLatin1(prefix) + QString::number(index + 1);
}
} // namespace

QString TirnelGpioProperties::inputName(int index) const { return numberedName("Input ", index); }
QString TirnelGpioProperties::outputName(int index) const { return numberedName("Output ", index); }
QString TirnelRotaryDialProperties::runPositionName() const { return QStringLiteral("RUN"); }
QString TirnelRotaryDialProperties::programPositionName(int index) const { return numberedName("PG", index); }
QString HadrelGpioProperties::inputName(int index) const { return numberedName("CCI ", index); }
QString HadrelGpioProperties::outputName(int index) const { return numberedName("CCO ", index); }
QString HadrelRotaryDialProperties::runPositionName() const { return QStringLiteral("Run"); }
QString HadrelRotaryDialProperties::programPositionName(int index) const { return numberedName("PG", index); }

TirnelFlavourDefinition::TirnelFlavourDefinition()
    : FlavourDefinition(std::make_unique<TirnelRotaryDialProperties>(), std::make_unique<TirnelGpioProperties>())
{
}

void TirnelFlavourDefinition::applyFeatureDefaults(GuiFeatures &features) const
{
    for (int id : {FeatureDali, FeatureStations, FeatureTags, FeatureScheduling, FeatureDynamicScene,
                   FeatureTimelineScene})
        features.setFeature(id, GuiFeatures::Enabled);
}

HadrelFlavourDefinition::HadrelFlavourDefinition()
    : FlavourDefinition(std::make_unique<HadrelRotaryDialProperties>(), std::make_unique<HadrelGpioProperties>())
{
}

// Unlike the Tirnel edition, this one switches features off explicitly and leaves
// FeatureScheduling as GuiFeatures sets it.
void HadrelFlavourDefinition::applyFeatureDefaults(GuiFeatures &features) const
{
    for (int id : {FeatureDali, FeatureTags, FeatureStations})
        features.setFeature(id, GuiFeatures::Disabled);
    for (int id : {FeatureDynamicScene, FeatureTimelineScene})
        features.setFeature(id, GuiFeatures::Enabled);
}

// Never returns null: an unknown or empty name, like any name outside developer mode, gives the
// Tirnel edition, so "tirnel" needs no test of its own.
std::unique_ptr<FlavourDefinition> createFlavourDefinition(const QString &name, bool developerMode)
{
    if (developerMode && name == QLatin1String("hadrel"))
        return std::make_unique<HadrelFlavourDefinition>();
    return std::make_unique<TirnelFlavourDefinition>();
}
