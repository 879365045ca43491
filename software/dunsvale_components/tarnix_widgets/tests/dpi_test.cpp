/*
 * Starts an X server at a set DPI for each case, runs a helper program on it and compares the
 * report line the helper prints with the expected text. The helper is a separate process because
 * the scale under test cannot change within one, and the server object has to live until that run
 * has returned.
 */
#include "tarnix_widgets/dpi.h"

#include "test_x_server.h"
#include "widget_test_app.h"

#include <gtest/gtest.h>

namespace {

QString dpiReport(const QString &output)
{
    // Keeps the text from the marker to the end of its line, so other output around it does no
    // harm. Without a marker the result is a null string, which matches no expected report.
    const int at = output.indexOf(QStringLiteral("dpi-report "));
    return at < 0 ? QString() : output.mid(at).section('\n', 0, 0).trimmed();
}

} // namespace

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
        // The factor is fixed per process: a helper program measures each screen.
        const QString output = server.runProgram(QStringLiteral(TARNIX_DPI_CHILD), {QString::fromLatin1(c.mode)});
        EXPECT_TRUE(!output.isEmpty() && !output.startsWith(QStringLiteral("FAILED"))) << c.what << "\n"
                                                                                       << output.toStdString();
        EXPECT_EQ(dpiReport(output), QString::fromLatin1(c.report)) << c.what << "\n" << output.toStdString();
    }
}
