/*
 * Keeps a graphics plan in step with a project's archive. rebuild() creates the items, and the
 * change handlers then apply change sets to stores keyed by object id. Space edits take two
 * stages: onSpacesChanged queues unresolved parents and removals, and finishSpaceEdits must follow
 * to settle them. connectStates turns state transitions into interaction modes and selectable
 * kinds, and the lookups near the end tell which item or space lies at a point. Items point into
 * this scene's own services struct, so teardown deletes them before the members go.
 */
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "orbisk/widgets/plan/array_creation_tool.h"
#include "orbisk/widgets/plan/background_layer_geometry.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/fixture_sampler_renderer.h"

#include "orbisk/widgets/plan/space_transform_cache.h"

#include "orbisk/appengine/array_changes.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/background_element.h"
#include "lx_objects/vastel_project_resource_manager.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/layout.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"
#include "lx_objects/station.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_widgets/background_layers.h"

#include <QAbstractState>
#include <QApplication>
#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

#include <algorithm>

namespace {

// No project nests deeper; a looping parent chain of a damaged file stops here.
constexpr int MaximumSpaceDepth = 30;

// Maps an item's type number to one bit of the kinds mask. Unknown types give 0, which matches no
// mask, so pickItem passes over foreign items such as plain Qt shapes.
uint32_t kindOfType(int type)
{
    switch (type) {
    case LumekPlanSpaceItem::Type:
        return LumekPlanItemProvider::Spaces;
    case LumekPlanSceneItem::Type:
        return LumekPlanItemProvider::Scenes;
    case LumekPlanFixtureItem::Type:
        return LumekPlanItemProvider::Fixtures;
    case LumekPlanStationItem::Type:
        return LumekPlanItemProvider::Stations;
    case LumekPlanSpaceEditHandle::Type:
        return LumekPlanItemProvider::EditHandles;
    default:
        return 0;
    }
}

} // namespace

// The drawings live in a static library's bundle.
static void initPlanResources() { Q_INIT_RESOURCE(plan_resources); }

namespace {

// The scene polishes new items from the event loop and, until then, searches
// the waiting list on every removal: a plan closed before the loop ran would
// search it once for each of its thousands of items.
void runPendingPolish(QGraphicsScene &scene)
{
    // The slot is private to Qt and can only be reached by name. Checking the index first turns a
    // Qt without it into a no-op, and the direct connection makes the polish finish before this
    // function returns.
    if (scene.metaObject()->indexOfMethod("_q_polishItems()") >= 0)
        QMetaObject::invokeMethod(&scene, "_q_polishItems", Qt::DirectConnection);
}

} // namespace

// The services are copied into the scene, and the items are later given the address of that copy.
// A default snapToGrid is filled in when the caller supplies none; it captures this scene, so the
// copy must not be used after the scene is gone.
LumekPlanScene::LumekPlanScene(const LumekPlanServices &services)
    : m_services(services), m_fixtureOrderItems(this, this)
{
    initPlanResources();
    if (!m_services.snapToGrid)
        m_services.snapToGrid = [this](const QPointF &point) { return snapToGrid(point); };
    rubberBandEnabled = true;
    liveSelection = true;
    snapTolerance = 5;
    // Without an index, moving or deleting many items costs no index upkeep; in return, lookups go
    // through the items linearly.
    setItemIndexMethod(QGraphicsScene::NoIndex);
    m_compositor = std::make_shared<LayerCompositor>();
    setLayerCompositor(m_compositor);
    if (m_services.selection.selection)
        m_selection = std::make_unique<PlanSelectionController>(m_services.selection, this);
    if (m_services.fixturePainter)
        setFixturePainter(m_services.fixturePainter);
    if (m_services.makeArrayTool)
        m_arrayTool = m_services.makeArrayTool(this);
}

FixturePainter *LumekPlanScene::fixturePainter() const { return m_watchedPainter.data(); }

void LumekPlanScene::setFixturePainter(FixturePainter *painter)
{
    m_services.fixturePainter = painter;
    // The painter may go first when the application closes.
    m_watchedPainter = painter;
    // The lambda captures its own QPointer and not the scene. Once the painter is destroyed the
    // pointer reads null and the test answers false, so no item counts as a ghost.
    QPointer<FixturePainter> watched = painter;
    m_isGhost = [watched](const QGraphicsItem *item) { return watched && watched->isGhost(item); };
}

// The order matters: tools and ghosts leave first, then background layers and the pending polish,
// then the stores, then whatever the stores no longer hold. The QGraphicsScene destructor deletes
// the items still in the scene, which is why ghosts have to be taken out beforehand.
LumekPlanScene::~LumekPlanScene()
{
    m_arrayTool.reset();
    // The fixture painter's ghosts belong to its gesture, which may outlive the plan.
    if (FixturePainter *painter = fixturePainter()) {
        for (QGraphicsItem *item : items()) {
            // removeItem hands ownership back to the caller, so the painter's ghosts survive this
            // scene.
            if (painter->isGhost(item))
                removeItem(item);
        }
    }
    m_fixtureOrderItems.hide();
    m_backgroundLayers.clear();
    m_compositor.reset();
    runPendingPolish(*this);
    m_fixtures.deleteAll();
    m_scenes.deleteAll();
    m_stations.deleteAll();
    m_pendingLinks.clear();
    // Deleting a QGraphicsItem deletes its children, so erasing the root space takes the nested
    // space items with it; deleteAll then handles those outside that tree.
    m_spaces.erase(0);
    m_spaces.deleteAll();
    deleteStrayItems();
}

