/*
 * Mirrors the tag bits stored in the archive's scenes as a set of links with two lookup maps, one
 * by scene and one by tag. The constructor loads the current database once; after that, changes,
 * insertions and removals of rows in the scene model lead through refreshRows to refreshScene,
 * which compares one scene with the archive and emits a signal per difference. Both maps and the
 * link set are edited together in insert and remove, so they must not be changed anywhere else.
 * The queries return copies of fixed width.
 */
#include "orbisk/helpers/scene_tagging/scene_tag_index.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/models/object_list_models.h"

#include "lx_objects/scene.h"
#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/archive/object_iterator.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/models/archive_object_model.h"

#include <algorithm>

namespace SceneTagging {

namespace {

// A scene that is not in the archive yields an empty set, so refreshScene drops the links of a
// deleted scene just as it does for one whose tags were cleared.
bitvector sceneTagBits(Archive::ObjectId sceneId)
{
    bitvector tags(TagBits);
    const auto scene = Archive::findObject<Scene>(sceneId, Archive::currentDatabaseId());
    if (!scene)
        return tags;
    // A stored set of another size is read bit by bit: only ids the tag array
    // can hold count.
    for (size_t bit = scene->tags.find_first(); bit != bitvector::npos && bit < TagBits;
         bit = scene->tags.find_next(bit))
        tags.set(bit);
    return tags;
}

} // namespace

Data::Data(LumekAppEngine *engine, QObject *parent) : QObject(parent), m_engine(engine)
{
    qRegisterMetaType<SceneTagging::TagInstance>("SceneTagging::TagInstance");
    // Without an engine or a scene model the index is still loaded below, but no model change
    // reaches it.
    if (engine && engine->sceneModel())
        connect(engine->sceneModel(), &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                    refreshRows(topLeft, bottomRight);
                });
    // Rows that come back (an undone delete) or go carry their tags with them.
    if (engine && engine->sceneModel()) {
        QAbstractItemModel *scenes = engine->sceneModel();
        const auto refreshRange = [this, scenes](const QModelIndex &parent, int first, int last) {
            refreshRows(scenes->index(first, 0, parent), scenes->index(last, 0, parent));
        };
        connect(scenes, &QAbstractItemModel::rowsInserted, this, refreshRange);
        // The removal is caught before it happens because the rows, and with them the scene ids,
        // can still be read from the model then.
        connect(scenes, &QAbstractItemModel::rowsAboutToBeRemoved, this, refreshRange);
    }
    const uint32_t db = Archive::currentDatabaseId();
    if (!Archive::findArray(Scene::ARRAY_ID, db))
        return;
    // The first load goes straight to insert, which emits nothing; tagAdded is sent from
    // refreshScene.
    for (auto it = Archive::objects<Scene>(db); it.next();) {
        const Archive::ObjectId scene = it.current()->objectId();
        const bitvector tags = sceneTagBits(scene);
        for (size_t bit = tags.find_first(); bit != bitvector::npos; bit = tags.find_next(bit))
            insert({scene, Archive::ObjectId(bit)});
    }
}

Data::~Data() = default;

void Data::refreshRows(const QModelIndex &topLeft, const QModelIndex &bottomRight)
{
    if (!topLeft.isValid() || !bottomRight.isValid())
        return;
    const QAbstractItemModel *model = topLeft.model();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        bool ok = false;
        const uint id = model->index(row, 0, topLeft.parent()).data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
        // A row whose id does not convert to a number is skipped, as id 0 would otherwise be
        // refreshed in its place.
        if (ok)
            refreshScene(id);
    }
}

void Data::refreshScene(Archive::ObjectId sceneId)
{
    if (sceneId >= SceneBits)
        return;
    // Starts as the tags in the archive and loses those already indexed, so what is left is new.
    // With {3,7} indexed and {7,9} stored, 3 is removed, 7 stays untouched and 9 is added.
    bitvector remaining = sceneTagBits(sceneId);
    // Removals are collected first because remove edits the very vector the loop walks and may
    // erase its map entry.
    std::vector<TagInstance> removed;
    const auto stored = m_byScene.find(sceneId);
    if (stored != m_byScene.end())
        for (Archive::ObjectId tag : stored->second) {
            if (remaining.test(tag))
                remaining.reset(tag);
            else
                removed.push_back({sceneId, tag});
        }
    for (const TagInstance &link : removed) {
        remove(link);
        emit tagRemoved(link);
    }
    for (size_t bit = remaining.find_first(); bit != bitvector::npos; bit = remaining.find_next(bit)) {
        const TagInstance link{sceneId, Archive::ObjectId(bit)};
        insert(link);
        emit tagAdded(link);
    }
}

bitvector Data::scenesWithTag(Archive::ObjectId tagId) const
{
    const auto found = m_byTag.find(tagId);
    // An unknown tag gives an empty set of full width, so callers can test bits and build
    // differences without a special case.
    return found == m_byTag.end() ? bitvector(SceneBits) : found->second;
}

bitvector Data::tagsOfScene(Archive::ObjectId sceneId) const
{
    bitvector tags(TagBits);
    const auto found = m_byScene.find(sceneId);
    if (found != m_byScene.end())
        for (Archive::ObjectId tag : found->second)
            tags.set(tag);
    return tags;
}

bitvector Data::scenesWithTagSet(Archive::ObjectId tagSetId) const
{
    // The union of the scenes of each tag in the set: tags on {1,2} and {2,5} give {1,2,5}. An
    // unknown set gives no scenes.
    bitvector scenes(SceneBits);
    const auto set = Archive::findObject<TagSet>(tagSetId, Archive::currentDatabaseId());
    if (!set)
        return scenes;
    for (quint32 tag : set->tagIds)
        scenes |= scenesWithTag(tag);
    return scenes;
}

void Data::insert(const TagInstance &link)
{
    // Ids outside the bit ranges and links already present end here. The per-scene vector
    // therefore holds no duplicates, and its tags can index a tag set without another check.
    if (link.sceneId >= SceneBits || link.tagId >= TagBits || !m_links.insert(link).second)
        return;
    m_byScene[link.sceneId].push_back(link.tagId);
    auto &scenes = m_byTag[link.tagId];
    // A map entry created just now has no width yet and must get one before a bit is set.
    if (scenes.empty())
        scenes.resize(SceneBits);
    scenes.set(link.sceneId);
}

void Data::remove(const TagInstance &link)
{
    if (!m_links.erase(link))
        return;
    auto &tags = m_byScene[link.sceneId];
    tags.erase(std::remove(tags.begin(), tags.end(), link.tagId), tags.end());
    // Emptied entries are erased in both maps, so a missing key means no links.
    if (tags.empty())
        m_byScene.erase(link.sceneId);
    const auto scenes = m_byTag.find(link.tagId);
    if (scenes != m_byTag.end()) {
        scenes->second.reset(link.sceneId);
        if (scenes->second.none())
            m_byTag.erase(scenes);
    }
}

} // namespace SceneTagging
