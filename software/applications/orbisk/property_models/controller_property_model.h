/*
 * Declares a property model that is asked for values, flags and actions by plain integer id,
 * together with a widget action that builds its own button. The two id enums both start at 0, so
 * id 1 is the serial among the properties but the beacon among the actions. The members cache the
 * controller's name, capacity, firmware, address and project state, and pack the yes/no facts into
 * one word of bits.
 */
#pragma once

// The controller page's model: the project's controller as stored (serial,
// capacity) joined with what the network and the cloud service say of it,
// and the actions that start its wizards. It edits nothing itself.

#include "orbisk/cloud/cloud_device_status.h"

#include "hardware/controller_network/node_watcher.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include "tarnix_core/util/software_version.h"

#include <QHostAddress>
#include <QIcon>
#include <QUrl>
#include <QWidgetAction>

#include <array>
#include <memory>

class LumekAppEngine;
class LumekCloudFacade;
class QMenu;

// The log-in button: a click opens the authentication menu at once.
class ChangeAuthenticationAction : public QWidgetAction
{
    Q_OBJECT
public:
    using QWidgetAction::QWidgetAction;

protected:
    QWidget *createWidget(QWidget *parent) override;
};

class ControllerPropertyModel : public AbstractPropertyModel
{
    Q_OBJECT
public:
    // A fresh model starts at NoInformation, see m_projectState, which keeps "nothing known yet"
    // apart from NoProject. Q_ENUM makes the names available to Qt's meta-object system.
    enum ProjectState : qint32 {
        NoInformation = 0,
        NoProject = 1,
        DifferentProject = 2,
        OlderVersion = 3,
        NewerVersion = 4,
        SameVersion = 5
    };
    Q_ENUM(ProjectState)

    enum Property {
        DisplayName = 0,
        Serial = 1,
        Capacity = 2,
        Online = 3,
        DirectConnection = 4,
        CloudStatus = 5,
        OnRemoteSite = 6,
        SiteName = 7,
        FirmwareVersion = 8,
        IpAddress = 9,
        ControllerProjectState = 10,
        ControllerProjectName = 11
    };
    enum Action {
        ChangeControllerAction = 0,
        BeaconAction = 1,
        UploadProjectAction = 2,
        ReloadFirmwareAction = 3,
        ConfigureControllerAction = 4,
        ViewLogAction = 5,
        ViewWebInterfaceAction = 6,
        ConfigureRemoteSiteAction = 7,
        AddToRemoteSiteAction = 8,
        LogInAction = 9,
        LogOutAction = 10,
        ChangeAuthenticationActionId = 11,
        ConfigureInputsAction = 12
    };
    static constexpr quint8 ControllerDeviceType = 7;

    ControllerPropertyModel(LumekAppEngine *engine, QObject *parent = nullptr);
    // Tests hand their own controller network and cloud facade.
    ControllerPropertyModel(LumekAppEngine *engine, NodeController *network, LumekCloudFacade *cloud,
                            QObject *parent = nullptr);
    ~ControllerPropertyModel() override;

    QVariant value(int32_t id) const override;
    Flags flags(int32_t id) const override;
    QAction *action(int32_t id) const override;
    std::vector<int32_t> properties() const override;
    void retranslateActions() override;

    void reloadIcons();
    void onProjectOpened();
    void onProjectClosed();
    void refreshFromProject();
    void refreshFromNode();
    void updateProjectState();

    // What the upload action runs: the wizard, with the action off meanwhile.
    void uploadProject();
    QAction *switchUserAction() const { return m_switchUser; }
    const NodeWatcher &watcher() const { return m_watcher; }

    static QString projectStateText(const AbstractPropertyModel &model, const QString &controllerText);

private:
    // Each value is its own power of two, so the four facts combine in m_stateBits without
    // touching one another. Reachable and CloudId together give 1 + 4 = 5; has(Direct) then tests
    // 5 & 2, which is 0 and reads as false.
    enum StateBit : quint32 { Reachable = 1, Direct = 2, CloudId = 4, OnSite = 8 };
    bool has(StateBit bit) const { return m_stateBits & bit; }
    // True when the bit changed.
    bool updateBit(StateBit bit, bool on);
    void createActions();
    void stopBeacon();
    void runWizard(const char *wizard, const QVariantList &arguments);
    void openWebInterface();
    void emitAll(std::initializer_list<int> values, std::initializer_list<int> flags);

    LumekAppEngine *m_engine;
    NodeController *m_network;
    LumekCloudFacade *m_cloud;
    QString m_name;
    QString m_serial;
    quint32 m_capacity = 0;
    quint32 m_stateBits = 0;
    Cloud::DeviceStatus m_cloudStatus;
    QString m_siteName;
    SoftwareVersion m_firmware;
    QHostAddress m_address;
    QUrl m_webUrl;
    ProjectState m_projectState = NoInformation;
    QString m_projectName;
    NodeWatcher m_watcher;
    // Sized for the Action values 0 to 12, so adding an action means raising this number with the
    // enum. The braces start the slots as null until the actions are created.
    std::array<QAction *, 13> m_actions{};
    QAction *m_switchUser = nullptr;
    // QMenu is only forward-declared here. The constructors and the destructor must therefore be
    // defined where QMenu is complete, or unique_ptr cannot delete the menu.
    std::unique_ptr<QMenu> m_authenticationMenu;
    QIcon m_uploadIcon;
    QIcon m_uploadDirtyIcon;
};
