#include "lx_engine/io_modules/io_m_facilities.h"

#include "lx_engine/io_modules/io_m_runtime.h"

IoMFacilities &ioMFacilitiesOf(IoMRuntime &runtime)
{
    if (!runtime.facilities)
        runtime.facilities = std::make_unique<IoMFacilities>();
    return *runtime.facilities;
}

void ioMFacilitiesRefresh(IoMRuntime &runtime, int64_t engineTime)
{
    if (!runtime.facilities)
        return;
    IoMFacilities &facilities = *runtime.facilities;
    facilities.serial.clearOutputBuffers();
    facilities.alarms.refresh(engineTime);
    facilities.stopwatches.refresh(engineTime);
    facilities.timers.refresh(engineTime);
}
