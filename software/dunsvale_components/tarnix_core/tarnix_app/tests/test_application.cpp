#include "app_test_support.h"

namespace AppTestSupport {

QApplication &application()
{
    static QApplication *app = [] {
        documentsFolder();
        static int argc = 1;
        static char name[] = "tarnix_app_tests";
        static char *argv[] = {name, nullptr};
        auto *created = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("TarnixTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tarnix_app"));
        return created;
    }();
    return *app;
}

} // namespace AppTestSupport
