/*
 * Settles the requested keys once, in the constructor, into model copies to add and ids to remove,
 * and the runs work from those. canExecute() measures the additions against the project's
 * capacity, and the first redo creates the models and notes their ids. From then on undo and redo
 * exchange whole models through m_held, which holds whichever set is out of the project at the
 * moment.
 */
#include "orbisk/commands/fixture_library_command.h"

#include "orbisk/commands/operations/library_function_table.h"
#include "orbisk/fixture_library/fixture_library.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/function.h"

#include <set>

namespace {

constexpr quint32 libraryCommandModelArray = 34;
constexpr quint32 libraryCommandModelBits = 2000;

} // namespace

AddAndRemoveFixtureModelsCommand::AddAndRemoveFixtureModelsCommand(const QList<FixtureModelKey> &keysToAdd,
                                                                   const QList<FixtureModelKey> &keysToRemove,
                                                                   LumekAppEngine *engine)
    : LumekUndoCommand(tr("Configure Fixture Library"), engine), m_toRemove(libraryCommandModelBits),
      m_added(libraryCommandModelBits), m_functionsNeeded(64)
{
    const FixtureLibrary *library = fixtureLibrary();
    // A key named twice would bring in two models of one key, of which a
    // later removal by key takes only one.
    std::set<quint32> queued;
    // Keys whose model is already in the project and keys the library does not know are passed
    // over without an error, so the command can end up with less to add than was asked.
    for (const FixtureModelKey &key : keysToAdd) {
        if (UsageTracker::fixtureModelForKey(key.word(), 0) != Archive::INVALID_OBJECT ||
            !queued.insert(key.word()).second)
            continue;
        const FixtureModel *data = library ? library->findModelData(key) : nullptr;
        if (!data)
            continue;
        m_toAdd.push_back(*data);
        QBitArray missing;
        VastelOperations::missingModelFunctions(missing, *data);
        // A union, so a function missing from several models counts once: models lacking {5, 9}
        // and {9, 12} need three new functions, not four.
        m_functionsNeeded |= missing;
    }
    // The project is looked up as it stands before the run. A key in both lists is therefore only
    // added when its model is absent, and only removed when it is present and unreferenced.
    for (const FixtureModelKey &key : keysToRemove) {
        const Archive::ObjectId model = UsageTracker::fixtureModelForKey(key.word(), 0);
        if (model != Archive::INVALID_OBJECT && model < libraryCommandModelBits &&
            !UsageTracker::isReferenced(libraryCommandModelArray, model, 0))
            m_toRemove.set(model);
    }
}

AddAndRemoveFixtureModelsCommand::~AddAndRemoveFixtureModelsCommand() = default;

bool AddAndRemoveFixtureModelsCommand::canExecute()
{
    const quint64 adding = m_toAdd.size();
    const quint64 removing = m_toRemove.count();
    if (adding == 0 && removing == 0)
        return false;
    // The models removed free their places only when the edit is saved.
    if (!confirmCapacity(libraryCommandModelArray, adding))
        return false;
    return VastelOperations::confirmFunctionCapacity(quint64(m_functionsNeeded.count(true)));
}

void AddAndRemoveFixtureModelsCommand::doRedo()
{
    // The removal fills a local because m_held still carries the added models that a repeated redo
    // has to restore. Only after that may it be overwritten with the models just removed.
    VastelOperations::RemovedFixtureModels removed;
    VastelOperations::removeFixtureModels(m_toRemove, removed);
    if (state() == New) {
        const LumekOperations::LibraryFunctionTable functions(fixtureLibrary());
        for (const FixtureModel &data : m_toAdd) {
            const Archive::ObjectId id = VastelOperations::addFixtureModel(functions, data);
            if (id < libraryCommandModelBits)
                m_added.set(id);
        }
        // The copies are needed for the first run only; later redos restore the very models that
        // undo took out.
        m_toAdd.clear();
    } else {
        VastelOperations::restoreFixtureModels(m_held);
    }
    m_held = std::move(removed);
}

void AddAndRemoveFixtureModelsCommand::doUndo()
{
    VastelOperations::RemovedFixtureModels removed;
    VastelOperations::removeFixtureModels(m_added, removed);
    VastelOperations::restoreFixtureModels(m_held);
    m_held = std::move(removed);
}
