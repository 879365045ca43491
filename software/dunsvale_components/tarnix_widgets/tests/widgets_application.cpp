#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Widgets, fonts and painters need one application for the whole run.
class ApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // A child run under a real X server makes its own application.
        if (qEnvironmentVariableIsSet("TARNIX_X_CHILD"))
            return;
        // Lengths are laid out for 96 DPI; the tests pin them there.
        qputenv("QT_FONT_DPI", "96");
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "widget_tests";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    // Before the process's exit handlers, which Qt's statics do not survive.
    void TearDown() override { m_app.reset(); }

private:
    std::unique_ptr<QApplication> m_app;
};

const auto *const environment = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

} // namespace
