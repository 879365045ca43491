/*
 * Brings up the QML side of a station and swaps one project at a time in and out of it. The
 * constructor builds the models, the schedule coordinator and the context factory in that order,
 * as the later ones are given plain pointers to the earlier. loadProject fills the models, makes a
 * context over them and has loadTheme place the theme's root item in the container, which must be
 * set by then. Unloading runs the other way: item, context, models. Comms links are wired straight
 * to the scene and tag models.
 */
#include "touch_engine/appengine/app_engine.h"

#include "tarnix_core/util/debug.h"
#include "touch_engine/appengine/qml_registration.h"
#include "touch_engine/models/project_image_provider.h"
#include "touch_engine/qml/context_data.h"
#include "touch_engine/qml/qml_schedule_view_objects.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>

namespace Touch {

namespace {

// No project record names a version yet: every project is a 1.0 one.
const QmlInterfaceVersion projectVersion{1, 0};

} // namespace

// The engine may be null: the models are still built, but nothing is published to QML and
// loadProject returns false.
AppEngine::AppEngine(QQmlEngine *engine, ThemeLibrary *themes, QObject *host)
    : QObject(host), m_engine(engine)
{
    // Makes the root of the compiled-in resources an import path, so that QML modules stored there
    // can be found by name.
    if (m_engine)
        m_engine->addImportPath(QStringLiteral(":/"));
    V1::registerScheduleViewTypes();
    if (!registerQmlEnumerations() || !registerQmlTypes())
        Tarnix::debugPrintf("Failed to register one or more types.");
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("application"), host);
    m_manager = std::make_unique<ProjectManager>(themes);
    m_coordinator = std::make_unique<ScheduleViewCoordinator>(m_manager->eventDisplayDataCache(),
                                                              m_manager->propertyLookup().get());
    // The QML engine takes ownership of the provider, so it is not deleted here; the provider gets
    // the image cache itself, not the manager.
    if (m_engine)
        m_engine->addImageProvider(QStringLiteral("projectImages"), new ProjectImageProvider(m_manager->imageCache()));
    m_versions.insert({1, 0});
    if (m_versions.isEmpty())
        Tarnix::debugPrintf("Touch::AppEngine: No QML interface versions supported.");
    m_contextFactory = std::make_unique<ThemeContextFactory>(m_engine ? m_engine->rootContext() : nullptr,
                                                             m_manager.get(), m_coordinator.get());
    m_notifier = std::make_unique<ApplicationNotifier>();
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("applicationNotifier"), m_notifier.get());
}

// Teardown goes from user to used: the theme's item, its context, the factory, then the
// coordinator and the manager whose pointers the factory was given. Deleting a null item is
// harmless, so no loaded project is needed.
AppEngine::~AppEngine()
{
    delete m_content.data();
    m_projectContext.reset();
    m_contextFactory.reset();
    m_coordinator.reset();
    m_manager.reset();
    // The root context belongs to the host's engine and can live on, so the name is cleared before
    // the notifier it points to is destroyed.
    if (m_engine)
        m_engine->rootContext()->setContextProperty(QStringLiteral("applicationNotifier"), nullptr);
    m_notifier.reset();
    m_comms.reset();
}

// Can be called again to exchange the links, or with a null comms to drop them. The models stay
// the same objects throughout, so just the connections change.
void AppEngine::setCommsInterfaces(std::shared_ptr<AbstractCommsInterface> comms,
                                   std::shared_ptr<ScheduleCommsInterface> scheduleComms)
{
    m_coordinator->setScheduleComms(std::move(scheduleComms));
    SceneObjectModel *scenes = sceneObjectModel();
    TagModel *tags = tagModel();
    // Both directions are cut while the old link is still held. The host may keep that link alive,
    // and its signals would otherwise go on reaching the models beside those of the new one.
    if (m_comms) {
        disconnect(scenes, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, scenes, nullptr);
        disconnect(tags, nullptr, m_comms.get(), nullptr);
        disconnect(m_comms.get(), nullptr, tags, nullptr);
    }
    m_comms = std::move(comms);
    m_manager->spaceModel()->setCommsInterface(m_comms);
    if (!m_comms)
        return;
    AbstractCommsInterface *link = m_comms.get();
    connect(tags, &TagModel::tagActivateRequested, link, &AbstractCommsInterface::activateTag);
    connect(link, &AbstractCommsInterface::tagActivated, tags, &TagModel::onTagActivated);
    connect(scenes, &SceneObjectModel::sceneActivated, link, &AbstractCommsInterface::activateScene);
    connect(link, &AbstractCommsInterface::sceneStateChanged, scenes, &SceneObjectModel::onSceneStateChanged);
}

