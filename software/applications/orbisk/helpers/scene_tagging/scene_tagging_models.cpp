/*
 * Supplies the page's two lists by laying a proxy over the scene chain and another over the tag
 * set tree. The proxies answer the delegate's roles from the display cache and the tag index and
 * pass other roles to their source. Since that state lives outside the source models,
 * SceneTaggingModels listens to the cache and emits dataChanged itself for the rows concerned. It
 * also picks the starting space from the application's selection and applies it to the scene
 * filter.
 */
#include "orbisk/helpers/scene_tagging/scene_tagging_models.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"
#include "orbisk/helpers/scene_tagging/display_data_cache.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_helper_engine.h"
#include "orbisk/models/object_filter_models.h"
#include "orbisk/models/object_list_models.h"
#include "orbisk/models/scene_tagging_delegate.h"

#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"
#include "lx_objects/display_names.h"
#include "lx_objects/scene.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/models/archive_object_model.h"

#include <QColor>

#include <algorithm>

#include <set>

namespace {

constexpr int TaggingModelIdRole = 256;
// In the tag tree this role gives the row's kind, 46 for a tag set and 47 for a tag, and the id
// comes from role 256. In the scene list this same role is read as the scene's id.
constexpr int TaggingModelArrayRole = 257;

} // namespace

SceneTaggingProxyModel::SceneTaggingProxyModel(SceneTaggingModels *models, bool scenes, QObject *parent)
    : QIdentityProxyModel(parent), m_models(models), m_scenes(scenes)
{
}

QVariant SceneTaggingProxyModel::data(const QModelIndex &index, int role) const
{
    // The delegate's roles are treated as one unbroken range, so a new one needs a place inside it
    // and a case below. Roles 256 and 257 have to stay outside, because index.data() comes back
    // into this method and relies on being forwarded.
    if (role < SceneTaggingDelegate::RowKindRole || role > SceneTaggingDelegate::SpaceColourRole)
        return QIdentityProxyModel::data(index, role);
    // Scene rows get their kind from the flag, as role 257 holds their id. An invalid index
    // becomes -1, which matches none of the kinds tested below.
    const int kind = !index.isValid() ? -1 : m_scenes ? int(Scene::ARRAY_ID) : index.data(TaggingModelArrayRole).toInt();
    const DisplayDataCache *cache = m_models->engine()->displayCache();
    const SceneTagging::Data *data = cache->data();
    const Archive::ObjectId hovered = cache->hoveredTag();
    switch (role) {
    case SceneTaggingDelegate::RowKindRole:
        return kind;
    case SceneTaggingDelegate::ConflictRole:
        return false;
    case SceneTaggingDelegate::HoverRelationRole:
        if (hovered == Archive::INVALID_OBJECT)
            return false;
        // A tag row is related to the hover when it is the hovered tag itself, a scene row when it
        // carries that tag. Tag set rows are never related.
        if (kind == 47)
            return index.data(TaggingModelIdRole).toUInt() == hovered;
        if (kind == int(Scene::ARRAY_ID))
            return cache->sceneHasTag(index.data(TaggingModelArrayRole).toUInt(), hovered);
        return false;
    case SceneTaggingDelegate::CheckStateRole: {
        Qt::CheckState state = Qt::Unchecked;
        // A set is judged by the union of its tags' scenes. With scenes 1 and 2 selected, one tag
        // on 1 and another on 2, both tags are PartiallyChecked while their set is Checked.
        if (kind == 46)
            state = cache->checkState(data->scenesWithTagSet(index.data(TaggingModelIdRole).toUInt()));
        else if (kind == 47)
            state = cache->checkState(data->scenesWithTag(index.data(TaggingModelIdRole).toUInt()));
        else if (kind == int(Scene::ARRAY_ID))
            state = cache->selectedScenes().testBit(index.data(TaggingModelArrayRole).toUInt()) ? Qt::Checked : Qt::Unchecked;
        return int(state);
    }
    case SceneTaggingDelegate::SceneTagsRole: {
        if (kind != int(Scene::ARRAY_ID))
            return QString();
        // Names follow ascending tag ids, not the order in which the tags were given.
        const bitvector tags = data->tagsOfScene(index.data(TaggingModelArrayRole).toUInt());
        QStringList names;
        for (size_t bit = tags.find_first(); bit != bitvector::npos; bit = tags.find_next(bit))
            names << DisplayNames::tagName(qint32(bit));
        return names.join(QStringLiteral(", "));
    }
    case SceneTaggingDelegate::SpaceColourRole: {
        if (kind != int(Scene::ARRAY_ID))
            return QColor();
        // A space without a usable colour gives an invalid QColor instead of an empty variant, so
        // the delegate receives a QColor either way.
        const QVariant colour = index.data(SceneModel::SpaceColourRole);
        return colour.canConvert<QColor>() ? colour.value<QColor>() : QColor();
    }
    }
    return QVariant();
}

