/*
 * Registers the touch station value types with Qt's meta-type system by name, so that queued
 * signals can copy them as arguments; the space model's constructor calls this.
 */
#include "orbisk/helpers/touch_station/touch_page_types.h"

#include "tarnix_core/util/bitvector.h"

void TouchStationTypes::registerMetaTypes()
{
    qRegisterMetaType<Touch::PageTemplateType>("Touch::PageTemplateType");
    qRegisterMetaType<std::set<Touch::PageTemplateType>>("std::set<Touch::PageTemplateType>");
    qRegisterMetaType<WelcomePageSettings>("WelcomePageSettings");
    qRegisterMetaType<PageIdentifier>("Touch::PageIdentifier");
    qRegisterMetaType<bitvector>("bitvector");
    qRegisterMetaType<StationModelClass>("StationModelClass");
}
