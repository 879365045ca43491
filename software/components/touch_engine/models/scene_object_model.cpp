#include "touch_engine/models/scene_object_model.h"

namespace Touch {

void SceneObjectModel::setScenes(std::vector<Entry> scenes)
{
    beginResetModel();
    m_scenes = std::move(scenes);
    endResetModel();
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
    case Qt::DisplayRole: return entry.name;
    case SceneIdRole: return entry.scene;
    case NumberRole: return entry.number;
    case SpaceRole: return entry.space;
    default: return {};
    }
}

} // namespace Touch
