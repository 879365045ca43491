#include "crash_monitor/crash_monitor_application.h"

int main(int argc, char** argv)
{
    VastelCrashMonitorApplication application(argc, argv);
    return application.exec();
}
