/*
 * Decides, for each kind of gesture, where the ghosts go, what a click or drop would do and which
 * command carries it out. targetPosition() sets the hovered instance or space; in the library,
 * patch and canvas policies that leads to updateMode(), which picks m_mode, and place(), the texts
 * and, for canvas drags, the dimming of the source items all follow m_mode. The clone policy has
 * no modes and works from the hovered space alone. -1 means no instance or no space. Objects are
 * held by id and looked up again at each use, because they may disappear or change during a
 * gesture.
 */
#include "orbisk/widgets/plan/fixture_painter_policies.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/commands/fixture_patch_commands.h"
#include "orbisk/commands/fixture_placement_commands.h"
#include "orbisk/widgets/plan/cached_space_frames.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_gui/plan/space_outline.h"
#include "lx_gui/widgets/plan_fixture.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>

#include <functional>
#include <optional>
#include <set>

namespace {

// The policy base is no QObject and has no tr() of its own, so the translation context is passed
// by hand.
QString tr(const char *context, const char *text) { return QCoreApplication::translate(context, text); }

QString holdCtrl() { return QCoreApplication::translate("Lumek", "Hold Ctrl to create a copy"); }

// Tells whether the object with this id is among the removed ones.
template <class T> bool removedOne(const ArrayChanges<T> &changes, Archive::ObjectId id)
{
    for (const auto &removed : changes.removed) {
        if (removed->objectId() == id)
            return true;
    }
    return false;
}

// Answers an empty pointer for INVALID_OBJECT without a lookup, so callers need just one test.
Archive::ObjectPtr<FixtureInstance> instanceOf(Archive::ObjectId id)
{
    return id == Archive::INVALID_OBJECT ? Archive::ObjectPtr<FixtureInstance>()
                                         : Archive::getObject<FixtureInstance>(id, 0);
}

// Accumulates values: unset, one value, or mixed.
template <class T> class UniformValue
{
public:
    // Adding 4 and 4 leaves one value, 4; adding 7 after that makes it mixed, and it stays mixed
    // whatever follows.
    void add(const T &value)
    {
        if (m_state == Unset) {
            m_state = One;
            m_value = value;
        } else if (m_state == One && !(m_value == value)) {
            m_state = Mixed;
        }
    }
    // False for an unset and for a mixed value, so holds(true) and holds(false) can both be false.
    bool holds(const T &value) const { return m_state == One && m_value == value; }
    bool single() const { return m_state == One; }
    const T &value() const { return m_value; }

private:
    enum State { Unset, One, Mixed } m_state = Unset;
    T m_value{};
};

} // namespace

// --- Clone

CloneFixturePainterPolicy::CloneFixturePainterPolicy(const FixturePainterServices &services,
                                                     LumekStateText *stateText, Archive::ObjectId instanceId)
    : FixturePainterPolicy(services, stateText), m_instance(instanceId)
{
    // The texts name the fixture and the space, so both are read before updateTexts().
    if (const auto instance = instanceOf(instanceId)) {
        m_fixture = instance->fixture;
        m_space = qint32(instance->location.spaceId);
    }
    updateTexts();
}

void CloneFixturePainterPolicy::createGhosts()
{
    Ghost &ghost = addGhost();
    setModel(ghost, fixtureModelKeyOf(m_fixture));
    if (const auto instance = instanceOf(m_instance))
        setGeometry(ghost, *instance);
}

void CloneFixturePainterPolicy::updateTexts()
{
    setTexts(tr("CloneFixturePainterPolicy", "Cloning %1").arg(fixtureName(m_fixture)),
             tr("CloneFixturePainterPolicy", "Click in %1 to create a clone. Press Escape to finish.")
                 .arg(spaceName(m_space)));
}

