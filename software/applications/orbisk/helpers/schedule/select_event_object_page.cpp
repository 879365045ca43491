/*
 * Builds a three-column picker in which a selection on the left decides what the next column
 * offers: kind, then tag set or space, then tag or scene. Selection signals drive it, and their
 * handlers keep the chosen array, container and object in step with the views and announce changes
 * through validityChanged. Code that selects a row runs the same handlers as a click, so a column
 * with a single entry can fill itself and an existing event can be shown by selecting its rows
 * from left to right. That order matters, because a handler clears the columns that depend on it.
 */
#include "orbisk/helpers/schedule/select_event_object_page.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/abstract_lumek_item_delegate.h"
#include "orbisk/models/card_painting.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/models/tag_set_delegate.h"
#include "orbisk/shell/browser_item_delegates.h"
#include "orbisk/widgets/lumek_header_label.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"
#include "lx_objects/scene.h"
#include "lx_objects/util/scheduling_event.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/models/archive_object_model.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Tag set ids and tag ids are both read from the tag set model under this role, so the value has
// to agree with the role that model answers to.
constexpr int ObjectPageIdRole = 256;
constexpr int ObjectPageKindRole = 257;
constexpr int ObjectPageDescriptionRole = 258;

QListView *objectPageList(QAbstractItemModel *model)
{
    auto *view = new QListView;
    view->setFrameShape(QFrame::NoFrame);
    view->setMouseTracking(true);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setModel(model);
    return view;
}

// The label is disabled so that its text is drawn in the palette's disabled colours, as a hint
// rather than as content.
QLabel *objectPagePrompt()
{
    auto *label = new QLabel;
    label->setAlignment(Qt::AlignCenter);
    label->setEnabled(false);
    return label;
}

} // namespace

SelectEventObjectPage::SelectEventObjectPage(QWidget *wizard, LumekAppEngine *engine)
    : HelperPage(wizard), m_tagItem(new QStandardItem), m_sceneItem(new QStandardItem)
{
    // Each kind row carries the array id it stands for, so onKindChosen depends neither on the row
    // order nor on the translated text.
    m_tagItem->setData(Lumek::SchedulingEvent::TAG_ARRAY, ObjectPageKindRole);
    m_sceneItem->setData(Lumek::SchedulingEvent::SCENE_ARRAY, ObjectPageKindRole);
    for (QStandardItem *item : {m_tagItem, m_sceneItem})
        item->setEditable(false);
    m_kindModel = new QStandardItemModel(this);
    m_kindModel->appendRow(m_tagItem);
    m_kindModel->appendRow(m_sceneItem);

    m_enabledTagSets = new EnabledTagSetFilterModel(this);
    // The tag model passes through two filters: first the enabled tag sets, then the schedulable
    // ones. Both tag columns and the check in entered() use the end of this chain.
    m_enabledTagSets->setSourceModel(engine->tagModel());
    m_tagSetModel = new SchedulableTagSetsFilterModel(this);
    m_tagSetModel->setIncludeSchedulable(false);
    m_tagSetModel->setIncludeCalendarKindsWithoutDefault(false);
    m_tagSetModel->setSourceModel(m_enabledTagSets);
    m_spaceModel = engine->spaceModel();
    m_sceneModel = new SceneFilterModel(this);
    m_sceneModel->setSourceModel(engine->sceneModel());

    m_title = new LumekTitleLabel;
    m_kindView = objectPageList(m_kindModel);
    auto *kindDelegate = new LumekItemDelegate(m_kindView);
    kindDelegate->setSubtitleRole(ObjectPageDescriptionRole);
    kindDelegate->cardTemplate().flags |= CardStyle::ShowSubtitle;
    m_kindView->setItemDelegate(kindDelegate);
    m_tagSetView = objectPageList(m_tagSetModel);
    auto *tagSetDelegate = new TagSetDelegate(m_tagSetView);
    tagSetDelegate->setTagSetRole(ObjectPageIdRole);
    m_tagSetView->setItemDelegate(tagSetDelegate);
    // Shares its model with the tag set column: the sets are the top-level rows and their tags the
    // children. onTagSetChosen moves this view's root to the chosen set.
    m_tagView = objectPageList(m_tagSetModel);
    m_tagView->setItemDelegate(new LumekItemDelegate(m_tagView));
    m_spaceView = objectPageList(m_spaceModel);
    m_spaceView->setItemDelegate(new BrowserItemDelegate(m_spaceView));
    m_sceneView = objectPageList(m_sceneModel);
    m_sceneView->setItemDelegate(new BrowserItemDelegate(m_sceneView));
    m_kindPrompt = objectPagePrompt();
    m_containerPrompt = objectPagePrompt();
    m_middleStack = new QStackedWidget;
    // The first widget added to a stacked widget becomes its current one, so both stacks start on
    // their prompts.
    m_middleStack->addWidget(m_kindPrompt);
    m_middleStack->addWidget(m_tagSetView);
    m_middleStack->addWidget(m_spaceView);
    m_rightStack = new QStackedWidget;
    m_rightStack->addWidget(m_containerPrompt);
    m_rightStack->addWidget(m_tagView);
    m_rightStack->addWidget(m_sceneView);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_title);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_kindView);
    row->addWidget(m_middleStack);
    row->addWidget(m_rightStack);
    column->addLayout(row, 1);

    // A view's selection model is created by setModel, so these connections have to come after it.
    // Giving a view another model later would replace its selection model and leave the handler
    // unconnected.
    connect(m_kindView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onKindChosen);
    connect(m_tagSetView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onTagSetChosen);
    connect(m_spaceView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onSpaceChosen);
    connect(m_tagView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onTagChosen);
    connect(m_sceneView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &SelectEventObjectPage::onSceneChosen);
    // Runs last because it writes to the labels and items created above.
    retranslateUi();
}

