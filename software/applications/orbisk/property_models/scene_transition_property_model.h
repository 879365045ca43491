#pragma once

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_widgets/property/abstract_property_model.h"

#include <chrono>
#include <functional>

template <class T> struct ArrayChanges;
class LumekAppEngine;
class StaticScene;
class Timeline;

// What the transition model writes into: the live editing session of a
// static scene and the element editor of a dynamic one; tests give their own.
struct SceneTransitionServices
{
    // Hundredths of a second.
    std::function<void(qint32 hundredths)> setStaticFadeTime;
    std::function<bool(qint64 milliseconds)> setDynamicFadeTime;
};

// The fade time of the scene that the scene editor has open. Edits go into
// the editing session, whose own commit makes them project changes.
class SceneTransitionPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    enum Property { FadeTime = 0 };

    explicit SceneTransitionPropertyModel(const SceneTransitionServices &services, QObject *parent = nullptr);
    ~SceneTransitionPropertyModel() override;

    QVariant value(int32_t id) const override;
    bool setValue(int32_t id, const QVariant &value) override;
    std::vector<int32_t> properties() const override { return {FadeTime}; }

    // INVALID when no scene is open.
    void setScene(Archive::ObjectId sceneId);
    Archive::ObjectId scene() const { return m_scene; }

    void applyChanges(const ArrayChanges<StaticScene> &changes);
    void applyChanges(const ArrayChanges<Timeline> &changes);

private:
    void refresh();
    void setFade(std::chrono::milliseconds fade);
    template <class T> void handle(const ArrayChanges<T> &changes, quint8 kind);

    SceneTransitionServices m_services;
    Archive::ObjectId m_scene = Archive::INVALID_OBJECT;
    std::chrono::milliseconds m_fadeTime{0};
};
