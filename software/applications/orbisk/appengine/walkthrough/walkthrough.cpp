/*
 * Runs guided tours step by step and holds the list of walkthroughs and the steps they point at.
 * The library creates a sequence, WalkthroughExecutor::start() takes it over, and the sequence
 * creates one step at a time. Events enter through handleEvent(), go to the current step first,
 * and a step's completed or cancelled signal moves the sequence on or ends the run. Steps and
 * sequences are often the sender of the signal that replaces them, so both are let go with
 * deleteLater(). The steps find their target widgets by object name or class name when
 * constructed.
 */
#include "orbisk/appengine/walkthrough/walkthrough.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_preferences.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/appengine/simulation/simulation_controller.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/widgets/lumek_tab_widget.h"
#include "orbisk/widgets/home_widget.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/walkthroughs/walkthrough_catalogue.h"
#include "orbisk/appengine/scene_painter.h"

#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/settings/versioned_settings.h"
#include "tarnix_core/util/natural_compare.h"

#include "tarnix_widgets/plan_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolBar>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void walkthroughAssert(const char *condition, int line)
{
    // Aborts in every build, unlike assert(), which NDEBUG removes.
    std::fprintf(stderr, "Assert: '%s' is FALSE (line %d of software/applications/orbisk/appengine/walkthrough/walkthrough)\n",
                 condition, line);
    std::abort();
}

} // namespace

// Mode 1 allows stepping by hand; with any other value only the steps themselves move the
// sequence.
WalkthroughSequence::WalkthroughSequence(qint64 stepCount, int navigationMode)
    : m_navigationMode(navigationMode), m_stepCount(stepCount)
{
}

WalkthroughSequence::~WalkthroughSequence()
{
    // Deferred, as the step may still be inside one of its own signals.
    if (m_currentStep)
        m_currentStep->deleteLater();
}

// Replaces the current step by the one at m_stepIndex. The index must be below the step count, so
// a sequence of zero steps aborts as soon as it is started.
void WalkthroughSequence::showStep()
{
    if (!(m_stepIndex < m_stepCount))
        walkthroughAssert("stepIndex < stepCount", 65);
    if (m_currentStep) {
        // The old step lives on until the event loop deletes it; without the disconnect a late
        // completed signal would skip a step.
        disconnect(m_currentStep, nullptr, this, nullptr);
        m_currentStep->deleteLater();
    }
    // Held as a raw pointer from here on; the next showStep() or the destructor lets it go.
    m_currentStep = createStep(m_stepIndex).release();
    if (!m_currentStep)
        walkthroughAssert("currentStep", 75);
    connect(m_currentStep, &WalkthroughStep::completed, this, &WalkthroughSequence::advance);
    connect(m_currentStep, &WalkthroughStep::cancelled, this, &WalkthroughSequence::cancelled);
    // Comes last, because the executor reads the new step's target in response.
    emit stepChanged();
}

void WalkthroughSequence::advance()
{
    // With three steps the index goes 0, 1, 2; advancing from 2 emits completed and leaves the
    // index at 2.
    if (m_stepIndex >= m_stepCount - 1) {
        emit completed();
        return;
    }
    ++m_stepIndex;
    showStep();
}

void WalkthroughSequence::stepForward()
{
    // On the last step this completes the sequence, just as the step itself would.
    if (m_navigationMode == 1)
        advance();
}

void WalkthroughSequence::stepBack()
{
    // The first step has nothing before it, so the index does not go below 0.
    if (m_navigationMode != 1 || m_stepIndex <= 0)
        return;
    --m_stepIndex;
    showStep();
}

Walkthrough::Walkthrough(std::unique_ptr<WalkthroughAvailability> availability)
    : m_availability(std::move(availability))
{
    // Without an availability object the walkthrough counts as available, and there is no signal
    // to pass on.
    if (m_availability)
        connect(m_availability.get(), &WalkthroughAvailability::availabilityChanged, this,
                &Walkthrough::availabilityChanged);
}