void LumekPlanScene::deleteStrayItems()
{
    // Items no store holds any more still tell their store when they go, so
    // they go while the stores live.
    for (QGraphicsItem *item : items()) {
        // The painters' ghosts are theirs to keep.
        if (m_isGhost && m_isGhost(item))
            continue;
        // Child items are skipped because their parent's destructor deletes them. The range test
        // relies on the plan's item types lying between the space type and the station type, and
        // leaves other items alone.
        if (!item->parentItem() && item->type() >= LumekPlanSpaceItem::Type &&
            item->type() <= LumekPlanStationItem::Type)
            delete item;
    }
}

// --- Rebuild and clear

void LumekPlanScene::rebuild()
{
    // Spaces are built before the things placed in them. Id 0 is both the plan's layout and the
    // root space; if the root is missing no space items are made, yet fixtures, scenes and
    // stations still get theirs.
    const uint32_t db = m_services.dbId;
    if (const auto layout = Archive::getObject<Layout>(0, db))
        applyLayout(nullptr, *layout);
    if (const auto root = Archive::getObject<Space>(0, db)) {
        // The root joins the scene before its children are created, so they enter the scene
        // through their parent and need no addItem of their own.
        LumekPlanSpaceItem *item = createSpaceItem(*root, nullptr);
        addItem(item);
        createSpaceTree(0, item, 0);
    }
    for (auto it = Archive::objects<FixtureInstance>(db); it.next();)
        addFixtureItem(**it);
    for (auto it = Archive::objects<Scene>(db); it.next();)
        addSceneItem(**it);
    for (auto it = Archive::objects<Station>(db); it.next();)
        addStationItem(**it);
}

void LumekPlanScene::createSpaceTree(Archive::ObjectId spaceId, LumekPlanSpaceItem *item, int depth)
{
    // The root's call has depth 0 and creates level 1, so the call at depth 29 creates level 30
    // and the one at depth 30 returns at once.
    if (depth >= MaximumSpaceDepth)
        return;
    const bitvector children = UsageTracker::childSpaces(spaceId, 0, m_services.dbId);
    for (auto id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
        // A space that already has an item is not built again. In a looping chain, createSpaceItem
        // would otherwise erase an ancestor that this recursion is still using.
        if (id == spaceId || m_spaces.item(Archive::ObjectId(id)))
            continue;
        const auto child = Archive::getObject<Space>(Archive::ObjectId(id), m_services.dbId);
        if (!child)
            continue;
        createSpaceTree(Archive::ObjectId(id), createSpaceItem(*child, item), depth + 1);
    }
}

// Creates and files the item but does not add it to the scene. With a parent given it enters
// through that parent; with a null parent the caller must add or link it, as rebuild and
// onSpacesChanged do.
LumekPlanSpaceItem *LumekPlanScene::createSpaceItem(const Space &space, QGraphicsItem *parent)
{
    m_spaces.erase(space.objectId());
    auto *item = new LumekPlanSpaceItem(m_spaces.callback(), &m_services, parent);
    item->setSpace(space);
    m_spaces.file(space.objectId(), item);
    item->setVisible(shownByMask(Space::ARRAY_ID, space.objectId()));
    return item;
}

void LumekPlanScene::addFixtureItem(const FixtureInstance &instance)
{
    auto *item = new LumekPlanFixtureItem(m_fixtures.callback(), &m_services, nullptr);
    // An earlier item under the same id is erased before the new one is filed, so an instance
    // reported as added twice ends up with one item.
    m_fixtures.erase(instance.objectId());
    m_fixtures.file(instance.objectId(), item);
    item->setFixtureInstance(instance);
    // Read after setFixtureInstance, because showsFeedback looks at the item's fixture id.
    if (showsFeedback(*item))
        item->setHighlighted(true);
    item->setVisible(shownByMask(FixtureInstance::ARRAY_ID, instance.objectId()));
    addItem(item);
}

void LumekPlanScene::addSceneItem(const Scene &scene)
{
    // Scenes of type Off have no marker. onScenesChanged follows the same rule when a scene
    // changes to Off or back.
    if (scene.type == Scene::Off)
        return;
    auto *item = new LumekPlanSceneItem(m_scenes.callback(), &m_services, nullptr);
    m_scenes.erase(scene.objectId());
    m_scenes.file(scene.objectId(), item);
    item->setScene(scene);
    item->setVisible(shownByMask(Scene::ARRAY_ID, scene.objectId()));
    addItem(item);
}

void LumekPlanScene::addStationItem(const Station &station)
{
    auto *item = new LumekPlanStationItem(m_stations.callback(), &m_services, nullptr);
    m_stations.erase(station.objectId());
    m_stations.file(station.objectId(), item);
    item->setStation(station);
    item->setVisible(shownByMask(Station::ARRAY_ID, station.objectId()));
    addItem(item);
}

