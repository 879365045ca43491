/*
 * Builds the browser panel, a stack of five card lists with one checkable tool bar button for
 * each. buildPage wires every list the same way: source model, sort model, selection bridge to the
 * engine's selection manager, then card delegate. After that the state machine's states decide
 * which lists can be selected or edited, while context, scene and feature changes switch pages and
 * filter the fixtures. Page numbers start at 1, but the stack, the arrays and the text table start
 * at 0, hence the many "page - 1".
 */
#include "orbisk/shell/browser.h"

#include "orbisk/appengine/engine_plan_members.h"
#include "orbisk/appengine/engine_member_types.h"
#include "orbisk/widgets/plan/fixture_order_editor.h"
#include "orbisk/widgets/plan/fixture_painter.h"
#include "orbisk/widgets/scene_editor/scene_editor.h"
#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_context_manager.h"
#include "orbisk/models/action_helpers.h"
#include "orbisk/models/lumek_selection_bridges.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/shell/browser_item_delegates.h"
#include "orbisk/widgets/plan/item_under_mouse.h"
#include "orbisk/widgets/plan/states/lumek_state_machine.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_objects/scene.h"

#include "tarnix_widgets/dpi.h"

#include <QAbstractState>
#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QPainter>
#include <QStackedWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QString browserTr(const char *text) { return QCoreApplication::translate("Browser", text); }

// Role 257 carries the object id in the list models. An invalid index, or a row without that role,
// gives 0.
quint32 objectIdAt(const QModelIndex &index) { return index.data(257).toUInt(); }

// Per list, in page order: colour role, highlight role, the page's texts.
struct PageTexts
{
    int colourRole;
    int highlightRole;
    const char *text;
    const char *description;
    const char *empty;
    const char *icon;
};

// Read by List value and also by page number less one, so the rows, the List values and the page
// numbers must keep one order. The texts are only marked for translation here; browserTr looks
// them up when they are shown. Media has -1 for both roles, as its delegate is made without them.
const PageTexts pageTexts[Browser::ListCount] = {
    {258, 261, QT_TRANSLATE_NOOP("Browser", "Fixtures"), QT_TRANSLATE_NOOP("Browser", "View and manage fixtures in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no fixtures"), "fixtures"},
    {258, 261, QT_TRANSLATE_NOOP("Browser", "Stations"), QT_TRANSLATE_NOOP("Browser", "View and manage stations in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no stations"), "stations"},
    {258, 263, QT_TRANSLATE_NOOP("Browser", "Scenes"), QT_TRANSLATE_NOOP("Browser", "View and manage scenes in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no scenes"), "scenes"},
    {258, 261, QT_TRANSLATE_NOOP("Browser", "Spaces"), QT_TRANSLATE_NOOP("Browser", "View and manage spaces in the project"),
     QT_TRANSLATE_NOOP("Browser", "There are no spaces"), "spaces"},
    {-1, -1, QT_TRANSLATE_NOOP("Browser", "Media"), QT_TRANSLATE_NOOP("Browser", "View and manage media in the project"),
     QT_TRANSLATE_NOOP("Browser", "There is no media"), "media"},
};

// A name the machine does not know counts as not active.
bool stateActive(LumekAppEngine *engine, const char *name)
{
    const QAbstractState *state = engine->stateMachine()->state(QString::fromLatin1(name));
    return state && state->active();
}

} // namespace

BrowserItemView::BrowserItemView(LumekAppEngine *engine, QWidget *parent) : QListView(parent), m_engine(engine)
{
    setFrameShape(QFrame::NoFrame);
    // Without mouse tracking Qt sends entered and viewportEntered only while a button is held, and
    // hovering would go unnoticed.
    setMouseTracking(true);
    // Cards cannot be edited until the Arrange state allows it.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(this, &QAbstractItemView::entered, this, [this](const QModelIndex &index) { hoverIndex(index); });
    // Sent when the mouse moves onto the blank part of the list, where no item is under it any
    // more.
    connect(this, &QAbstractItemView::viewportEntered, this, [this] {
        if (ItemUnderMouse *tracker = m_engine ? m_engine->itemUnderMouse() : nullptr)
            tracker->clear();
    });
}

