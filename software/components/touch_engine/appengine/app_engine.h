#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>
#include <vector>

class QQmlContext;
class QQmlEngine;

namespace Touch::V1 {
class ContextData;
}

namespace Touch {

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
    ProjectManager *projectManager() { return &m_manager; }
    ScheduleViewCoordinator *scheduleCoordinator() { return m_schedule.get(); }
    // The objects of the loaded project's context; null while none is loaded.
    const V1::ContextData *contextData() const { return m_contextData.get(); }
    SceneObjectModel *sceneObjectModel() { return m_manager.sceneModel().get(); }
    TagModel *tagModel() { return m_manager.tagModel().get(); }
    ActiveTagLookup *activeTags() { return m_manager.activeTagLookup().get(); }
    // Refills the tags; the host announces the active ones again after it.
    void updateTagSets(std::vector<TagSetData> tagSets);
    const std::vector<TagSetData> &tagSets() const { return m_tagSets; }
    AbstractCommsInterface *comms() const { return m_comms.get(); }
    const ImageCache &images() const { return *m_manager.imageCache(); }

    // Where a theme's QML lives once its resources are registered.
    static QString themeWindowUrl(const QUuid &theme);

private:
    void dropProjectData();

    QQmlEngine *m_engine;
    ThemeLibrary *m_themes;
    std::shared_ptr<AbstractCommsInterface> m_comms;
    std::shared_ptr<ScheduleCommsInterface> m_scheduleComms;
    QPointer<QQuickItem> m_container;
    ApplicationNotifier m_notifier;
    // Its image cache is shared with the QML engine's image provider, which
    // may outlive us.
    ProjectManager m_manager;
    std::unique_ptr<ScheduleViewCoordinator> m_schedule;
    std::vector<TagSetData> m_tagSets;
    // Released before the objects it publishes.
    std::unique_ptr<V1::ContextData> m_contextData;
    std::unique_ptr<QQmlContext> m_context;
    QPointer<QQuickItem> m_content;
    bool m_loaded = false;
};

} // namespace Touch
