/*
 * Gives the interaction states their behaviour: entering a painter state or the scene editor state
 * puts a selection filter in, leaving it clears the filter, and a triggered finish or cancel
 * action posts an event instead of changing the mode directly. Constructors that connect an action
 * do so before filling in the texts through retranslateActions, which can run again after a
 * language change. States that drive a tool hand out that tool's text object and fall back on
 * their own when engine or tool is null. The filter is held by the engine's one selection manager,
 * so an install needs its matching uninstall on exit.
 */
#include "orbisk/widgets/plan/states/lumek_states.h"

#include "orbisk/models/action_helpers.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"
#include "orbisk/widgets/plan/states/selection_filters.h"

#include <QAction>
#include <QCoreApplication>

namespace {

// Uses the same "QState" context that the finish texts are marked with. The result is a string in
// the current language, so it has to be fetched again after a language change.
QString stateTr(const char *text)
{
    return QCoreApplication::translate("QState", text);
}

// Takes ownership of the filter. Without an engine or a selection manager the filter is destroyed
// unused, so a state can still be entered with no tools behind it.
void install(LumekAppEngine *engine, std::unique_ptr<SelectionFilter> filter)
{
    if (LumekSelectionManager *selection = engine ? engine->selectionManager() : nullptr)
        selection->setSelectionFilter(std::move(filter));
}

// Leaves the selection manager with a null filter rather than an earlier one, as nothing here
// remembers what was set before entry.
void uninstall(LumekAppEngine *engine)
{
    install(engine, nullptr);
}

// The caller's conditional yields a typed pointer even when the engine is null, which is how the
// compiler still knows Tool. The fallback's address is returned, so it must outlive the call;
// callers pass their own member.
template <class Tool> LumekStateText *toolText(Tool *tool, LumekStateText &fallback)
{
    return tool ? tool->stateText() : &fallback;
}

} // namespace

// The virtual call to retranslateActions in the body runs this class's version, as its members are
// already built by then. An override in a further derived class would not be reached from here.
FixturePainterState::FixturePainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                         QState *parent)
    : FinishableState(stack, name, parent), m_engine(engine)
{
    // With this as context object the connection ends when the state is destroyed, so the lambda
    // cannot run on a dead state.
    QObject::connect(finishAction(), &QAction::triggered, this,
                     [this] { postToMachine(ExitPainterEvent::eventType()); });
    retranslateActions();
}

LumekStateText *FixturePainterState::stateText() const
{
    // Looks the painter up on each call and caches nothing, so the result moves from the fallback
    // to the tool's text as soon as the engine has a painter.
    return toolText(m_engine ? m_engine->fixturePainter() : nullptr, m_text);
}

void FixturePainterState::entered()
{
    install(m_engine, std::make_unique<FixturePainterSelectionFilter>());
}

void FixturePainterState::exited()
{
    // Without this the painter's filter would stay in force in a following mode that installs none
    // of its own.
    uninstall(m_engine);
}

void FixturePainterState::retranslateActions()
{
    // QT_TRANSLATE_NOOP only marks the literals for extraction and passes them on untranslated.
    // Title and tip are not set here because they come from the painter.
    setFinishTexts(QT_TRANSLATE_NOOP("QState", "Finish"), QT_TRANSLATE_NOOP("QState", "Exit painter mode"));
}

ScenePainterState::ScenePainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                     QState *parent)
    : FinishableState(stack, name, parent), m_engine(engine)
{
    QObject::connect(finishAction(), &QAction::triggered, this,
                     [this] { postToMachine(ExitPainterEvent::eventType()); });
    retranslateActions();
}

LumekStateText *ScenePainterState::stateText() const
{
    return toolText(m_engine ? m_engine->scenePainter() : nullptr, m_text);
}

void ScenePainterState::entered()
{
    // Only array 48 passes, whatever the object ids: a selection in array 48 is allowed, one in
    // array 45 is refused.
    install(m_engine, std::make_unique<SingleArraySelectionFilter>(48));
}

void ScenePainterState::exited()
{
    uninstall(m_engine);
}

void ScenePainterState::retranslateActions()
{
    setFinishTexts(QT_TRANSLATE_NOOP("QState", "Finish"), "");
}

