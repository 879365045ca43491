/*
 * Lays out the space choice and scene list beside the tag tree and turns mouse and selection
 * events into calls on the models, the display cache and the engine. Selecting scenes feeds the
 * cache, hovering a tag sets its hovered tag, and pressing or activating a tag row pushes a toggle
 * for the selected scenes. The repaint comes back through the models' signals, not from here. The
 * constructor sets models first, then connects, and only then brings in the starting space and
 * selection.
 */
#include "orbisk/helpers/scene_tagging/scene_tagging_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/scene_tagging/display_data_cache.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_helper_engine.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_models.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/scene_tagging_delegate.h"
#include "orbisk/widgets/tags_view.h"

#include "lx_objects/scene.h"

#include "tarnix_core/models/archive_object_model.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {

constexpr int TaggingWidgetIdRole = 256;
// Scene and space rows give their id under this role, while rows of the tag tree give their kind
// here and their id under role 256.
constexpr int TaggingWidgetArrayRole = 257;

// Keeps tag set rows out of hovering and toggling, as their ids belong to sets and could equal the
// id of an unrelated tag.
bool isTaggingTagRow(const QModelIndex &index) { return index.isValid() && index.data(TaggingWidgetArrayRole).toInt() == 47; }

} // namespace

SceneTaggingWidget::SceneTaggingWidget(SceneTaggingHelperEngine *engine, QWidget *parent)
    : TranslatableWidget(parent), m_engine(engine), m_prompt(new QLabel), m_spaceCombo(new QComboBox),
      m_sceneView(new QListView)
{
    SceneTaggingModels *models = engine->models();
    DisplayDataCache *cache = engine->displayCache();

    m_spaceCombo->setModel(models->spaceModel());
    m_sceneView->setObjectName(QStringLiteral("sceneView"));
    // Setting a model gives the view a new selection model, so this must come before the
    // connection to selectionModel() further down.
    m_sceneView->setModel(models->sceneModel());
    m_sceneView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_sceneView->setFrameShape(QFrame::NoFrame);
    m_sceneView->setMouseTracking(true);
    m_sceneView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sceneView->setItemDelegate(new SceneTaggingDelegate(m_sceneView));

    // The tree is created only when there are tags at this moment, so m_tagsView may stay null and
    // each later use has to allow for that.
    if (models->tagModel()->rowCount() > 0) {
        m_tagsView = new TagsView;
        m_tagsView->setObjectName(QStringLiteral("tagsView"));
        // The tree has no selection of its own: a press is a toggle, and the check state shows the
        // result.
        m_tagsView->setSelectionMode(QAbstractItemView::NoSelection);
        m_tagsView->setFrameShape(QFrame::NoFrame);
        // Without mouse tracking the entered signal would come only while a button is held, and
        // hovering would not work.
        m_tagsView->setMouseTracking(true);
        m_tagsView->setModel(models->tagModel());
        m_tagsView->setItemDelegate(new SceneTaggingDelegate(m_tagsView));
        m_tagsView->setLayoutMode(TagsView::Stacked);
    }

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->addWidget(m_spaceCombo);
    left->addWidget(m_sceneView, 1);
    auto *right = new QVBoxLayout;
    right->addWidget(m_prompt);
    if (m_tagsView)
        right->addWidget(m_tagsView, 1);
    else
        right->addStretch(1);
    row->addLayout(left, 1);
    // The tag side gets three quarters of the stretch, so of 800 pixels about 600 go to it.
    row->addLayout(right, 3);
    if (m_tagsView)
        setTabOrder(m_sceneView, m_tagsView);

    // The activated signal comes from a choice by the user and not from setCurrentIndex, so
    // showSpace cannot lead back here.
    connect(m_spaceCombo, QOverload<int>::of(&QComboBox::activated), this, [this, models](int row) {
        const QVariant space = models->spaceModel()->index(row, 0).data(TaggingWidgetArrayRole);
        bool ok = false;
        const uint id = space.toUInt(&ok);
        // A row without a numeric id stands for no particular space.
        models->setSpace(ok ? Archive::ObjectId(id) : Archive::INVALID_OBJECT);
    });
    connect(models, &SceneTaggingModels::spaceChanged, this, &SceneTaggingWidget::showSpace);
    connect(m_sceneView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [cache](const QItemSelection &selected, const QItemSelection &deselected) {
                // The cache follows the view by differences; a scene reported twice does no harm,
                // as setSceneSelected ignores a state it already has.
                for (const QModelIndex &index : selected.indexes())
                    cache->setSceneSelected(index.data(TaggingWidgetArrayRole).toUInt(), true);
                for (const QModelIndex &index : deselected.indexes())
                    cache->setSceneSelected(index.data(TaggingWidgetArrayRole).toUInt(), false);
            });
    if (m_tagsView) {
        connect(m_tagsView, &QAbstractItemView::entered, this, [cache](const QModelIndex &index) {
            if (isTaggingTagRow(index))
                cache->setHoveredTag(index.data(TaggingWidgetIdRole).toUInt());
        });
        connect(m_tagsView, &TagsView::exited, this, [cache](const QModelIndex &index) {
            if (isTaggingTagRow(index))
                cache->setHoveredTag(Archive::INVALID_OBJECT);
        });
        connect(m_tagsView, &QAbstractItemView::activated, this, &SceneTaggingWidget::onTagActivated);
        connect(m_tagsView, &QAbstractItemView::pressed, this, &SceneTaggingWidget::onTagActivated);
        connect(models->tagModel(), &QAbstractItemModel::rowsInserted, this,
                [this, models](const QModelIndex &parent, int first, int) {
                    // A valid parent means tags appeared inside a set, and the first of them is
                    // scrolled to the top. New sets at the top level do not move the view.
                    if (parent.isValid())
                        m_tagsView->scrollTo(models->tagModel()->index(first, 0, parent),
                                             QAbstractItemView::PositionAtTop);
                });
    }

    // The models chose their space before this widget could listen, so the combo box is set by
    // hand once.
    showSpace(models->spaceId());
    preselectProjectScenes();
    retranslateUi();
}

