/*
 * Runs the editing session of one scene at a time: editScene ends the previous session, loads the
 * scene and activates the editor state, whose committed, cancelled and exited signals end the
 * session again. Meanwhile the archive records this thread's edits, and m_undoStack sits on the
 * undo manager for the single steps. Commit turns the recording into one undo command; discard
 * applies it to revert the edits. A static scene's look lives in Editor and reaches the archive at
 * commit. endEditing must run before releaseScene, because it still reads the scene's type and
 * content id.
 */
#include "orbisk/widgets/scene_editor/scene_editor.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/property_models/scene_transition_property_model.h"
#include "orbisk/property_models/timescale_model.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/modify_editor_look_command.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lx_gui/operations/scene_cleanup.h"
#include "lx_gui/widgets/preset_element_editor.h"
#include "lx_gui/widgets/rebuild_progress_action.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/editor/colour_editors.h"
#include "lx_engine/editor/editor.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/media_clip.h"
#include "lx_objects/programming/programming_state.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/tarnix_app/edit_undo_command.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {

constexpr SelectionManager::SelectionFlags ClearAndAdd = SelectionManager::Replace;

// Null when the engine, the state machine or a state of the right type is absent, so callers have
// one pointer to test.
CommittableState *sceneEditorState(LumekAppEngine *engine)
{
    LumekStateMachine *machine = engine ? engine->stateMachine() : nullptr;
    return machine ? dynamic_cast<CommittableState *>(machine->sceneEditor()) : nullptr;
}

QString sceneEditorText(const char *text)
{
    return QCoreApplication::translate("SceneEditor", text);
}

} // namespace

SceneEditor::SceneEditor(LumekAppEngine *engine)
    : m_engine(engine), m_spaceFixtures(FixtureBits), m_spaceElements(ElementBits),
      m_rowModel(std::make_unique<LumekTimelineRowModel>(engine)),
      m_elementEditor(std::make_unique<LumekTimelineElEditor>(engine, m_rowModel.get())),
      m_timescale(std::make_unique<TimescaleModel>()), m_rebuildProgress(new RebuildProgressAction(this))
{
    // Queued connections and signal spies name the signal's argument type.
    qRegisterMetaType<Archive::ObjectId>("Archive::ObjectId");
    // Without an engine the Editor singleton is not used and both colour editors stay null, which
    // onEditorRebuildRequest allows for.
    Editor *editor = engine ? Editor::instance() : nullptr;
    if (editor) {
        m_icmyEditor = std::make_unique<IcmyEditor>(editor);
        m_directColourEditor = std::make_unique<DirectColourEditor>(editor);
    }
    if (CommittableState *state = sceneEditorState(engine)) {
        connect(state, &CommittableState::committed, this, &SceneEditor::onCommitted);
        connect(state, &CommittableState::cancelled, this, &SceneEditor::onCancelled);
        connect(state, &QAbstractState::exited, this, &SceneEditor::onStateExited);
    }
    if (editor)
        connect(editor, &Editor::rebuildEditorRequest, this, &SceneEditor::onEditorRebuildRequest);
    updateTitle();
    m_elementEditor->retranslate();
    m_elementEditor->updateIcons();
}

SceneEditor::~SceneEditor()
{
    // The engine goes down: the open edit is neither committed nor reverted,
    // but this thread must not go on recording.
    if (m_recording) {
        // An exception leaving a destructor would terminate the program, so a failure to stop is
        // swallowed here.
        try {
            Archive::stopRecordingEdits(0);
        } catch (const Archive::archive_exception &) {
        }
    }
}

// Scene::None covers both no open scene and a scene object that could not be read. The other
// methods branch on this value, so it must stay valid until endEditing has finished.
quint8 SceneEditor::currentSceneType() const
{
    return m_currentScene != Archive::INVALID_OBJECT && m_scene ? m_scene->type : quint8(Scene::None);
}

Archive::ObjectId SceneEditor::currentSpace() const
{
    return m_currentScene != Archive::INVALID_OBJECT && m_scene ? m_scene->location.spaceId
                                                                : Archive::INVALID_OBJECT;
}

