#pragma once

#include <QtGlobal>

#include <map>
#include <memory>

class QQmlContext;

namespace Touch {

class ProjectManager;
class ScheduleViewCoordinator;

// The QML interface a theme is written against; major 0 is no version.
struct QmlInterfaceVersion
{
    quint16 major = 0;
    quint8 minor = 0;
    bool isValid() const { return major != 0; }
};

// For each major version, the highest minor served.
class QmlInterfaceVersions
{
public:
    // Refuses major 0; keeps the higher minor of a known major.
    bool insert(QmlInterfaceVersion version);
    bool supports(QmlInterfaceVersion version) const;
    bool isEmpty() const { return m_versions.empty(); }
    const std::map<quint16, quint8> &map() const { return m_versions; }

private:
    std::map<quint16, quint8> m_versions;
};

// One loaded project's QML context and what is published in it.
class ThemeContextData
{
public:
    virtual ~ThemeContextData() = default;
    virtual QQmlContext *context() const = 0;
};

template <typename Data> class ThemeContext : public ThemeContextData
{
public:
    ThemeContext(std::unique_ptr<QQmlContext> context, std::unique_ptr<Data> data)
        : m_data(std::move(data)), m_context(std::move(context))
    {
    }
    // The context goes before the objects its bindings read.
    ~ThemeContext() override { m_context.reset(); }
    QQmlContext *context() const override { return m_context.get(); }
    Data *data() const { return m_data.get(); }

private:
    std::unique_ptr<Data> m_data;
    std::unique_ptr<QQmlContext> m_context;
};

// Makes the project context of a version below the engine's root context.
class ThemeContextFactory
{
public:
    ThemeContextFactory(QQmlContext *root, ProjectManager *manager, ScheduleViewCoordinator *coordinator);
    // None for a version it cannot make.
    std::unique_ptr<ThemeContextData> create(QmlInterfaceVersion version) const;

private:
    std::unique_ptr<ThemeContextData> createV1() const;

    QQmlContext *m_root;
    ProjectManager *m_manager;
    ScheduleViewCoordinator *m_coordinator;
};

} // namespace Touch
