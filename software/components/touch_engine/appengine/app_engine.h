#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/appengine/theme_context.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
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
    // Places the theme's root item, made in the context, into the container.
    bool loadTheme(QQmlContext *context);
    bool isProjectLoaded() const { return m_loaded; }

    ApplicationNotifier *notifier() { return m_notifier.get(); }
    ProjectManager *projectManager() { return m_manager.get(); }
    ScheduleViewCoordinator *scheduleCoordinator() { return m_coordinator.get(); }
    SceneObjectModel *sceneObjectModel() { return m_manager->sceneModel().get(); }
    TagModel *tagModel() { return m_manager->tagModel().get(); }
    ActiveTagLookup *activeTags() { return m_manager->activeTagLookup().get(); }
    const QmlInterfaceVersions &supportedVersions() const { return m_versions; }
    // The loaded project's context; null while none is loaded.
    QQmlContext *projectContext() const { return m_projectContext ? m_projectContext->context() : nullptr; }
    QQuickItem *themeRoot() const { return m_content; }
    // The objects of the loaded project's context; null while none is loaded.
    const V1::ContextData *contextData() const;
    // Refills the tags; the host announces the active ones again after it.
    void updateTagSets(std::vector<TagSetData> tagSets);
    const std::vector<TagSetData> &tagSets() const { return m_tagSets; }
    AbstractCommsInterface *comms() const { return m_comms.get(); }
    const ImageCache &images() const { return *m_manager->imageCache(); }

private:
    void unloadModels();

    // Released in the reverse order, the comms reference last. The engine is
    // the host's, and may go first.
    QPointer<QQmlEngine> m_engine;
    QPointer<QQuickItem> m_container;
    std::shared_ptr<AbstractCommsInterface> m_comms;
    std::unique_ptr<ApplicationNotifier> m_notifier;
    // Its image cache is shared with the QML engine's image provider, which
    // may outlive us.
    std::unique_ptr<ProjectManager> m_manager;
    std::unique_ptr<ScheduleViewCoordinator> m_coordinator;
    QmlInterfaceVersions m_versions;
    std::unique_ptr<ThemeContextFactory> m_contextFactory;
    std::unique_ptr<ThemeContextData> m_projectContext;
    // The theme's root item, which goes with its project.
    QPointer<QQuickItem> m_content;
    std::vector<TagSetData> m_tagSets;
    QUuid m_theme;
    bool m_loaded = false;
};

} // namespace Touch
