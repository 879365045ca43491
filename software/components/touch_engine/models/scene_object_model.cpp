#include "touch_engine/models/scene_object_model.h"

#include <QDebug>

namespace Touch {

Scene::Scene(SceneId id, quint32 number, const QString &name, SpaceId space, QObject *parent)
    : QObject(parent), m_id(id), m_number(number), m_name(name), m_space(space)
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
    emit activated();
    qDebug("Scene \"%d: %s\" activated", int(m_id), m_name.toUtf8().constData());
}

SceneObjectModel::~SceneObjectModel() = default;

void SceneObjectModel::setScenes(std::vector<Entry> scenes)
{
    beginResetModel();
    std::map<SceneId, SceneState> states;
    for (const auto &[id, row] : m_rows)
        states[id] = m_objects[row]->state();
    m_objects.clear();
    m_rows.clear();
    m_scenes = std::move(scenes);
    for (size_t row = 0; row < m_scenes.size(); ++row) {
        const Entry &entry = m_scenes[row];
        // Parented so that QML, which reaches it through the model, never takes it.
        auto scene = std::make_unique<Scene>(entry.scene, entry.number, entry.name, entry.space, this);
        const SceneId id = entry.scene;
        connect(scene.get(), &Scene::activated, this, [this, id] { emit sceneActivated(id); });
        m_rows.emplace(id, row);
        const auto kept = states.find(id);
        if (kept != states.end())
            scene->setState(kept->second);
        m_objects.push_back(std::move(scene));
    }
    endResetModel();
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
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_scenes[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return entry.name;
    case NumberRole: return entry.number;
    case SpaceRole: return entry.space;
    case SceneRole: return QVariant::fromValue<QObject *>(m_objects[size_t(index.row())].get());
    default: return {};
    }
}

} // namespace Touch