void BrowserItemView::setEmptyText(const QString &text)
{
    m_emptyText = text;
    // The text is painted on the viewport, so that is what needs the repaint.
    viewport()->update();
}

// Does nothing in the base class. The media list uses that class directly, so hovering over a clip
// sets no item.
void BrowserItemView::hoverIndex(const QModelIndex &) {}

void BrowserItemView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    // The rows are those of the view's own model, after sorting and filtering, so fixtures that
    // are filtered out do not count and the text can appear although the project has some.
    if (!model() || model()->rowCount(rootIndex()) > 0)
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(viewport()->rect(), Qt::AlignCenter | Qt::TextWordWrap, m_emptyText);
}

bool BrowserItemView::viewportEvent(QEvent *event)
{
    // Neither entered nor viewportEntered is sent when the mouse leaves the widget, so the last
    // hovered item is cleared here. The event still goes on to QListView.
    if (event->type() == QEvent::Leave)
        if (ItemUnderMouse *tracker = m_engine ? m_engine->itemUnderMouse() : nullptr)
            tracker->clear();
    return QListView::viewportEvent(event);
}

void FixtureListView::hoverIndex(const QModelIndex &index) { m_engine->itemUnderMouse()->setFixture(objectIdAt(index)); }
void StationListView::hoverIndex(const QModelIndex &index) { m_engine->itemUnderMouse()->setStation(objectIdAt(index)); }
void SceneListView::hoverIndex(const QModelIndex &index) { m_engine->itemUnderMouse()->setScene(objectIdAt(index)); }
void SpaceListView::hoverIndex(const QModelIndex &index) { m_engine->itemUnderMouse()->setSpace(objectIdAt(index)); }

// Replaces Qt's own drag with the fixture painter's. One selected row is dragged by its id; for
// several the painter gets no ids, only the view. With nothing selected no drag starts.
void FixtureListView::startDrag(Qt::DropActions)
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedIndexes() : QModelIndexList();
    if (rows.size() == 1)
        m_engine->fixturePainter()->startFixtureDrag(objectIdAt(rows.front()), this);
    else if (rows.size() > 1)
        m_engine->fixturePainter()->startFixtureSelectionDrag(this);
}

