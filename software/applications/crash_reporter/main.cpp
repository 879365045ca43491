#include "crash_reporter/crash_reporter_application.h"

int main(int argc, char** argv)
{
    QApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    auto application = std::make_unique<VastelCrashReporterApplication>(argc, argv);
    const int result = application->exec();
    application.reset();
    return result;
}
