#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include <QDate>
#include <QDateTime>

// From the runtime's numbering to the themes' and back; dates cross as whole
// days in UTC.
namespace Touch::V1 {

Orientation toQmlOrientation(quint8 orientation);
GraphicsQuality toQmlGraphicsQuality(Touch::GraphicsQuality quality);
PageTemplateType toQmlPageTemplateType(quint8 type);
WelcomePageZoneMode toQmlWelcomePageZoneMode(quint8 mode);
SceneState toQmlSceneState(Touch::SceneState state);
// Only the two low bits are the themes' to see.
PageTemplateOptionFlags toQmlPageTemplateOptions(quint32 options);

// The enumerations that travel in signals and variants.
void registerEnumTypes();

// The UTC day of a moment, whatever zone it was given in.
QDate toRuntimeDate(const QDateTime &dateTime);
// 00:00 UTC of the day; invalid for an invalid day.
QDateTime toQmlDate(const QDate &date);

} // namespace Touch::V1
