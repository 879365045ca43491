#include "touch_engine/appengine/app_engine.h"

#include "touch_engine/models/project_image_provider.h"
#include "touch_engine/qml/context_data.h"

#include <QDebug>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace Touch {

AppEngine::AppEngine(QQmlEngine *engine, ThemeLibrary *themes, QObject *host)
    : QObject(host), m_engine(engine), m_themes(themes), m_manager(themes),
      m_schedule(std::make_unique<ScheduleViewCoordinator>(m_manager.eventDisplayDataCache(),
                                                           m_manager.propertyLookup().get()))
{
    if (!m_engine)
        return;
    m_engine->addImportPath(QStringLiteral(":/"));
    QQmlContext *root = m_engine->rootContext();
    root->setContextProperty(QStringLiteral("application"), host);
    root->setContextProperty(QStringLiteral("applicationNotifier"), &m_notifier);
    root->setContextProperty(QStringLiteral("sceneObjectModel"), sceneObjectModel());
    m_engine->addImageProvider(QStringLiteral("projectImages"), new ProjectImageProvider(m_manager.imageCache()));
}

AppEngine::~AppEngine()
{
    delete m_content.data();
    m_context.reset();
    m_contextData.reset();
}

void AppEngine::setCommsInterfaces(std::shared_ptr<AbstractCommsInterface> comms,
                                   std::shared_ptr<ScheduleCommsInterface> scheduleComms)
{
    m_schedule->setScheduleComms(scheduleComms);
    SceneObjectModel *scenes = sceneObjectModel();
    TagModel *tags = tagModel();
    if (m_comms) {
        disconnect(scenes, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, scenes, nullptr);
        disconnect(tags, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, tags, nullptr);
    }
    m_comms = std::move(comms);
    m_scheduleComms = std::move(scheduleComms);
    m_manager.spaceModel()->setCommsInterface(m_comms);
    if (!m_comms)
        return;
    AbstractCommsInterface *link = m_comms.get();
    connect(scenes, &SceneObjectModel::sceneActivated, link, &AbstractCommsInterface::activateScene);
    connect(link, &AbstractCommsInterface::sceneStateChanged, scenes, &SceneObjectModel::onSceneStateChanged);
    connect(tags, &TagModel::tagActivateRequested, link, &AbstractCommsInterface::activateTag);
    connect(link, &AbstractCommsInterface::tagActivated, tags, &TagModel::onTagActivated);
}

void AppEngine::setContentContainer(QQuickItem *container) { m_container = container; }

QString AppEngine::themeWindowUrl(const QUuid &theme)
{
    return QStringLiteral("qrc:/%1/ProjectWindow.qml").arg(theme.toString(QUuid::WithoutBraces));
}

bool AppEngine::loadProject(std::unique_ptr<ProjectData> data)
{
    if (!data || !m_engine)
        return false;
    if (!m_container) {
        qWarning("Touch::AppEngine: Container for theme content not set");
        return false;
    }
    // One project at a time: a load over a loaded one replaces it, and tag
    // sets handed over before the first load give way to the project's.
    if (m_loaded || m_content)
        unloadProject();
    else
        dropProjectData();
    m_tagSets = data->tagSets;
    const QUuid theme = data->themeUuid;
    m_manager.load(std::move(data));
    m_schedule->setDateTimeFormat(m_manager.dateTimeFormat());
    // The library's theme, registered by the load; without a library, one
    // the host registered under its UUID. Without either there is nothing to
    // show.
    const QString root = m_manager.themeManager()->resourceRoot();
    const QString url = !root.isEmpty() ? QStringLiteral("qrc:") + root + QStringLiteral("/ProjectWindow.qml")
                                        : themeWindowUrl(theme);
    if ((root.isEmpty() && theme.isNull()) || !QFile::exists(url.mid(3))) {
        qWarning("Touch::AppEngine: Failed to create project context");
        dropProjectData();
        return false;
    }
    m_context = std::make_unique<QQmlContext>(m_engine->rootContext());
    m_contextData = std::make_unique<V1::ContextData>(m_manager, *m_schedule);
    m_contextData->publish(m_context.get(), m_manager);
    QQmlComponent component(m_engine, QUrl(url));
    QObject *object = component.create(m_context.get());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        for (const QQmlError &error : component.errors())
            qWarning().noquote() << "Touch::AppEngine:" << error.toString();
        m_context.reset();
        m_contextData.reset();
        dropProjectData();
        return false;
    }
    item->setParentItem(m_container);
    item->setSize(m_container->size());
    m_content = item;
    m_loaded = true;
    m_schedule->onProjectLoaded();
    // What is active now arrives as the usual change signals.
    if (m_comms)
        m_comms->requestActiveTags();
    return true;
}

void AppEngine::unloadProject()
{
    delete m_content.data();
    m_context.reset();
    m_contextData.reset();
    if (m_engine)
        m_engine->clearComponentCache();
    dropProjectData();
    m_loaded = false;
}

void AppEngine::updateTagSets(std::vector<TagSetData> tagSets)
{
    m_tagSets = std::move(tagSets);
    m_manager.reloadTagSets(m_tagSets);
}

void AppEngine::dropProjectData()
{
    m_schedule->clear();
    m_tagSets.clear();
    m_manager.unload();
}

} // namespace Touch