Browser::Browser(LumekAppEngine *engine, QWidget *parent)
    : TranslatableWidget<QWidget, Ui::NoForm>(parent), GuiFeatureListener(engine->guiFeaturesManager()),
      m_engine(engine), m_stack(new QStackedWidget(this)), m_toolBar(new QToolBar(this)),
      m_pageGroup(new QActionGroup(this))
{
    setObjectName(QStringLiteral("pBrowser"));
    setFocusPolicy(Qt::StrongFocus);
    // A list of cards of one width; it grows downwards only.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
    setAutoFillBackground(true);

    for (int page = FixturesPage; page <= MediaPage; ++page) {
        auto *action = new QAction(this);
        action->setCheckable(true);
        // Bound to triggered, not toggled, so setChecked alone moves the check mark and leaves the
        // page as it is. Code that wants another page therefore calls trigger().
        connect(action, &QAction::triggered, this, [this, page] { m_stack->setCurrentIndex(page - 1); });
        m_pageGroup->addAction(action);
        m_pageActions[size_t(page - 1)] = action;
    }
    m_pageGroup->setExclusive(true);
    m_pageActions[0]->setChecked(true);

    m_fixtureFilter = new FixtureFilterModel(this);
    m_fixtureFilter->setSourceModel(engine->fixtures());
    // The order of these calls fixes each list's index in the stack, and the buttons reach it as
    // page - 1. A list added out of turn would appear under the wrong button.
    buildPage(FixtureList, new FixtureListView(engine), m_fixtureFilter, "fixtureList");
    buildPage(StationList, new StationListView(engine), engine->stations(), "stationList");
    buildPage(SceneList, new SceneListView(engine), engine->sceneModel(), "sceneList");
    buildPage(SpaceList, new SpaceListView(engine), engine->spaceModel(), "spaceList");
    buildPage(MediaClipList, new BrowserItemView(engine), engine->mediaClips(), "mediaClipList");

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_toolBar->setObjectName(QStringLiteral("browserPageToolBar"));
    for (QAction *action : m_pageActions)
        m_toolBar->addAction(action);
    layout->addWidget(m_toolBar, 0);
    const int spacing = style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    m_stack->setContentsMargins(spacing, 0, spacing, 0);
    layout->addWidget(m_stack, 1);

    // Must follow the buildPage calls, since it sets the selection mode of all the lists before it
    // returns.
    connectModeStates();
    updateIcons();
    // The context's value is used as a page number; one outside the page range changes nothing,
    // because pageAction returns null for it.
    connect(engine->contextManager(), &LumekContextManager::contextChanged, this,
            [this](LumekContext context) { showPage(int(context)); });
    connect(engine->sceneEditor(), &SceneEditor::currentSceneChanged, this, &Browser::onCurrentSceneChanged);
    watchFeature(int(StationsFeature), true);
    watchFeature(int(MediaFeature), true);
    // The buttons and the empty lists have had no texts until this first call.
    retranslateUi();
}

Browser::~Browser() = default;

// Runs once per list. The sort model, the bridge and the default delegate are all given the view
// as parent, so they go when it goes.
void Browser::buildPage(List which, BrowserItemView *view, QAbstractItemModel *source, const char *name)
{
    view->setParent(m_stack);
    view->setObjectName(QString::fromLatin1(name));
    QSortFilterProxyModel *sorted;
    // Clips have no number to go by and are sorted by name in natural order, ignoring case.
    if (which == MediaClipList) {
        auto *natural = new NaturalOrderSortModel(view);
        natural->setCaseSensitivity(0);
        sorted = natural;
    } else {
        // The role numbers do not mean the same in every source model: 260 is the middle key for
        // scenes but the last key for the others, which pass -1 for the middle one.
        auto *byNumber = new SpaceChildSortModel(view);
        // Scenes: Off scenes after the others, then the scene number.
        if (which == SceneList)
            byNumber->setRoles(259, 260, 261);
        else
            byNumber->setRoles(259, -1, 260);
        sorted = byNumber;
    }
    sorted->setSourceModel(source);
    sorted->setDynamicSortFilter(true);
    // A proxy model keeps the source's order until sort is called once; from then on the dynamic
    // setting keeps new and changed rows in place.
    sorted->sort(0, Qt::AscendingOrder);
    view->setModel(sorted);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The lists take the panel's size; none may make the window larger.
    view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    if (which == FixtureList)
        view->setDragEnabled(true);
    // The view made its own selection model with the model; the bridge
    // takes its place.
    QItemSelectionModel *old = view->selectionModel();
    LumekSelectionManager *manager = m_engine->selectionManager();
    LumekSelectionModelBridge *bridge = nullptr;
    switch (which) {
    case FixtureList: bridge = new FixtureSelectionModel(manager, sorted, view); break;
    case StationList: bridge = new StationSelectionModel(manager, sorted, view); break;
    case SceneList: bridge = new SceneSelectionModel(manager, sorted, view); break;
    case SpaceList: bridge = new SpaceSelectionModel(manager, sorted, view); break;
    default: bridge = new MediaClipSelectionModel(manager, sorted, view); break;
    }
    // Qt accepts a selection model only if it works on the view's own model, so the bridges are
    // built on the sort model. This must also come after setModel, which would put a fresh
    // selection model in the bridge's place.
    view->setSelectionModel(bridge);
    // The view does not delete a selection model that has been replaced.
    if (old)
        old->deleteLater();
    view->setItemDelegate(makeDelegate(which, view));
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, which](const QPoint &pos) { requestContextMenu(which, pos); });
    connect(view, &QAbstractItemView::doubleClicked, this,
            [this, which](const QModelIndex &index) { onDoubleClicked(which, index); });
    m_stack->addWidget(view);
    m_lists[size_t(which)] = view;
    m_bridges[size_t(which)] = bridge;
}

