/*
 * Sets up the one QApplication that the tests share, creating it on the first call and returning
 * the same object afterwards.
 */
#include "reporter_test_support.h"

#include <QTemporaryDir>

namespace ReporterTest {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "crash_reporter_tests";
    static char* argv[] = {name, nullptr};
    // Must come before the QApplication, so that settings opened later resolve inside the
    // temporary folder.
    static QTemporaryDir* configFolder = [] {
        auto* folder = new QTemporaryDir;
        qputenv("XDG_CONFIG_HOME", folder->path().toUtf8());
        return folder;
    }();
    (void)configFolder;
    static QApplication* app = [] {
        auto* created = new QApplication(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tirnel Controls"));
        QCoreApplication::setApplicationName(QStringLiteral("ReporterTests"));
        return created;
    }();
    return *app;
}

} // namespace ReporterTest
