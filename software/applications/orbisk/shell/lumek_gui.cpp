/*
 * Builds the main window and keeps it in step with the engine, the preferences and the open
 * project. The constructor makes the actions and ties them to the engine's modes; buildLayout()
 * then makes the menu and two stacked pages, and ensureProjectPage() fills the second page on
 * first need. Until that has happened the panel members are null, which is why methods that can
 * run earlier test them. showProjectPage() and showLandingPage() switch the pages together with
 * the actions that depend on a project. The engine is required throughout, while the application
 * may be null.
 */
#include "orbisk/shell/lumek_gui.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/shell/browser.h"
#include "orbisk/appengine/engine_log.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/helpers/wizard_launcher.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/appengine/station_painter.h"
#include "orbisk/appengine/splitter_geometry_manager.h"
#include "orbisk/shell/lumek_app.h"
#include "orbisk/shell/lumek_popover_widget_delegate.h"
#include "orbisk/shell/panel_placeholders.h"
#include "orbisk/widgets/landing_widget.h"
#include "orbisk/widgets/line_widget.h"
#include "orbisk/widgets/lumek_progress_overlay_widget.h"
#include "orbisk/shell/plan_item_visibility_mask_action.h"
#include "orbisk/shell/widgets/context_widget.h"
#include "orbisk/shell/widgets/lumek_plan_view.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/shell/widgets/properties_widget.h"
#include "orbisk/shell/widgets/state_tool_bar.h"
#include "orbisk/shell/widgets/walkthrough_overlay.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/plan_transform_controller.h"
#include "tarnix_widgets/plan_view.h"
#include "tarnix_widgets/popover_widget.h"
#include "tarnix_widgets/popover_widget_action.h"
#include "tarnix_widgets/window_geometry.h"

#include "lx_objects/device_model_tables.h"

#include "tarnix_core/util/product_constants.h"
#include "tarnix_core/io/archive_project.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/settings/recent_files.h"
#include "tarnix_core/tarnix_app/tool_button_without_menu_arrow.h"
#include "tarnix_core/util/progress_handler.h"
#include "tarnix_core/util/running_version.h"

#include <QAbstractState>
#include <QAction>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

// Set by the first constructor to run and cleared by that same window's destructor; a window made
// after that takes the place.
LumekGui *g_mainWindow = nullptr;

// For use outside tr(): the context name is written out, so translations of these texts must be
// filed under LumekGui.
QString guiTr(const char *text) { return QCoreApplication::translate("LumekGui", text); }

// Given a parent, the box becomes that widget's layout at once; without one, the caller has to
// place it. Margins and spacing are zero so that nested boxes leave no gaps between panels.
QBoxLayout *guiBox(QBoxLayout::Direction direction, QWidget *parent = nullptr)
{
    auto *box = new QBoxLayout(direction, parent);
    box->setSpacing(0);
    box->setContentsMargins(0, 0, 0, 0);
    return box;
}

// Takes up the free width of a tool bar and so pushes whatever is added after it to the far end.
QWidget *guiSpacer(QWidget *parent)
{
    auto *spacer = new QWidget(parent);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return spacer;
}

} // namespace

// Leaves the window without content: buildLayout() has to be called before it is shown. The
// engine's preferences and state machine must already exist, as they are connected to here.
LumekGui::LumekGui(LumekApp *app, LumekAppEngine *engine) : m_app(app), m_engine(engine)
{
    setObjectName(QStringLiteral("LumekGui"));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    // The first window made is the program's; a second engine's (in tests)
    // does not take its place.
    if (!g_mainWindow)
        g_mainWindow = this;
    // Each window owns a delegate, since applyTheme() uses it unconditionally, but the main
    // window's is the one installed for popovers in general.
    m_popoverDelegate = std::make_unique<LumekPopoverWidgetDelegate>();
    if (g_mainWindow == this)
        PopoverWidget::setDefaultDelegate(m_popoverDelegate.get());
    createActions();
    connectModeStates();
    if (m_app)
        connect(m_app, &TarnixApp::projectPathChanged, this, [this] { updateWindowTitle(); });
    connect(m_engine->preferences(), &Preferences::valueChanged, this, &LumekGui::onPreferenceChanged);
    updateWindowTitle();
}

