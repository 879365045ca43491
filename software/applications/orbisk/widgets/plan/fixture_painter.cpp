/*
 * Runs one gesture at a time for putting fixtures on the plan or moving them: FixturePainter owns
 * the current policy and the state text, while the policy base owns the ghosts and the hover
 * state. The start methods call startSteps() and hand a new policy to begin(); the drags then
 * block until their drag loop returns. A pointer move goes through moveTo() to the policy's
 * targetPosition(), which updates the hovered instance and space, and through them the mode,
 * before the ghosts are moved. place() acts on the position of the last move, so moves have to
 * come first. A gesture stops through end() or by being replaced in begin().
 */
#include "orbisk/widgets/plan/fixture_painter.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_commands.h"
#include "orbisk/models/patch_model.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/shell/timed_drag.h"
#include "orbisk/widgets/plan/fixture_painter_policies.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_gui/widgets/plan_fixture.h"
#include "lx_gui/widgets/plan_fixture_renderer.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QAbstractState>
#include <QDrag>
#include <QStateMachine>

#include <limits>

// --- Drag payloads

bool FixtureSelectionMimeData::hasFormat(const QString &format) const
{
    return format == DragFormats::format("fixtureselection");
}

// Answers to the base format as well, so a target that only asks for a fixture selection takes a
// drag of instances too.
bool FixtureInstanceSelectionMimeData::hasFormat(const QString &format) const
{
    return format == DragFormats::format("fixtureinstanceselection") || FixtureSelectionMimeData::hasFormat(format);
}

// --- The policy base

FixturePainterPolicy::FixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText)
    : m_services(services), m_stateText(stateText)
{
}

// Defined here because the header only forward-declares PlanFixture, and destroying the ghosts'
// unique_ptrs needs the complete type. Deleting a graphics item also takes it out of its scene, so
// the ghosts vanish with the policy.
FixturePainterPolicy::~FixturePainterPolicy() = default;

// False both when the command was refused and when no push service is set; callers update the
// tracker or the hover state only on true.
bool FixturePainterPolicy::push(std::unique_ptr<ArchiveCommand> command) const
{
    return m_services.push && m_services.push(std::move(command));
}

// Takes ownership of the event: postEvent() hands it on to the state machine, and without a
// machine it is deleted here. Callers must not touch it afterwards.
void FixturePainterPolicy::post(QEvent *event) const
{
    QStateMachine *machine = m_services.stateMachine ? m_services.stateMachine() : nullptr;
    if (machine)
        machine->postEvent(event);
    else
        delete event;
}

// The services are looked up at each use and the result is not kept, so null is a normal answer in
// all four getters and callers have to test it.
LumekPlanScene *FixturePainterPolicy::scene() const { return m_services.scene ? m_services.scene() : nullptr; }
SpaceTransformCache *FixturePainterPolicy::transforms() const
{
    return m_services.transforms ? m_services.transforms() : nullptr;
}
LumekSelectionManager *FixturePainterPolicy::selection() const
{
    return m_services.selection ? m_services.selection() : nullptr;
}
ItemUnderMouse *FixturePainterPolicy::itemUnderMouse() const
{
    return m_services.itemUnderMouse ? m_services.itemUnderMouse() : nullptr;
}

// Without a scene there is no grid, and the point comes back unchanged.
QPointF FixturePainterPolicy::snapped(const QPointF &point) const
{
    LumekPlanScene *plan = scene();
    return plan ? plan->snapToGrid(point) : point;
}

bool FixturePainterPolicy::inSceneRect(const QPointF &point) const
{
    LumekPlanScene *plan = scene();
    return plan && plan->sceneRect().contains(point);
}

// -1 stands for "no space" throughout the policies, and is also the answer without a scene.
qint32 FixturePainterPolicy::spaceAt(const QPointF &point) const
{
    LumekPlanScene *plan = scene();
    return plan ? qint32(plan->spaceAt(point)) : -1;
}

