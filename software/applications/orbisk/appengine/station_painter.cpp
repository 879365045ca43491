/*
 * Turns a chosen station model, or a marker picked up on the plan, into undo commands or a wizard
 * run, with a half-transparent ghost as preview. Choosing a model goes through
 * setStationModelKey(), which refreshes texts and ghost and queues an event for the state machine;
 * finishPainting() goes the same way with a null key. Moving starts in beginMove(), which sets the
 * key directly and posts no event. Both paths share m_stationModelKey and the ghost, while
 * m_sourceStationId belongs to moves and copies alone.
 */
#include "orbisk/appengine/station_painter.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/helpers/touch_station/configure_touch_station_helper.h"
#include "orbisk/helpers/wizard_registry.h"
#include "orbisk/shell/drag_payloads.h"
#include "orbisk/shell/timed_drag.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/appengine/station_library.h"
#include "lx_gui/operations/capacity_warning.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"

#include <limits>

namespace {

void runTouchStationWizard(LumekAppEngine *engine, const StationModel &model, const SpaceLocation &location)
{
    runHelper(ConfigureTouchStationHelper::createForNewStation(model, location, engine).release());
}

// Built on the first call and returned by reference, so the setter below can replace it before any
// painter exists.
StationPainter::TouchStationWizard &touchStationWizard()
{
    static StationPainter::TouchStationWizard wizard = runTouchStationWizard;
    return wizard;
}

} // namespace

void StationPainter::setTouchStationWizard(TouchStationWizard wizard)
{
    // An empty function brings the default back, so place() does not meet an empty std::function,
    // which would throw when called.
    touchStationWizard() = wizard ? std::move(wizard) : TouchStationWizard(runTouchStationWizard);
}

StationPainter::StationPainter(LumekAppEngine *engine)
    : ItemPainter(engine, engine->stateMachine()->stationPainter(), &m_ghost), m_engine(engine),
      m_ghost(&m_ghostServices, nullptr)
{
    // The signal names its argument by this alias, and queued connections look the type up by that
    // name.
    qRegisterMetaType<StationModelKey>("StationModelKey");
    m_ghost.setOpacity(0.5);
    m_ghost.setZValue(std::numeric_limits<double>::max());
    // showGhost() puts the ghost on the plan but leaves its visibility alone, so it starts hidden.
    m_ghost.setVisible(false);
    updateTexts();
}

StationPainter::~StationPainter()
{
    // The ghost leaves the scene while it is still a whole object; in the base item's own
    // destructor its derived part would already be gone.
    if (QGraphicsScene *plan = m_ghost.scene())
        plan->removeItem(&m_ghost);
}

// Null for a null key, a missing library or a model the library does not know; callers treat the
// three alike.
const StationModel *StationPainter::entry(const StationModelKey &key) const
{
    const StationLibrary *library = m_engine->stationLibrary();
    return library && !key.isNull() ? library->find(key) : nullptr;
}

void StationPainter::updateTexts()
{
    const StationModel *model = entry(m_stationModelKey);
    m_stateText.setTitleText(tr("Adding %1").arg(model ? model->name : tr("stations")));
    // The tip depends on m_libraryDrag as well as on the key, so a change of that flag needs
    // another call.
    m_stateText.setTipText(m_libraryDrag
                               ? tr("Drop on the canvas to create a station. Press Escape to cancel.")
                               : tr("Click on the canvas to create a station. Ctrl+click to create multiple "
                                    "stations. Press Escape to cancel."));
}

void StationPainter::showGhost()
{
    const StationModel *model = entry(m_stationModelKey);
    QGraphicsScene *plan = m_engine->planScene();
    if (model) {
        // The kind is set even without a plan scene; a ghost that already sits in a scene stays
        // where it is.
        m_ghost.setKindFromModel(model->modelId);
        if (plan && !m_ghost.scene())
            plan->addItem(&m_ghost);
    } else if (m_ghost.scene()) {
        m_ghost.scene()->removeItem(&m_ghost);
    }
}

