#include "tarnix_widgets/dpi.h"

#include "widget_test_app.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <vector>

namespace {

// The factor is fixed per process, so each screen is measured by a child run
// of this executable that prints what it saw.
const char dpiChildVariable[] = "TARNIX_DPI_CHILD";

struct DpiChildResult
{
    bool ran = false;
    QString output;
};

DpiChildResult dpiRunChild(const QProcessEnvironment &environment)
{
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DpiChild.Report"), QStringLiteral("--gtest_brief=1")});
    DpiChildResult result;
    result.ran = child.waitForFinished(60000) && child.exitCode() == 0;
    result.output = QString::fromLocal8Bit(child.readAll());
    return result;
}

// An X server on its own display, stopped with the object.
class DpiXServer
{
public:
    explicit DpiXServer(int dpi)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        // -displayfd 1: the server picks a free display and prints its number.
        m_process.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-dpi"),
                               QString::number(dpi), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                               QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24")});
        if (!m_process.waitForStarted(10000))
            return;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(line);
    }
    ~DpiXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString display() const { return m_display; }

private:
    QProcess m_process;
    QString m_display;
};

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
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(dpiChildVariable), QString::fromLatin1(c.mode));
        // The offscreen platform's DPI is its own choice; a real X server's is set by -dpi.
        DpiXServer server(c.serverDpi);
        ASSERT_FALSE(server.display().isEmpty()) << "Xvfb comes from install-deps.sh";
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        environment.remove(QStringLiteral("QT_FONT_DPI"));
        environment.insert(QStringLiteral("DISPLAY"), server.display());
        environment.remove(QStringLiteral("XAUTHORITY"));
        environment.insert(QStringLiteral("QT_AUTO_SCREEN_SCALE_FACTOR"), QStringLiteral("0"));
        // The keymap library strndup()s counted strings, which the strict
        // string check of the sanitizer build takes for an overflow.
        const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"),
                           asan.isEmpty() ? QStringLiteral("strict_string_checks=0") : asan + QStringLiteral(":strict_string_checks=0"));
        const DpiChildResult result = dpiRunChild(environment);
        EXPECT_TRUE(result.ran) << c.what << "\n" << result.output.toStdString();
        EXPECT_EQ(dpiReport(result.output), QString::fromLatin1(c.report)) << c.what << "\n" << result.output.toStdString();
    }
}
