/*
 * Gives QML one scene's name, number and state and lets it activate the scene. State changes are
 * converted to the QML enum on their way through, and without a scene the getters return
 * placeholders and activate() does nothing.
 */
#include "touch_engine/qml/qml_scene.h"

#include "touch_engine/qml/qml_conversions.h"

namespace Touch::V1 {

QmlScene::QmlScene(QObject *parent) : QObject(parent) { registerEnumTypes(); }

QmlScene::QmlScene(Touch::Scene *scene, QObject *parent) : QObject(parent), m_scene(scene)
{
    registerEnumTypes();
    if (scene)
        connect(scene, &Touch::Scene::stateChanged, this,
                [this](Touch::SceneState state) { emit stateChanged(toQmlSceneState(state)); });
}

QString QmlScene::name() const { return m_scene ? m_scene->name() : QStringLiteral("Invalid Scene"); }

int QmlScene::number() const { return m_scene ? m_scene->number() : -1; }

SceneState QmlScene::state() const { return m_scene ? toQmlSceneState(m_scene->state()) : SceneState::Disabled; }

void QmlScene::activate()
{
    if (m_scene)
        m_scene->activate();
}

} // namespace Touch::V1
