/*
 * Paints new preset elements onto timeline rows: one object holds the chosen template and its
 * edited values, the other turns hovering, dragging and clicking into an undoable create command.
 * The checkable action posts events to the state machine, whose entered and exited signals start
 * and end painting. In between, hoverAt keeps the current time, beginDrag or click fixes the
 * start, limitDrag checks the span and place pushes the command. Whether painting goes on after an
 * element depends on the Control key, watched through an application-wide event filter.
 */
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_row_model.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/time_cursor.h"

#include "lx_gui/presets/lumek_preset_library.h"
#include "lx_gui/widgets/create_timeline_elements_command.h"

#include "lx_engine/programming/timeline_elements.h"

#include "lx_objects/fixture.h"

#include <QAbstractState>
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>

#include <algorithm>

TimelineElementPainterParameters::TimelineElementPainterParameters(PresetTemplates::Library *library)
    : m_library(library)
{
    if (!library)
        return;
    // Just the uuid is taken here; the template itself is created by setPresetTemplate, for
    // instance through reloadTemplate, which looks this uuid up.
    m_uuid = library->defaultTemplateUuid();
    // A media clip's template goes with its clip; holding on to it would give
    // the next element a preset naming nothing. The uuid is kept, so that
    // opening the project again finds the template when the clip is back.
    connect(library, &PresetTemplates::Library::removedPresetTemplate, this, [this] {
        // The removal may concern another template, so the uuid is looked up again; 0xFFFF means
        // the library no longer has it.
        if (m_templateId != -1 && m_library->indexOf(m_uuid) == 0xFFFF)
            setPresetTemplate(-1);
    });
}

TimelineElementPainterParameters::~TimelineElementPainterParameters() = default;

void TimelineElementPainterParameters::setPresetTemplate(PresetTemplates::PresetTemplateId index)
{
    if (index == m_templateId)
        return;
    // Saves the outgoing values: after editing template 3, switching to 5 and back to 3 restores
    // the edits instead of the defaults.
    if (m_templateId != -1)
        rememberParameters(m_templateId, m_block);
    m_instance = m_library && index != -1 ? m_library->createTemplate(index) : nullptr;
    m_block = ContentParameters();
    if (m_instance) {
        m_uuid = m_instance->uuid();
        if (const ContentParameters *remembered = rememberedParameters(index))
            m_block = *remembered;
        else
            m_instance->apply(m_block);
        m_templateId = index;
        m_properties = m_instance->properties();
    } else {
        // Reached for -1, without a library and when no template could be created. m_uuid keeps
        // its last value, so reloadTemplate can try again later.
        m_templateId = -1;
        m_properties.clear();
    }
    resetAction()->setEnabled(m_templateId != -1);
    randomiseAction()->setEnabled(m_templateId != -1);
    emit presetTemplateIdChanged(m_templateId);
    emit propertiesChanged();
    emit propertyValuesChanged();
}

QVariant TimelineElementPainterParameters::presetPropertyValue(PresetTemplates::ParameterKey key) const
{
    return m_instance ? m_instance->value(m_block, key) : QVariant();
}

void TimelineElementPainterParameters::setPresetPropertyValue(PresetTemplates::ParameterKey key,
                                                              const QVariant &value)
{
    if (!m_instance)
        return;
    const ContentParameters before = m_block;
    m_instance->setValue(m_block, key, value);
    // One value may change others (the colour count the colour steps), so
    // the panel shows the whole preset again, as after an element's edit.
    if (!(m_block == before))
        emit propertyValuesChanged();
}

std::vector<PresetTemplates::Property> TimelineElementPainterParameters::presetProperties() const
{
    return m_instance ? m_instance->properties() : std::vector<PresetTemplates::Property>();
}

void TimelineElementPainterParameters::randomisePreset()
{
    if (!m_instance)
        return;
    m_instance->randomise(m_block);
    emit propertyValuesChanged();
}

void TimelineElementPainterParameters::resetPresetToDefaults()
{
    if (!m_instance)
        return;
    m_instance->apply(m_block);
    emit propertyValuesChanged();
}

TimelineElementPainter::TimelineElementPainter(LumekAppEngine *engine)
    : m_engine(engine),
      m_parameters(std::make_unique<TimelineElementPainterParameters>(engine ? engine->presetLibrary() : nullptr)),
      m_addAction(new QAction(this))
{
    m_addAction->setCheckable(true);
    // Asks for the keys held down right now, not those known from the last event handled, as
    // Control may be pressed before the painter sees any event.
    m_modifiers = [] { return QGuiApplication::queryKeyboardModifiers(); };
    // Toggling just asks the machine for the change; onStateEntered and finish do the work once
    // the state is really entered or left.
    connect(m_addAction, &QAction::toggled, this, [this](bool on) {
        LumekStateMachine *machine = m_engine ? m_engine->stateMachine() : nullptr;
        if (!machine)
            return;
        if (on)
            machine->postEvent(new ActivateTimelineElementPainterEvent);
        else
            machine->postEvent(new DeactivateTimelineElementPainterEvent);
    });
    if (LumekStateMachine *machine = engine ? engine->stateMachine() : nullptr) {
        if (QAbstractState *state = machine->timelineElementPainter()) {
            connect(state, &QAbstractState::entered, this, &TimelineElementPainter::onStateEntered);
            connect(state, &QAbstractState::exited, this, &TimelineElementPainter::finish);
        }
    }
    retranslate();
}

