#include "orbisk/commands/lumek_undo_command.h"

#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/patch_cache.h"

#include "tarnix_core/selection/selection_manager.h"

#include <atomic>

namespace {

std::atomic<LumekUndoCommand::SelectionSource> undoCommandSelectionSource{nullptr};
std::atomic<LumekUndoCommand::PresetLibrarySource> undoCommandPresetLibrarySource{nullptr};
std::atomic<LumekUndoCommand::FixtureLibrarySource> undoCommandFixtureLibrarySource{nullptr};

} // namespace

LumekUndoCommand::LumekUndoCommand(const QString &text, LumekAppEngine *engine, QUndoCommand *parent)
    : ArchiveCommand(text, parent), m_engine(engine)
{}

LumekUndoCommand::~LumekUndoCommand() = default;

LumekUndoCommand::SelectionSource LumekUndoCommand::setSelectionSource(SelectionSource source)
{
    return undoCommandSelectionSource.exchange(source);
}

SelectionManager *LumekUndoCommand::selectionManager() const
{
    const SelectionSource source = undoCommandSelectionSource;
    return source ? source(m_engine) : nullptr;
}

void LumekUndoCommand::setPresetLibrarySource(PresetLibrarySource source)
{
    undoCommandPresetLibrarySource = source;
}

PresetTemplates::Library *LumekUndoCommand::presetLibrary() const
{
    const PresetLibrarySource source = undoCommandPresetLibrarySource;
    return source ? source(m_engine) : nullptr;
}

void LumekUndoCommand::setFixtureLibrarySource(FixtureLibrarySource source)
{
    undoCommandFixtureLibrarySource = source;
}

const FixtureLibrary *LumekUndoCommand::fixtureLibrary() const
{
    const FixtureLibrarySource source = undoCommandFixtureLibrarySource;
    return source ? source(m_engine) : nullptr;
}

PatchCache &LumekUndoCommand::patchCache() const
{
    return PatchCache::instance();
}

void LumekUndoCommand::select(quint32 arrayId, const bitvector &ids, quint32 flags) const
{
    if (SelectionManager *selection = selectionManager())
        selection->select(arrayId, ids, flags);
}

bool LumekUndoCommand::isSelected(quint32 arrayId, quint32 objectId) const
{
    const SelectionManager *selection = selectionManager();
    return selection && selection->isSelected(arrayId, objectId);
}

bitvector LumekUndoCommand::selectedPart(quint32 arrayId, const bitvector &ids) const
{
    bitvector part(ids.size());
    if (const SelectionManager *selection = selectionManager()) {
        const bitvector &selected = selection->selection(arrayId);
        for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id)) {
            if (id < selected.size() && selected.test(id))
                part.set(id);
        }
    }
    return part;
}

void LumekUndoCommand::queueBuilds(const PendingBuilds &pending)
{
    if (!pending.empty())
        TimelineBuilder::enqueuePending(pending);
}

void LumekUndoCommand::recordOrReplay(Archive::EditUndoData &undo, const std::function<void()> &firstRedo)
{
    if (state() != New) {
        replayUndoData(undo);
        return;
    }
    firstRedo();
    keepUndoData(undo);
}
