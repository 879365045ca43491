/*
 * Declares five project commands that share one life cycle. canExecute resolves ids and, in most
 * of them, stores the findings in members that the first redo relies on. m_undo is used in both
 * directions, and m_pending carries the rebuild work from the edit to afterEdit. Optional ids are
 * signed, with -1 for none.
 */
#pragma once

// The commands that change which fixtures exist and which fixture each
// placement belongs to. The first redo works through the project
// operations; every later undo and redo replays the recorded objects.

#include "orbisk/commands/lumek_undo_command.h"

#include "tarnix_core/archive/edit_undo_data.h"

#include "lx_objects/fixture_model_key.h"

#include <QCoreApplication>
#include <QPointF>

#include <map>

class ChangeFixtureTypeCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    ChangeFixtureTypeCommand(quint32 fixtureId, FixtureModelKey newKey, LumekAppEngine *engine);
    ~ChangeFixtureTypeCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void firstRedo();

    // The fixture and the new key come from the caller. The remaining ids and channel totals are
    // filled in by canExecute, so firstRedo must not run without it.
    quint32 m_fixtureId;
    FixtureModelKey m_oldKey;
    qint32 m_oldModelId = -1;
    quint32 m_oldChannels = 0;
    FixtureModelKey m_newKey;
    qint32 m_newModelId = -1;
    quint32 m_newChannels = 0;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class CombineFixtureInstancesCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    CombineFixtureInstancesCommand(const bitvector &instances, quint32 targetFixture, LumekAppEngine *engine);
    ~CombineFixtureInstancesCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void refreshTargetSpace();

    bitvector m_instances;
    // The part of m_instances that was selected just before the edit; it becomes the instance
    // selection afterwards.
    bitvector m_selectedInstances;
    quint32 m_target;
    quint32 m_targetSpace;
    // Fixtures other than the target that lose all their instances: the unpatched ones are
    // deleted, the patched ones stay without placements. No fixture is in both sets.
    bitvector m_deleted;
    bitvector m_kept;
    PendingBuilds m_pending;
    Archive::EditUndoData m_undo;
};

// Maps points between a space's own frame and the plan.
class SpacePointMapping
{
public:
    virtual ~SpacePointMapping();
    virtual QPointF toPlan(quint32 spaceId, const QPointF &point) const = 0;
    // Has to reverse toPlan for the same space: only then does a copy within one space and with a
    // zero offset land exactly on its source.
    virtual QPointF fromPlan(quint32 spaceId, const QPointF &point) const = 0;
};

class CopyFixtureInstanceCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Without a mapping every space shares the plan's frame; the mapping is
    // borrowed until the first redo.
    CopyFixtureInstanceCommand(const bitvector &instances, quint32 targetSpace, const QPointF &offset,
                               LumekAppEngine *engine, const SpacePointMapping *mapping = nullptr);
    ~CopyFixtureInstanceCommand() override;

    bool canExecute() override;
    // The instances to copy until the first redo, the copies after it.
    const bitvector &instances() const { return m_instances; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void firstRedo();
    QPointF mapped(quint32 fromSpace, const QPointF &point) const;

    bitvector m_instances;
    quint32 m_targetSpace;
    QPointF m_offset;
    const SpacePointMapping *m_mapping;
    Archive::EditUndoData m_undo;
    PendingBuilds m_pending;
};

class ReassignFixtureInstanceCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // To a new fixture of the model.
    ReassignFixtureInstanceCommand(quint32 instanceId, FixtureModelKey key, LumekAppEngine *engine);
    // To an existing fixture.
    ReassignFixtureInstanceCommand(quint32 instanceId, quint32 targetFixture, LumekAppEngine *engine);
    ~ReassignFixtureInstanceCommand() override;

    bool canExecute() override;
    qint32 targetFixture() const { return m_target; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    struct NewFixture
    {
        FixtureModelKey key;
        qint32 modelId = -1;
        quint32 userNumber = 0;
    };

    void firstRedo();

    quint32 m_instance;
    // Given by the caller for an existing fixture. For a new one it stays -1 until the first redo
    // has created it.
    qint32 m_target = -1;
    qint32 m_targetSpace = -1;
    qint32 m_instanceSpace = -1;
    // Set by canExecute when the instance is the last one of its old fixture, and then only one of
    // the two: this one if the fixture is unpatched, m_kept if it is patched.
    qint32 m_deleted = -1;
    qint32 m_kept = -1;
    bool m_newFixture = false;
    NewFixture m_template;
    PendingBuilds m_pending;
    bool m_wasSelected = false;
    Archive::EditUndoData m_undo;
};

class DeleteFixturesCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    DeleteFixturesCommand(const bitvector &fixtures, LumekAppEngine *engine);
    ~DeleteFixturesCommand() override;

    bool canExecute() override;

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void run();

    bitvector m_fixtures;
    // Filled by canExecute, together with m_spaces, while the fixtures still exist; the first run
    // hands it to the deletion and then empties it.
    bitvector m_instances;
    bitvector m_spaces;
    // The rebuilds found by the first run, kept for good. m_pending is the working copy that each
    // run extends and afterEdit empties.
    PendingBuilds m_firstPending;
    PendingBuilds m_pending;
    Archive::EditUndoData m_undo;
};
