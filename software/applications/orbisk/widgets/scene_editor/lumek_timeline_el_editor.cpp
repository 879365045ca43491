/*
 * Turns edits of the selected timeline elements into undo commands. Time edits, typed or dragged,
 * are first reduced to a map of the elements that really change; pushTimes then stamps the command
 * with a merge id and hands it to the undo manager. Edits of one kind that follow each other
 * within the timer's interval share that id, while another kind, a pause or a change of selection
 * starts a new one. The row model's signals keep the time model, the element editor and the
 * selection up to date.
 */
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/timeline_element_time_model.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/delete_timeline_el_command.h"
#include "lx_gui/widgets/modify_timeline_el_command.h"
#include "lx_gui/widgets/preset_element_editor.h"
#include "lx_gui/widgets/timeline_el_time_commands.h"

#include <QAbstractState>
#include <QAction>
#include <QKeySequence>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <set>

// The engine may be null, which leaves the editor without preset library, state machine and undo
// manager. The row model must not be null.
LumekTimelineElEditor::LumekTimelineElEditor(LumekAppEngine *engine, LumekTimelineRowModel *rowModel)
    : TimelineElEditor(rowModel), m_engine(engine), m_lumekRows(rowModel),
      m_timeModel(std::make_unique<TimelineElementTimeModel>(this)),
      m_elementEditor(std::make_unique<PresetTemplates::ElementEditor>(engine ? engine->presetLibrary() : nullptr,
                                                                       this)),
      m_mergeTimer(new QTimer(this)), m_snapAction(new QAction(this)), m_deleteAction(new QAction(this))
{
    for (qint32 &kind : m_kinds)
        kind = takeKeyFamily();
    m_snapAction->setCheckable(true);
    m_snapAction->setChecked(true);
    m_deleteAction->setShortcut(QKeySequence::Delete);
    m_deleteAction->setEnabled(false);
    // Each edit restarts this timer, so the interval runs from the latest edit and not from the
    // first of the group.
    m_mergeTimer->setSingleShot(true);
    // A coarse timer may close the group up to 5 % late, merging edits
    // further apart than the window.
    m_mergeTimer->setTimerType(Qt::PreciseTimer);
    m_mergeTimer->setInterval(MergeIntervalMs);

    connect(m_deleteAction, &QAction::triggered, this, &LumekTimelineElEditor::deleteSelected);
    if (LumekStateMachine *machine = engine ? engine->stateMachine() : nullptr) {
        // Remembered parameters last only as long as the scene is being edited.
        if (QAbstractState *editScene = machine->state(QStringLiteral("EditScene")))
            connect(editScene, &QAbstractState::exited, this,
                    [this] { m_elementEditor->forgetRememberedParameters(); });
    }
    connect(rowModel, &TimelineRowModel::elementsChanged, this, [this](const bitvector &ids) {
        m_timeModel->refresh();
        m_elementEditor->onElementsChanged(ids);
    });
    connect(rowModel, &TimelineRowModel::elementsDeleted, this, &TimelineElEditor::deselectElements);
    connect(rowModel, &TimelineRowModel::modelReset, this, &LumekTimelineElEditor::onRowsReset);
    connect(m_mergeTimer, &QTimer::timeout, this, &LumekTimelineElEditor::closeGroup);
    // The row model learns of this editor only when its members and connections are in place.
    rowModel->setElementEditor(this);
}

LumekTimelineElEditor::~LumekTimelineElEditor() = default;

// The reset and randomise actions belong to the element editor but get their texts here, with the
// others.
void LumekTimelineElEditor::retranslate()
{
    setActionTexts(m_snapAction, tr("Snap to presets"), tr("Snap to existing presets on the timeline"));
    setActionTexts(m_deleteAction, tr("Delete"), tr("Delete the selected presets from the timeline"));
    setActionTexts(m_elementEditor->resetAction(), tr("Reset"), tr("Reset this preset to default settings"));
    setActionTexts(m_elementEditor->randomiseAction(), tr("Randomise"),
                   tr("Generate random settings for this preset"));
}

void LumekTimelineElEditor::updateIcons()
{
    m_snapAction->setIcon(themeIcon(QStringLiteral("snap")));
    m_deleteAction->setIcon(themeIcon(QStringLiteral("delete")));
    m_elementEditor->resetAction()->setIcon(themeIcon(QStringLiteral("reset")));
    m_elementEditor->randomiseAction()->setIcon(themeIcon(QStringLiteral("randomise")));
}