// Saves what must survive the window and then takes down what Qt's parent and child ownership does
// not cover: the painter widget and the menu.
LumekGui::~LumekGui()
{
    SplitterGeometryManager::instance().save();
    // The Exit command ends the event loop with the window still shown, so
    // it was never hidden to keep its place; and with no loop left the
    // settings write nothing by themselves.
    if (isVisible())
        Tarnix::saveGeometry(VersionedSettings::instance(), this, QStringLiteral("LumekGui"));
    VersionedSettings::instance().settings().sync();
    m_painterWidget.reset();
    // Parentless so that it pops up as a window of its own; it goes with the
    // window it belongs to.
    delete m_mainMenu;
    m_mainMenu = nullptr;
    // The default delegate is withdrawn here because m_popoverDelegate is destroyed right after
    // this body; popovers would otherwise keep a dangling pointer. A second window leaves both
    // globals alone.
    if (g_mainWindow == this) {
        g_mainWindow = nullptr;
        PopoverWidget::setDefaultDelegate(nullptr);
    }
}

LumekGui *LumekGui::mainWindow() { return g_mainWindow; }

// Goes through withProjectPage(), as contextWidget() does, rather than reading the member
// directly.
Browser *LumekGui::browser() const
{
    return withProjectPage()->m_browser;
}
ContextWidget *LumekGui::contextWidget() const
{
    return withProjectPage()->m_contextWidget;
}
// Returns the member as it stands, so it is usable once buildLayout() has made the overlay.
WalkthroughOverlay *LumekGui::walkthroughOverlay() const { return m_walkthroughOverlay; }

// Makes the actions without texts or icons; retranslateUi() and applyTheme() supply those later,
// which lets a change of theme reuse the same code. What follows the developer mode test exists in
// that mode alone.
void LumekGui::createActions()
{
    if (m_app)
        connect(m_app->fileAction(TarnixApp::AboutAction), &QAction::triggered, this, &LumekGui::showAbout);

    m_downloadProjectAction = new QAction(this);
    connect(m_downloadProjectAction, &QAction::triggered, this,
            [this] { WizardLauncher::exec(m_engine, QStringLiteral("DownloadProjectHelper")); });

    // Starts disabled because there is no project yet; showProjectPage() and showLandingPage()
    // switch it from then on.
    m_saveForControllerAction = new QAction(this);
    m_saveForControllerAction->setEnabled(false);
    connect(m_saveForControllerAction, &QAction::triggered, this, [this] {
        if (m_app)
            m_app->saveProjectForController();
    });

    m_themeAction = new QAction(this);
    connect(m_themeAction, &QAction::triggered, this, &LumekGui::toggleTheme);
    // Queued: a wizard opens once the menu
    // or button that fired it has finished.
    if (QAction *preferences = m_app ? m_app->fileAction(TarnixApp::PreferencesAction) : nullptr)
        connect(preferences, &QAction::triggered, this,
                [engine = m_engine] { WizardLauncher::exec(engine, QStringLiteral("PreferencesHelper")); },
                Qt::QueuedConnection);

    m_filterAction = new PlanItemVisibilityMaskAction(m_engine, this);
    m_filterAction->setPopoverEdge(Qt::TopEdge);

    // Past this return m_styleHelperAction is set. In normal use it stays null, and buildLayout()
    // leaves it out of the tool bar.
    if (!LumekApp::developerMode())
        return;
    auto *theme = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Alt+T")), this);
    theme->setContext(Qt::WindowShortcut);
    connect(theme, &QShortcut::activated, this, &LumekGui::toggleTheme);
    // The crash monitor's self-test: a deliberate crash that the monitor
    // must catch and report.
    auto *crash = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_K, Qt::ALT | Qt::Key_I, Qt::ALT | Qt::Key_L,
                                             Qt::ALT | Qt::Key_L),
                                this);
    crash->setContext(Qt::WindowShortcut);
    connect(crash, &QShortcut::activated, this, [] { std::abort(); });
    m_styleHelperAction = new QAction(this);
    m_styleHelperAction->setText(guiTr("Style Helper"));
    connect(m_styleHelperAction, &QAction::triggered, this,
            [engine = m_engine] { WizardLauncher::exec(engine, QStringLiteral("StyleHelper")); }, Qt::QueuedConnection);
    // Adding the action to the window makes its shortcut work although it sits in no menu here. It
    // starts disabled and follows the Select state, as set up in connectModeStates().
    if (QAction *bindings = m_engine->helperLaunchActions()->action(2)) {
        bindings->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+Alt+G")));
        bindings->setShortcutContext(Qt::WindowShortcut);
        bindings->setEnabled(false);
        QWidget::addAction(bindings);
    }
}