Walkthrough::~Walkthrough() = default;

WalkthroughExecutor::WalkthroughExecutor() = default;
WalkthroughExecutor::~WalkthroughExecutor() = default;

// Takes ownership of the sequence. A null one just drops the running sequence, without a finished
// signal.
void WalkthroughExecutor::start(std::unique_ptr<WalkthroughSequence> sequence)
{
    // A running sequence is replaced without finished; it goes once the
    // handler that started the new one has returned, as it may be the caller.
    if (m_sequence) {
        disconnect(m_sequence.get(), nullptr, this, nullptr);
        m_sequence.release()->deleteLater();
    }
    m_sequence = std::move(sequence);
    m_target = nullptr;
    if (!m_sequence)
        return;
    WalkthroughSequence *running = m_sequence.get();
    connect(running, &WalkthroughSequence::stepChanged, this, [this, running] {
        // The target is taken before the signal goes out, so listeners already see the new step's
        // widget.
        m_target = running->currentStep() ? running->currentStep()->target() : nullptr;
        emit stepChanged();
    });
    connect(running, &WalkthroughSequence::completed, this, &WalkthroughExecutor::finish);
    connect(running, &WalkthroughSequence::cancelled, this, &WalkthroughExecutor::finish);
    // The order matters: begin() precedes the first step. The raw pointer stays usable even if one
    // of these calls ends the run, because finish() only defers the deletion.
    running->begin();
    running->m_stepIndex = 0;
    running->showStep();
    emit stepChanged();
}

void WalkthroughExecutor::finish()
{
    // A step left behind may still signal until it goes; the ended run must
    // not reach a run started after it.
    WalkthroughSequence *ended = m_sequence.get();
    if (ended)
        disconnect(ended, nullptr, this, nullptr);
    // Emitted while the sequence is still held, so that a handler can still read the last step.
    emit finished();
    // The sequence may be the sender: it goes once its signal has returned.
    if (ended && m_sequence.get() == ended) {
        // Reached only when the handler left this run in place. If it started another, start() has
        // already let the old sequence go, and m_sequence is the new one.
        m_sequence.release()->deleteLater();
        m_target = nullptr;
    }
}

QString WalkthroughExecutor::prompt() const { return step() ? step()->prompt() : QString(); }
QString WalkthroughExecutor::detail() const { return step() ? step()->detail() : QString(); }

QRect WalkthroughExecutor::highlightRect() const
{
    WalkthroughStep *current = step();
    if (!current)
        return QRect();
    const QRect own = current->highlightRect();
    // A step without a rectangle of its own lights its whole target: a 200 by 30 widget gives (0,
    // 0, 200, 30), in the target's own coordinates.
    if (own.isEmpty() && m_target)
        return QRect(QPoint(0, 0), m_target->size());
    return own;
}

WalkthroughAnchor WalkthroughExecutor::tipAnchor() const { return step() ? step()->tipAnchor() : 0; }
WalkthroughAnchor WalkthroughExecutor::targetAnchor() const { return step() ? step()->targetAnchor() : 0; }

// True means the event is consumed and should go no further.
bool WalkthroughExecutor::handleEvent(QObject *receiver, QEvent *event)
{
    if (!m_sequence)
        return false;
    // The step comes first and may use up a key before the navigation below sees it.
    if (WalkthroughStep *current = step(); current && current->observeEvent(receiver, event))
        return true;
    // The sequence is tested again because the step may have completed or cancelled while it
    // looked at the event, which can end the run.
    if (event->type() != QEvent::KeyPress || !m_sequence)
        return false;
    WalkthroughSequence *running = m_sequence.get();
    switch (static_cast<QKeyEvent *>(event)->key()) {
    // Ends the run but leaves the key to its receiver.
    case Qt::Key_Escape: finish(); return false;
    case Qt::Key_Tab:
        // Tab and Backtab are swallowed in every mode while a sequence runs, so the keyboard focus
        // does not wander away from the step.
        if (running->navigationMode() == 1)
            running->stepForward();
        return true;
    case Qt::Key_Backtab:
        if (running->navigationMode() == 1 && running->stepIndex() > 0)
            running->stepBack();
        return true;
    default: return false;
    }
}

