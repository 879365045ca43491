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

// The offscreen platform and the font configuration it loads keep objects
// until the process ends. Full stacks let the leak checker tell those
// allocations apart from ours.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\n";
}
