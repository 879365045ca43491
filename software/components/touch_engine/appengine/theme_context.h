#pragma once

#include <QtGlobal>

#include <map>
#include <memory>

class QObject;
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

namespace V1 {

// The nine wrappers of a version 1 project context, in creation order; they
// go in the reverse order.
struct ContextData
{
    std::unique_ptr<QObject> dateTime;
    std::unique_ptr<QObject> eventDetails;
    std::unique_ptr<QObject> eventEditProperties;
    std::unique_ptr<QObject> project;
    std::unique_ptr<QObject> sceneModel;
    std::unique_ptr<QObject> scheduleEditState;
    std::unique_ptr<QObject> scheduleItems;
    std::unique_ptr<QObject> scheduleState;
    std::unique_ptr<QObject> spaceModel;
    ~ContextData();
};

} // namespace V1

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