WalkthroughLibrary::WalkthroughLibrary(LumekAppEngine *engine)
{
    for (std::unique_ptr<Walkthrough> &walkthrough : createWalkthroughCatalogue(engine)) {
        const QUuid uuid = walkthrough->uuid();
        // Captures the id, not the row, and looks the row up when the signal comes.
        connect(walkthrough.get(), &Walkthrough::availabilityChanged, this, [this, uuid] {
            for (size_t row = 0; row < m_walkthroughs.size(); ++row)
                if (m_walkthroughs[row]->uuid() == uuid) {
                    const QModelIndex changed = index(int(row));
                    // The empty role list means anything may have changed; what changes here is
                    // the enabled flag, which has no role.
                    emit dataChanged(changed, changed, {});
                }
        });
        // Only the pointer moves, so the connection made above stays valid.
        m_walkthroughs.push_back(std::move(walkthrough));
    }
}

WalkthroughLibrary::~WalkthroughLibrary() = default;

int WalkthroughLibrary::rowCount(const QModelIndex &) const { return int(m_walkthroughs.size()); }

QVariant WalkthroughLibrary::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const Walkthrough *walkthrough = m_walkthroughs[size_t(index.row())].get();
    switch (role) {
    case Qt::DisplayRole: return walkthrough->title();
    case UuidRole: return walkthrough->uuid();
    default: return QVariant();
    }
}

Qt::ItemFlags WalkthroughLibrary::flags(const QModelIndex &index) const
{
    // An invalid index gets this flag alone. The enabled flag carries availability to views and to
    // the sort model.
    Qt::ItemFlags flags = Qt::ItemNeverHasChildren;
    if (checkIndex(index, CheckIndexOption::IndexIsValid) &&
        isAvailable(m_walkthroughs[size_t(index.row())]->uuid()))
        flags |= Qt::ItemIsEnabled;
    return flags;
}

// Null for an id that is not in the list; the library keeps ownership.
Walkthrough *WalkthroughLibrary::find(const QUuid &uuid) const
{
    for (const auto &walkthrough : m_walkthroughs)
        if (walkthrough->uuid() == uuid)
            return walkthrough.get();
    return nullptr;
}

bool WalkthroughLibrary::isAvailable(const QUuid &uuid) const
{
    const Walkthrough *walkthrough = find(uuid);
    // An unknown id is unavailable, while a known walkthrough without an availability object can
    // be run at any time.
    return walkthrough && (!walkthrough->availability() || walkthrough->availability()->isAvailable());
}

std::unique_ptr<WalkthroughSequence> WalkthroughLibrary::createSequence(const QUuid &uuid) const
{
    Walkthrough *walkthrough = find(uuid);
    // Checks only that the id is known; availability is a separate question, answered by
    // isAvailable().
    return walkthrough ? walkthrough->createSequence() : nullptr;
}

WalkthroughSortFilterModel::WalkthroughSortFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // A changed availability arrives as dataChanged and moves the row to its new place.
    setDynamicSortFilter(true);
    sort(0, Qt::AscendingOrder);
}

bool WalkthroughSortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const bool leftEnabled = left.flags().testFlag(Qt::ItemIsEnabled);
    const bool rightEnabled = right.flags().testFlag(Qt::ItemIsEnabled);
    if (leftEnabled != rightEnabled)
        return leftEnabled;
    return Tarnix::naturalCompare(left.data().toString(), right.data().toString()) < 0;
}

bool walkthroughSeen(VersionedSettings &settings, const QUuid &walkthrough)
{
    // A walkthrough with nothing stored counts as not seen.
    return settings.value(LumekAppEngine::walkthroughSeenKey(walkthrough), false, true).toBool();
}

