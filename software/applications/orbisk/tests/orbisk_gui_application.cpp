#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The project tests ask their one question through a real message box, so
// the whole run has a widget application, freed before the exit handlers
// that Qt's statics do not survive.
class OrbiskApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "orbisk_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            m_app = std::make_unique<QApplication>(argc, argv);
        QCoreApplication::setOrganizationName(QStringLiteral("Tirnel Controls"));
        QCoreApplication::setApplicationName(QStringLiteral("Orbisk"));
    }
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto *const orbiskEnvironment = ::testing::AddGlobalTestEnvironment(new OrbiskApplicationEnvironment);

} // namespace

// The offscreen platform plugin and the font configuration it loads keep
// their caches to the end. Full stacks let the leak checker tell those
// allocations apart from ours.
extern "C" __attribute__((used)) const char *__asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}

extern "C" __attribute__((used)) const char *__lsan_default_suppressions()
{
    return "leak:libqoffscreen.so\nleak:libfontconfig.so\n";
}