// Called on each move and again in place(), so a source that changed space since the last move is
// noticed before a clone is created.
qint32 CloneFixturePainterPolicy::followSource()
{
    // Undo and redo may carry the source into another space while the
    // gesture lasts; a fixture's instances keep to one space, so its clones
    // go where the source is now.
    if (const auto instance = instanceOf(m_instance)) {
        const qint32 space = qint32(instance->location.spaceId);
        if (space != m_space) {
            m_space = space;
            updateTexts();
            refreshGhosts();
        }
    }
    return m_space;
}

// Hides the ghost outside the scene rectangle and hovers only the source's own space. Over another
// space the hovered space is -1, and a click there does nothing.
QPointF CloneFixturePainterPolicy::targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers)
{
    followSource();
    const QPointF q = snapped(scenePoint);
    for (Ghost &ghost : m_ghosts)
        ghost.item->setVisible(inSceneRect(q));
    setHoveredSpace(spaceItemContains(m_space, q) ? m_space : -1);
    return q;
}

// Adds another instance of the source's own fixture, with its angle, size and shape. The source is
// read again here; if it is gone, nothing is pushed. The point is in the space's coordinates and
// is rounded to whole units.
bool CloneFixturePainterPolicy::cloneAt(qint32 spaceId, const QPointF &point, Archive::ObjectId instanceId)
{
    const auto source = instanceOf(instanceId);
    if (!source)
        return false;
    VastelOperations::FixtureInstanceTemplate shape;
    shape.spaceId = spaceId;
    shape.angle = source->angle;
    shape.width = source->width;
    shape.height = source->height;
    shape.shape = source->shape;
    shape.referenceId = -1;
    return push(std::make_unique<CreateFixtureInstanceCommand>(source->fixture, shape,
                                                               std::vector<QPoint>{point.toPoint()},
                                                               m_services.engine));
}

void CloneFixturePainterPolicy::place(const QPointF &position)
{
    // followSource() may change m_space at this point: if 3 was hovered and an undo took the
    // source to 5, the two differ and the click is ignored until a move has hovered the new space.
    if (m_hoveredSpace == -1 || m_hoveredSpace != followSource() || !transforms())
        return;
    // The position is a plan point; locate() turns it into one within the space, which is what the
    // command takes.
    const SpaceLocation location = transforms()->locate(position, m_hoveredSpace);
    cloneAt(m_hoveredSpace, location.position, m_instance);
}

bool CloneFixturePainterPolicy::isAffectedByRemovedInstances(const ArrayChanges<FixtureInstance> &changes) const
{
    return removedOne(changes, m_instance);
}

// --- Several fixtures for the patch

FromBrowserFixturePainterPolicy::FromBrowserFixturePainterPolicy(const FixturePainterServices &services,
                                                                 LumekStateText *stateText)
    : FixturePainterPolicy(services, stateText)
{
    // The ids are copied in selection order when the gesture starts, so later selection changes
    // leave them as they are.
    if (LumekSelectionManager *manager = selection()) {
        for (Archive::ObjectId id : manager->fixtureSelectionOrder())
            m_fixtures.push_back(id);
    }
    updateTexts();
}

void FromBrowserFixturePainterPolicy::updateTexts()
{
    setTexts(tr("FromBrowserFixturePainterPolicy", "Patching fixtures"),
             tr("FromBrowserFixturePainterPolicy", "Drop on the patch to set their addresses. Press Escape to cancel."));
}

// One removed fixture is enough to end the gesture for all of them.
bool FromBrowserFixturePainterPolicy::isAffectedByRemovedFixtures(const ArrayChanges<Fixture> &changes) const
{
    for (Archive::ObjectId id : m_fixtures) {
        if (removedOne(changes, id))
            return true;
    }
    return false;
}

// --- The selected instances dragged on the plan