QAbstractItemDelegate *Browser::makeDelegate(List which, BrowserItemView *view)
{
    // Returns before the roles are set, so the -1 entries of the media row are not passed to a
    // delegate.
    if (which == MediaClipList) {
        auto *cards = new LumekItemDelegate(view);
        cards->cardTemplate().layout = CardStyle::CompactRow;
        cards->cardTemplate().flags = CardStyle::ShowIcon;
        return cards;
    }
    BrowserItemDelegate *cards = nullptr;
    if (which == SceneList) {
        // Kept in a member as well, so that updateIcons can renew the play icon.
        cards = m_sceneDelegate = new SceneBrowserItemDelegate(m_engine, view);
        // Set here as well as in updateIcons, because setListDelegate can make a new delegate long
        // after the constructor has run.
        m_sceneDelegate->setPlayIcon(themeIcon(QStringLiteral("media_play")));
    } else {
        cards = new BrowserItemDelegate(view);
    }
    cards->setColourRole(colourRole(which));
    cards->setHighlightRole(highlightRole(which));
    return cards;
}

// A null delegate brings back the default one. The view does not own its delegates, so the
// previous one is deleted here, but only if the view is its parent; one that belongs elsewhere is
// left alone, and so is one that is set again. deleteLater lets a call still running in it finish.
void Browser::setListDelegate(List which, QAbstractItemDelegate *delegate)
{
    BrowserItemView *view = m_lists[size_t(which)];
    QAbstractItemDelegate *previous = view->itemDelegate();
    view->setItemDelegate(delegate ? delegate : makeDelegate(which, view));
    if (previous && previous->parent() == view && previous != delegate)
        previous->deleteLater();
}

int Browser::colourRole(List which) { return pageTexts[size_t(which)].colourRole; }
int Browser::highlightRole(List which) { return pageTexts[size_t(which)].highlightRole; }

void Browser::startSceneFromCard(const QModelIndex &index) const
{
    // The flag follows the ProjectSimulationActive state; outside it a scene is not started from
    // its card.
    if (!m_simulationActive || !index.isValid())
        return;
    SceneBrowserItemDelegate::startScene(index);
}

// Turning a list off stops the user from selecting in it, but does not clear what is selected
// already.
void Browser::setSelectionMode(std::initializer_list<List> lists, bool on)
{
    for (List which : lists)
        m_lists[size_t(which)]->setSelectionMode(on ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::NoSelection);
}

void Browser::setAllSelectionModes(bool on)
{
    setSelectionMode({FixtureList, StationList, SceneList, SpaceList, MediaClipList}, on);
}