bool FixturePainterPolicy::spaceItemContains(qint32 spaceId, const QPointF &scenePoint) const
{
    LumekPlanScene *plan = scene();
    // The id is tested before the cast to ObjectId, so the -1 of "no space" never reaches the
    // lookup.
    const LumekPlanSpaceItem *item = plan && spaceId >= 0 ? plan->spaceItem(Archive::ObjectId(spaceId)) : nullptr;
    // shape() is in the item's own coordinates, hence the mapping of the scene point first.
    return item && item->shape().contains(item->mapFromScene(scenePoint));
}

QString FixturePainterPolicy::spaceName(qint32 spaceId) const { return DisplayNames::spaceName(spaceId); }
QString FixturePainterPolicy::fixtureName(Archive::ObjectId fixtureId) const
{
    return DisplayNames::fixtureName(qint32(fixtureId));
}

void FixturePainterPolicy::setTexts(const QString &title, const QString &tip)
{
    // A policy may run without a state text; its texts are then dropped.
    if (!m_stateText)
        return;
    m_stateText->setTitleText(title);
    m_stateText->setTipText(tip);
}

void FixturePainterPolicy::deactivate() { post(new DeactivateFixturePainterEvent); }
void FixturePainterPolicy::activate() { post(new ActivateFixturePainterEvent); }

// By default no removal ends the gesture. A policy overrides the variant for the kind of object it
// depends on, and the painter calls end() when that answers true.
bool FixturePainterPolicy::isAffectedByRemovedModels(const ArrayChanges<FixtureModel> &) const { return false; }
bool FixturePainterPolicy::isAffectedByRemovedInstances(const ArrayChanges<FixtureInstance> &) const { return false; }
bool FixturePainterPolicy::isAffectedByRemovedFixtures(const ArrayChanges<Fixture> &) const { return false; }

// Separate from the constructor because createGhosts() and activate() are virtual and would not
// reach the derived policy from there. The ghosts exist and have their colour before activate()
// posts its event.
void FixturePainterPolicy::start()
{
    createGhosts();
    refreshGhosts();
    activate();
}

// The returned reference points into m_ghosts, so the next addGhost() may invalidate it; finish
// one ghost before adding another.
FixturePainterPolicy::Ghost &FixturePainterPolicy::addGhost()
{
    QObject *feedback = m_services.feedback ? m_services.feedback() : nullptr;
    Ghost ghost;
    ghost.item = std::make_unique<PlanFixture>(feedback, nullptr);
    // Half transparent and above everything else in the scene. It stays hidden until a
    // targetPosition() or setGhostsVisible() shows it, since it has no place before the first
    // move.
    ghost.item->setOpacity(0.5);
    ghost.item->setZValue(std::numeric_limits<double>::max());
    ghost.item->hide();
    // The scene holds the item too, but the ghost's unique_ptr remains the one to delete it, so
    // ghosts must be gone before the scene is destroyed.
    if (LumekPlanScene *plan = scene())
        plan->addItem(ghost.item.get());
    m_ghosts.push_back(std::move(ghost));
    return m_ghosts.back();
}

// Looks the model up by key. If the key has no model, the ghost is left as it is, without
// geometry.
void FixturePainterPolicy::setModel(Ghost &ghost, FixtureModelKey key)
{
    const Archive::ObjectId modelId = UsageTracker::fixtureModelForKey(key.word(), 0);
    const auto model = modelId == Archive::INVALID_OBJECT ? Archive::ObjectPtr<FixtureModel>()
                                                          : Archive::getObject<FixtureModel>(modelId, 0);
    if (!model)
        return;
    // Drawn round its origin as the plan's own fixtures are, so that what
    // is placed lands where its ghost stood and a ghost snapped onto a
    // fixture covers it.
    ghost.item->setFixtureModel(planGeometryOf(*model), false);
    // In the model's own symbol, as a new instance takes it; policies with
    // an instance to copy set its geometry afterwards.
    ghost.item->setShape(model->spec.shape);
    ghost.item->setSize(QSizeF(model->spec.elementWidth, model->spec.elementHeight));
    // Only a starting value: start() calls refreshGhosts() after the ghosts are made, and that
    // sets the real colour.
    ghost.item->setSpaceColour(0);
}

