/*
 * Four undo commands share one shape here: canExecute decides whether the command may run, and the
 * beforeEdit, doRedo, doUndo and afterEdit hooks overridden from LumekUndoCommand carry the edit
 * in both directions. The patch records, the removal undo, the saved channel bytes and the pending
 * builds are members rather than locals, so one command object carries them from one run to the
 * next. The members differ with the number of record sets a command handles.
 */
#pragma once

// The commands that change which channels fixtures occupy: new fixtures
// drawn into the patch, patch records replaced, removed, or handed from one
// fixture to another. Fixtures that a removal leaves unpatched and unplaced
// go with it and come back on undo.

#include "orbisk/commands/lumek_undo_command.h"

#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/fixture_removal.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/fixture_model_key.h"

#include <QCoreApplication>

#include <functional>

class CreateAndPatchFixturesCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(CreateAndPatchFixturesCommand)

public:
    using RecordsCallback = std::function<void(const PatchRecordContainer &records)>;

    // The displaced records come from the caller. They are held by value in m_displaced, so the
    // caller's container need not outlive the constructor call.
    CreateAndPatchFixturesCommand(FixtureModelKey key, quint64 count, quint32 universeId, quint32 startAddress,
                                  const PatchRecordContainer &displaced, LumekAppEngine *engine,
                                  RecordsCallback callback);
    ~CreateAndPatchFixturesCommand() override;

    bool canExecute() override;
    // The reference points into the command, so copy the container if it must outlive the command.
    const PatchRecordContainer &newRecords() const { return m_newRecords; }
    // The fixtures made, in creation order.
    std::vector<quint32> createdFixtures() const;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void removeDisplaced();
    void createFirstTime();
    void recreate();

    FixtureModelKey m_key;
    quint64 m_count;
    quint32 m_universeId;
    quint32 m_startAddress;
    PatchRecordContainer m_displaced;
    RecordsCallback m_callback;
    // Starts at -1, which no unsigned model id equals, so the field is signed although fixture and
    // universe ids here are quint32.
    qint32 m_modelId = -1;
    bitvector m_orphans;
    quint32 m_lastNumber = 0;
    PatchRecordContainer m_newRecords;
    VastelOperations::CreatedFixtures m_created;
    VastelOperations::FixtureRemovalUndo m_orphanRemoval;
    VastelOperations::SavedChannelBytes m_displacedBytes;
    VastelOperations::SavedChannelBytes m_newBytes;
    PendingBuilds m_pending;
};

class PatchFixturesCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(PatchFixturesCommand)

public:
    using RecordsCallback = CreateAndPatchFixturesCommand::RecordsCallback;

    // The new records come first and the old ones second. Both have the same type, so swapped
    // arguments compile without a warning.
    PatchFixturesCommand(const PatchRecordContainer &newRecords, const PatchRecordContainer &oldRecords,
                         LumekAppEngine *engine, RecordsCallback callback);
    ~PatchFixturesCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    PatchRecordContainer m_newRecords;
    PatchRecordContainer m_oldRecords;
    RecordsCallback m_callback;
    bitvector m_orphans;
    VastelOperations::FixtureRemovalUndo m_orphanRemoval;
    VastelOperations::SavedChannelBytes m_oldBytes;
    VastelOperations::SavedChannelBytes m_newBytes;
    PendingBuilds m_pending;
};

// Nothing new is patched here, so one record set and one store of channel bytes are enough, and
// there is no records callback.
class UnpatchFixturesCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(UnpatchFixturesCommand)

public:
    UnpatchFixturesCommand(const PatchRecordContainer &records, LumekAppEngine *engine);
    ~UnpatchFixturesCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    PatchRecordContainer m_records;
    bitvector m_orphans;
    VastelOperations::FixtureRemovalUndo m_orphanRemoval;
    VastelOperations::SavedChannelBytes m_bytes;
    PendingBuilds m_pending;
};

// Three record sets are involved: those of the source, those of the target, and those of other
// fixtures that are in the way. Each has its own store of channel bytes, so the three can be
// handled separately.
class MovePatchToFixtureCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(MovePatchToFixtureCommand)

public:
    // Source comes before target. Both are plain quint32 ids, so the compiler cannot catch a
    // swapped pair.
    MovePatchToFixtureCommand(quint32 sourceFixture, quint32 targetFixture, LumekAppEngine *engine);
    ~MovePatchToFixtureCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    quint32 m_source;
    quint32 m_target;
    PatchRecordContainer m_sourceRecords;
    PatchRecordContainer m_targetRecords;
    // Records of other fixtures that the target's patch covers.
    PatchRecordContainer m_displacedRecords;
    bitvector m_removed;
    VastelOperations::FixtureRemovalUndo m_removal;
    VastelOperations::SavedChannelBytes m_sourceBytes;
    VastelOperations::SavedChannelBytes m_targetBytes;
    VastelOperations::SavedChannelBytes m_displacedBytes;
    PendingBuilds m_pending;
};
