#include <QApplication>
#include <QTemporaryDir>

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
        // The process-wide settings must never reach the user's own.
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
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
    QTemporaryDir m_config;
    std::unique_ptr<QApplication> m_app;
};

const auto *const orbiskEnvironment = ::testing::AddGlobalTestEnvironment(new OrbiskApplicationEnvironment);

} // namespace
