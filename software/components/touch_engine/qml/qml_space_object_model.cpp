/*
 * Presents the source model's spaces under the names QML uses and builds one QmlSpace for each
 * space id. Rows and data pass through the identity proxy unchanged, while the wrappers sit in a
 * map filled once by the constructor. QML fetches a wrapper by id through getSpaceObject, and the
 * sort filter model uses spaceObject to get from an id to the Touch::Space.
 */
#include "touch_engine/qml/qml_space_object_model.h"

#include <QQmlEngine>

namespace Touch::V1 {

QmlSpaceObjectModel::QmlSpaceObjectModel(Touch::SpaceObjectModel *source, QObject *parent)
    : QIdentityProxyModel(parent)
{
    qRegisterMetaType<QmlSpace *>();
    setSourceModel(source);
    if (!source)
        return;
    for (int row = 0; row < source->rowCount(); ++row) {
        Touch::Space *space = source->spaceAt(row);
        // Rows without a space are skipped, and for a repeated id the first row's wrapper stays.
        if (!space || m_spaces.count(space->id()))
            continue;
        auto wrapper = std::make_unique<QmlSpace>(space);
        // The map owns the wrappers and they have no QObject parent. Without this call the QML
        // engine could take an object returned by getSpaceObject as its own and collect it while
        // the map still holds it.
        QQmlEngine::setObjectOwnership(wrapper.get(), QQmlEngine::CppOwnership);
        m_spaces.emplace(space->id(), std::move(wrapper));
    }
}

QmlSpaceObjectModel::~QmlSpaceObjectModel() = default;

QHash<int, QByteArray> QmlSpaceObjectModel::roleNames() const
{
    // Adds to the base names instead of replacing them; a role present in both takes the name
    // given here.
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    using R = Touch::SpaceObjectModel;
    names.insert(R::SpaceIdRole, "spaceId");
    names.insert(R::UserNumberRole, "userNumber");
    names.insert(R::NameRole, "name");
    names.insert(R::ChildSpacesRole, "childSpaces");
    names.insert(R::DescendantSpacesRole, "descendantSpaces");
    names.insert(R::SceneIdsRole, "sceneIds");
    names.insert(R::ColourRole, "colour");
    names.insert(R::SceneRecallAvailableRole, "sceneRecallAvailable");
    names.insert(R::IntensityMasterAvailableRole, "intensityMasterAvailable");
    names.insert(R::IntensityOverrideAvailableRole, "intensityOverrideAvailable");
    names.insert(R::ColourTemperatureOverrideAvailableRole, "colourTemperatureOverrideAvailable");
    names.insert(R::ColourOverrideAvailableRole, "colourOverrideAvailable");
    return names;
}

int QmlSpaceObjectModel::count() const
{
    // Counts top-level rows, and is 0 without a source.
    return sourceModel() ? sourceModel()->rowCount() : 0;
}

QmlSpace *QmlSpaceObjectModel::spaceObject(uint spaceId) const
{
    const auto found = m_spaces.find(SpaceId(spaceId));
    return found != m_spaces.end() ? found->second.get() : nullptr;
}

QVariant QmlSpaceObjectModel::getSpaceObject(uint spaceId) const
{
    QmlSpace *space = spaceObject(spaceId);
    // An unknown id gives an invalid QVariant, which QML sees as undefined, not as a null object.
    return space ? QVariant::fromValue(space) : QVariant();
}

} // namespace Touch::V1
