#pragma once

// The page kinds and the welcome settings travel in QVariants and queued
// signals between the touch station models and the wizard's pages.

#include "lx_objects/page_set.h"
#include "lx_objects/station_records.h"
#include "lx_objects/touch_types.h"

#include <QMetaType>

#include <set>

Q_DECLARE_METATYPE(Touch::PageTemplateType)
Q_DECLARE_METATYPE(std::set<Touch::PageTemplateType>)
Q_DECLARE_METATYPE(WelcomePageSettings)
Q_DECLARE_METATYPE(PageIdentifier)
Q_DECLARE_METATYPE(StationModelClass)

namespace TouchStationTypes {
// Registers the types above under their C++ names; idempotent.
void registerMetaTypes();
} // namespace TouchStationTypes