void setWalkthroughSeen(VersionedSettings &settings, const QUuid &walkthrough)
{
    settings.setValue(LumekAppEngine::walkthroughSeenKey(walkthrough), true);
}

void resetWalkthroughsSeen(VersionedSettings &settings) { settings.clearGroup(QStringLiteral("Walkthrough"), true); }

// More than a lookup: it also has the window ensure its project page, so every step built on it
// does so too. Null without an engine or a window.
QWidget *NamedWidgetStep::mainWindow(LumekAppEngine *engine)
{
    LumekGui *window = engine ? engine->gui() : nullptr;
    if (window)
        window->ensureProjectPage();
    return window;
}

QWidget *NamedWidgetStep::named(LumekAppEngine *engine, const QString &name, const char *className)
{
    QWidget *window = mainWindow(engine);
    if (!window)
        return nullptr;
    // Several widgets may carry the same name; the class tells them apart, and a null class takes
    // the first one found.
    for (QWidget *child : window->findChildren<QWidget *>(name))
        if (!className || child->inherits(className))
            return child;
    return nullptr;
}

QWidget *NamedWidgetStep::descendant(LumekAppEngine *engine, const char *className)
{
    if (QWidget *window = mainWindow(engine))
        for (QWidget *child : window->findChildren<QWidget *>())
            if (child->inherits(className))
                return child;
    return nullptr;
}

bool NamedWidgetStep::observeEvent(QObject *receiver, QEvent *event)
{
    // The widget test makes the cast valid. The signal may already replace this step, but its
    // deletion is deferred, so returning afterwards is fine.
    if (event->type() == QEvent::Show && receiver->isWidgetType() && completesOn(static_cast<QWidget *>(receiver)))
        emit completed();
    // The step only watches: the show event still reaches its widget.
    return false;
}

RaiseControlTab::RaiseControlTab(LumekAppEngine *engine)
    : NamedWidgetStep(0x0201, 0x0001)
{
    QWidget *window = mainWindow(engine);
    if (!window)
        return;
    // A widget of that name but another class gives null, and the step is left without a target.
    auto *tabs = qobject_cast<LumekTabWidget *>(window->findChild<QWidget *>(QStringLiteral("selectionContextTabWidget")));
    m_completion = window->findChild<QWidget *>(QStringLiteral("controlContextWidget"));
    if (!tabs)
        return;
    m_target = tabs->tabBar();
    // Finds the first tab whose page is the control widget or contains it; the widget may sit at
    // any depth inside the page.
    int holder = -1;
    for (int tab = 0; tab < tabs->count() && holder < 0; ++tab) {
        QWidget *page = tabs->widget(tab);
        if (page && m_completion && (page == m_completion || page->isAncestorOf(m_completion)))
            holder = tab;
    }
    // Without the page the rectangle is null, so the whole tab bar is lit.
    m_highlight = tabs->tabBar()->tabRect(holder);
}

QString RaiseControlTab::prompt() const { return QCoreApplication::translate("RaiseControlTab", "Click Control."); }

ShowPainterLibrary::ShowPainterLibrary(LumekAppEngine *engine, const QString &buttonName, const QString &pageName)
    : NamedWidgetStep(0x0102, 0x0100), m_engine(engine)
{
    // descendant() has matched the class by name, which is what makes the static cast valid; a
    // null result stays null.
    auto *painter = static_cast<PainterWidget *>(descendant(engine, "PainterWidget"));
    m_painterWidget = painter;
    if (!painter)
        return;
    // Back to the page with the painter buttons first.
    painter->showButtonsPage();
    // Looked up inside the painter widget only, so equal names elsewhere in the window do not
    // matter.
    m_target = painter->findChild<QWidget *>(buttonName);
    m_completion = painter->findChild<QWidget *>(pageName);
}

