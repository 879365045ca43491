/*
 * Carries the selection of a list to the selection manager as object ids. selectId sends one id at
 * once, while clearBits, addIndex and commitBits gather several in m_ids and send them together.
 * The macro at the end supplies the manager calls for each kind of object. The size of m_ids
 * doubles as the upper limit for ids, and without a manager nothing is sent.
 */
#include "orbisk/models/lumek_selection_bridges.h"

#include "orbisk/appengine/lumek_selection_manager.h"

#include "tarnix_core/models/archive_object_model.h"

#include <QAbstractItemView>

LumekSelectionModelBridge::LumekSelectionModelBridge(LumekSelectionManager *manager, QAbstractItemModel *model,
                                                     Archive::ArrayId arrayId, uint32_t bitCount, int idRole,
                                                     QObject *parent)
    : SelectionModelBridge(model, parent), m_manager(manager), m_arrayId(arrayId), m_ids(bitCount), m_idRole(idRole)
{
}

LumekSelectionModelBridge::~LumekSelectionModelBridge() = default;

void LumekSelectionModelBridge::selectId(const QModelIndex &index, SelectionManager::SelectionFlags flags)
{
    if (!index.isValid()) {
        // A click beside every row: the clear still applies to the kind.
        if (flags & SelectionManager::ClearFirst)
            clearManagerSelection();
        return;
    }
    bool ok = false;
    // Without ok, a row that has no id would read as 0 and select object 0. In a set of 2000 bits,
    // ids 0 to 1999 pass and 2000 is refused.
    const uint id = index.data(m_idRole).toUInt(&ok);
    // The "All" row and ids past the array's range stand for no object.
    if (!ok || id == 0xFFFFFFFFu || id >= m_ids.size())
        return;
    selectIdInManager(id, flags);
}

// The array id can be ignored because handlesType() accepts a single array.
QModelIndex LumekSelectionModelBridge::indexForId(Archive::ArrayId, Archive::ObjectId objectId) const
{
    return ArchiveObjectModel::findIndex(model(), objectId);
}

// Has to come before a new round of addIndex(), or ids of the previous round would be committed
// again.
void LumekSelectionModelBridge::clearBits()
{
    m_ids.reset();
}

bool LumekSelectionModelBridge::addIndex(const QModelIndex &index)
{
    if (!index.isValid())
        return false;
    bool ok = false;
    const uint id = index.data(m_idRole).toUInt(&ok);
    if (!ok || id == 0xFFFFFFFFu)
        return false;
    // Never written past the set: such an id is not one of the array's.
    return m_ids.setBit(id, false);
}

// An empty set is passed on as well, with the flags unchanged, so the manager call still takes
// place.
void LumekSelectionModelBridge::commitBits(SelectionManager::SelectionFlags &flags)
{
    selectBitsInManager(m_ids, flags);
}

void LumekSelectionModelBridge::clearManagerSelection()
{
    if (m_manager)
        m_manager->clearSelection(m_arrayId);
}

// The order of the tests matters: the id is known to be valid and within range, and the manager to
// be present, before the manager is asked.
bool LumekSelectionModelBridge::isSelectedInManager(const QModelIndex &index) const
{
    bool ok = false;
    const uint id = index.data(m_idRole).toUInt(&ok);
    return ok && id != 0xFFFFFFFFu && id < m_ids.size() && m_manager && m_manager->isSelected(m_arrayId, id);
}

// The classes differ only in array, id limit and the pair of manager methods. The last two
// arguments are pasted in as member names, so a wrong name fails to compile. The view is handed
// down as the QObject parent.
#define LUMEK_SELECTION_BRIDGE_BODY(Class, array, bits, one, many)                                                 \
    Class::Class(LumekSelectionManager *manager, QAbstractItemModel *model, QAbstractItemView *view)                \
        : LumekSelectionModelBridge(manager, model, array, bits, ArchiveObjectModel::ObjectIdRole, view)            \
    {                                                                                                               \
    }                                                                                                               \
    void Class::selectIdInManager(Archive::ObjectId id, SelectionManager::SelectionFlags flags)                     \
    {                                                                                                               \
        if (m_manager)                                                                                              \
            m_manager->one(id, flags);                                                                              \
    }                                                                                                               \
    void Class::selectBitsInManager(const bitvector &ids, SelectionManager::SelectionFlags flags)                   \
    {                                                                                                               \
        if (m_manager)                                                                                              \
            m_manager->many(ids, flags);                                                                            \
    }

// The third argument is a count, not a highest id: 150 scenes means ids 0 to 149. An id beyond it
// is dropped by selectId() and is never reported as selected.
LUMEK_SELECTION_BRIDGE_BODY(FixtureSelectionModel, 2, 2000, selectFixture, selectFixtures)
LUMEK_SELECTION_BRIDGE_BODY(MediaClipSelectionModel, 7, 256, selectMediaClip, selectMediaClips)
LUMEK_SELECTION_BRIDGE_BODY(SceneSelectionModel, 48, 150, selectScene, selectScenes)
LUMEK_SELECTION_BRIDGE_BODY(SpaceSelectionModel, 45, 30, selectSpace, selectSpaces)
LUMEK_SELECTION_BRIDGE_BODY(StationSelectionModel, 50, 100, selectStation, selectStations)