// Has to follow setModel(), which would overwrite shape and size with the model's. The angle is
// set only here, so ghosts without an instance to copy stay unrotated.
void FixturePainterPolicy::setGeometry(Ghost &ghost, const FixtureInstance &instance)
{
    ghost.item->setShape(instance.shape);
    ghost.item->setSize(QSizeF(instance.width, instance.height));
    ghost.item->setRotation(instance.angle);
}

// The policy picks the position and each ghost keeps its distance from it: with a position of
// (100, 50), a ghost whose offset is (-30, 10) stands at (70, 60). The position is remembered for
// place().
void FixturePainterPolicy::moveTo(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    const QPointF position = targetPosition(scenePoint, modifiers);
    m_lastPosition = position;
    for (Ghost &ghost : m_ghosts)
        ghost.item->setPos(position + ghost.offset);
}

// Answers the origin of the fixture under the pointer if the policy accepts it as a target, and
// records it as hovered. An empty answer has cleared the hovered instance but not the hovered
// space; the caller sets that next.
std::optional<QPointF> FixturePainterPolicy::snapToFixture(const QPointF &scenePoint)
{
    LumekPlanScene *plan = scene();
    QGraphicsItem *item = plan ? plan->itemAt(scenePoint, LumekPlanItemProvider::Fixtures) : nullptr;
    // The type is tested before the static_cast, as the scene hands out plain graphics items.
    auto *fixtureItem = item && item->type() == LumekPlanFixtureItem::Type ? static_cast<PlanFixture *>(item) : nullptr;
    if (!fixtureItem || !acceptsTarget(fixtureItem->instanceId())) {
        setHoveredInstance(-1);
        return std::nullopt;
    }
    setHoveredInstance(qint32(fixtureItem->instanceId()));
    // The hovered space follows the hovered fixture, so that the ghosts' colour and the mode agree
    // with the fixture they are snapped to.
    if (const auto instance = Archive::getObject<FixtureInstance>(fixtureItem->instanceId(), 0)) {
        const qint32 space = qint32(instance->location.spaceId);
        if (space != m_hoveredSpace) {
            m_hoveredSpace = space;
            refreshGhosts();
            updateMode();
        }
    }
    // The item's origin rather than the pointer's position, so the ghost covers the fixture
    // exactly wherever on it the pointer is.
    return fixtureItem->mapToScene(QPointF());
}

// Returns early for the same id, which keeps moves within one fixture from updating the tracker
// and the mode each time. The tracker gets INVALID_OBJECT when nothing is hovered or the instance
// no longer exists.
void FixturePainterPolicy::setHoveredInstance(qint32 instanceId)
{
    if (instanceId == m_hoveredInstance)
        return;
    m_hoveredInstance = instanceId;
    if (ItemUnderMouse *tracker = itemUnderMouse()) {
        Archive::ObjectId fixture = Archive::INVALID_OBJECT;
        if (instanceId >= 0) {
            if (const auto instance = Archive::getObject<FixtureInstance>(Archive::ObjectId(instanceId), 0))
                fixture = instance->fixture;
        }
        tracker->setFixture(fixture);
    }
    updateMode();
}

// Policies derive their mode from the hovered space, so it has to change through here for colour
// and mode to follow.
void FixturePainterPolicy::setHoveredSpace(qint32 spaceId)
{
    if (spaceId == m_hoveredSpace)
        return;
    m_hoveredSpace = spaceId;
    refreshGhosts();
    updateMode();
}

// Hiding first clears the hover state, so a drop while the ghosts are hidden finds no old target.
// visibilityChanged() comes last and lets the policy reset its mode on top of that.
void FixturePainterPolicy::setGhostsVisible(bool visible)
{
    if (!visible) {
        setHoveredInstance(-1);
        if (m_hoveredSpace != -1) {
            m_hoveredSpace = -1;
            refreshGhosts();
            updateMode();
        }
    }
    for (Ghost &ghost : m_ghosts)
        ghost.item->setVisible(visible);
    visibilityChanged(visible);
}

// Ghosts sit in the same scene as the real fixtures; comparing addresses tells them apart.
bool FixturePainterPolicy::isGhost(const QGraphicsItem *item) const
{
    for (const Ghost &ghost : m_ghosts) {
        if (ghost.item.get() == item)
            return true;
    }
    return false;
}

