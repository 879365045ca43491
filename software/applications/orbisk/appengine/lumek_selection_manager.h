#pragma once

#include "orbisk/appengine/lumek_context_manager.h"

#include "tarnix_core/selection/selection_manager.h"

#include <QList>

#include <memory>

class LumekStateMachine;

// Installed by the active painter or editor to refuse additions.
class SelectionFilter
{
public:
    virtual ~SelectionFilter();
    virtual bool allowsObjects(Archive::ArrayId arrayId, const bitvector &ids) = 0;
    virtual bool allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId) = 0;
};

// The application's selection: kinds that may not be selected together kept
// apart, a fixture with its elements and instances and a station with its
// remote device selected together, the active space and the editing context
// following what was last selected. Every operation is one batch.
class LumekSelectionManager : public SelectionManager
{
    Q_OBJECT
public:
    LumekSelectionManager(LumekStateMachine *stateMachine, LumekContextManager *contextManager);
    ~LumekSelectionManager() override;

    void selectController(Archive::ObjectId controller, SelectionFlags flags);
    void selectFixture(Archive::ObjectId fixture, SelectionFlags flags);
    void selectFixtures(const bitvector &fixtures, SelectionFlags flags);
    void selectFixturesInSpace(Archive::ObjectId space, SelectionFlags flags);
    void selectFixtureElement(Archive::ObjectId element, SelectionFlags flags);
    void selectFixtureElements(const bitvector &elements, SelectionFlags flags);
    void selectFixtureInstance(Archive::ObjectId instance, SelectionFlags flags);
    void selectFixtureInstances(const bitvector &instances, SelectionFlags flags);
    void selectMediaClip(Archive::ObjectId clip, SelectionFlags flags);
    void selectMediaClips(const bitvector &clips, SelectionFlags flags);
    void selectScene(Archive::ObjectId scene, SelectionFlags flags);
    void selectScenes(const bitvector &scenes, SelectionFlags flags);
    void selectSpace(Archive::ObjectId space, SelectionFlags flags);
    void selectSpaces(const bitvector &spaces, SelectionFlags flags);
    void selectStation(Archive::ObjectId station, SelectionFlags flags);
    void selectStations(const bitvector &stations, SelectionFlags flags);
    void selectRemoteDevice(Archive::ObjectId device, SelectionFlags flags);
    void selectRemoteDevices(const bitvector &devices, SelectionFlags flags);
    void selectUniverse(Archive::ObjectId universe, SelectionFlags flags);
    void selectUniverses(const bitvector &universes, SelectionFlags flags);

    void clearSelection(Archive::ArrayId arrayId);
    void setActiveSpace(Archive::ObjectId space);
    Archive::ObjectId activeSpace() const { return m_activeSpace; }
    void setSelectionFilter(std::unique_ptr<SelectionFilter> filter);
    void selectProjectDefaults();
    void reset();
    void selectDefaultUniverse();

    bool allInstancesSelected(Archive::ObjectId fixture) const;
    bool hasSelectedInstancesInSpace(Archive::ObjectId space) const;
    size_t selectionSize(Archive::ArrayId arrayId) const { return selection(arrayId).size(); }
    const QList<Archive::ObjectId> &fixtureSelectionOrder() const { return m_fixtureOrder; }

    LumekStateMachine *stateMachine() const { return m_stateMachine; }

signals:
    void activeSpaceChanged(Archive::ObjectId oldSpaceId, Archive::ObjectId newSpaceId);

protected:
    void lockReleased() override { onLockReleased(); }
    void selectionAboutToChange(const IdChangeSet &deselected, const IdChangeSet &selected) override
    {
        onSelectionAboutToChange(deselected, selected);
    }

private:
    enum class Kind { Fixtures, MediaClips, Scenes, Spaces, RemoteDevices, Stations, Controllers, Universes };

    void onLockReleased();
    void onSelectionAboutToChange(const IdChangeSet &deselected, const IdChangeSet &selected);
    void updateActiveSpace(const IdChangeSet &deselected, const IdChangeSet &selected);
    void dropDeselectedFixtures(const IdChangeSet &deselected);

    // Steps 2 and 3 of every select operation: the flags the filter leaves,
    // and the exclusive kinds cleared when something is added.
    SelectionFlags filtered(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectionFlags flags);
    SelectionFlags filtered(Archive::ArrayId arrayId, const bitvector &ids, SelectionFlags flags);
    void clearOtherKinds(Kind kind, SelectionFlags flags);
    void noteContext(LumekContext context);

    void selectFixtureWithElements(Archive::ObjectId fixture, SelectionFlags flags);
    void selectFixturesWithElements(const bitvector &fixtures, SelectionFlags flags);
    void selectRemoteDevicesOfStations(const bitvector &stations, SelectionFlags flags);
    void selectStationsOfRemoteDevices(const bitvector &devices, SelectionFlags flags);
    bitvector keepReleasedFixtures(const bitvector &fixtures) const;
    void clearFixtureKinds(bool instances);
    void notePendingFixture(Archive::ObjectId fixture);
    void setActiveSpaceAndEmit(Archive::ObjectId space);

    LumekStateMachine *m_stateMachine;
    LumekContextManager *m_contextManager;
    std::unique_ptr<SelectionFilter> m_filter;
    Archive::ObjectId m_activeSpace = Archive::INVALID_OBJECT;
    QList<Archive::ObjectId> m_fixtureOrder;
    QList<Archive::ObjectId> m_pendingFixtures;
    LumekContext m_pendingContext = NoContext;
    bool m_contextPending = false;
};
