/*
 * Each step's constructor looks up the widget to point at, stores it in m_target and connects
 * signals of a painter, a state, a button or the object transponder to completed or cancelled. The
 * observeEvent overrides add what only events tell, such as a hidden panel or a drop. Lookups may
 * come back null and are checked, so a step still constructs without its engine or widget. Steps
 * react to changes from construction on: a painter that is already in the wanted state does not
 * complete one by itself.
 */
#include "orbisk/widgets/walkthroughs/canvas_steps.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "tarnix_core/selection/selection_manager.h"
#include "lx_objects/fixture.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/scene_painter.h"
#include "orbisk/shell/lumek_gui.h"
#include "orbisk/shell/object_added_transponder.h"
#include "orbisk/shell/widgets/painter_widget.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

#include "tarnix_widgets/plan_view.h"
#include "tarnix_widgets/popover_widget.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractState>
#include <QCoreApplication>
#include <QEvent>
#include <QToolButton>

namespace {

constexpr quint32 canvasFixturesArray = 2;
constexpr quint32 canvasScenesArray = 48;
constexpr quint32 canvasSpacesArray = 45;

QAbstractState *canvasState(LumekAppEngine *engine, const char *name)
{
    return engine && engine->stateMachine() ? engine->stateMachine()->state(QString::fromLatin1(name)) : nullptr;
}

FixturePainter *canvasFixturePainter(LumekAppEngine *engine) { return engine ? engine->fixturePainter() : nullptr; }

// An unchecked cast: pass only a widget that was looked up as a PainterWidget, and test for null
// before calling through the result.
PainterWidget *canvasPainterWidget(QWidget *found) { return static_cast<PainterWidget *>(found); }

QWidget *canvasPlanView(LumekAppEngine *engine)
{
    QWidget *window = NamedWidgetStep::mainWindow(engine);
    return window ? window->findChild<Tarnix::PlanView *>() : nullptr;
}

// The widget of the Finish action of the mode tool bar.
QWidget *canvasFinishWidget(LumekAppEngine *engine, QWidget *toolBar)
{
    Q_UNUSED(engine);
    return toolBar ? toolBar->findChild<QWidget *>(QStringLiteral("finishAction")) : nullptr;
}

} // namespace

// The step completes on a policy change only when the painter then has a model key, so a change
// that leaves none is ignored.
SelectFixtureType::SelectFixtureType(LumekAppEngine *engine)
    : NamedWidgetStep(0x0002, 0x0000), m_painter(canvasFixturePainter(engine))
{
    m_painterWidget = descendant(engine, "PainterWidget");
    if (m_painterWidget)
        m_target = m_painterWidget->findChild<QWidget *>(QStringLiteral("fixtureLibraryWidget"));
    // With the step as context object, Qt drops the connection when the step is destroyed, so the
    // lambda cannot run on a dead step while the painter lives on.
    if (m_painter)
        connect(m_painter, &FixturePainter::policyChanged, this, [this] {
            if (m_painter->paintedModelKey())
                emit completed();
        });
}

QString SelectFixtureType::prompt() const
{
    return QCoreApplication::translate("SelectFixtureType", "Select a fixture type.");
}

// Hiding the panel with no model chosen counts as giving up; once a model is set, hiding it does
// not cancel. Returning false lets the event go on to its receiver.
bool SelectFixtureType::observeEvent(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Hide && m_painterWidget && receiver == m_painterWidget &&
        !(m_painter && m_painter->paintedModelKey()))
        emit cancelled();
    return false;
}

AddObjectStep::AddObjectStep(LumekAppEngine *engine, quint32 arrayId) : NamedWidgetStep(0x0000, 0x0000)
{
    m_target = canvasPlanView(engine);
    // With no current database there is no transponder, so the step keeps its target but cannot
    // complete through an added object.
    if (Archive::currentDatabaseId() == Archive::NoId)
        return;
    m_added = std::make_unique<ObjectAddedTransponder>(arrayId);
    connect(m_added.get(), &ObjectAddedTransponder::objectAdded, this, &WalkthroughStep::completed);
}

// Defined here, where ObjectAddedTransponder is complete: the header only declares it, and
// unique_ptr needs the full type to delete it.
AddObjectStep::~AddObjectStep() = default;

// The base completes the step on an added fixture; this adds the way out, when the painter is left
// without a policy. A change from one policy to another does not cancel.
AddFixture::AddFixture(LumekAppEngine *engine) : AddObjectStep(engine, canvasFixturesArray)
{
    if (FixturePainter *painter = canvasFixturePainter(engine))
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            if (!painter->policy())
                emit cancelled();
        });
}

