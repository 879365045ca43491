/*
 * Builds the set of transform editors and returns them in a map from transform kind to widget.
 * Each editor is created once with the page as parent, and those that list scenes or tags also
 * receive the engine to reach its models.
 */
#include "orbisk/helpers/configure_integrations/transforms/integration_transform_properties_widget.h"

#include "orbisk/helpers/configure_integrations/transforms/advance_transform_widgets.h"
#include "orbisk/helpers/configure_integrations/transforms/assigned_value_transform_widgets.h"
#include "orbisk/helpers/configure_integrations/transforms/pair_transform_widgets.h"
#include "orbisk/helpers/configure_integrations/transforms/scene_lookup_transform_widget.h"
#include "orbisk/helpers/configure_integrations/transforms/single_value_transform_widgets.h"

#include "lx_objects/integrations/integration_transform_definition.h"

IntegrationTransformPropertiesWidget::IntegrationTransformPropertiesWidget(QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent)
{
}

// The map holds plain pointers and the page owns the widgets through Qt parenting, so a caller
// must not delete them or use the map after the page is gone.
IntegrationTransformEditors createIntegrationTransformEditors(LumekAppEngine *engine, QWidget *page)
{
    IntegrationTransformEditors editors;
    // The key is the address of the static KIND object, so a lookup needs that very object and not
    // an equal copy. A new kind needs its own entry here to be found.
    editors[&FractionPairTransformDefinition::KIND] = new FractionPairTransformWidget(page);
    editors[&FractionRaiseLowerTransformDefinition::KIND] = new FractionRaiseLowerTransformWidget(page);
    editors[&FractionThresholdTransformDefinition::KIND] = new FractionThresholdTransformWidget(page);
    editors[&SceneAdvanceTransformDefinition::KIND] = new SceneAdvanceTransformWidget(page);
    editors[&TagAdvanceTransformDefinition::KIND] = new TagAdvanceTransformWidget(page);
    editors[&SceneEqualityTransformDefinition::KIND] = new SceneEqualityTransformWidget(engine, page);
    editors[&SceneLookupTransformDefinition::KIND] = new SceneLookupTransformWidget(engine, page);
    editors[&ScenePairTransformDefinition::KIND] = new ScenePairTransformWidget(engine, page);
    editors[&TagEqualityTransformDefinition::KIND] = new TagEqualityTransformWidget(engine, page);
    editors[&TagPairTransformDefinition::KIND] = new TagPairTransformWidget(engine, page);
    editors[&SceneNumberTransformDefinition::KIND] = new SceneNumberTransformWidget(engine, page);
    editors[&TagFractionTransformDefinition::KIND] = new TagFractionTransformWidget(engine, page);
    return editors;
}
