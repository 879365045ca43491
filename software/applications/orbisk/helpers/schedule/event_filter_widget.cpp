/*
 * Shows two check lists, one of tag sets and one of spaces, in a splitter. A tick does not change
 * a mark: setData() emits checkedStateChanged, which the widget passes on as its own visibility
 * signal, and nothing here writes the record. Once the record has been committed, refreshChecks()
 * makes the views ask again, and data() reads the marks from the stored ScheduleViewState. The
 * splitter layout is restored from the same record and is handed to a callback when the user moves
 * the handle.
 */
#include "orbisk/helpers/schedule/event_filter_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/widgets/schedule/schedule_colour_cache.h"
#include "orbisk/widgets/schedule/schedule_filter_delegates.h"

#include "lumek_style/lumek_style.h"
#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"
#include "lx_objects/schedule_view_state.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr Archive::ArrayId FilterViewStateArray = 35;

// The committed record each time: the marks follow what is stored.
Archive::ObjectPtr<ScheduleViewState> committedViewState()
{
    // A failed read becomes a null pointer. The callers test for it, so rows show as unchecked and
    // the splitter keeps its default layout.
    try {
        return Archive::ObjectPtr<ScheduleViewState>(
            Archive::getObject(FilterViewStateArray, ScheduleViewState::OBJECT_ID, 0));
    } catch (const Archive::archive_exception &) {
        return {};
    }
}

} // namespace

Archive::ObjectId AbstractCheckableArchiveObjectModel::idOf(const QModelIndex &index) const
{
    // Gives 0 when the role holds nothing that converts to an unsigned number. The role differs
    // between the two models, hence the virtual idRole().
    bool ok = false;
    const uint id = index.data(idRole()).toUInt(&ok);
    return ok ? Archive::ObjectId(id) : 0;
}

Qt::ItemFlags AbstractCheckableArchiveObjectModel::flags(const QModelIndex &index) const
{
    // The views offer a check box only for rows with these flags, so they are added to whatever
    // the source model grants.
    return QIdentityProxyModel::flags(index) | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled;
}

QVariant AbstractCheckableArchiveObjectModel::data(const QModelIndex &index, int role) const
{
    // Source icons are hidden, leaving the check mark as the row's only marker.
    if (role == Qt::DecorationRole)
        return QVariant();
    // Each query reads the record anew, so there is no cached mark that could go stale.
    if (role == Qt::CheckStateRole)
        return isChecked(idOf(index)) ? Qt::Checked : Qt::Unchecked;
    return QIdentityProxyModel::data(index, role);
}

bool AbstractCheckableArchiveObjectModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole)
        return QIdentityProxyModel::setData(index, value, role);
    // Reports true although no data changed and no dataChanged is sent. The row keeps its old mark
    // until the record is written and refreshChecks() is called.
    emit checkedStateChanged(idOf(index), value.toInt() == Qt::Checked);
    return true;
}

bool CheckedVisibleTagSetModel::isChecked(Archive::ObjectId id) const
{
    // With no record at all, no tag set counts as visible.
    const auto state = committedViewState();
    return state && state->isTagSetVisible(quint32(id));
}

bool CheckedVisibleSpacesModel::isChecked(Archive::ObjectId id) const
{
    const auto state = committedViewState();
    return state && state->isSpaceVisible(quint32(id));
}

