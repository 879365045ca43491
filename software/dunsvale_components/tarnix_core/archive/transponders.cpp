/*
 * Binds receivers to the change signals of an array or an object and passes each matching signal
 * on, first as a Qt signal, then to the callback. Construction resolves the database id and joins
 * the array's list; destruction detaches again.
 */
#include "tarnix_core/archive/transponders.h"

#include "tarnix_core/archive/database.h"

#include <mutex>
#include <typeinfo>

namespace Archive {

namespace {

uint32_t resolve(uint32_t dbId)
{
    return dbId == 0 ? currentDatabaseId() : dbId;
}

} // namespace

ArrayTransponder::ArrayTransponder(ArrayId arrayId, uint32_t dbId) : m_dbId(resolve(dbId)), m_arrayId(arrayId)
{
    // Qt needs the type registered before a queued connection can carry it; the once_flag keeps
    // this to one run across threads.
    static std::once_flag registered;
    std::call_once(registered, [] { qRegisterMetaType<ArrayChangeSignal>("Archive::ArrayChangeSignal"); });
    Database::find(m_dbId).array(arrayId).arrayTransponders().add(this);
}

ArrayTransponder::~ArrayTransponder()
{
    // Detached while the derived object is still whole: by the time the Transponder destructor
    // runs, deliver no longer resolves to this class.
    detach();
    callback = nullptr;
}

void ArrayTransponder::deliver(const Transponder::Signal &signal)
{
    const auto *change = dynamic_cast<const ArrayChangeSignal *>(&signal);
    if (!change)
        return;
    emit arrayChanged(*change);
    if (callback)
        callback(*change);
}

ObjectTransponder::ObjectTransponder(ArrayId arrayId, ObjectId objectId, uint32_t dbId)
    : m_dbId(resolve(dbId)), m_arrayId(arrayId), m_objectId(objectId)
{
    static std::once_flag registered;
    std::call_once(registered, [] { qRegisterMetaType<ObjectChangeSignal>("Archive::ObjectChangeSignal"); });
    Database::find(m_dbId).array(arrayId).objectTransponders().add(this, objectId);
}

ObjectTransponder::~ObjectTransponder()
{
    detach();
    callback = nullptr;
}

void ObjectTransponder::deliver(const Transponder::Signal &signal)
{
    // The type compare is the common case's cheap path: a commit reaches
    // thousands of receivers.
    const auto *change = typeid(signal) == typeid(ObjectChangeSignal)
                             ? static_cast<const ObjectChangeSignal *>(&signal)
                             : dynamic_cast<const ObjectChangeSignal *>(&signal);
    // A receiver bound to object 7 ignores a signal for object 8, even if one reaches it.
    if (!change || change->objectId != m_objectId)
        return;
    emit objectChanged(*change);
    if (callback)
        callback(*change);
}

} // namespace Archive
