#pragma once

// A second process that holds a working folder's lock, as another instance
// of the program would. The test executable itself plays that role when it
// is started with TIRNEL_LOCK_HOLDER set.

#include "qt_test_app.h"

#include <QCoreApplication>
#include <QLockFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>

namespace TestSupport {

// In the helper role this executable holds a working folder's lock until its
// input closes, as a second instance of the program would.
inline const bool g_lockHolderRole = [] {
    const QByteArray lockPath = qgetenv("TIRNEL_LOCK_HOLDER");
    if (lockPath.isEmpty())
        return false;
    static int argc = 1;
    static char name[] = "lock_holder";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QLockFile lock(QString::fromLocal8Bit(lockPath));
    if (!lock.tryLock(5000))
        std::_Exit(3);
    std::fputs("locked\n", stdout);
    std::fflush(stdout);
    char buffer[64];
    while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
    }
    lock.unlock();
    std::_Exit(0);
}();

class LockHolder
{
public:
    explicit LockHolder(const QString &lockPath)
    {
        (void)g_lockHolderRole;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TIRNEL_LOCK_HOLDER", lockPath);
        m_process.setProcessEnvironment(environment);
        TestSupport::application();
        m_process.start(QCoreApplication::applicationFilePath(), QStringList());
        m_locked = m_process.waitForReadyRead(10000) && m_process.readLine() == "locked\n";
    }
    ~LockHolder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool locked() const { return m_locked; }
    void crash()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

private:
    QProcess m_process;
    bool m_locked = false;
};

} // namespace TestSupport
