#include "touch_engine/appengine/app_engine.h"

#include "touch_engine/models/project_image_provider.h"

#include <QDebug>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace Touch {

AppEngine::AppEngine(QQmlEngine *engine, ThemeLibrary *themes, QObject *host)
    : QObject(host), m_engine(engine), m_themes(themes)
{
    if (!m_engine)
        return;
    m_engine->addImportPath(QStringLiteral(":/"));
    QQmlContext *root = m_engine->rootContext();
    root->setContextProperty(QStringLiteral("application"), host);
    root->setContextProperty(QStringLiteral("applicationNotifier"), &m_notifier);
    root->setContextProperty(QStringLiteral("sceneObjectModel"), &m_scenes);
    m_tags.setActiveTagLookup(m_activeTags);
    m_engine->addImageProvider(QStringLiteral("projectImages"), new ProjectImageProvider(m_images));
}

AppEngine::~AppEngine()
{
    delete m_content.data();
}

void AppEngine::setCommsInterfaces(std::shared_ptr<AbstractCommsInterface> comms,
                                   std::shared_ptr<ScheduleCommsInterface> scheduleComms)
{
    if (m_comms) {
        disconnect(&m_scenes, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, &m_scenes, nullptr);
        disconnect(&m_tags, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, &m_tags, nullptr);
    }
    m_comms = std::move(comms);
    m_scheduleComms = std::move(scheduleComms);
    if (!m_comms)
        return;
    AbstractCommsInterface *link = m_comms.get();
    connect(&m_scenes, &SceneObjectModel::sceneActivated, link, &AbstractCommsInterface::activateScene);
    connect(link, &AbstractCommsInterface::sceneStateChanged, &m_scenes, &SceneObjectModel::onSceneStateChanged);
    connect(&m_tags, &TagModel::tagActivateRequested, link, &AbstractCommsInterface::activateTag);
    connect(link, &AbstractCommsInterface::tagActivated, &m_tags, &TagModel::onTagActivated);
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
    loadTags();
    for (const auto &[id, encoded] : data->images)
        m_images->insert(id, encoded);
    const QString url = themeWindowUrl(data->themeUuid);
    // The theme's resources are registered under its UUID; without them
    // there is nothing to show.
    if (data->themeUuid.isNull() || !QFile::exists(url.mid(3))) {
        qWarning("Touch::AppEngine: Failed to create project context");
        dropProjectData();
        return false;
    }
    m_context = std::make_unique<QQmlContext>(m_engine->rootContext());
    m_context->setContextProperty(QStringLiteral("tagModel"), &m_tags);
    QQmlComponent component(m_engine, QUrl(url));
    QObject *object = component.create(m_context.get());
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        delete object;
        for (const QQmlError &error : component.errors())
            qWarning().noquote() << "Touch::AppEngine:" << error.toString();
        m_context.reset();
        dropProjectData();
        return false;
    }
    item->setParentItem(m_container);
    item->setSize(m_container->size());
    m_content = item;
    m_loaded = true;
    // What is active now arrives as the usual change signals.
    if (m_comms)
        m_comms->requestActiveTags();
    return true;
}

void AppEngine::unloadProject()
{
    delete m_content.data();
    m_context.reset();
    if (m_engine)
        m_engine->clearComponentCache();
    dropProjectData();
    m_loaded = false;
}

void AppEngine::updateTagSets(std::vector<TagSetData> tagSets)
{
    m_tagSets = std::move(tagSets);
    m_tags.clear();
    m_activeTags->clear();
    loadTags();
}

// Every set counts for the active tags, listed or not.
void AppEngine::loadTags()
{
    for (const TagSetData &set : m_tagSets) {
        m_activeTags->registerTagSet(set.tagSetId);
        for (const TagData &tag : set.tags)
            m_tags.addTag(set.tagSetId, tag);
    }
}

void AppEngine::dropProjectData()
{
    m_images->clear();
    m_tagSets.clear();
    m_tags.clear();
    m_activeTags->clear();
}

} // namespace Touch
