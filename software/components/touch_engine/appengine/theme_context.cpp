#include "touch_engine/appengine/theme_context.h"

#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"

#include <QQmlContext>

namespace Touch {

bool QmlInterfaceVersions::insert(QmlInterfaceVersion version)
{
    if (!version.isValid())
        return false;
    const auto found = m_versions.find(version.major);
    if (found == m_versions.end())
        m_versions.emplace(version.major, version.minor);
    else
        found->second = std::max(found->second, version.minor);
    return true;
}

bool QmlInterfaceVersions::supports(QmlInterfaceVersion version) const
{
    const auto found = m_versions.find(version.major);
    return found != m_versions.end() && version.minor <= found->second;
}

V1::ContextData::~ContextData() = default;

ThemeContextFactory::ThemeContextFactory(QQmlContext *root, ProjectManager *manager,
                                         ScheduleViewCoordinator *coordinator)
    : m_root(root), m_manager(manager), m_coordinator(coordinator)
{
}

std::unique_ptr<ThemeContextData> ThemeContextFactory::create(QmlInterfaceVersion version) const
{
    if (version.major == 1)
        return createV1();
    return nullptr;
}

std::unique_ptr<ThemeContextData> ThemeContextFactory::createV1() const
{
    if (!m_root || !m_manager)
        return nullptr;
    auto context = std::make_unique<QQmlContext>(m_root);
    auto data = std::make_unique<V1::ContextData>();
    const std::pair<const char *, QObject *> properties[] = {
        {"dateTime", data->dateTime.get()},
        {"eventDetails", data->eventDetails.get()},
        {"eventEditProperties", data->eventEditProperties.get()},
        {"project", data->project.get()},
        {"sceneModel", data->sceneModel.get()},
        {"scheduleEditState", data->scheduleEditState.get()},
        {"scheduleItems", data->scheduleItems.get()},
        {"scheduleState", data->scheduleState.get()},
        {"spaceModel", data->spaceModel.get()},
        {"tagModel", m_manager->tagModel().get()},
        {"tagSetModel", m_manager->tagSetModel().get()},
    };
    for (const auto &[name, object] : properties)
        if (object)
            context->setContextProperty(QString::fromLatin1(name), object);
    return std::make_unique<ThemeContext<V1::ContextData>>(std::move(context), std::move(data));
}

} // namespace Touch
