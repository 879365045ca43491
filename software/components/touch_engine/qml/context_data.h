#pragma once

#include <QObject>

#include <memory>

class QQmlContext;

namespace Touch {
class ProjectManager;
class ScheduleViewCoordinator;
} // namespace Touch

namespace Touch::V1 {

class QmlDateTimeFormat;
class QmlEventDetailsModel;
class QmlEventPropertyModel;
class QmlProjectModel;
class QmlSceneObjectModel;
class QmlScheduleEditInterface;
class QmlScheduleViewItemData;
class QmlScheduleViewState;
class QmlSpaceObjectModel;

// The objects a theme of interface version 1 sees in its project context,
// made over one loaded project and the schedule coordinator.
class ContextData
{
public:
    ContextData(ProjectManager &project, ScheduleViewCoordinator &schedule);
    // The context that published us must be gone first.
    ~ContextData();
    ContextData(const ContextData &) = delete;
    ContextData &operator=(const ContextData &) = delete;

    // The project context's properties, in their order.
    void publish(QQmlContext *context, ProjectManager &project) const;

    QmlDateTimeFormat *dateTime() const { return m_dateTime.get(); }
    QmlEventDetailsModel *eventDetails() const { return m_eventDetails.get(); }
    QmlEventPropertyModel *eventEditProperties() const { return m_eventEditProperties.get(); }
    QmlProjectModel *project() const { return m_project.get(); }
    QmlSceneObjectModel *sceneModel() const { return m_sceneModel.get(); }
    QmlScheduleEditInterface *scheduleEditState() const { return m_scheduleEditState.get(); }
    QmlScheduleViewItemData *scheduleItems() const { return m_scheduleItems.get(); }
    QmlScheduleViewState *scheduleState() const { return m_scheduleState.get(); }
    QmlSpaceObjectModel *spaceModel() const { return m_spaceModel.get(); }

private:
    std::unique_ptr<QmlDateTimeFormat> m_dateTime;
    std::unique_ptr<QmlEventDetailsModel> m_eventDetails;
    std::unique_ptr<QmlEventPropertyModel> m_eventEditProperties;
    std::unique_ptr<QmlProjectModel> m_project;
    std::unique_ptr<QmlSceneObjectModel> m_sceneModel;
    std::unique_ptr<QmlScheduleEditInterface> m_scheduleEditState;
    std::unique_ptr<QmlScheduleViewItemData> m_scheduleItems;
    std::unique_ptr<QmlScheduleViewState> m_scheduleState;
    std::unique_ptr<QmlSpaceObjectModel> m_spaceModel;
};

} // namespace Touch::V1
