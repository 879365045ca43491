#pragma once

#include "lx_objects/location_data.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/project_initialiser.h"
#include "tarnix_core/archive/typed_access.h"

#include <QString>

// The new-project wizard's choices, copied into the project properties.
class VastelProjectInitialiser : public ArchiveProjectInitialiser
{
public:
    QString projectName;
    QString author;
    QString notes;
    LocationData location;
    quint16 lengthUnit = 2;
};

// Tests one default slot in the committed view and adds a default T there
// when it holds none. A slot that holds another class makes the addition
// fail with the database's error.
template <class T> void ensureObject(Archive::ArrayId arrayId, Archive::ObjectId objectId, quint32 dbId)
{
    const Archive::ObjectPtr<Archive::ObjectBase> current = Archive::getObject(arrayId, objectId, dbId);
    if (current.isValid() && dynamic_cast<const T *>(current.get()))
        return;
    Archive::ObjectPtr<Archive::ObjectBase> object(static_cast<Archive::ObjectBase *>(new T), 0, 0);
    Archive::addObject(arrayId, objectId, object, dbId);
}

// Every project, new or opened, inside the caller's edit transaction: adds
// each missing default object and leaves existing ones alone. Throws
// Archive::archive_exception when an addition fails.
void ensureProjectDefaults(quint32 dbId);

// A project made from an initialiser, after ensureProjectDefaults, in the
// same transaction: the standard functions, the wizard's choices and the
// default colours.
void initialiseNewProject(quint32 dbId, const VastelProjectInitialiser &initialiser);
void createStandardFunctions(quint32 dbId);
void setDefaultColourData(quint32 dbId);

// The hosts of the built-in cloud provider that new projects start with.
extern const QString DEFAULT_CLOUD_PORTAL_HOST;
extern const QString DEFAULT_CLOUD_API_HOST;
