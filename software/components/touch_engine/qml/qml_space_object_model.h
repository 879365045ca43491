#pragma once

#include "touch_engine/models/space_object_model.h"
#include "touch_engine/qml/qml_space.h"

#include <QIdentityProxyModel>

#include <map>
#include <memory>

namespace Touch::V1 {

// The project's spaces under their QML role names, with one space object per
// space for QML to fetch by id.
class QmlSpaceObjectModel : public QIdentityProxyModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count CONSTANT)
    Q_PROPERTY(int objectIdRole READ objectIdRole CONSTANT)
public:
    explicit QmlSpaceObjectModel(Touch::SpaceObjectModel *source, QObject *parent = nullptr);
    ~QmlSpaceObjectModel() override;

    QHash<int, QByteArray> roleNames() const override;
    int count() const;
    int objectIdRole() const { return Touch::SpaceObjectModel::SpaceIdRole; }

    Q_INVOKABLE QVariant getSpaceObject(uint spaceId) const;
    // Null for an id without a wrapper.
    QmlSpace *spaceObject(uint spaceId) const;

private:
    // Built once: the tree is constant while a project is loaded.
    std::map<SpaceId, std::unique_ptr<QmlSpace>> m_spaces;
};

} // namespace Touch::V1
