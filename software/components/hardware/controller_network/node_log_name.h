#pragma once

// How the node controller's log lines name a node: its model name and serial number.

#include "lx_objects/device_model_tables.h"
#include "lx_objects/value_records.h"

#include <QByteArray>

struct NodeLogName
{
    explicit NodeLogName(const NodeKey &key)
        : model(deviceModelName(key.deviceType, 0, false).toUtf8()), serial(key.serial.toUtf8())
    {
    }
    QByteArray model;
    QByteArray serial;
};