QAction *SceneEditor::commitAction() const
{
    CommittableState *state = sceneEditorState(m_engine);
    return state ? state->commitAction() : nullptr;
}

QAction *SceneEditor::cancelAction() const
{
    CommittableState *state = sceneEditorState(m_engine);
    return state ? state->cancelAction() : nullptr;
}

// Takes ownership of the event: postEvent passes it on to the state machine, and without a machine
// it is deleted here.
void SceneEditor::postToMachine(QEvent *event)
{
    LumekStateMachine *machine = m_engine ? m_engine->stateMachine() : nullptr;
    if (!machine) {
        delete event;
        return;
    }
    machine->postEvent(event);
    flushQueuedCalls(machine);
}

// Does nothing for the scene already open, an invalid id, a scene that cannot be read or one of
// type Off. These checks come before the running session is touched, so a refused request leaves
// it as it was.
void SceneEditor::editScene(Archive::ObjectId sceneId)
{
    if (sceneId == m_currentScene || sceneId == Archive::INVALID_OBJECT)
        return;
    const auto scene = Archive::getObject<Scene>(sceneId, 0);
    if (!scene || scene->type == Scene::Off)
        return;
    // Switching scenes asks no question: with at least one step in effect the old session is
    // committed, while an index of 0, nothing done or all of it undone, discards it. If the commit
    // fails, the old scene stays open and the new one is not loaded.
    if (m_currentScene != Archive::INVALID_OBJECT && !endEditing(m_undoStack.index() > 0))
        return;
    // loadScene and updateTitle read the scene from this member, so it is set first.
    m_currentScene = sceneId;
    loadScene();
    updateTitle();
    postToMachine(new ActivateSceneEditorEvent);
    emit currentSceneChanged(sceneId);
    LumekSelectionManager *selection = m_engine ? m_engine->selectionManager() : nullptr;
    if (!selection)
        return;
    SelectionManager::Lock lock(*selection);
    selection->clearSelection(Scene::ARRAY_ID);
    if (currentSceneType() == Scene::Static) {
        selection->selectFixtures(m_spaceFixtures, ClearAndAdd);
    } else {
        for (Archive::ArrayId array : {2u, 3u, 4u})
            selection->clearSelection(array);
    }
}

// Sets up the session for m_currentScene; endEditing is its counterpart and takes down what is set
// here. Static scenes load into Editor, the other types into the row model.
void SceneEditor::loadScene()
{
    m_scene = Archive::getObject<Scene>(m_currentScene, 0);
    if (LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr)
        undo->pushStack(&m_undoStack);
    const Archive::ObjectId space = currentSpace();
    m_spaceFixtures = space == Archive::INVALID_OBJECT ? bitvector(FixtureBits)
                                                       : UsageTracker::fixturesInSpace(space, 1, 0);
    m_spaceFixtures.resize(FixtureBits);
    SceneTransitionPropertyModel *transition = m_engine ? m_engine->sceneTransitionPropertyModel() : nullptr;
    const quint8 type = currentSceneType();
    if (type != Scene::Static) {
        m_rowModel->setTimeline(type == Scene::None ? TimelineRowModel::NoTimeline : m_scene->contentId);
        // A dynamic scene opens with its elements selected; a timeline scene opens without this
        // step.
        if (type == Scene::Dynamic) {
            if (transition)
                transition->setScene(m_currentScene);
            m_elementEditor->selectAll();
        }
        updateTimescale();
    } else {
        m_staticScene = m_scene->contentId;
        if (transition)
            transition->setScene(m_currentScene);
        for (auto id = m_spaceFixtures.find_first(); id != bitvector::npos; id = m_spaceFixtures.find_next(id)) {
            const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(id), 0);
            if (!fixture)
                continue;
            for (quint32 element : fixture->elementIds())
                if (element < quint32(ElementBits))
                    m_spaceElements.setBit(element, false);
        }
        const auto staticScene = Archive::getObject<StaticScene>(m_staticScene, 0);
        Editor *editor = m_engine ? Editor::instance() : nullptr;
        if (staticScene) {
            // The snapshot is the look before the first modification, so it must be taken before
            // lookModified is connected: onLookModified hands it to the undo command.
            m_lookSnapshot = staticScene->look;
            if (editor) {
                editor->editStaticScene(space, m_staticScene);
                m_lookConnection = connect(editor, &Editor::lookModified, this, &SceneEditor::onLookModified);
            }
            emit staticSceneModified();
        }
    }
    // Recording starts last, so archive changes made by the loading above would not end up in the
    // session's undo data.
    Archive::startRecordingEdits(0);
    m_recording = true;
    m_editing = true;
}