// Empties the plan but leaves the scene usable for another rebuild(), so the compositor is cleared
// and not released as in the destructor.
void LumekPlanScene::clear()
{
    // Comes first because a running drag or press may point at an item that is deleted below.
    cancelInteraction();
    runPendingPolish(*this);
    m_fixtures.deleteAll();
    m_scenes.deleteAll();
    m_stations.deleteAll();
    m_pendingLinks.clear();
    m_removedSpaces.clear();
    m_spaces.erase(0);
    // Spaces whose chain never reached the root are top-level items too.
    m_spaces.deleteAll();
    deleteStrayItems();
    m_compositor->clear();
    m_backgroundLayers.clear();
    // A null rectangle removes the fixed scene rectangle; Qt then derives it from the items until
    // applyLayout sets a new one.
    setSceneRect(QRectF());
}

// --- Layout and background

void LumekPlanScene::applyLayout(const Layout *previous, const Layout &layout)
{
    const LayoutProperties &canvas = layout.canvas;
    const QRectF rect(QPointF(0, 0), QSizeF(canvas.size));
    // A null previous layout means first use, which sets the size and colours without comparing.
    // Otherwise the old and new areas are united for the repaint: going from 800 x 600 to 600 x
    // 900 invalidates 800 x 900, which also covers the strip the canvas gave up.
    if (!previous) {
        setSceneRect(rect);
    } else if (previous->canvas.size != canvas.size) {
        const QRectF old(QPointF(0, 0), QSizeF(previous->canvas.size));
        setSceneRect(rect);
        invalidate(old.united(rect), QGraphicsScene::BackgroundLayer);
    }
    // Colour 0 means "use the palette". The null test is needed on first use, when a stored 0
    // could equal the layout's 0 and the palette colour would not be set.
    if (canvas.canvasColour != m_backgroundColour || !previous) {
        m_backgroundColour = canvas.canvasColour;
        setBackgroundColour(m_backgroundColour ? QColor::fromRgba(m_backgroundColour) : palette().color(QPalette::Base));
    }
    syncBackgroundLayers(canvas.backgroundElements);
    setGridSpacing(canvas.gridSpacing);
    setGridSubdivisions(canvas.gridSubdivisions);
    setGridStyle(canvas.showGrid ? 1 : 0);
    if (canvas.gridColour != m_gridColour || !previous) {
        m_gridColour = canvas.gridColour;
        setGridColour(m_gridColour ? QColor::fromRgba(m_gridColour)
                                   : palette().color(QPalette::Disabled, QPalette::Text));
    }
}

// Brings the compositor's layers in line with the layout's id list, whose first entry ends up at
// the bottom. For ids 4, 7, 9 the loop handles 9 first, puts 7 below it and then 4 below 7. Layers
// already known are reordered but not reloaded; onBackgroundElementsChanged does the reloading.
void LumekPlanScene::syncBackgroundLayers(const QList<quint32> &ids)
{
    std::shared_ptr<CompositableLayer> previous;
    for (int i = ids.size() - 1; i >= 0; --i) {
        const Archive::ObjectId id = ids[i];
        std::shared_ptr<CompositableLayer> layer;
        const auto found = m_backgroundLayers.find(id);
        if (found != m_backgroundLayers.end()) {
            layer = found->second;
        } else {
            auto image = m_compositor->addLayer<ImageLayer>();
            image->setFitMode(ImageLayer::FitStretch);
            layer = image;
            m_backgroundLayers[id] = layer;
            // If the element is not in the archive, the layer is still kept without an image, and
            // a later change to the element fills it in.
            if (const auto element = Archive::getObject<BackgroundElement>(id, m_services.dbId))
                updateBackgroundLayer(*layer, *element);
        }
        // Walking backwards, each layer goes below the one handled before.
        m_compositor->moveLayer(layer, previous);
        previous = layer;
    }
    // Layers whose id has left the list go last. erase returns the next iterator, so the loop
    // advances by hand in the other branch.
    for (auto it = m_backgroundLayers.begin(); it != m_backgroundLayers.end();) {
        if (!ids.contains(it->first)) {
            m_compositor->removeLayer(it->second);
            it = m_backgroundLayers.erase(it);
        } else {
            ++it;
        }
    }
}

void LumekPlanScene::updateBackgroundLayer(CompositableLayer &layer, const BackgroundElement &element)
{
    auto *image = dynamic_cast<ImageLayer *>(&layer);
    if (!image)
        return;
    QString path;
    if (m_services.resourcePath) {
        path = m_services.resourcePath(element.imageId);
    } else if (const auto resources = Archive::getObject<VastelProjectResourceManager>(
                   VastelProjectResourceManager::OBJECT_ID, m_services.dbId)) {
        path = resources->filePath(element.imageId);
    }
    // The image is set before the geometry because the geometry is worked out from imageSize().
    image->setImage(path, element.clipRect.toRect());
    image->setGeometry(backgroundLayerGeometry(element.position, image->imageSize(), element.scale));
}