void StationPainter::setStationModelKey(const StationModelKey &key)
{
    if (key == m_stationModelKey)
        return;
    // Stored before the two calls below, as both look the model up through it.
    m_stationModelKey = key;
    updateTexts();
    showGhost();
    if (key.isNull()) {
        // postEvent() only queues the event and takes ownership of it; the state changes later,
        // when the machine processes its queue.
        m_engine->stateMachine()->postEvent(new DeactivateStationPainterEvent);
    } else {
        m_engine->contextManager()->setContext(StationContext);
        m_engine->stateMachine()->postEvent(new ActivateStationPainterEvent);
    }
    emit stationModelKeyChanged(key);
}

void StationPainter::selectModel(const StationModelKey &key)
{
    // Done even when the key is unchanged and the next call returns at once.
    m_engine->selectionManager()->clearSelection(Station::ARRAY_ID);
    setStationModelKey(key);
}

void StationPainter::startDrag(const StationModelKey &key, QObject *source)
{
    // Clears the flag on every way out of startDrag(), an exception included.
    struct DragFlag
    {
        bool &flag;
        ~DragFlag() { flag = false; }
    } dragging{m_libraryDrag};
    // Set before the key, so that the texts made by setStationModelKey() already ask for a drop.
    m_libraryDrag = true;
    m_engine->selectionManager()->clearSelection(Station::ARRAY_ID);
    setStationModelKey(key);
    // The tip asks for a drop even when the key was already chosen.
    updateTexts();
    // Painting before the drag's first pointer event, which may already be
    // over the plan.
    if (QStateMachine *machine = m_engine->stateMachine())
        flushQueuedCalls(machine);
    // A null key starts no drag. After a drag that reports failure the key stays chosen.
    if (!key.isNull() && execTimedDrag(new StationModelKeyMimeData(key), Qt::CopyAction, source))
        finishPainting();
}

void StationPainter::beginMove(Archive::ObjectId stationId, const QPointF &scenePos)
{
    m_sourceStationId = stationId;
    const auto station = Archive::getObject<Station>(stationId, 0);
    if (!station) {
        // Also resets the source id just stored, so a later placeCopy() or moveTo() does nothing.
        clear();
        return;
    }
    m_stationModelKey = station->model.modelId;
    showGhost();
    // The ghost has its model's kind by now, and its scene if there is a plan.
    hover(scenePos);
}

// Resets quietly: unlike setStationModelKey() it posts no event and emits no signal.
void StationPainter::clear()
{
    m_sourceStationId = 0xFFFFFFFFu;
    m_stationModelKey = StationModelKey();
    showGhost();
    m_ghost.setVisible(false);
}

void StationPainter::spaceColourChanged(quint32 rgba)
{
    m_ghost.setSpaceColour(rgba);
}

void StationPainter::place(const SpaceLocation &location, bool single)
{
    if (m_stationModelKey.isNull())
        return;
    const StationModel *model = entry(m_stationModelKey);
    if (single) {
        // A model the library does not know cannot be configured: nothing
        // is made, and the single placement ends the tool as usual.
        if (!model)
            return;
        // A single placement of class 99 runs the wizard, which creates the station itself; class
        // 100 falls through to the command. The second capacity question is asked only when the
        // first was confirmed.
        if (model->modelClass < 100) {
            if (confirmStationCapacity(1) && confirmRemoteDeviceCapacity(1))
                touchStationWizard()(m_engine, *model, location);
            return;
        }
    }
    // Multiple placements come here directly, whatever the model's class and even when the library
    // does not know it.
    m_engine->undoManager()->push(std::make_unique<CreateStationCommand>(m_stationModelKey, location, m_engine));
}

void StationPainter::placeCopy(const SpaceLocation &location)
{
    if (m_sourceStationId == 0xFFFFFFFFu)
        return;
    m_engine->undoManager()->push(std::make_unique<CopyStationCommand>(m_sourceStationId, location, m_engine));
}

void StationPainter::moveTo(const SpaceLocation &location)
{
    if (m_sourceStationId == 0xFFFFFFFFu)
        return;
    // A batch of one: the command takes a list of station and location pairs.
    const VastelOperations::StationPlacements placements{{m_sourceStationId, location}};
    m_engine->undoManager()->push(
        std::make_unique<SetStationSpaceLocationCommand>(placements, m_engine, tr("Move Station")));
}

void StationPainter::finishPainting()
{
    // With the key already null this does nothing, as setStationModelKey() ignores an unchanged
    // key.
    setStationModelKey(StationModelKey());
}