// Ties actions to the modes of the state machine. States are found by name, and a name the machine
// does not know is passed over without a word, so a renamed state must be renamed here as well.
// The handlers read the members when they fire, not now, since the project page does not exist
// yet.
void LumekGui::connectModeStates()
{
    LumekStateMachine *machine = m_engine->stateMachine();
    // activeChanged reports both directions, so one handler enables the action on entry and
    // disables it on leaving.
    if (QAbstractState *select = machine->state(QStringLiteral("Select")))
        connect(select, &QAbstractState::activeChanged, this, [this](bool active) {
            if (QAction *bindings = m_engine->helperLaunchActions()->action(2))
                bindings->setEnabled(active);
        });
    // These modes take over the canvas in their own way, so the grid, Add and helper actions are
    // off while one lasts. Going straight from one to another is fine: the machine exits the old
    // state before it enters the new one.
    for (const char *name : {"FixtureArrayPainter", "EditFixtureOrder", "EditSpaceFixtureSampler"}) {
        if (QAbstractState *state = machine->state(QString::fromLatin1(name))) {
            connect(state, &QAbstractState::entered, this, [this] { setPaintingActionsEnabled(false); });
            connect(state, &QAbstractState::exited, this, [this] { setPaintingActionsEnabled(true); });
        }
    }
    if (QAbstractState *editor = machine->state(QStringLiteral("SceneEditor"))) {
        connect(editor, &QAbstractState::entered, this, [this] {
            setPaintingActionsEnabled(false);
            // The scene editor brings up the properties and the tools by checking their preference
            // actions. Leaving the mode does not uncheck them, so both panels stay visible.
            m_engine->preferences()->action(LumekPreferences::PropertiesVisible)->setChecked(true);
            m_engine->preferences()->action(LumekPreferences::ToolsVisible)->setChecked(true);
        });
        connect(editor, &QAbstractState::exited, this, [this] { setPaintingActionsEnabled(true); });
    }
    if (QAbstractState *spacePainter = machine->state(QStringLiteral("SpacePainter")))
        connect(spacePainter, &QAbstractState::entered, this, &LumekGui::closePainterPopovers);
}

// Switches off a fixed set of actions and later restores just the ones it switched off itself. If
// the grid action was already disabled and the other two were not, two are remembered and two come
// back; the grid action keeps its state.
void LumekGui::setPaintingActionsEnabled(bool enabled)
{
    if (enabled) {
        // The list holds QPointers, so an action deleted in the meantime reads as null and is
        // skipped. Clearing it afterwards makes a second restore harmless.
        for (const QPointer<QAction> &action : m_paintingActionsOff)
            if (action)
                action->setEnabled(true);
        m_paintingActionsOff.clear();
        return;
    }
    // The cast gives the list a single element type. m_addAction is null until the project page
    // has been made, hence the test in the loop.
    for (QAction *action : {m_engine->helperLaunchActions()->action(0),
                            m_engine->projectCanvasPropertyModel()->action(ProjectCanvasPropertyModel::ShowGridAction),
                            static_cast<QAction *>(m_addAction)}) {
        // An action that is already off is not remembered. This also keeps a second call to
        // disable from listing the same action twice.
        if (action && action->isEnabled()) {
            action->setEnabled(false);
            m_paintingActionsOff.emplace_back(action);
        }
    }
}

// Does nothing before the painter widget exists, so the mode handlers can call it at any time.
void LumekGui::closePainterPopovers()
{
    if (m_painterWidget)
        PopoverWidget::closePopovers(m_painterWidget.get());
}

// Makes the panel behind the Add action. It must come before createProjectToolBar(), which places
// that action. The widget belongs to the unique_ptr and has no parent.
void LumekGui::createPainterWidget()
{
    m_painterWidget = std::make_unique<PainterWidget>(m_engine);
    // An existing action is given the new widget instead of being replaced, so tool bars and
    // remembered pointers to it stay valid.
    if (!m_addAction)
        m_addAction = new PopoverWidgetAction(m_painterWidget.get(), this);
    else
        m_addAction->setWidget(m_painterWidget.get());
    m_addAction->setPopoverEdge(Qt::TopEdge);
    // The popover closes as soon as something to paint has been picked in it.
    if (StationPainter *stations = m_engine->stationPainter()) {
        // A null key means that the choice was cleared, not that something was picked, so the
        // popover stays open for it. NoType plays the same part for scenes below.
        connect(stations, &StationPainter::stationModelKeyChanged, this, [this](const StationModelKey &key) {
            if (!key.isNull())
                closePainterPopovers();
        });
    }
    if (ScenePainter *scenes = m_engine->scenePainter()) {
        connect(scenes, &ScenePainter::sceneTypeChanged, this, [this](quint8 type) {
            if (type != ScenePainter::NoType)
                closePainterPopovers();
        });
    }
}