bool ShowPainterLibrary::observeEvent(QObject *receiver, QEvent *event)
{
    // Hiding the painter widget is left to the subclass, since it can mean that the user gave up
    // or that painting has begun.
    if (event->type() == QEvent::Hide && m_painterWidget && receiver == m_painterWidget) {
        painterWidgetHidden();
        return false;
    }
    return NamedWidgetStep::observeEvent(receiver, event);
}

void ShowFixtureLibrary::painterWidgetHidden()
{
    FixturePainter *painter = m_engine ? m_engine->fixturePainter() : nullptr;
    // A policy means a fixture is being painted, and the step goes on; without one the hidden
    // widget leaves nothing to click.
    if (!painter || !painter->policy())
        emit cancelled();
}

void ShowSceneLibrary::painterWidgetHidden()
{
    ScenePainter *painter = m_engine ? m_engine->scenePainter() : nullptr;
    // The same test for scenes: a chosen scene type keeps the step alive.
    if (!painter || painter->sceneType() == ScenePainter::NoType)
        emit cancelled();
}

ShowFixtureLibrary::ShowFixtureLibrary(LumekAppEngine *engine)
    : ShowPainterLibrary(engine, QStringLiteral("fixturePainterButton"), QStringLiteral("fixtureLibraryWidget"))
{
}

QString ShowFixtureLibrary::prompt() const
{
    return QCoreApplication::translate("ShowFixtureLibrary", "Click Fixtures.");
}

ShowSceneLibrary::ShowSceneLibrary(LumekAppEngine *engine)
    : ShowPainterLibrary(engine, QStringLiteral("scenePainterButton"), QStringLiteral("sceneLibraryWidget"))
{
}

QString ShowSceneLibrary::prompt() const { return QCoreApplication::translate("ShowSceneLibrary", "Click Scenes."); }

ShowPainterWidget::ShowPainterWidget(LumekAppEngine *engine) : NamedWidgetStep(0x0001, 0x0201)
{
    if (QWidget *window = mainWindow(engine))
        m_target = window->findChild<QWidget *>(QStringLiteral("painterToolButton"));
}

QString ShowPainterWidget::prompt() const
{
    return QCoreApplication::translate("ShowPainterWidget", "Click to open the library.");
}

// Goes by class, so the step completes on a painter widget that was not there when the step was
// built.
bool ShowPainterWidget::completesOn(QWidget *shown) const { return shown && shown->inherits("PainterWidget"); }

HighlightCanvas::HighlightCanvas(LumekAppEngine *engine) : NamedWidgetStep(0x0000, 0x0000)
{
    if (QWidget *window = mainWindow(engine))
        m_target = window->findChild<Tarnix::PlanView *>();
}

QString HighlightCanvas::prompt() const { return QCoreApplication::translate("HighlightCanvas", "Canvas"); }

QString HighlightCanvas::detail() const
{
    return QCoreApplication::translate("HighlightCanvas",
                                       "Most items in a project are present on the canvas, the overview of a project.");
}

HighlightBrowser::HighlightBrowser(LumekAppEngine *engine) : NamedWidgetStep(0x0102, 0x0100)
{
    m_target = descendant(engine, "Browser");
}

QString HighlightBrowser::prompt() const { return QCoreApplication::translate("HighlightBrowser", "Browser"); }

QString HighlightBrowser::detail() const
{
    return QCoreApplication::translate("HighlightBrowser", "A list view of the items in a project.");
}

HighlightProperties::HighlightProperties(LumekAppEngine *engine) : NamedWidgetStep(0x0102, 0x0100)
{
    m_target = descendant(engine, "PropertiesWidget");
}

QString HighlightProperties::prompt() const
{
    return QCoreApplication::translate("HighlightProperties", "Properties");
}

QString HighlightProperties::detail() const
{
    return QCoreApplication::translate("HighlightProperties",
                                       "Adjust settings and perform actions for the selected item.");
}

HighlightTools::HighlightTools(LumekAppEngine *engine) : NamedWidgetStep(0x0201, 0x0001)
{
    m_target = descendant(engine, "ContextWidget");
}

