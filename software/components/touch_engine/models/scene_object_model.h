#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/appengine/property_lookups.h"

#include <QAbstractListModel>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace Touch {

// One scene a station can recall; its state follows playback.
class Scene : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint32 sceneId READ id CONSTANT)
    Q_PROPERTY(int number READ number CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(quint32 spaceId READ spaceId CONSTANT)
    Q_PROPERTY(int state READ stateValue NOTIFY stateChanged)
public:
    Scene(SceneId id, const SceneData &data, SpaceId space, QObject *parent);

    SceneId id() const { return m_id; }
    int number() const { return m_number; }
    QString name() const { return m_name; }
    SpaceId spaceId() const { return m_space; }
    SceneState state() const { return m_state; }
    int stateValue() const { return int(m_state); }
    void setState(SceneState state);

    Q_INVOKABLE void activate();

signals:
    void activated();
    void stateChanged(Touch::SceneState state);

private:
    SceneId m_id;
    int m_number;
    QString m_name;
    SpaceId m_space;
    SceneState m_state = SceneState::Inactive;
};

struct SceneEntry
{
    SceneId sceneId = 0;
    SceneData data;
    SpaceId spaceId = 0xFFFFFFFF;
};

// The scenes a station offers, as the project hands them over.
class SceneObjectModel : public QAbstractListModel, public ScenePropertyLookup
{
    Q_OBJECT
    Q_INTERFACES(Touch::ScenePropertyLookup)
public:
    // The numbers themes read the rows by.
    enum Role { SceneRole = Qt::UserRole + 1, NameRole, NumberRole, SpaceRole };

    using QAbstractListModel::QAbstractListModel;
    ~SceneObjectModel() override;

    void addScene(SceneId id, const SceneData &data, SpaceId space);
    // Replaces the list in one reset. A scene that stays keeps the state
    // playback last reported for it: nothing reports it again.
    void resetScenes(std::vector<SceneEntry> scenes);
    void clear();
    const std::vector<SceneEntry> &scenes() const { return m_scenes; }
    // The first row of that id; null when the model has none.
    Scene *scene(SceneId id) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    int spaceIdOf(SceneId scene) const override;
    QString name(SceneId scene) const override;

public slots:
    void onSceneStateChanged(Touch::SceneId scene, Touch::SceneState state);

signals:
    void sceneActivated(Touch::SceneId scene);

private:
    std::unique_ptr<Scene> makeScene(const SceneEntry &entry);

    std::vector<SceneEntry> m_scenes;
    std::vector<std::unique_ptr<Scene>> m_objects;
    std::map<SceneId, size_t> m_rows;
};

} // namespace Touch