// Needs m_mainMenu to exist already. Both tool bars get a button of their own for the one menu,
// and its text and icon come from the menu's action.
QToolButton *LumekGui::createMenuButton(QToolBar *toolBar)
{
    auto *button = new ToolButtonWithoutMenuArrow(toolBar);
    button->setDefaultAction(m_mainMenu->menuAction());
    button->setPopupMode(QToolButton::InstantPopup);
    toolBar->addWidget(button);
    return button;
}

// Needs the menu, the plan view and the Add action, so ensureProjectPage() calls it after making
// the last two. The order of the calls is the order on screen.
void LumekGui::createProjectToolBar()
{
    m_projectToolBar = new QToolBar(this);
    m_projectToolBar->setObjectName(QStringLiteral("pProjectToolBar"));
    m_projectToolBar->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    createMenuButton(m_projectToolBar);
    m_projectToolBar->addSeparator();
    LumekPreferences *preferences = m_engine->preferences();
    for (unsigned id : {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                        LumekPreferences::ToolsVisible})
        m_projectToolBar->addAction(preferences->action(id));
    m_projectToolBar->addSeparator();
    m_projectToolBar->addAction(m_engine->undoManager()->undoAction());
    m_projectToolBar->addAction(m_engine->undoManager()->redoAction());
    m_projectToolBar->addSeparator();
    m_planView->addZoomActions(m_projectToolBar);
    m_projectToolBar->addSeparator();
    m_projectToolBar->addAction(m_engine->projectCanvasPropertyModel()->action(ProjectCanvasPropertyModel::ShowGridAction));
    m_projectToolBar->addAction(preferences->action(LumekPreferences::SnapToGrid));
    m_projectToolBar->addSeparator();
    m_projectToolBar->addAction(m_filterAction);
    // The tool bar creates the button when the action is added, so it can be looked up and named
    // only after that.
    if (QWidget *button = m_projectToolBar->widgetForAction(m_filterAction))
        button->setObjectName(QStringLiteral("planItemVisibilityMaskToolButton"));
    // The Add action and the first helper action come after this spacer and so sit at the right
    // end.
    m_projectToolBar->addWidget(guiSpacer(m_projectToolBar));
    m_projectToolBar->addAction(m_addAction);
    if (QWidget *button = m_projectToolBar->widgetForAction(m_addAction))
        button->setObjectName(QStringLiteral("painterToolButton"));
    m_projectToolBar->addSeparator();
    m_projectToolBar->addAction(m_engine->helperLaunchActions()->action(0));
}

