/*
 * Splits a rubber band drag into three roles. A selection interface knows one kind of object, a
 * context holds the state of a drag over that kind, and the selector receives the corners,
 * modifiers and phase. The selector keeps one context for fixture instances and one for fixture
 * elements, and m_current names the one in use. Contexts refer to their collaborators by raw
 * pointer, so lifetimes matter when members are moved around.
 */
#pragma once

// The live rubber band on the plan: objects entering the rectangle are
// added, objects leaving it removed, so the selection follows the drag.
// Fixture instances normally; fixture elements of the scope while a static
// scene is edited.

#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"

#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class LumekPlanItemProvider;
class QGraphicsItem;
class SceneEditor;

// The element ids of a fixture item that a scene rectangle meets, as the
// item's renderer reports them.
using FixtureElementsInRect = std::function<bitvector(QGraphicsItem *item, const QRectF &sceneRect)>;

class RubberBandSelectionInterface
{
public:
    virtual ~RubberBandSelectionInterface() = default;
    virtual Archive::ArrayId arrayId() const = 0;
    // The ids come in by reference, so one bitvector can be handed along from item to item and
    // gather the hits of them all.
    virtual void collect(QGraphicsItem *item, const QRectF &rect, bitvector &ids) = 0;
    virtual void select(LumekSelectionManager *selection, const bitvector &ids,
                        SelectionManager::SelectionFlags flags) = 0;
};

class FixtureInstanceSelectionInterface : public RubberBandSelectionInterface
{
public:
    Archive::ArrayId arrayId() const override { return 4; }
    void collect(QGraphicsItem *item, const QRectF &rect, bitvector &ids) override;
    void select(LumekSelectionManager *selection, const bitvector &ids, SelectionManager::SelectionFlags flags) override;
};

class StaticSceneFixtureSelectionInterface : public RubberBandSelectionInterface
{
public:
    StaticSceneFixtureSelectionInterface(SceneEditor *editor, FixtureElementsInRect elementsIn)
        : m_editor(editor), m_elementsIn(std::move(elementsIn))
    {
    }
    Archive::ArrayId arrayId() const override { return 3; }
    void collect(QGraphicsItem *item, const QRectF &rect, bitvector &ids) override;
    void select(LumekSelectionManager *selection, const bitvector &ids, SelectionManager::SelectionFlags flags) override;

private:
    // Held but not owned: nothing in this class deletes the editor.
    SceneEditor *m_editor;
    FixtureElementsInRect m_elementsIn;
};

// The default destructor frees none of the three pointers, so the selection manager, the interface
// and the provider must outlive the context.
class RubberBandContextData
{
public:
    RubberBandContextData(LumekSelectionManager *selection, RubberBandSelectionInterface *interface,
                          const LumekPlanItemProvider *provider);
    virtual ~RubberBandContextData() = default;

    // Takes the starting selection and clears the hits.
    void begin();
    // Being const, this changes neither hits nor start; the new hits come back by value for the
    // caller to compare or store.
    bitvector collect(const QPointF &corner1, const QPointF &corner2) const;
    void update(const QPointF &corner1, const QPointF &corner2, bool toggle);

    LumekSelectionManager *selection;
    RubberBandSelectionInterface *interface;
    uint32_t capacity = 0;
    const LumekPlanItemProvider *provider;
    bitvector hits;
    // An unset optional means that no starting selection was taken, which differs from a starting
    // selection with no bits set.
    std::optional<bitvector> start;
};

class RubberBandSelector : public QObject
{
    Q_OBJECT
public:
    RubberBandSelector(LumekContextManager *contexts, LumekSelectionManager *selection, SceneEditor *sceneEditor,
                       const LumekPlanItemProvider *provider, FixtureElementsInRect elementsIn);
    ~RubberBandSelector() override;

    // select() takes the phase as a plain int, so these numbers are part of its interface and must
    // not be renumbered alone.
    enum Phase
    {
        Live = 0,
        Finished = 1,
        Cancelled = 2
    };
    void select(const QPointF &corner1, const QPointF &corner2, Qt::KeyboardModifiers modifiers, int phase);
    void endContext();
    void objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void setContext(const std::shared_ptr<RubberBandContextData> &context);
    void onContextChanged(LumekContext context);
    void onCurrentSceneChanged(Archive::ObjectId sceneId);

    // Which objects the band selects now: 4, 3, or 0 for none.
    Archive::ArrayId currentArray() const { return m_current ? m_current->interface->arrayId() : 0; }

private:
    bool editingStaticScene() const;

    LumekContextManager *m_contexts;
    LumekSelectionManager *m_selection;
    SceneEditor *m_sceneEditor;
    const LumekPlanItemProvider *m_provider;
    // Declared before the contexts and so destroyed after them, since members go in reverse order;
    // a context holds its interface only as a raw pointer.
    std::unique_ptr<FixtureInstanceSelectionInterface> m_instances;
    std::unique_ptr<StaticSceneFixtureSelectionInterface> m_elements;
    std::shared_ptr<RubberBandContextData> m_instanceContext;
    std::shared_ptr<RubberBandContextData> m_elementContext;
    // Null while no context is in use; currentArray() then answers 0.
    std::shared_ptr<RubberBandContextData> m_current;
    bool m_toggle = false;
};
