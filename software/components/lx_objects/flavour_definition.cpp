/*
 * Implements what the editions share: ownership of the hardware names, the product name lookup and
 * the initial feature record of a project, which the virtual applyFeatureDefaults() fills in.
 */
#include "lx_objects/flavour_definition.h"

#include "lx_objects/gui_features.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/util/product_constants.h"

namespace {
constexpr Archive::ArrayId Misc = 0;
constexpr Archive::ObjectId FeaturesSlot = 2;
} // namespace

FlavourDefinition::FlavourDefinition(std::unique_ptr<RotaryDialProperties> rotaryDial,
                                     std::unique_ptr<GpioProperties> gpio)
    : m_rotaryDial(std::move(rotaryDial)), m_gpio(std::move(gpio))
{
}

// Members go in reverse: the GPIO names before the dial names.
FlavourDefinition::~FlavourDefinition() = default;

// Does nothing, so an edition without an override keeps the values a new GuiFeatures starts with.
void FlavourDefinition::applyFeatureDefaults(GuiFeatures &) const {}

QString FlavourDefinition::productName() const
{
    // The leading :: is needed because the member of the same name hides the free function.
    return ::productName(productCode());
}

void FlavourDefinition::projectDefaults(quint32 dbId) const
{
    // The cast gives null for an empty slot and for an object of another type, so both lead to a
    // new record.
    if (dynamic_cast<const GuiFeatures *>(Archive::getObject(Misc, FeaturesSlot, dbId).get()))
        return;
    auto *features = new GuiFeatures;
    applyFeatureDefaults(*features);
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(features), 0, 0);
    Archive::ObjectId id = FeaturesSlot;
    Archive::addObject(Misc, id, object, dbId);
}
