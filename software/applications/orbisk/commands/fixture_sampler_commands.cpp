/*
 * Applies and reverts changes to fixture samplers and gathers the timeline builds that follow from
 * them. The stored sampler is read first, in the constructor or in canExecute, to see whether
 * there is anything to change; doRedo and doUndo then edit it and collect builds in m_pending,
 * which afterEdit hands to the timeline builder. The angle, position, rectangle and grid commands
 * exchange their member with the stored value, so it holds the new value before a redo and the old
 * one after it. Where nothing was stored, redo creates a value from the engine's default and undo
 * removes it.
 */
#include "orbisk/commands/fixture_sampler_commands.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "tarnix_core/archive/typed_access.h"

namespace {

using FixtureSamplerCommands::PendingBuilds;

Archive::ConstObjectPtr<FixtureSampler> samplerNow(quint32 sampler)
{
    return Archive::getObject<FixtureSampler>(sampler, 0);
}

Archive::ObjectPtr<FixtureSampler> samplerEdit(quint32 sampler)
{
    return Archive::editObject<FixtureSampler>(sampler, 0);
}

// Called after the sampler's fields are set, in redo and undo alike, because the update gets only
// the id and has to find the new values in the archive. The builds it asks for are added to
// pending.
void samplerChanged(quint32 sampler, PendingBuilds &pending)
{
    FixtureSamplers::updateSampler(sampler, pending);
}

void samplerQueue(PendingBuilds &pending)
{
    if (!pending.empty())
        TimelineBuilder::enqueuePending(pending);
    // The map is a member of a command that runs many times. Without the clear, the next undo or
    // redo would queue this run's builds again.
    pending.clear();
}

// Puts the engine's computed grid in the order of the stored pair: columns first, rows second. The
// countOf overrides rely on that order.
std::pair<quint16, quint16> samplerDefaultResolution(quint32 sampler)
{
    const FixtureSamplers::Resolution computed = FixtureSamplers::defaultResolution(sampler);
    return {computed.columns, computed.rows};
}

} // namespace

// --- Reset

ResetFixtureSamplerGeometryCommand::ResetFixtureSamplerGeometryCommand(const bitvector &samplers)
    : ArchiveCommand(tr("Reset Fixture Sampler Geometry"))
{
    for (auto id = samplers.find_first(); id != bitvector::npos; id = samplers.find_next(id)) {
        const auto sampler = samplerNow(quint32(id));
        // A sampler with neither value stored is on its defaults already and gets no entry. If
        // that holds for the whole selection, the list stays empty and canExecute refuses the
        // command.
        if (sampler && (sampler->geometry || sampler->resolution))
            m_entries.push_back({quint32(id), sampler->geometry, sampler->resolution});
    }
}

ResetFixtureSamplerGeometryCommand::~ResetFixtureSamplerGeometryCommand() = default;

bool ResetFixtureSamplerGeometryCommand::canExecute()
{
    return !m_entries.empty();
}

void ResetFixtureSamplerGeometryCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void ResetFixtureSamplerGeometryCommand::doRedo()
{
    for (const Entry &entry : m_entries) {
        const auto sampler = samplerEdit(entry.sampler);
        sampler->geometry.reset();
        sampler->resolution.reset();
        samplerChanged(entry.sampler, m_pending);
    }
}

// Writes both optionals back as they were, including an absent one: a sampler that had only a
// resolution stored gets it back and still has no geometry.
void ResetFixtureSamplerGeometryCommand::doUndo()
{
    for (const Entry &entry : m_entries) {
        const auto sampler = samplerEdit(entry.sampler);
        sampler->geometry = entry.geometry;
        sampler->resolution = entry.resolution;
        samplerChanged(entry.sampler, m_pending);
    }
}

void ResetFixtureSamplerGeometryCommand::afterEdit()
{
    samplerQueue(m_pending);
}

// --- Angle

SetFixtureSamplerAngleCommand::SetFixtureSamplerAngleCommand(const bitvector &samplers, double angle)
    : ArchiveCommand(tr("Set Fixture Sampler Angle"))
{
    for (auto id = samplers.find_first(); id != bitvector::npos; id = samplers.find_next(id)) {
        const auto sampler = samplerNow(quint32(id));
        if (!sampler)
            continue;
        // A sampler without stored geometry is taken even if its default has this angle, since
        // storing a geometry is a change in itself. One that already stores the angle is left out.
        if (!sampler->geometry || sampler->geometry->rotation != angle)
            m_entries[quint32(id)] = {angle, bool(sampler->geometry)};
    }
}

