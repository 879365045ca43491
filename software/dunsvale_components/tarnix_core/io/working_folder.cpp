#include "tarnix_core/io/working_folder.h"

#include "os/durable_file.h"
#include "os/file_system.h"
#include "tarnix_core/io/file_archive.h"
#include "tarnix_core/io/frame_caches.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <cerrno>
#include <cstring>
#include <map>

namespace {

QString folderTr(const char *text)
{
    return QCoreApplication::translate("WorkingFolder", text);
}

// Fills "%1 (%2)" with the C runtime's error number and message. Qt's file
// classes do not always leave errno behind; their own text stands in then.
QString systemError(const char *text, const QString &fallback)
{
    const int number = errno;
    const QString message = number != 0 ? QString::fromLocal8Bit(std::strerror(number)) : fallback;
    return folderTr(text).arg(number).arg(message);
}

QString lockPathOf(const QString &folder)
{
    return folder + QStringLiteral("/.lock");
}

// The path that names a file's working folder: one file reached through a
// link, "..", or a relative path must find the one folder and its lock, or
// a second instance would open it beside the first. A path whose folder does
// not exist stays as given.
QString folderKeyPath(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? path : folder + QLatin1Char('/') + info.fileName();
}

} // namespace

WorkingFolder::WorkingFolder(bool keepFolder, uint32_t maxFolders) : m_maxFolders(maxFolders), m_keepFolder(keepFolder)
{
}

WorkingFolder::~WorkingFolder()
{
    m_lock.reset();
    if (!m_renameTarget.isEmpty()) {
        QDir().rename(m_folderPath, m_renameTarget);
    } else if (!m_keepFolder && !m_folderPath.isEmpty()) {
        FileUtils::removeRecursively(m_folderPath);
        m_folderPath.clear();
    }
}

void WorkingFolder::setFilePath(const QString &path)
{
    if (path == m_filePath)
        return;
    m_filePath = path;
    const QString projects = projectsFolderWithSlash();
    if (!projects.isEmpty())
        m_renameTarget = projects + folderName(folderKeyPath(path), projectUuid());
}

QDateTime WorkingFolder::lastModified(const QString &) const
{
    return QDateTime();
}

int WorkingFolder::prepareExistingFolder(const QString &, QString &)
{
    return 0;
}

bool WorkingFolder::confirmBreakLock()
{
    return false;
}

bool WorkingFolder::writeFileHeader(QIODevice &)
{
    return true;
}

int WorkingFolder::readFileHeader(QIODevice &, QString &)
{
    return 0;
}

bool WorkingFolder::upgradeFileLayout(const QString &)
{
    return true;
}

bool WorkingFolder::writeContents(QIODevice &, int64_t &, ProgressHandler *)
{
    return false;
}

QString WorkingFolder::projectsFolderWithSlash() const
{
    QString projects = projectsFolder();
    if (!projects.isEmpty() && !projects.endsWith(QLatin1Char('/')))
        projects += QLatin1Char('/');
    return projects;
}

QString WorkingFolder::folderName(const QString &filePath, const QUuid &uuid)
{
    const QString braced = uuid.toString(QUuid::WithBraces);
    if (filePath.isEmpty())
        return braced;
    QString unified = filePath;
    unified.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QByteArray digest = QCryptographicHash::hash(unified.toUtf8(), QCryptographicHash::Md5).toHex();
    return braced + QLatin1Char('-') + QString::fromLatin1(digest);
}

bool WorkingFolder::createNew(const QUuid &uuid, const QString &path)
{
    m_lastError.clear();
    const QString projects = projectsFolderWithSlash();
    if (projects.isEmpty())
        return false;
    removeStaleFolders(projects);
    const QString folder = projects + folderName(folderKeyPath(path), uuid);
    if (!createFolder(folder))
        return false;
    m_filePath = path;
    m_folderPath = folder;
    return true;
}