QString HighlightTools::prompt() const { return QCoreApplication::translate("HighlightTools", "Tools"); }

QString HighlightTools::detail() const
{
    return QCoreApplication::translate("HighlightTools",
                                       "Patch fixtures, adjust control parameters and associate networked devices.");
}

HighlightSimulation::HighlightSimulation(LumekAppEngine *engine) : NamedWidgetStep(0x0201, 0x0001)
{
    // The fallback target: it stays when the tool bar, the controller or one of the two buttons is
    // missing.
    m_target = descendant(engine, "ContextWidget");
    QWidget *window = mainWindow(engine);
    QWidget *tabs = window ? window->findChild<QWidget *>(QStringLiteral("selectionContextTabWidget")) : nullptr;
    auto *bar = tabs ? tabs->findChild<QToolBar *>() : nullptr;
    SimulationController *simulation = engine ? engine->simulationController() : nullptr;
    if (!bar || !simulation)
        return;
    QWidget *first = simulation->widgetForAction(SimulatorActions::Play, bar);
    QWidget *last = simulation->widgetForAction(SimulatorActions::Stop, bar);
    if (!first || !last)
        return;
    // Changed together with the highlight, whose coordinates are relative to the bar.
    m_target = bar;
    // Spans from the first button's top left to the last one's bottom right. With Play at (40, 2)
    // and Stop at (100, 2), both 24 by 24, the corners are (40, 2) and (124, 26). mapTo() needs
    // the bar to be an ancestor of both buttons.
    m_highlight = QRect(first->mapTo(bar, QPoint(0, 0)), last->mapTo(bar, QPoint(last->width(), last->height())));
}

QString HighlightSimulation::prompt() const
{
    return QCoreApplication::translate("HighlightSimulation", "Simulation");
}

QString HighlightSimulation::detail() const
{
    return QCoreApplication::translate("HighlightSimulation", "Simulate your project.");
}

HighlightHome::HighlightHome(LumekAppEngine *engine) : NamedWidgetStep(0x0200, 0x0000)
{
    m_target = descendant(engine, "ContextWidget");
    // Remembered so that observeEvent() can tell when this very widget is hidden.
    if (m_target)
        m_home = m_target->findChild<HomeWidget *>();
    // The home page belongs to no editing context.
    if (engine)
        engine->contextManager()->setContext(NoContext);
}

// Translation files keep this stop's texts with the tools stop's.
QString HighlightHome::prompt() const { return QCoreApplication::translate("HighlightTools", "Walkthroughs and help"); }

QString HighlightHome::detail() const
{
    return QCoreApplication::translate(
        "HighlightTools", "Access help, suggestions and walkthroughs. Try clicking a suggestion to get started.");
}

// Cancels once the home page is hidden. The base version is not called, so no show event completes
// this step.
bool HighlightHome::observeEvent(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Hide && m_home && receiver == m_home)
        emit cancelled();
    return false;
}

// Brings the window into a known state before the tour: the plan fitted to view, the three panels
// switched on and a space selected, so that the steps find something to point at. Does nothing
// without an engine.
void prepareGuiTour(LumekAppEngine *engine)
{
    if (!engine)
        return;
    if (QWidget *window = NamedWidgetStep::mainWindow(engine))
        if (auto *plan = window->findChild<Tarnix::PlanView *>())
            plan->zoomToFit();
    // Setting an action that is already checked emits nothing, so panels already switched on are
    // not disturbed.
    for (unsigned id : {LumekPreferences::BrowserVisible, LumekPreferences::PropertiesVisible,
                        LumekPreferences::ToolsVisible})
        if (QAction *shown = engine->preferences()->action(id))
            shown->setChecked(true);
    // Without a project, or with its first space gone, the selection's
    // listeners would read a space that is not there.
    if (Archive::findObject<Space>(0, 0))
        engine->selectionManager()->selectSpace(0, SelectionManager::Replace);
}
