#pragma once

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/object_ptr.h"

#include <QtGlobal>

#include <vector>

class AbstractTabBarState;
class GuiFeatures;
class Look;
class Trigger;

// Repairs that the upgrade of an opened project makes after its steps have
// removed or changed objects. Each runs inside the caller's edit transaction
// and passes every archive error through.
namespace ProjectUpgrade {

// Spaces whose pixel matrix is gone (latest view) point to none.
void clearMissingSpacePixelMatrices(quint32 dbId);
// A universe of the DVI kind for the controller.
void addDviUniverse(quint32 dbId, quint32 controllerId, quint16 universeNumber);
// The destination becomes the source with every DALI fixture key carrying
// its fixture's current DALI type; true when any DALI fixture key was met.
bool rederiveDaliTargets(quint32 dbId, const Look &source, Look &destination);
// Drops tabs whose objects are missing (committed view) and moves the
// current tab to the first remaining one when it is missing too.
void pruneTabBarState(quint32 dbId, AbstractTabBarState &state, Archive::ArrayId tabArray);
bool isObjectMissing(quint32 dbId, Archive::ArrayId arrayId, Archive::ObjectId objectId);
// Sets the target id that follows a frame array's identifiers.
void setFrameArrayTargetId(quint32 dbId, Archive::ObjectId frameArrayId, quint32 value);
// Removes the tag set, its tags and every reference to them. A tag set or tag
// that is not there is passed over: the project stays openable.
void removeTagSetWithTags(Archive::ObjectId tagSetId, quint32 dbId);
void clearTagsFromScenes(const std::vector<quint32> &tagIds, quint32 dbId);
void clearTagsFromTouchStations(const std::vector<quint32> &tagIds, quint32 dbId);

// Takes the object for editing on its first call only, so that an object
// that needs no change is not entered in the transaction.
template <class T> class LazyObjectEdit
{
public:
    LazyObjectEdit(Archive::ObjectPtr<T> &slot, quint32 dbId, Archive::ArrayId arrayId, Archive::ObjectId objectId)
        : m_slot(slot), m_dbId(dbId), m_arrayId(arrayId), m_objectId(objectId)
    {
    }

    Archive::ObjectPtr<T> operator()() const
    {
        if (!m_slot.isValid()) {
            // Another class at the slot is not entered in the transaction.
            const auto latest = Archive::getLatestObject(m_arrayId, m_objectId, m_dbId);
            if (!latest.isValid() || !dynamic_cast<const T *>(latest.get()))
                return Archive::ObjectPtr<T>();
            m_slot = Archive::ObjectPtr<T>(Archive::editObject(m_arrayId, m_objectId, m_dbId));
        }
        return m_slot;
    }

private:
    Archive::ObjectPtr<T> &m_slot;
    quint32 m_dbId;
    Archive::ArrayId m_arrayId;
    Archive::ObjectId m_objectId;
};

constexpr Archive::ArrayId GuiFeaturesArray = 0;
constexpr Archive::ObjectId GuiFeaturesId = 2;
constexpr Archive::ArrayId TriggerArray = 16;

inline LazyObjectEdit<GuiFeatures> lazyGuiFeatures(Archive::ObjectPtr<GuiFeatures> &slot, quint32 dbId)
{
    return LazyObjectEdit<GuiFeatures>(slot, dbId, GuiFeaturesArray, GuiFeaturesId);
}

inline LazyObjectEdit<Trigger> lazyTrigger(Archive::ObjectPtr<Trigger> &slot, quint32 dbId, Archive::ObjectId id)
{
    return LazyObjectEdit<Trigger>(slot, dbId, TriggerArray, id);
}

} // namespace ProjectUpgrade