int WorkingFolder::openFile(const QString &path, ProgressHandler *progress)
{
    m_lastError.clear();
    const QString projects = projectsFolderWithSlash();
    if (projects.isEmpty())
        return OpenFailed;
    if (!QFileInfo::exists(path)) {
        m_lastError = folderTr("File doesn't exist");
        return OpenFailed;
    }
    // A named pipe or a device would hold the open, and the program with
    // it, for as long as nothing writes to it.
    const QFileInfo info(path);
    if (!info.isFile() && !info.isDir()) {
        m_lastError = folderTr("This is not a project file: it is not an ordinary file.");
        return OpenFailed;
    }
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = systemError(QT_TRANSLATE_NOOP("WorkingFolder", "Error %1 (%2)"), file.errorString());
        return OpenFailed;
    }
    if (readFileHeader(file, m_lastError) < 0) {
        // A header reader says nothing of a file that ends inside the header.
        if (m_lastError.isEmpty())
            m_lastError = folderTr("The project file is damaged: it ends within its header");
        return OpenFailed;
    }

    const QString folder = projects + folderName(folderKeyPath(path), projectUuid());
    if (QFileInfo(folder).isDir()) {
        m_lock = std::make_unique<QLockFile>(lockPathOf(folder));
        m_lock->setStaleLockTime(0);
        if (!m_lock->tryLock(0)) {
            if (!confirmBreakLock())
                return OpenLockDeclined;
            // Succeeds only when no live process holds the lock.
            m_lock->removeStaleLockFile();
            if (!m_lock->tryLock(0)) {
                m_lastError = folderTr("The lock couldn't be broken.");
                return OpenFailed;
            }
        }
        const int prepared = prepareExistingFolder(folder, m_lastError);
        if (prepared != 0)
            return prepared;
    } else {
        removeStaleFolders(projects);
        if (!createFolder(folder))
            return OpenFailed;
    }

    FileArchive archive;
    archive.setProgressHandler(progress);
    bool unpacked = false;
    if (archive.open(FileArchive::Read, &file, FileArchive::TarGz, 0))
        unpacked = archive.extractAll(folder) && upgradeFileLayout(folder);
    archive.close();
    m_filePath = path;
    m_folderPath = folder;
    file.close();
    if (!unpacked) {
        if (m_lastError.isEmpty())
            m_lastError = folderTr("The project file is damaged: its contents could not be unpacked");
        m_lock.reset();
        return OpenFailed;
    }
    // A save killed half way left its temporary file beside the project;
    // a writer that still lives holds its own, which stays.
    Os::removeAbandonedTempFiles(path);
    return OpenOk;
}

bool WorkingFolder::saveToFile(const QString &path, ProgressHandler *progress)
{
    m_lastError.clear();
    Os::DurableFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        m_lastError = systemError(QT_TRANSLATE_NOOP("WorkingFolder", "Error %1 (%2)"), file.errorString());
        return false;
    }
    // A save killed half way left its temporary file beside the project.
    Os::removeAbandonedTempFiles(path);
    // "An error occurred when writing" alone does not tell a full disk from
    // a failing one: the system's reason goes with it.
    const auto fileError = [&] {
        QString text = FileUtils::errorString(file.error());
        if (file.systemError() != 0)
            text += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(file.systemError())));
        return text;
    };
    // The project classes report no reason of their own: the user is told
    // at least what failed, and the device's error where it had one.
    const auto packFailed = [&] {
        if (!m_lastError.isEmpty())
            return;
        m_lastError = folderTr("The project could not be written to the file.");
        if (file.error() != QFileDevice::NoError)
            m_lastError += QLatin1Char(' ') + fileError();
    };
    if (!writeFileHeader(file)) {
        packFailed();
        return false;
    }
    int64_t storedSize = 0;
    if (!writeContents(file, storedSize, progress)) {
        packFailed();
        return false;
    }
    if (!file.commit()) {
        if (file.error() == QFileDevice::RenameError)
            m_lastError = folderTr("Failed to save file. If it already exists, it might not be writable.");
        else
            m_lastError = fileError();
        return false;
    }
    return true;
}

bool WorkingFolder::createFolder(const QString &folder)
{
    bool created = false;
    if (!QFileInfo::exists(folder)) {
        errno = 0;
        if (!QDir().mkpath(folder)) {
            m_lastError = systemError(QT_TRANSLATE_NOOP("WorkingFolder", "Unable to create working folder - error %1 (%2)"), QString());
            return false;
        }
        created = true;
    }
    m_lock = std::make_unique<QLockFile>(lockPathOf(folder));
    if (!m_lock->lock()) {
        m_lastError = folderTr("Failed to lock the working folder - error %1").arg(static_cast<int>(m_lock->error()));
        m_lock.reset();
        if (created)
            FileUtils::removeRecursively(folder);
        return false;
    }
    return true;
}

void WorkingFolder::removeStaleFolders(const QString &projectsFolder)
{
    const QFileInfoList folders = QDir(projectsFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    std::multimap<QDateTime, QString> dated;
    QStringList undated;
    for (const QFileInfo &info : folders) {
        const QString folder = info.absoluteFilePath();
        const QString lockPath = lockPathOf(folder);
        if (QFileInfo::exists(lockPath)) {
            // Taking the lock also clears one left by a process that died.
            QLockFile probe(lockPath);
            probe.setStaleLockTime(0);
            if (!probe.tryLock(0))
                continue;
            probe.unlock();
        }
        const QDateTime modified = lastModified(folder);
        if (modified.isNull())
            undated << folder;
        else
            dated.emplace(modified, folder);
    }
    while (dated.size() >= m_maxFolders && !dated.empty()) {
        FileUtils::removeRecursively(dated.begin()->second);
        dated.erase(dated.begin());
    }
    // An undated folder may hold frame caches that took long to build and
    // nothing tells how old they are; such a folder stays.
    for (const QString &folder : undated)
        if (!FrameCaches::holdsCaches(folder))
            FileUtils::removeRecursively(folder);
}
