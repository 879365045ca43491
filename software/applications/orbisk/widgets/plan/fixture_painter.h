#pragma once

// The tool through which fixtures get onto the plan and move on it. One
// gesture at a time: a policy shows ghost fixtures that follow the mouse,
// says in the state text what a click or drop would do, and pushes one
// command when it happens.

#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "tarnix_core/tarnix_app/archive_command.h"

#include "lx_objects/fixture_model_key.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QMimeData>
#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Fixture;
class FixtureInstance;
class FixtureModel;
class FixturePainterPolicy;
class ItemUnderMouse;
class LumekAppEngine;
class LumekContextManager;
class LumekPlanScene;
class LumekSelectionManager;
class PlanFixture;
class QAbstractState;
class QDrag;
class QGraphicsItem;
class QStateMachine;
class SpaceTransformCache;
template <class T> struct ArrayChanges;

// The current fixture selection is meant; no bytes travel.
class FixtureSelectionMimeData : public QMimeData
{
    Q_OBJECT
public:
    bool hasFormat(const QString &format) const override;
};

// The current fixture-instance selection is meant.
class FixtureInstanceSelectionMimeData : public FixtureSelectionMimeData
{
    Q_OBJECT
public:
    bool hasFormat(const QString &format) const override;
};

// What the painter and its policies reach of the application; the engine
// fills it, tests fill it with their own parts.
struct FixturePainterServices
{
    LumekAppEngine *engine = nullptr;
    // Asked at use: the engine makes these after the painter.
    std::function<LumekPlanScene *()> scene;
    std::function<LumekSelectionManager *()> selection;
    std::function<SpaceTransformCache *()> transforms;
    std::function<QObject *()> feedback;
    std::function<ItemUnderMouse *()> itemUnderMouse;
    std::function<LumekContextManager *()> contexts;
    std::function<QStateMachine *()> stateMachine;
    // Runs the command's check and pushes it; true when it was kept.
    std::function<bool(std::unique_ptr<ArchiveCommand> command)> push;
    // The fixture of a patch record; empty when there is no such record.
    std::function<std::optional<Archive::ObjectId>(int record)> patchRecordFixture;
    // Blocking drags: the plain one answers the action, the timed one
    // whether it lasted long enough to count as a drag.
    std::function<Qt::DropAction(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction)> execDrag;
    std::function<bool(QMimeData *data, Qt::DropActions actions, QObject *source)> execTimedDrag;
};

class FixturePainterPolicy
{
public:
    struct Ghost
    {
        std::unique_ptr<PlanFixture> item;
        QPointF offset;
    };

    FixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText);
    virtual ~FixturePainterPolicy();

    virtual void updateMode() {}
    virtual int dropAction() = 0;
    virtual void place(const QPointF &position) = 0;
    virtual void deactivate();
    virtual const FixtureModelKey *modelKey() const { return nullptr; }
    virtual const std::vector<Archive::ObjectId> *fixtureIds() const { return nullptr; }
    virtual void createGhosts() = 0;
    virtual void activate();
    virtual void updateTexts() = 0;
    virtual qint32 lockedSpace() const { return -1; }
    virtual QPointF targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers) = 0;
    virtual bool acceptsTarget(Archive::ObjectId instanceId) { Q_UNUSED(instanceId); return false; }
    virtual bool isAffectedByRemovedModels(const ArrayChanges<FixtureModel> &changes) const;
    virtual bool isAffectedByRemovedInstances(const ArrayChanges<FixtureInstance> &changes) const;
    virtual bool isAffectedByRemovedFixtures(const ArrayChanges<Fixture> &changes) const;
    virtual void visibilityChanged(bool visible) { Q_UNUSED(visible); }

    void start();
    void moveTo(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers);
    void setGhostsVisible(bool visible);
    bool isGhost(const QGraphicsItem *item) const;

    QPointF lastPosition() const { return m_lastPosition; }
    qint32 hoveredInstance() const { return m_hoveredInstance; }
    qint32 hoveredSpace() const { return m_hoveredSpace; }
    const std::vector<Ghost> &ghosts() const { return m_ghosts; }

