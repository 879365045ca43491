#include "lx_objects/flavour_definition.h"

#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/product_constants.h"

namespace {
constexpr Archive::ArrayId Misc = 0;
constexpr Archive::ObjectId FeaturesSlot = 2;
} // namespace

void FlavourDefinition::configureFeatures(GuiFeatures &) const {}

QString FlavourDefinition::editionName() const
{
    return ::editionName(edition());
}

void FlavourDefinition::projectDefaults(quint32 dbId) const
{
    if (dynamic_cast<const GuiFeatures *>(Archive::getObject(Misc, FeaturesSlot, dbId).get()))
        return;
    auto *features = new GuiFeatures;
    configureFeatures(*features);
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(features), 0, 0);
    Archive::ObjectId id = FeaturesSlot;
    Archive::addObject(Misc, id, object, dbId);
}
