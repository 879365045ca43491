#pragma once

// Binds a touch station of the project to a physical panel: pick one of the
// panels online (or find one by address) and store its serial in the
// station's remote device as one undo step.

#include "orbisk/helpers/controller/discovered_device_helper_page.h"
#include "orbisk/widgets/util/helper/helper_widget.h"

#include "hardware/controller_network/node_watcher.h"

#include <QObject>

class FindDevicePage;
class LumekAppEngine;

class AssignStationHelperModel : public QObject
{
    Q_OBJECT
public:
    AssignStationHelperModel(LumekAppEngine *engine, int stationId);

    int stationId() const { return m_stationId; }
    int remoteDeviceId() const { return m_remoteDeviceId; }
    quint8 deviceType() const { return m_deviceType; }
    NodeEditor *watcher() { return &m_watcher; }
    const NodeEditor *watcher() const { return &m_watcher; }
    QString storedSerial() const;

    bool serialDiffers() const;
    // Whether the serial command was pushed.
    bool commit();

private:
    LumekAppEngine *m_engine;
    int m_stationId;
    int m_remoteDeviceId = -1;
    quint8 m_deviceType = 255;
    NodeEditor m_watcher;
};

// The panels online of the station's device type, the chosen one checked.
class AssignStationHelperPage : public DiscoveredDeviceHelperPage
{
    Q_OBJECT
public:
    AssignStationHelperPage(QWidget *wizard, LumekAppEngine *engine, AssignStationHelperModel *model);

protected:
    void updateTitle() override;
};

class AssignStationHelper : public HelperWidget
{
    Q_OBJECT
public:
    enum Page : HelperPageId
    {
        StationPage = 0,
        FindPage = 1
    };

    AssignStationHelper(LumekAppEngine *engine, int stationId, QWidget *parent = nullptr);
    ~AssignStationHelper() override;

    void retranslateUi() override;
    HelperNavigationMask navigationMask() const override;
    bool finish() override;

    AssignStationHelperModel *model() { return &m_model; }
    AssignStationHelperPage *stationPage() const { return m_stationPage; }
    FindDevicePage *findPage() const { return m_findPage; }

private:
    AssignStationHelperModel m_model;
    AssignStationHelperPage *m_stationPage = nullptr;
    FindDevicePage *m_findPage = nullptr;
};