// Makes m_mergeId the right one for the next command, so it must run before the command is built.
// From id 5, kind 7 opens a group with id 6 and a second edit of kind 7 keeps 6; kind 8 moves on
// to 7. Kind -1 closes the group and takes a fresh id, so such an edit shares its id with no
// earlier one.
void LumekTimelineElEditor::beginMergeGroup(qint32 kind)
{
    if (kind == -1) {
        closeGroup();
        return;
    }
    if (!m_groupOpen || m_openKind != kind) {
        m_openKind = kind;
        m_groupOpen = true;
        ++m_mergeId;
    }
}

void LumekTimelineElEditor::closeGroup()
{
    m_groupOpen = false;
    // The id moves on here too, so nothing pushed later can carry the closed group's id. The open
    // kind may stay, as it is ignored while no group is open.
    ++m_mergeId;
}

bool LumekTimelineElEditor::push(std::unique_ptr<TimelineElCommand> command)
{
    LumekUndoManager *undo = m_engine ? m_engine->undoManager() : nullptr;
    // Without an undo manager the command is destroyed unexecuted by this class, and the caller
    // gets false.
    if (!undo)
        return false;
    // Must be set before the push, which gives the command away.
    command->setEditCallback(m_lumekRows);
    return undo->push(std::move(command));
}

// Maps each selected element to its wanted value, leaving out those that already have it, so an
// empty map means there is nothing to do. The sums are made in 64 bits and narrowed only after the
// clamp: a start of 2147483000 plus a length of 1000 becomes 2147483647.
LumekTimelineElEditor::TimeMap
LumekTimelineElEditor::selectedValues(const std::function<qint64(quint32)> &current,
                                      const std::function<qint64(quint32)> &wanted) const
{
    TimeMap values;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        // A start plus a typed length can pass what 32 bits hold; held at
        // the largest, it ends where the timeline's longest end lies
        // instead of wrapping round into a short element.
        const qint64 value = std::clamp<qint64>(wanted(it.id()), std::numeric_limits<qint32>::min(),
                                                std::numeric_limits<qint32>::max());
        if (value != current(it.id()))
            values[it.id()] = qint32(value);
    }
    return values;
}

LumekTimelineElEditor::TimeMap LumekTimelineElEditor::draggedValues(const std::vector<ElementPreview> &previews,
                                                                    bool end) const
{
    TimeMap values;
    for (const ElementPreview &preview : previews) {
        const quint32 id = quint32(preview.elementId);
        const qint64 wanted = end ? preview.end : preview.start;
        // An edge dragged back to where it was is left out, so such a drag makes no undo step.
        if (wanted != (end ? elementEnd(id) : elementStart(id)))
            values[id] = qint32(wanted);
    }
    return values;
}

bool LumekTimelineElEditor::pushTimes(
    const TimeMap &values, MergeKind kind,
    const std::function<std::unique_ptr<TimelineElCommand>(quint32, qint32)> &make)
{
    // An edit that changes nothing returns before the group and the timer are touched, so it
    // neither ends a running group nor prolongs it.
    if (values.empty())
        return false;
    beginMergeGroup(mergeKind(kind));
    m_mergeTimer->start();
    if (!rowModel()->timeline())
        return false;
    // The command is built only now, since the merge id it takes may just have changed.
    return push(make(rowModel()->timelineId(), m_mergeId));
}

// All selected elements get the same start. With starts of 1000 and 3000 and a value of 3000, only
// the first is in the command.
bool LumekTimelineElEditor::setSelectedStartTimes(qint64 value)
{
    const auto values = selectedValues([this](quint32 id) { return elementStart(id); },
                                       [value](quint32) { return value; });
    return pushTimes(values, StartKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<SetTimelineElStartTimeCommand>(timeline, values, merge);
    });
}

bool LumekTimelineElEditor::setSelectedEndTimes(qint64 value)
{
    const auto values = selectedValues([this](quint32 id) { return elementEnd(id); },
                                       [value](quint32) { return value; });
    return pushTimes(values, EndKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<SetTimelineElEndTimeCommand>(timeline, values, merge);
    });
}

// A length is stored as a new end: an element starting at 2000 with a value of 500 gets the end
// 2500. The comparison is therefore between ends, and the separate kind keeps typed lengths out of
// a group of typed ends.
bool LumekTimelineElEditor::setSelectedDurations(qint64 value)
{
    const auto values = selectedValues([this](quint32 id) { return elementEnd(id); },
                                       [this, value](quint32 id) { return elementStart(id) + value; });
    return pushTimes(values, DurationKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<SetTimelineElEndTimeCommand>(timeline, values, merge);
    });
}

bool LumekTimelineElEditor::setSelectedFadeTimes(qint64 value)
{
    const auto values = selectedValues([this](quint32 id) { return elementFade(id); },
                                       [value](quint32) { return value; });
    return pushTimes(values, FadeKind, [&](quint32 timeline, qint32 merge) {
        // The flag tells fade from release, which share this command class: true here, false in
        // setSelectedReleaseTimes.
        return std::make_unique<SetTimelineElFadeOrReleaseTimeCommand>(timeline, values, true, merge);
    });
}