// Scenes pass from the application's model through the space filter and the sort to the proxy;
// tags come from the engine's tag set model. The helper models are children of this object and go
// with it.
SceneTaggingModels::SceneTaggingModels(Archive::ArrayId selectionKind, SceneTaggingHelperEngine *engine,
                                       LumekAppEngine *appEngine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
    m_spaceModel = new SpaceOrAllModel(appEngine->spaceModel(), this);
    m_sceneFilter = new SceneFilterModel(this);
    m_sceneFilter->setSourceModel(appEngine->sceneModel());
    m_sceneFilter->setShowOffScene(false);
    m_sceneSort = new SpaceChildSortModel(this);
    m_sceneSort->setRoles(SceneModel::SpaceOrderRole, SceneModel::OffSceneRole, SceneModel::NumberRole);
    m_sceneSort->setSourceModel(m_sceneFilter);
    m_sceneSort->setDynamicSortFilter(true);
    // A sort proxy keeps the source order until sort() is called once; from then on the dynamic
    // setting keeps rows in place as the data changes.
    m_sceneSort->sort(0, Qt::AscendingOrder);
    m_sceneModel = new SceneTaggingProxyModel(this, true, this);
    m_sceneModel->setSourceModel(m_sceneSort);
    m_tagModel = new SceneTaggingProxyModel(this, false, this);
    m_tagModel->setSourceModel(engine->tagSetModel());

    // Needs m_sceneFilter, and runs before a listener can be connected, so the widget reads
    // spaceId() for itself. When the start is INVALID_OBJECT, setSpace sees no change and leaves
    // the filter as built.
    setSpace(initialSpace(selectionKind, appEngine));

    DisplayDataCache *cache = engine->displayCache();
    connect(cache, &DisplayDataCache::hoveredTagChanged, this, &SceneTaggingModels::onHoveredTagChanged);
    connect(cache, &DisplayDataCache::sceneSelectionChanged, this, &SceneTaggingModels::onSceneSelectionChanged);
    connect(cache, &DisplayDataCache::tagsChanged, this, &SceneTaggingModels::onTagsChanged);
}

SceneTaggingModels::~SceneTaggingModels() = default;

Archive::ObjectId SceneTaggingModels::initialSpace(Archive::ArrayId selectionKind, LumekAppEngine *appEngine) const
{
    const LumekSelectionManager *selection = appEngine->selectionManager();
    if (!selection)
        return Archive::INVALID_OBJECT;
    const uint32_t db = Archive::currentDatabaseId();
    // INVALID_OBJECT as the kind means that either selection may decide, scenes before spaces.
    const bool anyKind = selectionKind == Archive::INVALID_OBJECT;
    if (selectionKind == Scene::ARRAY_ID || anyKind) {
        const bitvector &scenes = selection->selection(Scene::ARRAY_ID);
        if (scenes.any()) {
            std::set<quint32> spaces;
            for (size_t bit = scenes.find_first(); bit != bitvector::npos; bit = scenes.find_next(bit))
                if (const auto scene = Archive::findObject<Scene>(Archive::ObjectId(bit), db))
                    spaces.insert(scene->location.spaceId);
            // Selected scenes settle the matter even when they disagree: scenes in spaces 4 and 4
            // give 4, scenes in 4 and 7 give INVALID_OBJECT, and the selected spaces are not
            // consulted.
            return spaces.size() == 1 ? *spaces.begin() : Archive::INVALID_OBJECT;
        }
    }
    if (selectionKind == Space::ARRAY_ID || anyKind) {
        const bitvector &spaces = selection->selection(Space::ARRAY_ID);
        // Several selected spaces count as no choice, since the page shows either one space or no
        // particular one.
        if (spaces.count() == 1)
            return Archive::ObjectId(spaces.find_first());
    }
    return Archive::INVALID_OBJECT;
}

