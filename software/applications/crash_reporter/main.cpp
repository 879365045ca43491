#include "crash_reporter/crash_reporter_application.h"
#include "os/broken_pipes.h"

int main(int argc, char** argv)
{
    // Our streams come from the crashed program, whose reader may have gone with it.
    Os::ignoreBrokenPipes();
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    auto application = std::make_unique<VastelCrashReporterApplication>(argc, argv);
    const int result = application->exec();
    application.reset();
    return result;
}