FromCanvasFixturePainterPolicy::FromCanvasFixturePainterPolicy(const FixturePainterServices &services,
                                                               LumekStateText *stateText, const QPointF &hotSpot)
    : FixturePainterPolicy(services, stateText), m_hotSpot(hotSpot)
{
    // Both selections are copied at the start: the instances are what gets moved, and the fixtures
    // serve to judge whether they are dragged whole.
    LumekSelectionManager *manager = selection();
    if (manager) {
        m_instances = manager->selection(FixtureInstance::ARRAY_ID);
        for (Archive::ObjectId id : manager->fixtureSelectionOrder())
            m_fixtures.push_back(id);
    }
    UniformValue<qint32> space;
    std::set<Archive::ObjectId> whole;
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = instanceOf(Archive::ObjectId(id));
        if (!instance)
            continue;
        space.add(qint32(instance->location.spaceId));
        if (manager && manager->allInstancesSelected(instance->fixture))
            whole.insert(instance->fixture);
    }
    // Becomes -1 if the instances lie in several spaces, and updateMode() then leaves the mode
    // alone.
    m_commonSpace = space.single() ? space.value() : -1;
    // True only if each selected fixture has all its instances in the selection. With fixture 5
    // complete and fixture 8 missing one instance, it is false. It decides whether the drag may
    // leave the common space.
    m_wholeFixtures = true;
    for (Archive::ObjectId fixture : m_fixtures) {
        if (!whole.count(fixture))
            m_wholeFixtures = false;
    }
    updateTexts();
}

// The lowest selected id, which is not necessarily the instance under the pointer. Used where a
// single instance is dragged.
Archive::ObjectId FromCanvasFixturePainterPolicy::firstInstance() const
{
    const size_t first = m_instances.find_first();
    return first == bitvector::npos ? Archive::INVALID_OBJECT : Archive::ObjectId(first);
}

void FromCanvasFixturePainterPolicy::createGhosts()
{
    SpaceTransformCache *cache = transforms();
    for (size_t id = m_instances.find_first(); id != bitvector::npos; id = m_instances.find_next(id)) {
        const auto instance = instanceOf(Archive::ObjectId(id));
        if (!instance)
            continue;
        Ghost &ghost = addGhost();
        // Offsets are measured on the plan: with the hot spot at (100, 50), an instance at (130,
        // 40) gets the offset (30, -10), so the group keeps its arrangement when the instances lie
        // in different spaces. Without a cache the position within the space has to do.
        const QPointF plan = cache ? cache->mapToPlan(instance->location) : instance->location.position;
        ghost.offset = plan - m_hotSpot;
        setModel(ghost, fixtureModelKeyOf(instance->fixture));
        setGeometry(ghost, *instance);
    }
}

// Posts its own event instead of the base's, so the state machine can tell moving from placing;
// deactivate() posts the counterpart.
void FromCanvasFixturePainterPolicy::activate()
{
    updateSourceItems();
    post(new StartMovingFixturesEvent);
}

void FromCanvasFixturePainterPolicy::deactivate()
{
    // Reset before updateSourceItems(), since the dimming follows from the mode; otherwise the
    // source items would stay dimmed after the gesture.
    m_mode = None;
    updateSourceItems();
    post(new FinishMovingFixturesEvent);
}

// Dims the original items while a drop would take them away from where they are (Move and
// Reparent), and restores them for a copy, a replacement or no target.
void FromCanvasFixturePainterPolicy::updateSourceItems()
{
    LumekPlanScene *plan = scene();
    if (!plan)
        return;
    const bool dimmed = dropAction() == 2;
    for (LumekPlanFixtureItem *item : plan->fixtureItems(m_instances))
        item->setDimmed(dimmed);
}

// Instances of a fixture keep to one space, so a partly selected fixture is held in its space. A
// copy, or fixtures dragged with all their instances, may go to any space.
qint32 FromCanvasFixturePainterPolicy::lockedSpace() const
{
    return m_copy || m_wholeFixtures ? -1 : m_commonSpace;
}