void LumekPlanScene::onLayoutsChanged(const ArrayChanges<Layout> &changes)
{
    // The plan is layout 0; a controller's own layout changes beside it.
    for (const auto &pair : changes.modified) {
        if (pair.first->objectId() == 0) {
            applyLayout(pair.second.get(), *pair.first);
            return;
        }
    }
}

void LumekPlanScene::onBackgroundElementsChanged(const ArrayChanges<BackgroundElement> &changes)
{
    // Only modified elements matter here: layers are created and dropped through the id list in
    // the layout. An element without a layer is ignored.
    for (const auto &pair : changes.modified) {
        const auto found = m_backgroundLayers.find(pair.first->objectId());
        if (found != m_backgroundLayers.end())
            updateBackgroundLayer(*found->second, *pair.first);
    }
}

// --- Change handlers

void LumekPlanScene::onFixtureInstancesChanged(const ArrayChanges<FixtureInstance> &changes)
{
    for (const auto &added : changes.added)
        addFixtureItem(*added);
    for (const auto &removed : changes.removed) {
        forgetRemoved(FixtureInstance::ARRAY_ID, removed->objectId());
        m_fixtures.erase(removed->objectId());
    }
    for (const auto &pair : changes.modified) {
        // In a modified pair, first is the new state and second the old one. The old one is tested
        // for null before the two fixtures are compared, and a null takes the full
        // setFixtureInstance path.
        LumekPlanFixtureItem *item = m_fixtures.item(pair.first->objectId());
        if (!item)
            continue;
        // A new fixture needs a renderer for its model.
        if (pair.second && pair.second->fixture == pair.first->fixture)
            item->updateInstance(*pair.first);
        else
            item->setFixtureInstance(*pair.first);
    }
}

void LumekPlanScene::onScenesChanged(const ArrayChanges<Scene> &changes)
{
    for (const auto &added : changes.added)
        addSceneItem(*added);
    for (const auto &removed : changes.removed) {
        LumekPlanSceneItem *item = m_scenes.item(removed->objectId());
        // The press must end before the item is erased, or m_pressedSceneItem would point at a
        // deleted item. Stations are handled the same way.
        if (item && item == m_pressedSceneItem)
            cancelInteraction();
        forgetRemoved(Scene::ARRAY_ID, removed->objectId());
        m_scenes.erase(removed->objectId());
    }
    for (const auto &pair : changes.modified) {
        LumekPlanSceneItem *item = m_scenes.item(pair.first->objectId());
        // A changed scene can gain or lose its marker: turning Off erases it, and leaving Off
        // finds no item and goes through addSceneItem.
        if (pair.first->type == Scene::Off) {
            m_scenes.erase(pair.first->objectId());
        } else if (item) {
            item->setScene(*pair.first);
        } else {
            addSceneItem(*pair.first);
        }
    }
}

void LumekPlanScene::onStationsChanged(const ArrayChanges<Station> &changes)
{
    for (const auto &added : changes.added)
        addStationItem(*added);
    for (const auto &removed : changes.removed) {
        LumekPlanStationItem *item = m_stations.item(removed->objectId());
        if (item && item == m_pressedStationItem)
            cancelInteraction();
        forgetRemoved(Station::ARRAY_ID, removed->objectId());
        m_stations.erase(removed->objectId());
    }
    for (const auto &pair : changes.modified) {
        if (LumekPlanStationItem *item = m_stations.item(pair.first->objectId()))
            item->setStation(*pair.first);
    }
}

// Added spaces come first, so a space moved under a new parent in the same change set can find
// that parent. Removed ones are just noted here and deleted in finishSpaceEdits.
void LumekPlanScene::onSpacesChanged(const ArrayChanges<Space> &changes)
{
    for (const auto &added : changes.added) {
        LumekPlanSpaceItem *item = createSpaceItem(*added, nullptr);
        linkToParent(item, added->location.spaceId);
    }
    for (const auto &pair : changes.modified)
        onSpaceChanged(*pair.second, *pair.first);
    for (const auto &removed : changes.removed) {
        const Archive::ObjectId id = removed->objectId();
        LumekPlanSpaceItem *item = m_spaces.item(id);
        if (item && m_editHandle) {
            for (const auto &handle : item->handles()) {
                // The handle belongs to an item about to go, so the pointer is dropped and the
                // interaction reset while the item still exists.
                if (handle.get() == m_editHandle) {
                    m_editHandle = nullptr;
                    setInteraction(0);
                }
            }
        }
        // Deletion waits because erasing a space item also deletes its child items, including a
        // child whose move to another parent is still pending.
        m_removedSpaces.push_back(id);
    }
}

// Hangs an item under its parent space, or makes it top-level when that cannot be done. An unknown
// parent is queued for finishSpaceEdits, since it may come later in the batch; a parent that would
// close a loop is not queued.
void LumekPlanScene::linkToParent(LumekPlanSpaceItem *item, Archive::ObjectId parentId)
{
    LumekPlanSpaceItem *parent = m_spaces.item(parentId);
    // A looping parent chain of a damaged project must not loop the items.
    if (parent && parent != item && !item->isAncestorOf(parent)) {
        item->setParentItem(parent);
        return;
    }
    if (!parent)
        m_pendingLinks.emplace_back(item, parentId);
    // Clearing the parent leaves an item in its scene if it was there already, so a freshly
    // created item is the one that needs addItem.
    item->setParentItem(nullptr);
    if (item->scene() != this)
        addItem(item);
}

