#pragma once

// Keeping the project's catalogue of integration properties in step with the
// objects that offer them: the defaults of a new project, spaces and tag sets
// that come and go, input ports that change between digital and analog, and
// the queries of the property lists. Changes run on a library taken for
// writing inside the caller's edit.

#include "lx_objects/integrations/integration_property_key.h"
#include "lx_objects/integrations/integration_property_library.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QList>
#include <QUuid>

namespace IntegrationPropertyUpkeep {

using Catalogue = QList<IntegrationPropertyLibrary::Entry>;

enum Selector : int
{
    Sources = 0,
    Targets = 1,
};

// Adding an existing property changes nothing.
void addProperty(Catalogue &catalogue, const QUuid &type, quint32 arrayId, quint32 objectId, quint32 index);
// Entries left empty go; nothing when any part is missing.
void removeProperty(Catalogue &catalogue, const QUuid &type, quint32 arrayId, quint32 objectId, quint32 index);
void removeObject(Catalogue &catalogue, quint32 arrayId, quint32 objectId);

// False, null or empty for a selector other than Sources and Targets.
bool hasProperty(const IntegrationPropertyLibrary &library, int selector, const IntegrationPropertyKey &key);
QUuid propertyTypeAt(const IntegrationPropertyLibrary &library, int selector, int column);
QList<IntegrationPropertyKey> propertiesOfType(const IntegrationPropertyLibrary &library, int selector,
                                               const QUuid &type);

void addSpace(IntegrationPropertyLibrary &library, quint32 spaceId);
void removeSpace(IntegrationPropertyLibrary &library, quint32 spaceId);
// The tag set is read in the latest view; a missing one adds nothing.
void addTagSet(IntegrationPropertyLibrary &library, quint32 tagSetId, quint32 dbId = 0);
void removeTagSet(IntegrationPropertyLibrary &library, quint32 tagSetId, quint32 dbId = 0);
void changeInputPort(IntegrationPropertyLibrary &library, quint32 controllerId, quint32 port, bool wasDigital,
                     bool isDigital);
void addDefaults(IntegrationPropertyLibrary &library, quint32 dbId = 0);

// The project's library for writing in the calling thread's edit; null when
// the project has none.
Archive::ObjectPtr<IntegrationPropertyLibrary> editLibrary(quint32 dbId = 0);
Archive::ObjectPtr<IntegrationPropertyLibrary> latestLibrary(quint32 dbId = 0);

} // namespace IntegrationPropertyUpkeep
