#pragma once

#include "touch_engine/appengine/comms_interfaces.h"
#include "touch_engine/appengine/project_data.h"
#include "touch_engine/models/scene_object_model.h"

#include <QWidget>

#include <memory>
#include <vector>

class LumekAppEngine;
class QGridLayout;
class QQuickWidget;

namespace Touch {
class AppEngine;
class ApplicationNotifier;
} // namespace Touch

// A station's interface in a window of its own, running against the
// simulation. It deletes itself when closed. It is the "application" object
// of the runtime's QML.
class StationSimulationWidget : public QWidget
{
    Q_OBJECT
public:
    static constexpr int LOAD_DELAY_MS = 1000;

    StationSimulationWidget(quint32 station, std::shared_ptr<Touch::AbstractCommsInterface> comms,
                            std::shared_ptr<Touch::ScheduleCommsInterface> scheduleComms, LumekAppEngine *engine);
    ~StationSimulationWidget() override;

    quint32 station() const { return m_station; }
    Q_INVOKABLE void loadProject();
    // Pixels that cover mm millimetres on the primary screen, at least minPixels.
    Q_INVOKABLE int calculatePixels(double mm, int minPixels) const;
    // Unloads, then loads the station's project data again.
    void reloadProject();
    void updateTagSets(std::vector<Touch::TagSetData> tagSets);
    Touch::SceneObjectModel *sceneObjectModel();
    Touch::ApplicationNotifier *notifier();
    Touch::AppEngine *appEngine() const { return m_appEngine; }
    QQuickWidget *quickWidget() const { return m_view; }
    int reloads() const { return m_reloads; }

    // The window size of a station: its model's screen, turned for portrait;
    // invalid when the station or its screen size is.
    static QSize stationWindowSize(quint32 station);

private:
    // The station's name in the title, its screen as the size.
    void fitToStation();

    quint32 m_station;
    LumekAppEngine *m_engine;
    QGridLayout *m_layout;
    QQuickWidget *m_view;
    Touch::AppEngine *m_appEngine;
    int m_reloads = 0;
};