TimelineElementPainter::~TimelineElementPainter()
{
    // The application object may already be gone at shutdown, hence the second test.
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void TimelineElementPainter::retranslate()
{
    setActionTexts(m_addAction, QCoreApplication::translate("QObject", "Add preset"),
                   QCoreApplication::translate("QObject", "Select and modify new preset to place on the timeline"));
    setActionTexts(m_parameters->resetAction(), QCoreApplication::translate("QObject", "Reset"),
                   QCoreApplication::translate("QObject", "Reset this preset to default settings"));
    setActionTexts(m_parameters->randomiseAction(), QCoreApplication::translate("QObject", "Randomise"),
                   QCoreApplication::translate("QObject", "Generate random settings for this preset"));
}

void TimelineElementPainter::updateIcons()
{
    m_addAction->setIcon(themeIcon(QStringLiteral("add")));
    m_parameters->resetAction()->setIcon(themeIcon(QStringLiteral("reset")));
    m_parameters->randomiseAction()->setIcon(themeIcon(QStringLiteral("randomise")));
}

void TimelineElementPainter::postDeactivate()
{
    // Painting ends when the machine leaves the state and exited calls finish, so the caller's own
    // steps still run with the painter active.
    if (LumekStateMachine *machine = m_engine ? m_engine->stateMachine() : nullptr)
        machine->postEvent(new DeactivateTimelineElementPainterEvent);
}

void TimelineElementPainter::onStateEntered()
{
    const bool control = m_modifiers().testFlag(Qt::ControlModifier);
    // With Control held at the start, several elements can be placed in a row; without it the
    // first placed element ends painting.
    if (control || !m_placed)
        m_finishAfterPlacing = !control;
    if (!control && m_placed)
        postDeactivate();
    if (!m_filterInstalled && QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_filterInstalled = true;
    }
    if (SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr)
        editor->timelineElementEditor()->clearSelection();
    // From here on click and offerTemplate respond; both ignore the Inactive mode that finish
    // leaves.
    m_mode = Waiting;
}

bool TimelineElementPainter::eventFilter(QObject *watched, QEvent *event)
{
    // An application filter sees a key event again for each object it is delivered to. Looking
    // just at the window handles one key stroke once, before the widgets get it.
    if (!watched->isWindowType())
        return false;
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Control && !key->isAutoRepeat())
            m_finishAfterPlacing = false;
    } else if (event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Control) {
            // Letting go of Control after two placed elements ends painting. Letting go before the
            // first one goes back to single placing, so the next element ends it.
            if (m_placed)
                postDeactivate();
            else
                m_finishAfterPlacing = true;
        }
    }
    // The keys are just watched, so shortcuts and widgets still receive them.
    return false;
}

qint64 TimelineElementPainter::timelineLength() const
{
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    // Without an editor or a timeline the length is 0, which makes snappedTime clamp to 0 and
    // limitDrag refuse the span.
    return editor && editor->rowModel()->timeline() ? editor->rowModel()->timelineLength() : 0;
}

qint64 TimelineElementPainter::snappedTime(qint64 time, double scale) const
{
    time = std::clamp<qint64>(time, 0, timelineLength());
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    if (!editor)
        return time;
    LumekTimelineRowModel *rows = editor->rowModel();
    if (editor->timelineElementEditor()->snapEnabled()) {
        const bool dragging = m_mode == Dragging;
        const qint64 nearest = rows->nearestSnapPoint(
            time, dragging ? std::optional<qint64>(m_dragStart) : std::nullopt, !dragging);
        // A snap point wins just when it is near at the current zoom; otherwise, as with snapping
        // off, the time is rounded to a step that suits the scale.
        if (rows->isNear(nearest - time, scale))
            return nearest;
    }
    return VastelOperations::quantiseTime(time, scale, rows->logicalDpi());
}

void TimelineElementPainter::hoverAt(qint64 time, double scale)
{
    m_currentTime = snappedTime(time, scale);
    // Does nothing unless dragging; then the cursor shows the end the element would get, which can
    // differ from the mouse position.
    limitDrag();
    if (TimeCursor *cursor = m_engine ? m_engine->timeCursor() : nullptr)
        cursor->setTime(std::chrono::milliseconds(m_currentTime));
}

void TimelineElementPainter::beginDrag()
{
    // The start is the time left by the last hoverAt, so that must have run for the pressed
    // position first.
    m_dragStart = m_currentTime;
    m_mode = Dragging;
    limitDrag();
    if (TimeCursor *cursor = m_engine ? m_engine->timeCursor() : nullptr)
        cursor->setTime(std::chrono::milliseconds(m_currentTime));
}

