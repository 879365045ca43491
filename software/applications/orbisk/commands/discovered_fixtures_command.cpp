/*
 * Collects discovered devices, sorted by start address, and turns them into patched fixtures in
 * one undoable edit. Each added device also caches its model, taken from the project or else from
 * the library. canExecute works out which fixtures the displaced patch would orphan and asks about
 * capacity. The first redo then clears the old patch, imports models, creates fixtures and patches
 * them, while the edit is recorded for replay. Devices must therefore be added before canExecute,
 * and canExecute must run before the redo that uses its orphan set.
 */
#include "orbisk/commands/discovered_fixtures_command.h"

#include "orbisk/commands/operations/library_function_table.h"
#include "orbisk/commands/operations/patch_operations.h"
#include "orbisk/fixture_library/fixture_library.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/operations/default_groups.h"
#include "lx_gui/operations/fixture_creation.h"
#include "lx_gui/operations/fixture_model_operations.h"
#include "lx_gui/operations/universe_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <QBitArray>
#include <QObject>

#include <algorithm>

namespace {

constexpr quint32 discoveredFixtureArray = Fixture::ARRAY_ID;
constexpr quint32 discoveredElementArray = 3;
constexpr quint32 discoveredModelArray = 34;
constexpr quint32 discoveredFixtureBits = 2000;
constexpr quint32 discoveredController = 0;

quint64 discoveredFootprint(const FixtureModel &model)
{
    // Negative group sizes count as zero, so groups of 3, -1 and 8 channels give 11. The sum is 64
    // bits wide.
    quint64 channels = 0;
    for (const auto &part : model.patchGroups())
        channels += quint64(std::max(0, part.second));
    return channels;
}

} // namespace

CommitDiscoveredFixturesCommand::CommitDiscoveredFixturesCommand(LumekAppEngine *engine, const UniverseKey &universe,
                                                                 const PatchRecordContainer &displaced)
    : LumekUndoCommand(QObject::tr("Commit Discovered Fixtures"), engine), m_displaced(displaced),
      m_orphans(discoveredFixtureBits)
{
    const Archive::ObjectId id = UsageTracker::universeForKey(discoveredController, universe, 0);
    // With no universe under this key the id becomes -1, which makes canExecute refuse and
    // isUsable reject every device.
    m_universeId = id == Archive::INVALID_OBJECT ? -1 : qint32(id);
}

CommitDiscoveredFixturesCommand::~CommitDiscoveredFixturesCommand() = default;

void CommitDiscoveredFixturesCommand::addDiscoveredFixture(quint32 startAddress, quint32 second, FixtureModelKey key)
{
    // Keeps m_devices sorted by start address, so fixtures are later created and numbered in
    // address order. With 1 and 20 present, 10 goes between them.
    const auto at = std::lower_bound(m_devices.begin(), m_devices.end(), startAddress,
                                     [](const Device &device, quint32 address) { return device.startAddress < address; });
    if (at != m_devices.end() && at->startAddress == startAddress)
        return;
    m_devices.insert(at, Device{startAddress, second, key});
    // One entry per model key serves all devices of that model, so a model shared by several
    // devices is looked up and imported once.
    if (m_models.count(key.word()))
        return;
    // The project's own model takes precedence over the library's. If its object cannot be read,
    // no entry is made and isUsable leaves its devices out.
    const Archive::ObjectId projectId = UsageTracker::fixtureModelForKey(key.word(), 0);
    if (projectId != Archive::INVALID_OBJECT) {
        if (const auto model = Archive::getObject<FixtureModel>(projectId, 0))
            m_models[key.word()] = ModelEntry{*model, qint32(projectId)};
        return;
    }
    const FixtureLibrary *library = fixtureLibrary();
    // The entry holds its own copy of the library data, and -1 marks it for import in firstRedo.
    // Without a library or a match there is no entry.
    if (const FixtureModel *data = library ? library->findModelData(key) : nullptr)
        m_models[key.word()] = ModelEntry{*data, -1};
}

bool CommitDiscoveredFixturesCommand::isUsable(const Device &device) const
{
    // Start addresses come from the devices themselves: one reaching past
    // the universe is left out like one of an unknown model.
    const auto model = m_models.find(device.key.word());
    // The order matters: the model iterator is tested before it is dereferenced, and the universe
    // id is tested before the cast, which would turn -1 into a huge number.
    return model != m_models.end() && m_universeId >= 0 &&
           LumekOperations::rangeFitsUniverse(quint32(m_universeId), device.startAddress,
                                              discoveredFootprint(model->second.data));
}