// The dragged instance cannot replace itself, and a target must lie in the dragged one's space.
bool FromCanvasFixturePainterPolicy::acceptsTarget(Archive::ObjectId instanceId)
{
    if (instanceId == firstInstance())
        return false;
    const auto instance = instanceOf(instanceId);
    return instance && qint32(instance->location.spaceId) == m_commonSpace;
}

QPointF FromCanvasFixturePainterPolicy::targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    const bool copy = modifiers & Qt::ControlModifier;
    const bool copyChanged = copy != m_copy;
    if (copyChanged) {
        // Ctrl can change the meaning of a drop without a change of hover, so the mode is worked
        // out here explicitly.
        m_copy = copy;
        updateMode();
    }
    // Only a single instance that is moved, not copied, can snap onto another fixture; with more,
    // it would be unclear which one replaces the target.
    if (!m_copy && m_instances.count() == 1) {
        if (const std::optional<QPointF> target = snapToFixture(scenePoint))
            return *target;
    }
    // When copying or dragging several, snapToFixture() was not called, and a hovered instance
    // from an earlier move would keep the mode at Replace.
    setHoveredInstance(-1);
    const QPointF q = snapped(scenePoint);
    // A free drag takes the space under the snapped pointer, whereas a held one tests against its
    // own space only.
    const qint32 target = m_copy || m_wholeFixtures ? spaceAt(q) : m_commonSpace;
    UniformValue<bool> inScene;
    UniformValue<bool> inTarget;
    SpaceTransformCache *cache = transforms();
    // One space, one outline and one transform for every ghost of the step.
    const Archive::ObjectPtr<Space> targetSpace =
        target >= 0 ? Archive::getObject<Space>(Archive::ObjectId(target), 0) : Archive::ObjectPtr<Space>();
    const std::function<bool(const QPointF &)> inTargetOutline =
        targetSpace ? containsPredicate(spacePolygon(*targetSpace)) : std::function<bool(const QPointF &)>();
    // The outline is in the space's coordinates and the ghosts are on the plan, so the inverse
    // transform brings each ghost to the outline.
    const QTransform toTarget = cache && target >= 0 ? cache->transform(target).inverted() : QTransform();
    LumekPlanScene *plan = scene();
    const QRectF sceneRect = plan ? plan->sceneRect() : QRectF();
    for (Ghost &ghost : m_ghosts) {
        const QPointF g = q + ghost.offset;
        inScene.add(plan && sceneRect.contains(g));
        inTarget.add(inTargetOutline && inTargetOutline(toTarget.map(g)));
    }
    // Hidden only if all ghosts are outside the scene. With one of three inside, the value is
    // mixed, holds(false) is false and all three stay visible.
    const bool visible = !inScene.holds(false);
    for (Ghost &ghost : m_ghosts)
        ghost.item->setVisible(visible);
    // Every ghost has to lie within the outline. One outside makes the value mixed, no space is
    // hovered and the drop does nothing.
    setHoveredSpace(inTarget.holds(true) ? target : -1);
    // lockedSpace() depends on m_copy, so the colour may change even if the hovered space did not.
    if (copyChanged)
        refreshGhosts();
    return q;
}

// A hovered instance takes precedence over a space. With the common space 4, hovering 4 gives Move
// and hovering 7 gives Reparent; with Ctrl held, both give Copy.
void FromCanvasFixturePainterPolicy::updateMode()
{
    if (m_commonSpace == -1)
        return;
    const int before = m_mode;
    if (m_hoveredInstance != -1)
        m_mode = Replace;
    else if (m_hoveredSpace != -1)
        m_mode = m_copy ? Copy : m_hoveredSpace == m_commonSpace ? Move : Reparent;
    else
        m_mode = None;
    updateSourceItems();
    // The reparenting title names the hovered space, which changes within the mode.
    if (m_mode != before || m_mode == Reparent)
        updateTexts();
}

