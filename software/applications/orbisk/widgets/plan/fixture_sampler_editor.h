#pragma once

// Moves and resizes a space's fixture sampler on the plan. While one of the
// two editing states runs, each step is written to the project at once on a
// local undo stack and the archive records every edit; Commit packs them
// into one project step, Cancel reverts them.

#include "orbisk/widgets/plan/fixture_sampler_renderer.h"
#include "orbisk/widgets/plan/states/lumek_state_text.h"

#include "tarnix_core/archive/edit_undo_data.h"
#include "tarnix_core/archive/object_base.h"

#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QUndoStack>

#include <functional>
#include <memory>

class CommittableState;
class IdChangeSet;
class LumekSelectionManager;
class LumekUndoManager;
class QAbstractState;
class QAction;
class QStateMachine;
class SceneEditor;
class Space;
class SpaceTransformCache;
template <class T> struct ArrayChanges;

struct FixtureSamplerEditorServices
{
    std::function<LumekUndoManager *()> undo;
    std::function<LumekSelectionManager *()> selection;
    QStateMachine *machine = nullptr;
    CommittableState *spaceState = nullptr; // "EditSpaceFixtureSampler"
    CommittableState *sceneState = nullptr; // "EditSceneFixtureSampler"
    QAbstractState *selectState = nullptr;
    SceneEditor *sceneEditor = nullptr;
    SpaceTransformCache *transforms = nullptr;
    // The fixture sampler property model's sampler (-1 for none).
    std::function<void(qint32 sampler)> showSampler;
    // A cancel whose revert failed; the edits stay as one undoable step.
    std::function<void(const QString &text)> reportFailure;
};

class FixtureSamplerEditor : public QObject
{
    Q_OBJECT
public:
    explicit FixtureSamplerEditor(const FixtureSamplerEditorServices &services);
    ~FixtureSamplerEditor() override;

    void setSpace(qint32 spaceId);
    void followSelection();
    void refresh();
    void refreshCells();
    void moveTo(const QPointF &position);
    void setRect(const QPointF &centre, const QSizeF &size);
    void retranslate();
    void updateIcons();

    // The engine's change routing.
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void applyChanges(const ArrayChanges<FixtureSampler> &changes);
    void applyChanges(const ArrayChanges<Space> &changes);
    void onCurrentSceneChanged();

    qint32 space() const { return m_space; }
    qint32 fixtureSampler() const { return m_sampler; }
    LumekStateText *stateText() { return &m_stateText; }
    QUndoStack *undoStack() { return m_undoStack; }
    QAction *editAction() const { return m_edit.get(); }
    QAction *commitAction() const { return m_commit.get(); }
    QAction *cancelAction() const { return m_cancel.get(); }
    FixtureSamplerRenderer *renderer() const { return m_renderer.get(); }

private:
    void enter();
    void leave();
    Archive::EditUndoData takeRecording();
    void commitEdits();
    void cancelEdits();
    void commit();
    void cancel();
    void setTitle();
    void connectState(CommittableState *state);
    LumekSelectionManager *selection() const;
    LumekUndoManager *undo() const;

    FixtureSamplerEditorServices m_services;
    LumekStateText m_stateText;
    QUndoStack *m_undoStack;
    std::function<void()> m_exitAction;
    std::function<void()> m_reselectAction;
    std::unique_ptr<QAction> m_edit;
    std::unique_ptr<QAction> m_commit;
    std::unique_ptr<QAction> m_cancel;
    qint32 m_space = -1;
    qint32 m_sampler = -1;
    std::unique_ptr<FixtureSamplerRenderer> m_renderer;
    bool m_recording = false;
};
