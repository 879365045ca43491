#pragma once

// The project's controller as the wizards name it: its device type and the
// model name of the standard edition.

#include "lx_objects/device_model_tables.h"

#include <QString>
#include <QtGlobal>

constexpr quint8 ControllerDeviceType = 7;

inline QString controllerModelName() { return deviceModelName(ControllerDeviceType, 0, false); }
