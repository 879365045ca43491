#include "orbisk/widgets/plan/plan_selection_controller.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/lumek_plan_space_item.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/appengine/usage_user_numbers.h"
#include "lx_objects/fixture_element.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QGraphicsSceneMouseEvent>

#include <set>

namespace {

constexpr Archive::ObjectId None = 0xFFFFFFFFu;

const PlanFixtureRenderer *fixtureRendererOf(QGraphicsItem *item)
{
    return item && item->type() == LumekPlanFixtureItem::Type ? static_cast<LumekPlanFixtureItem *>(item)->renderer()
                                                              : nullptr;
}

// Without hooks of their own, elements are found as the fixture item's
// renderer draws them, in the item's place on the plan.
PlanSelectionTools withElementLookups(PlanSelectionTools tools)
{
    if (!tools.elementAt) {
        tools.elementAt = [](QGraphicsItem *item, const QPointF &scenePos) -> Archive::ObjectId {
            const PlanFixtureRenderer *renderer = fixtureRendererOf(item);
            return renderer ? renderer->elementAt(scenePos, item->sceneTransform()) : None;
        };
    }
    if (!tools.elementsIn) {
        tools.elementsIn = [](QGraphicsItem *item, const QRectF &sceneRect) {
            const PlanFixtureRenderer *renderer = fixtureRendererOf(item);
            // The cells the rectangle meets, not only those wholly inside it.
            return renderer ? renderer->elementsIn(sceneRect, item->sceneTransform(), 1) : bitvector();
        };
    }
    return tools;
}

} // namespace

PlanSelectionController::PlanSelectionController(const PlanSelectionTools &tools, LumekPlanItemProvider *provider)
    : m_tools(withElementLookups(tools)), m_provider(provider),
      m_rubberBand(std::make_unique<RubberBandSelector>(m_tools.contexts, m_tools.selection, m_tools.sceneEditor,
                                                        provider, m_tools.elementsIn))
{
}

bool PlanSelectionController::sceneOpen() const
{
    // A scene whose kind reads as none counts as no scene.
    return m_tools.sceneEditor && m_tools.sceneEditor->currentScene() != None &&
           m_tools.sceneEditor->currentSceneType() != Scene::None;
}

Archive::ObjectId PlanSelectionController::staticScene() const
{
    if (!sceneOpen() || m_tools.sceneEditor->currentSceneType() != Scene::Static)
        return None;
    return m_tools.sceneEditor->currentScene();
}

void PlanSelectionController::defer(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                    SelectionManager::SelectionFlags flags)
{
    m_deferredArray = arrayId;
    m_deferredObject = objectId;
    m_deferredFlags = flags;
    m_pending = true;
}

void PlanSelectionController::selectOne(Archive::ArrayId arrayId, Archive::ObjectId objectId,
                                        SelectionManager::SelectionFlags flags)
{
    LumekSelectionManager *selection = m_tools.selection;
    switch (arrayId) {
    case 2:
        selection->selectFixture(objectId, flags);
        break;
    case 3:
        selection->selectFixtureElement(objectId, flags);
        break;
    case 4:
        selection->selectFixtureInstance(objectId, flags);
        break;
    case 48:
        selection->selectScene(objectId, flags);
        break;
    case 50:
        selection->selectStation(objectId, flags);
        break;
    default:
        break;
    }
}

// The rule of scenes, stations, instances, fixtures and elements: a selected
// object waits for the release; another one is added now.
void PlanSelectionController::pressObject(Archive::ArrayId arrayId, Archive::ObjectId objectId, bool toggle)
{
    if (m_tools.selection->isSelected(arrayId, objectId)) {
        defer(arrayId, objectId, toggle ? SelectionManager::Remove : SelectionManager::Replace);
        return;
    }
    if (!toggle)
        m_tools.selection->clearSelection(arrayId);
    selectOne(arrayId, objectId, SelectionManager::Add);
}

void PlanSelectionController::pressFixture(LumekPlanFixtureItem *item, const QPointF &scenePos,
                                           Qt::KeyboardModifiers modifiers)
{
    const bool toggle = modifiers & Qt::ControlModifier;
    if (staticScene() != None) {
        if (modifiers & Qt::AltModifier) {
            const Archive::ObjectId element = m_tools.elementAt ? m_tools.elementAt(item, scenePos) : None;
            if (element != None)
                pressObject(3, element, toggle);
            return;
        }
        if (m_kinds & Fixtures)
            pressObject(2, item->fixtureId(), toggle);
        return;
    }
    if (fixtureOrderActive()) {
        if (m_kinds & Fixtures)
            pressObject(2, item->fixtureId(), toggle);
        return;
    }
    pressObject(4, item->instanceId(), toggle);
}

void PlanSelectionController::pressSpace(Archive::ObjectId spaceId, bool toggle)
{
    const Archive::ObjectId scene = staticScene();
    if (scene != None) {
        const Archive::ObjectPtr<Scene> open = Archive::getObject<Scene>(scene, 0);
        const Archive::ObjectId sceneSpace = open.isValid() ? open->location.spaceId : None;
        const bool inside = spaceId == sceneSpace ||
                            (sceneSpace != None && UsageTracker::childSpaces(sceneSpace, 1).testBit(spaceId));
        if (!inside)
            return;
        const bool some = m_tools.selection->hasSelectedInstancesInSpace(spaceId);
        SelectionManager::SelectionFlags flags = 0;
        if (!toggle)
            flags = some ? SelectionManager::Remove | SelectionManager::ClearFirst : SelectionManager::Replace;
        else
            flags = some ? SelectionManager::Remove : SelectionManager::Add;
        defer(45, spaceId, flags);
        return;
    }
    if (fixtureOrderActive()) {
        if (!toggle)
            m_tools.selection->clearSelection(2);
        return;
    }
    if (!(m_kinds & Spaces))
        return;
    if (m_tools.selection->isSelected(45, spaceId)) {
        if (toggle)
            m_tools.selection->selectSpace(spaceId, SelectionManager::Remove);
        else
            defer(45, spaceId, SelectionManager::Replace);
        return;
    }
    defer(45, spaceId, toggle ? SelectionManager::Add : SelectionManager::Replace);
}

