#pragma once

// The plan canvas: the project's spaces, fixture instances, scenes and
// stations as items that follow the database's committed changes, with the
// lookups through which tools find items by object id.

#include "orbisk/widgets/plan/fixture_order_items.h"
#include "orbisk/widgets/plan/lumek_plan_items.h"
#include "orbisk/widgets/plan/plan_selection_controller.h"
#include "orbisk/widgets/plan/lumek_plan_services.h"
#include "orbisk/widgets/plan/lumek_plan_space_item.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_widgets/background_layers.h"
#include "tarnix_widgets/plan_events.h"
#include "tarnix_widgets/plan_scene.h"

#include <QEvent>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ArrayCreationTool;
class BackgroundElement;
class FixturePainter;

class Fixture;
class FixtureInstance;
class IdChangeSet;
class Layout;
class PlanItemMask;
class PlanItemVisibilityMasks;
class QAbstractState;
class QGraphicsSceneMouseEvent;
class Scene;
class Space;
class Station;
template <class T> struct ArrayChanges;

// The horizontal scale of the view that delivered the event; 1 without one.
double viewScale(const QGraphicsSceneMouseEvent *event);

class LumekPlanItemProvider
{
public:
    // Kind bits of itemAt.
    enum Kind : uint32_t
    {
        Spaces = 1,
        Fixtures = 2,
        Scenes = 4,
        Stations = 8,
        EditHandles = 16,
        AllKinds = 31
    };
    virtual ~LumekPlanItemProvider() = default;
    virtual LumekPlanFixtureItem *fixtureItem(Archive::ObjectId instanceId) const = 0;
    virtual std::vector<LumekPlanFixtureItem *> fixtureItems(const bitvector &ids) const = 0;
    virtual LumekPlanSceneItem *sceneItem(Archive::ObjectId sceneId) const = 0;
    virtual std::vector<LumekPlanSceneItem *> sceneItems(const bitvector &ids) const = 0;
    virtual LumekPlanSpaceItem *spaceItem(Archive::ObjectId spaceId) const = 0;
    virtual std::vector<LumekPlanSpaceItem *> spaceItems(const bitvector &ids) const = 0;
    virtual LumekPlanStationItem *stationItem(Archive::ObjectId stationId) const = 0;
    virtual std::vector<LumekPlanStationItem *> stationItems(const bitvector &ids) const = 0;
    virtual std::vector<AbstractLumekPlanItem *> itemsInSpaces(const bitvector &spaces) const = 0;
    virtual QGraphicsItem *itemAt(const QGraphicsSceneMouseEvent *event, uint32_t kinds) const = 0;
    virtual QGraphicsItem *itemAt(const QPointF &scenePoint, uint32_t kinds) const = 0;
    virtual void forEachItemInRect(const QPointF &p1, const QPointF &p2,
                                   const std::function<void(QGraphicsItem *)> &function) const = 0;
    virtual Archive::ObjectId spaceAt(const QPointF &scenePoint) const = 0;
};

