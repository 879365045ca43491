#include "orbisk/widgets/plan/rubber_band_selector.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_objects/scene.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"

namespace {

// Contexts from here on (the ones without plan objects) select nothing.
constexpr int firstContextWithoutPlan = 6;

bitvector sized(bitvector bits, uint32_t capacity)
{
    bits.resize(capacity);
    return bits;
}

} // namespace

void FixtureInstanceSelectionInterface::collect(QGraphicsItem *item, const QRectF &, bitvector &ids)
{
    if (item->type() == LumekPlanFixtureItem::Type)
        ids.setBit(static_cast<LumekPlanFixtureItem *>(item)->instanceId(), false);
}

void FixtureInstanceSelectionInterface::select(LumekSelectionManager *selection, const bitvector &ids,
                                               SelectionManager::SelectionFlags flags)
{
    selection->selectFixtureInstances(ids, flags);
}

void StaticSceneFixtureSelectionInterface::collect(QGraphicsItem *item, const QRectF &rect, bitvector &ids)
{
    if (item->type() != LumekPlanFixtureItem::Type || !m_editor || !m_elementsIn)
        return;
    if (!m_editor->spaceFixtureSet().testBit(static_cast<LumekPlanFixtureItem *>(item)->fixtureId()))
        return;
    const bitvector elements = m_elementsIn(item, rect);
    for (auto bit = elements.find_first(); bit != bitvector::npos; bit = elements.find_next(bit))
        ids.setBit(uint32_t(bit), false);
}

void StaticSceneFixtureSelectionInterface::select(LumekSelectionManager *selection, const bitvector &ids,
                                                  SelectionManager::SelectionFlags flags)
{
    selection->selectFixtureElements(ids, flags);
}

RubberBandContextData::RubberBandContextData(LumekSelectionManager *selection, RubberBandSelectionInterface *interface,
                                             const LumekPlanItemProvider *provider)
    : selection(selection), interface(interface), provider(provider)
{
}

void RubberBandContextData::begin()
{
    // Read when a band begins: the plan exists before any project is open.
    capacity = uint32_t(selection->selectionSize(interface->arrayId()));
    hits = bitvector(capacity);
    start = sized(selection->selection(interface->arrayId()), capacity);
}

bitvector RubberBandContextData::collect(const QPointF &corner1, const QPointF &corner2) const
{
    bitvector found(capacity);
    const QRectF rect = QRectF(corner1, corner2).normalized();
    provider->forEachItemInRect(corner1, corner2, [&](QGraphicsItem *item) { interface->collect(item, rect, found); });
    // Ids beyond the array's capacity cannot be selected.
    found.resize(capacity);
    return found;
}

void RubberBandContextData::update(const QPointF &corner1, const QPointF &corner2, bool toggle)
{
    const bitvector now = collect(corner1, corner2);
    bitvector left = hits - now;
    const bitvector entered = now - hits;
    hits = now;
    // With Ctrl, what was selected before the band began stays selected.
    if (toggle && start)
        left -= *start;
    interface->select(selection, left, SelectionManager::Remove);
    interface->select(selection, entered, SelectionManager::Add);
}

RubberBandSelector::RubberBandSelector(LumekContextManager *contexts, LumekSelectionManager *selection,
                                       SceneEditor *sceneEditor, const LumekPlanItemProvider *provider,
                                       FixtureElementsInRect elementsIn)
    : m_contexts(contexts), m_selection(selection), m_sceneEditor(sceneEditor), m_provider(provider),
      m_instances(std::make_unique<FixtureInstanceSelectionInterface>()),
      m_elements(std::make_unique<StaticSceneFixtureSelectionInterface>(sceneEditor, std::move(elementsIn))),
      m_instanceContext(std::make_shared<RubberBandContextData>(selection, m_instances.get(), provider)),
      m_elementContext(std::make_shared<RubberBandContextData>(selection, m_elements.get(), provider))
{
    if (contexts)
        connect(contexts, &LumekContextManager::contextChanged, this, &RubberBandSelector::onContextChanged);
    if (sceneEditor)
        connect(sceneEditor, &SceneEditor::currentSceneChanged, this, &RubberBandSelector::onCurrentSceneChanged);
    onContextChanged(contexts ? contexts->context() : NoContext);
}

RubberBandSelector::~RubberBandSelector() = default;

bool RubberBandSelector::editingStaticScene() const
{
    return m_sceneEditor && m_sceneEditor->currentScene() != 0xFFFFFFFFu && m_sceneEditor->currentSceneType() == 0;
}

void RubberBandSelector::select(const QPointF &corner1, const QPointF &corner2, Qt::KeyboardModifiers modifiers,
                                int phase)
{
    SelectionManager::Lock batch(*m_selection);
    switch (phase) {
    case Live:
        m_toggle = modifiers & Qt::ControlModifier;
        if (m_current && !m_current->start) {
            if (!m_toggle) {
                m_selection->clearSelection(4);
                m_selection->clearSelection(50);
                m_selection->clearSelection(48);
            }
            m_current->begin();
        }
        if (m_current)
            m_current->update(corner1, corner2, m_toggle);
        break;
    case Finished:
        m_toggle = false;
        break;
    case Cancelled:
        if (m_current && m_current->start)
            m_current->interface->select(m_selection, *m_current->start, SelectionManager::Replace);
        m_toggle = false;
        break;
    default:
        break;
    }
}

void RubberBandSelector::endContext()
{
    if (!m_current)
        return;
    m_current->hits = bitvector(m_current->capacity);
    m_current->start.reset();
}

void RubberBandSelector::objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    if (!m_current || m_current->interface->arrayId() != arrayId)
        return;
    m_current->hits.clearBit(objectId);
    if (m_current->start)
        m_current->start->clearBit(objectId);
}

void RubberBandSelector::setContext(const std::shared_ptr<RubberBandContextData> &context)
{
    endContext();
    m_current = context;
}

void RubberBandSelector::onContextChanged(LumekContext context)
{
    if (editingStaticScene())
        return;
    if (int(context) < firstContextWithoutPlan)
        setContext(m_instanceContext);
    else
        setContext(nullptr);
}

void RubberBandSelector::onCurrentSceneChanged(Archive::ObjectId sceneId)
{
    if (sceneId == 0xFFFFFFFFu) {
        onContextChanged(m_contexts ? m_contexts->context() : NoContext);
        return;
    }
    const Archive::ObjectPtr<Scene> scene = Archive::getObject<Scene>(sceneId, 0);
    setContext(scene.isValid() && scene->type == Scene::Static ? m_elementContext : nullptr);
}