void Browser::connectModeStates()
{
    LumekStateMachine *machine = m_engine->stateMachine();
    auto onState = [this, machine](const char *name, std::function<void()> entered, std::function<void()> exited) {
        QAbstractState *state = machine->state(QString::fromLatin1(name));
        // A state the machine does not have is passed over without a message, and its handlers
        // then never run.
        if (!state)
            return;
        // With the browser as the connection's context, the handlers are cut off when it is
        // destroyed.
        connect(state, &QAbstractState::entered, this, std::move(entered));
        connect(state, &QAbstractState::exited, this, std::move(exited));
    };
    // While arranging, a click on a card that is already selected opens its editor; leaving the
    // state turns editing off in every list again.
    onState(
        "Arrange",
        [this] {
            for (BrowserItemView *view : m_lists)
                view->setEditTriggers(QAbstractItemView::SelectedClicked);
        },
        [this] {
            for (BrowserItemView *view : m_lists)
                view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        });
    // Another mode may have left a different page open, so the context's page is brought back
    // before the lists become selectable.
    onState(
        "Select",
        [this] {
            showPage(int(m_engine->contextManager()->context()));
            setAllSelectionModes(true);
        },
        [this] { setAllSelectionModes(false); });
    // A painter takes its object from one list, so only that list is opened. Coming from Select,
    // Qt runs the exit handler first: all lists are turned off, then the painter's own is turned
    // on. The other order would leave it off.
    const struct
    {
        const char *state;
        List list;
    } painters[] = {{"SingleFixturePainter", FixtureList},
                    {"StationPainter", StationList},
                    {"ScenePainter", SceneList},
                    {"SpacePainter", SpaceList}};
    for (const auto &painter : painters) {
        const List list = painter.list;
        onState(
            painter.state, [this, list] { setSelectionMode({list}, true); },
            [this, list] { setSelectionMode({list}, false); });
    }
    onState(
        "EditFixtureOrder",
        [this] {
            // The list is narrowed to the fixtures being ordered. On leaving, the filter gets an
            // empty bitvector, as it does when no static scene is being edited.
            m_fixtureFilter->setFixtureFilter(m_engine->fixtureOrderEditor()->fixtures());
            setSelectionMode({FixtureList}, true);
        },
        [this] {
            m_fixtureFilter->setFixtureFilter(bitvector());
            setSelectionMode({FixtureList}, false);
        });
    onState(
        "ProjectSimulationActive",
        [this] {
            // The flag alone changes nothing on screen, so the scene cards are asked to repaint.
            m_simulationActive = true;
            m_lists[SceneList]->viewport()->update();
        },
        [this] {
            m_simulationActive = false;
            m_lists[SceneList]->viewport()->update();
        });
    // Before the machine's first step the lists follow the mode that is on.
    setAllSelectionModes(stateActive(m_engine, "Select"));
}

// Page 2 gives the button at index 1; 0 or a number past the media page gives null, which callers
// must check.
QAction *Browser::pageAction(int page) const
{
    return page >= FixturesPage && page <= MediaPage ? m_pageActions[size_t(page - 1)] : nullptr;
}

int Browser::currentPage() const { return m_stack->currentIndex() + 1; }

void Browser::showFixturesPage() { m_pageActions[0]->trigger(); }

// Goes through the button, so the check mark and the visible page change together.
void Browser::showPage(int page)
{
    if (QAction *action = pageAction(page))
        action->trigger();
}

// Every bridge gets the whole change, not just the ids of its own kind of object.
void Browser::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    for (LumekSelectionModelBridge *bridge : m_bridges)
        if (bridge)
            bridge->onSelectionChanged(deselected, selected);
}

void Browser::onCurrentSceneChanged()
{
    SceneEditor *editor = m_engine->sceneEditor();
    // The scene type is asked for only when there is a current scene. For a static one the list
    // shows the editor's set of fixtures and lets them be selected; in all other cases both are
    // taken back.
    if (editor->currentScene() != Archive::INVALID_OBJECT && editor->currentSceneType() == Scene::Static) {
        m_fixtureFilter->setFixtureFilter(editor->spaceFixtureSet());
        setSelectionMode({FixtureList}, true);
    } else {
        m_fixtureFilter->setFixtureFilter(bitvector());
        setSelectionMode({FixtureList}, false);
    }
}