void TimelineElementPainter::limitDrag()
{
    if (m_mode != Dragging)
        return;
    // The end stays right of the start: with a start of 5000, moving back to 4000 still gives 5000
    // plus the minimum length. The cap comes second, so the timeline's end wins over the minimum.
    // With start and length both 10000 the end becomes 10000, the span is empty and m_valid turns
    // false.
    m_currentTime = std::max(m_currentTime, m_dragStart + MinimumLength);
    m_currentTime = std::min(m_currentTime, timelineLength());
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    m_valid = editor && m_currentTime != m_dragStart && m_currentTime > m_dragStart &&
              !editor->rowModel()->isSpanOccupied(m_row, m_dragStart, m_currentTime);
}

void TimelineElementPainter::cancelDrag()
{
    // Unlike Waiting, this mode makes click do nothing until endCancelledDrag, so the button
    // release that follows a cancelled drag places no element.
    m_mode = DragCancelled;
    m_valid = false;
}

void TimelineElementPainter::endCancelledDrag()
{
    m_mode = Waiting;
    m_valid = false;
}

void TimelineElementPainter::click(qint64 time, double scale)
{
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    if (m_mode != Waiting || FixOrGroupKey(m_row).kind() == 0 || !editor)
        return;
    // A click is handled as a finished drag: limitDrag checks spans, and place uses m_dragStart,
    // just in this mode. place then leaves it for Waiting or Inactive.
    m_mode = Dragging;
    m_dragStart = snappedTime(time, scale);
    qint64 nextStart = timelineLength();
    if (const TimelineRowModel::Boundaries *boundaries = editor->rowModel()->rowBoundaries(m_row)) {
        // Finds the next element start strictly after the click; boundaries with -1 are passed
        // over. For a click at 2000 with boundaries at 2500 (-1) and 3000 (an element), nextStart
        // is 3000. The keys are 32-bit, so the time is capped before the cast.
        for (auto it = boundaries->upper_bound(qint32(std::min<qint64>(m_dragStart, INT32_MAX)));
             it != boundaries->end(); ++it) {
            if (it->second.first != -1) {
                nextStart = it->first;
                break;
            }
        }
    }
    // Shortens the element to fit the gap. If the gap is below the minimum length, limitDrag
    // pushes the end out again and the occupied test then decides whether it may be placed.
    m_currentTime = std::min(nextStart, m_dragStart + ClickLength);
    limitDrag();
    place();
}

void TimelineElementPainter::place()
{
    SceneEditor *editor = m_engine ? m_engine->sceneEditor() : nullptr;
    // Without a template the element would carry an empty preset block.
    if (editor && FixOrGroupKey(m_row).kind() != 0 && m_valid && m_parameters->presetTemplateId() != -1) {
        TimelineElementDescription element;
        element.content.targets.insert(FixOrGroupKey(m_row));
        element.content.parameters = m_parameters->block();
        // m_engine needs no test here, since editor is null without it.
        LumekPreferences *preferences = m_engine->preferences();
        const int fade = preferences ? preferences->value(LumekPreferences::DefaultFadeTime).toInt() : DefaultFadeTimeMs;
        element.start = qint32(m_mode == Dragging ? m_dragStart : m_currentTime);
        element.end = qint32(m_currentTime);
        element.fade = fade;
        element.release = 0;
        LumekTimelineRowModel *rows = editor->rowModel();
        if (rows->timeline() && m_engine->undoManager()) {
            auto command = std::make_unique<CreateTimelineElementsCommand>(rows->timelineId(), element);
            // Has to come before the push, which gives the command away and leaves the pointer
            // empty.
            command->setEditCallback(rows);
            m_engine->undoManager()->push(std::move(command));
        }
        m_placed = true;
    }
    // If nothing has been placed yet, painting goes on even in single mode, so a refused span can
    // be tried again elsewhere.
    if (m_placed && m_finishAfterPlacing) {
        finish();
    } else {
        m_mode = Waiting;
        m_valid = false;
    }
}

// Runs twice when place ends painting: directly, and again when the machine leaves the state. Each
// step therefore has to bear repeating.
void TimelineElementPainter::finish()
{
    if (m_filterInstalled && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_filterInstalled = false;
    m_mode = Inactive;
    m_placed = false;
    // If the action was checked, this emits toggled and so posts the deactivation event; on the
    // second run it is already unchecked and no further event follows.
    m_addAction->setChecked(false);
    m_parameters->forgetRememberedParameters();
}

void TimelineElementPainter::reloadTemplate()
{
    PresetTemplates::Library *library = m_parameters->library();
    if (!library)
        return;
    // Ids are looked up afresh because the uuid outlasts them. If the id is unchanged,
    // setPresetTemplate returns early and the edited values stay.
    m_parameters->setPresetTemplate(PresetTemplates::PresetTemplateId(library->indexOf(m_parameters->templateUuid())));
}

void TimelineElementPainter::offerTemplate(int templateIndex)
{
    // During a drag the preset stays fixed, so the element gets the one it was started with; while
    // inactive, offers are ignored too.
    if (m_mode == Waiting || m_mode == DragCancelled)
        m_parameters->setPresetTemplate(PresetTemplates::PresetTemplateId(templateIndex));
}