SceneTaggingWidget::~SceneTaggingWidget() = default;

// The prompt depends on the row count at the time of the call, so it is chosen anew with each
// retranslation.
void SceneTaggingWidget::retranslateUi()
{
    // No meta-object of its own: the texts live in the context of its base.
    m_prompt->setText(m_engine->models()->tagModel()->rowCount() == 0
                          ? QCoreApplication::translate("QWidget", "No tags have been added to the project")
                          : QCoreApplication::translate("QWidget", "Select tags when scenes should be active"));
}

bitvector SceneTaggingWidget::scenesToToggle(Archive::ObjectId tagId) const
{
    const DisplayDataCache *cache = m_engine->displayCache();
    bitvector scenes = cache->selectedScenes();
    // For a mixed state only the scenes still lacking the tag are toggled. With {1,2,3} selected
    // and the tag on {2} the result is {1,3}, so the tag ends up on all three; the next toggle
    // then covers {1,2,3} and takes it off.
    if (cache->tagCheckState(tagId) == Qt::PartiallyChecked)
        scenes = bitvector::difference(scenes, cache->data()->scenesWithTag(tagId));
    return scenes;
}

void SceneTaggingWidget::showSpace(Archive::ObjectId spaceId)
{
    QAbstractItemModel *spaces = m_engine->models()->spaceModel();
    // Moving the combo box to match the models must not look like a new choice. The former
    // blocking state is kept and put back, in case a caller had blocked signals already. If no row
    // matches, the current row stays.
    const bool blocked = m_spaceCombo->blockSignals(true);
    for (int row = 0; row < spaces->rowCount(); ++row) {
        bool ok = false;
        const uint id = spaces->index(row, 0).data(TaggingWidgetArrayRole).toUInt(&ok);
        if (ok && id == spaceId) {
            m_spaceCombo->setCurrentIndex(row);
            break;
        }
    }
    m_spaceCombo->blockSignals(blocked);
}

void SceneTaggingWidget::onTagActivated(const QModelIndex &index)
{
    if (!isTaggingTagRow(index))
        return;
    const Archive::ObjectId tag = index.data(TaggingWidgetIdRole).toUInt();
    m_engine->toggleSceneTag(scenesToToggle(tag), tag);
}

void SceneTaggingWidget::preselectProjectScenes()
{
    const LumekSelectionManager *selection = m_engine->selectionManager();
    if (!selection)
        return;
    const bitvector &scenes = selection->selection(Scene::ARRAY_ID);
    QItemSelection rows;
    QModelIndex first;
    DisplayDataCache *cache = m_engine->displayCache();
    for (size_t bit = scenes.find_first(); bit != bitvector::npos; bit = scenes.find_next(bit)) {
        // The cache is told directly because a scene hidden by the space filter has no row to
        // select, yet still counts as selected for the check marks.
        cache->setSceneSelected(Archive::ObjectId(bit), true);
        const QModelIndex row = m_engine->models()->sceneIndex(Archive::ObjectId(bit));
        if (!row.isValid())
            continue;
        rows.select(row, row);
        if (!first.isValid())
            first = row;
    }
    // Selecting the rows in one call sends one selectionChanged; the cache already knows these
    // scenes and ignores the repeat.
    m_sceneView->selectionModel()->select(rows, QItemSelectionModel::Select);
    // This is the visible scene with the lowest id, which need not be the topmost of the selected
    // rows.
    if (first.isValid())
        m_sceneView->scrollTo(first);
}
