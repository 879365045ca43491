#include "os/named_mutex.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace Os {

NamedMutex::NamedMutex() = default;
NamedMutex::~NamedMutex() = default;

std::string NamedMutex::lockFilePath(const std::string& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString file = QString::fromStdString(name);
    for (QChar& c : file) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    }
    return (folder + QLatin1Char('/') + file + QStringLiteral(".lock")).toStdString();
}

bool NamedMutex::create(const std::string& name, bool initialOwner)
{
    m_lock = std::make_unique<QLockFile>(QString::fromStdString(lockFilePath(name)));
    // Age alone never makes a held lock stale; one left by a process that
    // died is still taken over.
    m_lock->setStaleLockTime(0);
    m_owned = initialOwner && m_lock->tryLock(0);
    return m_owned;
}

} // namespace Os
