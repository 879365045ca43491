#pragma once

// The facilities that one IO-module runtime shares among all its modules'
// objects, created with the first object that needs one and deleted after
// every module state of the runtime is closed.

#include "lx_engine/io_modules/io_m_gpio.h"
#include "lx_engine/io_modules/io_m_http.h"
#include "lx_engine/io_modules/io_m_serial.h"
#include "lx_engine/io_modules/io_m_timers.h"

#include <cstdint>

class IoMRuntime;

struct IoMFacilities
{
    IoMAlarmService alarms;
    IoMStopwatchService stopwatches;
    IoMTimerService timers;
    IoMHttpManager http;
    IoMGpioService gpio;
    IoMSerialManager serial;
};

IoMFacilities &ioMFacilitiesOf(IoMRuntime &runtime);
// The per-frame work of the refresh request, in its order.
void ioMFacilitiesRefresh(IoMRuntime &runtime, int64_t engineTime);