EventFilterWidget::EventFilterWidget(LumekAppEngine *appEngine, ScheduleColourCache *colours,
                                     StateWriter writeSplitterState, QWidget *parent)
    : TranslatableWidget(parent), m_tagEventsLabel(new QLabel(this)), m_sceneEventsLabel(new QLabel(this)),
      m_tagSetList(new QListView(this)), m_spaceList(new QListView(this)), m_splitter(new QSplitter(Qt::Vertical, this)),
      m_tagSetModel(new CheckedVisibleTagSetModel(this)), m_spaceModel(new CheckedVisibleSpacesModel(this)),
      m_tagSetDelegate(new ScheduleTagSetDelegate(colours, this)), m_spaceDelegate(new ScheduleSpaceDelegate(this))
{
    // The tag models form a chain: sorted, then two filters, then the checkable proxy on top. Each
    // proxy is a child of this widget and lives as long as the lists that use it.
    auto *sorted = new TagSortFilterModel(this);
    sorted->setTagModel(appEngine->tagModel());
    sorted->sort(0);
    auto *enabled = new EnabledTagSetFilterModel(this);
    enabled->setSourceModel(sorted);
    auto *schedulable = new SchedulableTagSetsFilterModel(this);
    schedulable->setSourceModel(enabled);
    m_tagSetModel->setSourceModel(schedulable);
    connect(m_tagSetModel, &AbstractCheckableArchiveObjectModel::checkedStateChanged, this,
            &EventFilterWidget::tagSetVisibilityChanged);

    m_spaceModel->setSourceModel(appEngine->spaceModel());
    connect(m_spaceModel, &AbstractCheckableArchiveObjectModel::checkedStateChanged, this,
            &EventFilterWidget::spaceVisibilityChanged);
    // Both labels share one font, so the two panels look alike.
    const QFont body = LumekStyle::bodyFont();
    m_tagEventsLabel->setFont(body);
    m_sceneEventsLabel->setFont(body);
    m_tagSetList->setModel(m_tagSetModel);
    m_tagSetList->setItemDelegate(m_tagSetDelegate);
    m_spaceDelegate->colourRole = SpaceModel::ColourRole;
    m_spaceList->setModel(m_spaceModel);
    m_spaceList->setItemDelegate(m_spaceDelegate);

    m_tagPanel = makePanel(m_tagEventsLabel, m_tagSetList);
    QWidget *scenePanel = makePanel(m_sceneEventsLabel, m_spaceList);
    // Decided once, from the rows present at construction; tag sets that appear later do not show
    // the panel by themselves.
    m_tagPanel->setVisible(m_tagSetModel->rowCount() > 0);
    m_splitter->addWidget(m_tagPanel);
    m_splitter->addWidget(scenePanel);
    m_splitter->setChildrenCollapsible(false);
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_splitter);

    // The saved sizes belong to the two panels, so both must be in the splitter before the state
    // is restored. An empty state is skipped.
    if (const auto state = committedViewState(); state && !state->savedState.isEmpty())
        m_splitter->restoreState(state->savedState);
    connect(m_splitter, &QSplitter::splitterMoved, this,
            [this, writeSplitterState] {
                // The callback is copied into the lambda and may be empty, in which case moving
                // the handle stores nothing.
                if (writeSplitterState)
                    writeSplitterState(m_splitter->saveState());
            });
    retranslateUi();
}

EventFilterWidget::~EventFilterWidget() = default;

QWidget *EventFilterWidget::makePanel(QLabel *label, QListView *list)
{
    list->setFrameShape(QFrame::NoFrame);
    list->setContentsMargins(0, 0, 0, 0);
    // Rows can be neither selected nor opened in an editor; a tick reaches the model through
    // setData() with the check state role. Mouse tracking delivers moves even with no button held.
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setMouseTracking(true);
    auto *panel = new QWidget(this);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->addSpacing(6);
    box->addWidget(label);
    box->addWidget(list);
    return panel;
}

void EventFilterWidget::refreshChecks()
{
    for (AbstractCheckableArchiveObjectModel *model :
         {static_cast<AbstractCheckableArchiveObjectModel *>(m_tagSetModel),
          static_cast<AbstractCheckableArchiveObjectModel *>(m_spaceModel)})
        if (model->rowCount() > 0)
            emit model->dataChanged(model->index(0, 0), model->index(model->rowCount() - 1, 0),
                                    {Qt::CheckStateRole});
}

void EventFilterWidget::retranslateUi()
{
    m_tagEventsLabel->setText(tr("Tag events"));
    m_sceneEventsLabel->setText(tr("Scene events"));
}