// Builds the window's fixed frame and leaves the project page an empty widget. It relies on the
// actions from the constructor and must run before a page can be shown.
void LumekGui::buildLayout()
{
    // 1-2: the pages and the panels.
    m_landingPage = new QWidget(this);
    m_landingPage->setObjectName(QStringLiteral("pLandingPage"));
    m_projectPage = new QWidget(this);
    m_projectPage->setObjectName(QStringLiteral("pProjectPage"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pStack"));
    m_stack->addWidget(m_landingPage);
    m_stack->addWidget(m_projectPage);
    // Called while the window is still hidden, so it sets the size policies and the current page
    // but schedules no fitting to the screen.
    showPage(m_landingPage);

    // 3: the main menu, without a parent.
    m_mainMenu = new QMenu;
    m_mainMenu->setObjectName(QStringLiteral("pMainMenu"));
    // Yields null when there is no application object, which is how such a window gets by without
    // the file actions.
    auto file = [this](TarnixApp::FileAction action) { return m_app ? m_app->fileAction(action) : nullptr; };
    HelperLaunchActions *helpers = m_engine->helperLaunchActions();
    const QList<QAction *> entries{
        file(TarnixApp::NewAction),
        file(TarnixApp::OpenAction),
        m_engine->controllerPropertyModel()->action(ControllerPropertyModel::UploadProjectAction),
        m_downloadProjectAction,
        file(TarnixApp::SaveAction),
        file(TarnixApp::SaveAsNewAction),
        m_saveForControllerAction,
        file(TarnixApp::CloseAction),
        nullptr,
        helpers->action(7),
        helpers->action(5),
        nullptr,
        m_themeAction,
        file(TarnixApp::PreferencesAction),
        m_engine->onlineNotificationMonitor()->action(),
        file(TarnixApp::AboutAction),
        m_engine->helpCenter()->action(),
        nullptr,
        file(TarnixApp::ExitAction),
    };
    // A null entry becomes a separator. Without an application the file entries are null too and
    // turn into separators; QMenu by default shows neighbouring ones as one.
    for (QAction *entry : entries) {
        if (entry)
            m_mainMenu->addAction(entry);
        else
            m_mainMenu->addSeparator();
    }
    // A parentless menu is a window of its own: without this the entries'
    // shortcuts (Ctrl+S, Ctrl+O, ...) would work only while it is open.
    QWidget::addActions(m_mainMenu->actions());

    // 4: the landing page's tool bar.
    m_landingToolBar = new QToolBar(this);
    m_landingToolBar->setObjectName(QStringLiteral("pLandingToolBar"));
    createMenuButton(m_landingToolBar);
    if (m_styleHelperAction)
        m_landingToolBar->addAction(m_styleHelperAction);
    m_landingToolBar->addWidget(guiSpacer(m_landingToolBar));
    m_landingToolBar->addAction(m_engine->announcementDatabase()->action());

    // 7-8: the landing page and the window.
    QBoxLayout *landing = guiBox(QBoxLayout::TopToBottom, m_landingPage);
    landing->addWidget(m_landingToolBar, 0);
    landing->addWidget(new LandingWidget(m_app ? m_app->recentFiles() : nullptr), 1);
    guiBox(QBoxLayout::TopToBottom, this)->addWidget(m_stack, 1);

    // 9: the overlays.
    m_progressOverlay = new LumekProgressOverlayWidget(this);
    // Qt stacks a later child above its earlier siblings, so both overlays lie over the page
    // stack. Panels added to the project page afterwards are inside the stack and stay underneath.
    m_walkthroughOverlay = new WalkthroughOverlay(m_engine->walkthroughExecutor(), this);

    // 11.
    retranslateUi();
    // The Add action does not exist yet; ensureProjectPage() repeats both calls once it does.
    applyTheme();

    // 12: 1024 x 768 at 96 DPI, cut to the available area, centred without
    // its origin.
    QRect defaultRect;
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // With 1920 x 1040 available at 96 DPI the window is 1024 x 768 at (448, 136). With 1280 x
        // 720 available the height is cut to 720 and the position becomes (128, 0).
        const QRect available = screen->availableGeometry();
        const int width = std::min(available.width(), int(dpiScaled(1024)));
        const int height = std::min(available.height(), int(dpiScaled(768)));
        defaultRect =
            QRect((available.width() - width) / 2, (available.height() - height) / 2, width, height);
    }
    // The computed rectangle is just the default to fall back on. Without a primary screen it is
    // an empty one.
    Tarnix::restoreGeometry(VersionedSettings::instance(), this, QStringLiteral("LumekGui"), defaultRect);
}

// Builds the page once: m_planView doubles as the mark that this has been done. Before
// buildLayout() there is no page to fill and the call has no effect.
void LumekGui::ensureProjectPage()
{
    // The panels, the project page's tool bar and the page itself (steps
    // 1-2, 5-6, 10 and 13-14 of the layout) are made when first needed: a
    // start shows the landing page, and they were a third of its making.
    if (m_planView || !m_projectPage)
        return;
    // Set ahead of the other panels, so a call that comes back here while they are being made
    // returns at once instead of building a second set.
    m_planView = new LumekPlanView(m_engine);
    m_planView->setObjectName(QStringLiteral("pPlanView"));
    m_browser = new Browser(m_engine);
    m_propertiesWidget = new PropertiesWidget(m_engine);
    m_stateToolBar = new StateToolBar(m_engine->stateMachine()->stack());
    m_contextWidget = new ContextWidget(m_engine);
    createPainterWidget();

    // 5: the project page's tool bar.
    createProjectToolBar();

    // 6: the project page: the browser right of the canvas, the properties
    // right of both, the tools below all three.
    auto *canvasColumn = new QWidget;
    QBoxLayout *canvas = guiBox(QBoxLayout::TopToBottom, canvasColumn);
    canvas->addWidget(m_projectToolBar, 0);
    canvas->addWidget(m_planView, 1);
    canvas->addWidget(new LineWidget(Qt::Horizontal), 0);
    canvas->addWidget(m_stateToolBar, 0);
    m_browserSplitter = new QSplitter(Qt::Horizontal);
    m_browserSplitter->setObjectName(QStringLiteral("browserSplitter"));
    // Neither pane can be dragged down to nothing; hiding one is left to its preference, which
    // keeps the menu state and the screen in agreement.
    m_browserSplitter->setChildrenCollapsible(false);
    m_browserSplitter->addWidget(canvasColumn);
    m_browserSplitter->addWidget(m_browser);
    // Extra width goes to the canvas, while the browser keeps its size when the window grows. The
    // vertical splitter treats the tools in the same way.
    m_browserSplitter->setStretchFactor(0, 1);
    m_browserSplitter->setStretchFactor(1, 0);
    // The dividing line and the properties share this panel so that they are shown and hidden
    // together. It sits beside the splitter, not in it, so its width is not set by dragging.
    m_propertiesPanel = new QWidget;
    m_propertiesPanel->setObjectName(QStringLiteral("pPropertiesPanel"));
    QBoxLayout *properties = guiBox(QBoxLayout::LeftToRight, m_propertiesPanel);
    properties->addWidget(new LineWidget(Qt::Vertical), 0);
    properties->addWidget(m_propertiesWidget, 1);
    auto *upperArea = new QWidget;
    QBoxLayout *upper = guiBox(QBoxLayout::LeftToRight, upperArea);
    upper->addWidget(m_browserSplitter, 1);
    upper->addWidget(m_propertiesPanel, 0);
    m_contextSplitter = new QSplitter(Qt::Vertical);
    m_contextSplitter->setObjectName(QStringLiteral("contextSplitter"));
    m_contextSplitter->setChildrenCollapsible(false);
    m_contextSplitter->addWidget(upperArea);
    m_contextSplitter->addWidget(m_contextWidget);
    m_contextSplitter->setStretchFactor(0, 1);
    m_contextSplitter->setStretchFactor(1, 0);
    guiBox(QBoxLayout::TopToBottom, m_projectPage)->addWidget(m_contextSplitter, 1);

    // 10, and the texts and icons of the Add action.
    SplitterGeometryManager &splitters = SplitterGeometryManager::instance();
    // Index 1 is the side pane of each splitter, the browser here and the tools below. A splitter
    // has to be registered before restore() can be asked for it.
    splitters.registerSplitter(m_browserSplitter, 1, QStringLiteral("Geometry/BrowserSplitterWidth"), 0);
    splitters.registerSplitter(m_contextSplitter, 1, QStringLiteral("Geometry/ContextTabSplitterHeight"), 0);
    retranslateUi();
    applyTheme();

    // 13-14.
    splitters.restore(m_browserSplitter);
    splitters.restore(m_contextSplitter);
    LumekPreferences *preferences = m_engine->preferences();
    m_browser->setVisible(preferences->value(LumekPreferences::BrowserVisible).toBool());
    m_propertiesPanel->setVisible(preferences->value(LumekPreferences::PropertiesVisible).toBool());
    m_contextWidget->setVisible(preferences->value(LumekPreferences::ToolsVisible).toBool());
}

// Applies a changed visibility to its panel. Ids other than the three panel preferences, the theme
// among them, need nothing here.
void LumekGui::onPreferenceChanged(int id, const QVariant &value)
{
    // Before the project page is made there is no panel to show or hide;
    // it takes the preferences when it is made.
    if (!m_planView)
        return;
    switch (id) {
    case LumekPreferences::BrowserVisible:
        m_browser->setVisible(value.toBool());
        break;
    case LumekPreferences::PropertiesVisible:
        // Hides the panel and not just the widget in it, or the dividing line would remain.
        m_propertiesPanel->setVisible(value.toBool());
        break;
    case LumekPreferences::ToolsVisible:
        m_contextWidget->setVisible(value.toBool());
        break;
    default:
        break;
    }
}

// Shows the page of an open project. The panels are made first and set to their starting view
// before the page comes to the front, so the user does not see them change.
void LumekGui::showProjectPage()
{
    ensureProjectPage();
    // Downloading is offered while no project is open, saving for a controller while one is;
    // showLandingPage() reverses both.
    m_downloadProjectAction->setEnabled(false);
    m_saveForControllerAction->setEnabled(true);
    // Each note is written before its step, so the last one in the log names the step that was
    // under way.
    EngineLog::note(QStringLiteral("LumekPlanView::zoomToFit"));
    // Queued: the plan scene is filled by the open's later steps.
    if (m_planView)
        QMetaObject::invokeMethod(m_planView, &PlanView::zoomToFit, Qt::QueuedConnection);
    EngineLog::note(QStringLiteral("Browser::showFixturesPage"));
    if (m_browser)
        m_browser->showFixturesPage();
    EngineLog::note(QStringLiteral("ContextWidget::showCurrentContextTab"));
    if (m_contextWidget)
        m_contextWidget->showCurrentContextTab();
    EngineLog::note(QStringLiteral("PainterWidget::scrollLibrariesToTop"));
    if (m_painterWidget)
        m_painterWidget->scrollLibrariesToTop();
    showPage(m_projectPage);
}

// The counterpart for a closed project. It does not make the project page: a window that has never
// shown one has no patch view to reset.
void LumekGui::showLandingPage()
{
    m_downloadProjectAction->setEnabled(true);
    m_saveForControllerAction->setEnabled(false);
    EngineLog::note(QStringLiteral("ContextWidget::resetPatchView"));
    if (m_contextWidget)
        m_contextWidget->resetPatchView();
    showPage(m_landingPage);
}

// Switches pages without letting the hidden one influence the window's size. Before buildLayout()
// there is no stack and nothing happens.
void LumekGui::showPage(QWidget *page)
{
    if (!m_stack)
        return;
    // Measured before the switch, because fitToScreen() needs the size the window had before the
    // new page could enlarge it.
    const QSize before = window()->size();
    // A stack is as large as its largest page: the page not shown must not
    // keep the window from fitting a small screen, and the window's layout
    // must learn the new minimum at once, not from a stale cache.
    for (QWidget *each : {m_landingPage, m_projectPage})
        if (each)
            each->setSizePolicy(each == page ? QSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred)
                                             : QSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored));
    m_stack->setCurrentWidget(page);
    m_stack->updateGeometry();
    // The page's minimum is larger while its layout settles, and a shown
    // window grows to that at once: it comes back inside the screen
    // afterwards. A window not shown yet keeps the size it is given.
    if (window()->isVisible())
        QTimer::singleShot(0, this, [this, before] { fitToScreen(before); });
}

