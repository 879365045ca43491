#pragma once

// Commits the devices that a discovery found on one output: a fixture per
// device, patched at its start address, with the models the project lacks
// brought in from the fixture library and the patch in their way removed.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_gui/operations/fixture_removal.h"

#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture_model.h"
#include "lx_objects/fixture_model_key.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/util/bitvector.h"

#include <map>
#include <vector>

class CommitDiscoveredFixturesCommand : public LumekUndoCommand
{
public:
    struct Device
    {
        quint32 startAddress;
        quint32 second;
        FixtureModelKey key;
    };
    struct ModelEntry
    {
        FixtureModel data;
        // -1 for a model still to be brought in from the library.
        qint32 projectId = -1;
    };

    CommitDiscoveredFixturesCommand(LumekAppEngine *engine, const UniverseKey &universe,
                                    const PatchRecordContainer &displaced);
    ~CommitDiscoveredFixturesCommand() override;

    // The first device at a start address wins.
    void addDiscoveredFixture(quint32 startAddress, quint32 second, FixtureModelKey key);
    bool canExecute() override;

    const std::vector<Device> &devices() const { return m_devices; }
    const PatchRecordContainer &newRecords() const { return m_newRecords; }
    std::vector<quint32> createdFixtures() const { return m_created; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    // Has a model and lies inside the universe.
    bool isUsable(const Device &device) const;
    void firstRedo();

    qint32 m_universeId = -1;
    std::vector<Device> m_devices;
    std::map<quint32, ModelEntry> m_models;
    PatchRecordContainer m_newRecords;
    PatchRecordContainer m_displaced;
    bitvector m_orphans;
    VastelOperations::FixtureRemovalUndo m_orphanRemoval;
    std::vector<quint32> m_created;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};