void SceneEditor::updateTitle()
{
    const QString name = m_currentScene == Archive::INVALID_OBJECT ? QString()
                                                                   : DisplayNames::sceneName(qint32(m_currentScene));
    m_stateText.setTitleText(sceneEditorText("Editing %1").arg(name));
}

void SceneEditor::retranslate()
{
    updateTitle();
    m_elementEditor->retranslate();
}

void SceneEditor::updateIcons()
{
    m_elementEditor->updateIcons();
}

// Only dynamic and timeline scenes have a timeline behind contentId; for the other types the
// lookup gets an invalid id and the timescale keeps its values.
void SceneEditor::updateTimescale()
{
    if (m_currentScene == Archive::INVALID_OBJECT)
        return;
    const quint8 type = currentSceneType();
    const Archive::ObjectId id =
        type == Scene::Dynamic || type == Scene::TimelineScene ? m_scene->contentId : Archive::INVALID_OBJECT;
    const auto timeline = Archive::getObject<Timeline>(id, 0);
    if (!timeline)
        return;
    const std::chrono::milliseconds length(timeline->properties().getLength());
    // onTimelinesChanged comes here on each timeline change, so length and range are set only if
    // the length differs. A length of 5000 gives the range 0 to 5000 ms.
    if (length != m_timescale->length()) {
        m_timescale->setLength(length);
        m_timescale->setRange(std::chrono::milliseconds(0), length);
    }
}

void SceneEditor::onTimelinesChanged()
{
    m_rowModel->reload();
    updateTimescale();
}

// The open scene renamed, from the properties panel or a list, keeps the
// title in step with its name.
void SceneEditor::onScenesChanged()
{
    if (m_currentScene != Archive::INVALID_OBJECT)
        updateTitle();
}

void SceneEditor::onLookModified(int sequenceNum)
{
    Editor *editor = Editor::instance();
    if (!editor || m_staticScene == Archive::INVALID_OBJECT)
        return;
    // At this point the snapshot still holds the look before the modification. The push comes
    // first, and lookExchanged then refreshes the snapshot to serve as the "before" of the next
    // step. In the other order the command would hold the new look and undo would change nothing.
    m_undoStack.push(new ModifyEditorLookCommand(editor, this, m_lookSnapshot, sequenceNum));
    lookExchanged();
}

// Runs after a modification and also after each undo or redo of a look command, so that the
// snapshot keeps matching the live edit.
void SceneEditor::lookExchanged()
{
    Editor *editor = m_engine ? Editor::instance() : nullptr;
    if (editor && m_staticScene != Archive::INVALID_OBJECT) {
        // The snapshot starts from an empty look, so no values of the previous one can remain in
        // it.
        m_lookSnapshot = Look();
        editor->writeEditToLook(m_lookSnapshot, false);
    }
    emit staticSceneModified();
}

void SceneEditor::onEditorRebuildRequest()
{
    if (m_icmyEditor)
        m_icmyEditor->reload();
    if (m_directColourEditor)
        m_directColourEditor->reload();
}