// Shrinks the window if the page change made it outgrow the screen. With room for 1280 x 690, a
// window that grew from 1024 x 690 to 1024 x 800 goes back to 1024 x 690. One that was 900 high
// before may stay 900 high, since the limit is the larger of the room and the old size.
void LumekGui::fitToScreen(const QSize &before)
{
    QWidget *top = window();
    const QScreen *screen = top->screen();
    // A maximised or full-screen window has its size from the window system, and a hidden one may
    // have been closed since the timer was set.
    if (!screen || !top->isVisible() || top->isMaximized() || top->isFullScreen())
        return;
    // The title bar and borders count against the screen but not in size(), so they are taken off
    // first. The room is never less than the layout's minimum, which a resize could not get below
    // anyway.
    const QSize frame = top->frameGeometry().size() - top->size();
    const QSize room = (screen->availableGeometry().size() - frame).expandedTo(top->minimumSizeHint());
    // Only what the page change added is taken back: a window sized larger
    // on purpose keeps its size.
    const QSize fitted = top->size().boundedTo(room.expandedTo(before));
    if (fitted != top->size())
        top->resize(fitted);
}

// Passes a change of selection to the panels that exist. The properties are not given the two sets
// and merely told to update their page.
void LumekGui::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    EngineLog::note(QStringLiteral("LumekGui::onSelectionChanged"));
    if (m_browser)
        m_browser->onSelectionChanged(deselected, selected);
    if (m_propertiesWidget)
        m_propertiesWidget->updatePage();
    if (m_contextWidget)
        m_contextWidget->onSelectionChanged(deselected, selected);
}

