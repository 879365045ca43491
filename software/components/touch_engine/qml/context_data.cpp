/*
 * Creates the QML-facing wrappers around the project's and schedule's models, owns them, and
 * publishes them by name in a QML context. The wrappers are built on pointers and references taken
 * from the two managers, so the managers are needed first. Publishing hands out plain pointers and
 * transfers no ownership, so this object must outlive the QML that uses those names.
 */
#include "touch_engine/qml/context_data.h"

#include "touch_engine/appengine/project_manager.h"
#include "touch_engine/appengine/schedule_view_coordinator.h"
#include "touch_engine/qml/qml_event_editing.h"
#include "touch_engine/qml/qml_project_model.h"
#include "touch_engine/qml/qml_scene_object_model.h"
#include "touch_engine/qml/qml_schedule_view_objects.h"
#include "touch_engine/qml/qml_space_object_model.h"

#include <QQmlContext>
#include <QQmlEngine>

namespace Touch::V1 {

namespace {
// Marks the object as owned by C++ so that the QML engine's garbage collector leaves it alone.
// Otherwise an object without a parent could be deleted by QML as well as by its unique_ptr.
template <class T> std::unique_ptr<T> owned(std::unique_ptr<T> object)
{
    QQmlEngine::setObjectOwnership(object.get(), QQmlEngine::CppOwnership);
    return object;
}
} // namespace

// Members are initialised in the order the class declares them, whatever order is written here.
// Each wrapper goes through owned() before anything can hand it to QML.
ContextData::ContextData(ProjectManager &project, ScheduleViewCoordinator &schedule)
    : m_dateTime(owned(std::make_unique<QmlDateTimeFormat>(&project.dateTimeFormat()))),
      m_eventDetails(owned(std::make_unique<QmlEventDetailsModel>(schedule.eventDetails()))),
      m_eventEditProperties(owned(std::make_unique<QmlEventPropertyModel>(schedule.eventEditProperties()))),
      m_project(owned(std::make_unique<QmlProjectModel>(project.projectModel(), project.activeSkin(),
                                                        project.themeManager()))),
      m_sceneModel(owned(std::make_unique<QmlSceneObjectModel>(project.sceneModel().get()))),
      m_scheduleEditState(owned(std::make_unique<QmlScheduleEditInterface>(&schedule))),
      m_scheduleItems(owned(std::make_unique<QmlScheduleViewItemData>(schedule.scheduleItems()))),
      m_scheduleState(owned(std::make_unique<QmlScheduleViewState>(schedule.scheduleState()))),
      m_spaceModel(owned(std::make_unique<QmlSpaceObjectModel>(project.spaceModel().get())))
{}

// The explicit resets fix the order of destruction in this body, so it does not depend on how the
// members are declared. A wrapper added to the constructor needs its place here too.
ContextData::~ContextData()
{
    // In reverse order of creation.
    m_spaceModel.reset();
    m_scheduleState.reset();
    m_scheduleItems.reset();
    m_scheduleEditState.reset();
    m_sceneModel.reset();
    m_project.reset();
    m_eventEditProperties.reset();
    m_eventDetails.reset();
    m_dateTime.reset();
}

// The names are what QML expressions refer to, so renaming one breaks the QML that uses it. The
// context should have them before components that bind to them are created.
void ContextData::publish(QQmlContext *context, ProjectManager &project) const
{
    context->setContextProperty(QStringLiteral("dateTime"), m_dateTime.get());
    context->setContextProperty(QStringLiteral("eventDetails"), m_eventDetails.get());
    context->setContextProperty(QStringLiteral("eventEditProperties"), m_eventEditProperties.get());
    context->setContextProperty(QStringLiteral("project"), m_project.get());
    context->setContextProperty(QStringLiteral("sceneModel"), m_sceneModel.get());
    context->setContextProperty(QStringLiteral("scheduleEditState"), m_scheduleEditState.get());
    context->setContextProperty(QStringLiteral("scheduleItems"), m_scheduleItems.get());
    context->setContextProperty(QStringLiteral("scheduleState"), m_scheduleState.get());
    context->setContextProperty(QStringLiteral("spaceModel"), m_spaceModel.get());
    // The tag models go in without a wrapper, as they supply their own role names. They belong to
    // the project, not to this object, and must stay alive there while the context is in use.
    context->setContextProperty(QStringLiteral("tagModel"), project.tagModel().get());
    context->setContextProperty(QStringLiteral("tagSetModel"), project.tagSetModel().get());
}

} // namespace Touch::V1