int FromCanvasFixturePainterPolicy::dropAction()
{
    switch (m_mode) {
    case Replace:
    case Copy:
        return 1;
    case Reparent:
    case Move:
        return 2;
    default:
        return 0;
    }
}

void FromCanvasFixturePainterPolicy::place(const QPointF &position)
{
    // The distance of the whole drag, the same for each instance: from hot spot (100, 50) to (160,
    // 80) it is (60, 30).
    const QPointF offset = position - m_hotSpot;
    SpaceTransformCache *cache = transforms();
    std::optional<CachedSpaceFrames> frames;
    if (cache)
        frames.emplace(*cache);
    // Points into the local frames, so it is valid only until place() returns; null without a
    // cache.
    const SpacePointMapping *mapping = frames ? &*frames : nullptr;
    switch (m_mode) {
    case Replace: {
        // Replace arises with one dragged instance: its own fixture takes
        // the hovered instance.
        const auto dragged = instanceOf(firstInstance());
        if (dragged && m_hoveredInstance != -1)
            reassignInstance(Archive::ObjectId(m_hoveredInstance), dragged->fixture);
        break;
    }
    case Copy:
        push(std::make_unique<CopyFixtureInstanceCommand>(m_instances, quint32(m_hoveredSpace), offset,
                                                          m_services.engine, mapping));
        break;
    case Reparent:
        push(std::make_unique<SetFixtureInstanceLocationCommand>(m_instances, quint32(m_hoveredSpace), offset,
                                                                 m_services.engine, mapping));
        break;
    case Move:
        // Within the same space the distance is enough, so neither a target space nor a mapping is
        // passed.
        push(std::make_unique<SetFixtureInstanceLocationCommand>(m_instances, offset, m_services.engine));
        break;
    default:
        break;
    }
}

void FromCanvasFixturePainterPolicy::updateTexts()
{
    const char *context = "FromCanvasFixturePainterPolicy";
    switch (m_mode) {
    case Replace:
        setTexts(tr(context, "Replace fixture"), tr(context, "Press Escape to cancel."));
        break;
    case Copy:
        setTexts(tr(context, "Copy fixtures"), QString());
        break;
    case Reparent:
        setTexts(tr(context, "Reparent fixtures in %1").arg(spaceName(m_hoveredSpace)),
                 tr(context, "%1. Press Escape to cancel.").arg(holdCtrl()));
        break;
    // Covers Move as well as no target, so the hint about the patch also shows while the pointer
    // is away from any space.
    default:
        setTexts(tr(context, "Move fixtures"),
                 tr(context, "%1. Drop on patch to set the address. Press Escape to cancel.").arg(holdCtrl()));
        break;
    }
}

// Any one of the dragged instances being removed ends the gesture, since the commands take the
// whole set of ids.
bool FromCanvasFixturePainterPolicy::isAffectedByRemovedInstances(const ArrayChanges<FixtureInstance> &changes) const
{
    for (const auto &removed : changes.removed) {
        if (m_instances.testBit(removed->objectId()))
            return true;
    }
    return false;
}

void FromCanvasFixturePainterPolicy::visibilityChanged(bool visible)
{
    if (visible) {
        updateMode();
        return;
    }
    // With the ghosts hidden, a drop on the plan has no effect; the source items are restored and
    // the title returns to the plain move text.
    m_mode = None;
    updateSourceItems();
    updateTexts();
}

// --- A model from the library

FromLibraryFixturePainterPolicy::FromLibraryFixturePainterPolicy(const FixturePainterServices &services,
                                                                 LumekStateText *stateText, FixtureModelKey key,
                                                                 bool dragging)
    : FixturePainterPolicy(services, stateText), m_key(key), m_dragging(dragging)
{
    updateTexts();
}

