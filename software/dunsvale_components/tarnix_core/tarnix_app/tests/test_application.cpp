/*
 * Builds the single application object the tests share, on the first call to app(), and registers
 * the factory for the stored item type.
 */
#include "test_shell_app.h"

namespace {

const Archive::Registration shellItemRegistration(ShellTest::ItemCode, "ShellTestItem",
                                                  &Archive::Registry::objectFactoryFor<ShellTest::Item>);

} // namespace

namespace ShellTest {

App &app()
{
    static App *created = [] {
        AppTestSupport::documentsFolder();
        // QApplication keeps references to argc and argv for its whole life, so they must outlive
        // this lambda; static storage does that.
        static int argc = 1;
        static char name[] = "tarnix_app_tests";
        static char *argv[] = {name, nullptr};
        auto *shell = new App(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("TarnixTests"));
        QCoreApplication::setApplicationName(QStringLiteral("tarnix_app"));
        ProgressHandler silent(nullptr, nullptr, nullptr);
        shell->finishLaunch(silent);
        return shell;
    }();
    return *created;
}

} // namespace ShellTest

namespace AppTestSupport {

QApplication &application()
{
    return ShellTest::app();
}

} // namespace AppTestSupport
