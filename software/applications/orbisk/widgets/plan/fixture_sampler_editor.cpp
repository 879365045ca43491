/*
 * Runs an editing session on the pixel matrix of one space. The current space comes from the
 * selection or from the current scene, and setSpace() derives the matrix and the drawn grid from
 * it. Entering a connected state pushes a private undo stack and starts recording edits; leaving
 * it pops that stack and runs one stored exit action. That action discards the recording unless
 * commit() has replaced it, so a session ended in any other way is reverted. A committed session
 * reaches the outer undo stack as a single command.
 */
#include "orbisk/widgets/plan/fixture_sampler_editor.h"

#include "orbisk/appengine/array_changes.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/fixture_sampler_commands.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_engine/appengine/fixture_samplers.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/build_queue.h"
#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/display_names.h"
#include "lx_objects/pixel_matrix.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

#include <QAction>
#include <QCoreApplication>
#include <QStateMachine>

namespace {

constexpr Archive::ArrayId SpaceArray = 45;

// Looks texts up in the fixed "QObject" context, not one named after this class, so translations
// must be filed there to be found.
QString objectTr(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

} // namespace

FixtureSamplerEditor::FixtureSamplerEditor(const FixtureSamplerEditorServices &services)
    : m_services(services), m_undoStack(new QUndoStack(this)), m_edit(std::make_unique<QAction>()),
      m_commit(std::make_unique<QAction>()), m_cancel(std::make_unique<QAction>()),
      m_renderer(std::make_unique<FixtureSamplerRenderer>(this))
{
    // Nothing can be edited until setSpace() is given a real space. Enabled follows the space,
    // while visibility is driven separately by the select state and the scene type.
    m_edit->setEnabled(false);
    connect(m_edit.get(), &QAction::triggered, this, [this] {
        // The machine takes ownership of a posted event, so it has to be allocated with new and
        // must not be deleted here.
        if (m_services.machine)
            m_services.machine->postEvent(new ActivateFixtureSamplerEditorEvent);
    });
    connect(m_commit.get(), &QAction::triggered, this, &FixtureSamplerEditor::commit);
    connect(m_cancel.get(), &QAction::triggered, this, &FixtureSamplerEditor::cancel);
    connectState(m_services.spaceState);
    connectState(m_services.sceneState);
    if (QAbstractState *select = m_services.selectState) {
        connect(select, &QAbstractState::entered, this, [this] {
            // Selection changes are ignored while the select state is inactive, so entering it has
            // to catch up with whatever was selected meanwhile.
            followSelection();
            m_edit->setVisible(true);
        });
        connect(select, &QAbstractState::exited, this, [this] { m_edit->setVisible(false); });
    }
    if (SceneEditor *scenes = m_services.sceneEditor)
        connect(scenes, &SceneEditor::currentSceneChanged, this, &FixtureSamplerEditor::onCurrentSceneChanged);
    retranslate();
    updateIcons();
}

FixtureSamplerEditor::~FixtureSamplerEditor()
{
    // A recording left open would record the next project's edits.
    takeRecording();
}

// Both states share the same slots, so one session logic serves the space and the scene view. A
// null state is skipped, which lets a host supply only one of them.
void FixtureSamplerEditor::connectState(CommittableState *state)
{
    if (!state)
        return;
    connect(state, &CommittableState::committed, this, &FixtureSamplerEditor::commit);
    connect(state, &CommittableState::cancelled, this, &FixtureSamplerEditor::cancel);
    connect(state, &QAbstractState::entered, this, &FixtureSamplerEditor::enter);
    connect(state, &QAbstractState::exited, this, &FixtureSamplerEditor::leave);
}

LumekSelectionManager *FixtureSamplerEditor::selection() const
{
    return m_services.selection ? m_services.selection() : nullptr;
}

LumekUndoManager *FixtureSamplerEditor::undo() const
{
    return m_services.undo ? m_services.undo() : nullptr;
}

// Central switch for the edited space, with -1 meaning none. The matrix id is reset first, so a
// space without a matrix, or one that can't be read, leaves m_sampler at -1 and the refresh draws
// nothing new.
void FixtureSamplerEditor::setSpace(qint32 spaceId)
{
    if (spaceId == m_space)
        return;
    m_space = spaceId;
    m_edit->setEnabled(spaceId != -1);
    m_sampler = -1;
    if (spaceId != -1) {
        const auto space = Archive::getObject<Space>(Archive::ObjectId(spaceId), 0);
        if (space && space->pixelMatrixId != Archive::INVALID_OBJECT)
            m_sampler = qint32(space->pixelMatrixId);
        refresh();
    }
    setTitle();
}

void FixtureSamplerEditor::setTitle()
{
    if (m_space != -1)
        m_stateText.setTitleText(objectTr("Editing matrix for %1...").arg(DisplayNames::spaceName(m_space)));
}

void FixtureSamplerEditor::followSelection()
{
    const LumekSelectionManager *manager = selection();
    // One branch is a temporary, so the whole conditional yields a temporary; binding it to a
    // const reference keeps it alive until the function ends.
    const bitvector &spaces = manager ? manager->selection(SpaceArray) : bitvector();
    // Only a single selected space can be edited: selecting {7} gives 7, while an empty selection
    // or {3, 7} gives -1.
    setSpace(spaces.count() == 1 ? qint32(spaces.find_first()) : -1);
}

void FixtureSamplerEditor::refresh()
{
    if (m_space == -1 || m_sampler == -1)
        return;
    const auto space = Archive::getObject<Space>(Archive::ObjectId(m_space), 0);
    // When the space can't be read, the renderer keeps what it last showed instead of being half
    // updated.
    if (!space)
        return;
    m_renderer->setColour(QRgb(space->colour));
    const FixtureSamplers::Resolution resolution = FixtureSamplers::resolution(Archive::ObjectId(m_sampler));
    m_renderer->setGeometry(FixtureSamplers::geometry(Archive::ObjectId(m_sampler)), resolution.rows,
                            resolution.columns);
    if (m_services.transforms)
        m_renderer->setSpaceTransform(m_services.transforms->transform(m_space));
    refreshCells();
}

// Hands the renderer the union of the cells inside and outside, taken from the map keys: a key of
// (2, 5) becomes the cell {2, 5}. If the matrix can't be read, the empty set still replaces the
// old cells.
void FixtureSamplerEditor::refreshCells()
{
    if (m_sampler == -1)
        return;
    FixtureSamplerRenderer::Cells cells;
    if (const auto matrix = Archive::getObject<PixelMatrix>(Archive::ObjectId(m_sampler), 0)) {
        for (const auto *map : {&matrix->index().insideCells(), &matrix->index().outsideCells()}) {
            for (const auto &entry : *map)
                cells.insert({entry.first.first, entry.first.second});
        }
    }
    m_renderer->setCells(cells);
}

// Goes through the undo manager rather than writing directly, so during a session the step can be
// undone on its own, and the edit it makes is caught by the running recording.
void FixtureSamplerEditor::moveTo(const QPointF &position)
{
    if (LumekUndoManager *manager = undo(); manager && m_sampler != -1)
        manager->push(std::make_unique<SetFixtureSamplerPositionCommand>(quint32(m_sampler), position));
}

void FixtureSamplerEditor::setRect(const QPointF &centre, const QSizeF &size)
{
    if (LumekUndoManager *manager = undo(); manager && m_sampler != -1)
        manager->push(std::make_unique<SetFixtureSamplerRectCommand>(quint32(m_sampler), centre, size));
}

void FixtureSamplerEditor::retranslate()
{
    setActionTexts(m_edit.get(), objectTr("Edit pixel grid..."),
                   objectTr("Modify the grid that applies fixtures to pixels in scenes"));
    setActionTexts(m_commit.get(), objectTr("Commit"), objectTr("Commit the changes"));
    setActionTexts(m_cancel.get(), objectTr("Cancel"), objectTr("Discard the changes"));
    // The title embeds translated text, so it has to be rebuilt along with the action texts.
    setTitle();
}

void FixtureSamplerEditor::updateIcons()
{
    m_edit->setIcon(themeIcon(QStringLiteral("edit_fixture_sampler")));
    m_commit->setIcon(themeIcon(QStringLiteral("commit")));
    m_cancel->setIcon(themeIcon(QStringLiteral("cancel")));
    m_renderer->updatePens();
}

void FixtureSamplerEditor::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    const bool select = m_services.selectState && m_services.selectState->active();
    if (select && (deselected.containsArray(SpaceArray) || selected.containsArray(SpaceArray)))
        followSelection();
}

