/*
 * Decides which QML interface versions are served and builds the context a theme of such a version
 * runs in. The version table keeps one minor number per major, and the factory picks a builder by
 * the major alone, so a caller that cares about the minor asks the table first.
 */
#include "touch_engine/appengine/theme_context.h"

#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/qml/context_data.h"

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
    if (!m_root || !m_manager || !m_coordinator)
        return nullptr;
    // The root is the parent context for name lookup but not the owner, so the unique_ptr alone
    // deletes the new context.
    auto context = std::make_unique<QQmlContext>(m_root);
    auto data = std::make_unique<V1::ContextData>(*m_manager, *m_coordinator);
    // Published before the context is handed out, so that QML created in it finds its names from
    // the start.
    data->publish(context.get(), *m_manager);
    return std::make_unique<ThemeContext<V1::ContextData>>(std::move(context), std::move(data));
}

} // namespace Touch
