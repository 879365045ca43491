/*
 * Declares the shared bridge between a list's selection and the selection manager, and a macro
 * that stamps out one class for each kind of object. The shared part turns indexes into ids and
 * collects them; the stamped classes only choose which manager method receives them.
 */
#pragma once

#include "tarnix_core/selection/selection_model_bridge.h"
#include "tarnix_core/util/bitvector.h"

class LumekSelectionManager;
class QAbstractItemView;

// The selection model of a browser list: the view's selection goes to the
// selection manager as object ids of one array, and the manager's changes
// come back as rows.
class LumekSelectionModelBridge : public SelectionModelBridge
{
    Q_OBJECT
public:
    // bitCount sets the size of the id set and with it the range of ids accepted; idRole is the
    // model role under which a row's id is read.
    LumekSelectionModelBridge(LumekSelectionManager *manager, QAbstractItemModel *model, Archive::ArrayId arrayId,
                              uint32_t bitCount, int idRole, QObject *parent);
    ~LumekSelectionModelBridge() override;

    Archive::ArrayId arrayId() const { return m_arrayId; }

protected:
    void selectId(const QModelIndex &index, SelectionManager::SelectionFlags flags) override;
    // Lets changes of other arrays pass by, which is why indexForId() needs no array check of its
    // own.
    bool handlesType(Archive::ArrayId arrayId) const override { return arrayId == m_arrayId; }
    QModelIndex indexForId(Archive::ArrayId arrayId, Archive::ObjectId objectId) const override;
    void clearBits() override;
    bool addIndex(const QModelIndex &index) override;
    void commitBits(SelectionManager::SelectionFlags &flags) override;
    void clearManagerSelection() override;
    bool isSelectedInManager(const QModelIndex &index) const override;
    // The two hooks a kind must supply, for one id and for a set. The shared code does not test
    // the manager before calling them, so an implementation has to.
    virtual void selectIdInManager(Archive::ObjectId id, SelectionManager::SelectionFlags flags) = 0;
    virtual void selectBitsInManager(const bitvector &ids, SelectionManager::SelectionFlags flags) = 0;

    // May be null; it is tested before each use and not deleted here.
    LumekSelectionManager *m_manager;

private:
    Archive::ArrayId m_arrayId;
    // Working set for one commit, not a copy of the manager's selection.
    bitvector m_ids;
    int m_idRole;
};

// The classes have no Q_OBJECT, so they share the base's meta object and cannot declare signals or
// slots of their own. The signatures must stay in step with the body macro in the source file.
#define LUMEK_SELECTION_BRIDGE(Class)                                                                                \
    class Class : public LumekSelectionModelBridge                                                                   \
    {                                                                                                                \
    public:                                                                                                          \
        Class(LumekSelectionManager *manager, QAbstractItemModel *model, QAbstractItemView *view);                   \
                                                                                                                     \
    protected:                                                                                                       \
        void selectIdInManager(Archive::ObjectId id, SelectionManager::SelectionFlags flags) override;               \
        void selectBitsInManager(const bitvector &ids, SelectionManager::SelectionFlags flags) override;             \
    };

LUMEK_SELECTION_BRIDGE(FixtureSelectionModel)
LUMEK_SELECTION_BRIDGE(MediaClipSelectionModel)
LUMEK_SELECTION_BRIDGE(SceneSelectionModel)
LUMEK_SELECTION_BRIDGE(SpaceSelectionModel)
LUMEK_SELECTION_BRIDGE(StationSelectionModel)

#undef LUMEK_SELECTION_BRIDGE