SetFixtureSamplerAngleCommand::~SetFixtureSamplerAngleCommand() = default;

int SetFixtureSamplerAngleCommand::id() const
{
    // QUndoStack tries to merge neighbouring commands only if their ids are equal and not -1, so
    // the id has to be the same for each object of this class.
    return commandIdOf<SetFixtureSamplerAngleCommand>();
}

bool SetFixtureSamplerAngleCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *turn = dynamic_cast<const SetFixtureSamplerAngleCommand *>(other);
    // The size check must come first: std::equal below gets no end for the second range and would
    // read past it if that map were shorter.
    if (!turn || turn->m_entries.size() != m_entries.size())
        return false;
    // Both maps are sorted by id, so comparing keys in step shows whether they cover the same
    // samplers. No angle is copied, as this command already holds the value to go back to. Turning
    // 10 to 20 and then to 35 leaves 10 in the first command; after the merge its undo puts 10
    // back and keeps 35 for the redo.
    return std::equal(m_entries.begin(), m_entries.end(), turn->m_entries.begin(),
                      [](const auto &a, const auto &b) { return a.first == b.first; });
}

bool SetFixtureSamplerAngleCommand::canExecute()
{
    return !m_entries.empty();
}

void SetFixtureSamplerAngleCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureSamplerAngleCommand::doRedo()
{
    for (auto &[id, entry] : m_entries) {
        const auto sampler = samplerEdit(id);
        // With a geometry stored, the swap leaves the old angle in the entry, and true tells undo
        // to swap again.
        if (sampler->geometry) {
            std::swap(sampler->geometry->rotation, entry.first);
            entry.second = true;
        } else {
            // Size and centre have to come from somewhere, so the default geometry is stored with
            // just the angle replaced. The entry keeps its angle, and false tells undo to remove
            // the geometry.
            FixtureSamplerGeometry geometry = FixtureSamplers::defaultGeometry(id);
            geometry.rotation = entry.first;
            sampler->geometry = geometry;
            entry.second = false;
        }
        samplerChanged(id, m_pending);
    }
}

void SetFixtureSamplerAngleCommand::doUndo()
{
    for (auto &[id, entry] : m_entries) {
        const auto sampler = samplerEdit(id);
        if (entry.second) {
            std::swap(sampler->geometry->rotation, entry.first);
        } else {
            // The angle is read before the reset, since a merged newer turn may have changed it
            // and the next redo must reach that last angle. The flag goes back to true, and redo
            // sets it afresh from what it finds.
            entry.first = sampler->geometry ? sampler->geometry->rotation : entry.first;
            entry.second = true;
            sampler->geometry.reset();
        }
        samplerChanged(id, m_pending);
    }
}

void SetFixtureSamplerAngleCommand::afterEdit()
{
    samplerQueue(m_pending);
}

// --- Position

SetFixtureSamplerPositionCommand::SetFixtureSamplerPositionCommand(quint32 sampler, const QPointF &position)
    : ArchiveCommand(tr("Set Fixture Sampler Position")), m_sampler(sampler), m_position(position)
{}

SetFixtureSamplerPositionCommand::~SetFixtureSamplerPositionCommand() = default;

int SetFixtureSamplerPositionCommand::id() const
{
    return commandIdOf<SetFixtureSamplerPositionCommand>();
}

bool SetFixtureSamplerPositionCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *move = dynamic_cast<const SetFixtureSamplerPositionCommand *>(other);
    // Two moves of one sampler become one step. The position needs no copying: this command keeps
    // what was there before the first move, or an empty m_position if nothing was stored.
    return move && move->m_sampler == m_sampler;
}

bool SetFixtureSamplerPositionCommand::canExecute()
{
    const auto sampler = samplerNow(m_sampler);
    if (!sampler)
        return false;
    // Dereferences m_position, so this must be asked before a redo, while it still holds the
    // requested point.
    return !(sampler->geometry && sampler->geometry->centre == *m_position);
}

void SetFixtureSamplerPositionCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureSamplerPositionCommand::doRedo()
{
    const auto sampler = samplerEdit(m_sampler);
    if (sampler->geometry) {
        if (m_position)
            std::swap(sampler->geometry->centre, *m_position);
    } else if (m_position) {
        FixtureSamplerGeometry geometry = FixtureSamplers::defaultGeometry(m_sampler);
        geometry.centre = *m_position;
        sampler->geometry = geometry;
        // An empty m_position is the mark that redo created the geometry. Moving a sampler without
        // geometry to (5, 5) stores the default with centre (5, 5) and empties the member; undo
        // then reads (5, 5) back and removes the geometry.
        m_position.reset();
    }
    samplerChanged(m_sampler, m_pending);
}

