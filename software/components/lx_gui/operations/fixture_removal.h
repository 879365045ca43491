/*
 * Declares the removal functions and the record they fill, which undo() reads to reverse the
 * removal. removeFixtures runs the whole sequence, while the single-object functions return the
 * removed object and leave keeping it to the caller. The caller supplies the edit transaction and
 * the PendingRebuild that collects affected timeline rows.
 */
#pragma once

// Removing fixtures and fixture instances with everything that refers to
// them, and the record that puts the project back.

#include "lx_gui/operations/fixture_model_operations.h"
#include "lx_gui/operations/group_cleanup.h"
#include "lx_gui/operations/scene_cleanup.h"

#include "lx_engine/programming/timeline_targets.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/fixture_instance.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QMap>
#include <QString>

#include <functional>
#include <map>
#include <set>
#include <vector>

namespace VastelOperations {

using RemovalCallback = std::function<void(Archive::ObjectId fixture)>;

class FixtureRemovalUndo
{
public:
    // Size of removedFixtureIds, which is indexed by fixture id.
    static constexpr quint32 FixtureBits = 2000;

    SceneCleanupUndo scenes;
    std::vector<Archive::ObjectPtr<Fixture>> removedFixtures;
    std::vector<Archive::ObjectPtr<FixtureElement>> removedElements;
    std::vector<Archive::ObjectPtr<FixtureInstance>> removedInstances;
    // Property values by fixture id.
    std::map<quint32, QMap<QString, QString>> customProperties;
    std::set<quint32> modelKeys;
    bitvector removedFixtureIds{FixtureBits};
    // Not filled by removeFixtures; undo() restores it ahead of the fixtures.
    RemovedFixtureModels removedModels;
    RemovedMemberships memberships;
    std::vector<GroupRemovalUndo> removedGroups;
    // Shared by fixtures, elements and emptied groups, so it is restored once for all of them.
    TimelineTargetRemoval timelineTargets;

    // Call only after the memberships are removed, since it looks for groups without members.
    void removeEmptiedModelGroups(PendingRebuild &pending);
    void undo(PendingRebuild &pending);
    void clear();
};

void removeFixtures(FixtureRemovalUndo &record, const bitvector &fixtures, const bitvector &instances,
                    const RemovalCallback &callback, PendingRebuild &pending);
void removeFixtureWithReferences(FixtureRemovalUndo &record, Archive::ObjectId fixture, RemovalCallback callback,
                                 PendingRebuild &pending);
void removeFixtureInstances(const bitvector &instances, FixtureRemovalUndo &record);
// Empty when there is no fixture at the id.
Archive::ObjectPtr<Fixture> removeFixture(Archive::ObjectId fixture, const RemovalCallback &callback);
// Empty when there is no instance at the id.
Archive::ObjectPtr<FixtureInstance> removeFixtureInstance(Archive::ObjectId instance);
// Does nothing for an empty handle.
void restoreFixture(const Archive::ObjectPtr<Fixture> &fixture);

} // namespace VastelOperations
