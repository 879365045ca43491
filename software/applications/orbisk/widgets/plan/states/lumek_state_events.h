/*
 * Gives each mode request its own event type by instantiating one template with a different
 * character array per request. The state machine reads eventType() from these types when it builds
 * its transitions, and callers post instances to trigger them. What a request does depends on the
 * states active at that moment; a request that no active state listens for changes nothing.
 */
#pragma once

// The mode change requests of the interaction state machine: one event type
// per name. Requests that the framework's state actions post as plain events
// (by type number) have no class of their own.

#include "orbisk/appengine/lumek_state_change_event.h"

// A string literal cannot be a template argument, so each name is a named array. The inline
// keyword gives it one address in the whole program; with plain constexpr, each source file would
// have its own array and so its own event class.
inline constexpr char OpenProjectName[] = "OpenProject";
inline constexpr char CloseProjectName[] = "CloseProject";
inline constexpr char ExitCurrentModeName[] = "ExitCurrentMode";
inline constexpr char ExitPainterName[] = "ExitPainter";
inline constexpr char SwitchContextName[] = "SwitchContext";
inline constexpr char ActivateFixturePainterName[] = "ActivateFixturePainter";
inline constexpr char DeactivateFixturePainterName[] = "DeactivateFixturePainter";
inline constexpr char ActivateFixtureArrayPainterName[] = "ActivateFixtureArrayPainter";
inline constexpr char ActivateRectangleFixtureArrayPainterName[] = "ActivateRectangleFixtureArrayPainter";
inline constexpr char ActivateCircleFixtureArrayPainterName[] = "ActivateCircleFixtureArrayPainter";
inline constexpr char EndingFixtureArrayPainterName[] = "EndingFixtureArrayPainter";
inline constexpr char CompleteArrayPaintingName[] = "CompleteArrayPainting";
inline constexpr char CommitAndCompleteFixtureArrayPainterName[] = "CommitAndCompleteFixtureArrayPainter";
inline constexpr char StartMovingFixturesName[] = "StartMovingFixtures";
inline constexpr char FinishMovingFixturesName[] = "FinishMovingFixtures";
inline constexpr char ActivateScenePainterName[] = "ActivateScenePainter";
inline constexpr char DeactivateScenePainterName[] = "DeactivateScenePainter";
inline constexpr char ActivateStationPainterName[] = "ActivateStationPainter";
inline constexpr char DeactivateStationPainterName[] = "DeactivateStationPainter";
inline constexpr char ActivateSpacePainterName[] = "ActivateSpacePainter";
inline constexpr char DeactivateSpacePainterName[] = "DeactivateSpacePainter";
inline constexpr char ActivateRectangleSpacePainterName[] = "ActivateRectangleSpacePainter";
inline constexpr char ActivateFreeformSpacePainterName[] = "ActivateFreeformSpacePainter";
inline constexpr char ResetSpacePainterName[] = "ResetSpacePainter";
inline constexpr char ActivateSpaceEditorName[] = "ActivateSpaceEditor";
inline constexpr char DeactivateSpaceEditorName[] = "DeactivateSpaceEditor";
inline constexpr char ActivateProjectSimulationName[] = "ActivateProjectSimulation";
inline constexpr char DeactivateProjectSimulationName[] = "DeactivateProjectSimulation";
inline constexpr char ActivateSceneEditorName[] = "ActivateSceneEditor";
inline constexpr char DeactivateSceneEditorName[] = "DeactivateSceneEditor";
inline constexpr char ActivateTimelineElementPainterName[] = "ActivateTimelineElementPainter";
inline constexpr char DeactivateTimelineElementPainterName[] = "DeactivateTimelineElementPainter";
inline constexpr char ActivateFixtureSamplerEditorName[] = "ActivateFixtureSamplerEditor";
inline constexpr char DeactivateFixtureSamplerEditorName[] = "DeactivateFixtureSamplerEditor";
inline constexpr char ActivateFixtureOrderEditorName[] = "ActivateFixtureOrderEditor";
inline constexpr char DeactivateFixtureOrderEditorName[] = "DeactivateFixtureOrderEditor";

