#pragma once

// The undoable edits of scenes: creating one from the plan, copying one,
// deleting a set, moving scenes, changing their fade time and toggling a
// tag on them. Create, copy and delete record their first run and replay
// it; the others swap values with the project on every run.

#include "orbisk/commands/lumek_undo_command.h"
#include "orbisk/commands/tracked_renumber_command.h"

#include "lx_objects/scene.h"
#include "lx_objects/space_location.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/util/bitvector.h"

#include <QCoreApplication>
#include <QPointF>

#include <chrono>
#include <functional>
#include <map>
#include <optional>

class AbstractCreateSceneCommand : public LumekUndoCommand
{
public:
    AbstractCreateSceneCommand(const QString &text, quint8 kind, const SpaceLocation &location,
                               LumekAppEngine *engine);
    ~AbstractCreateSceneCommand() override;

    // Capacity of scenes and of what the kind owns, then the source.
    bool canExecute() override;
    // -1 until the first run.
    qint32 sceneId() const { return m_sceneId; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

    virtual bool checkSource();
    virtual void sceneCreated(quint32 sceneId);
    virtual qint32 buildScene(quint8 kind, const SpaceLocation &location, PendingBuilds &pending) = 0;

private:
    void run();

    qint32 m_sceneId = -1;
    quint8 m_kind;
    SpaceLocation m_location;
    PendingBuilds m_pending;
    Archive::EditUndoData m_undo;
};

class CreateSceneCommand : public AbstractCreateSceneCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Opens the new scene in the scene editor; the editor installs it.
    using SceneEditorHook = std::function<void(LumekAppEngine *engine, quint32 sceneId)>;

    CreateSceneCommand(quint8 kind, const SpaceLocation &location, bool openInEditor, LumekAppEngine *engine);
    ~CreateSceneCommand() override;

    static void setSceneEditorHook(SceneEditorHook hook);
    // The preference at construction, in milliseconds.
    qint32 fadeTime() const { return m_fadeTime; }

protected:
    void sceneCreated(quint32 sceneId) override;
    qint32 buildScene(quint8 kind, const SpaceLocation &location, PendingBuilds &pending) override;

private:
    qint32 m_fadeTime;
    bool m_openInEditor;
};

class CopySceneCommand : public AbstractCreateSceneCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    CopySceneCommand(quint32 sourceSceneId, const SpaceLocation &location, LumekAppEngine *engine);
    ~CopySceneCommand() override;

protected:
    bool checkSource() override;
    qint32 buildScene(quint8 kind, const SpaceLocation &location, PendingBuilds &pending) override;

private:
    quint32 m_source;
};

class DeleteSceneCommand : public LumekUndoCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Off scenes and ids without a scene are left out: every space keeps
    // its Off scene.
    DeleteSceneCommand(const bitvector &scenes, LumekAppEngine *engine);
    ~DeleteSceneCommand() override;

    bool canExecute() override;
    const bitvector &scenes() const { return m_scenes; }

protected:
    void beforeEdit() override;
    void doRedo() override;
    void doUndo() override;

private:
    void run();

    bitvector m_scenes;
    PendingBuilds m_pending;
    Archive::EditUndoData m_undo;
};

class SetScenePositionCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    // Scenes keep the coordinates not given.
    SetScenePositionCommand(const bitvector &scenes, std::optional<qreal> x, std::optional<qreal> y);
    // Each scene to its location's point, in the scene's own space; one undo
    // step of its own (a drag on the plan).
    explicit SetScenePositionCommand(const std::map<quint32, SpaceLocation> &locations);
    ~SetScenePositionCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    SetScenePositionCommand();
    // The scene moves as far as its space allows, nothing when it cannot
    // move at all: to a wanted place exactly, by a step in whole units.
    void addMove(quint32 sceneId, const std::function<QPointF(const QPointF &current)> &wanted);
    void addStep(quint32 sceneId, const QPointF &offset);
    void doRedo() override;
    void doUndo() override;

private:
    void keep(quint32 sceneId, const QPointF &current, const QPointF &target);
    void swap();

    std::map<quint32, QPointF> m_positions;
    bool m_merges = true;
};

class OffsetScenePositionCommand : public SetScenePositionCommand
{
public:
    OffsetScenePositionCommand(const bitvector &scenes, const QPointF &offset);
    ~OffsetScenePositionCommand() override;
};

class SetSceneFadeTimeCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    SetSceneFadeTimeCommand(const bitvector &scenes, std::chrono::milliseconds fadeTime);
    ~SetSceneFadeTimeCommand() override;

    int id() const override;
    bool mergeWithNewer(const QUndoCommand *other) override;
    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;
    void afterEdit() override;

private:
    void swap();

    // Static scene to hundredths, timeline to milliseconds.
    std::map<quint32, qint32> m_staticScenes;
    std::map<quint32, qint64> m_timelines;
    LumekUndoCommand::PendingBuilds m_pending;
};

// A scene's user number; refused when another scene holds it.
class SetSceneNumberCommand : public TrackedRenumberCommand<Scene, &Scene::id>
{
public:
    SetSceneNumberCommand(Archive::ObjectId scene, quint32 number, const QString &text)
        : TrackedRenumberCommand(text, scene, number, true)
    {
    }

    bool canExecute() override;
};

class ToggleSceneTagCommand : public ArchiveCommand
{
    Q_DECLARE_TR_FUNCTIONS(QObject)

public:
    ToggleSceneTagCommand(const bitvector &scenes, qint32 tagId);
    ~ToggleSceneTagCommand() override;

    bool canExecute() override;

protected:
    void doRedo() override;
    void doUndo() override;

private:
    void toggle();

    bitvector m_scenes;
    qint32 m_tag;
    // Each scene's tag set size before the first run: an undo that clears
    // a bit past it gives the set its size back.
    std::map<quint32, quint32> m_tagSetSizes;
};
