#include "orbisk/widgets/simulation/station_simulation_widget.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/station_project_data.h"

#include "touch_engine/appengine/app_engine.h"

#include "lx_objects/station.h"
#include "lx_objects/touch_station.h"

#include "tarnix_core/archive/typed_access.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScreen>
#include <QTimer>

#include <algorithm>

// The shell's QML lives in a static library's bundle.
static void initSimulationResources() { Q_INIT_RESOURCE(simulation_resources); }

StationSimulationWidget::StationSimulationWidget(quint32 station, std::shared_ptr<Touch::AbstractCommsInterface> comms,
                                                 std::shared_ptr<Touch::ScheduleCommsInterface> scheduleComms,
                                                 LumekAppEngine *engine)
    : QWidget(QApplication::activeWindow(), Qt::Window), m_station(station), m_engine(engine),
      m_layout(new QGridLayout(this)), m_view(new QQuickWidget(this))
{
    initSimulationResources();
    setAttribute(Qt::WA_DeleteOnClose);
    m_view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_appEngine = new Touch::AppEngine(m_view->engine(), m_engine ? m_engine->themeLibrary() : nullptr, this);
    m_appEngine->setCommsInterfaces(std::move(comms), std::move(scheduleComms));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_view, 0, 0);
    m_view->setPalette(QGuiApplication::palette());
    m_view->setSource(QUrl(QStringLiteral("qrc:/SimulationWindow.qml")));
    if (QQuickItem *root = m_view->rootObject())
        m_appEngine->setContentContainer(root->findChild<QQuickItem *>(QStringLiteral("contentContainer")));
    fitToStation();
    // The Qt Quick view is composed with GL: its window needs a GL-capable
    // surface, which is chosen when the window is made by the first show.
    const bool rasterWindows = QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets);
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
    show();
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, rasterWindows);
    // After the shell is on screen; a window closed before then loads nothing.
    QTimer::singleShot(LOAD_DELAY_MS, this, &StationSimulationWidget::loadProject);
}

StationSimulationWidget::~StationSimulationWidget()
{
    // The runtime's QML goes before the view whose engine runs it.
    delete m_appEngine;
    m_appEngine = nullptr;
}

QSize StationSimulationWidget::stationWindowSize(quint32 station)
{
    const Archive::ObjectPtr<TouchStation> touch = Archive::findObject<TouchStation>(station, 0);
    if (!touch)
        return QSize();
    QSize size = touch->model.screenSize;
    if (!touch->landscape)
        size.transpose();
    return size;
}

void StationSimulationWidget::fitToStation()
{
    // A station on its way out keeps what it showed until its window goes.
    const QString title = Station::getDisplayName(m_station, true);
    if (!title.isEmpty())
        setWindowTitle(title);
    const QSize size = stationWindowSize(m_station);
    if (size.isValid() && !size.isEmpty())
        setFixedSize(size);
}

int StationSimulationWidget::calculatePixels(double mm, int minPixels) const
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return std::max(minPixels, int(dpi * mm / 25.4));
}

void StationSimulationWidget::loadProject()
{
    if (!m_appEngine)
        return;
    if (m_appEngine->loadProject(makeStationProjectData(m_station)))
        emit m_appEngine->notifier()->projectLoaded();
}

void StationSimulationWidget::reloadProject()
{
    ++m_reloads;
    // Renamed, turned or given another screen since the window opened.
    fitToStation();
    m_appEngine->unloadProject();
    emit m_appEngine->notifier()->projectUnloaded();
    loadProject();
}

void StationSimulationWidget::updateTagSets(std::vector<Touch::TagSetData> tagSets)
{
    m_appEngine->updateTagSets(std::move(tagSets));
}

Touch::SceneObjectModel *StationSimulationWidget::sceneObjectModel() { return m_appEngine->sceneObjectModel(); }

Touch::ApplicationNotifier *StationSimulationWidget::notifier() { return m_appEngine->notifier(); }