// The body stays empty because the type number and the construction come from the base; the same
// holds for the classes below.
class OpenProjectEvent : public LumekStateChangeEvent<OpenProjectName>
{
};
// Handled on the open project as a whole, so it works from whichever mode or editor is active.
class CloseProjectEvent : public LumekStateChangeEvent<CloseProjectName>
{
};
// The innermost active state that listens decides the target: a timeline element painter returns
// to scene editing, a fixture array painter goes to its ending state, and a station painter falls
// back to selection.
class ExitCurrentModeEvent : public LumekStateChangeEvent<ExitCurrentModeName>
{
};
class ExitPainterEvent : public LumekStateChangeEvent<ExitPainterName>
{
};
// Acts in two parallel regions at once: an active painter returns to selection, and active space
// editing becomes idle.
class SwitchContextEvent : public LumekStateChangeEvent<SwitchContextName>
{
};
class ActivateFixturePainterEvent : public LumekStateChangeEvent<ActivateFixturePainterName>
{
};
class DeactivateFixturePainterEvent : public LumekStateChangeEvent<DeactivateFixturePainterName>
{
};
// Heard only by the single fixture painter, so the fixture painter must be active first.
class ActivateFixtureArrayPainterEvent : public LumekStateChangeEvent<ActivateFixtureArrayPainterName>
{
};
// Heard only while the circular shape is active; with the rectangle already active it changes
// nothing.
class ActivateRectangleFixtureArrayPainterEvent : public LumekStateChangeEvent<ActivateRectangleFixtureArrayPainterName>
{
};
class ActivateCircleFixtureArrayPainterEvent : public LumekStateChangeEvent<ActivateCircleFixtureArrayPainterName>
{
};
// First half of a two-step exit: it leads to the ending state, which then waits for
// CompleteArrayPaintingEvent before single fixtures can be painted again.
class EndingFixtureArrayPainterEvent : public LumekStateChangeEvent<EndingFixtureArrayPainterName>
{
};
class CompleteArrayPaintingEvent : public LumekStateChangeEvent<CompleteArrayPaintingName>
{
};
// Returns to the single fixture painter in one step, without passing the ending state.
class CommitAndCompleteFixtureArrayPainterEvent : public LumekStateChangeEvent<CommitAndCompleteFixtureArrayPainterName>
{
};
// Heard only in plain selection, so a move cannot start while a painter is active.
class StartMovingFixturesEvent : public LumekStateChangeEvent<StartMovingFixturesName>
{
};
class FinishMovingFixturesEvent : public LumekStateChangeEvent<FinishMovingFixturesName>
{
};
// Like the activation of the fixture, station and space painters, this also stops a running
// simulation.
class ActivateScenePainterEvent : public LumekStateChangeEvent<ActivateScenePainterName>
{
};
class DeactivateScenePainterEvent : public LumekStateChangeEvent<DeactivateScenePainterName>
{
};
class ActivateStationPainterEvent : public LumekStateChangeEvent<ActivateStationPainterName>
{
};
class DeactivateStationPainterEvent : public LumekStateChangeEvent<DeactivateStationPainterName>
{
};
using ActivateSpacePainterType = LumekStateChangeEvent<ActivateSpacePainterName>;
using DeactivateSpacePainterType = LumekStateChangeEvent<DeactivateSpacePainterName>;
// Heard only by the idle space painter. To change from freeform to rectangle, a
// ResetSpacePainterEvent has to come first.
class ActivateRectangleSpacePainterEvent : public LumekStateChangeEvent<ActivateRectangleSpacePainterName>
{
};
class ActivateFreeformSpacePainterEvent : public LumekStateChangeEvent<ActivateFreeformSpacePainterName>
{
};
// Drops the current shape but stays in the space painter, ready for another shape.
class ResetSpacePainterEvent : public LumekStateChangeEvent<ResetSpacePainterName>
{
};
class ActivateSpaceEditorEvent : public LumekStateChangeEvent<ActivateSpaceEditorName>
{
};
using DeactivateSpaceEditorType = LumekStateChangeEvent<DeactivateSpaceEditorName>;
// Starts the simulation and, with the same event, sends an active painter back to selection.
class ActivateProjectSimulationEvent : public LumekStateChangeEvent<ActivateProjectSimulationName>
{
};
class DeactivateProjectSimulationEvent : public LumekStateChangeEvent<DeactivateProjectSimulationName>
{
};
// Opens the scene editor from the arrangement, and also returns to scene editing from the timeline
// element painter.
class ActivateSceneEditorEvent : public LumekStateChangeEvent<ActivateSceneEditorName>
{
};
class DeactivateSceneEditorEvent : public LumekStateChangeEvent<DeactivateSceneEditorName>
{
};
class ActivateTimelineElementPainterEvent : public LumekStateChangeEvent<ActivateTimelineElementPainterName>
{
};
class DeactivateTimelineElementPainterEvent : public LumekStateChangeEvent<DeactivateTimelineElementPainterName>
{
};
// One request with two targets: from scene editing it opens the sampler editor inside the scene
// editor, from the arrangement the one that belongs to the open project.
class ActivateFixtureSamplerEditorEvent : public LumekStateChangeEvent<ActivateFixtureSamplerEditorName>
{
};
class DeactivateFixtureSamplerEditorEvent : public LumekStateChangeEvent<DeactivateFixtureSamplerEditorName>
{
};
using ActivateFixtureOrderEditorType = LumekStateChangeEvent<ActivateFixtureOrderEditorName>;
class DeactivateFixtureOrderEditorEvent : public LumekStateChangeEvent<DeactivateFixtureOrderEditorName>
{
};