void SetFixtureSamplerPositionCommand::doUndo()
{
    const auto sampler = samplerEdit(m_sampler);
    if (m_position) {
        if (sampler->geometry)
            std::swap(sampler->geometry->centre, *m_position);
    } else if (sampler->geometry) {
        // Fetch the centre before the reset destroys it; the next redo needs it to create the
        // geometry again.
        m_position = sampler->geometry->centre;
        sampler->geometry.reset();
    }
    samplerChanged(m_sampler, m_pending);
}

void SetFixtureSamplerPositionCommand::afterEdit()
{
    samplerQueue(m_pending);
}

// --- Rectangle

SetFixtureSamplerRectCommand::SetFixtureSamplerRectCommand(quint32 sampler, const QPointF &position,
                                                           const QSizeF &size)
    : ArchiveCommand(tr("Set Fixture Sampler Size")), m_sampler(sampler), m_position(position), m_size(size)
{}

SetFixtureSamplerRectCommand::~SetFixtureSamplerRectCommand() = default;

int SetFixtureSamplerRectCommand::id() const
{
    return commandIdOf<SetFixtureSamplerRectCommand>();
}

bool SetFixtureSamplerRectCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *resize = dynamic_cast<const SetFixtureSamplerRectCommand *>(other);
    return resize && resize->m_sampler == m_sampler;
}

bool SetFixtureSamplerRectCommand::canExecute()
{
    const auto sampler = samplerNow(m_sampler);
    if (!sampler)
        return false;
    // Nothing is stored, so storing the rectangle is a change even where it equals the computed
    // default.
    if (!sampler->geometry)
        return true;
    const FixtureSamplerGeometry &stored = *sampler->geometry;
    // Width and height are compared with a relative tolerance, so rounding noise from a drag does
    // not make an undo step.
    return !(stored.centre == *m_position && qFuzzyCompare(stored.size.width(), m_size->width()) &&
             qFuzzyCompare(stored.size.height(), m_size->height()));
}

void SetFixtureSamplerRectCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureSamplerRectCommand::doRedo()
{
    const auto sampler = samplerEdit(m_sampler);
    if (sampler->geometry) {
        // Position and size are set and emptied together. Both present means there are values to
        // exchange; both empty means redo created the geometry.
        if (m_position && m_size) {
            std::swap(sampler->geometry->centre, *m_position);
            std::swap(sampler->geometry->size, *m_size);
        }
    } else if (m_position && m_size) {
        // Only centre and size are replaced; the rotation stays that of the default geometry.
        FixtureSamplerGeometry geometry = FixtureSamplers::defaultGeometry(m_sampler);
        geometry.centre = *m_position;
        geometry.size = *m_size;
        sampler->geometry = geometry;
        m_position.reset();
        m_size.reset();
    }
    samplerChanged(m_sampler, m_pending);
}

void SetFixtureSamplerRectCommand::doUndo()
{
    const auto sampler = samplerEdit(m_sampler);
    if (m_position && m_size) {
        if (sampler->geometry) {
            std::swap(sampler->geometry->centre, *m_position);
            std::swap(sampler->geometry->size, *m_size);
        }
    } else if (sampler->geometry) {
        // Keeps the rectangle that is stored now, which after a merge is the one from the last
        // resize, so that redo ends there.
        m_position = sampler->geometry->centre;
        m_size = sampler->geometry->size;
        sampler->geometry.reset();
    }
    samplerChanged(m_sampler, m_pending);
}

void SetFixtureSamplerRectCommand::afterEdit()
{
    samplerQueue(m_pending);
}

// --- Rows and columns

SetFixtureSamplerGridCommand::SetFixtureSamplerGridCommand(const QString &text, quint32 sampler, quint16 value)
    : ArchiveCommand(text), m_sampler(sampler), m_value(value)
{}

SetFixtureSamplerGridCommand::~SetFixtureSamplerGridCommand() = default;

bool SetFixtureSamplerGridCommand::mergeWithNewer(const QUndoCommand *other)
{
    const auto *grid = dynamic_cast<const SetFixtureSamplerGridCommand *>(other);
    // Row and column commands share this base class, so the cast accepts both. Comparing the ids
    // keeps a row change from swallowing a column change on the same sampler.
    return grid && grid->id() == id() && grid->m_sampler == m_sampler;
}

