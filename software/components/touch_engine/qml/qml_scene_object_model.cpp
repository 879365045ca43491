/*
 * Puts a QmlScene in front of each scene of the source model, so that QML gets objects it can bind
 * to. The wrappers sit in a vector indexed by row and are rebuilt inside a model reset whenever
 * the source's structure changes. Other data is read through the proxy base, and lookups by row or
 * by space go to the vector.
 */
#include "touch_engine/qml/qml_scene_object_model.h"

#include <QQmlEngine>

namespace Touch::V1 {

QmlSceneObjectModel::QmlSceneObjectModel(Touch::SceneObjectModel *source, QObject *parent)
    : QIdentityProxyModel(parent)
{
    qRegisterMetaType<QmlScene *>();
    setSourceModel(source);
    if (source) {
        // The proxy's own row forwarding would nest inside the reset below.
        using M = QAbstractItemModel;
        // These calls remove every connection from the signal to this object, so they must run
        // before the handlers below are connected. The source's dataChanged is not in the list, so
        // value changes still pass through without a reset.
        disconnect(source, &M::rowsAboutToBeInserted, this, nullptr);
        disconnect(source, &M::rowsInserted, this, nullptr);
        disconnect(source, &M::rowsAboutToBeRemoved, this, nullptr);
        disconnect(source, &M::rowsRemoved, this, nullptr);
        disconnect(source, &M::rowsAboutToBeMoved, this, nullptr);
        disconnect(source, &M::rowsMoved, this, nullptr);
        disconnect(source, &M::columnsAboutToBeInserted, this, nullptr);
        disconnect(source, &M::columnsInserted, this, nullptr);
        disconnect(source, &M::columnsAboutToBeRemoved, this, nullptr);
        disconnect(source, &M::columnsRemoved, this, nullptr);
        disconnect(source, &M::columnsAboutToBeMoved, this, nullptr);
        disconnect(source, &M::columnsMoved, this, nullptr);
        disconnect(source, &M::layoutAboutToBeChanged, this, nullptr);
        disconnect(source, &M::layoutChanged, this, nullptr);
        disconnect(source, &M::modelAboutToBeReset, this, nullptr);
        disconnect(source, &M::modelReset, this, nullptr);
        const auto begin = [this] { beginResetModel(); };
        // The rebuild sits between begin and end, so views read again only once the vector matches
        // the new rows.
        const auto end = [this] {
            rebuild();
            endResetModel();
        };
        // Each of these signals needs its partner in the second group, or a reset would be begun
        // and not ended.
        connect(source, &M::rowsAboutToBeInserted, this, begin);
        connect(source, &M::rowsAboutToBeRemoved, this, begin);
        connect(source, &M::rowsAboutToBeMoved, this, begin);
        connect(source, &M::columnsAboutToBeInserted, this, begin);
        connect(source, &M::columnsAboutToBeRemoved, this, begin);
        connect(source, &M::columnsAboutToBeMoved, this, begin);
        connect(source, &M::layoutAboutToBeChanged, this, begin);
        connect(source, &M::modelAboutToBeReset, this, begin);
        connect(source, &M::rowsInserted, this, end);
        connect(source, &M::rowsRemoved, this, end);
        connect(source, &M::rowsMoved, this, end);
        connect(source, &M::columnsInserted, this, end);
        connect(source, &M::columnsRemoved, this, end);
        connect(source, &M::columnsMoved, this, end);
        connect(source, &M::layoutChanged, this, end);
        connect(source, &M::modelReset, this, end);
    }
    // Fills the vector for the rows the source already has, since no signal will announce those.
    rebuild();
}

QmlSceneObjectModel::~QmlSceneObjectModel() = default;

void QmlSceneObjectModel::rebuild()
{
    // Destroys the old wrappers, so pointers given out earlier by sceneAt(), data() or
    // getOffScene() are no longer valid. With no usable source the vector stays empty.
    m_scenes.clear();
    auto *source = qobject_cast<Touch::SceneObjectModel *>(sourceModel());
    if (!source)
        return;
    for (int row = 0; row < source->rowCount(); ++row) {
        auto *scene = qobject_cast<Touch::Scene *>(
            source->data(source->index(row, 0), Touch::SceneObjectModel::SceneRole).value<QObject *>());
        // A wrapper is added even when the row yields no scene, because skipping it would shift
        // the later rows against their vector positions.
        auto wrapper = std::make_unique<QmlScene>(scene);
        // The vector owns the wrapper, so the QML garbage collector must leave it alone.
        QQmlEngine::setObjectOwnership(wrapper.get(), QQmlEngine::CppOwnership);
        m_scenes.push_back(std::move(wrapper));
    }
}

QmlScene *QmlSceneObjectModel::sceneAt(int row) const
{
    // The sign test comes first, as a negative row cast to size_t would become a huge number.
    return row >= 0 && size_t(row) < m_scenes.size() ? m_scenes[size_t(row)].get() : nullptr;
}

QVariant QmlSceneObjectModel::data(const QModelIndex &index, int role) const
{
    // Only this role is answered here, with the wrapper in place of the source's own scene object.
    if (role == Touch::SceneObjectModel::SceneRole) {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        QmlScene *scene = sceneAt(index.row());
        return scene ? QVariant::fromValue(scene) : QVariant();
    }
    return QIdentityProxyModel::data(index, role);
}

QHash<int, QByteArray> QmlSceneObjectModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names.insert(Touch::SceneObjectModel::SceneRole, "scene");
    names.insert(Touch::SceneObjectModel::NameRole, "name");
    names.insert(Touch::SceneObjectModel::NumberRole, "number");
    return names;
}

QVariant QmlSceneObjectModel::getOffScene(uint spaceId) const
{
    for (const std::unique_ptr<QmlScene> &wrapper : m_scenes) {
        const Touch::Scene *scene = wrapper->scene();
        // The off scene is the one numbered 0 in the given space: for space 4 with scenes 1, 2 and
        // 0, the wrapper of 0 is returned. Without a match the result is an invalid QVariant.
        if (scene && scene->spaceId() == spaceId && scene->number() == 0)
            return QVariant::fromValue(wrapper.get());
    }
    return QVariant();
}

} // namespace Touch::V1
