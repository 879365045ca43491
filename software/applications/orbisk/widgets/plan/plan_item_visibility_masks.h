#pragma once

// Which plan items of each kind are shown: the user's choice stored in the
// project, with the kinds that an active tool works on forced visible.

#include "tarnix_core/archive/change_signals.h"
#include "tarnix_core/util/bitvector.h"

#include <QAbstractListModel>

#include <set>
#include <vector>

class LumekAppEngine;
class LumekStateMachine;
class QAbstractState;
class SceneEditor;

class PlanItemMask : public QObject
{
    Q_OBJECT
public:
    virtual bool isVisible(Archive::ObjectId objectId) const = 0;

signals:
    void maskChanged();
};

class AllPlanItemsVisibleMask : public PlanItemMask
{
public:
    bool isVisible(Archive::ObjectId) const override { return true; }
};

class NoPlanItemsVisibleMask : public PlanItemMask
{
public:
    bool isVisible(Archive::ObjectId) const override { return false; }
};

// Fixture instances whose fixture is in a space's scope.
class FixtureInScopeItemMask : public PlanItemMask
{
public:
    bool isVisible(Archive::ObjectId instanceId) const override;
    void setScope(Archive::ObjectId spaceId, int mode);

private:
    bitvector m_scope;
};

// The fixtures in the space of the scene being edited.
class SceneEditorFixtureItemMask : public FixtureInScopeItemMask
{
public:
    explicit SceneEditorFixtureItemMask(SceneEditor *editor);
    void onCurrentSceneChanged(Archive::ObjectId sceneId);
};

class PlanItemVisibilityMasks : public QAbstractListModel
{
    Q_OBJECT
public:
    PlanItemVisibilityMasks(LumekAppEngine *engine, QObject *parent = nullptr);
    // The engine's parts that the masks follow; either may be null.
    PlanItemVisibilityMasks(LumekStateMachine *machine, SceneEditor *sceneEditor, QObject *parent = nullptr);

    // The mask in force for the kind; null for an array without a row.
    PlanItemMask *mask(Archive::ArrayId arrayId) const;
    bool anyHidden() const;

    void onProjectOpened();
    void onProjectClosed();
    void onViewStateChanged(const Archive::ObjectChangeSignal &signal);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

signals:
    void itemMaskChanged(quint32 arrayId);

private:
    struct Row
    {
        Archive::ArrayId arrayId;
        std::vector<PlanItemMask *> stack;
    };

    void applyHidden(const std::set<quint32> &hidden);
    void force(QAbstractState *state, std::vector<Archive::ArrayId> arrays);
    void push(Archive::ArrayId arrayId, PlanItemMask *mask);
    void pop(Archive::ArrayId arrayId);
    Row *row(Archive::ArrayId arrayId);
    void emitCheckStates();

    std::vector<Row> m_rows;
    AllPlanItemsVisibleMask m_allVisible;
    NoPlanItemsVisibleMask m_noneVisible;
    SceneEditorFixtureItemMask m_sceneEditorMask;
};