SelectEventObjectPage::~SelectEventObjectPage()
{
    // The views let go of the models before the models go.
    for (QListView *view : {m_tagSetView, m_tagView, m_spaceView, m_sceneView, m_kindView})
        view->setModel(nullptr);
}

void SelectEventObjectPage::retranslateUi()
{
    m_title->setText(tr("What do you want to schedule?"));
    m_tagItem->setText(tr("Tag"));
    m_tagItem->setData(tr("No schedulable tags"), ObjectPageDescriptionRole);
    m_sceneItem->setText(tr("Scene"));
    m_kindPrompt->setText(tr("Select Tag or Scene"));
    updateContainerPrompt();
    setFinishButtonText(tr("Commit"));
}

bool SelectEventObjectPage::isComplete() const
{
    // An object id has meaning only together with its array, so both are required. The container
    // is just the way to the object and is not tested.
    return m_chosenArray != Archive::INVALID_OBJECT && m_chosenObject != Archive::INVALID_OBJECT;
}

// With no schedulable tag set the tag row is disabled, which leaves scenes as the one usable kind;
// that kind is then selected at once, unless a choice was already made.
void SelectEventObjectPage::entered()
{
    const bool schedulable = m_tagSetModel->rowCount() > 0;
    m_tagItem->setEnabled(schedulable);
    if (m_chosenArray == Archive::INVALID_OBJECT && !schedulable)
        selectRow(m_kindView, m_sceneItem->index());
}

void SelectEventObjectPage::updateContainerPrompt()
{
    if (m_chosenArray == Lumek::SchedulingEvent::TAG_ARRAY)
        m_containerPrompt->setText(tr("Select a tag set"));
    else if (m_chosenArray == Lumek::SchedulingEvent::SCENE_ARRAY)
        m_containerPrompt->setText(tr("Select a space"));
    else
        m_containerPrompt->clear();
}

// Gives an invalid index when nothing or more than one row is selected, which the handlers treat
// as no choice.
QModelIndex SelectEventObjectPage::singleSelected(const QListView *view)
{
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.size() == 1 ? rows.front() : QModelIndex();
}