bool CommitDiscoveredFixturesCommand::canExecute()
{
    if (m_devices.empty() || m_universeId < 0)
        return false;
    // Kept as a member because beforeEdit and firstRedo work from the same set.
    m_orphans = LumekOperations::orphanedFixtures(m_displaced);
    quint64 devices = 0;
    quint64 elements = 0;
    for (const Device &device : m_devices) {
        // Skips the same devices as firstRedo does, so the capacity asked for matches the fixtures
        // to be created.
        if (!isUsable(device))
            continue;
        ++devices;
        elements += quint64(m_models.at(device.key.word()).data.elements.size());
    }
    // The orphans free their places only when the edit is saved.
    if (!confirmCapacity(discoveredFixtureArray, devices) ||
        !confirmCapacity(discoveredElementArray, elements))
        return false;
    QBitArray functions(64);
    quint64 imported = 0;
    // A model already in the project may have no default group yet either.
    quint64 newGroups = 0;
    for (const auto &entry : m_models) {
        if (entry.second.projectId >= 0) {
            if (UsageTracker::groupForKey(entry.first, 0) == Archive::INVALID_OBJECT)
                ++newGroups;
            continue;
        }
        ++newGroups;
        QBitArray missing;
        VastelOperations::missingModelFunctions(missing, entry.second.data);
        // A union, since models can lack the same function: one lacking functions 3 and 5 and
        // another lacking 5 and 9 need three new ones, not four.
        functions |= missing;
        ++imported;
    }
    if (!VastelOperations::confirmFunctionCapacity(quint64(functions.count(true))))
        return false;
    if (imported > 0 && !confirmCapacity(discoveredModelArray, imported))
        return false;
    return newGroups == 0 || confirmGroupCapacity(newGroups, true);
}

void CommitDiscoveredFixturesCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // Runs ahead of a first run or a redo, so that fixtures about to be removed leave the
    // selection first. Before an undo the state is Redone and the selection stays as it is.
    if (state() != Redone)
        select(discoveredFixtureArray, m_orphans, SelectionManager::Remove);
}

// Runs inside the recording only. It appends to m_created and m_newRecords, so a second run would
// list fixtures and patches twice; later redos replay the recorded data instead.
void CommitDiscoveredFixturesCommand::firstRedo()
{
    // The displaced patch goes before the new records are applied at the end, so that the
    // addresses are free by then.
    VastelOperations::removePatchesWithUsers(m_displaced, nullptr, m_pending);
    if (m_orphans.any())
        VastelOperations::removeFixtures(m_orphanRemoval, m_orphans, bitvector(4000), nullptr, m_pending);
    const LumekOperations::LibraryFunctionTable functions(fixtureLibrary());
    for (auto &entry : m_models) {
        // Models must be in the project before the loop below, which finds each by its key.
        // Storing the new id marks the entry as imported.
        if (entry.second.projectId < 0)
            entry.second.projectId = qint32(VastelOperations::addFixtureModel(functions, entry.second.data));
    }
    for (const Device &device : m_devices) {
        if (!isUsable(device))
            continue;
        // The number first: a fixture without one could not be addressed.
        const quint32 number =
            UsageTracker::nextFreeUserNumber(discoveredFixtureArray, 0, true, Archive::INVALID_OBJECT, 0);
        // With no number left the remaining devices are dropped, but the fixtures made so far are
        // still patched below.
        if (number == 0)
            break;
        const quint32 modelId = UsageTracker::fixtureModelForKey(device.key.word(), 0);
        const auto model = Archive::getLatestObject<FixtureModel>(modelId, 0);
        if (!model)
            continue;
        const auto fixture = VastelOperations::newFixture(modelId);
        VastelOperations::setFixtureNumber(*fixture, number, true);
        UserObjectId userId = fixture->userObjectId();
        userId.setName(displayName(model->spec, true));
        fixture->setUserObjectId(userId);
        VastelOperations::addFixtureToDefaultGroup(*fixture, m_pending);
        m_created.push_back(fixture->objectId());
        // Groups follow one another without gaps: a start address of 10 with groups of 3 and 2
        // channels patches them at 10 and 13. Negative sizes add nothing, as in
        // discoveredFootprint.
        quint32 address = device.startAddress;
        for (const auto &part : model->patchGroups()) {
            m_newRecords.patchFixture(fixture->objectId(), part.first, quint32(m_universeId), address);
            address += quint32(std::max(0, part.second));
        }
    }
    // All patches are applied in one call once every fixture exists.
    VastelOperations::restorePatchesWithUsers(m_newRecords, nullptr, m_pending);
}

void CommitDiscoveredFixturesCommand::doRedo()
{
    recordOrReplay(m_undo, [this] { firstRedo(); });
}

void CommitDiscoveredFixturesCommand::doUndo()
{
    replayUndoData(m_undo);
}

void CommitDiscoveredFixturesCommand::afterEdit()
{
    // The first redo alone fills the builds; the queue empties them.
    if (!m_pending.empty())
        TimelineBuilder::enqueuePending(m_pending);
    m_pending.clear();
}
