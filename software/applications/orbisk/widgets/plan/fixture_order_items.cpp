/*
 * Draws an order editor's numbering on a graphics scene and keeps it current. show makes the
 * markers from the editor's instances, then draws the chain and connects rebuild to orderChanged;
 * hide undoes all of it. rebuild walks the editor's number sequence, looks up the plan items
 * behind each number and reuses the graphics items of the last chain where it can. Both item lists
 * point to objects that are also on the scene, so an item has to leave both together.
 */
#include "orbisk/widgets/plan/fixture_order_items.h"

#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/fixture_order_line_items.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include "lx_engine/appengine/usage_tracker.h"

#include <QGraphicsScene>

FixtureOrderItems::FixtureOrderItems(QGraphicsScene *scene, LumekPlanItemProvider *provider)
    : m_scene(scene), m_provider(provider)
{
}

FixtureOrderItems::~FixtureOrderItems()
{
    // The scene deletes what is still on it; the list must not outlive that.
    m_items.clear();
    m_markers.clear();
}

std::vector<QGraphicsItem *> FixtureOrderItems::items() const
{
    std::vector<QGraphicsItem *> all = m_markers;
    all.insert(all.end(), m_items.begin(), m_items.end());
    return all;
}

void FixtureOrderItems::show(FixtureOrderEditor *editor)
{
    // Clears the overlay of an earlier editor first, so there is never more than one connection.
    // The markers come from the editor's instances at this moment, so the editor's session should
    // already be open.
    hide();
    m_editor = editor;
    if (!editor)
        return;
    m_following = connect(editor, &FixtureOrderEditor::orderChanged, this, &FixtureOrderItems::rebuild);
    makeMarkers();
    rebuild();
}

void FixtureOrderItems::hide()
{
    // Disconnecting a connection that was never made does nothing, so hide may be called at any
    // time.
    disconnect(m_following);
    m_editor = nullptr;
    removeItems(m_markers);
    removeItems(m_items);
}

void FixtureOrderItems::removeItems(std::vector<QGraphicsItem *> &items)
{
    for (QGraphicsItem *item : items) {
        // removeItem hands ownership back from the scene, after which the delete is this class's
        // job.
        if (m_scene)
            m_scene->removeItem(item);
        delete item;
    }
    items.clear();
}

void FixtureOrderItems::add(QGraphicsItem *item, std::vector<QGraphicsItem *> &into)
{
    // Needs a scene; makeMarkers and rebuild check for one before they get here.
    m_scene->addItem(item);
    into.push_back(item);
}

void FixtureOrderItems::makeMarkers()
{
    if (!m_editor || !m_scene || !m_provider)
        return;
    for (const LumekPlanFixtureItem *item : m_provider->fixtureItems(m_editor->instances())) {
        auto *marker = new FixtureOrderNodeItem;
        marker->setKind(FixtureOrderNodeItem::InstanceMarker);
        marker->setPos(item->scenePos());
        add(marker, m_markers);
    }
}

void FixtureOrderItems::rebuild()
{
    // The pieces of the last chain are moved into place rather than taken
    // off the scene and made again: a long chain's redraw otherwise goes
    // mostly to the scene's bookkeeping of removed and new items.
    std::vector<QGraphicsItem *> previousItems;
    // Leaves m_items empty to collect the new chain, while the old pieces are sorted by type as
    // spares.
    previousItems.swap(m_items);
    std::vector<FixtureOrderLineItem *> spareLines;
    std::vector<FixtureOrderNodeItem *> spareNodes;
    for (QGraphicsItem *item : previousItems) {
        if (auto *line = dynamic_cast<FixtureOrderLineItem *>(item))
            spareLines.push_back(line);
        else if (auto *node = dynamic_cast<FixtureOrderNodeItem *>(item))
            spareNodes.push_back(node);
        else
            m_items.push_back(item);
    }
    removeItems(m_items);
    size_t nextLine = 0, nextNode = 0;
    const auto lineOf = [&](int kind, const QLineF &at) {
        FixtureOrderLineItem *line = nullptr;
        if (nextLine < spareLines.size()) {
            // A spare is still on the scene, so it only goes back into the list.
            line = spareLines[nextLine++];
            m_items.push_back(line);
        } else {
            line = new FixtureOrderLineItem;
            add(line, m_items);
        }
        // Set on reused lines too, since a former link may now serve as an instance line.
        line->setKind(kind);
        line->setLine(at);
    };
    const auto nodeAt = [&](const QPointF &at) {
        FixtureOrderNodeItem *node = nullptr;
        if (nextNode < spareNodes.size()) {
            node = spareNodes[nextNode++];
            m_items.push_back(node);
        } else {
            node = new FixtureOrderNodeItem;
            add(node, m_items);
        }
        node->setKind(FixtureOrderNodeItem::OrderNode);
        node->setPos(at);
    };
    const auto dropSpares = [&] {
        // Removes the spares not taken. When nothing can be drawn none were taken, so the whole
        // old chain goes.
        std::vector<QGraphicsItem *> spare(spareLines.begin() + std::ptrdiff_t(nextLine), spareLines.end());
        spare.insert(spare.end(), spareNodes.begin() + std::ptrdiff_t(nextNode), spareNodes.end());
        removeItems(spare);
    };
    if (!m_editor || !m_scene || !m_provider) {
        dropSpares();
        return;
    }
    QPointF previous;
    bool havePrevious = false;
    bool gap = false;
    bitvector instances(FixtureOrderEditor::InstanceBits);
    for (const int order : m_editor->orderSequence()) {
        // The mark only sets a flag for the next link drawn. Before the first number there is no
        // link, and that number's node clears the flag.
        if (order == -1) {
            gap = true;
            continue;
        }
        instances.reset();
        UsageTracker::collectFixtureInstancesOfAll(m_editor->fixturesWithOrder(order), instances);
        // An instance without a plan item has no place in its step.
        const std::vector<LumekPlanFixtureItem *> found = m_provider->fixtureItems(instances);
        // Keeps the division below from zero. The gap flag survives the skip: for 1, -1, 4, 5 with
        // nothing to draw for 4, the link from 1 to 5 is dotted.
        if (found.empty())
            continue;
        QPointF centre;
        for (const LumekPlanFixtureItem *item : found)
            centre += item->scenePos();
        // The mean position of all instances sharing the number: (0,0), (10,0) and (20,30) give
        // (10,10).
        centre /= double(found.size());
        for (const LumekPlanFixtureItem *item : found)
            lineOf(FixtureOrderLineItem::InstanceLine, QLineF(item->scenePos(), centre));
        nodeAt(centre);
        if (havePrevious)
            lineOf(gap ? FixtureOrderLineItem::GapLink : FixtureOrderLineItem::Link, QLineF(previous, centre));
        previous = centre;
        havePrevious = true;
        gap = false;
    }
    dropSpares();
}
