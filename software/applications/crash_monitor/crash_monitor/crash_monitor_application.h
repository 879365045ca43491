#pragma once

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QTextStream>

#include <cstdint>
#include <memory>

class CrashMonitor;

// The monitor program's event-driven life: launch, watch, and after a crash the hand-over to
// the reporter.
class CrashMonitorApplication : public QCoreApplication
{
public:
    static constexpr int REPORTER_START_TIMEOUT_MS = 30000;
    static constexpr int REPORTER_LINE_TIMEOUT_MS = 1000;

    CrashMonitorApplication(int& argc, char** argv);
    ~CrashMonitorApplication() override;

    bool event(QEvent* event) override;
    virtual bool init(int32_t processId);
    virtual void onCrashTriggered() = 0;
    virtual void shutdown();

protected:
    void launchReporter(const QString& program);
    void log(const QString& line);

    int32_t processId = 0;
    QString key;
    std::unique_ptr<CrashMonitor> monitor;
    QString dumpPath;
    QDateTime crashTime;
    QFile logFile;
    QTextStream logStream;

private:
    void launch();
};

class VastelCrashMonitorApplication : public CrashMonitorApplication
{
public:
    VastelCrashMonitorApplication(int& argc, char** argv);

    bool init(int32_t processId) override;
    void onCrashTriggered() override;

    // The reporter beside this program, else in the build tree's sibling folder.
    static QString reporterProgram(const QString& programFolder);
};