// Ends the session by commit or discard, then takes down what loadScene set up. It returns false
// only when a commit failed, and then the session is still open. The current scene stays set: the
// caller releases it afterwards.
bool SceneEditor::endEditing(bool commit)
{
    // A session that has ended counts as success, so a second call, such as onStateExited after
    // confirmClose, neither discards nor clears anything again.
    if (!m_editing)
        return true;
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    // The session's stack leaves the undo manager before commitEdits or discardEdits pushes the
    // whole session there as one command.
    if (undo)
        undo->popStack();
    if (commit && !commitEdits()) {
        // The user's edits stay as they are, ready for another try.
        if (undo)
            undo->pushStack(&m_undoStack);
        return false;
    }
    if (!commit)
        discardEdits();
    const quint8 type = currentSceneType();
    if (type != Scene::Static) {
        m_rowModel->clear();
    } else {
        if (Editor *editor = m_engine ? Editor::instance() : nullptr)
            editor->editStaticScene(Archive::INVALID_OBJECT, Archive::INVALID_OBJECT);
        disconnect(m_lookConnection);
        m_staticScene = Archive::INVALID_OBJECT;
        m_spaceElements.reset();
    }
    if (SceneTransitionPropertyModel *transition = m_engine ? m_engine->sceneTransitionPropertyModel() : nullptr)
        transition->setScene(Archive::INVALID_OBJECT);
    // Clearing drops the look commands, which exchange looks with an edit that is now closed, and
    // resets the index to 0, which editScene and the clean checks rely on for the next scene.
    m_undoStack.clear();
    m_spaceFixtures.reset();
    m_editing = false;
    return true;
}

// Writes the live look into the static scene in one transaction. On failure the user is told, the
// transaction ends without a commit and the live edit is kept.
bool SceneEditor::writeStaticScene()
{
    try {
        Archive::EditTransaction edit(0);
        if (faultInjector)
            faultInjector("writeStaticScene");
        const auto scene = Archive::editObject<StaticScene>(m_staticScene, 0);
        // A missing scene is raised as an archive exception so that it takes the same route to the
        // user as a failed write.
        if (!scene)
            throw Archive::archive_exception(11, m_staticScene, StaticScene::ARRAY_ID, 0);
        Look look;
        if (Editor *editor = m_engine ? Editor::instance() : nullptr)
            editor->writeEditToLook(look, false);
        else
            look = m_lookSnapshot;
        scene->look = std::move(look);
        edit.commit();
    } catch (const Archive::archive_exception &error) {
        reportFailure(sceneEditorText("Commit failed"),
                      sceneEditorText("The scene could not be saved: %1").arg(Archive::errorText(error.code())));
        return false;
    }
    // The rebuild is queued after the commit, so it works from the stored look.
    queueStaticSceneRebuild(m_staticScene);
    return true;
}

bool SceneEditor::commitEdits()
{
    const quint8 type = currentSceneType();
    // The look is written while recording is still on; otherwise the undo command built below
    // would lack it. If the static scene object no longer exists, the write is skipped and the
    // commit goes on with the other recorded edits.
    if (type == Scene::Static && m_staticScene != Archive::INVALID_OBJECT &&
        Archive::getObject<StaticScene>(m_staticScene, 0) && !writeStaticScene())
        return false;
    Archive::EditUndoData data = Archive::stopRecordingEdits(0);
    m_recording = false;
    pushEditUndoCommand(std::move(data));
    return true;
}

// Wraps the recorded edits in one command on the undo manager; without a manager the data is
// dropped and the edits stay. The scene must still be current, because its type decides which
// rebuild follows an undo or redo.
void SceneEditor::pushEditUndoCommand(Archive::EditUndoData data)
{
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    if (!undo)
        return;
    auto command = std::make_unique<EditUndoCommand>(std::move(data), sceneEditorText("Edit Scene"));
    const quint8 type = currentSceneType();
    if (type == Scene::Dynamic || type == Scene::TimelineScene) {
        const Archive::ObjectId timelineId = m_scene->contentId;
        const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
        // The callback compares against the sequence number the timeline had at this push, and
        // queues no rebuild while the number is the same or the timeline is gone.
        const uint32_t sequence = timeline ? timeline.sequence() : 0;
        command->afterEditCallback = [this, timelineId, sequence](const Archive::EditUndoData &) {
            const auto now = Archive::getObject<Timeline>(timelineId, 0);
            if (now && now.sequence() != sequence)
                queueTimelineRebuild(timelineId);
        };
    } else if (type == Scene::Static) {
        // The id is copied because endEditing resets m_staticScene long before the callback may
        // run.
        const Archive::ObjectId staticScene = m_staticScene;
        command->afterEditCallback = [this, staticScene](const Archive::EditUndoData &) {
            queueStaticSceneRebuild(staticScene);
        };
    }
    undo->push(std::move(command));
}

