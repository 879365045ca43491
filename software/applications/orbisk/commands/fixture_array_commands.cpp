/*
 * Backs the fixture array tool with three undoable steps: setting the tool up, editing its
 * properties and creating the array. The first two wrap their work in a child command and act on
 * the tool's property model. The third edits the archive: its constructor and canExecute fill a
 * template fixture and instance, the first redo places copies of them, and later runs replay the
 * recorded edit. The ids kept from creation drive the selection before and after each edit.
 */
#include "orbisk/commands/fixture_array_commands.h"

#include "lx_gui/operations/capacity_warning.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"

#include <QCoreApplication>
#include <QStateMachine>

namespace {

constexpr quint32 arrayFixtureArray = Fixture::ARRAY_ID;
constexpr quint32 arrayInstanceArray = FixtureInstance::ARRAY_ID;
constexpr quint32 arrayElementArray = FixtureElement::ARRAY_ID;
constexpr qint32 arrayFullIntensity = 0x10000;

} // namespace

// --- The tool's set-up

InitialiseFixtureArrayCommand::InitialiseFixtureArrayCommand(LumekAppEngine *, QObject *stateMachine,
                                                             ArrayCreationToolProperties *model)
    : GenericCommand(tr("Initialise array tool")), m_stateMachine(stateMachine), m_model(model)
{
    // Redo makes the model's edits undoable again, and undo only asks the tool to close. The event
    // is posted rather than sent, so it is handled after the undo step returns to the event loop,
    // and the receiving queue takes ownership of it.
    setChild(makeGenericCommand(
        [this] {
            if (m_model)
                m_model->setBypassUndo(false);
        },
        [this] {
            // Undoing the tool's first step closes the tool. A mode machine
            // takes its events through its own queue, where transitions see them.
            if (auto *machine = qobject_cast<QStateMachine *>(m_stateMachine.data()))
                machine->postEvent(new EndingFixtureArrayPainterEvent);
            else if (m_stateMachine)
                QCoreApplication::postEvent(m_stateMachine, new EndingFixtureArrayPainterEvent);
        },
        QString(), this));
}

InitialiseFixtureArrayCommand::~InitialiseFixtureArrayCommand() = default;

// --- Property edits

SetFixtureArrayPropertyCommand::SetFixtureArrayPropertyCommand(int property, const QVariant &value,
                                                               ArrayCreationToolProperties *model)
    : SetFixtureArrayPropertyCommand(FixtureArrayTool::Values{{property, value}}, model)
{
    // Runs after the delegated constructor and replaces its general text with the name of the
    // single property.
    setText(tr("Set array property: %1").arg(FixtureArrayTool::propertyDisplayName(property)));
}

SetFixtureArrayPropertyCommand::SetFixtureArrayPropertyCommand(const FixtureArrayTool::Values &values,
                                                               ArrayCreationToolProperties *model)
    : m_values(values), m_guarded(model), m_model(model)
{
    setText(tr("Set array property values"));
    // One exchange serves as both redo and undo, because swap leaves the replaced values in
    // m_values.
    setChild(makeGenericCommand([this] { swap(); }, [this] { swap(); }, QString(), this));
}

SetFixtureArrayPropertyCommand::~SetFixtureArrayPropertyCommand() = default;

int SetFixtureArrayPropertyCommand::id() const
{
    return commandIdOf<SetFixtureArrayPropertyCommand>();
}

bool SetFixtureArrayPropertyCommand::mergeWith(const QUndoCommand *other)
{
    const auto *edit = dynamic_cast<const SetFixtureArrayPropertyCommand *>(other);
    // The sizes must match before std::equal runs, as it reads as many entries from the second
    // range as the first one has.
    if (!edit || edit->m_values.size() != m_values.size())
        return false;
    // The older command keeps its values, from before the first edit.
    return std::equal(m_values.begin(), m_values.end(), edit->m_values.begin(),
                      [](const auto &a, const auto &b) { return a.first == b.first; });
}

bool SetFixtureArrayPropertyCommand::canExecute()
{
    if (!m_guarded)
        return false;
    // Validity is judged against the shape the edit leads to: a shape set in the same edit counts,
    // otherwise the model's current one.
    const auto shapeEntry = m_values.find(FixtureArrayTool::ShapeProperty);
    const int shape = (shapeEntry != m_values.end() ? shapeEntry->second
                                                     : m_model->value(FixtureArrayTool::ShapeProperty))
                          .toInt();
    for (const auto &[property, value] : m_values) {
        // One value that differs and is valid is enough to run the edit.
        if (value != m_model->value(property) && FixtureArrayTool::isValidArrayPropertyValue(property, value, shape))
            return true;
    }
    return false;
}

void SetFixtureArrayPropertyCommand::swap()
{
    if (!m_guarded)
        return;
    FixtureArrayTool::Values current;
    // The current values must be read before setValues overwrites them. Only the edited properties
    // are saved, so undo leaves the others alone.
    for (const auto &entry : m_values)
        current[entry.first] = m_model->value(entry.first);
    m_model->setValues(m_values);
    m_values = std::move(current);
}

// --- The array

CreateFixtureArrayCommand::CreateFixtureArrayCommand(LumekAppEngine *engine, const FixtureArrayTool::Settings &settings,
                                                     const std::vector<FixtureArrayTool::Position> &positions)
    : LumekUndoCommand(tr("Create Fixture Array"), engine), m_settings(settings), m_positions(positions)
{
    m_fixture.modelKey = settings.modelKey.word();
    m_fixture.modelId = UsageTracker::fixtureModelForKey(settings.modelKey.word(), 0);
    // A negative space id must not reach the cast. The fallback order of 1 is never used for
    // creation, since canExecute refuses such settings.
    m_fixture.orderNumber =
        settings.spaceId >= 0 ? qint32(nextFixtureOrderInSpace(quint32(settings.spaceId), 0)) : 1;
    m_fixture.settings[1] = arrayFullIntensity;
    m_instance.spaceId = settings.spaceId;
}