void FixtureSamplerEditor::applyChanges(const ArrayChanges<FixtureSampler> &changes)
{
    if (m_sampler == -1)
        return;
    // Removal is checked before modification: once the matrix is gone, refreshing it would be
    // pointless, and dropping the space also disables the edit action.
    for (const auto &removed : changes.removed) {
        if (qint32(removed->objectId()) == m_sampler) {
            setSpace(-1);
            return;
        }
    }
    for (const auto &modified : changes.modified) {
        if (qint32(modified.first->objectId()) == m_sampler) {
            refresh();
            return;
        }
    }
}

// The colour and the transform come from the space and not from the matrix, so a change to the
// space alone also needs a redraw.
void FixtureSamplerEditor::applyChanges(const ArrayChanges<Space> &changes)
{
    for (const auto &modified : changes.modified) {
        if (qint32(modified.first->objectId()) == m_space) {
            refresh();
            return;
        }
    }
}

void FixtureSamplerEditor::onCurrentSceneChanged()
{
    SceneEditor *scenes = m_services.sceneEditor;
    const quint8 kind = scenes ? scenes->currentSceneType() : quint8(Scene::None);
    // A missing scene editor gives the kind None, and that test is what keeps scenes from being
    // dereferenced when it is null.
    const Archive::ObjectPtr<Scene> scene =
        kind != Scene::None ? Archive::getObject<Scene>(scenes->currentScene(), 0) : Archive::ObjectPtr<Scene>();
    if (scene) {
        setSpace(qint32(scene->location.spaceId));
        m_edit->setVisible(kind == Scene::Dynamic);
    } else {
        setSpace(-1);
        m_edit->setVisible(false);
    }
}

