#pragma once

#include "touch_engine/models/scene_object_model.h"
#include "touch_engine/qml/qml_scene.h"

#include <QIdentityProxyModel>

#include <memory>
#include <vector>

namespace Touch::V1 {

// The project's scenes for QML, one scene object per row. Every structural
// change of the source is a reset here, after which the objects are new.
class QmlSceneObjectModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    explicit QmlSceneObjectModel(Touch::SceneObjectModel *source, QObject *parent = nullptr);
    ~QmlSceneObjectModel() override;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE QVariant getOffScene(uint spaceId) const;
    QmlScene *sceneAt(int row) const;

private:
    void rebuild();

    std::vector<std::unique_ptr<QmlScene>> m_scenes;
};

} // namespace Touch::V1