CreateFixtureArrayCommand::~CreateFixtureArrayCommand() = default;

// Besides checking, this completes the templates with the model's name, dimmer curve, footprint
// and symbol size, so it has to succeed before the first redo.
bool CreateFixtureArrayCommand::canExecute()
{
    if (m_settings.spaceId < 0)
        return false;
    const auto model = Archive::getObject<FixtureModel>(m_fixture.modelId, 0);
    if (!model)
        return false;
    // Each fixture brings one instance and all of its model's elements: 12 fixtures of a model
    // with 4 elements need 12, 12 and 48 places.
    const quint64 n = m_settings.fixtureCount();
    if (!confirmCapacity(arrayFixtureArray, n) || !confirmCapacity(arrayInstanceArray, n) ||
        !confirmCapacity(arrayElementArray, n * quint64(model->elements.size())))
        return false;
    // A place for a group is asked for only when the model has no default group yet.
    if (UsageTracker::groupForKey(m_fixture.modelKey, 0) == Archive::INVALID_OBJECT && !confirmGroupCapacity(1, true))
        return false;
    m_fixture.name = model->spec.name;
    if (model->spec.legacy)
        m_fixture.name += tr(" (Legacy)");
    m_fixture.settings[0] = model->spec.dimmerCurve;
    m_instance.takeFootprint(model->spec);
    // Set after the footprint is taken, so that the size chosen in the tool is the one that
    // remains.
    m_instance.width = m_settings.symbolSize.width();
    m_instance.height = m_settings.symbolSize.height();
    return true;
}

// Empty until the first redo has filled the records, like the two methods below.
std::vector<quint32> CreateFixtureArrayCommand::createdFixtures() const
{
    std::vector<quint32> ids;
    for (const auto &record : m_created.records)
        ids.push_back(quint32(record.fixtureId));
    return ids;
}

std::vector<quint32> CreateFixtureArrayCommand::createdInstances() const
{
    std::vector<quint32> ids;
    for (const auto &record : m_created.records)
        ids.push_back(quint32(record.instanceId));
    return ids;
}

// The flag picks which id of each record is marked; the caller passes the bit count that suits
// that array.
bitvector CreateFixtureArrayCommand::createdSet(quint32 bits, bool instances) const
{
    bitvector set(bits);
    for (const auto &record : m_created.records)
        set.setBit(quint32(instances ? record.instanceId : record.fixtureId), false);
    return set;
}

void CreateFixtureArrayCommand::createFirstTime()
{
    const quint32 first =
        UsageTracker::nextFreeUserNumber(arrayFixtureArray, quint32(m_fixture.userNumber), true, Archive::INVALID_OBJECT, 0);
    // Zero means that no user number is free. The message comes first, then the exception leaves
    // the recording before any fixture is made. An empty array needs no number and passes.
    if (first == 0 && !m_positions.empty()) {
        showCapacityMessage(arrayFixtureArray, 0, m_positions.size());
        throw Archive::archive_exception(16, Archive::INVALID_OBJECT, arrayFixtureArray, 0);
    }
    m_fixture.userNumber = qint32(first);
    std::vector<VastelOperations::FixturePlacement> placements;
    placements.reserve(m_positions.size());
    // Positions are relative to the array's origin: an offset of (10, 0) with the origin at (200,
    // 50) is placed at (210, 50).
    for (const FixtureArrayTool::Position &position : m_positions)
        placements.push_back({QPointF(position.x + m_settings.originX, position.y + m_settings.originY),
                              qint32(position.angle)});
    VastelOperations::createFixtures(m_created, placements, m_fixture, m_instance, {}, m_pending);
}

void CreateFixtureArrayCommand::doRedo()
{
    recordOrReplay(m_undo, [this] { createFirstTime(); });
    // Stands outside the recorded part because the space has to be refreshed after a replay as
    // well. The cast relies on canExecute having refused negative space ids.
    bitvector spaces(ObjectLookups::SpaceBits);
    spaces.setBit(quint32(m_settings.spaceId), false);
    FixtureSamplers::updateSpacesAndAncestors(spaces, m_pending);
    VastelOperations::collectSpaceRebuild(spaces, m_pending);
}

void CreateFixtureArrayCommand::doUndo()
{
    // Once the edit is recorded, this replays it and then refreshes the same space, so undo queues
    // its rebuilds just as redo does.
    doRedo();
}

void CreateFixtureArrayCommand::beforeEdit()
{
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    // In state Redone the coming edit is an undo, so the fixtures leave the selection while they
    // still exist.
    if (state() == Redone)
        select(arrayFixtureArray, createdSet(ObjectLookups::FixtureBits, false), SelectionManager::Remove);
}

void CreateFixtureArrayCommand::afterEdit()
{
    // Only the first run selects the new fixtures and instances; a later redo leaves the selection
    // alone.
    if (state() == New) {
        if (SelectionManager *selection = selectionManager()) {
            SelectionManager::Lock lock(*selection);
            selection->select(arrayFixtureArray, createdSet(ObjectLookups::FixtureBits, false),
                              SelectionManager::Replace);
            selection->select(arrayInstanceArray, createdSet(ObjectLookups::InstanceBits, true),
                              SelectionManager::Replace);
        }
    }
    queueBuilds(m_pending);
    // Every redo and undo collects its builds anew, so leftovers would be queued again with the
    // next edit.
    m_pending.clear();
}