QString AddFixture::prompt() const
{
    return QCoreApplication::translate("AddFixture", "Click on the canvas to add a fixture.");
}

// The cleared policy that cancels AddFixture is success here. The step listens to the painter and
// not to the Finish button, so ending the painting by another route completes it too.
FinishFixturePainter::FinishFixturePainter(LumekAppEngine *engine) : NamedWidgetStep(0x0200, 0x0000)
{
    m_target = canvasFinishWidget(engine, descendant(engine, "StateToolBar"));
    if (FixturePainter *painter = canvasFixturePainter(engine))
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            if (!painter->policy())
                emit completed();
        });
}

QString FinishFixturePainter::prompt() const
{
    return QCoreApplication::translate("FinishFixturePainter", "Click to finish.");
}

// Works like SelectFixtureType, but the signal itself carries the new type: NoType is ignored and
// any other value completes the step.
ActivateScenePainter::ActivateScenePainter(LumekAppEngine *engine)
    : NamedWidgetStep(0x0002, 0x0000), m_painter(engine ? engine->scenePainter() : nullptr)
{
    m_painterWidget = descendant(engine, "PainterWidget");
    if (m_painterWidget)
        m_target = m_painterWidget->findChild<QWidget *>(QStringLiteral("sceneLibraryWidget"));
    if (m_painter)
        connect(m_painter, &ScenePainter::sceneTypeChanged, this, [this](quint8 type) {
            if (type != ScenePainter::NoType)
                emit completed();
        });
}

QString ActivateScenePainter::prompt() const
{
    return QCoreApplication::translate("ActivateScenePainter", "Select a scene type.");
}

bool ActivateScenePainter::observeEvent(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Hide && m_painterWidget && receiver == m_painterWidget &&
        (!m_painter || m_painter->sceneType() == ScenePainter::NoType))
        emit cancelled();
    return false;
}

// A return to NoType cancels; switching between scene types leaves the step waiting for an added
// scene.
AddScene::AddScene(LumekAppEngine *engine) : AddObjectStep(engine, canvasScenesArray)
{
    if (ScenePainter *painter = engine ? engine->scenePainter() : nullptr)
        connect(painter, &ScenePainter::sceneTypeChanged, this, [this](quint8 type) {
            if (type == ScenePainter::NoType)
                emit cancelled();
        });
}

QString AddScene::prompt() const
{
    return QCoreApplication::translate("AddScene", "Click on the canvas to add a scene.");
}

ActivateSpacePainter::ActivateSpacePainter(LumekAppEngine *engine)
    : NamedWidgetStep(0x0102, 0x0100), m_spacePainter(canvasState(engine, "SpacePainter"))
{
    m_painterWidget = descendant(engine, "PainterWidget");
    // Without the panel there is no button to click, so the step has no target and nothing that
    // completes it.
    if (!m_painterWidget)
        return;
    canvasPainterWidget(m_painterWidget)->showButtonsPage();
    auto *button = m_painterWidget->findChild<QToolButton *>(QStringLiteral("spacePainterButton"));
    m_target = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, &WalkthroughStep::completed);
}

QString ActivateSpacePainter::prompt() const
{
    return QCoreApplication::translate("ActivateSpacePainter", "Click Space.");
}

// The state is asked so that hiding the panel once space painting is active does not cancel. If
// the state was not found, any hide of the panel does.
bool ActivateSpacePainter::observeEvent(QObject *receiver, QEvent *event)
{
    if (event->type() == QEvent::Hide && m_painterWidget && receiver == m_painterWidget &&
        !(m_spacePainter && m_spacePainter->active()))
        emit cancelled();
    return false;
}

// An added space completes the step through the base; leaving SpacePainter or entering
// FreeformSpacePainter cancels it.
AddRectangularSpace::AddRectangularSpace(LumekAppEngine *engine) : AddObjectStep(engine, canvasSpacesArray)
{
    if (QAbstractState *painter = canvasState(engine, "SpacePainter"))
        connect(painter, &QAbstractState::exited, this, &WalkthroughStep::cancelled);
    if (QAbstractState *freeform = canvasState(engine, "FreeformSpacePainter"))
        connect(freeform, &QAbstractState::entered, this, &WalkthroughStep::cancelled);
}

// Translation files keep this prompt under the walkthrough's own name.
QString AddRectangularSpace::prompt() const
{
    return QCoreApplication::translate("AddSpace", "Click and drag to add a rectangular space.");
}