// Object id -> item; an entry's item turns null once it is destroyed elsewhere.
template <class Object, class Item> class PlanItemStore
{
public:
    PlanItemStore()
        : m_callback([this](Item *item) {
              // Looked up, not searched: a close destroys thousands of items.
              const auto filed = m_ids.find(item);
              if (filed == m_ids.end())
                  return;
              const auto entry = m_items.find(filed->second);
              if (entry != m_items.end() && entry->second == item)
                  entry->second = nullptr;
              m_ids.erase(filed);
          })
    {
    }
    virtual ~PlanItemStore() = default;
    AbstractPlanItemCallback<Item> *callback() { return &m_callback; }
    Item *item(Archive::ObjectId id) const
    {
        const auto found = m_items.find(id);
        return found == m_items.end() ? nullptr : found->second;
    }
    std::vector<Item *> items(const bitvector &ids) const
    {
        std::vector<Item *> result;
        // A few ids among many items (one order step, one group): look each
        // up rather than walk every item. Both give ascending ids.
        if (ids.count() * 16 < m_items.size()) {
            for (size_t id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
                if (Item *found = item(Archive::ObjectId(id)))
                    result.push_back(found);
            return result;
        }
        for (const auto &entry : m_items) {
            if (entry.second && ids.testBit(entry.first))
                result.push_back(entry.second);
        }
        return result;
    }
    std::map<Archive::ObjectId, Item *> &map() { return m_items; }
    const std::map<Archive::ObjectId, Item *> &map() const { return m_items; }
    // A rebuild files its items by ascending id: those go at the end
    // without a search.
    void file(Archive::ObjectId id, Item *item)
    {
        if (m_items.empty() || m_items.rbegin()->first < id)
            m_items.emplace_hint(m_items.end(), id, item);
        else
            m_items[id] = item;
        m_ids[item] = id;
    }
    // Deletes the item and forgets its entry.
    void erase(Archive::ObjectId id)
    {
        const auto found = m_items.find(id);
        if (found == m_items.end())
            return;
        Item *item = found->second;
        m_items.erase(found);
        m_ids.erase(item);
        delete item;
    }
    // One at a time from the live map: deleting a space deletes its child
    // items, whose entries turn null before their turn comes.
    void deleteAll()
    {
        while (!m_items.empty()) {
            const auto first = m_items.begin();
            Item *item = first->second;
            m_items.erase(first);
            m_ids.erase(item);
            delete item;
        }
    }

private:
    PlanItemCallback<Item, std::function<void(Item *)>> m_callback;
    std::map<Archive::ObjectId, Item *> m_items;
    std::unordered_map<const Item *, Archive::ObjectId> m_ids;
};

class LumekPlanScene : public PlanScene, public LumekPlanItemProvider
{
    Q_OBJECT
public:
    enum Interaction
    {
        PaintFixture = 128,
        FixtureDragPending,
        DragFixtures,
        PaintFixtureArray,
        EndArrayPainting,
        PaintScene,
        SpacePaintReady,
        SpacePaintPressed,
        PaintSpace,
        PaintStation,
        EditFixtureSampler,
        SpaceDragPending,
        DragSpace,
        DragEditHandle,
        InsertVertexHover,
        SceneMovePending,
        MoveScene,
        StationMovePending,
        MoveStation
    };

    explicit LumekPlanScene(const LumekPlanServices &services);
    ~LumekPlanScene() override;

    LumekPlanServices &services() { return m_services; }
    FixtureOrderItems &fixtureOrderItems() { return m_fixtureOrderItems; }

    void rebuild();
    void clear();

    void onFixtureInstancesChanged(const ArrayChanges<FixtureInstance> &changes);
    void onScenesChanged(const ArrayChanges<Scene> &changes);
    void onSpacesChanged(const ArrayChanges<Space> &changes);
    void onStationsChanged(const ArrayChanges<Station> &changes);
    void onFixturesChanged(const ArrayChanges<Fixture> &changes);
    void onLayoutsChanged(const ArrayChanges<Layout> &changes);
    void onBackgroundElementsChanged(const ArrayChanges<BackgroundElement> &changes);
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void finishSpaceEdits();
    void restyle();
    void refreshSpaceTree(const bitvector &spaces);
    void refreshItemsInSpaces(const bitvector &spaces);
    void fitSpaceInView(Archive::ObjectId spaceId);
    void fitInView(QGraphicsItem *item);
    QPointF snapToGrid(const QPointF &point) const;
    // The grid spacing while snapping is on, else the base step of 1.
    double snapStep() const;
    // True when something was cancelled.
    bool cancelInteraction();

    // Connects the interaction hooks to the states of these names.
    void connectStates(const std::vector<QAbstractState *> &states);
    uint32_t selectableKinds() const { return m_selectableKinds; }
    // Live output is drawn on every fixture in simulation, and on those of
    // the edited scene while the scene editor plays it.
    bool showsFeedback(const LumekPlanFixtureItem &item) const;
    void setSceneStateOf(Archive::ObjectId sceneId, uint8_t state);
    void setHoveredFixture(Archive::ObjectId fixtureId);
    void setSimulation(bool on);
    // The fixtures (by fixture id) of the scene the scene editor has open;
    // null when none is open.
    void setSceneScope(const bitvector *fixtures);
    // What may be picked while a scene of this kind is edited: a static
    // scene's fixtures and spaces, nothing while a dynamic scene or timeline
    // owns the plan, everything again once the editor closes (255).
    void setEditedSceneKind(uint8_t kind);
    void setActiveSpace(Archive::ObjectId oldSpaceId, Archive::ObjectId newSpaceId);
    void refreshFeedback();
    void refreshHandles();
    LumekPlanSpaceEditHandle *editHandle() const { return m_editHandle; }
    void setEditHandle(LumekPlanSpaceEditHandle *handle) { m_editHandle = handle; }
    const std::map<Archive::ObjectId, std::shared_ptr<CompositableLayer>> &backgroundLayers() const
    {
        return m_backgroundLayers;
    }

    // LumekPlanItemProvider
    LumekPlanFixtureItem *fixtureItem(Archive::ObjectId id) const override { return m_fixtures.item(id); }
    std::vector<LumekPlanFixtureItem *> fixtureItems(const bitvector &ids) const override { return m_fixtures.items(ids); }
    LumekPlanSceneItem *sceneItem(Archive::ObjectId id) const override { return m_scenes.item(id); }
    std::vector<LumekPlanSceneItem *> sceneItems(const bitvector &ids) const override { return m_scenes.items(ids); }
    LumekPlanSpaceItem *spaceItem(Archive::ObjectId id) const override { return m_spaces.item(id); }
    std::vector<LumekPlanSpaceItem *> spaceItems(const bitvector &ids) const override { return m_spaces.items(ids); }
    LumekPlanStationItem *stationItem(Archive::ObjectId id) const override { return m_stations.item(id); }
    std::vector<LumekPlanStationItem *> stationItems(const bitvector &ids) const override { return m_stations.items(ids); }
    std::vector<AbstractLumekPlanItem *> itemsInSpaces(const bitvector &spaces) const override;
    QGraphicsItem *itemAt(const QGraphicsSceneMouseEvent *event, uint32_t kinds) const override;
    QGraphicsItem *itemAt(const QPointF &scenePoint, uint32_t kinds) const override;
    void forEachItemInRect(const QPointF &p1, const QPointF &p2,
                           const std::function<void(QGraphicsItem *)> &function) const override;
    Archive::ObjectId spaceAt(const QPointF &scenePoint) const override;
    QGraphicsItem *pickItem(const QList<QGraphicsItem *> &items, uint32_t kinds) const;
    const std::map<Archive::ObjectId, LumekPlanFixtureItem *> &fixtureItemMap() const { return m_fixtures.map(); }
    // Null without a selection manager in the services.
    PlanSelectionController *selectionController() const { return m_selection.get(); }
    void leftPress(QGraphicsSceneMouseEvent *event, int clicks);
    void selectPress(QGraphicsSceneMouseEvent *event);
    void startSceneMove(const QPointF &pressPos, bool moving);
    void startStationMove(const QPointF &pressPos, bool moving);
    void updateCursor();
    void postCompleteArrayPainting();
    Qt::CursorShape moveCursor() const { return m_moveCursor; }
    // The masks that decide which items of each kind are shown.
    void setVisibilityMasks(PlanItemVisibilityMasks *masks);

    ArrayCreationTool *arrayCreationTool() const { return m_arrayTool.get(); }
    // Null once the painter is gone.
    FixturePainter *fixturePainter() const;
    // Its ghosts are passed over when picking.
    void setFixturePainter(FixturePainter *painter);

    // Items that picking passes over (painters' ghosts).
    void setGhostTest(std::function<bool(const QGraphicsItem *)> test) { m_isGhost = std::move(test); }

protected:
    bool event(QEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void drawForeground(QPainter *painter, const QRectF &exposed) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void drawOverlay(QPainter *painter, const QRectF &exposed) override;
    void interactionChanged(int oldId, int newId) override;
    void interactionPress(QGraphicsSceneMouseEvent *event, int clickCount) override;
    void interactionMove(QGraphicsSceneMouseEvent *event) override;
    void interactionRelease(QGraphicsSceneMouseEvent *event) override;
    bool hasInteraction() const override { return interaction() != 0; }
    void rubberBandSelect(const QPointF &first, const QPointF &second, Qt::KeyboardModifiers modifiers,
                          int stage) override;
    bool nudgeSelection(const QPointF &offset) override;
    double nudgeStep(Qt::KeyboardModifiers modifiers) const override;

private:
    bool draggedFromPress(const QGraphicsSceneMouseEvent *event) const;
    // The lowest selected id of the array; all ones when none.
    Archive::ObjectId firstSelected(uint32_t arrayId) const;
    std::vector<LumekPlanSpaceItem *> selectedSpaceItems() const;
    bool selectedSpacesShareParent() const;
    // A mode change the tools posted takes effect before the next event.
    void flushMachine();
    void offerVertex(QGraphicsSceneMouseEvent *event);
    // A removed object is neither selected later by a deferred click nor
    // brought back by a live rubber band.
    void forgetRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId);
    void hover(QGraphicsSceneMouseEvent *event);
    void paintFixtureMove(QGraphicsSceneMouseEvent *event);
    void applyModifiers(Qt::KeyboardModifiers modifiers);
    void postToMachine(QEvent *event, bool flush);
    bool stateActive(const char *name) const;
    bool sceneOpen() const;
    void onItemMaskChanged(uint32_t arrayId);
    void applyMask(uint32_t arrayId);
    bool shownByMask(uint32_t arrayId, Archive::ObjectId objectId) const;
    void deleteStrayItems();
    void applyLayout(const Layout *previous, const Layout &layout);
    void syncBackgroundLayers(const QList<quint32> &ids);
    void updateBackgroundLayer(CompositableLayer &layer, const BackgroundElement &element);
    LumekPlanSpaceItem *createSpaceItem(const Space &space, QGraphicsItem *parent);
    void createSpaceTree(Archive::ObjectId spaceId, LumekPlanSpaceItem *item, int depth);
    void addFixtureItem(const FixtureInstance &instance);
    void addSceneItem(const Scene &scene);
    void addStationItem(const Station &station);
    void linkToParent(LumekPlanSpaceItem *item, Archive::ObjectId parentId);
    void onSpaceChanged(const Space &older, const Space &newer);
    void setSelectableKinds(uint32_t kinds)
    {
        m_selectableKinds = kinds;
        if (m_selection)
            m_selection->setSelectableKinds(kinds);
    }

    LumekPlanServices m_services;
    PlanItemStore<FixtureInstance, LumekPlanFixtureItem> m_fixtures;
    PlanItemStore<Scene, LumekPlanSceneItem> m_scenes;
    PlanItemStore<Space, LumekPlanSpaceItem> m_spaces;
    PlanItemStore<Station, LumekPlanStationItem> m_stations;
    FixtureOrderItems m_fixtureOrderItems;
    std::vector<std::pair<LumekPlanSpaceItem *, Archive::ObjectId>> m_pendingLinks;
    std::vector<Archive::ObjectId> m_removedSpaces;
    LumekPlanSceneItem *m_pressedSceneItem = nullptr;
    LumekPlanStationItem *m_pressedStationItem = nullptr;
    LumekPlanSpaceEditHandle *m_editHandle = nullptr;
    bool m_pressedToPlace = false;
    bool m_rightPressEndedPainter = false;
    bool m_escapeEndsBuiltIn = false;
    uint32_t m_backgroundColour = 0;
    uint32_t m_gridColour = 0;
    std::shared_ptr<LayerCompositor> m_compositor;
    std::map<Archive::ObjectId, std::shared_ptr<CompositableLayer>> m_backgroundLayers;
    uint32_t m_selectableKinds = AllKinds;
    bool m_simulation = false;
    bitvector m_sceneScope;
    std::function<bool(const QGraphicsItem *)> m_isGhost;
    std::unique_ptr<PlanSelectionController> m_selection;
    QMetaObject::Connection m_samplerRepaint;
    PlanItemVisibilityMasks *m_masks = nullptr;
    // The mask in force per kind (4, 45, 48, 50), and its connection.
    std::map<uint32_t, std::pair<PlanItemMask *, QMetaObject::Connection>> m_appliedMasks;
    QPointF m_pressPos;
    QPoint m_pressScreenPos;
    Qt::CursorShape m_moveCursor = Qt::DragMoveCursor;
    QPointF m_pressedFixtureOrigin;
    std::unique_ptr<ArrayCreationTool> m_arrayTool;
    QPointer<FixturePainter> m_watchedPainter;
};