StationPainterState::StationPainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                         QState *parent)
    : FinishableState(stack, name, parent), m_engine(engine)
{
    QObject::connect(finishAction(), &QAction::triggered, this,
                     [this] { postToMachine(ExitPainterEvent::eventType()); });
    retranslateActions();
}

LumekStateText *StationPainterState::stateText() const
{
    return toolText(m_engine ? m_engine->stationPainter() : nullptr, m_text);
}

void StationPainterState::entered()
{
    // Needs its own filter class because three arrays pass here, while SingleArraySelectionFilter
    // can hold just one.
    install(m_engine, std::make_unique<StationPainterSelectionFilter>());
}

void StationPainterState::exited()
{
    uninstall(m_engine);
}

void StationPainterState::retranslateActions()
{
    setFinishTexts(QT_TRANSLATE_NOOP("QState", "Finish"), "");
}

SpacePainterState::SpacePainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                     QState *parent)
    : FinishableState(stack, name, parent), m_engine(engine)
{
    QObject::connect(finishAction(), &QAction::triggered, this,
                     [this] { postToMachine(ExitPainterEvent::eventType()); });
    retranslateActions();
}

void SpacePainterState::entered()
{
    // The same filter class as in ScenePainterState with another number, so here array 45 passes
    // and array 48 is refused.
    install(m_engine, std::make_unique<SingleArraySelectionFilter>(45));
}

void SpacePainterState::exited()
{
    uninstall(m_engine);
}

void SpacePainterState::retranslateActions()
{
    setFinishTexts(QT_TRANSLATE_NOOP("QState", "Finish"), QT_TRANSLATE_NOOP("QState", "Exit painter mode"));
    // Unlike the finish texts, title and tip are translated here and stored as finished strings,
    // so they keep the old language until this runs again.
    m_text.setTitleText(stateTr("Painting spaces..."));
    m_text.setTipText(stateTr("Click to start a freeform space. Click and drag to create a rectangular space. "
                              "Press Escape to finish."));
}

ProjectSimulationState::ProjectSimulationState(LumekStateStack *stack, const QString &name, QState *parent)
    : FinishableState(stack, name, parent)
{
    // Posts an event of its own instead of ExitPainterEvent, so the machine can tell the end of a
    // simulation from leaving a painter.
    QObject::connect(finishAction(), &QAction::triggered, this,
                     [this] { postToMachine(DeactivateProjectSimulationEvent::eventType()); });
    retranslateActions();
}

void ProjectSimulationState::retranslateActions()
{
    setFinishTexts(QT_TRANSLATE_NOOP("QState", "End project simulation"), "");
    m_text.setTitleText(stateTr("Simulating project"));
    m_text.setTipText(stateTr("Press stop or Escape to exit."));
}

TimelineElementPainterState::TimelineElementPainterState(LumekStateStack *stack, const QString &name,
                                                         QState *parent)
    : FinishableState(stack, name, parent)
{
    // This state also has its own event, so its finish action cannot be mistaken for the
    // ExitPainterEvent of the other painters.
    QObject::connect(finishAction(), &QAction::triggered, this,
                     [this] { postToMachine(DeactivateTimelineElementPainterEvent::eventType()); });
    retranslateActions();
}

void TimelineElementPainterState::retranslateActions()
{
    setFinishTexts(QT_TRANSLATE_NOOP("QState", "Finish"), "");
    m_text.setTitleText(stateTr("Painting timeline elements..."));
    m_text.setTipText(stateTr("Click and drag to create a timeline elements. Press Escape to finish."));
}

FreeformSpacePainterState::FreeformSpacePainterState(LumekStateStack *stack, const QString &name, QState *parent)
    : CancellableState(stack, name, parent)
{
    // Wires the cancel action, not a finish action, and posts ExitCurrentModeEvent where the
    // surrounding space painter posts ExitPainterEvent.
    QObject::connect(cancelAction(), &QAction::triggered, this,
                     [this] { postToMachine(ExitCurrentModeEvent::eventType()); });
    retranslateActions();
}