void SceneEditor::discardEdits()
{
    const quint8 type = currentSceneType();
    if (type == Scene::TimelineScene)
        m_elementEditor->clearSelection();
    // Declared outside the try block so that the edits are still at hand for the undo command if
    // reverting them fails.
    Archive::EditUndoData data;
    try {
        Archive::EditTransaction edit(0);
        // Recording must stop before the data is applied, or the reverting changes would be
        // recorded as well.
        data = Archive::stopRecordingEdits(0);
        m_recording = false;
        if (faultInjector)
            faultInjector("discardEdits");
        Archive::applyEditUndoData(data, 0);
        edit.commit();
        if (type != Scene::Static)
            queueTimelineRebuild(m_scene->contentId);
        else
            queueStaticSceneRebuild(m_staticScene);
        return;
    } catch (const Archive::archive_exception &error) {
        // If m_recording is still set, stopping itself was what failed, so it is tried once more.
        // If it is false, data already holds the recorded edits.
        if (m_recording) {
            try {
                data = Archive::stopRecordingEdits(0);
            } catch (const Archive::archive_exception &) {
            }
            m_recording = false;
        }
        reportFailure(sceneEditorText("Discard failed"),
                      sceneEditorText("The changes to the scene could not be reverted: %1. They stay in the "
                                      "project as one undo step.")
                          .arg(Archive::errorText(error.code())));
    }
    // The changes stay in the project; one undo step keeps them revertible.
    pushEditUndoCommand(std::move(data));
}

void SceneEditor::queueStaticSceneRebuild(Archive::ObjectId staticSceneId)
{
    VastelOperations::PendingRebuild pending;
    try {
        // The collection opens the timelines for writing; nothing is kept.
        Archive::EditTransaction edit(0);
        VastelOperations::collectStaticSceneTimelines(staticSceneId, pending);
        edit.abandon();
    } catch (const Archive::archive_exception &) {
        return;
    }
    TimelineBuilder::enqueuePending(pending);
}

// Collects the time keys of all the timeline's elements and queues them together; the set keeps a
// key shared by several elements only once.
void SceneEditor::queueTimelineRebuild(Archive::ObjectId timelineId)
{
    const auto timeline = Archive::getObject<Timeline>(timelineId, 0);
    if (!timeline)
        return;
    std::set<quint32> keys;
    const bitvector ids = timeline->elementIds();
    for (auto id = ids.find_first(); id != bitvector::npos; id = ids.find_next(id))
        VastelOperations::addElementTimeKeys(*timeline, quint32(id), false, keys);
    TimelineBuilder::enqueue(timelineId, keys);
}

void SceneEditor::reportFailure(const QString &title, const QString &text)
{
    QMessageBox::warning(QApplication::activeWindow(), title, text);
}

// Returns the id of the scene let go, so that the caller can select it in the selection manager
// once the editor no longer holds it.
Archive::ObjectId SceneEditor::releaseScene()
{
    const Archive::ObjectId released = m_currentScene;
    m_currentScene = Archive::INVALID_OBJECT;
    m_scene = Archive::ObjectPtr<Scene>();
    updateTitle();
    emit currentSceneChanged(Archive::INVALID_OBJECT);
    return released;
}

void SceneEditor::selectScene(Archive::ObjectId sceneId)
{
    if (LumekSelectionManager *selection = m_engine ? m_engine->selectionManager() : nullptr)
        selection->selectScene(sceneId, ClearAndAdd);
}

