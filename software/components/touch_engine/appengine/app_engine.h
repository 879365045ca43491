#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/models/image_cache.h"
#include "touch_engine/models/scene_object_model.h"
#include "touch_engine/models/tag_model.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>
#include <vector>

class QQmlContext;
class QQmlEngine;

namespace Touch {

class ThemeLibrary;

// The root of a station's interface: publishes the host and the notifier to
// QML, holds the project's models and loads the theme's QML into the host's
// container item.
class AppEngine : public QObject
{
    Q_OBJECT
public:
    AppEngine(QQmlEngine *engine, ThemeLibrary *themes, QObject *host);
    ~AppEngine() override;

    void setCommsInterfaces(std::shared_ptr<AbstractCommsInterface> comms,
                            std::shared_ptr<ScheduleCommsInterface> scheduleComms);
    void setContentContainer(QQuickItem *container);
    QQuickItem *contentContainer() const { return m_container; }

    // The data is consumed in every case; false when the theme cannot be shown.
    bool loadProject(std::unique_ptr<ProjectData> data);
    void unloadProject();
    bool isProjectLoaded() const { return m_loaded; }

    ApplicationNotifier *notifier() { return &m_notifier; }
    SceneObjectModel *sceneObjectModel() { return &m_scenes; }
    TagModel *tagModel() { return &m_tags; }
    ActiveTagLookup *activeTags() { return m_activeTags.get(); }
    // Refills the tags; the host announces the active ones again after it.
    void updateTagSets(std::vector<TagSetData> tagSets);
    const std::vector<TagSetData> &tagSets() const { return m_tagSets; }
    AbstractCommsInterface *comms() const { return m_comms.get(); }
    const ImageCache &images() const { return *m_images; }

    // Where a theme's QML lives once its resources are registered.
    static QString themeWindowUrl(const QUuid &theme);

private:
    void loadTags();
    void dropProjectData();

    QQmlEngine *m_engine;
    ThemeLibrary *m_themes;
    std::shared_ptr<AbstractCommsInterface> m_comms;
    std::shared_ptr<ScheduleCommsInterface> m_scheduleComms;
    QPointer<QQuickItem> m_container;
    ApplicationNotifier m_notifier;
    SceneObjectModel m_scenes;
    std::vector<TagSetData> m_tagSets;
    std::shared_ptr<ActiveTagLookup> m_activeTags = std::make_shared<ActiveTagLookup>();
    TagModel m_tags;
    // Shared with the QML engine's image provider, which may outlive us.
    std::shared_ptr<ImageCache> m_images = std::make_shared<ImageCache>();
    std::unique_ptr<QQmlContext> m_context;
    QPointer<QQuickItem> m_content;
    bool m_loaded = false;
};

} // namespace Touch
