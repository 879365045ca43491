#pragma once

#include "tarnix_core/tarnix_app/archive_command.h"
#include "tarnix_core/util/bitvector.h"

#include <QtGlobal>

#include <functional>
#include <map>
#include <set>

class FixtureLibrary;
class LumekAppEngine;
class PatchCache;
class SelectionManager;

namespace PresetTemplates {
class Library;
} // namespace PresetTemplates

// The project commands' base: an archive command that reaches the selection,
// the patch cache and the other engine services through the engine.
class LumekUndoCommand : public ArchiveCommand
{
public:
    // Per timeline, the rebuild keys that a run collected.
    using PendingBuilds = std::map<quint32, std::set<quint32>>;
    // The engine's selection; the engine installs it when it starts.
    using SelectionSource = SelectionManager *(*)(LumekAppEngine *engine);
    // The engine's preset library, installed the same way.
    using PresetLibrarySource = PresetTemplates::Library *(*)(LumekAppEngine *engine);
    // The engine's fixture library, installed the same way.
    using FixtureLibrarySource = const FixtureLibrary *(*)(LumekAppEngine *engine);

    LumekUndoCommand(const QString &text, LumekAppEngine *engine, QUndoCommand *parent = nullptr);
    ~LumekUndoCommand() override;

    LumekAppEngine *engine() const { return m_engine; }
    // Returns the source it replaces, for whoever sets one for a while.
    static SelectionSource setSelectionSource(SelectionSource source);
    // Null while no source is installed: the commands then keep no selection.
    SelectionManager *selectionManager() const;
    static void setPresetLibrarySource(PresetLibrarySource source);
    // Null while no source is installed.
    PresetTemplates::Library *presetLibrary() const;
    static void setFixtureLibrarySource(FixtureLibrarySource source);
    // Null while no source is installed.
    const FixtureLibrary *fixtureLibrary() const;
    PatchCache &patchCache() const;

protected:
    // Does nothing without a selection manager.
    void select(quint32 arrayId, const bitvector &ids, quint32 flags) const;
    bool isSelected(quint32 arrayId, quint32 objectId) const;
    // The ids of the set that are selected now (an empty set of its size
    // without a selection manager).
    bitvector selectedPart(quint32 arrayId, const bitvector &ids) const;
    // Hands a copy to the build queue; the map stays as it is.
    static void queueBuilds(const PendingBuilds &pending);
    // The first redo works through the operations and records what reverts
    // them; every later run replays the record.
    void recordOrReplay(Archive::EditUndoData &undo, const std::function<void()> &firstRedo);

private:
    // Borrowed.
    LumekAppEngine *m_engine;
};
