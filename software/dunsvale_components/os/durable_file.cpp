/*
 * Writes a file under a temporary name beside its target and renames it over the target once the
 * data is synced. DurableFile buffers its writes, and commit() flushes, syncs, closes, renames and
 * syncs the folder, in that order. If a DurableBatch::Scope was active at open(), commit() hands
 * descriptors and names to the batch through adopt(); the owner then calls sync(), renames the
 * entries() and calls release(). A lock on a second descriptor marks a temporary file as in use,
 * and removeAbandonedTempFiles() deletes only those it can lock itself.
 */
#include "os/durable_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Os {

namespace {

// Above this many files one filesystem sync is far cheaper than a data sync
// per file, each of which waits for the device's cache flush.
constexpr size_t PerFileSyncLimit = 8;
constexpr int BufferSize = 64 * 1024;

const DurableFileCalls SystemCalls = {
    ::write, ::fdatasync, ::syncfs, ::fsync, ::close, ::rename,
};

// Only the pointer is stored, so a replacement table must outlive its use.
std::atomic<const DurableFileCalls *> g_calls{&SystemCalls};
// Kept per thread, so a scope on one thread does not catch files opened on another.
thread_local DurableBatch *t_batch = nullptr;

const DurableFileCalls &calls()
{
    return *g_calls.load(std::memory_order_acquire);
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString randomTag()
{
    // Base 36 yields digits and letters only; removeAbandonedTempFiles() relies on a tag without
    // dots.
    return QString::number(QRandomGenerator::global()->generate64(), 36);
}

int openFolder(const QString &folder)
{
    return ::open(native(folder.isEmpty() ? QStringLiteral(".") : folder).constData(),
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// What a chain of links ends at; a dangling link names the file to make.
QString finalPath(const QString &path)
{
    QFileInfo info(path);
    // The bound ends a loop of links that name each other.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth)
        info.setFile(info.symLinkTarget());
    return info.filePath();
}

} // namespace

const DurableFileCalls &systemFileCalls()
{
    return SystemCalls;
}

void setDurableFileCalls(const DurableFileCalls *replacement)
{
    g_calls.store(replacement ? replacement : &SystemCalls, std::memory_order_release);
}

QString durableTempPath(const QString &target, const QString &tag)
{
    // Target "/data/show.txt" with tag "k3f" gives "/data/.show.txt.k3f.tmp". Staying in the same
    // folder keeps the later rename within one filesystem, where it is atomic.
    const QFileInfo info(target);
    return info.path() + QStringLiteral("/.") + info.fileName() + QLatin1Char('.') + tag + QStringLiteral(".tmp");
}

bool isDurableTempName(const QString &fileName)
{
    return fileName.startsWith(QLatin1Char('.')) && fileName.endsWith(QStringLiteral(".tmp"));
}

void removeAbandonedTempFiles(const QString &target)
{
    // Links are followed as open() does outside a batch, since the temporary file lies beside the
    // final one.
    const QFileInfo info(finalPath(target));
    const QString prefix = QLatin1Char('.') + info.fileName() + QLatin1Char('.');
    const QString suffix = QStringLiteral(".tmp");
    const QDir folder(info.path());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // The length test demands a tag. For show.kmproj the name ".show.kmproj.tmp" matches
        // prefix and suffix by sharing a dot, but its 16 characters do not exceed 13 + 4, so it is
        // left alone.
        if (name.size() <= prefix.size() + suffix.size() || !name.startsWith(prefix) || !name.endsWith(suffix))
            continue;
        // Only the tag may stand between: ".show.kmproj.bak.<tag>.tmp" is another file's.
        const QString tag = name.mid(prefix.size(), name.size() - prefix.size() - suffix.size());
        if (tag.contains(QLatin1Char('.')))
            continue;
        const QByteArray path = native(folder.filePath(name));
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A live writer's lock makes this fail at once, even within the same process, because
        // flock locks belong to the open file description.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.constData());
        ::close(fd);
    }
}

bool syncFolder(const QString &folder)
{
    const int fd = openFolder(folder);
    if (fd < 0)
        return false;
    const int result = calls().fsync(fd);
    // Saved because close may overwrite the errno that the caller reads.
    const int code = errno;
    ::close(fd);
    errno = code;
    return result == 0;
}

bool renameFile(const QString &from, const QString &to)
{
    return calls().rename(native(from).constData(), native(to).constData()) == 0;
}

DurableFile::DurableFile(const QString &path) : m_target(path) {}

DurableFile::~DurableFile()
{
    abandon();
}

bool DurableFile::open(OpenMode mode)
{
    // ReadWrite contains ReadOnly, so it is refused too.
    if (isOpen() || m_target.isEmpty() || (mode & ReadOnly) || !(mode & WriteOnly)) {
        errno = EINVAL;
        m_error = QFileDevice::OpenError;
        return false;
    }
    m_batch = t_batch;
    m_final = m_batch ? m_target : finalPath(m_target);
    // A rename asks only for rights on the folder, so without this test a read-only target would
    // be replaced.
    if (!m_batch && ::access(native(m_final).constData(), F_OK) == 0 &&
        ::access(native(m_final).constData(), W_OK) != 0) {
        m_errno = errno;
        m_error = QFileDevice::OpenError;
        setErrorString(QString::fromLocal8Bit(strerror(m_errno)));
        m_batch = nullptr;
        errno = m_errno;
        return false;
    }
    m_temp = durableTempPath(m_final, m_batch ? m_batch->tag() : randomTag());
    // O_EXCL refuses a name that exists already, so two files of one batch cannot share a target.
    m_fd = ::open(native(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_errno = errno;
        m_error = QFileDevice::OpenError;
        m_temp.clear();
        m_batch = nullptr;
        return false;
    }
    // Held until the file is renamed or removed: a file nobody holds is left
    // over. A descriptor of its own keeps the lock past the data's close.
    m_lockFd = ::open(native(m_temp).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (m_lockFd >= 0)
        ::flock(m_lockFd, LOCK_EX | LOCK_NB);
    // A replaced file keeps its permissions, as an edited one would.
    struct stat existing {};
    if (::stat(native(m_final).constData(), &existing) == 0)
        ::fchmod(m_fd, existing.st_mode & 07777);
    m_error = QFileDevice::NoError;
    m_errno = 0;
    m_cancelled = false;
    m_buffer.clear();
    m_buffer.reserve(BufferSize);
    // The base class's own buffering is off, as m_buffer does that work.
    QIODevice::open(WriteOnly | Unbuffered);
    return true;
}

bool DurableFile::writeOut(const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t written = calls().write(m_fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        // A write that takes nothing sets no errno, so it is reported as a full disk.
        if (written <= 0) {
            fail(QFileDevice::WriteError, written < 0 ? errno : ENOSPC);
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool DurableFile::flushBuffer()
{
    if (m_buffer.isEmpty())
        return true;
    const bool ok = writeOut(m_buffer.constData(), static_cast<size_t>(m_buffer.size()));
    m_buffer.clear();
    return ok;
}

qint64 DurableFile::writeData(const char *data, qint64 size)
{
    if (m_fd < 0 || m_error != QFileDevice::NoError)
        return -1;
    // With 60000 bytes waiting, 10000 more pass 65536: the old bytes go out first and the new ones
    // are buffered. A piece of 65536 or more is written directly, after the flush, which keeps the
    // byte order.
    if (m_buffer.size() + size > BufferSize) {
        if (!flushBuffer())
            return -1;
        if (size >= BufferSize)
            return writeOut(data, static_cast<size_t>(size)) ? size : -1;
    }
    m_buffer.append(data, static_cast<int>(size));
    return size;
}

void DurableFile::fail(QFileDevice::FileError error, int code)
{
    // The first error stays, since later ones are often only its consequences.
    if (m_error == QFileDevice::NoError) {
        m_error = error;
        m_errno = code;
        setErrorString(QString::fromLocal8Bit(strerror(code)));
    }
}

void DurableFile::cancelWriting()
{
    // Only sets a mark; the temporary file stays until commit() or the destructor abandons it.
    m_cancelled = true;
}

void DurableFile::discard()
{
    abandon();
}

void DurableFile::releaseLock()
{
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

// May run repeatedly: each resource is reset once given up, so after a finished commit() the
// destructor finds nothing to remove. The name goes before the lock.
void DurableFile::abandon()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(native(m_temp).constData());
        m_temp.clear();
    }
    releaseLock();
    m_batch = nullptr;
    m_buffer.clear();
    if (isOpen())
        QIODevice::close();
}

bool DurableFile::commit()
{
    if (m_fd < 0)
        return false;
    if (m_cancelled) {
        abandon();
        return false;
    }
    if (!flushBuffer()) {
        abandon();
        return false;
    }
    if (m_batch) {
        // The batch owns both descriptors and the staged file from here on. Clearing the members
        // keeps the destructor from closing or unlinking them, and true means written, not yet
        // synced.
        m_batch->adopt(m_fd, m_lockFd, m_temp, m_final);
        m_fd = -1;
        m_lockFd = -1;
        m_temp.clear();
        m_batch = nullptr;
        QIODevice::close();
        return true;
    }
    // Must come before the rename, or a power cut could leave the target's name on a file whose
    // data never arrived.
    if (calls().fdatasync(m_fd) != 0) {
        fail(QFileDevice::WriteError, errno);
        abandon();
        return false;
    }
    const int fd = m_fd;
    // Forgotten before the close, so that abandon() cannot close the same number again after
    // another thread got it.
    m_fd = -1;
    // The descriptor is gone whatever close answers; its error still counts.
    if (calls().close(fd) != 0) {
        fail(QFileDevice::WriteError, errno);
        abandon();
        return false;
    }
    if (!renameFile(m_temp, m_final)) {
        fail(QFileDevice::RenameError, errno);
        abandon();
        return false;
    }
    m_temp.clear();
    releaseLock();
    QIODevice::close();
    // The target is already replaced here; a failure means that the rename may not survive a power
    // cut.
    if (!syncFolder(QFileInfo(m_final).path())) {
        fail(QFileDevice::WriteError, errno);
        return false;
    }
    return true;
}

DurableBatch::DurableBatch(const QString &tag) : m_tag(tag) {}

DurableBatch::~DurableBatch()
{
    for (int fd : m_fds) {
        if (fd >= 0)
            ::close(fd);
    }
    // The staged files are unlinked while their locks are still held.
    if (!m_released) {
        for (const Entry &entry : m_entries)
            ::unlink(native(entry.staged).constData());
    }
    for (int fd : m_lockFds) {
        if (fd >= 0)
            ::close(fd);
    }
}

// The former batch is remembered so that scopes can nest; they must end in reverse order.
DurableBatch::Scope::Scope(DurableBatch &batch) : m_previous(t_batch)
{
    t_batch = &batch;
}

DurableBatch::Scope::~Scope()
{
    t_batch = m_previous;
}

void DurableBatch::adopt(int fd, int lockFd, const QString &staged, const QString &target)
{
    m_entries.push_back({staged, target});
    m_fds.push_back(fd);
    m_lockFds.push_back(lockFd);
}

bool DurableBatch::sync()
{
    bool ok = true;
    auto failWith = [&](int code) {
        if (ok)
            m_errno = code;
        ok = false;
    };
    // Eight files get a data sync each, nine get a single syncfs through the first descriptor,
    // which counts on the batch lying on one filesystem.
    if (m_fds.size() > PerFileSyncLimit) {
        if (calls().syncfs(m_fds.front()) != 0)
            failWith(errno);
    } else {
        for (int fd : m_fds) {
            if (ok && calls().fdatasync(fd) != 0)
                failWith(errno);
        }
    }
    // Runs after a failed sync too, so that no descriptor stays open.
    for (int &fd : m_fds) {
        if (fd < 0)
            continue;
        const int closing = fd;
        fd = -1;
        if (calls().close(closing) != 0)
            failWith(errno);
    }
    if (!ok)
        return false;
    // The set has each folder synced once, however many files it holds. This covers the staged
    // names; the owner's renames need a folder sync of their own.
    std::set<QString> folders;
    for (const Entry &entry : m_entries)
        folders.insert(QFileInfo(entry.staged).path());
    for (const QString &folder : folders) {
        if (!syncFolder(folder)) {
            failWith(errno);
            return false;
        }
    }
    return true;
}

} // namespace Os
