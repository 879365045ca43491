/*
 * Makes the argument types of the comms signals known to Qt's meta-object system by name.
 */
#include "touch_engine/appengine/comms_interfaces.h"

void Touch::registerCommsTypes()
{
    // The strings must match the spelling in the signal declarations, since a queued connection
    // looks its argument types up by that name.
    qRegisterMetaType<Touch::SceneId>("Touch::SceneId");
    qRegisterMetaType<Touch::SpaceId>("Touch::SpaceId");
    qRegisterMetaType<Touch::TagId>("Touch::TagId");
    qRegisterMetaType<Touch::TagSetId>("Touch::TagSetId");
    qRegisterMetaType<Touch::EventId>("Touch::EventId");
    qRegisterMetaType<Touch::TimeSinceEpoch>("Touch::TimeSinceEpoch");
    qRegisterMetaType<Touch::SceneState>("Touch::SceneState");
    qRegisterMetaType<EventInstanceDataContainer>("EventInstanceDataContainer");
    qRegisterMetaType<EventSeriesDetails>("EventSeriesDetails");
    qRegisterMetaType<EventInstanceDetails>("EventInstanceDetails");
}