// Empty if the key has no model, in which case the texts show no name.
QString FromLibraryFixturePainterPolicy::modelName() const
{
    const Archive::ObjectId modelId = UsageTracker::fixtureModelForKey(m_key.word(), 0);
    if (modelId != Archive::INVALID_OBJECT) {
        if (const auto model = Archive::getObject<FixtureModel>(modelId, 0))
            return model->spec.name;
    }
    return QString();
}

void FromLibraryFixturePainterPolicy::createGhosts()
{
    Ghost &ghost = addGhost();
    setModel(ghost, m_key);
}

// Clears the fixture selection before the painter becomes active, which the base version does not
// do.
void FromLibraryFixturePainterPolicy::activate()
{
    if (LumekSelectionManager *manager = selection())
        manager->clearSelection(Fixture::ARRAY_ID);
    post(new ActivateFixturePainterEvent);
}

// A fixture under the pointer comes first. If there is none, snapToFixture() has already cleared
// the hovered instance, and the space under the snapped point counts.
QPointF FromLibraryFixturePainterPolicy::targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers)
{
    if (const std::optional<QPointF> target = snapToFixture(scenePoint))
        return *target;
    const QPointF q = snapped(scenePoint);
    for (Ghost &ghost : m_ghosts)
        ghost.item->setVisible(inSceneRect(q));
    setHoveredSpace(spaceAt(q));
    return q;
}

void FromLibraryFixturePainterPolicy::updateMode()
{
    const int before = m_mode;
    if (m_hoveredInstance != -1) {
        const auto instance = instanceOf(Archive::ObjectId(m_hoveredInstance));
        const Archive::ObjectId fixture = instance ? instance->fixture : Archive::INVALID_OBJECT;
        // If the hovered instance is the fixture's only one, the fixture itself can change its
        // type, unless it already has this model. With, say, three instances, a type change would
        // affect all three, so only the hovered one is given to a new fixture.
        if (UsageTracker::instanceCountOfFixture(fixture, 0) == 1)
            m_mode = fixtureModelKeyOf(fixture) != m_key ? ChangeType : None;
        else
            m_mode = ReplaceWithNew;
    } else {
        m_mode = m_hoveredSpace != -1 ? Create : None;
    }
    // These texts depend on the mode and not on what is hovered, so they are renewed only when the
    // mode changes.
    if (m_mode != before)
        updateTexts();
}

void FromLibraryFixturePainterPolicy::place(const QPointF &position)
{
    switch (m_mode) {
    case Create: {
        SpaceTransformCache *cache = transforms();
        const SpaceLocation location = cache ? cache->locate(position, m_hoveredSpace) : SpaceLocation();
        const QPointF point = cache ? location.position : position;
        // Clearing the hovered space after a success sets the mode to None, so a second click at
        // the same spot creates nothing until the pointer has moved.
        if (push(std::make_unique<CreateFixtureCommand>(m_key, quint32(m_hoveredSpace),
                                                        std::vector<QPoint>{point.toPoint()}, m_services.engine)))
            setHoveredSpace(-1);
        break;
    }
    case ChangeType: {
        const auto instance = instanceOf(Archive::ObjectId(m_hoveredInstance));
        if (!instance)
            break;
        const Archive::ObjectId fixture = instance->fixture;
        if (push(std::make_unique<ChangeFixtureTypeCommand>(fixture, m_key, m_services.engine))) {
            if (ItemUnderMouse *tracker = itemUnderMouse())
                tracker->setFixture(fixture);
        }
        break;
    }
    case ReplaceWithNew: {
        const Archive::ObjectId id = Archive::ObjectId(m_hoveredInstance);
        if (push(std::make_unique<ReassignFixtureInstanceCommand>(id, m_key, m_services.engine))) {
            // Read again after the push, because only then does the instance name the new fixture
            // that the tracker should show.
            if (const auto instance = instanceOf(id)) {
                if (ItemUnderMouse *tracker = itemUnderMouse())
                    tracker->setFixture(instance->fixture);
            }
        }
        break;
    }
    default:
        break;
    }
}