// Opens a session. Each step here has its counterpart in leave() or in the exit action: the pushed
// stack is popped, the shown sampler hidden, the recording stopped and the selection restored.
void FixtureSamplerEditor::enter()
{
    if (LumekSelectionManager *manager = selection(); manager && m_space != -1 &&
                                                       manager->isSelected(SpaceArray, Archive::ObjectId(m_space))) {
        const Archive::ObjectId space = Archive::ObjectId(m_space);
        manager->selectSpace(space, 2);
        // The id is captured by value, so leave() reselects the space the session began with even
        // if m_space has changed since. The manager is fetched again because it may no longer be
        // available.
        m_reselectAction = [this, space] {
            if (LumekSelectionManager *again = selection())
                again->selectSpace(space, 5);
        };
    }
    // Discarding is the default, so cancel() needs only to post the event, and leaving the state
    // for some other reason discards too.
    m_exitAction = [this] { cancelEdits(); };
    if (m_services.showSampler)
        m_services.showSampler(m_sampler);
    refresh();
    if (LumekUndoManager *manager = undo())
        manager->pushStack(m_undoStack);
    Archive::startRecordingEdits(0);
    m_recording = true;
}

// Only chooses the outcome. The edits are committed later, when the machine leaves the state and
// leave() runs the stored action.
void FixtureSamplerEditor::commit()
{
    m_exitAction = [this] { commitEdits(); };
    if (m_services.machine)
        m_services.machine->postEvent(new DeactivateFixtureSamplerEditorEvent);
}

void FixtureSamplerEditor::cancel()
{
    if (m_services.machine)
        m_services.machine->postEvent(new DeactivateFixtureSamplerEditorEvent);
}

void FixtureSamplerEditor::leave()
{
    if (m_services.showSampler)
        m_services.showSampler(-1);
    // The private stack has to go before the exit action runs; otherwise the commit command would
    // be pushed onto it and lost to the outer history.
    if (LumekUndoManager *manager = undo())
        manager->popStack();
    m_undoStack->clear();
    m_renderer->resetDrag();
    const std::function<void()> exit = std::move(m_exitAction);
    // A moved-from std::function is in an unspecified state, so it is cleared explicitly. Doing so
    // before the call also means the action can't run a second time.
    m_exitAction = nullptr;
    if (exit)
        exit();
    const std::function<void()> reselect = std::move(m_reselectAction);
    m_reselectAction = nullptr;
    if (reselect)
        reselect();
}

// The flag pairs each stop with a start: a second call, such as the destructor's after a finished
// session, returns empty data without touching the recorder.
Archive::EditUndoData FixtureSamplerEditor::takeRecording()
{
    if (!m_recording)
        return Archive::EditUndoData();
    m_recording = false;
    return Archive::stopRecordingEdits(0);
}

void FixtureSamplerEditor::commitEdits()
{
    // Recording ends before the command is pushed, so nothing the push does can end up in the data
    // that the command carries.
    Archive::EditUndoData recorded = takeRecording();
    if (LumekUndoManager *manager = undo())
        manager->push(std::make_unique<CommitFixtureSamplerEditorCommand>(quint32(m_sampler), std::move(recorded)));
}

void FixtureSamplerEditor::cancelEdits()
{
    Archive::EditUndoData recorded = takeRecording();
    const qint32 space = m_space;
    // The revert renews the space's frame arrays: a worker committing one of
    // them before the revert's commit would fail it, so the workers finish
    // first and the rebuild starts only once the revert is in.
    VastelOperations::waitForBuildsBeforeFrameArrayEdit();
    VastelOperations::PendingRebuild pending;
    try {
        Archive::EditTransaction transaction(0);
        Archive::applyEditUndoData(recorded, 0);
        if (space != -1)
            VastelOperations::collectSpaceRebuild(quint32(space), pending);
        transaction.commit();
        TimelineBuilder::enqueuePending(pending);
        return;
    } catch (const Archive::archive_exception &error) {
        // The moves are in the project already: rather than leave them
        // there with no step to take them back, keep them as one.
        const QString text = objectTr("The pixel grid changes could not be discarded: %1")
                                 .arg(QString::fromUtf8(error.what()));
        if (m_services.reportFailure)
            m_services.reportFailure(text);
        else
            qWarning("%s", qPrintable(text));
    }
    // The failure may come from an edit still open around this one: the step
    // is taken once control is back in the event loop.
    auto kept = std::make_shared<Archive::EditUndoData>(std::move(recorded));
    // Copied now because m_sampler may point to another matrix, or be -1, by the time the queued
    // call runs.
    const quint32 sampler = quint32(m_sampler);
    QMetaObject::invokeMethod(
        this,
        [this, kept, sampler] {
            if (LumekUndoManager *manager = undo())
                manager->push(std::make_unique<CommitFixtureSamplerEditorCommand>(sampler, std::move(*kept)));
        },
        Qt::QueuedConnection);
}