QGraphicsItem *PlanSelectionController::press(QGraphicsSceneMouseEvent *event)
{
    QGraphicsItem *item = m_provider->itemAt(event, m_kinds);
    m_pressed = item;
    if (!m_tools.selection)
        return item;
    const bool toggle = event->modifiers() & Qt::ControlModifier;
    SelectionManager::Lock batch(*m_tools.selection);
    if (!item) {
        if (!toggle) {
            m_tools.selection->clearSelection(2);
            m_tools.selection->clearSelection(48);
            m_tools.selection->clearSelection(50);
        }
        return nullptr;
    }
    switch (item->type()) {
    case LumekPlanSceneItem::Type:
        if (m_kinds & Scenes)
            pressObject(48, static_cast<LumekPlanSceneItem *>(item)->sceneId(), toggle);
        break;
    case LumekPlanStationItem::Type:
        if (m_kinds & Stations)
            pressObject(50, static_cast<LumekPlanStationItem *>(item)->stationId(), toggle);
        break;
    case LumekPlanFixtureItem::Type:
        pressFixture(static_cast<LumekPlanFixtureItem *>(item), event->scenePos(), event->modifiers());
        break;
    case LumekPlanSpaceItem::Type:
        pressSpace(static_cast<LumekPlanSpaceItem *>(item)->spaceId(), toggle);
        break;
    default:
        break;
    }
    return item;
}

void PlanSelectionController::commitPending()
{
    if (m_pending && m_tools.selection) {
        SelectionManager::Lock batch(*m_tools.selection);
        if (m_deferredArray == 45) {
            if (staticScene() != None)
                m_tools.selection->selectFixtures(UsageTracker::fixturesInSpace(m_deferredObject, 0), m_deferredFlags);
            else if (!sceneOpen())
                m_tools.selection->selectSpace(m_deferredObject, m_deferredFlags);
        } else {
            selectOne(m_deferredArray, m_deferredObject, m_deferredFlags);
        }
    }
    m_pending = false;
    m_pressed = nullptr;
}

bool PlanSelectionController::selectSpaceAt(const QPointF &scenePoint)
{
    const Archive::ObjectId space = m_provider->spaceAt(scenePoint);
    if (space == None || !m_tools.selection)
        return false;
    m_tools.selection->setActiveSpace(space);
    return true;
}

void PlanSelectionController::step(bool forward)
{
    if (fixtureOrderActive()) {
        if (FixtureOrderEditor *editor = m_tools.fixtureOrderEditor) {
            if (forward)
                editor->selectNextOrder();
            else
                editor->selectPreviousOrder();
        }
        return;
    }
    if (!m_tools.selection)
        return;
    for (Archive::ArrayId kind : {2u, 48u, 50u}) {
        const size_t count = m_tools.selection->selection(kind).count();
        if (count == 0)
            continue;
        const Archive::ObjectId from =
            count == 1 ? Archive::ObjectId(m_tools.selection->selection(kind).find_first()) : None;
        const Archive::ObjectId next = forward ? UsageTracker::nextByUserNumber(kind, from)
                                               : UsageTracker::previousByUserNumber(kind, from);
        if (next != None) {
            SelectionManager::Lock batch(*m_tools.selection);
            selectOne(kind, next, SelectionManager::Replace);
        }
        return;
    }
}

void PlanSelectionController::selectNext()
{
    step(true);
}

void PlanSelectionController::selectPrevious()
{
    step(false);
}

void PlanSelectionController::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    auto mirror = [this](const IdChangeSet &changes, bool on) {
        for (const auto &set : changes.sets()) {
            const bitvector &ids = set.second;
            switch (set.first) {
            case 45:
                for (LumekPlanSpaceItem *item : m_provider->spaceItems(ids))
                    item->setSelected(on);
                break;
            case 4:
                for (LumekPlanFixtureItem *item : m_provider->fixtureItems(ids))
                    item->setSelected(on);
                break;
            case 48:
                for (LumekPlanSceneItem *item : m_provider->sceneItems(ids))
                    item->setSelected(on);
                break;
            case 50:
                for (LumekPlanStationItem *item : m_provider->stationItems(ids))
                    item->setSelected(on);
                break;
            case 3: {
                // The element highlight is the fixture renderer's: repaint
                // every instance of the elements' fixtures.
                std::set<Archive::ObjectId> fixtures;
                for (auto bit = ids.find_first(); bit != bitvector::npos; bit = ids.find_next(bit)) {
                    const Archive::ObjectPtr<FixtureElement> element =
                        Archive::getObject<FixtureElement>(Archive::ObjectId(bit), 0);
                    if (element.isValid())
                        fixtures.insert(element->fixtureId());
                }
                if (auto *scene = dynamic_cast<LumekPlanScene *>(m_provider)) {
                    for (const auto &entry : scene->fixtureItemMap()) {
                        if (entry.second && fixtures.count(entry.second->fixtureId()))
                            entry.second->update();
                    }
                }
                break;
            }
            default:
                break;
            }
        }
    };
    mirror(deselected, false);
    mirror(selected, true);
}

void PlanSelectionController::objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    m_rubberBand->objectRemoved(arrayId, objectId);
}
