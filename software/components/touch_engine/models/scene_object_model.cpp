/*
 * Keeps a flat list of scenes for QML and answers lookups by scene id. Three containers move
 * together: m_scenes and m_objects share row numbers, and m_rows maps an id to its first row, so a
 * change to the list must update all three. Activation travels out from a Scene through
 * sceneActivated, and playback state comes back in through onSceneStateChanged().
 */
#include "touch_engine/models/scene_object_model.h"

#include <QDebug>

namespace Touch {

Scene::Scene(SceneId id, const SceneData &data, SpaceId space, QObject *parent)
    : QObject(parent), m_id(id), m_number(data.number), m_name(data.name), m_space(space)
{}

void Scene::setState(SceneState state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit stateChanged(state);
}

void Scene::activate()
{
    // Only announces the wish; m_state changes when onSceneStateChanged() brings a report.
    emit activated();
    qDebug("Scene \"%d: %s\" activated", int(m_id), m_name.toUtf8().constData());
}

SceneObjectModel::~SceneObjectModel() = default;

// The unique_ptr deletes the scene before the model's QObject part is destroyed, and a deleted
// child leaves its parent's list, so having both owners causes no double deletion.
std::unique_ptr<Scene> SceneObjectModel::makeScene(const SceneEntry &entry)
{
    // Parented so that QML, which reaches it through the model, never takes it.
    auto scene = std::make_unique<Scene>(entry.sceneId, entry.data, entry.spaceId, this);
    const SceneId id = entry.sceneId;
    connect(scene.get(), &Scene::activated, this, [this, id] { emit sceneActivated(id); });
    return scene;
}

void SceneObjectModel::addScene(SceneId id, const SceneData &data, SpaceId space)
{
    const int row = int(m_scenes.size());
    beginInsertRows(QModelIndex(), row, row);
    m_scenes.push_back({id, data, space});
    m_objects.push_back(makeScene(m_scenes.back()));
    // The first row of an id answers for it.
    m_rows.emplace(id, size_t(row));
    endInsertRows();
}

void SceneObjectModel::resetScenes(std::vector<SceneEntry> scenes)
{
    beginResetModel();
    std::map<SceneId, SceneState> states;
    // Saved before m_objects is cleared, as the states live only in those objects.
    for (const auto &[id, row] : m_rows)
        states[id] = m_objects[row]->state();
    // Every earlier Scene pointer dies here, including those handed out through scene() or
    // SceneRole.
    m_objects.clear();
    m_rows.clear();
    m_scenes = std::move(scenes);
    for (size_t row = 0; row < m_scenes.size(); ++row) {
        auto scene = makeScene(m_scenes[row]);
        m_rows.emplace(m_scenes[row].sceneId, row);
        const auto kept = states.find(m_scenes[row].sceneId);
        if (kept != states.end())
            scene->setState(kept->second);
        m_objects.push_back(std::move(scene));
    }
    endResetModel();
}

void SceneObjectModel::clear()
{
    beginResetModel();
    // The states go too: a scene added again after clear() starts Inactive.
    m_objects.clear();
    m_rows.clear();
    m_scenes.clear();
    endResetModel();
}

int SceneObjectModel::spaceIdOf(SceneId id) const
{
    const Scene *found = scene(id);
    // Converted to quint32, -1 is 0xFFFFFFFF, the value SceneEntry uses as its default space.
    return found ? int(found->spaceId()) : -1;
}

QString SceneObjectModel::name(SceneId id) const
{
    const Scene *found = scene(id);
    return found ? found->name() : QString();
}

Scene *SceneObjectModel::scene(SceneId id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : m_objects[found->second].get();
}

void SceneObjectModel::onSceneStateChanged(SceneId id, SceneState state)
{
    if (Scene *found = scene(id))
        found->setState(state);
}

int SceneObjectModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: nothing under a row.
    return parent.isValid() ? 0 : int(m_scenes.size());
}

QVariant SceneObjectModel::data(const QModelIndex &index, int role) const
{
    // Rejects rows out of range and indexes of other models before the row is used as a vector
    // position.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SceneEntry &entry = m_scenes[size_t(index.row())];
    switch (role) {
    case NameRole: return entry.data.name;
    case NumberRole: return entry.data.number;
    case SpaceRole: return entry.spaceId;
    case SceneRole: return QVariant::fromValue<QObject *>(m_objects[size_t(index.row())].get());
    default: return {};
    }
}

} // namespace Touch