void FreeformSpacePainterState::retranslateActions()
{
    // Both texts are already translated when handed over, whereas setFinishTexts is given marked
    // source texts.
    setActionTexts(cancelAction(), stateTr("Cancel"), stateTr("Discard painting"));
    m_text.setTitleText(stateTr("Painting freeform space..."));
    m_text.setTipText(stateTr("Click to add vertices. Click the start vertex again to finish. Press Escape to cancel."));
}

FixtureArrayPainterState::FixtureArrayPainterState(LumekStateStack *stack, const QString &name, QState *parent)
    : CommittableState(stack, name, parent)
{
    // No action is connected here; this class adds only texts to what CommittableState provides.
    retranslateActions();
}

void FixtureArrayPainterState::retranslateActions()
{
    setTexts(QT_TRANSLATE_NOOP("CommittableState", "Commit the array"),
             QT_TRANSLATE_NOOP("CommittableState", "Discard the array"));
    // Looked up in the "CommittableState" context, which stateTr cannot do because it is fixed to
    // "QState". The tip is not set here.
    m_text.setTitleText(QCoreApplication::translate("CommittableState", "Painting fixture array..."));
}

FixtureOrderState::FixtureOrderState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                     QState *parent)
    : CommittableState(stack, name, parent), m_engine(engine)
{
    retranslateActions();
}

LumekStateText *FixtureOrderState::stateText() const
{
    return toolText(m_engine ? m_engine->fixtureOrderEditor() : nullptr, m_text);
}

void FixtureOrderState::retranslateActions()
{
    // Sets only the two action texts; the title and tip belong to the fixture order editor.
    setTexts(QT_TRANSLATE_NOOP("CommittableState", "Save the fixture order changes"),
             QT_TRANSLATE_NOOP("CommittableState", "Discard the fixture order changes"));
}

FixtureSamplerEditorState::FixtureSamplerEditorState(LumekAppEngine *engine, LumekStateStack *stack,
                                                     const QString &name, QState *parent)
    : CommittableState(stack, name, parent), m_engine(engine)
{
    retranslateActions();
}

LumekStateText *FixtureSamplerEditorState::stateText() const
{
    return toolText(m_engine ? m_engine->fixtureSamplerEditor() : nullptr, m_text);
}

void FixtureSamplerEditorState::retranslateActions()
{
    setTexts(QT_TRANSLATE_NOOP("CommittableState", "Save the changes"),
             QT_TRANSLATE_NOOP("CommittableState", "Discard the changes"));
}

SceneEditorState::SceneEditorState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                   QState *parent)
    : CommittableState(stack, name, parent), m_engine(engine)
{
    retranslateActions();
}

LumekStateText *SceneEditorState::stateText() const
{
    return toolText(m_engine ? m_engine->sceneEditor() : nullptr, m_text);
}

void SceneEditorState::entered()
{
    if (HelpCenter *help = m_engine ? m_engine->helpCenter() : nullptr)
        help->pushTopic(QStringLiteral("scene_editor"));
    // The filter keeps the editor pointer and asks it at each check, so the scene may be loaded or
    // changed after entry. With a null editor it refuses everything.
    install(m_engine, std::make_unique<SceneEditorSelectionFilter>(m_engine ? m_engine->sceneEditor() : nullptr));
}

void SceneEditorState::exited()
{
    // Undoes entered() in reverse order. The pop has to pair with the push made there, or the help
    // topics would be out of step once the state is left.
    uninstall(m_engine);
    if (HelpCenter *help = m_engine ? m_engine->helpCenter() : nullptr)
        help->popTopic();
}

void SceneEditorState::retranslateActions()
{
    setTexts(QT_TRANSLATE_NOOP("CommittableState", "Save the scene edits"),
             QT_TRANSLATE_NOOP("CommittableState", "Discard the scene edits"));
}

MoveFixturesState::MoveFixturesState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name,
                                     QState *parent)
    : LumekState(stack, name, parent), m_engine(engine)
{
}

LumekStateText *MoveFixturesState::stateText() const
{
    // Returns the same object as FixturePainterState when the painter exists, so title and tip
    // carry over between painting and moving.
    return toolText(m_engine ? m_engine->fixturePainter() : nullptr, m_text);
}