void Browser::requestContextMenu(List which, const QPoint &pos)
{
    BrowserItemView *view = m_lists[size_t(which)];
    // For a scroll area the position comes in viewport coordinates, so it serves indexAt as it is
    // and is mapped to the screen from the viewport.
    const QModelIndex index = view->indexAt(pos);
    // A click beside the cards opens no menu and leaves a running painter alone.
    if (!index.isValid())
        return;
    // The machine leaves any painter before the menu asks for Select.
    LumekStateMachine *machine = m_engine->stateMachine();
    // Posting only queues the event, and the machine takes ownership of it. The flush on the next
    // line lets it act before the menu opens; without that the painter would still be active
    // underneath.
    machine->postEvent(new ExitPainterEvent);
    flushQueuedCalls(machine);
    const QPoint global = view->viewport()->mapToGlobal(pos);
    const quint32 id = objectIdAt(index);
    // The station and space menus get only the position, whereas the other three are also told
    // which card was clicked.
    switch (which) {
    case FixtureList: m_engine->execFixtureContextMenu(global, true, id, LumekAppEngine::NoReferenceInstance); break;
    case StationList: m_engine->execStationContextMenu(global); break;
    case SceneList: m_engine->execSceneContextMenu(global, id); break;
    case SpaceList: m_engine->execSpaceContextMenu(global); break;
    default: m_engine->execMediaClipContextMenu(global, id); break;
    }
}

void Browser::onDoubleClicked(List which, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const quint32 id = objectIdAt(index);
    switch (which) {
    case SceneList:
        // A scene opens for editing only in one of these four modes; in any other the double click
        // is dropped. The return keeps it from being opened twice should two of the states be
        // active together.
        for (const char *mode : {"Select", "ScenePainter", "EditScene", "TimelineElementPainter"}) {
            if (stateActive(m_engine, mode)) {
                m_engine->sceneEditor()->editScene(id);
                return;
            }
        }
        break;
    case SpaceList:
        m_engine->planScene()->fitSpaceInView(id);
        break;
    case MediaClipList:
        m_engine->sceneEditor()->applyMediaClip(id);
        break;
    // Fixtures and stations have no action on a double click.
    default:
        break;
    }
}

void Browser::retranslateUi()
{
    for (size_t page = 0; page < size_t(PageCount); ++page) {
        const PageTexts &texts = pageTexts[page];
        setActionTexts(m_pageActions[page], browserTr(texts.text), browserTr(texts.description));
        m_lists[page]->setEmptyText(browserTr(texts.empty));
    }
}

void Browser::updateIcons()
{
    for (size_t page = 0; page < size_t(PageCount); ++page)
        m_pageActions[page]->setIcon(themeIcon(QString::fromLatin1(pageTexts[page].icon)));
    // The scene delegate holds its own copy of the play icon, so a new button icon would not reach
    // it.
    if (m_sceneDelegate)
        m_sceneDelegate->setPlayIcon(themeIcon(QStringLiteral("media_play")));
}

void Browser::featuresChanged()
{
    const struct
    {
        // An index into the button array, that is the page number less one.
        size_t page;
        uint32_t feature;
    } gated[] = {{StationsPage - 1, StationsFeature}, {MediaPage - 1, MediaFeature}};
    for (const auto &entry : gated) {
        QAction *action = m_pageActions[entry.page];
        if (featureAvailable(int(entry.feature))) {
            action->setVisible(true);
            continue;
        }
        action->setVisible(false);
        // If the page on show loses its feature, the browser goes to the fixtures page, so no page
        // stays open without a button. When the feature returns only the button comes back; the
        // page is not reopened.
        if (action->isChecked())
            m_pageActions[0]->trigger();
    }
}

bool Browser::event(QEvent *event)
{
    // The icons are fetched anew for the changed style, and the event ends here without going on
    // to the base class.
    if (event->type() == QEvent::StyleChange) {
        updateIcons();
        return true;
    }
    return TranslatableWidget<QWidget, Ui::NoForm>::event(event);
}

// The width of a card list, whatever the page buttons would ask for.
QSize Browser::sizeHint() const { return QSize(int(dpiScaled(220)), int(dpiScaled(400))); }
