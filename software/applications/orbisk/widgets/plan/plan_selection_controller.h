#pragma once

// Keeps the plan and the application's selection in step: clicks, Tab keys
// and the rubber band become selection calls, and every selection change
// becomes the items' selected state. A click on an object that is already
// selected waits for the release, so that a drag can move a multi-selection.

#include "orbisk/widgets/plan/rubber_band_selector.h"

#include "tarnix_core/selection/selection_manager.h"

#include <QPointF>

#include <functional>
#include <memory>

class LumekContextManager;
class LumekPlanFixtureItem;
class LumekPlanItemProvider;
class LumekSelectionManager;
class QGraphicsItem;
class QGraphicsSceneMouseEvent;
class SceneEditor;
class FixtureOrderEditor;

// The element id of a fixture item at a scene point, as its renderer finds
// it; 0xFFFFFFFF for none.
using FixtureElementAt = std::function<Archive::ObjectId(QGraphicsItem *item, const QPointF &scenePos)>;

struct PlanSelectionTools
{
    LumekSelectionManager *selection = nullptr;
    LumekContextManager *contexts = nullptr;
    SceneEditor *sceneEditor = nullptr;
    FixtureOrderEditor *fixtureOrderEditor = nullptr;
    // Whether the fixture order editor's state is active.
    std::function<bool()> fixtureOrderActive;
    FixtureElementAt elementAt;
    FixtureElementsInRect elementsIn;
};

class PlanSelectionController
{
public:
    enum SelectableKinds : uint32_t
    {
        Spaces = 1,
        Fixtures = 2,
        Scenes = 4,
        Stations = 8,
        EditHandles = 16,
        AllKinds = 31
    };

    PlanSelectionController(const PlanSelectionTools &tools, LumekPlanItemProvider *provider);

    QGraphicsItem *press(QGraphicsSceneMouseEvent *event);
    void commitPending();
    void dropPending() { m_pending = false; }
    bool hasPending() const { return m_pending; }
    bool selectSpaceAt(const QPointF &scenePoint);
    void selectNext();
    void selectPrevious();
    // The mirror of the manager's selection; the provider's items follow it.
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void objectRemoved(Archive::ArrayId arrayId, Archive::ObjectId objectId);

    RubberBandSelector *rubberBand() const { return m_rubberBand.get(); }
    uint32_t selectableKinds() const { return m_kinds; }
    void setSelectableKinds(uint32_t kinds) { m_kinds = kinds; }
    QGraphicsItem *pressedItem() const { return m_pressed; }

private:
    void defer(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectionManager::SelectionFlags flags);
    void pressObject(Archive::ArrayId arrayId, Archive::ObjectId objectId, bool toggle);
    void pressFixture(LumekPlanFixtureItem *item, const QPointF &scenePos, Qt::KeyboardModifiers modifiers);
    void pressSpace(Archive::ObjectId spaceId, bool toggle);
    void selectOne(Archive::ArrayId arrayId, Archive::ObjectId objectId, SelectionManager::SelectionFlags flags);
    void step(bool forward);
    // The scene editor's open scene when its kind is static, else none.
    Archive::ObjectId staticScene() const;
    bool sceneOpen() const;
    bool fixtureOrderActive() const { return m_tools.fixtureOrderActive && m_tools.fixtureOrderActive(); }

    PlanSelectionTools m_tools;
    LumekPlanItemProvider *m_provider;
    std::unique_ptr<RubberBandSelector> m_rubberBand;
    uint32_t m_kinds = AllKinds;
    QGraphicsItem *m_pressed = nullptr;
    Archive::ArrayId m_deferredArray = 0;
    Archive::ObjectId m_deferredObject = 0;
    SelectionManager::SelectionFlags m_deferredFlags = SelectionManager::Add;
    bool m_pending = false;
};
