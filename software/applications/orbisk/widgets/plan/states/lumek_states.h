/*
 * Declares the states by the way the user leaves them: the base class gives a finish action, a
 * cancel action or a commit and discard pair, and the derived class adds texts and, for some, a
 * filter. States that override entered() also override exited(), and the two must stay paired
 * because the filter they set and clear lives outside the state. The text returned by stateText()
 * belongs either to the state or to a tool, so callers must not delete it.
 */
#pragma once

// The interaction states with behaviour of their own: their actions, the
// text the state tool bar shows and the selection filter they install.
// States built with an engine show the text of the tool they drive; without
// one (the machine on its own) they show their own, empty text.

#include "orbisk/widgets/plan/states/lumek_state.h"

class LumekAppEngine;

// Filters the selection for as long as it is active, and takes its title and tip from the engine's
// fixture painter.
class FixturePainterState : public FinishableState
{
public:
    FixturePainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;
    void entered() override;
    void exited() override;
    void retranslateActions() override;

private:
    // Not owned and possibly null, so it is tested before each use.
    LumekAppEngine *m_engine;
    // Mutable because stateText() is const yet returns a non-const pointer. It serves only as the
    // fallback here and is never filled in.
    mutable LumekStateText m_text;
};

// Differs from FixturePainterState in the tool whose text it shows and in its filter, which admits
// one array instead of three.
class ScenePainterState : public FinishableState
{
public:
    ScenePainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;
    void entered() override;
    void exited() override;
    void retranslateActions() override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};

class StationPainterState : public FinishableState
{
public:
    StationPainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;
    void entered() override;
    void exited() override;
    void retranslateActions() override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};

// Uses the engine only for the selection filter. Its title and tip are its own, so they are the
// same with or without an engine.
class SpacePainterState : public FinishableState
{
public:
    SpacePainterState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override { return &m_text; }
    void entered() override;
    void exited() override;
    void retranslateActions() override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};

// Takes no engine: it installs no filter and drives no tool, so entering it leaves the current
// selection filter as it is.
class ProjectSimulationState : public FinishableState
{
public:
    ProjectSimulationState(LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override { return &m_text; }
    void retranslateActions() override;

private:
    // Filled by retranslateActions, first from the constructor, so it holds text before the state
    // is ever entered.
    mutable LumekStateText m_text;
};

class TimelineElementPainterState : public FinishableState
{
public:
    TimelineElementPainterState(LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override { return &m_text; }
    void retranslateActions() override;

private:
    mutable LumekStateText m_text;
};

// Offers cancel rather than finish: as its tip says, the shape is completed by clicking the start
// vertex again.
class FreeformSpacePainterState : public CancellableState
{
public:
    FreeformSpacePainterState(LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override { return &m_text; }
    void retranslateActions() override;

private:
    mutable LumekStateText m_text;
};

// Keeps its own text object, of which only the title is set by this class.
class FixtureArrayPainterState : public CommittableState
{
public:
    FixtureArrayPainterState(LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override { return &m_text; }
    void retranslateActions() override;

private:
    mutable LumekStateText m_text;
};

// Installs no selection filter; the engine is kept just to reach the fixture order editor's text.
class FixtureOrderState : public CommittableState
{
public:
    FixtureOrderState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;
    void retranslateActions() override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};

// Has no filter of its own either, and shows the text of the engine's fixture sampler editor.
class FixtureSamplerEditorState : public CommittableState
{
public:
    FixtureSamplerEditorState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;
    void retranslateActions() override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};

// The only committable state here that overrides entered() and exited(): it puts in a filter and
// pushes a help topic, then undoes both.
class SceneEditorState : public CommittableState
{
public:
    SceneEditorState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;
    void entered() override;
    void exited() override;
    void retranslateActions() override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};

// Dragging fixtures: the fixture painter's text, no actions, no filter.
class MoveFixturesState : public LumekState
{
public:
    MoveFixturesState(LumekAppEngine *engine, LumekStateStack *stack, const QString &name, QState *parent);
    LumekStateText *stateText() const override;

private:
    LumekAppEngine *m_engine;
    mutable LumekStateText m_text;
};
