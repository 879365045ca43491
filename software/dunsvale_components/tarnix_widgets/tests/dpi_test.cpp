#include "tarnix_widgets/dpi.h"

#include "test_x_server.h"
#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <vector>

namespace {

// The factor is fixed per process, so each screen is measured by a child run
// of this executable that prints what it saw.
const char dpiChildVariable[] = "TARNIX_DPI_CHILD";

QString dpiReport(const QString &output)
{
    const int at = output.indexOf(QStringLiteral("dpi-report "));
    return at < 0 ? QString() : output.mid(at).section('\n', 0, 0).trimmed();
}

} // namespace

TEST(DpiChild, Report)
{
    if (!qEnvironmentVariableIsSet(dpiChildVariable))
        return; // only meaningful in a child run
    if (qEnvironmentVariable(dpiChildVariable) == QLatin1String("use96"))
        QCoreApplication::setAttribute(Qt::AA_Use96Dpi);
    WidgetTestSupport::application();
    // Concurrent first calls all see the one factor.
    std::vector<QThread *> threads;
    std::atomic<int> disagreements{0};
    for (int i = 0; i < 4; ++i) {
        threads.push_back(QThread::create([&] {
            if (dpiScaled(10) != dpiScaled(10))
                ++disagreements;
        }));
        threads.back()->start();
    }
    const double scaled = dpiScaled(10);
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    printf("dpi-report %d %g %d\n", screenLogicalDpi(), scaled, disagreements.load());
    fflush(stdout);
}

TEST(DpiTest, ScalesWithTheScreen)
{
    WidgetTestSupport::application();
    struct Case
    {
        const char *what;
        int serverDpi;
        const char *mode;
        const char *report;
    };
    const Case cases[] = {
        {"X at 96", 96, "plain", "dpi-report 96 10 0"},
        {"X at 144", 144, "plain", "dpi-report 144 15 0"},
        {"X at 144 with Qt::AA_Use96Dpi", 144, "use96", "dpi-report 96 10 0"},
    };
    for (const Case &c : cases) {
        // The offscreen platform's DPI is its own choice; a real X server's is set by -dpi.
        const WidgetTestSupport::TestXServer server(
            {QStringLiteral("-dpi"), QString::number(c.serverDpi), QStringLiteral("-screen"), QStringLiteral("0"),
             QStringLiteral("1280x1024x24")});
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb comes from install-deps.sh";
        const QString output = server.runChild(QStringLiteral("DpiChild.Report"), QString::fromLatin1(dpiChildVariable),
                                               QString::fromLatin1(c.mode));
        EXPECT_TRUE(!output.isEmpty() && !output.startsWith(QStringLiteral("FAILED"))) << c.what << "\n"
                                                                                       << output.toStdString();
        EXPECT_EQ(dpiReport(output), QString::fromLatin1(c.report)) << c.what << "\n" << output.toStdString();
    }
}
