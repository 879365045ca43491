#pragma once

// Edits one scene at a time: while a scene is open its own undo stack is
// the active one and every archive edit of this thread is recorded, so the
// whole edit is committed as one undo step or discarded by reverting it.

#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "lx_objects/programming/look.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>
#include <QUndoStack>

#include <functional>
#include <memory>

class DirectColourEditor;
class IcmyEditor;
class LumekAppEngine;
class LumekTimelineElEditor;
class LumekTimelineRowModel;
class QAction;
class RebuildProgressAction;
class TimescaleModel;


class SceneEditor : public QObject
{
    Q_OBJECT
public:
    static constexpr int FixtureBits = 2000;
    static constexpr int ElementBits = 2000;

    // Without an engine (plan tests) scenes still open and fill the space
    // sets, but no stack is pushed, no mode changes and nothing is selected.
    explicit SceneEditor(LumekAppEngine *engine = nullptr);
    ~SceneEditor() override;

    void editScene(Archive::ObjectId sceneId);
    // The guard of leaving the editor's state by another way than commit or
    // cancel; true lets it proceed.
    bool confirmClose();
    void applyMediaClip(Archive::ObjectId mediaClipId);
    void onTimelinesChanged();
    void onScenesChanged();
    void onBuildQueueEvent(bool busy);
    void retranslate();
    void updateIcons();
    // After commit or cancel: releases the scene, leaves the editor's state
    // and selects the scene that was edited.
    void finishEditing();

    // INVALID while none is open.
    Archive::ObjectId currentScene() const { return m_currentScene; }
    // Scene::None while none is open.
    quint8 currentSceneType() const;
    Archive::ObjectId currentSpace() const;
    Archive::ObjectId staticSceneId() const { return m_staticScene; }
    // The fixtures in scope of the open scene.
    const bitvector &spaceFixtureSet() const { return m_spaceFixtures; }
    // The elements that a static scene may change.
    const bitvector &spaceElementSet() const { return m_spaceElements; }

    QUndoStack *undoStack() { return &m_undoStack; }
    LumekStateText *stateText() { return &m_stateText; }
    LumekTimelineRowModel *rowModel() const { return m_rowModel.get(); }
    LumekTimelineElEditor *timelineElementEditor() const { return m_elementEditor.get(); }
    TimescaleModel *timescale() const { return m_timescale.get(); }
    IcmyEditor *icmyEditor() const { return m_icmyEditor.get(); }
    DirectColourEditor *directColourEditor() const { return m_directColourEditor.get(); }
    RebuildProgressAction *rebuildProgressAction() const { return m_rebuildProgress; }
    QAction *commitAction() const;
    QAction *cancelAction() const;
    // After an undo or redo of a look step: the next step's before-state is
    // what the editor now holds, not what the last edit left.
    void lookExchanged();

    // Runs inside the static scene write and the revert of a discard, where
    // a test may throw the archive error that a failing write gives.
    std::function<void(const char *step)> faultInjector;

signals:
    void currentSceneChanged(Archive::ObjectId sceneId);
    void staticSceneModified();

private:
    void loadScene();
    void updateTitle();
    void updateTimescale();
    // False when the commit failed and the scene stays open.
    bool endEditing(bool commit);
    bool commitEdits();
    void discardEdits();
    bool writeStaticScene();
    void pushEditUndoCommand(Archive::EditUndoData data);
    Archive::ObjectId releaseScene();
    void selectScene(Archive::ObjectId sceneId);
    void onLookModified(int sequenceNum);
    void onCommitted();
    void onCancelled();
    void onStateExited();
    void onEditorRebuildRequest();
    void postToMachine(QEvent *event);
    void reportFailure(const QString &title, const QString &text);
    void queueStaticSceneRebuild(Archive::ObjectId staticSceneId);
    void queueTimelineRebuild(Archive::ObjectId timelineId);

    LumekAppEngine *m_engine;
    QUndoStack m_undoStack;
    LumekStateText m_stateText;
    Archive::ObjectId m_currentScene = Archive::INVALID_OBJECT;
    Archive::ObjectPtr<Scene> m_scene;
    bitvector m_spaceFixtures;
    bitvector m_spaceElements;
    std::unique_ptr<IcmyEditor> m_icmyEditor;
    std::unique_ptr<DirectColourEditor> m_directColourEditor;
    Archive::ObjectId m_staticScene = Archive::INVALID_OBJECT;
    Look m_lookSnapshot;
    std::unique_ptr<LumekTimelineRowModel> m_rowModel;
    std::unique_ptr<LumekTimelineElEditor> m_elementEditor;
    std::unique_ptr<TimescaleModel> m_timescale;
    RebuildProgressAction *m_rebuildProgress;
    QMetaObject::Connection m_lookConnection;
    bool m_recording = false;
    // Between loading a scene and ending its edit; the scene stays current
    // until it is released.
    bool m_editing = false;
};
