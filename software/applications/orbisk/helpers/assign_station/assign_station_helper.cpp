#include "orbisk/helpers/assign_station/assign_station_helper.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/station_commands.h"
#include "orbisk/helpers/controller/find_device_page.h"
#include "orbisk/widgets/util/helper/helper_undo_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/device_model_tables.h"
#include "lx_objects/remote_device.h"

#include "tarnix_core/archive/typed_access.h"

#include <QCoreApplication>
#include <QUndoStack>

namespace {

QString assignStationTr(const char *text)
{
    return QCoreApplication::translate("HelperWidget", text);
}

constexpr HelperNavigationMask AssignStationButtons = HelperButton::Finish | HelperButton::Cancel;
constexpr HelperNavigationMask AssignStationCommitMask = HelperButton::Next | HelperButton::Finish;
// The slot of a remote device's assignments that holds the panel's serial.
constexpr quint32 StationSerialSlot = 0;

} // namespace

AssignStationHelperModel::AssignStationHelperModel(LumekAppEngine *engine, int stationId)
    : m_engine(engine), m_stationId(stationId), m_watcher(engine ? engine->nodeController() : nullptr)
{
    if (stationId >= 0) {
        const Archive::ObjectId device = UsageTracker::remoteDeviceFor(Archive::ObjectId(stationId), 0);
        if (device != Archive::INVALID_OBJECT)
            m_remoteDeviceId = int(device);
    }
    if (const auto device = m_remoteDeviceId < 0 ? Archive::ObjectPtr<RemoteDevice>()
                                                 : Archive::getObject<RemoteDevice>(Archive::ObjectId(m_remoteDeviceId), 0))
        m_deviceType = device->key().type;
    m_watcher.setKey(NodeKey{m_deviceType, storedSerial()});
}

QString AssignStationHelperModel::storedSerial() const
{
    if (m_remoteDeviceId < 0)
        return QString();
    const auto device = Archive::getObject<RemoteDevice>(Archive::ObjectId(m_remoteDeviceId), 0);
    return device ? device->nameFor(StationSerialSlot) : QString();
}

bool AssignStationHelperModel::serialDiffers() const
{
    return m_watcher.key().serial != storedSerial();
}

bool AssignStationHelperModel::commit()
{
    if (!m_engine || m_stationId < 0)
        return false;
    return m_engine->undoManager()->push(
        std::make_unique<SetStationSerialNumber>(m_engine, Archive::ObjectId(m_stationId), m_watcher.key().serial));
}

AssignStationHelperPage::AssignStationHelperPage(QWidget *wizard, LumekAppEngine *engine, AssignStationHelperModel *model)
    : DiscoveredDeviceHelperPage(wizard, engine)
{
    setDeviceTypes({model->deviceType()});
    selectDevice(model->watcher()->key());
    connect(model->watcher(), &NodeWatcher::nodeChanged, this, &HelperPage::validityChanged);
    connect(this, &DiscoveredDeviceHelperPage::deviceChanged, model->watcher(), &NodeWatcher::setKey);
    updateTitle();
}

void AssignStationHelperPage::updateTitle()
{
    setTitle(deviceCount() != 0 ? tr("Online touch stations") : tr("No touch stations online"));
}

AssignStationHelper::AssignStationHelper(LumekAppEngine *engine, int stationId, QWidget *parent)
    : HelperWidget(std::make_unique<HelperUndoManager>(engine), parent), m_model(engine, stationId)
{
    m_stationPage = new AssignStationHelperPage(this, engine, &m_model);
    m_stationPage->setButtonMask(AssignStationButtons);
    m_stationPage->showFindCard();
    addPage(StationPage, m_stationPage);
    connect(m_stationPage, &DiscoveredDeviceHelperPage::findDeviceRequested, this, [this] { setCurrentPage(FindPage); });

    m_findPage = new FindDevicePage(this, engine);
    m_findPage->setButtonMask(AssignStationButtons);
    m_findPage->setFinishHandler([this] {
        returnToPage(StationPage);
        return false;
    });
    m_findPage->setCancelHandler([this] {
        if (!m_findPage->hasChanges() || m_findPage->confirmDiscardChanges())
            returnToPage(StationPage);
        return false;
    });
    addPage(FindPage, m_findPage);
    connect(undoManager()->stack(), &QUndoStack::indexChanged, this, &HelperWidget::validityChanged);
    retranslateUi();
}

AssignStationHelper::~AssignStationHelper() = default;

void AssignStationHelper::retranslateUi()
{
    setHeaderText(assignStationTr("Select an %1").arg(deviceModelName(m_model.deviceType(), 0, false)));
    m_stationPage->setFinishButtonText(assignStationTr("Commit"));
    HelperWidget::retranslateUi();
}

HelperNavigationMask AssignStationHelper::navigationMask() const
{
    if (currentPage() != m_stationPage)
        return AssignStationCommitMask;
    return undoManager()->hasUndoableChanges() || m_model.serialDiffers() ? AssignStationCommitMask : 0;
}

bool AssignStationHelper::finish()
{
    if (m_model.commit())
        return true;
    return undoManager()->hasUndoableChanges();
}