void SelectEventObjectPage::clearSelection(QListView *view)
{
    view->selectionModel()->clearSelection();
}

// An invalid index leaves the present selection alone, so callers can pass the result of a failed
// lookup directly.
void SelectEventObjectPage::selectRow(QListView *view, const QModelIndex &index)
{
    if (!index.isValid())
        return;
    // The selection handlers run inside this call, so the page's state is already updated when it
    // returns. The current index follows with NoUpdate, which moves the keyboard position without
    // touching the selection again.
    view->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
    view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void SelectEventObjectPage::onKindChosen()
{
    // Clearing a view that had a selection runs its own handler, which resets the chosen object
    // before the new kind is looked at.
    for (QListView *view : {m_tagSetView, m_tagView, m_spaceView, m_sceneView})
        clearSelection(view);
    const QModelIndex row = singleSelected(m_kindView);
    const uint kind = row.isValid() ? row.data(ObjectPageKindRole).toUInt() : Archive::INVALID_OBJECT;
    if (kind == Lumek::SchedulingEvent::TAG_ARRAY || kind == Lumek::SchedulingEvent::SCENE_ARRAY) {
        if (m_chosenArray == kind)
            return;
        // The state is reset before the column is shown, since showing it may select a sole
        // container and even its sole object; a later reset would wipe that pick. Dropping the
        // container also matters because tag sets and spaces share the field: without it, space 5
        // chosen after tag set 5 would look unchanged and the scene filter would not be set.
        m_chosenArray = kind;
        m_chosenObject = Archive::INVALID_OBJECT;
        m_chosenContainer = Archive::INVALID_OBJECT;
        showContainerColumn(kind == Lumek::SchedulingEvent::TAG_ARRAY ? m_tagSetView : m_spaceView);
        emit validityChanged();
        return;
    }
    // Nothing was chosen before either, so there is no change to announce.
    if (m_chosenArray == Archive::INVALID_OBJECT)
        return;
    m_chosenArray = Archive::INVALID_OBJECT;
    m_chosenObject = Archive::INVALID_OBJECT;
    m_chosenContainer = Archive::INVALID_OBJECT;
    updateContainerPrompt();
    m_middleStack->setCurrentWidget(m_kindPrompt);
    m_rightStack->setCurrentWidget(m_containerPrompt);
    emit validityChanged();
}

void SelectEventObjectPage::showContainerColumn(QListView *view)
{
    updateContainerPrompt();
    m_middleStack->setCurrentWidget(view);
    // A sole container is selected for the user, and its handler prepares the last column. With
    // none or several, the prompt stays until one is picked.
    if (view->model()->rowCount(view->rootIndex()) == 1) {
        selectRow(view, view->model()->index(0, 0, view->rootIndex()));
        m_rightStack->setCurrentWidget(view == m_tagSetView ? m_tagView : m_sceneView);
    } else {
        m_rightStack->setCurrentWidget(m_containerPrompt);
    }
}

void SelectEventObjectPage::onTagSetChosen()
{
    for (QListView *view : {m_tagView, m_spaceView, m_sceneView})
        clearSelection(view);
    const QModelIndex row = singleSelected(m_tagSetView);
    if (row.isValid()) {
        const Archive::ObjectId set = row.data(ObjectPageIdRole).toUInt();
        // The old object is dropped before the sole-tag selection below, which sets the new one
        // through onTagChosen.
        if (set != m_chosenContainer) {
            m_chosenContainer = set;
            m_chosenObject = Archive::INVALID_OBJECT;
        }
        // The root is moved first, so that the tag selected next is a row the view shows.
        m_tagView->setRootIndex(row);
        if (m_tagSetModel->rowCount(row) == 1)
            selectRow(m_tagView, m_tagSetModel->index(0, 0, row));
        m_rightStack->setCurrentWidget(m_tagView);
    } else {
        // Losing the selection drops the object but keeps the container id.
        m_chosenObject = Archive::INVALID_OBJECT;
        m_rightStack->setCurrentWidget(m_containerPrompt);
    }
    emit validityChanged();
}

void SelectEventObjectPage::onSpaceChosen()
{
    for (QListView *view : {m_tagSetView, m_tagView, m_sceneView})
        clearSelection(view);
    const QModelIndex row = singleSelected(m_spaceView);
    if (row.isValid()) {
        const Archive::ObjectId space = row.data(ArchiveObjectModel::ObjectIdRole).toUInt();
        if (space != m_chosenContainer) {
            m_chosenContainer = space;
            // The filter has to be set before the rows are counted, as the count decides whether
            // the space's only scene is selected automatically.
            m_sceneModel->setFilterObject(qint32(space));
            m_chosenObject = Archive::INVALID_OBJECT;
        }
        if (m_sceneModel->rowCount() == 1)
            selectRow(m_sceneView, m_sceneModel->index(0, 0));
        m_rightStack->setCurrentWidget(m_sceneView);
    } else {
        m_chosenObject = Archive::INVALID_OBJECT;
        m_rightStack->setCurrentWidget(m_containerPrompt);
    }
    emit validityChanged();
}

void SelectEventObjectPage::onTagChosen()
{
    const QModelIndex row = singleSelected(m_tagView);
    m_chosenObject = row.isValid() ? row.data(ObjectPageIdRole).toUInt() : Archive::INVALID_OBJECT;
    emit validityChanged();
}

void SelectEventObjectPage::onSceneChosen()
{
    const QModelIndex row = singleSelected(m_sceneView);
    m_chosenObject = row.isValid() ? row.data(ArchiveObjectModel::ObjectIdRole).toUInt() : Archive::INVALID_OBJECT;
    emit validityChanged();
}

// Shows the stored target of an event by replaying the selections a user would make. An event that
// is not found matches neither kind, so the kind selection is cleared and the method ends at the
// check for an object.
void SelectEventObjectPage::selectEventObject(Archive::ObjectId eventId)
{
    const uint32_t db = Archive::currentDatabaseId();
    const auto event = Archive::findObject<Lumek::SchedulingEvent>(eventId, db);
    const quint32 array = event ? event->targetArray : 0xFFFFFFFF;
    const Archive::ObjectId object = event ? event->targetId : Archive::INVALID_OBJECT;
    if (array == Lumek::SchedulingEvent::TAG_ARRAY)
        selectRow(m_kindView, m_tagItem->index());
    else if (array == Lumek::SchedulingEvent::SCENE_ARRAY)
        selectRow(m_kindView, m_sceneItem->index());
    else
        clearSelection(m_kindView);
    if (object == Archive::INVALID_OBJECT)
        return;
    // Reads the member that onKindChosen has just set, not the local array.
    if (m_chosenArray == Lumek::SchedulingEvent::TAG_ARRAY) {
        const Archive::ObjectId set = UsageTracker::tagSetOfTag(object, db);
        selectRow(m_tagSetView, m_tagSetModel->indexForTagSet(set));
        const QModelIndex tag = m_tagSetModel->indexForTag(object);
        // If the tag's set is not offered by the filters, its selection was skipped and the tag
        // view still shows another root. Comparing parents avoids selecting a tag that is not in
        // the visible list.
        if (tag.isValid() && tag.parent() == m_tagView->rootIndex())
            selectRow(m_tagView, tag);
    } else if (m_chosenArray == Lumek::SchedulingEvent::SCENE_ARRAY) {
        const auto scene = Archive::findObject<Scene>(object, db);
        if (!scene)
            return;
        // The space comes first: its handler filters the scene model and clears the scene
        // selection, so a scene selected earlier would be lost.
        selectRow(m_spaceView, ArchiveObjectModel::findIndex(m_spaceModel, scene->location.spaceId));
        selectRow(m_sceneView, m_sceneModel->indexOf(object));
    }
}