// True means that the walkthrough overlay has claimed the event. Without an overlay no event is
// held back.
bool LumekGui::filterWalkthroughEvent(QObject *receiver, QEvent *event)
{
    return m_walkthroughOverlay && m_walkthroughOverlay->filterEvent(receiver, event);
}

// The callbacks capture nothing and get the window through the user pointer, so the handler must
// not outlive the window. The overlay is looked up at each report, not once at creation.
std::unique_ptr<ProgressHandler> LumekGui::createProgressHandler()
{
    return std::make_unique<ProgressHandler>(
        [](uint64_t done, uint64_t total, void *user) {
            if (auto *overlay = static_cast<LumekGui *>(user)->m_progressOverlay)
                overlay->setProgress(done, total);
        },
        [](const QString &text, const QString &detail, void *user) {
            if (auto *overlay = static_cast<LumekGui *>(user)->m_progressOverlay)
                overlay->setTexts(text, detail);
        },
        this);
}

// Qt draws the mark at the "[*]" of the title, which updateWindowTitle() includes whenever there
// is a project.
void LumekGui::setProjectModified(bool modified) { setWindowModified(modified); }

// There are three forms: the file's name for a saved project, "Unsaved" for one with a database
// but no path, and the bare product name otherwise. "/shows/hall.kmproj" gives "hall.kmproj[*] - "
// followed by the product name.
void LumekGui::updateWindowTitle()
{
    const QString product = ProductName;
    const QString path = m_app ? m_app->projectPath() : QString();
    if (!path.isEmpty()) {
        // A "[*]" of the file's own name is doubled so that it is shown, not
        // taken for the modified mark.
        const QString name = QFileInfo(path).fileName().replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
        setWindowTitle(name + QStringLiteral("[*] - ") + product);
    } else if (m_app && m_app->project() && m_app->project()->dbId() >= 0)
        setWindowTitle(guiTr("Unsaved") + QStringLiteral("[*] - ") + product);
    else
        setWindowTitle(product);
}