void LumekPlanScene::onSpaceChanged(const Space &older, const Space &newer)
{
    LumekPlanSpaceItem *item = m_spaces.item(newer.objectId());
    if (!item)
        return;
    const bool reparented = older.location.spaceId != newer.location.spaceId;
    if (reparented)
        linkToParent(item, newer.location.spaceId);
    // An outline changed under a handle's drag (an undo with the button
    // held) ends the drag; the handle may go with the corners it stood for.
    const auto &handles = item->handles();
    // The handle's index is noted before the item updates, because afterwards the pointer may no
    // longer be valid to compare.
    const auto held = std::find_if(handles.begin(), handles.end(),
                                   [this](const auto &handle) { return handle.get() == m_editHandle; });
    const std::optional<size_t> heldAt =
        held == handles.end() ? std::nullopt : std::optional<size_t>(size_t(held - handles.begin()));
    // The drag ends only if the new outline differs from the one stored at the press, so other
    // changes to the space, such as its colour, let the drag go on.
    if (heldAt && interaction() == DragEditHandle && m_editHandle->isDragging() &&
        newer.outline != m_editHandle->pressedOutline())
        cancelInteraction();
    item->update(older, newer);
    // With the held handle at index 4 and an update that leaves four handles, 4 >= 4 holds and the
    // pointer is cleared.
    if (heldAt && *heldAt >= item->handles().size())
        m_editHandle = nullptr;
    bitvector one(30);
    one.setBit(newer.objectId(), false);
    // Fixtures, scenes and stations are created without a parent item, so they have to be placed
    // again when their space moves or changes parent.
    if (reparented || older.location.position != newer.location.position)
        refreshItemsInSpaces(one);
    if (older.colour != newer.colour) {
        for (AbstractLumekPlanItem *inside : itemsInSpaces(one)) {
            // The list can include items of spaces below this one, which have colours of their
            // own. So the colour is looked up for the space of the item and not taken from the
            // changed space.
            const auto space = Archive::getObject<Space>(inside->spaceId(), m_services.dbId);
            inside->setSpaceColour(space ? space->colour : 0);
        }
    }
}

// Second stage of a space edit, run once the change sets are in. Links are settled before
// removals, so a child that moved away from a removed space is out from under it when that space's
// item is deleted.
void LumekPlanScene::finishSpaceEdits()
{
    // The queue is moved into a local and cleared, so the member is empty and ready before any
    // item is touched.
    auto links = std::move(m_pendingLinks);
    m_pendingLinks.clear();
    for (const auto &link : links) {
        LumekPlanSpaceItem *parent = m_spaces.item(link.second);
        // The loop test is repeated because links settled earlier in this pass may have changed
        // the ancestry since the item was queued. For a parent still unknown, the item just has to
        // be in the scene.
        if (parent && parent != link.first && !parent->isAncestorOf(link.first) && !link.first->isAncestorOf(parent))
            link.first->setParentItem(parent);
        else if (link.first->parentItem() == nullptr && link.first->scene() != this)
            addItem(link.first);
    }
    auto removed = std::move(m_removedSpaces);
    m_removedSpaces.clear();
    for (Archive::ObjectId id : removed)
        m_spaces.erase(id);
}

void LumekPlanScene::onFixturesChanged(const ArrayChanges<Fixture> &changes)
{
    if (changes.modified.empty())
        return;
    // One walk over the instances for all the changed fixtures: a walk per
    // fixture made an edit of every fixture cost fixtures times instances.
    bitvector fixtures;
    for (const auto &pair : changes.modified)
        fixtures.setBit(pair.first->objectId(), true);
    // Ids are gathered first and the items fetched afterwards in one step. If fixture 3 changed
    // and instances 10 and 12 use it, bits 10 and 12 are set and just those two items update.
    bitvector instances(4000);
    for (auto it = Archive::objects<FixtureInstance>(m_services.dbId); it.next();) {
        if (fixtures.testBit((*it)->fixture))
            instances.setBit((*it)->objectId(), true);
    }
    for (LumekPlanFixtureItem *item : m_fixtures.items(instances)) {
        if (const auto instance = Archive::getObject<FixtureInstance>(item->instanceId(), m_services.dbId))
            item->updateInstance(*instance);
    }
}

void LumekPlanScene::refreshItemsInSpaces(const bitvector &spaces)
{
    for (AbstractLumekPlanItem *item : itemsInSpaces(spaces))
        item->refreshPlacement();
}

// Space items get their new positions from the archive first, then the fixtures, scenes and
// stations inside are placed again. Ids lacking an item or an archived space are passed over.
void LumekPlanScene::refreshSpaceTree(const bitvector &spaces)
{
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        LumekPlanSpaceItem *item = m_spaces.item(Archive::ObjectId(id));
        const auto space = Archive::getObject<Space>(Archive::ObjectId(id), m_services.dbId);
        if (item && space)
            item->setPos(space->location.position);
    }
    refreshItemsInSpaces(spaces);
}