// A locked space wins over the hovered one: with 4 locked and 7 hovered, the ghosts take the
// colour of 4. With neither, or if the space is gone, the colour is 0.
void FixturePainterPolicy::refreshGhosts()
{
    qint32 space = lockedSpace();
    if (space == -1)
        space = m_hoveredSpace;
    quint32 colour = 0;
    if (space >= 0) {
        if (const auto object = Archive::getObject<Space>(Archive::ObjectId(space), 0))
            colour = object->colour;
    }
    for (Ghost &ghost : m_ghosts) {
        ghost.item->setSpaceColour(colour);
        ghost.item->update();
    }
}

// Gives the instance to another fixture. The tracker is told only once the command was kept;
// otherwise it would name a fixture that the instance does not have.
bool FixturePainterPolicy::reassignInstance(Archive::ObjectId instanceId, Archive::ObjectId fixtureId)
{
    const bool pushed = push(std::make_unique<ReassignFixtureInstanceCommand>(instanceId, fixtureId, m_services.engine));
    if (pushed) {
        if (ItemUnderMouse *tracker = itemUnderMouse())
            tracker->setFixture(fixtureId);
    }
    return pushed;
}

// --- The painter

namespace {

// The functions capture the engine and not its parts, so they find parts that are made later; the
// engine has to outlive them. The two drag functions stay empty here and are filled in by the
// painter's constructor.
FixturePainterServices servicesOf(LumekAppEngine *engine)
{
    FixturePainterServices services;
    services.engine = engine;
    services.scene = [engine] { return engine->planScene(); };
    services.selection = [engine] { return engine->selectionManager(); };
    services.transforms = [engine]() -> SpaceTransformCache * { return engine->spaceTransformCache(); };
    services.feedback = [engine]() -> QObject * { return engine->planFeedback(); };
    services.itemUnderMouse = [engine] { return engine->itemUnderMouse(); };
    services.contexts = [engine] { return engine->contextManager(); };
    services.stateMachine = [engine]() -> QStateMachine * { return engine->stateMachine(); };
    services.push = [engine](std::unique_ptr<ArchiveCommand> command) {
        return engine->undoManager() && engine->undoManager()->push(std::move(command));
    };
    // Record indexes are the patch view's, so they are looked up in its model.
    services.patchRecordFixture = [engine](int record) -> std::optional<Archive::ObjectId> {
        const PatchModel *model = engine ? engine->patchModel() : nullptr;
        if (!model)
            return std::nullopt;
        const auto found = model->recordWithIndex(record);
        // A record without a fixture is treated like a missing record, so callers get either a
        // real id or nothing.
        if (found == model->records().end() || found->fixtureId == Archive::INVALID_OBJECT)
            return std::nullopt;
        return found->fixtureId;
    };
    return services;
}

} // namespace

// Delegates without a state, then attaches the one from the engine's machine. If there is no
// machine yet, attachState() has to be called later, or leaving the state will not end the
// gesture.
FixturePainter::FixturePainter(LumekAppEngine *engine) : FixturePainter(servicesOf(engine), nullptr)
{
    if (engine && engine->stateMachine())
        attachState(engine->stateMachine()->state(QStringLiteral("FixturePainter")));
}

FixturePainter::FixturePainter(const FixturePainterServices &services, QAbstractState *painterState)
    : m_services(services)
{
    // These three are called without a test, so empty ones get a default here. The other services
    // may stay empty and are tested where they are used.
    if (!m_services.patchRecordFixture)
        m_services.patchRecordFixture = [](int) { return std::optional<Archive::ObjectId>(); };
    if (!m_services.execTimedDrag)
        m_services.execTimedDrag = [](QMimeData *data, Qt::DropActions actions, QObject *source) {
            return ::execTimedDrag(data, actions, source);
        };
    if (!m_services.execDrag)
        m_services.execDrag = [](QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction) {
            return drag->exec(actions, defaultAction);
        };
    attachState(painterState);
}

FixturePainter::~FixturePainter() = default;

