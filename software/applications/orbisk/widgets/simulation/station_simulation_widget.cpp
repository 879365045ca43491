#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "orbisk/appengine/simulation/station_project_data.h"

#include "lx_objects/station.h"

#include <QApplication>

StationSimulationWidget::StationSimulationWidget(quint32 station, std::shared_ptr<Touch::AbstractCommsInterface> comms,
                                                 std::shared_ptr<Touch::ScheduleCommsInterface> scheduleComms,
                                                 LumekAppEngine *engine)
    : QWidget(QApplication::activeWindow(), Qt::Window), m_station(station), m_comms(std::move(comms)),
      m_scheduleComms(std::move(scheduleComms)), m_engine(engine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(Station::getDisplayName(station, true));
    reloadProject();
    show();
}

StationSimulationWidget::~StationSimulationWidget() = default;

void StationSimulationWidget::reloadProject()
{
    ++m_reloads;
    emit m_notifier.projectUnloaded();
    m_tagSets = makeStationTagData();
    emit m_notifier.projectLoaded();
    if (m_comms)
        m_comms->requestActiveTags();
}

void StationSimulationWidget::setTagData(std::vector<Touch::TagSetData> tagSets) { m_tagSets = std::move(tagSets); }