// With a selection controller the deltas go straight to it. The fallback ignores them and asks the
// services about the items in all four stores, so it also corrects an item that had drifted from
// the real selection.
void LumekPlanScene::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (m_selection) {
        m_selection->onSelectionChanged(deselected, selected);
        return;
    }
    // Without a selection manager the items ask the services.
    if (!m_services.isSelected)
        return;
    for (auto &entry : m_fixtures.map()) {
        if (entry.second)
            entry.second->setSelected(m_services.selected(FixtureInstance::ARRAY_ID, entry.first));
    }
    for (auto &entry : m_scenes.map()) {
        if (entry.second)
            entry.second->setSelected(m_services.selected(Scene::ARRAY_ID, entry.first));
    }
    for (auto &entry : m_spaces.map()) {
        if (entry.second)
            entry.second->setSelected(m_services.selected(Space::ARRAY_ID, entry.first));
    }
    for (auto &entry : m_stations.map()) {
        if (entry.second)
            entry.second->setSelected(m_services.selected(Station::ARRAY_ID, entry.first));
    }
}

// --- Modes

void LumekPlanScene::connectStates(const std::vector<QAbstractState *> &states)
{
    // Builds a handler for a given mode. The id is captured by value because the handler runs long
    // after this call has returned.
    auto interaction = [this](int id) { return [this, id] { setInteraction(id); }; };
    // States are matched by object name, so renaming one in the state machine silently disconnects
    // its mode; names not listed have no effect. The scene is the context object, so the
    // connections end with it.
    for (QAbstractState *state : states) {
        const QString name = state->objectName();
        auto entered = [&](std::function<void()> f) { connect(state, &QAbstractState::entered, this, f); };
        auto exited = [&](std::function<void()> f) { connect(state, &QAbstractState::exited, this, f); };
        // A state answers active() only after its entered and until just before
        // its exited: what asks the state itself follows activeChanged.
        auto activeChanged = [&](std::function<void(bool)> f) {
            connect(state, &QAbstractState::activeChanged, this, f);
        };
        if (name == QLatin1String("Select")) {
            entered(interaction(0));
        } else if (name == QLatin1String("SingleFixturePainter")) {
            entered(interaction(PaintFixture));
            exited(interaction(0));
        } else if (name == QLatin1String("FixtureArrayPainter")) {
            // No exit handler here: the mode stays until another state sets one, such as
            // EndingArrayPainterState or Select.
            entered(interaction(PaintFixtureArray));
        } else if (name == QLatin1String("EndingArrayPainterState")) {
            entered(interaction(EndArrayPainting));
        } else if (name == QLatin1String("ScenePainter")) {
            entered(interaction(PaintScene));
            exited(interaction(0));
        } else if (name == QLatin1String("SpacePainter")) {
            entered(interaction(SpacePaintReady));
            exited(interaction(0));
        } else if (name == QLatin1String("RectangleSpacePainter") || name == QLatin1String("FreeformSpacePainter")) {
            entered(interaction(PaintSpace));
            // Leaving a shape tool falls back to the ready mode, not to 0. If SpacePainter is a
            // parent state and exits as well, Qt exits the child first, so the parent's 0 is the
            // one that remains.
            exited(interaction(SpacePaintReady));
        } else if (name == QLatin1String("StationPainter")) {
            entered(interaction(PaintStation));
            exited(interaction(0));
        } else if (name == QLatin1String("SpaceEditActive")) {
            activeChanged([this](bool) { refreshHandles(); });
        } else if (name == QLatin1String("EditFixtureOrder")) {
            activeChanged([this](bool on) {
                if (on) {
                    // While the order is edited, scenes and stations cannot be picked; leaving
                    // restores the full set of kinds.
                    setSelectableKinds(Spaces | Fixtures);
                    m_fixtureOrderItems.show(m_services.selection.fixtureOrderEditor);
                } else {
                    setSelectableKinds(AllKinds);
                    m_fixtureOrderItems.hide();
                }
            });
        } else if (name == QLatin1String("ProjectSimulationActive")) {
            activeChanged([this](bool on) { setSimulation(on); });
        } else if (name == QLatin1String("EditSpaceFixtureSampler") || name == QLatin1String("EditSceneFixtureSampler")) {
            entered([this] {
                setInteraction(EditFixtureSampler);
                setSelectableKinds(0);
                // The connection is kept in m_samplerRepaint so that the exit handler can cut
                // exactly this one; without a renderer there is nothing to connect. An empty
                // rectangle from the renderer asks for a repaint of the whole scene.
                if (FixtureSamplerRenderer *renderer = m_services.sampler()) {
                    m_samplerRepaint = connect(renderer, &FixtureSamplerRenderer::invalidated, this,
                                               [this](const QRectF &rect) {
                                                   invalidate(rect.isEmpty() ? sceneRect() : rect,
                                                              QGraphicsScene::ForegroundLayer);
                                               });
                }
                invalidate(sceneRect(), QGraphicsScene::ForegroundLayer);
            });
            exited([this] {
                disconnect(m_samplerRepaint);
                setInteraction(0);
                unsetCursor();
                setSelectableKinds(AllKinds);
                // One more foreground repaint on leaving, so that nothing drawn for the sampler
                // stays on screen.
                invalidate(sceneRect(), QGraphicsScene::ForegroundLayer);
            });
        }
    }
}