void FromLibraryFixturePainterPolicy::updateTexts()
{
    const char *context = "FromLibraryFixturePainterPolicy";
    switch (m_mode) {
    case ChangeType:
        setTexts(tr(context, "Change type of fixture to %1").arg(modelName()), tr(context, "Press Escape to cancel."));
        break;
    case ReplaceWithNew:
        setTexts(tr(context, "Replace fixture with a new %1").arg(modelName()), tr(context, "Press Escape to cancel."));
        break;
    default:
        setTexts(tr(context, "Adding %1").arg(modelName()),
                 m_dragging ? tr(context, "Drop on the canvas or patch to create a fixture. Press Escape to cancel.")
                            : tr(context, "Click on the canvas or patch to create a fixture. Click and drag to "
                                          "create multiple fixtures. Press Escape to finish."));
        break;
    }
}

// Compares keys, as the gesture holds the model's key and not its object id.
bool FromLibraryFixturePainterPolicy::isAffectedByRemovedModels(const ArrayChanges<FixtureModel> &changes) const
{
    for (const auto &removed : changes.removed) {
        if (removed->spec.key == m_key)
            return true;
    }
    return false;
}

void FromLibraryFixturePainterPolicy::visibilityChanged(bool visible)
{
    if (!visible && m_mode != None) {
        m_mode = None;
        updateTexts();
    }
}

// --- One fixture from the list or the patch

FromPatchFixturePainterPolicy::FromPatchFixturePainterPolicy(const FixturePainterServices &services,
                                                             LumekStateText *stateText, Archive::ObjectId fixtureId)
    : FixturePainterPolicy(services, stateText), m_fixtures{fixtureId}
{
    // A fixture that already has a space can get further instances only there; -1 leaves it free
    // to go anywhere.
    const Archive::ObjectId space = UsageTracker::spaceOfFixture(fixtureId, 0);
    m_lockedSpace = space == Archive::INVALID_OBJECT ? -1 : qint32(space);
    updateTexts();
}

// Starts from a fixture rather than an instance, so there is no geometry to copy and the ghost
// keeps the model's own symbol and size.
void FromPatchFixturePainterPolicy::createGhosts()
{
    Ghost &ghost = addGhost();
    setModel(ghost, fixtureModelKeyOf(fixture()));
}

// A free fixture may snap to any instance; a locked one only to those within its space.
bool FromPatchFixturePainterPolicy::acceptsTarget(Archive::ObjectId instanceId)
{
    if (m_lockedSpace == -1)
        return true;
    const auto instance = instanceOf(instanceId);
    return instance && qint32(instance->location.spaceId) == m_lockedSpace;
}

QPointF FromPatchFixturePainterPolicy::targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers)
{
    if (const std::optional<QPointF> target = snapToFixture(scenePoint))
        return *target;
    const QPointF q = snapped(scenePoint);
    for (Ghost &ghost : m_ghosts)
        ghost.item->setVisible(inSceneRect(q));
    // For a locked fixture only the outline of its own space is tested, so over any other space
    // nothing is hovered.
    if (m_lockedSpace == -1)
        setHoveredSpace(spaceAt(q));
    else
        setHoveredSpace(spaceItemContains(m_lockedSpace, q) ? m_lockedSpace : -1);
    return q;
}

// Over one of its own instances nothing happens. An unplaced fixture over one of the same model
// passes on its address; if the models differ, or the fixture is already on the plan, it takes
// over the hovered instance. Texts are renewed each time, since they name the hovered fixture or
// space, which can change within a mode.
void FromPatchFixturePainterPolicy::updateMode()
{
    if (m_hoveredInstance != -1) {
        const auto instance = instanceOf(Archive::ObjectId(m_hoveredInstance));
        const Archive::ObjectId target = instance ? instance->fixture : Archive::INVALID_OBJECT;
        if (target == fixture())
            m_mode = None;
        else if (fixtureModelKeyOf(target) != fixtureModelKeyOf(fixture()) ||
                 UsageTracker::fixtureHasInstances(fixture(), 0))
            m_mode = Replace;
        else
            m_mode = SetAddress;
    } else {
        m_mode = m_hoveredSpace != -1 ? Add : None;
    }
    updateTexts();
}

