#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/patch_widget.h"
#include "orbisk/widgets/patch_view.h"

#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/live_output_manager.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/simulation/simulated_absolute_time.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/shell/panel_placeholders.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/context/control_context_widget.h"
#include "orbisk/widgets/fixture_order_widgets.h"
#include "orbisk/widgets/context/system_context_widget.h"
#include "orbisk/widgets/scene/scene_editor_context_widget.h"
#include "orbisk/widgets/simulation/simulated_absolute_time_widget.h"

#include <QAbstractState>
#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QVBoxLayout *bareLayout(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// The tab of a context: Home for none, Patch for fixtures, Network for
// stations, Control for scenes, spaces and media; -1 for other values.
int tabOfContext(int context)
{
    switch (context) {
    case NoContext: return SelectionContextWidget::HomeTab;
    case FixtureContext: return SelectionContextWidget::PatchTab;
    case StationContext: return SelectionContextWidget::NetworkTab;
    case SceneContext:
    case SpaceContext:
    case MediaClipContext: return SelectionContextWidget::ControlTab;
    default: return -1;
    }
}

} // namespace

SelectionContextWidget::SelectionContextWidget(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), m_engine(engine), m_tabs(new LumekTabWidget(this))
{
    setObjectName(QStringLiteral("pSelectionContextWidget"));
    m_tabs->setObjectName(QStringLiteral("selectionContextTabWidget"));
    const char *const pages[TabCount] = {"HomeWidget", "PatchWidget", "ControlContextWidget", "SystemContextWidget"};
    for (int tab = 0; tab < TabCount; ++tab) {
        const QString name = QString::fromLatin1(pages[tab]);
        if (tab == PatchTab) {
            m_pages[tab] = new PatchWidget(engine, nullptr, engine->universeModel());
        } else if (tab == HomeTab) {
            m_pages[tab] = new HomeWidget(engine);
        } else if (tab == NetworkTab) {
            m_pages[tab] = new SystemContextWidget(engine);
        } else if (tab == ControlTab) {
            m_pages[tab] = new ControlContextWidget(engine);
            m_pages[tab]->setObjectName(QStringLiteral("controlContextWidget"));
        } else {
            m_pages[tab] = new PanelPlaceholder(name, name);
        }
        m_tabs->addTab(m_pages[tab], QString());
    }
    QToolBar *bar = m_tabs->toolBar();
    bar->addSeparator();
    SimulationController *simulation = engine->simulationController();
    for (int kind : {SimulatorActions::Play, SimulatorActions::Pause, SimulatorActions::Forward, SimulatorActions::Stop})
        simulation->addAction(kind, bar);
    bar->addSeparator();
    bar->addAction(engine->liveOutputManager()->liveOutputAction());
    m_clockSeparator = bar->addSeparator();
    m_clock = new SimulatedAbsoluteTimeWidget(simulation->simulatedTime(), bar);
    m_clock->setObjectName(QStringLiteral("simulatedAbsoluteTimeWidget"));
    m_clockAction = bar->addWidget(m_clock);
    setSimulatedClockVisible(false);
    m_tabs->addStretch();
    if (QAction *beacon = engine->controllerPropertyModel()->action(ControllerPropertyModel::BeaconAction))
        bar->addAction(beacon);
    bareLayout(this)->addWidget(m_tabs);

    if (QAbstractState *simulating = engine->stateMachine()->state(QStringLiteral("ProjectSimulationActive")))
        connect(simulating, &QAbstractState::activeChanged, this, &SelectionContextWidget::setSimulatedClockVisible);
    connect(m_tabs, &LumekTabWidget::currentChanged, this, &SelectionContextWidget::onTabChanged);
    connect(engine->contextManager(), &LumekContextManager::contextChanged, this,
            &SelectionContextWidget::showContextTab);
    retranslateUi();
}

void SelectionContextWidget::retranslateUi()
{
    static const char *const texts[TabCount][2] = {
        {QT_TRANSLATE_NOOP("SelectionContextWidget", "Home"),
         QT_TRANSLATE_NOOP("SelectionContextWidget", "Programming suggestions, walkthroughs and online help")},
        {QT_TRANSLATE_NOOP("SelectionContextWidget", "Patch"),
         QT_TRANSLATE_NOOP("SelectionContextWidget", "Map fixtures on your canvas to physical fixtures")},
        {QT_TRANSLATE_NOOP("SelectionContextWidget", "Control"),
         QT_TRANSLATE_NOOP("SelectionContextWidget", "Tools to manage how your lighting is activated")},
        {QT_TRANSLATE_NOOP("SelectionContextWidget", "Network"),
         QT_TRANSLATE_NOOP("SelectionContextWidget", "Manage the lighting control hardware")},
    };
    for (int tab = 0; tab < TabCount; ++tab) {
        const QString text = QCoreApplication::translate("SelectionContextWidget", texts[tab][0]);
        m_tabs->setTabText(tab, text);
        m_tabs->setTabToolTip(tab, actionToolTip(text, QKeySequence(),
                                                 QCoreApplication::translate("SelectionContextWidget", texts[tab][1])));
    }
}