bool LumekTimelineElEditor::setSelectedReleaseTimes(qint64 value)
{
    const auto values = selectedValues([this](quint32 id) { return elementRelease(id); },
                                       [value](quint32) { return value; });
    return pushTimes(values, ReleaseKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<SetTimelineElFadeOrReleaseTimeCommand>(timeline, values, false, merge);
    });
}

// Only the new starts are passed on; the previews' ends are not used for a move.
bool LumekTimelineElEditor::commitMove(const std::vector<ElementPreview> &previews)
{
    const auto values = draggedValues(previews, false);
    return pushTimes(values, MoveKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<MoveTimelineElCommand>(timeline, values, merge);
    });
}

bool LumekTimelineElEditor::commitSetStart(const std::vector<ElementPreview> &previews)
{
    const auto values = draggedValues(previews, false);
    // The same kind as a typed start, so a drag and a typed value close together in time share a
    // merge group. commitSetEnd does likewise with typed ends.
    return pushTimes(values, StartKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<SetTimelineElStartTimeCommand>(timeline, values, merge);
    });
}

bool LumekTimelineElEditor::commitSetEnd(const std::vector<ElementPreview> &previews)
{
    const auto values = draggedValues(previews, true);
    return pushTimes(values, EndKind, [&](quint32 timeline, qint32 merge) {
        return std::make_unique<SetTimelineElEndTimeCommand>(timeline, values, merge);
    });
}

// Applies the change to a copy of each selected element and keeps only the copies that differ, so
// the elements themselves are altered by nothing but the command. Passing -1 as kind keeps the
// edit apart from those before it.
void LumekTimelineElEditor::modifySelectedElements(const QString &undoText,
                                                   const std::function<void(quint32, TimelineEl &)> &change,
                                                   qint32 kind)
{
    std::map<quint32, TimelineEl> contents;
    for (auto it = selectedElements(); !it.atEnd(); it.next()) {
        TimelineEl copy = it.element();
        change(it.id(), copy);
        if (copy != it.element())
            contents.emplace(it.id(), std::move(copy));
    }
    // Unlike in pushTimes, the group and the timer are updated even when no element turns out to
    // differ.
    beginMergeGroup(kind);
    m_mergeTimer->start();
    if (contents.empty() || !rowModel()->timeline())
        return;
    push(std::make_unique<ModifyTimelineElCommand>(rowModel()->timelineId(), contents, undoText, m_mergeId));
}

void LumekTimelineElEditor::deleteSelected()
{
    // The ids are gathered before the push, so the walk over the selection is over when elements
    // start to disappear.
    std::set<quint32> ids;
    for (auto it = selectedElements(); !it.atEnd(); it.next())
        ids.insert(it.id());
    if (ids.empty() || !rowModel()->timeline())
        return;
    push(std::make_unique<DeleteTimelineElCommand>(rowModel()->timelineId(), ids));
}

void LumekTimelineElEditor::onRowsReset()
{
    // Elements taken away with their target (a deleted space, group or
    // fixture) leave the selection, so that neither the timing column nor
    // the Delete action offers what is gone; the others may have new times.
    const Timeline *timeline = rowModel()->timeline();
    bitvector gone;
    const bitvector &selected = selection();
    for (auto id = selected.find_first(); id != bitvector::npos; id = selected.find_next(id)) {
        // Without a timeline nothing is counted as gone, and only the times are refreshed.
        if (timeline && !timeline->hasElement(quint32(id))) {
            // Ids come in ascending order, so the set grows as needed: ids 3 and 7 make it 4 and
            // then 8 bits long.
            if (gone.size() <= id)
                gone.resize(id + 1);
            gone.set(id);
        }
    }
    if (gone.any())
        deselectElements(gone);
    else
        m_timeModel->refresh();
}

bool LumekTimelineElEditor::snapEnabled() const
{
    // The action's check mark is the only store of this setting.
    return m_snapAction->isChecked();
}

bool LumekTimelineElEditor::isSnapEnabled()
{
    return snapEnabled();
}

void LumekTimelineElEditor::timelineChangedHook()
{
    m_elementEditor->onTimelineChanged();
}

void LumekTimelineElEditor::selectionChangedHook()
{
    m_elementEditor->onSelectionChanged();
    m_timeModel->refresh();
    // Ends the group so that the same kind of edit on a new selection does not merge with edits of
    // the previous one.
    closeGroup();
    m_deleteAction->setEnabled(selection().count() > 0);
}
