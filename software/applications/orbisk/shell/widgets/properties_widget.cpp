/*
 * Shows one property editor at a time in a fixed-width column, picked from the context and
 * selection or by the interaction mode being entered. PropertiesWidget picks the page and makes
 * its editor on first use; a container adds the tool bar, header and scrolling, and
 * PropertiesStackedWidget turns the pages. A selection's page replaces what is shown and empties
 * the history, while a mode's page is pushed on entry and popped on exit. While a held-back mode
 * is active updatePage leaves the page alone, so it is run again after that mode's page is popped.
 */
#include "orbisk/shell/widgets/properties_widget.h"

#include "tarnix_widgets/properties_view.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/property_models/controller_property_model.h"
#include "orbisk/property_models/fixture_property_model.h"
#include "orbisk/shell/lumek_length_strategy.h"
#include "orbisk/shell/panel_placeholders.h"
#include "orbisk/widgets/array_creation_widget.h"
#include "orbisk/widgets/fixture_order_widgets.h"
#include "orbisk/widgets/fixture_property_widget.h"
#include "orbisk/widgets/fixture_sampler_property_widget.h"
#include "orbisk/widgets/media_clip_properties_widget.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"
#include "orbisk/widgets/properties/controller_property_widget.h"
#include "orbisk/widgets/properties/space_properties_widget.h"
#include "orbisk/widgets/properties/station_property_widget.h"
#include "orbisk/widgets/scene/scene_editor_properties_widget.h"
#include "orbisk/widgets/scene/scene_properties_widget.h"
#include "orbisk/widgets/timeline/timeline_element_painter_widget.h"

#include "tarnix_widgets/dpi.h"
#include "tarnix_widgets/semi_scroll_area.h"

#include <QAbstractState>
#include <QCoreApplication>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

namespace {

// The editors' scroll area keeps the style's layout margins around them.
class MarginedScrollArea : public Tarnix::SemiScrollArea
{
public:
    using QAbstractScrollArea::setViewportMargins;
    using Tarnix::SemiScrollArea::SemiScrollArea;
};

// While one of these modes runs its page stays, whatever is selected.
const char *const heldBackModes[] = {"FixtureArrayPainter", "EditFixtureOrder", "EditScene"};

// The pages in the order of PropertiesWidget::Editor. A page whose editor
// cannot be made holds its place under the editor's class name. Each is made
// when first shown: a selection's page when that selection first shows, a
// mode's editor when its mode is first entered.
const struct
{
    const char *name;
    PropertiesContainerWidget::Kind kind;
} propertiesEditors[] = {
    {"ArrayCreationWidget", PropertiesContainerWidget::Scrolling},
    {"ControllerPropertyWidget", PropertiesContainerWidget::Scrolling},
    {"FixtureOrderWidget", PropertiesContainerWidget::Scrolling},
    {"FixturePropertyWidget", PropertiesContainerWidget::Scrolling},
    {"FixtureSamplerPropertyWidget", PropertiesContainerWidget::Scrolling},
    {"MediaClipPropertiesWidget", PropertiesContainerWidget::Scrolling},
    {"SceneEditorPropertiesWidget", PropertiesContainerWidget::Fixed},
    {"ScenePropertiesWidget", PropertiesContainerWidget::Scrolling},
    {"SpacePropertiesWidget", PropertiesContainerWidget::Scrolling},
    {"StationPropertyWidget", PropertiesContainerWidget::Scrolling},
    {"TimelineElementPainterWidget", PropertiesContainerWidget::Fixed},
};
// Catches a missing or extra row, but not a swapped one: editor() uses the Editor value as the
// index, so a new value needs its row at the same position. FixtureOrder is 2 and must find the
// third row.
static_assert(std::size(propertiesEditors) == PropertiesWidget::EditorCount);

} // namespace

NoSelectionLabel::NoSelectionLabel(QWidget *parent) : TranslatableWidget<QLabel, Ui::NoForm>(parent)
{
    setObjectName(QStringLiteral("noSelectionLabel"));
    setWordWrap(true);
    setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    setEnabled(false);
    retranslateUi();
}