void SelectionContextWidget::setSimulatedClockVisible(bool visible)
{
    m_clockSeparator->setVisible(visible);
    m_clockAction->setVisible(visible);
}

bool SelectionContextWidget::isSimulatedClockVisible() const
{
    return m_clockSeparator->isVisible() && m_clockAction->isVisible();
}

void SelectionContextWidget::showContextTab()
{
    const int tab = tabOfContext(m_engine->contextManager()->context());
    if (tab >= 0 && tab != m_tabs->currentIndex())
        m_tabs->setCurrentIndex(tab);
}

void SelectionContextWidget::onTabChanged(int index)
{
    LumekContextManager *contexts = m_engine->contextManager();
    switch (index) {
    case HomeTab: contexts->setContext(NoContext); break;
    case PatchTab: contexts->setContext(FixtureContext); break;
    case ControlTab: {
        const LumekContext current = contexts->context();
        if (current == SceneContext || current == SpaceContext || current == MediaClipContext)
            break;
        const LumekSelectionManager *selection = m_engine->selectionManager();
        if (selection->selection(45).any())
            contexts->setContext(SpaceContext);
        else if (selection->selection(7).any())
            contexts->setContext(MediaClipContext);
        else
            contexts->setContext(SceneContext);
        break;
    }
    case NetworkTab: contexts->setContext(StationContext); break;
    default: break;
    }
}

// The patch and network pages take the selection once they are built; their
// places hold none.
void SelectionContextWidget::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (auto *patch = qobject_cast<PatchWidget *>(m_pages[PatchTab]))
        patch->onSelectionChanged(deselected, selected);
    if (auto *network = qobject_cast<SystemContextWidget *>(m_pages[NetworkTab]))
        network->selectionAboutToChange(deselected, selected);
}

ContextWidget::ContextWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_selectionContext(new SelectionContextWidget(engine, this)),
      m_stack(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("pContextWidget"));
    m_stack->addWidget(new QWidget(m_stack));
    m_stack->addWidget(m_selectionContext);
    // The editors' panels hold their places until their modes are entered.
    m_stack->addWidget(new QWidget(m_stack));
    m_stack->addWidget(new QWidget(m_stack));
    bareLayout(this)->addWidget(m_stack);
    m_stack->setCurrentIndex(EmptyPage);

    LumekStateMachine *machine = engine->stateMachine();
    auto show = [this](Page page) { return [this, page] { m_stack->setCurrentWidget(this->page(page)); }; };
    auto onEntry = [this, machine](const char *name, std::function<void()> run) {
        if (QAbstractState *state = machine->state(QString::fromLatin1(name)))
            connect(state, &QAbstractState::entered, this, std::move(run));
    };
    onEntry("Select", show(SelectionContextPage));
    onEntry("FixtureArrayPainter", show(EmptyPage));
    onEntry("EditSpaceFixtureSampler", show(EmptyPage));
    onEntry("EditFixtureOrder", show(FixtureOrderEditorPage));
    onEntry("EditScene", show(SceneEditorPage));
    if (QAbstractState *array = machine->state(QStringLiteral("FixtureArrayPainter")))
        connect(array, &QAbstractState::exited, this, show(SelectionContextPage));
}

ContextWidget::Page ContextWidget::currentPage() const { return Page(m_stack->currentIndex()); }

QWidget *ContextWidget::page(Page which)
{
    if (m_made[which])
        return m_stack->widget(which);
    m_made[which] = true;
    QWidget *made = which == FixtureOrderEditorPage
                        ? static_cast<QWidget *>(new FixtureOrderEditorContextWidget(m_engine))
                        : new SceneEditorContextWidget(m_engine);
    QWidget *place = m_stack->widget(which);
    m_stack->insertWidget(which, made);
    m_stack->removeWidget(place);
    delete place;
    return made;
}

void ContextWidget::showCurrentContextTab() { m_selectionContext->showContextTab(); }

void ContextWidget::resetPatchView()
{
    if (auto *patch = qobject_cast<PatchWidget *>(m_selectionContext->page(SelectionContextWidget::PatchTab)))
        patch->patchView()->selectionHandler().endPending();
}

void ContextWidget::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    m_selectionContext->onSelectionChanged(deselected, selected);
}