void FixturePainter::attachState(QAbstractState *painterState)
{
    if (painterState)
        connect(painterState, &QAbstractState::exited, this, &FixturePainter::end);
}

// Assigning the new policy destroys the old one and its ghosts before the new ghosts are made.
// policyChanged() comes after start(), so listeners find the new policy running.
void FixturePainter::begin(std::unique_ptr<FixturePainterPolicy> policy)
{
    // The previous gesture goes without its deactivation: the new one
    // takes over the painter's state.
    m_policy = std::move(policy);
    m_policy->start();
    emit policyChanged();
}

// Does nothing when no gesture runs, so several triggers may reach it for the same gesture.
// m_policy is already null and the ghosts are gone when policyChanged() is emitted.
void FixturePainter::end()
{
    if (!m_policy)
        return;
    m_policy->deactivate();
    auto ended = std::move(m_policy);
    ended.reset();
    emit policyChanged();
}

namespace {

// Runs before each new policy: switches to the fixture context and forgets what was under the
// mouse in the previous gesture.
void startSteps(const FixturePainterServices &services)
{
    if (LumekContextManager *contexts = services.contexts ? services.contexts() : nullptr)
        contexts->setContext(FixtureContext);
    if (ItemUnderMouse *tracker = services.itemUnderMouse ? services.itemUnderMouse() : nullptr)
        tracker->clear();
}

} // namespace

void FixturePainter::paintFromLibrary(FixtureModelKey key, bool dragging)
{
    startSteps(m_services);
    begin(std::make_unique<FromLibraryFixturePainterPolicy>(m_services, &m_stateText, key, dragging));
}

void FixturePainter::enterPostedMode() const
{
    // A list's drag enters the gesture's posted mode before its loop takes
    // the first pointer event: a pointer that leaves the list straight onto
    // the plan would meet a plan not painting yet, which refuses the whole
    // drag. (The plan's own canvas drag runs in the plan's interaction.)
    if (QStateMachine *machine = m_services.stateMachine ? m_services.stateMachine() : nullptr)
        flushQueuedCalls(machine);
}

// Only a drag that counted as long ends the gesture. After a short one the policy stays active,
// and the model can be placed by clicking.
void FixturePainter::startLibraryDrag(FixtureModelKey key, QObject *source)
{
    if (!key.isLibraryKey())
        return;
    paintFromLibrary(key, true);
    enterPostedMode();
    const bool longDrag = m_services.execTimedDrag(new FixtureModelKeyMimeData(key), Qt::CopyAction, source);
    if (longDrag)
        end();
}

// An id without a fixture returns before anything is touched, so a running gesture survives it.
void FixturePainter::paintFixture(Archive::ObjectId fixtureId)
{
    if (!Archive::getObject<Fixture>(fixtureId, 0))
        return;
    startSteps(m_services);
    begin(std::make_unique<FromPatchFixturePainterPolicy>(m_services, &m_stateText, fixtureId));
}

// The drag takes ownership of the data, and execDrag blocks until it is over. The gesture ends
// whatever the result; if it ended during the drag, for instance because its fixture was removed,
// the second end() does nothing.
Qt::DropAction FixturePainter::runDrag(QMimeData *data, QObject *source, Qt::DropActions actions,
                                       Qt::DropAction defaultAction)
{
    auto drag = std::make_unique<QDrag>(source);
    drag->setMimeData(data);
    const Qt::DropAction result = m_services.execDrag(drag.get(), actions, defaultAction);
    drag.reset();
    end();
    return result;
}

void FixturePainter::startFixtureDrag(Archive::ObjectId fixtureId, QObject *source)
{
    // Checked here too, because paintFixture() does not report a refusal and a drag without a
    // gesture would follow.
    if (!Archive::getObject<Fixture>(fixtureId, 0))
        return;
    paintFixture(fixtureId);
    enterPostedMode();
    runDrag(new FixtureIdMimeData(fixtureId), source, Qt::CopyAction, Qt::CopyAction);
}

