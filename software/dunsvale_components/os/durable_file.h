#pragma once

#include <QFileDevice>
#include <QIODevice>
#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

#include <sys/types.h>

namespace Os {

// The system calls that decide whether a file reached the disk. Tests put in
// calls that fail at a chosen moment.
struct DurableFileCalls
{
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fdatasync)(int fd);
    int (*syncfs)(int fd);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char *from, const char *to);
};

const DurableFileCalls &systemFileCalls();
// Null puts the system's calls back.
void setDurableFileCalls(const DurableFileCalls *calls);

class DurableBatch;

// A file that replaces its target whole or not at all. It is written to a
// temporary file beside the target; commit() flushes, syncs the data and
// closes, each checked, then renames and syncs the folder, so that "saved"
// survives a crash or a power cut. Any failure removes the temporary file
// and leaves the target as it was. QSaveFile cannot serve: its commit ignores
// a failed last flush and never syncs.
//
// Opened while a DurableBatch scope is active on the thread, the file joins
// the batch instead: commit() only finishes the writing, and the batch syncs
// its files together and leaves the renames to its owner.
class DurableFile : public QIODevice
{
public:
    explicit DurableFile(const QString &path = QString());
    ~DurableFile() override;

    void setFileName(const QString &path) { m_target = path; }
    QString fileName() const { return m_target; }
    // Write-only; errno tells why it failed. As an edit in place would, the
    // file replaces what a link names, and an existing file that may not be
    // written is refused (a file of a batch: neither).
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    bool commit();
    // The file will not replace its target; commit() reports failure.
    void cancelWriting();
    // Drops the file at once.
    void discard();
    // ReadError never; WriteError, OpenError or RenameError.
    QFileDevice::FileError error() const { return m_error; }
    int systemError() const { return m_errno; }
    QString stagedPath() const { return m_temp; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override;

private:
    bool writeOut(const char *data, size_t size);
    bool flushBuffer();
    void fail(QFileDevice::FileError error, int code);
    void abandon();
    void releaseLock();

    QString m_target;
    // The file replaced: the target, or what its links name.
    QString m_final;
    QString m_temp;
    int m_fd = -1;
    // Holds the temporary file's lock from its making until it is renamed
    // or removed, past the close of the written descriptor.
    int m_lockFd = -1;
    QByteArray m_buffer;
    QFileDevice::FileError m_error = QFileDevice::NoError;
    int m_errno = 0;
    bool m_cancelled = false;
    DurableBatch *m_batch = nullptr;
};

// Files written to be renamed into place together by their owner (a database
// folder). Every staged file carries the batch's tag in its name, so that the
// files of one save can be told from leftovers of another.
class DurableBatch
{
public:
    struct Entry
    {
        QString staged;
        QString target;
    };

    explicit DurableBatch(const QString &tag);
    // Removes the staged files unless release() handed them over.
    ~DurableBatch();
    DurableBatch(const DurableBatch &) = delete;
    DurableBatch &operator=(const DurableBatch &) = delete;

    // While alive, every DurableFile opened on this thread joins the batch.
    class Scope
    {
    public:
        explicit Scope(DurableBatch &batch);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        DurableBatch *m_previous;
    };

    const QString &tag() const { return m_tag; }
    const std::vector<Entry> &entries() const { return m_entries; }
    // Puts the data of every staged file on disk and closes them, each
    // checked, then syncs the folders that hold them.
    bool sync();
    void release() { m_released = true; }
    int systemError() const { return m_errno; }

private:
    friend class DurableFile;
    void adopt(int fd, int lockFd, const QString &staged, const QString &target);

    QString m_tag;
    std::vector<Entry> m_entries;
    std::vector<int> m_fds;
    // Closed with the batch, after its owner renamed the files.
    std::vector<int> m_lockFds;
    bool m_released = false;
    int m_errno = 0;
};

// The temporary name of a file written for target: hidden, beside it, with
// the tag and ".tmp" at the end.
QString durableTempPath(const QString &target, const QString &tag);
bool isDurableTempName(const QString &fileName);
// Removes the temporary files that writes of target left when their process
// died: a live writer holds a lock on its own, which keeps it.
void removeAbandonedTempFiles(const QString &target);
// Makes the folder's entries (a rename, a new or removed file) durable.
bool syncFolder(const QString &folder);
// A rename through the replaceable calls; errno tells why it failed.
bool renameFile(const QString &from, const QString &to);

} // namespace Os