// The text is looked up in the QLabel context, so its translation has to be filed there and not
// under this class's name.
void NoSelectionLabel::retranslateUi()
{
    setText(QCoreApplication::translate("QLabel", "Nothing is selected"));
}

PropertiesContainerWidget::PropertiesContainerWidget(QWidget *editor, Kind kind, QWidget *parent)
    : QWidget(parent), m_editor(editor), m_toolBar(new QToolBar(this))
{
    // A click on the bar takes the focus, so a field being edited below loses it before the action
    // runs.
    m_toolBar->setFocusPolicy(Qt::ClickFocus);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    // An editor without the PropertiesViewBase interface fails the cast and keeps an empty bar and
    // no header.
    if (auto *view = dynamic_cast<Tarnix::PropertiesViewBase *>(editor)) {
        for (QAction *action : view->leadingActions)
            m_toolBar->addAction(action);
        if (!view->trailingActions.isEmpty()) {
            // The expanding spacer takes the free width and so pushes the trailing actions to the
            // right; with none to push it is not made.
            auto *spacer = new QWidget(m_toolBar);
            spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
            m_toolBar->addWidget(spacer);
            // Last first, so the first listed stands at the right edge.
            for (auto action = view->trailingActions.crbegin(); action != view->trailingActions.crend();
                 ++action)
                m_toolBar->addAction(*action);
        }
        if (QWidget *header = view->headerWidget()) {
            // The header sits outside the scroll area and stays in view while the editor scrolls.
            // Its side margins match those of the scrolled editor.
            auto *frame = new QWidget(this);
            auto *frameLayout = new QVBoxLayout(frame);
            frameLayout->setContentsMargins(style()->pixelMetric(QStyle::PM_LayoutLeftMargin), 0,
                                            style()->pixelMetric(QStyle::PM_LayoutRightMargin), 0);
            frameLayout->addWidget(header);
            layout->addWidget(frame);
        }
    }
    if (kind == Scrolling) {
        auto *scroll = new MarginedScrollArea(Qt::Vertical, this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setFillViewport(true);
        scroll->setWidget(editor);
        // The viewport margins set below supply the space around the editor, so its own layout
        // margins are dropped or the two would add up.
        if (editor->layout())
            editor->layout()->setContentsMargins(0, 0, 0, 0);
        const QStyle *style = this->style();
        scroll->setViewportMargins(style->pixelMetric(QStyle::PM_LayoutLeftMargin),
                                   style->pixelMetric(QStyle::PM_LayoutTopMargin),
                                   style->pixelMetric(QStyle::PM_LayoutRightMargin),
                                   style->pixelMetric(QStyle::PM_LayoutBottomMargin));
        layout->addWidget(scroll, 1);
    } else {
        editor->setParent(this);
        layout->addWidget(editor, 1);
    }
}

PropertiesStackedWidget::PropertiesStackedWidget(QWidget *parent)
    : QStackedWidget(parent), m_noSelection(new NoSelectionLabel(this))
{
    // The first widget added becomes the current page, so the label shows until an editor is asked
    // for; pages added later do not turn the stack.
    addWidget(m_noSelection);
}

void PropertiesStackedWidget::addEditor(QWidget *editor, PropertiesContainerWidget::Kind kind)
{
    auto *container = new PropertiesContainerWidget(editor, kind, this);
    // The stack holds the container while callers know only the editor, hence the map. Entries are
    // not removed, so an editor has to live as long as the stack.
    m_containers[editor] = container;
    addWidget(container);
}

void PropertiesStackedWidget::showEditor(QWidget *editor)
{
    m_history.clear();
    const auto found = m_containers.find(editor);
    if (found != m_containers.end())
        setCurrentWidget(found->second);
}

void PropertiesStackedWidget::pushEditor(QWidget *editor)
{
    const auto found = m_containers.find(editor);
    if (found == m_containers.end())
        return;
    // The page is kept even when it is the one about to be shown, so each push has its pop. From
    // the label, pushing the array editor and then the order editor leaves the label and the array
    // page in the history; two pops show the array page and then the label, and a third finds the
    // history empty and shows the label again.
    m_history.push_back(currentWidget());
    setCurrentWidget(found->second);
}

void PropertiesStackedWidget::popPage()
{
    if (m_history.empty()) {
        showNoSelection();
        return;
    }
    QWidget *page = m_history.back();
    m_history.pop_back();
    setCurrentWidget(page);
}

QWidget *PropertiesStackedWidget::currentEditor() const
{
    const auto *container = qobject_cast<PropertiesContainerWidget *>(currentWidget());
    return container ? container->editor() : nullptr;
}

// Makes a new editor without a parent; its container takes it in afterwards. A null result is
// allowed and makes editor() put a placeholder in the slot.
QWidget *PropertiesWidget::createEditor(Editor which, LumekAppEngine *engine)
{
    // Without an engine (a widget test of the panel alone) a page that
    // needs one keeps a placeholder.
    switch (which) {
    case FixtureOrder:
        return new FixtureOrderWidget(engine->fixtureOrderEditor(), engine->fixturePropertyModel());
    case FixtureProperties:
        return new FixturePropertyWidget(engine);
    case ArrayCreation: {
        if (!engine)
            return nullptr;
        ArrayCreationWidget::Parts parts;
        parts.model = engine->arrayCreationToolPropertyModel();
        parts.lengths = engine->sharedLengthStrategy();
        if (LumekStateMachine *machine = engine->stateMachine()) {
            parts.arrayPainter = machine->state(QStringLiteral("FixtureArrayPainter"));
            parts.rectangular = machine->state(QStringLiteral("RectangularFixtureArrayPainter"));
            parts.circular = machine->state(QStringLiteral("CircularFixtureArrayPainter"));
        }
        return new ArrayCreationWidget(parts);
    }
    case FixtureSamplerProperties:
        return new FixtureSamplerPropertyWidget(engine ? engine->fixtureSamplerPropertyModel() : nullptr);
    case MediaClipProperties:
        return new MediaClipPropertiesWidget(engine ? engine->mediaClipPropertyModel() : nullptr);
    case ControllerProperties:
        return new ControllerPropertyWidget(engine ? engine->controllerPropertyModel() : nullptr);
    case StationProperties:
        return new StationPropertyWidget(engine);
    case SpaceProperties:
        return new SpacePropertiesWidget(engine);
    case TimelineElementPainter:
        return engine ? new TimelineElementPainterWidget(engine) : nullptr;
    case SceneProperties:
        return new ScenePropertiesWidget(engine);
    case SceneEditorProperties:
        return engine ? new SceneEditorPropertiesWidget(engine) : nullptr;
    default:
        break;
    }
    return nullptr;
}

// Only wires up the signals and makes no editor; the no-selection label stands at least until a
// mode or Select is entered, the context changes or updatePage is called.
PropertiesWidget::PropertiesWidget(LumekAppEngine *engine, QWidget *parent)
    : QWidget(parent), m_engine(engine), m_stack(new PropertiesStackedWidget(this))
{
    setObjectName(QStringLiteral("pPropertiesWidget"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack, 1);

    LumekStateMachine *machine = engine->stateMachine();
    if (QAbstractState *select = machine->state(QStringLiteral("Select")))
        connect(select, &QAbstractState::entered, this, &PropertiesWidget::updatePage);
    // Both sampler modes name the same editor, so they share one widget and one page.
    const struct
    {
        const char *state;
        Editor editor;
    } modes[] = {{"FixtureArrayPainter", ArrayCreation},
                 {"EditFixtureOrder", FixtureOrder},
                 {"EditScene", SceneEditorProperties},
                 {"TimelineElementPainter", TimelineElementPainter},
                 {"EditSceneFixtureSampler", FixtureSamplerProperties},
                 {"EditSpaceFixtureSampler", FixtureSamplerProperties}};
    for (const auto &mode : modes) {
        QAbstractState *state = machine->state(QString::fromLatin1(mode.state));
        if (!state)
            continue;
        // Copied because the lambda runs long after the local table is gone.
        const Editor which = mode.editor;
        // A mode that held selection changes back may end without passing
        // Select (the array painter returns to the single painter), so the
        // page it covered can be stale: catch up with the selection.
        const bool heldBack =
            std::any_of(std::begin(heldBackModes), std::end(heldBackModes),
                        [&mode](const char *held) { return std::strcmp(held, mode.state) == 0; });
        // The mode's end reaches the panel only after its editor, made on the
        // first entry: an editor drops an unfinished edit before its page is
        // turned, or the focus leaving the hidden page would commit it.
        auto exitHeard = std::make_shared<bool>(false);
        // The shared flag lets the exit be connected once, however often the mode is entered; a
        // second connection would pop two pages for one exit. Making the editor before that
        // connection matters because Qt calls slots in the order they were connected, so exit
        // handlers the editor connects while it is made run first.
        connect(state, &QAbstractState::entered, this, [this, which, state, heldBack, exitHeard] {
            QWidget *page = editor(which);
            if (!*exitHeard) {
                *exitHeard = true;
                connect(state, &QAbstractState::exited, this, [this, heldBack] {
                    // The pop comes first so that updatePage has the last word on a page that may
                    // be out of date.
                    m_stack->popPage();
                    if (heldBack)
                        updatePage();
                });
            }
            m_stack->pushEditor(page);
        });
    }
    connect(engine->contextManager(), &LumekContextManager::contextChanged, this,
            &PropertiesWidget::updatePage);
    setFixedWidth(int(dpiScaled(PanelWidth)));
}

// Turns the stack to the page for the present context and selection. Modes that hold the page back
// are checked first, and a mode the machine lacks counts as not running.
void PropertiesWidget::updatePage()
{
    LumekStateMachine *machine = m_engine->stateMachine();
    for (const char *mode : heldBackModes) {
        const QAbstractState *state = machine->state(QString::fromLatin1(mode));
        if (state && state->active())
            return;
    }
    const LumekSelectionManager *selection = m_engine->selectionManager();
    auto any = [selection](Archive::ArrayId array) { return selection->selection(array).any(); };
    // Null stands for nothing selected and ends in the label. editor() is called only inside a
    // matching branch, so an editor that is not needed yet is not made.
    QWidget *page = nullptr;
    switch (m_engine->contextManager()->context()) {
    case FixtureContext:
        if (any(2))
            page = editor(FixtureProperties);
        break;
    case StationContext:
        // Array 19 is asked first, so with selections in both 19 and 50 the controller page wins.
        if (any(19))
            page = editor(ControllerProperties);
        else if (any(50))
            page = editor(StationProperties);
        break;
    case SceneContext:
        if (any(48))
            page = editor(SceneProperties);
        break;
    case SpaceContext:
        if (any(45))
            page = editor(SpaceProperties);
        break;
    case MediaClipContext:
        if (any(7))
            page = editor(MediaClipProperties);
        break;
    // Other contexts leave the present page standing, unlike a listed context with nothing
    // selected, which shows the label.
    default:
        return;
    }
    if (page)
        m_stack->showEditor(page);
    else
        m_stack->showNoSelection();
}

QWidget *PropertiesWidget::editor(Editor which)
{
    // A reference into the cache, so the assignments below fill the slot and later calls return
    // the same widget. EditorCount itself must not be passed, as it lies one past the last slot.
    QWidget *&made = m_editors[size_t(which)];
    if (!made) {
        made = createEditor(which, m_engine);
        if (!made) {
            const QString name = QString::fromLatin1(propertiesEditors[which].name);
            // The placeholder is cached like a real editor, so createEditor is not tried again for
            // this page.
            made = new PanelPlaceholder(name, name);
        }
        m_stack->addEditor(made, propertiesEditors[which].kind);
    }
    return made;
}

QString PropertiesWidget::currentEditorName() const
{
    QWidget *editor = m_stack->currentEditor();
    return editor ? editor->objectName() : QString();
}