// The scene is released before the event is posted: if the machine then leaves the editor state,
// onStateExited finds no current scene and returns instead of ending the session twice.
void SceneEditor::finishEditing()
{
    const Archive::ObjectId released = releaseScene();
    postToMachine(new DeactivateSceneEditorEvent);
    selectScene(released);
}

void SceneEditor::onCommitted()
{
    if (m_currentScene == Archive::INVALID_OBJECT)
        return;
    // After a failed commit the editor stays active with its scene and undo steps.
    if (!endEditing(true))
        return;
    finishEditing();
}

void SceneEditor::onCancelled()
{
    if (m_currentScene == Archive::INVALID_OBJECT)
        return;
    // Steps undone back to the clean state need no question. Cancel is the default button, so
    // pressing Enter keeps the edits.
    if (!m_undoStack.isClean()) {
        const auto answer = QMessageBox::question(
            QApplication::activeWindow(), sceneEditorText("Discard changes"),
            sceneEditorText("Do you want to discard the changes to the scene?"),
            QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Cancel);
        if (answer != QMessageBox::Discard)
            return;
    }
    endEditing(false);
    finishEditing();
}

// Covers leaving the editor state by a route other than commit or cancel. No event is posted,
// since the state has been left already.
void SceneEditor::onStateExited()
{
    if (m_currentScene == Archive::INVALID_OBJECT)
        return;
    // After confirmClose the edit has ended already.
    endEditing(false);
    selectScene(releaseScene());
}

// Returns true once the session has ended, by commit or discard. It is false with no editable
// scene open, on Cancel and after a failed commit. The scene itself is released later, in
// onStateExited.
bool SceneEditor::confirmClose()
{
    if (m_currentScene == Archive::INVALID_OBJECT || currentSceneType() == Scene::None)
        return false;
    if (!m_undoStack.isClean()) {
        QMessageBox box(QMessageBox::Question, sceneEditorText("Unsaved changes"),
                        sceneEditorText("Do you want to commit or discard the changes to the scene?"),
                        QMessageBox::NoButton, QApplication::activeWindow());
        QPushButton *commit = box.addButton(sceneEditorText("Commit"), QMessageBox::AcceptRole);
        box.addButton(QMessageBox::Discard);
        box.addButton(QMessageBox::Cancel);
        box.exec();
        // The commit button has a custom text and no standard button value, so it is recognised by
        // its pointer; the others are compared by value.
        if (box.clickedButton() == commit)
            return endEditing(true);
        if (box.standardButton(box.clickedButton()) != QMessageBox::Discard)
            return false;
    }
    return endEditing(false);
}

void SceneEditor::onBuildQueueEvent(bool busy)
{
    m_rebuildProgress->setBuilding(busy);
}

// Finds the preset template belonging to the clip's resource and applies it to the selected
// elements. With nothing selected, a timeline scene offers it to the painter instead, and a
// dynamic scene does nothing.
void SceneEditor::applyMediaClip(Archive::ObjectId mediaClipId)
{
    const quint8 type = currentSceneType();
    if (type != Scene::Dynamic && type != Scene::TimelineScene)
        return;
    const auto clip = Archive::getObject<MediaClip>(mediaClipId, 0);
    const auto stateObject = Archive::getObject(0, PresetTemplateState::OBJECT_ID, 0);
    const auto *state = dynamic_cast<const PresetTemplateState *>(stateObject.get());
    if (!clip || !state)
        return;
    const auto found = state->orderNumbers.find(clip->resourceId);
    // An order number of 0xFFFF is treated like a missing entry.
    if (found == state->orderNumbers.end() || found->second == 0xFFFF)
        return;
    const auto index = PresetTemplates::PresetTemplateId(found->second);
    if (m_elementEditor->selection().any()) {
        m_elementEditor->elementEditor()->setPresetTemplate(index);
    } else if (type == Scene::TimelineScene) {
        if (TimelineElementPainter *painter = m_engine ? m_engine->timelineElementPainter() : nullptr)
            painter->offerTemplate(found->second);
    }
}