// The cast yields null both when no context exists and when the context is of another interface
// version.
const V1::ContextData *AppEngine::contextData() const
{
    const auto *context = dynamic_cast<const ThemeContext<V1::ContextData> *>(m_projectContext.get());
    return context ? context->data() : nullptr;
}

void AppEngine::setContentContainer(QQuickItem *container) { m_container = container; }

bool AppEngine::loadProject(std::unique_ptr<ProjectData> data)
{
    // The two refusals up to the version check come before the unload, so a project already shown
    // stays in place; a failure after it leaves no project loaded.
    if (!data || !m_engine)
        return false;
    if (!m_versions.supports(projectVersion)) {
        Tarnix::debugPrintf("Touch::AppEngine: received project data with an unsupported theme version.");
        return false;
    }
    // One project at a time: a load over a loaded one replaces it, and tag
    // sets handed over before the first load give way to the project's.
    unloadProject();
    // Tag sets and theme are copied out first, because the record is moved into the manager two
    // lines on.
    m_tagSets = data->tagSets;
    m_theme = data->themeUuid;
    m_manager->load(std::move(data));
    m_coordinator->setDateTimeFormat(m_manager->dateTimeFormat());
    m_projectContext = m_contextFactory->create(projectVersion);
    // The null test comes first, so loadTheme runs only with a context; a false from it has
    // already been logged or stems from a missing engine.
    if (!m_projectContext || !loadTheme(m_projectContext->context())) {
        if (!m_projectContext)
            Tarnix::debugPrintf("Touch::AppEngine: Failed to create project context\n");
        // A context without its theme would keep reading models that are
        // now empty; it goes with them.
        m_projectContext.reset();
        unloadModels();
        return false;
    }
    m_loaded = true;
    m_coordinator->onProjectLoaded();
    // What is active now arrives as the usual change signals.
    if (m_comms)
        m_comms->requestActiveTags();
    return true;
}

bool AppEngine::loadTheme(QQmlContext *context)
{
    if (!m_container) {
        Tarnix::debugPrintf("Touch::AppEngine: Container for theme content not set\n");
        return false;
    }
    if (!m_engine || !context)
        return false;
    // With a library the root comes from the theme manager, which the load has already set to the
    // project's theme.
    QString root = m_manager->themeManager()->resourceRoot();
    // Without a library, the theme the host registered under the project's
    // theme, at the root the library would give it.
    if (root.isEmpty() && !m_theme.isNull())
        root = QLatin1Char('/') + m_theme.toString(QUuid::WithoutBraces);
    // With no library and theme {ab12...}, root becomes /ab12... and the address
    // qrc:/ab12.../ProjectWindow.qml; with a null theme as well it is qrc:/ProjectWindow.qml.
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:") + root + QStringLiteral("/ProjectWindow.qml")));
    if (component.isError()) {
        qWarning("Theme failed to load\n %s", component.errorString().toUtf8().constData());
        return false;
    }
    QObject *object = component.create(context);
    // The cast is null in two cases: creation failed, or the root is a plain object that cannot be
    // placed in a scene. The messages below tell them apart.
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        // Nothing visual to place: not shown, and not left behind.
        delete object;
        qWarning("Theme failed to load\n %s",
                 (object ? QByteArray("the root of the theme is not an item")
                         : component.errorString().toUtf8())
                     .constData());
        return false;
    }
    // The engine must not delete it behind our back.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    // This sets the visual parent, not the owner, so deleting the item remains our task through
    // m_content. The size is taken once, at load.
    item->setParentItem(m_container);
    item->setSize(m_container->size());
    m_content = item;
    return true;
}

void AppEngine::unloadProject()
{
    // The theme's item first: its bindings read the context and the models.
    delete m_content.data();
    // Drops the compiled components of the old theme, so that the next load reads its QML anew.
    if (m_engine)
        m_engine->clearComponentCache();
    m_projectContext.reset();
    m_coordinator->clear();
    unloadModels();
}

// Shared by a normal unload and a failed load. It empties the models but keeps the objects, and
// expects the project's context to be gone already.
void AppEngine::unloadModels()
{
    m_tagSets.clear();
    m_theme = QUuid();
    m_manager->unload();
    m_loaded = false;
}

void AppEngine::updateTagSets(std::vector<TagSetData> tagSets)
{
    // Stored first, then passed by reference, so tagSets() and the models show the same list.
    // Spaces, scenes and the theme are left alone.
    m_tagSets = std::move(tagSets);
    m_manager->reloadTagSets(m_tagSets);
}

} // namespace Touch
