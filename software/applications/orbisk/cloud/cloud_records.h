#pragma once

// The records that the cloud service's replies fill.

#include "lx_objects/value_records.h"
#include "tarnix_core/util/software_version.h"

#include <QFlags>
#include <QString>

#include <cstdint>

namespace Cloud {

enum LoginState : int32_t
{
    Failed = 0,
    LoggedIn = 1,
    TwoFactorRequired = 2,
    TwoFactorSetupRequired = 3
};

// One remote site of the user (a project, in the service's own terms).
struct Site
{
    QString id;
    QString name;
};

// One logical device of a site.
struct Device
{
    QString id;
    QString name;
    NodeKey key;
    uint8_t variant = 0;
    bool online = false;
};

// The reported state of one device.
struct DeviceDetails
{
    SoftwareVersion firmwareVersion;
    int32_t ccmax = 0;
};

enum DevicePermission : int
{
    FileAdd = 1,
    FileTransfer = 2
};
Q_DECLARE_FLAGS(DevicePermissions, DevicePermission)

} // namespace Cloud

Q_DECLARE_OPERATORS_FOR_FLAGS(Cloud::DevicePermissions)