protected:
    Ghost &addGhost();
    void setModel(Ghost &ghost, FixtureModelKey key);
    void setGeometry(Ghost &ghost, const FixtureInstance &instance);
    std::optional<QPointF> snapToFixture(const QPointF &scenePoint);
    void setHoveredInstance(qint32 instanceId);
    void setHoveredSpace(qint32 spaceId);
    void refreshGhosts();
    bool reassignInstance(Archive::ObjectId instanceId, Archive::ObjectId fixtureId);

    bool push(std::unique_ptr<ArchiveCommand> command) const;
    void post(QEvent *event) const;
    LumekPlanScene *scene() const;
    SpaceTransformCache *transforms() const;
    LumekSelectionManager *selection() const;
    ItemUnderMouse *itemUnderMouse() const;
    QPointF snapped(const QPointF &point) const;
    bool inSceneRect(const QPointF &point) const;
    qint32 spaceAt(const QPointF &point) const;
    // Whether the space's plan item outline holds the scene point.
    bool spaceItemContains(qint32 spaceId, const QPointF &scenePoint) const;
    QString spaceName(qint32 spaceId) const;
    QString fixtureName(Archive::ObjectId fixtureId) const;
    void setTexts(const QString &title, const QString &tip);

    FixturePainterServices m_services;
    LumekStateText *m_stateText;
    QPointF m_lastPosition;
    std::vector<Ghost> m_ghosts;
    qint32 m_hoveredInstance = -1;
    qint32 m_hoveredSpace = -1;
};

class FixturePainter : public QObject
{
    Q_OBJECT
public:
    explicit FixturePainter(LumekAppEngine *engine);
    FixturePainter(const FixturePainterServices &services, QAbstractState *painterState);
    ~FixturePainter() override;

    // Leaving this state ends the gesture.
    void attachState(QAbstractState *painterState);

    void paintFromLibrary(FixtureModelKey key, bool dragging);
    void startLibraryDrag(FixtureModelKey key, QObject *source);
    void paintFixture(Archive::ObjectId fixtureId);
    void startFixtureDrag(Archive::ObjectId fixtureId, QObject *source);
    void startFixtureSelectionDrag(QObject *source);
    void startCanvasDrag(const QPointF &hotSpot, QObject *source);
    void startPatchRecordDrag(int record, int recordOffset, QObject *source);
    void cloneInstance(Archive::ObjectId instanceId);

    void moveTo(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers);
    int dropAction() const;
    void place();
    void setGhostsVisible(bool visible);
    std::optional<QPointF> position() const;
    bool isGhost(const QGraphicsItem *item) const;
    void cancel();

    const FixtureModelKey *paintedModelKey() const;
    const std::vector<Archive::ObjectId> *paintedFixtureIds() const;
    void retranslate();

    void onFixturesChanged(const ArrayChanges<Fixture> &changes);
    void onFixtureInstancesChanged(const ArrayChanges<FixtureInstance> &changes);
    void onFixtureModelsChanged(const ArrayChanges<FixtureModel> &changes);
    void applyChanges(const ArrayChanges<Fixture> &changes) { onFixturesChanged(changes); }
    void applyChanges(const ArrayChanges<FixtureInstance> &changes) { onFixtureInstancesChanged(changes); }
    void applyChanges(const ArrayChanges<FixtureModel> &changes) { onFixtureModelsChanged(changes); }

    LumekStateText *stateText() { return &m_stateText; }
    FixturePainterPolicy *policy() const { return m_policy.get(); }
    const FixturePainterServices &services() const { return m_services; }

signals:
    void policyChanged();

private:
    void begin(std::unique_ptr<FixturePainterPolicy> policy);
    void end();
    Qt::DropAction runDrag(QMimeData *data, QObject *source, Qt::DropActions actions, Qt::DropAction defaultAction);
    void enterPostedMode() const;

    FixturePainterServices m_services;
    std::unique_ptr<FixturePainterPolicy> m_policy;
    LumekStateText m_stateText;
};
