#include "crash_monitor/crash_monitor_application.h"
#include "os/broken_pipes.h"

int main(int argc, char** argv)
{
    // Our streams come from the crashed program, whose reader may have gone with it.
    Os::ignoreBrokenPipes();
    VastelCrashMonitorApplication application(argc, argv);
    return application.exec();
}