void FixturePainter::startFixtureSelectionDrag(QObject *source)
{
    LumekSelectionManager *selection = m_services.selection ? m_services.selection() : nullptr;
    if (!selection || !selection->isSelected(Fixture::ARRAY_ID, Archive::INVALID_OBJECT))
        return;
    startSteps(m_services);
    begin(std::make_unique<FromBrowserFixturePainterPolicy>(m_services, &m_stateText));
    enterPostedMode();
    runDrag(new FixtureSelectionMimeData, source, Qt::CopyAction, Qt::CopyAction);
}

// The hot spot is the scene point that the ghost offsets and the final move distance are measured
// from.
void FixturePainter::startCanvasDrag(const QPointF &hotSpot, QObject *source)
{
    LumekSelectionManager *selection = m_services.selection ? m_services.selection() : nullptr;
    if (!selection || !selection->isSelected(FixtureInstance::ARRAY_ID, Archive::INVALID_OBJECT))
        return;
    startSteps(m_services);
    begin(std::make_unique<FromCanvasFixturePainterPolicy>(m_services, &m_stateText, hotSpot));
    runDrag(new FixtureInstanceSelectionMimeData, source, Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// The index is resolved to a fixture once, at the start; the payload then carries the record, the
// fixture and the offset together.
void FixturePainter::startPatchRecordDrag(int record, int recordOffset, QObject *source)
{
    const std::optional<Archive::ObjectId> fixture = m_services.patchRecordFixture(record);
    if (!fixture || !Archive::getObject<Fixture>(*fixture, 0))
        return;
    paintFixture(*fixture);
    enterPostedMode();
    runDrag(new PatchRecordsMimeData(quint32(record), *fixture, recordOffset), source,
            Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
}

// Involves no drag loop, so the gesture goes on after each placed clone until it is cancelled,
// replaced, its state is left or the source instance is removed.
void FixturePainter::cloneInstance(Archive::ObjectId instanceId)
{
    if (!Archive::getObject<FixtureInstance>(instanceId, 0))
        return;
    startSteps(m_services);
    begin(std::make_unique<CloneFixturePainterPolicy>(m_services, &m_stateText, instanceId));
}

void FixturePainter::moveTo(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers)
{
    if (m_policy)
        m_policy->moveTo(scenePoint, modifiers);
}

int FixturePainter::dropAction() const { return m_policy ? m_policy->dropAction() : 0; }

// Uses the position of the last move, which may be snapped, so the result lands where the ghosts
// stand.
void FixturePainter::place()
{
    if (m_policy)
        m_policy->place(m_policy->lastPosition());
}

void FixturePainter::setGhostsVisible(bool visible)
{
    if (m_policy)
        m_policy->setGhostsVisible(visible);
}

std::optional<QPointF> FixturePainter::position() const
{
    if (!m_policy)
        return std::nullopt;
    return m_policy->lastPosition();
}

bool FixturePainter::isGhost(const QGraphicsItem *item) const { return m_policy && m_policy->isGhost(item); }

void FixturePainter::cancel() { end(); }

// The pointer belongs to the policy and is valid only while the gesture lasts; the same goes for
// paintedFixtureIds().
const FixtureModelKey *FixturePainter::paintedModelKey() const { return m_policy ? m_policy->modelKey() : nullptr; }

const std::vector<Archive::ObjectId> *FixturePainter::paintedFixtureIds() const
{
    return m_policy ? m_policy->fixtureIds() : nullptr;
}

void FixturePainter::retranslate()
{
    if (m_policy)
        m_policy->updateTexts();
}

// The three change handlers end the gesture once its policy says that something it depends on was
// removed; a drag may still be blocking in runDrag() at that time.
void FixturePainter::onFixturesChanged(const ArrayChanges<Fixture> &changes)
{
    if (m_policy && m_policy->isAffectedByRemovedFixtures(changes))
        end();
}

void FixturePainter::onFixtureInstancesChanged(const ArrayChanges<FixtureInstance> &changes)
{
    if (m_policy && m_policy->isAffectedByRemovedInstances(changes))
        end();
}

void FixturePainter::onFixtureModelsChanged(const ArrayChanges<FixtureModel> &changes)
{
    if (m_policy && m_policy->isAffectedByRemovedModels(changes))
        end();
}