// Runs once for the frame and again when the project page is made, so it tests for the parts that
// may still be missing and can be repeated freely.
void LumekGui::retranslateUi()
{
    if (m_mainMenu)
        setActionTexts(m_mainMenu->menuAction(), guiTr("Main menu"), guiTr("File management and project preferences"));
    setActionTexts(m_downloadProjectAction, guiTr("Download Project..."), QString());
    setActionTexts(m_saveForControllerAction, guiTr("Save Project for %1...").arg(deviceModelName(7, 0, false)),
                   QString());
    setActionTexts(m_filterAction, guiTr("Filter..."), guiTr("Select which item types to display on the canvas"));
    if (m_addAction)
        setActionTexts(m_addAction, guiTr("Add..."), guiTr("Add new items to the project"));
    updateThemeActionText();
}

// The text names the theme that a click leads to, not the one in use. Any stored value other than
// "dark" counts as light.
void LumekGui::updateThemeActionText()
{
    const bool dark = m_engine->preferences()->value(LumekPreferences::Theme).toString() == QLatin1String("dark");
    m_themeAction->setText(dark ? guiTr("Switch to Light Theme") : guiTr("Switch to Dark Theme"));
}

// From "light" the preference becomes "dark" and the action then reads "Switch to Light Theme".
// The text is refreshed after the value is set, because it is worked out from the preference.
void LumekGui::toggleTheme()
{
    LumekPreferences *preferences = m_engine->preferences();
    const bool dark = preferences->value(LumekPreferences::Theme).toString() == QLatin1String("dark");
    preferences->setValue(LumekPreferences::Theme, dark ? QStringLiteral("light") : QStringLiteral("dark"));
    updateThemeActionText();
}

QAction *LumekGui::filterAction() const { return m_filterAction; }

// Fetches the icons anew, as they depend on the theme. It is called from both layout steps and on
// a change of style, so the menu and the Add action are tested before use.
void LumekGui::applyTheme()
{
    m_popoverDelegate->applyTheme();
    m_filterAction->applyTheme();
    m_themeAction->setIcon(themeIcon(QStringLiteral("toggle_theme")));
    if (m_addAction)
        m_addAction->setIcon(themeIcon(QStringLiteral("add")));
    if (m_mainMenu)
        m_mainMenu->menuAction()->setIcon(themeIcon(QStringLiteral("hamburger_menu")));
    updateThemeActionText();
}

void LumekGui::showAbout() { WizardLauncher::exec(m_engine, QStringLiteral("AboutHelper")); }

bool LumekGui::event(QEvent *event)
{
    // A style change is dealt with completely here and is not passed to QWidget; other events are.
    if (event->type() == QEvent::StyleChange) {
        applyTheme();
        return true;
    }
    return QWidget::event(event);
}

void LumekGui::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape asks the current mode to end instead of acting on it directly, so each state
        // decides what leaving means. The machine takes ownership of the posted event, which
        // therefore must be made on the heap.
        m_engine->stateMachine()->postEvent(new ExitCurrentModeEvent, QStateMachine::NormalPriority);
        event->accept();
    }
}

// A close event counts as accepted unless it is ignored, so the window stays open just when the
// application reports that the project was not closed. Without an application it closes unasked.
void LumekGui::closeEvent(QCloseEvent *event)
{
    if (m_app && !m_app->closeProjectWithPrompt())
        event->ignore();
}

// Keeps the geometry each time the window is hidden. The destructor does the same for a window
// that is still visible at the end.
void LumekGui::hideEvent(QHideEvent *event)
{
    SplitterGeometryManager::instance().save();
    Tarnix::saveGeometry(VersionedSettings::instance(), this, QStringLiteral("LumekGui"));
    QWidget::hideEvent(event);
}
