#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

class QTimer;

namespace Os {
class CrashHandoverServer;
class ProcessWatch;
} // namespace Os

// Serves the crash hand-over of one process and notices when that process ends. The server's
// callbacks only set a flag and post events to the application object.
class CrashMonitor : public QObject
{
    Q_OBJECT
public:
    static constexpr int EXIT_CHECK_INTERVAL_MS = 2000;

    explicit CrashMonitor(QObject* parent = nullptr);
    ~CrashMonitor() override;

    // False for a process id that is not positive, a key that cannot name the private folder, or
    // a server that cannot listen (another monitor already serves the process).
    bool start(int32_t processId, const QString& key);

    bool dumpRequested() const { return m_dumpRequested.load(); }
    // Nothing fills it; it is handed over empty.
    const QStringList& outputLog() const { return m_outputLog; }

    // Removes the dump file the watched process prepared for a crash it never had: a process
    // ended by a signal it does not report (a kill, the end of the session) leaves it empty.
    void removeUnusedFallbackDump();

public slots:
    void doExitCheck();

private:
    int32_t m_processId = 0;
    QString m_folder;
    // The last time the process was seen running: a file made after it may be another process's.
    QDateTime m_lastSeenRunning;
    QTimer* m_exitCheckTimer = nullptr;
    QStringList m_outputLog;
    std::atomic<bool> m_dumpRequested{false};
    std::unique_ptr<Os::ProcessWatch> m_watch;
    std::unique_ptr<Os::CrashHandoverServer> m_server;
};