void LumekPlanScene::refreshHandles()
{
    for (auto &entry : m_spaces.map()) {
        if (entry.second)
            entry.second->refreshHandles();
    }
}

void LumekPlanScene::setSceneStateOf(Archive::ObjectId sceneId, uint8_t state)
{
    if (LumekPlanSceneItem *item = m_scenes.item(sceneId))
        item->setPlayState(state);
}

// Visits the whole store, so instances sharing the fixture light up together and the previous
// highlight is reset in the same pass. An id no item carries clears the highlight.
void LumekPlanScene::setHoveredFixture(Archive::ObjectId fixtureId)
{
    for (auto &entry : m_fixtures.map()) {
        if (entry.second)
            entry.second->setHighlightMode(entry.second->fixtureId() == fixtureId ? 3 : 0);
    }
}

void LumekPlanScene::setSimulation(bool on)
{
    m_simulation = on;
    for (auto &entry : m_fixtures.map()) {
        if (entry.second)
            entry.second->setHighlighted(showsFeedback(*entry.second));
    }
}

// Stores a copy of the set, so the caller's bitvector need not live on. Null gives an empty set,
// after which feedback depends on the simulation flag alone.
void LumekPlanScene::setSceneScope(const bitvector *fixtures)
{
    m_sceneScope = fixtures ? *fixtures : bitvector();
    for (auto &entry : m_fixtures.map()) {
        if (entry.second)
            entry.second->setHighlighted(showsFeedback(*entry.second));
    }
}

// Limits what can be picked while a scene is edited: Static leaves spaces and fixtures, Dynamic
// and TimelineScene leave nothing, None restores everything. Other kinds keep the current setting.
void LumekPlanScene::setEditedSceneKind(uint8_t kind)
{
    switch (kind) {
    case Scene::Static:
        setSelectableKinds(Spaces | Fixtures);
        break;
    case Scene::Dynamic:
    case Scene::TimelineScene:
        setSelectableKinds(0);
        break;
    case Scene::None:
        setSelectableKinds(AllKinds);
        break;
    default:
        break;
    }
}

bool LumekPlanScene::showsFeedback(const LumekPlanFixtureItem &item) const
{
    const Archive::ObjectId fixture = item.fixtureId();
    // The size is compared first because testBit must not be asked beyond the set; with a set of
    // 40 bits, fixture 40 counts as outside the scope.
    return m_simulation || (fixture < m_sceneScope.size() && m_sceneScope.testBit(uint32_t(fixture)));
}

void LumekPlanScene::setActiveSpace(Archive::ObjectId oldSpaceId, Archive::ObjectId newSpaceId)
{
    // The old space is switched off before the new one is switched on, so passing the same id
    // twice leaves it active. Ids without an item are skipped.
    if (LumekPlanSpaceItem *item = m_spaces.item(oldSpaceId))
        item->setActive(false);
    if (LumekPlanSpaceItem *item = m_spaces.item(newSpaceId))
        item->setActive(true);
}

void LumekPlanScene::refreshFeedback()
{
    for (auto &entry : m_fixtures.map()) {
        if (entry.second)
            entry.second->updateFeedback();
    }
}

// Reapplies what depends on palette and theme. applyLayout would not do it, since it compares
// stored colours and a stored 0 stays 0 when the palette changes; here 0 is resolved against the
// palette anew.
void LumekPlanScene::restyle()
{
    setCanvasBrush(palette().brush(QPalette::Base));
    LumekPlanFixtureItem::setAccentColour(positiveColour());
    setBackgroundColour(m_backgroundColour ? QColor::fromRgba(m_backgroundColour) : palette().color(QPalette::Base));
    setGridColour(m_gridColour ? QColor::fromRgba(m_gridColour) : palette().color(QPalette::Disabled, QPalette::Text));
    if (LumekPlanSpaceItem *root = m_spaces.item(0))
        root->setColour(0);
    // Their images come from the theme now in force.
    for (auto &entry : m_stations.map()) {
        if (entry.second)
            entry.second->update();
    }
}

// --- Views and grid

void LumekPlanScene::fitSpaceInView(Archive::ObjectId spaceId)
{
    if (LumekPlanSpaceItem *item = m_spaces.item(spaceId))
        fitInView(item);
}

void LumekPlanScene::fitInView(QGraphicsItem *item)
{
    // The bounding rectangle is in item coordinates and must be mapped, as a nested space is
    // positioned relative to its parent.
    const QRectF rect = item->mapRectToScene(item->boundingRect());
    for (QGraphicsView *view : views()) {
        FitInViewRequestEvent event(rect);
        // sendEvent delivers at once and takes no ownership, which suits an event on the stack;
        // postEvent would need one from the heap.
        QCoreApplication::sendEvent(view, &event);
    }
}

double LumekPlanScene::snapStep() const
{
    constexpr double baseStep = 1.0;
    // The qualified name is required: this class's snapToGrid(point) hides the base class's flag
    // of the same name. With the flag on and a spacing of 25 the step is 25, with it off the step
    // is 1.
    return PlanScene::snapToGrid() ? gridSpacing() * baseStep : baseStep;
}

