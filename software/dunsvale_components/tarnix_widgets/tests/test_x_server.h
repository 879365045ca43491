#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <sys/prctl.h>

namespace WidgetTestSupport {

// A child that the kernel ends when the test ends, however it ends: a test
// that crashes or is killed at its time-out leaves no server or program
// running behind it.
class TiedProcess : public QProcess
{
protected:
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGKILL); }
};

// An X server on a display of its own choosing, stopped with the object.
class TestXServer
{
public:
    explicit TestXServer(const QStringList &screenArguments)
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // Only the abstract socket, which belongs to the test's network
        // namespace: servers of other namespaces all pick the same display
        // and would take each other's socket file in the shared /tmp. No
        // reset when the last client goes: a resetting server refuses
        // connections for a moment, and clients then try that file.
        m_process.start(xvfb, QStringList{"-displayfd", "1", "-nolisten", "tcp", "-nolisten", "unix", "-noreset"} +
                                  screenArguments);
        if (!m_process.waitForStarted(10000))
            return;
        for (int i = 0; i < 100 && !m_process.canReadLine(); ++i)
            m_process.waitForReadyRead(100);
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.isEmpty())
            m_display = QStringLiteral(":") + QString::fromLatin1(line);
    }
    ~TestXServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString display() const { return m_display; }

    // Runs one test of this executable on the server, with the marker set to
    // the value; its output, "FAILED\n" and the output when it failed, or an
    // empty string when it did not finish. The child makes its own
    // application, at the server's DPI. The child gets a minute unless told.
    QString runChild(const QString &filter, const QString &marker, const QString &value = QStringLiteral("1"),
                     int milliseconds = 60000) const
    {
        return runProgram(QCoreApplication::applicationFilePath(), {"--gtest_filter=" + filter}, marker, value,
                          milliseconds);
    }

    // Runs a program on this display; its output, or "FAILED" and the output
    // when it did not end well.
    QString runProgram(const QString &program, const QStringList &arguments, const QString &marker = QString(),
                       const QString &value = QStringLiteral("1"), int milliseconds = 60000) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("DISPLAY", m_display);
        environment.insert("QT_QPA_PLATFORM", "xcb");
        if (!marker.isEmpty())
            environment.insert(marker, value);
        environment.insert("TARNIX_X_CHILD", "1");
        environment.remove("QT_FONT_DPI");
        environment.remove("XAUTHORITY");
        environment.insert("QT_AUTO_SCREEN_SCALE_FACTOR", "0");
        // The keymap library strndup()s counted strings, which the strict
        // check of the sanitizers takes for overreads.
        const QString asan = environment.value("ASAN_OPTIONS");
        environment.insert("ASAN_OPTIONS", asan.isEmpty() ? QStringLiteral("strict_string_checks=0")
                                                          : asan + QStringLiteral(":strict_string_checks=0"));
        TiedProcess child;
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, arguments);
        if (!child.waitForFinished(milliseconds))
            return QString();
        const QString output = QString::fromLocal8Bit(child.readAll());
        return child.exitCode() == 0 ? output : QStringLiteral("FAILED\n") + output;
    }

private:
    TiedProcess m_process;
    QString m_display;
};

} // namespace WidgetTestSupport