void FromPatchFixturePainterPolicy::place(const QPointF &position)
{
    switch (m_mode) {
    case SetAddress: {
        const auto instance = instanceOf(Archive::ObjectId(m_hoveredInstance));
        // The fixtures on the plan stay as they are assigned; the command is given the dragged
        // fixture as source and the hovered one as target.
        if (instance)
            push(std::make_unique<MovePatchToFixtureCommand>(fixture(), instance->fixture, m_services.engine));
        break;
    }
    case Replace:
        reassignInstance(Archive::ObjectId(m_hoveredInstance), fixture());
        break;
    case Add: {
        SpaceTransformCache *cache = transforms();
        const QPointF point = cache ? cache->locate(position, m_hoveredSpace).position : position;
        VastelOperations::FixtureInstanceTemplate shape;
        shape.spaceId = m_hoveredSpace;
        // A plain default of 20 by 20, unrotated, which stands only if the model cannot be found;
        // otherwise takeFootprint() fills in from the model.
        shape.angle = 0;
        shape.width = 20;
        shape.height = 20;
        const Archive::ObjectId modelId = UsageTracker::fixtureModelForKey(fixtureModelKeyOf(fixture()).word(), 0);
        if (modelId != Archive::INVALID_OBJECT) {
            if (const auto model = Archive::getObject<FixtureModel>(modelId, 0))
                shape.takeFootprint(model->spec);
        }
        shape.referenceId = -1;
        push(std::make_unique<CreateFixtureInstanceCommand>(fixture(), shape, std::vector<QPoint>{point.toPoint()},
                                                            m_services.engine));
        break;
    }
    default:
        break;
    }
}

void FromPatchFixturePainterPolicy::updateTexts()
{
    const char *context = "FromPatchFixturePainterPolicy";
    const QString name = fixtureName(fixture());
    const QString cancel = tr(context, "Press Escape to cancel.");
    switch (m_mode) {
    case SetAddress: {
        const auto instance = instanceOf(Archive::ObjectId(m_hoveredInstance));
        setTexts(tr(context, "Set address of %1.").arg(fixtureName(instance ? instance->fixture : Archive::INVALID_OBJECT)),
                 cancel);
        break;
    }
    case Replace:
        setTexts(tr(context, "Replace fixture with %1").arg(name), cancel);
        break;
    case Add:
        // A locked fixture is already in a space, so another instance of it is announced as a
        // clone.
        setTexts(m_lockedSpace == -1 ? tr(context, "Add %1 to %2.").arg(name, spaceName(m_hoveredSpace))
                                     : tr(context, "Add clone of %1 to %2.").arg(name, spaceName(m_lockedSpace)),
                 cancel);
        break;
    default:
        setTexts(tr(context, "Adding %1").arg(name),
                 (m_lockedSpace == -1 ? tr(context, "Drop on the canvas to create a fixture.")
                                      : tr(context, "Drop in %1 to create a clone.").arg(spaceName(m_lockedSpace))) +
                     QLatin1Char(' ') + cancel);
        break;
    }
}

bool FromPatchFixturePainterPolicy::isAffectedByRemovedFixtures(const ArrayChanges<Fixture> &changes) const
{
    return removedOne(changes, fixture());
}

// Hiding the ghosts leaves no target, so the mode is dropped and the text goes back to the general
// hint.
void FromPatchFixturePainterPolicy::visibilityChanged(bool visible)
{
    if (!visible && m_mode != None) {
        m_mode = None;
        updateTexts();
    }
}