// Leaving the state completes this step, where it cancels AddRectangularSpace, whether the Finish
// button or something else caused it.
FinishSpacePainter::FinishSpacePainter(LumekAppEngine *engine) : NamedWidgetStep(0x0200, 0x0000)
{
    m_target = canvasFinishWidget(engine, descendant(engine, "StateToolBar"));
    if (QAbstractState *painter = canvasState(engine, "SpacePainter"))
        connect(painter, &QAbstractState::exited, this, &WalkthroughStep::completed);
}

QString FinishSpacePainter::prompt() const
{
    return QCoreApplication::translate("FinishSpacePainter", "Click to finish.");
}

DragFixture::DragFixture(LumekAppEngine *engine) : NamedWidgetStep(0x0000, 0x0000), m_engine(engine)
{
    m_target = canvasPlanView(engine);
    // Carried fixtures show that a drag has begun. The list may be null as well as empty, and
    // neither completes the step.
    if (FixturePainter *painter = canvasFixturePainter(engine))
        connect(painter, &FixturePainter::policyChanged, this, [this, painter] {
            const std::vector<Archive::ObjectId> *carried = painter->paintedFixtureIds();
            if (carried && !carried->empty())
                emit completed();
        });
}

QString DragFixture::prompt() const
{
    // Counted by the fixtures selected to be carried; none reads as several.
    const auto *selection = m_engine ? m_engine->selectionManager() : nullptr;
    // The count only picks the singular or plural wording: one selected gives 1, none or five give
    // 2.
    const int count = selection && selection->selection(Fixture::ARRAY_ID).count() == 1 ? 1 : 2;
    return QCoreApplication::translate("DragFixture", "Click and drag the fixture(s) you want to patch.", nullptr,
                                       count);
}

bool DragFixture::observeEvent(QObject *receiver, QEvent *event)
{
    // Only a release the plan view itself handles: its viewport's own
    // releases start and end drags.
    if (event->type() == QEvent::MouseButtonRelease && m_target && receiver == m_target)
        emit cancelled();
    return false;
}

DropFixturesOnPatch::DropFixturesOnPatch(LumekAppEngine *engine) : NamedWidgetStep(0x0200, 0x0000), m_engine(engine)
{
    // A scroll area receives drops on its viewport, so the viewport is the target that
    // observeEvent compares with the receiver.
    if (auto *patch = qobject_cast<QAbstractScrollArea *>(named(engine, QStringLiteral("patchView"),
                                                                "QAbstractScrollArea")))
        m_target = patch->viewport();
    if (FixturePainter *painter = canvasFixturePainter(engine))
        connect(painter, &FixturePainter::policyChanged, this, &WalkthroughStep::cancelled);
}

QString DropFixturesOnPatch::prompt() const
{
    // Counted by the fixtures the painter carries.
    const FixturePainter *painter = canvasFixturePainter(m_engine);
    const std::vector<Archive::ObjectId> *carried = painter ? painter->paintedFixtureIds() : nullptr;
    const int count = carried && carried->size() == 1 ? 1 : 2;
    return QCoreApplication::translate("DropFixturesOnPatch", "Drop the fixture(s) at the desired address.", nullptr,
                                       count);
}

bool DropFixturesOnPatch::observeEvent(QObject *receiver, QEvent *event)
{
    // Qt delivers a drop to the window object before the widget. Refusing it there would keep it
    // from the patch as well, so receivers that are not widgets are let through.
    if (event->type() != QEvent::Drop || !receiver->isWidgetType())
        return false;
    if (m_target && receiver == m_target) {
        // Emitted before the viewport handles the drop, so the step is done ahead of any policy
        // change that the drop brings about.
        emit completed();
        return false;
    }
    // Returning true is what stops the drop. With no patch view found, every drop on a widget ends
    // here.
    emit cancelled();
    return true;
}

void prepareCanvasWalkthrough(LumekAppEngine *engine, bool closePainterPopovers)
{
    QWidget *window = NamedWidgetStep::mainWindow(engine);
    if (!window)
        return;
    if (closePainterPopovers) {
        if (QWidget *painter = NamedWidgetStep::named(engine, QString(), "PainterWidget"))
            PopoverWidget::closePopovers(painter);
    }
    // canvasPlanView searches by type, so the cast only restores what its return type hides.
    if (auto *plan = static_cast<Tarnix::PlanView *>(canvasPlanView(engine)))
        plan->zoomToFit();
}
