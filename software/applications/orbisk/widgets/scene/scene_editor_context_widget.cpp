/*
 * Rebuilds a tool bar and switches a three-page stack whenever the scene editor reports another
 * current scene. The constructor adds the pages in the order of the Page enum, connects
 * currentSceneChanged and calls refresh once for the starting state. refresh takes its actions
 * from the engine's simulation controller, live output manager, timeline element editor and
 * painter, and leaves out those that are missing. The engine and its scene editor must exist,
 * since they are used without a check.
 */
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/timeline/timeline_context_widget.h"

#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/widgets/scene/static_scene_context_widget.h"
#include "orbisk/widgets/scene_editor/lumek_timeline_el_editor.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/widgets/scene_editor/timeline_element_painter.h"

#include "lx_objects/scene.h"

#include <QAction>
#include <QSizePolicy>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidgetAction>

SceneEditorContextWidget::SceneEditorContextWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_toolBar(new QToolBar(this)), m_stack(new QStackedWidget(this)),
      m_staticPage(nullptr), m_timelinePage(new QWidget(m_stack)), m_spacer(new QWidgetAction(this))
{
    setObjectName(QStringLiteral("SceneEditorContextWidget"));
    m_timelinePage->setObjectName(QStringLiteral("timelinePanelPlace"));
    auto *timelineLayout = new QVBoxLayout(m_timelinePage);
    timelineLayout->setContentsMargins(0, 0, 0, 0);
    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // The action takes ownership of the widget, so the spacer outlives a clear of the tool bar and
    // can be added again.
    m_spacer->setDefaultWidget(spacer);
    // Without a live edit the scene editor has no colour editors to show.
    SceneEditor *sceneEditor = engine->sceneEditor();
    if (sceneEditor->icmyEditor() && sceneEditor->directColourEditor())
        m_staticPage = new StaticSceneContextWidget(engine, m_stack);
    // The position in the stack is the page number: blank 0, static scene 1, timeline 2.
    m_stack->addWidget(new QWidget(m_stack));
    // A blank widget fills in for a missing static page, so the timeline page keeps index 2.
    m_stack->addWidget(m_staticPage ? static_cast<QWidget *>(m_staticPage) : new QWidget(m_stack));
    m_stack->addWidget(m_timelinePage);
    setTimelinePanel(new TimelineContextWidget(engine));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_stack, 1);

    connect(sceneEditor, &SceneEditor::currentSceneChanged, this, &SceneEditorContextWidget::refresh);
    refresh();
}

SceneEditorContextWidget::~SceneEditorContextWidget() = default;

// Replaces the panel: the old one is deleted and the layout makes the new one a child of the page.
// Null leaves the place empty. The argument must not be the panel already shown, as that is
// deleted first.
void SceneEditorContextWidget::setTimelinePanel(QWidget *panel)
{
    for (QWidget *old : m_timelinePage->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        delete old;
    if (panel)
        m_timelinePage->layout()->addWidget(panel);
}

int SceneEditorContextWidget::currentPage() const { return m_stack->currentIndex(); }

void SceneEditorContextWidget::refresh()
{
    m_toolBar->clear();
    SceneEditor *sceneEditor = m_engine->sceneEditor();
    SimulationController *simulation = m_engine->simulationController();
    // Gives null without a simulation controller; add then skips the button.
    auto simulator = [simulation](int kind) { return simulation ? simulation->actions().action(kind) : nullptr; };
    LiveOutputManager *live = m_engine->liveOutputManager();
    QAction *liveOutput = live ? live->liveOutputAction() : nullptr;
    auto add = [this](QAction *action) {
        if (action)
            m_toolBar->addAction(action);
    };

    switch (sceneEditor->currentSceneType()) {
    case Scene::Static:
    case Scene::Dynamic:
        // Both kinds get the same tools, but a dynamic scene has no page of its own here and shows
        // the blank one.
        m_stack->setCurrentIndex(sceneEditor->currentSceneType() == Scene::Static ? StaticScenePage : EmptyPage);
        add(simulator(SimulatorActions::Restart));
        m_toolBar->addSeparator();
        add(liveOutput);
        break;
    case Scene::TimelineScene: {
        m_stack->setCurrentIndex(TimelinePage);
        for (int kind : {SimulatorActions::Play, SimulatorActions::Pause, SimulatorActions::Backward,
                         SimulatorActions::Forward, SimulatorActions::Stop})
            add(simulator(kind));
        m_toolBar->addSeparator();
        add(liveOutput);
        m_toolBar->addSeparator();
        LumekTimelineElEditor *elements = sceneEditor->timelineElementEditor();
        add(elements ? elements->snapAction() : nullptr);
        // The expanding spacer pushes the add and delete actions to the far end of the bar.
        m_toolBar->addAction(m_spacer);
        TimelineElementPainter *painter = m_engine->timelineElementPainter();
        add(painter ? painter->addAction() : nullptr);
        add(elements ? elements->deleteAction() : nullptr);
        break;
    }
    default:
        m_stack->setCurrentIndex(EmptyPage);
        break;
    }
}
