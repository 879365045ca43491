/*
 * Declares thin subclasses that put a log note in front of calls the engine makes on the plan
 * classes. They add almost no state: the scene and the feedback each keep one borrowed pointer.
 */
#pragma once

// The plan scene and the space transforms as the engine holds them: the
// engine's calls, noted in the engine log, reach the real classes.

#include "orbisk/widgets/plan/lumek_plan_scene.h"
#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_gui/plan/plan_feedback.h"

#include "tarnix_core/archive/change_signals.h"

class BackgroundElement;
class Fixture;
class FixtureInstance;
class Layout;
class LumekAppEngine;
class PlanFeedbackResources;
class Scene;
class Space;
class Station;
// The declaration suffices because the changes are taken by const reference; the source file
// includes the definition.
template <class T> struct ArrayChanges;

class EngineSpaceTransformCache : public SpaceTransformCache
{
public:
    void applyChanges(const ArrayChanges<Space> &changes);
    void clear();
};

class EnginePlanFeedback : public Gui::PlanFeedback
{
public:
    // In the initialiser the outer name is the member and the inner one the parameter.
    explicit EnginePlanFeedback(PlanFeedbackResources *resources) : resources(resources) {}
    void loadProject();
    void clear();
    void onArrayChanged(const Archive::ArrayChangeSignal &signal);
    // Borrowed: nothing in this class deletes it, so it must outlive its users.
    PlanFeedbackResources *resources;
};

class EnginePlanScene : public LumekPlanScene
{
public:
    explicit EnginePlanScene(LumekAppEngine *engine);
    ~EnginePlanScene() override;

    void applyChanges(const ArrayChanges<BackgroundElement> &changes);
    void applyChanges(const ArrayChanges<Fixture> &changes);
    void applyChanges(const ArrayChanges<FixtureInstance> &changes);
    void applyChanges(const ArrayChanges<Layout> &changes);
    void applyChanges(const ArrayChanges<Scene> &changes);
    void applyChanges(const ArrayChanges<Space> &changes);
    void applyChanges(const ArrayChanges<Station> &changes);
    void afterEdit();
    void loadProject();
    void clear();
    void applyTheme();
    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);

private:
    // Must outlive the scene, whose destructor still asks the engine for the tools' items.
    LumekAppEngine *m_engine;
};
