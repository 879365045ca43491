/*
 * Declares the scene object that themes handle, a guarded link to a Touch::Scene that it does not
 * own.
 */
#pragma once

#include "touch_engine/models/scene_object_model.h"
#include "touch_engine/qml/touch_qml_enums.h"

#include <QObject>
#include <QPointer>

namespace Touch::V1 {

// A theme's view of one scene; one made by QML wraps nothing.
class QmlScene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int number READ number CONSTANT)
    Q_PROPERTY(Touch::V1::SceneState state READ state NOTIFY stateChanged)
public:
    // A Touch::Scene pointer picks the second constructor, but the same scene passed as a QObject
    // pointer would be taken as the parent.
    explicit QmlScene(QObject *parent = nullptr);
    explicit QmlScene(Touch::Scene *scene, QObject *parent = nullptr);

    Touch::Scene *scene() const { return m_scene.data(); }
    QString name() const;
    int number() const;
    SceneState state() const;

    Q_INVOKABLE void activate();

signals:
    void stateChanged(Touch::V1::SceneState state);

private:
    // Turns null when the scene is destroyed, after which this object acts as one without a scene.
    QPointer<Touch::Scene> m_scene;
};

} // namespace Touch::V1

Q_DECLARE_METATYPE(Touch::V1::QmlScene *)