QPointF LumekPlanScene::snapToGrid(const QPointF &point) const
{
    // Starts at (0, 0), so the point comes back unchanged when snapOffset leaves the offset alone.
    QPointF offset;
    snapOffset(point, offset, 0);
    return point + offset;
}

// --- Lookups

std::vector<AbstractLumekPlanItem *> LumekPlanScene::itemsInSpaces(const bitvector &spaces) const
{
    bitvector all(30);
    for (auto id = spaces.find_first(); id != bitvector::npos && id < 30; id = spaces.find_next(id)) {
        all.setBit(uint32_t(id), false);
        const bitvector below = UsageTracker::childSpaces(Archive::ObjectId(id), 1, m_services.dbId);
        for (auto child = below.find_first(); child != bitvector::npos && child < 30; child = below.find_next(child))
            all.setBit(uint32_t(child), false);
    }
    std::vector<AbstractLumekPlanItem *> result;
    // An item without a space carries 0xFFFFFFFF and fails the range test, so testBit is not asked
    // about it.
    auto inside = [&](const AbstractLumekPlanItem *item) {
        const Archive::ObjectId space = item->spaceId();
        return space < 30 && all.testBit(space);
    };
    for (const auto &entry : m_fixtures.map()) {
        if (entry.second && inside(entry.second))
            result.push_back(entry.second);
    }
    for (const auto &entry : m_scenes.map()) {
        if (entry.second && inside(entry.second))
            result.push_back(entry.second);
    }
    for (const auto &entry : m_stations.map()) {
        if (entry.second && inside(entry.second))
            result.push_back(entry.second);
    }
    return result;
}

// Returns the first match, so the caller must pass items topmost first. Ghosts are skipped, which
// lets a click reach the item beneath the one being painted. Null means nothing of the wanted
// kinds.
QGraphicsItem *LumekPlanScene::pickItem(const QList<QGraphicsItem *> &items, uint32_t kinds) const
{
    for (QGraphicsItem *item : items) {
        if (m_isGhost && m_isGhost(item))
            continue;
        const uint32_t kind = kindOfType(item->type());
        if (kind & kinds)
            return item;
    }
    return nullptr;
}

QGraphicsItem *LumekPlanScene::itemAt(const QGraphicsSceneMouseEvent *event, uint32_t kinds) const
{
    QTransform transform;
    // A scene event reports the viewport as its widget, and the viewport's parent is the view. Qt
    // needs the view's transform to hit items that ignore transformations; without a widget the
    // identity is used.
    if (auto *view = event->widget() ? qobject_cast<QGraphicsView *>(event->widget()->parentWidget()) : nullptr)
        transform = view->viewportTransform();
    return pickItem(items(event->scenePos(), Qt::IntersectsItemShape, Qt::DescendingOrder, transform), kinds);
}

QGraphicsItem *LumekPlanScene::itemAt(const QPointF &scenePoint, uint32_t kinds) const
{
    return pickItem(items(scenePoint, Qt::IntersectsItemShape, Qt::DescendingOrder, QTransform()), kinds);
}

void LumekPlanScene::forEachItemInRect(const QPointF &p1, const QPointF &p2,
                                       const std::function<void(QGraphicsItem *)> &function) const
{
    // Corners may come in any order: (50, 80) and (10, 20) give a rectangle at (10, 20) of 40 x
    // 60.
    const QRectF rect = QRectF(p1, p2).normalized();
    // Bounding rectangles are tested, not shapes, so an item can be reported though its outline
    // misses the area. Ghosts and foreign items are passed on too, lowest first; the callback has
    // to filter them and must not delete items still to come in the list.
    for (QGraphicsItem *item : items(rect, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder))
        function(item);
}

// Finds the space at a point through the transform cache and not through the items' shapes.
// Returns 0xFFFFFFFF when there is no cache or no space encloses the point.
Archive::ObjectId LumekPlanScene::spaceAt(const QPointF &scenePoint) const
{
    if (!m_services.transforms)
        return 0xFFFFFFFF;
    const bitvector spaces = enclosingSpacesOfPoints(*m_services.transforms, {scenePoint});
    std::vector<LumekPlanSpaceItem *> found = m_spaces.items(spaces);
    if (found.empty())
        return 0xFFFFFFFF;
    // A child's item is drawn over its parent's: the innermost space is the
    // topmost, also when it is older than a space drawn around it later.
    const auto depth = [](const QGraphicsItem *item) {
        int levels = 0;
        for (const QGraphicsItem *above = item->parentItem(); above; above = above->parentItem())
            ++levels;
        return levels;
    };
    // Sorted from lowest to topmost, so the answer is the last entry. The z value decides and
    // nesting depth breaks ties: with a room at depth 2 inside a floor at depth 1, both at z 0,
    // the room sorts last and is returned.
    std::stable_sort(found.begin(), found.end(), [&depth](const LumekPlanSpaceItem *a, const LumekPlanSpaceItem *b) {
        if (a->zValue() != b->zValue())
            return a->zValue() < b->zValue();
        return depth(a) < depth(b);
    });
    return found.back()->spaceId();
}