void SceneTaggingModels::setSpace(Archive::ObjectId spaceId)
{
    if (spaceId == m_spaceId)
        return;
    m_spaceId = spaceId;
    // The filter takes -1 for no particular space. It is set before the signal, so listeners
    // already find the new rows.
    m_sceneFilter->setFilterObject(spaceId == Archive::INVALID_OBJECT ? -1 : qint32(spaceId));
    emit spaceChanged(spaceId);
}

QModelIndex SceneTaggingModels::tagIndex(Archive::ObjectId tagId) const
{
    // The mapper answers in indexes of the tag set model, which must remain the direct source of
    // m_tagModel for the mapping below to hold.
    const auto *mapper = qobject_cast<TagSetAndTagMapperInterface *>(m_engine->tagSetModel());
    if (!mapper)
        return {};
    return m_tagModel->mapFromSource(mapper->indexForTag(tagId));
}

QModelIndex SceneTaggingModels::sceneIndex(Archive::ObjectId sceneId) const
{
    // Searches the list as shown, so callers have to expect an invalid index for a scene the space
    // filter hides.
    return ArchiveObjectModel::findIndex(m_sceneModel, sceneId);
}

void SceneTaggingModels::reportChanged(QAbstractItemModel *model, const QModelIndex &index)
{
    // An emission without roles tells views that any role may have changed, which covers check,
    // hover and tag text at once.
    if (index.isValid())
        emit model->dataChanged(index, index);
}

void SceneTaggingModels::onHoveredTagChanged(Archive::ObjectId oldTag, Archive::ObjectId newTag)
{
    // Both rows are needed, the old one to lose its highlight and the new one to gain it.
    // INVALID_OBJECT on either side means the mouse came from or went to no tag.
    for (Archive::ObjectId tag : {oldTag, newTag})
        if (tag != Archive::INVALID_OBJECT)
            reportChanged(m_tagModel, tagIndex(tag));
    // Any scene may carry the old or the new tag, so the whole list is reported.
    const int rows = m_sceneModel->rowCount();
    for (int row = 0; row < rows; ++row)
        reportChanged(m_sceneModel, m_sceneModel->index(row, 0));
}

void SceneTaggingModels::onSceneSelectionChanged(Archive::ObjectId sceneId, const bitvector &tags)
{
    reportChanged(m_sceneModel, sceneIndex(sceneId));
    // Collects each parent once, so a set is reported a single time however many of its tags the
    // scene has. Tags 3 and 5 in one set and 9 in another make three tag reports and two set
    // reports. Persistent indexes stay right if a listener causes rows to move.
    std::vector<QPersistentModelIndex> parents;
    for (size_t bit = tags.find_first(); bit != bitvector::npos; bit = tags.find_next(bit)) {
        const QModelIndex tag = tagIndex(Archive::ObjectId(bit));
        reportChanged(m_tagModel, tag);
        const QPersistentModelIndex parent(tag.parent());
        if (parent.isValid() && std::find(parents.begin(), parents.end(), parent) == parents.end())
            parents.push_back(parent);
    }
    for (const QPersistentModelIndex &parent : parents)
        reportChanged(m_tagModel, parent);
}

void SceneTaggingModels::onTagsChanged(const SceneTagging::TagInstance &link)
{
    const QModelIndex tag = tagIndex(link.tagId);
    if (!tag.isValid())
        return;
    reportChanged(m_tagModel, tag);
    // The set's check state is built from its tags, so it may change with the link.
    reportChanged(m_tagModel, tag.parent());
}