bool SetFixtureSamplerGridCommand::canExecute()
{
    const auto sampler = samplerNow(m_sampler);
    if (!sampler)
        return false;
    if (!sampler->resolution)
        return true;
    // Copied because countOf takes a reference it could write through, and the sampler read here
    // is const.
    std::pair<quint16, quint16> stored = *sampler->resolution;
    return countOf(stored) != m_value;
}

void SetFixtureSamplerGridCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void SetFixtureSamplerGridCommand::doRedo()
{
    const auto sampler = samplerEdit(m_sampler);
    if (sampler->resolution) {
        // Only one half of the pair is exchanged. With (16, 9) stored, a row count of 12 gives
        // (16, 12) and leaves 9 in m_value for undo.
        std::swap(countOf(*sampler->resolution), m_value);
        m_wasStored = true;
    } else {
        // The resolution is stored as a whole pair, so the count that was not asked for is filled
        // from the computed default and stays fixed at that value until undo.
        std::pair<quint16, quint16> resolution = samplerDefaultResolution(m_sampler);
        countOf(resolution) = m_value;
        sampler->resolution = resolution;
        m_wasStored = false;
    }
    samplerChanged(m_sampler, m_pending);
}

void SetFixtureSamplerGridCommand::doUndo()
{
    const auto sampler = samplerEdit(m_sampler);
    if (m_wasStored) {
        if (sampler->resolution)
            std::swap(countOf(*sampler->resolution), m_value);
    } else {
        // Remember the count before the reset, so that redo can store it again on top of the
        // default.
        if (sampler->resolution)
            m_value = countOf(*sampler->resolution);
        m_wasStored = true;
        sampler->resolution.reset();
    }
    samplerChanged(m_sampler, m_pending);
}

void SetFixtureSamplerGridCommand::afterEdit()
{
    samplerQueue(m_pending);
}

SetFixtureSamplerRowCountCommand::SetFixtureSamplerRowCountCommand(quint32 sampler, quint16 rows)
    : SetFixtureSamplerGridCommand(tr("Set Fixture Sampler Row Count"), sampler, rows)
{}

int SetFixtureSamplerRowCountCommand::id() const
{
    return commandIdOf<SetFixtureSamplerRowCountCommand>();
}

SetFixtureSamplerColumnCountCommand::SetFixtureSamplerColumnCountCommand(quint32 sampler, quint16 columns)
    : SetFixtureSamplerGridCommand(tr("Set Fixture Sampler Column Count"), sampler, columns)
{}

int SetFixtureSamplerColumnCountCommand::id() const
{
    return commandIdOf<SetFixtureSamplerColumnCountCommand>();
}

// --- Editor commit

CommitFixtureSamplerEditorCommand::CommitFixtureSamplerEditorCommand(quint32 sampler, Archive::EditUndoData edits)
    : m_sampler(sampler), m_edits(std::move(edits))
{}

CommitFixtureSamplerEditorCommand::~CommitFixtureSamplerEditorCommand() = default;

bool CommitFixtureSamplerEditorCommand::canExecute()
{
    // An editor session without edits leaves no step on the undo stack.
    return !m_edits.isEmpty();
}

void CommitFixtureSamplerEditorCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
}

void CommitFixtureSamplerEditorCommand::doRedo()
{
    // The editor made the edits already; the first run only takes the step.
    if (state() != New) {
        // From the second run on, the recorded edits have to be replayed, and the builds for the
        // space collected again. On the first run m_pending stays empty, so afterEdit queues
        // nothing.
        replayUndoData(m_edits);
        collectRebuild();
    }
}

void CommitFixtureSamplerEditorCommand::doUndo()
{
    // The same m_edits serve both directions: undo and the later redo each replay them.
    replayUndoData(m_edits);
    collectRebuild();
}

// Collecting renews the frame arrays of the space's elements, an edit that
// needs the command's own transaction; the builds go out once it committed.
void CommitFixtureSamplerEditorCommand::collectRebuild()
{
    const Archive::ObjectId space = UsageTracker::spaceOfFixtureSampler(m_sampler, 0);
    // A sampler that belongs to no space has no elements to rebuild.
    if (space != Archive::INVALID_OBJECT)
        VastelOperations::collectSpaceRebuild(space, m_pending);
}

void CommitFixtureSamplerEditorCommand::afterEdit()
{
    samplerQueue(m_pending);
}
