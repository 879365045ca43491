#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/models/scene_object_model.h"

#include <QWidget>

#include <memory>
#include <vector>

class LumekAppEngine;

// A station's interface in a window of its own, running against the
// simulation. It deletes itself when closed.
class StationSimulationWidget : public QWidget
{
    Q_OBJECT
public:
    StationSimulationWidget(quint32 station, std::shared_ptr<Touch::AbstractCommsInterface> comms,
                            std::shared_ptr<Touch::ScheduleCommsInterface> scheduleComms, LumekAppEngine *engine);
    ~StationSimulationWidget() override;

    quint32 station() const { return m_station; }
    // Unloads, then loads the station's project data again.
    void reloadProject();
    void setTagData(std::vector<Touch::TagSetData> tagSets);
    Touch::SceneObjectModel *sceneModel() { return &m_scenes; }
    Touch::ApplicationNotifier *notifier() { return &m_notifier; }
    const std::vector<Touch::TagSetData> &tagData() const { return m_tagSets; }
    int reloads() const { return m_reloads; }

private:
    quint32 m_station;
    std::shared_ptr<Touch::AbstractCommsInterface> m_comms;
    std::shared_ptr<Touch::ScheduleCommsInterface> m_scheduleComms;
    LumekAppEngine *m_engine;
    Touch::SceneObjectModel m_scenes;
    Touch::ApplicationNotifier m_notifier;
    std::vector<Touch::TagSetData> m_tagSets;
    int m_reloads = 0;
};
