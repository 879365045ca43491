/*
 * Supplies interchangeable strategies for one painter: each class answers the same virtual calls
 * for a different drag source, saying whether a drop counts, where the target point lies and what
 * placing does. Three of them, canvas, library and patch, also keep a mode that starts at None and
 * override updateMode() and visibilityChanged(); the clone and browser ones have no mode. Each
 * class overrides one removal test, matching the kind of object its gesture depends on: instances,
 * fixtures or models.
 */
#pragma once

// The five gestures of the fixture painter: a model from the library, one
// fixture from the list or the patch, several fixtures for the patch, the
// selected instances dragged on the plan, and clones of one instance.

#include "orbisk/widgets/plan/fixture_painter.h"

class CloneFixturePainterPolicy : public FixturePainterPolicy
{
public:
    CloneFixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText,
                              Archive::ObjectId instanceId);

    // Without a mode of its own, this policy judges a drop by the hovered space alone: -1 means no
    // space is under the pointer and gives 0, while any other id, space 0 included, gives 1.
    int dropAction() override { return m_hoveredSpace != -1 ? 1 : 0; }
    void place(const QPointF &position) override;
    void createGhosts() override;
    void updateTexts() override;
    qint32 lockedSpace() const override { return m_space; }
    QPointF targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers) override;
    bool isAffectedByRemovedInstances(const ArrayChanges<FixtureInstance> &changes) const override;

private:
    bool cloneAt(qint32 spaceId, const QPointF &point, Archive::ObjectId instanceId);
    qint32 followSource();

    Archive::ObjectId m_instance;
    Archive::ObjectId m_fixture = Archive::INVALID_OBJECT;
    qint32 m_space = -1;
};

// The plan does no placing for this source: place() and createGhosts() are empty, yet the drop
// action stays 1 and the ids are still handed out through fixtureIds(). The pointer position
// passes through unchanged, whatever modifiers are held.
class FromBrowserFixturePainterPolicy : public FixturePainterPolicy
{
public:
    FromBrowserFixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText);

    int dropAction() override { return 1; }
    void place(const QPointF &) override {}
    // Points into the policy itself, so a caller must not keep the pointer after the policy is
    // destroyed.
    const std::vector<Archive::ObjectId> *fixtureIds() const override { return &m_fixtures; }
    void createGhosts() override {}
    void updateTexts() override;
    QPointF targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers) override { return scenePoint; }
    bool isAffectedByRemovedFixtures(const ArrayChanges<Fixture> &changes) const override;

private:
    std::vector<Archive::ObjectId> m_fixtures;
};

class FromCanvasFixturePainterPolicy : public FixturePainterPolicy
{
public:
    // The numbers have meaning only within this class: 2 is Copy here, ChangeType in the library
    // policy and Replace in the patch policy. As mode() returns a plain int, a caller must compare
    // it with the enum of the policy it asked.
    enum Mode
    {
        None = 0,
        Replace = 1,
        Copy = 2,
        Reparent = 3,
        Move = 4,
    };
    FromCanvasFixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText,
                                   const QPointF &hotSpot);

    void updateMode() override;
    int dropAction() override;
    void place(const QPointF &position) override;
    void deactivate() override;
    const std::vector<Archive::ObjectId> *fixtureIds() const override { return &m_fixtures; }
    void createGhosts() override;
    void activate() override;
    void updateTexts() override;
    qint32 lockedSpace() const override;
    QPointF targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers) override;
    bool acceptsTarget(Archive::ObjectId instanceId) override;
    bool isAffectedByRemovedInstances(const ArrayChanges<FixtureInstance> &changes) const override;
    void visibilityChanged(bool visible) override;

    int mode() const { return m_mode; }
    qint32 commonSpace() const { return m_commonSpace; }
    bool wholeFixtures() const { return m_wholeFixtures; }

private:
    void updateSourceItems();
    Archive::ObjectId firstInstance() const;

    QPointF m_hotSpot;
    bitvector m_instances;
    std::vector<Archive::ObjectId> m_fixtures;
    // -1 stands for no space, since 0 can be a real id; the default holds until a common space is
    // set.
    qint32 m_commonSpace = -1;
    bool m_wholeFixtures = true;
    bool m_copy = false;
    int m_mode = None;
};

class FromLibraryFixturePainterPolicy : public FixturePainterPolicy
{
public:
    enum Mode
    {
        None = 0,
        Create = 1,
        ChangeType = 2,
        ReplaceWithNew = 3,
    };
    FromLibraryFixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText,
                                    FixtureModelKey key, bool dragging);

    void updateMode() override;
    int dropAction() override { return m_mode == None ? 0 : 1; }
    void place(const QPointF &position) override;
    const FixtureModelKey *modelKey() const override { return &m_key; }
    void createGhosts() override;
    void activate() override;
    void updateTexts() override;
    QPointF targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers) override;
    // No instance is turned down as a target here, so a refusal can come only from the mode: while
    // it is None, dropAction() gives 0.
    bool acceptsTarget(Archive::ObjectId) override { return true; }
    bool isAffectedByRemovedModels(const ArrayChanges<FixtureModel> &changes) const override;
    void visibilityChanged(bool visible) override;

    int mode() const { return m_mode; }

private:
    QString modelName() const;

    FixtureModelKey m_key;
    bool m_dragging;
    int m_mode = None;
};

class FromPatchFixturePainterPolicy : public FixturePainterPolicy
{
public:
    enum Mode
    {
        None = 0,
        SetAddress = 1,
        Replace = 2,
        Add = 3,
    };
    FromPatchFixturePainterPolicy(const FixturePainterServices &services, LumekStateText *stateText,
                                  Archive::ObjectId fixtureId);

    void updateMode() override;
    int dropAction() override { return m_mode == None ? 0 : 1; }
    void place(const QPointF &position) override;
    const std::vector<Archive::ObjectId> *fixtureIds() const override { return &m_fixtures; }
    void createGhosts() override;
    void updateTexts() override;
    qint32 lockedSpace() const override { return m_lockedSpace; }
    QPointF targetPosition(const QPointF &scenePoint, Qt::KeyboardModifiers modifiers) override;
    bool acceptsTarget(Archive::ObjectId instanceId) override;
    bool isAffectedByRemovedFixtures(const ArrayChanges<Fixture> &changes) const override;
    void visibilityChanged(bool visible) override;

    int mode() const { return m_mode; }

private:
    // Relies on m_fixtures holding at least one id, because front() on an empty vector is
    // undefined. The list form exists so that fixtureIds() can return one fixture the same way as
    // several.
    Archive::ObjectId fixture() const { return m_fixtures.front(); }

    std::vector<Archive::ObjectId> m_fixtures;
    qint32 m_lockedSpace = -1;
    int m_mode = None;
};
