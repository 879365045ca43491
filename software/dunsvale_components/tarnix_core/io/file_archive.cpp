#include "tarnix_core/io/file_archive.h"

#include "os/crash_handler.h"
#include "tarnix_core/io/archive_device_context.h"
#include "tarnix_core/util/debug.h"
#include "tarnix_core/util/progress_handler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSet>

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace Tarnix {

namespace {

// A bounded hand-over of work between two threads; close() ends it from
// either side, and a closed pipe refuses new work.
template <class T>
class HandOff
{
public:
    explicit HandOff(size_t limit) : m_limit(limit) {}

    bool push(T item)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || m_items.size() < m_limit; });
        if (m_closed)
            return false;
        m_items.push_back(std::move(item));
        m_changed.notify_all();
        return true;
    }

    // False once the pipe is closed and empty.
    bool pop(T &item)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_closed || !m_items.empty(); });
        if (m_items.empty())
            return false;
        item = std::move(m_items.front());
        m_items.pop_front();
        m_changed.notify_all();
        return true;
    }

    // Ends the pipe after what it holds; with discard, what it holds is dropped.
    void close(bool discard = false)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_closed = true;
        if (discard)
            m_items.clear();
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<T> m_items;
    size_t m_limit;
    bool m_closed = false;
};


constexpr int CopyBufferSize = 8192;
constexpr int UnpackBufferSize = 65536;

int failWith(struct archive *handle, int number, const char *text)
{
    archive_set_error(handle, number, "%s", text);
    return ARCHIVE_FATAL;
}

int lastErrno()
{
    return errno != 0 ? errno : EIO;
}

bool enableReader(struct archive *reader, int format)
{
    switch (format) {
    case FileArchive::TarGz:
        return archive_read_support_filter_gzip(reader) == ARCHIVE_OK &&
               archive_read_support_format_tar(reader) == ARCHIVE_OK;
    case FileArchive::Zip:
        return archive_read_support_format_zip(reader) == ARCHIVE_OK;
    case FileArchive::SevenZip:
        return archive_read_support_format_7zip(reader) == ARCHIVE_OK;
    default:
        return false;
    }
}

bool enableWriter(struct archive *writer, int format)
{
    switch (format) {
    case FileArchive::TarGz:
        return archive_write_add_filter_gzip(writer) == ARCHIVE_OK &&
               archive_write_set_format_gnutar(writer) == ARCHIVE_OK;
    case FileArchive::Tar:
        return archive_write_set_format_gnutar(writer) == ARCHIVE_OK;
    case FileArchive::Zip:
        return archive_write_set_format_zip(writer) == ARCHIVE_OK;
    case FileArchive::SevenZip:
        return archive_write_set_format_7zip(writer) == ARCHIVE_OK;
    default:
        return false;
    }
}

bool formatSupportsCompressionMode(int, int compression)
{
    return compression == 0;
}

struct archive *openReader(ArchiveDeviceContext &context, int format)
{
    context.totalBytes = 0;
    context.storedBytes = 0;
    struct archive *reader = archive_read_new();
    if (!reader)
        return nullptr;
    if (!enableReader(reader, format) || archive_read_set_seek_callback(reader, archiveDeviceSeek) != ARCHIVE_OK ||
        archive_read_open(reader, &context, archiveDeviceOpen, archiveDeviceRead, archiveDeviceClose) != ARCHIVE_OK) {
        archive_read_free(reader);
        return nullptr;
    }
    return reader;
}

QString entryName(const QString &path, const QString &prefix, const QString &name)
{
    QString result;
    if (!prefix.isEmpty())
        result = prefix + QLatin1Char('/');
    return result + (name.isEmpty() ? QFileInfo(path).fileName() : name);
}

void setEntryName(struct archive_entry *entry, const QString &name)
{
    archive_entry_copy_pathname(entry, name.toUtf8().constData());
}

struct EntryDeleter
{
    void operator()(struct archive_entry *entry) const { archive_entry_free(entry); }
};
using Entry = std::unique_ptr<struct archive_entry, EntryDeleter>;

Entry makeEntry(const QString &name, mode_t type, int64_t size, int permissions)
{
    Entry entry(archive_entry_new());
    setEntryName(entry.get(), name);
    archive_entry_set_filetype(entry.get(), type);
    archive_entry_set_size(entry.get(), size);
    archive_entry_set_perm(entry.get(), permissions);
    return entry;
}

int64_t roundedUp(int64_t bytes, int64_t blockSize)
{
    return (bytes + blockSize - 1) / blockSize * blockSize;
}

void countWritten(ArchiveDeviceContext &context, int64_t bytes)
{
    context.totalBytes += bytes;
    context.storedBytes += roundedUp(bytes, context.blockSize);
}

// An entry name is only ever a relative path that stays below the
// destination: absolute names and ".." components are refused outright.
bool isConfinedName(const QString &name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String(".."))
            return false;
    }
    return true;
}

// The folders one unpack has checked or made, so that each is looked at once
// however many entries it holds. Nothing on the way from the destination to
// a target may be a link, so that no entry is written through one to
// somewhere else.
class FolderWalk
{
public:
    explicit FolderWalk(const QString &root) : m_root(root) {}

    // Makes the folders of the relative path that do not exist yet, refusing
    // a link or a file on the way.
    bool makeFolders(const QString &relative)
    {
        if (relative.isEmpty())
            return ensureRoot();
        if (m_folders.contains(relative))
            return true;
        const int slash = relative.lastIndexOf(QLatin1Char('/'));
        if (!makeFolders(slash < 0 ? QString() : relative.left(slash)))
            return false;
        const QString path = m_root + QLatin1Char('/') + relative;
        const QFileInfo info(path);
        if (info.isSymLink())
            return false;
        if (!info.exists()) {
            if (!QDir().mkdir(path) && !QFileInfo(path).isDir())
                return false;
        } else if (!info.isDir()) {
            return false;
        }
        m_folders.insert(relative);
        return true;
    }

private:
    bool ensureRoot()
    {
        if (m_rootReady)
            return true;
        m_rootReady = QDir().mkpath(m_root);
        return m_rootReady;
    }

    QString m_root;
    bool m_rootReady = false;
    QSet<QString> m_folders;
};

// The relative name without "." components or repeated slashes.
QString cleanRelative(const QString &name)
{
    QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts.join(QLatin1Char('/'));
}

// The creation mask of this process, or -1 when it cannot be read; read once
// per unpack, since changing it to read it would race other threads.
int creationMask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("Umask:")) {
            bool ok = false;
            const int mask = line.mid(6).trimmed().toInt(&ok, 8);
            return ok ? mask : -1;
        }
    return -1;
}

QFile::Permissions permissionsOf(int mode)
{
    QFile::Permissions permissions;
    const std::pair<int, QFile::Permission> bits[] = {
        {0400, QFile::ReadUser}, {0200, QFile::WriteUser}, {0100, QFile::ExeUser},
        {040, QFile::ReadGroup}, {020, QFile::WriteGroup}, {010, QFile::ExeGroup},
        {04, QFile::ReadOther},  {02, QFile::WriteOther},  {01, QFile::ExeOther},
    };
    for (const auto &bit : bits) {
        if (mode & bit.first)
            permissions |= bit.second;
    }
    return permissions;
}

// Makes the files of one unpack on a few threads of their own while the
// caller reads and inflates the next entries, as tar's file writing and its
// gzip process overlap. Folders are checked and made on the caller's thread
// before any file in them is handed over, and all entries of one path go to
// the same thread in entry order, so every check sees what the entries
// before it made.
class EntryWriter
{
public:
    EntryWriter(const QString &root, int mask) : m_folders(root)
    {
        for (auto &lane : m_lanes)
            lane = std::make_unique<Lane>(mask, m_failed);
    }

    bool folder(const QString &relative) { return !m_failed && m_folders.makeFolders(relative); }

    bool beginFile(const QString &folder, const QString &target, int mode)
    {
        m_lane = m_lanes[qHash(target) % LaneCount].get();
        m_file = Step{Step::Open, target, {}, mode, false};
        return !m_failed && m_folders.makeFolders(folder);
    }

    bool data(const char *bytes, size_t length)
    {
        m_file.bytes.append(bytes, static_cast<int>(length));
        if (m_file.bytes.size() < ChunkSize)
            return true;
        const bool handed = m_lane->steps.push(std::move(m_file));
        m_file = Step{Step::More, {}, {}, 0, false};
        return handed && !m_failed;
    }

    bool endFile()
    {
        m_file.last = true;
        return m_lane->steps.push(std::move(m_file)) && !m_failed;
    }

    // Waits for every file handed over; true when all of them were made.
    bool finish()
    {
        for (auto &lane : m_lanes)
            lane->finish();
        return !m_failed;
    }

private:
    // With at most 128 steps waiting per writer, a few MiB in flight.
    static constexpr int ChunkSize = 64 * 1024;
    static constexpr int LaneCount = 3;

    struct Step
    {
        enum Kind { Open, More } kind = Open;
        QString target;
        QByteArray bytes;
        int mode = 0;
        bool last = true;
    };

    class Lane
    {
    public:
        Lane(int mask, std::atomic<bool> &failed) : m_mask(mask), m_failed(failed)
        {
            m_thread = std::thread([this] {
                Os::CrashHandler::prepareThread();
                run();
            });
        }

        ~Lane()
        {
            steps.close(true);
            finish();
        }

        void finish()
        {
            steps.close();
            if (m_thread.joinable())
                m_thread.join();
        }

        HandOff<Step> steps{128};

    private:
        void run()
        {
            Step step;
            while (steps.pop(step)) {
                if (m_failed || !apply(step)) {
                    m_failed = true;
                    steps.close(true);
                    return;
                }
            }
        }

        bool apply(const Step &step)
        {
            if (step.kind == Step::Open) {
                if (!open(step.target))
                    return false;
                m_mode = step.mode;
            }
            if (!step.bytes.isEmpty() && m_out.write(step.bytes) != step.bytes.size())
                return false;
            return !step.last || close();
        }

        // The file is made new where it can be: that open never follows a
        // link and leaves the mode the mask gives, so neither needs a further
        // call. A file already there is checked for a link, replaced and
        // given its mode.
        bool open(const QString &target)
        {
            m_out.setFileName(target);
            m_made = m_out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
            return m_made ||
                   (!QFileInfo(target).isSymLink() && m_out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }

        bool close()
        {
            if (!m_made || m_mask < 0 || m_mode != (0666 & ~m_mask))
                m_out.setPermissions(permissionsOf(m_mode));
            const bool flushed = m_out.flush();
            m_out.close();
            return flushed;
        }

        const int m_mask;
        std::atomic<bool> &m_failed;
        QFile m_out;
        bool m_made = false;
        int m_mode = 0;
        std::thread m_thread;
    };

    FolderWalk m_folders;
    std::atomic<bool> m_failed{false};
    std::unique_ptr<Lane> m_lanes[LaneCount];
    Lane *m_lane = nullptr;
    Step m_file;
};

} // namespace

// Compresses the tar stream on a thread of its own, as a gzip process beside
// tar would, so that reading files and deflating overlap. The stream has the
// header, window and trailer the archive library's gzip filter writes, at its
// level wherever the bytes compress. The device is only ever written on the
// caller's thread.
class DeflateThread
{
public:
    explicit DeflateThread(QIODevice *device) : m_device(device) {}

    ~DeflateThread()
    {
        m_input.close(true);
        if (m_thread.joinable())
            m_thread.join();
    }

    void start()
    {
        m_thread = std::thread([this] {
            Os::CrashHandler::prepareThread();
            run();
        });
    }

    // Takes tar bytes; false once the device or the compressor failed.
    bool write(const char *data, size_t length)
    {
        m_pending.append(data, static_cast<int>(length));
        if (m_pending.size() >= ChunkSize) {
            if (!m_input.push(std::move(m_pending)))
                m_failed = true;
            m_pending = QByteArray();
            m_pending.reserve(ChunkSize + 16384);
        }
        writeReady();
        return !m_failed;
    }

    // Compresses the rest and writes the trailer; true when every byte
    // reached the device.
    bool finish()
    {
        if (!m_failed && !m_pending.isEmpty() && !m_input.push(std::move(m_pending)))
            m_failed = true;
        m_input.close(m_failed);
        m_thread.join();
        writeReady();
        return !m_failed && m_compressed;
    }

    int error() const { return m_errno; }

private:
    static constexpr int ChunkSize = 256 * 1024;
    static constexpr int OutSize = 64 * 1024;

    void writeBlock(const QByteArray &block)
    {
        errno = 0;
        if (m_device->write(block) != block.size()) {
            m_errno = lastErrno();
            m_failed = true;
            m_input.close(true);
        }
    }

    // Writes what the compressor has handed back so far, without waiting.
    void writeReady()
    {
        for (;;) {
            QByteArray block;
            {
                std::lock_guard<std::mutex> lock(m_readyMutex);
                if (m_ready.empty())
                    return;
                block = std::move(m_ready.front());
                m_ready.pop_front();
            }
            if (!m_failed)
                writeBlock(block);
        }
    }

    void hand(QByteArray &out, int &used)
    {
        out.resize(used);
        {
            std::lock_guard<std::mutex> lock(m_readyMutex);
            m_ready.push_back(std::move(out));
        }
        out = QByteArray(OutSize, Qt::Uninitialized);
        used = 0;
    }

    // Whether a sample from the middle of the bytes shrinks by at least a
    // thirtieth at the fastest level.
    static bool compressible(const QByteArray &bytes)
    {
        constexpr int Sample = 16384;
        if (bytes.size() < 2 * Sample)
            return true;
        const auto *from = reinterpret_cast<const Bytef *>(bytes.constData()) + (bytes.size() - Sample) / 2;
        thread_local std::vector<Bytef> scratch(compressBound(Sample));
        uLongf length = static_cast<uLongf>(scratch.size());
        if (compress2(scratch.data(), &length, from, Sample, 1) != Z_OK)
            return true;
        return length < Sample - Sample / 30;
    }

    void run()
    {
        z_stream stream{};
        const bool ready =
            deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        QByteArray out(OutSize, Qt::Uninitialized);
        const auto now = static_cast<uint32_t>(std::time(nullptr));
        const unsigned char header[10] = {0x1f, 0x8b, 8, 0, static_cast<unsigned char>(now),
                                          static_cast<unsigned char>(now >> 8), static_cast<unsigned char>(now >> 16),
                                          static_cast<unsigned char>(now >> 24), 0, 3};
        std::memcpy(out.data(), header, sizeof header);
        int used = sizeof header;
        uLong crc = crc32(0L, Z_NULL, 0);
        uint32_t total = 0;
        bool ok = ready;
        auto pump = [&](int flush) {
            for (;;) {
                stream.next_out = reinterpret_cast<Bytef *>(out.data()) + used;
                stream.avail_out = static_cast<uInt>(OutSize - used);
                const int result = deflate(&stream, flush);
                used = OutSize - static_cast<int>(stream.avail_out);
                if (result == Z_STREAM_ERROR)
                    return false;
                if (used == OutSize) {
                    hand(out, used);
                    continue;
                }
                if (flush == Z_FINISH ? result == Z_STREAM_END : stream.avail_in == 0)
                    return true;
            }
        };
        // Switching the level flushes what deflate holds; a level that the
        // output has no room for yet is retried once that room is handed on.
        int level = Z_DEFAULT_COMPRESSION;
        auto setLevel = [&](int wanted) {
            for (int attempt = 0; attempt < 1024; ++attempt) {
                stream.next_out = reinterpret_cast<Bytef *>(out.data()) + used;
                stream.avail_out = static_cast<uInt>(OutSize - used);
                const int result = deflateParams(&stream, wanted, Z_DEFAULT_STRATEGY);
                used = OutSize - static_cast<int>(stream.avail_out);
                if (result == Z_OK) {
                    level = wanted;
                    return true;
                }
                if (result != Z_BUF_ERROR)
                    return false;
                hand(out, used);
            }
            return false;
        };
        QByteArray chunk;
        bool ended = false;
        while (ok && !ended) {
            ended = !m_input.pop(chunk);
            if (!ended) {
                crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk.constData()), static_cast<uInt>(chunk.size()));
                total += static_cast<uint32_t>(chunk.size());
                // Media files are compressed already: deflating them again
                // costs most of a package's time for nothing, so their
                // stretches are stored. The stream stays one deflate stream.
                const int wanted = compressible(chunk) ? Z_DEFAULT_COMPRESSION : 0;
                if (wanted != level && !setLevel(wanted)) {
                    ok = false;
                    break;
                }
                stream.next_in = reinterpret_cast<Bytef *>(chunk.data());
                stream.avail_in = static_cast<uInt>(chunk.size());
            }
            ok = pump(ended ? Z_FINISH : Z_NO_FLUSH);
        }
        if (ok) {
            if (used + 8 > OutSize)
                hand(out, used);
            const uint32_t trailer[2] = {static_cast<uint32_t>(crc), total};
            for (uint32_t value : trailer)
                for (int shift = 0; shift < 32; shift += 8)
                    out[used++] = static_cast<char>(value >> shift);
            hand(out, used);
        }
        if (ready)
            deflateEnd(&stream);
        m_compressed = ok;
        // A failed compressor takes no more input, so the caller never waits on it.
        m_input.close(true);
    }

    QIODevice *m_device;
    QByteArray m_pending;
    HandOff<QByteArray> m_input{4};
    // Compressed blocks wait here for the caller's thread; they are smaller
    // than the bounded input, so this needs no bound of its own.
    std::mutex m_readyMutex;
    std::deque<QByteArray> m_ready;
    std::thread m_thread;
    bool m_failed = false;
    bool m_compressed = false;
    int m_errno = 0;
};

int archiveDeviceOpen(struct archive *handle, void *client)
{
    auto *context = static_cast<ArchiveDeviceContext *>(client);
    if (!context->device || !context->device->isOpen())
        return failWith(handle, 9, "IO device isn't open");
    return ARCHIVE_OK;
}

la_ssize_t archiveDeviceRead(struct archive *handle, void *client, const void **block)
{
    auto *context = static_cast<ArchiveDeviceContext *>(client);
    errno = 0;
    const qint64 got = context->device->read(context->readBuffer, sizeof context->readBuffer);
    if (got < 0)
        return failWith(handle, lastErrno(), "IO device read error");
    *block = context->readBuffer;
    return static_cast<la_ssize_t>(got);
}

la_ssize_t archiveDeviceWrite(struct archive *handle, void *client, const void *data, size_t length)
{
    auto *context = static_cast<ArchiveDeviceContext *>(client);
    if (context->deflater) {
        if (!context->deflater->write(static_cast<const char *>(data), length))
            return failWith(handle, context->deflater->error() != 0 ? context->deflater->error() : EIO,
                            "IO device write error");
        return static_cast<la_ssize_t>(length);
    }
    errno = 0;
    const qint64 written = context->device->write(static_cast<const char *>(data), static_cast<qint64>(length));
    if (written < 0)
        return failWith(handle, lastErrno(), "IO device write error");
    return static_cast<la_ssize_t>(written);
}

la_int64_t archiveDeviceSeek(struct archive *handle, void *client, la_int64_t offset, int whence)
{
    auto *context = static_cast<ArchiveDeviceContext *>(client);
    QIODevice *device = context->device;
    int64_t base = 0;
    switch (whence) {
    case SEEK_SET:
        base = context->startPosition;
        break;
    case SEEK_CUR:
        base = device->pos();
        break;
    case SEEK_END:
        base = device->size();
        if (base <= 0)
            return failWith(handle, ARCHIVE_FATAL, "File device reported zero or negative size");
        break;
    default:
        return ARCHIVE_FATAL;
    }
    const int64_t target = base + offset;
    if (target < context->startPosition)
        return failWith(handle, ARCHIVE_FATAL, "Tried to seek off start of file");
    if (target > device->size())
        return failWith(handle, ARCHIVE_FATAL, "Tried to seek off end of file");
    errno = 0;
    if (!device->seek(target))
        return failWith(handle, lastErrno(), "File seek failed");
    // The library counts from the archive's own start.
    return target - context->startPosition;
}

int archiveDeviceClose(struct archive *, void *)
{
    return ARCHIVE_OK;
}

bool extractEntries(struct archive *handle, const QString &destination, ProgressHandler *progress)
{
    const QString root = QDir::cleanPath(QDir(destination).absolutePath());
    EntryWriter writer(root, creationMask());
    const bool read = [&] {
        char buffer[UnpackBufferSize];
        for (;;) {
            struct archive_entry *entry = nullptr;
            const int status = archive_read_next_header(handle, &entry);
            if (status == ARCHIVE_EOF)
                return true;
            if (status != ARCHIVE_OK)
                return false;
            if (progress)
                progress->advance(1);
            const mode_t type = archive_entry_filetype(entry);
            if (type != AE_IFDIR && type != AE_IFREG)
                continue;
            const char *rawName = archive_entry_pathname(entry);
            const QString name = QString::fromUtf8(rawName ? rawName : "");
            if (!isConfinedName(name))
                return false;
            const QString relative = cleanRelative(name);
            const QString target = QDir::cleanPath(root + QLatin1Char('/') + name);
            if (target != root && !target.startsWith(root + QLatin1Char('/')))
                return false;
            if (type == AE_IFDIR) {
                if (!writer.folder(relative))
                    return false;
                continue;
            }
            if (relative.isEmpty())
                return false;
            const int slash = relative.lastIndexOf(QLatin1Char('/'));
            if (!writer.beginFile(slash < 0 ? QString() : relative.left(slash), target,
                                  static_cast<int>(archive_entry_perm(entry)) & 0777))
                return false;
            for (;;) {
                const la_ssize_t got = archive_read_data(handle, buffer, sizeof buffer);
                if (got < 0)
                    return false;
                if (got == 0)
                    break;
                if (!writer.data(buffer, static_cast<size_t>(got)))
                    return false;
            }
            if (!writer.endFile())
                return false;
        }
    }();
    const bool written = writer.finish();
    return read && written;
}

// The tar reader's gzip filter checks neither the stream's CRC-32 nor its
// length, so damage inside stored bytes would unpack without a word: the
// whole stream is inflated once more here, where zlib checks both. A plain
// tar stream, which the reader also takes, has nothing to check.
bool gzipStreamIntact(QIODevice &device, int64_t start)
{
    const qint64 resume = device.pos();
    z_stream stream{};
    char magic[2] = {};
    if (!device.seek(start) || device.read(magic, 2) != 2 || magic[0] != '\x1f' || magic[1] != '\x8b') {
        device.seek(resume);
        return true;
    }
    if (!device.seek(start) || inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        device.seek(resume);
        return false;
    }
    QByteArray in(UnpackBufferSize, Qt::Uninitialized);
    QByteArray out(UnpackBufferSize, Qt::Uninitialized);
    int result = Z_OK;
    while (result == Z_OK) {
        const qint64 got = device.read(in.data(), in.size());
        if (got <= 0)
            break;
        stream.next_in = reinterpret_cast<Bytef *>(in.data());
        stream.avail_in = static_cast<uInt>(got);
        while (result == Z_OK && stream.avail_in > 0) {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = static_cast<uInt>(out.size());
            result = inflate(&stream, Z_NO_FLUSH);
        }
        if (result == Z_BUF_ERROR)
            result = Z_OK;
    }
    inflateEnd(&stream);
    device.seek(resume);
    return result == Z_STREAM_END;
}

// Unpacks, and for a gzip stream checks its trailer. The check reads a file
// through a handle of its own beside the unpack, so that it adds no time;
// other devices are checked after the unpack.
bool extractChecked(struct archive *handle, QIODevice &device, int64_t start, bool gzip, const QString &destination,
                    ProgressHandler *progress)
{
    auto *file = qobject_cast<QFile *>(&device);
    const QString name = gzip && file ? file->fileName() : QString();
    std::atomic<int> checked{-1};
    // Joined also when a progress report throws out of the unpack.
    struct Checker
    {
        std::thread thread;
        ~Checker()
        {
            if (thread.joinable())
                thread.join();
        }
    } checker;
    if (!name.isEmpty()) {
        checker.thread = std::thread([&] {
            Os::CrashHandler::prepareThread();
            QFile own(name);
            if (own.open(QIODevice::ReadOnly))
                checked = gzipStreamIntact(own, start) ? 1 : 0;
        });
    }
    const bool extracted = extractEntries(handle, destination, progress);
    if (checker.thread.joinable())
        checker.thread.join();
    if (!gzip)
        return extracted;
    if (checked < 0)
        checked = gzipStreamIntact(device, start) ? 1 : 0;
    return extracted && checked == 1;
}

} // namespace Tarnix

using Tarnix::ArchiveDeviceContext;

FileArchive::FileArchive() : m_context(std::make_unique<ArchiveDeviceContext>()) {}

FileArchive::~FileArchive()
{
    close();
}

void FileArchive::setProgressHandler(ProgressHandler *handler)
{
    m_context->progress = handler;
}

bool FileArchive::open(int mode, QIODevice *device, int format, int compression)
{
    if (m_handle)
        return false;
    if (mode == Read) {
        m_context->device = device;
        m_context->startPosition = device ? device->pos() : 0;
        m_mode = Read;
        m_format = format;
        m_handle = Tarnix::openReader(*m_context, format);
        return m_handle != nullptr;
    }
    if (mode != Write)
        return false;
    m_context->device = device;
    m_context->startPosition = device ? device->pos() : 0;
    TARNIX_ASSERT(Tarnix::formatSupportsCompressionMode(format, compression));
    m_context->totalBytes = 0;
    m_context->storedBytes = 0;
    m_mode = Write;
    struct archive *writer = archive_write_new();
    if (!writer)
        return false;
    // A gzip stream is the tar stream deflated beside the writer.
    const bool deflated = format == TarGz;
    if (!Tarnix::enableWriter(writer, deflated ? Tar : format) ||
        archive_write_set_bytes_in_last_block(writer, 1) != ARCHIVE_OK) {
        archive_write_free(writer);
        return false;
    }
    if (deflated) {
        m_deflater = std::make_unique<Tarnix::DeflateThread>(device);
        m_deflater->start();
        m_context->deflater = m_deflater.get();
    }
    if (archive_write_open(writer, m_context.get(), Tarnix::archiveDeviceOpen, Tarnix::archiveDeviceWrite,
                           Tarnix::archiveDeviceClose) != ARCHIVE_OK) {
        archive_write_close(writer);
        archive_write_free(writer);
        m_context->deflater = nullptr;
        m_deflater.reset();
        return false;
    }
    m_handle = writer;
    return true;
}

bool FileArchive::close()
{
    if (!m_handle)
        return true;
    struct archive *handle = m_handle;
    m_handle = nullptr;
    if (m_mode == Read)
        return archive_read_free(handle) == ARCHIVE_OK;
    const bool closed = archive_write_close(handle) == ARCHIVE_OK;
    const bool freed = archive_write_free(handle) == ARCHIVE_OK;
    bool finished = true;
    if (m_deflater) {
        finished = closed && m_deflater->finish();
        m_context->deflater = nullptr;
        m_deflater.reset();
    }
    return closed && freed && finished;
}

bool FileArchive::add(const QString &path, const QString &name)
{
    if (!m_handle || m_mode != Write)
        return false;
    const QFileInfo info(path);
    if (info.isFile())
        return addFile(path, QString(), name, info.size());
    if (info.isDir())
        return addFolder(path, QString(), name);
    return false;
}

bool FileArchive::addFolder(const QString &path, const QString &prefix, const QString &name)
{
    const QString entryName = Tarnix::entryName(path, prefix, name);
    Tarnix::Entry entry = Tarnix::makeEntry(entryName, AE_IFDIR, 0, 0755);
    if (archive_write_header(m_handle, entry.get()) != ARCHIVE_OK)
        return false;
    const QFileInfoList children =
        QDir(path).entryInfoList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                 QDir::Unsorted);
    for (const QFileInfo &child : children) {
        // Links inside are left out: a link to a parent would never end.
        if (child.isSymLink())
            continue;
        bool added = true;
        if (child.isFile())
            added = addFile(child.filePath(), entryName, QString(), child.size());
        else if (child.isDir())
            added = addFolder(child.filePath(), entryName, QString());
        if (!added)
            return false;
    }
    return true;
}

bool FileArchive::addFile(const QString &path, const QString &prefix, const QString &name, int64_t declared)
{
    QFile file(path);
    ProgressHandler *progress = m_context->progress;
    struct StageGuard
    {
        ProgressHandler *progress;
        ~StageGuard()
        {
            if (progress)
                progress->endStage();
        }
    } stage{progress};
    if (progress)
        progress->beginIndeterminateStage();
    // Opened before its header goes out, so that a file gone since the
    // listing leaves no entry. Unbuffered: a small file is then one read.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    Tarnix::Entry entry = Tarnix::makeEntry(Tarnix::entryName(path, prefix, name), AE_IFREG, declared, 0644);
    if (archive_write_header(m_handle, entry.get()) != ARCHIVE_OK)
        return false;
    char buffer[Tarnix::CopyBufferSize];
    int64_t copied = 0;
    while (copied < declared) {
        const qint64 got = file.read(buffer, std::min<int64_t>(sizeof buffer, declared - copied));
        if (got <= 0)
            break;
        const la_ssize_t written = archive_write_data(m_handle, buffer, static_cast<size_t>(got));
        if (written < 0)
            return false;
        copied += written;
        if (progress)
            progress->advance(1);
    }
    Tarnix::countWritten(*m_context, copied);
    // The header promised the full size; a shorter copy would be padded with
    // zeros and pass for the file.
    return copied == declared;
}

bool FileArchive::addData(const QByteArray &bytes, const QString &name)
{
    if (!m_handle)
        return false;
    Tarnix::Entry entry = Tarnix::makeEntry(name, AE_IFREG, bytes.size(), 0644);
    const time_t now = static_cast<time_t>(QDateTime::currentSecsSinceEpoch());
    archive_entry_set_mtime(entry.get(), now, 0);
    archive_entry_set_ctime(entry.get(), now, 0);
    if (archive_write_header(m_handle, entry.get()) != ARCHIVE_OK)
        return false;
    const la_ssize_t written = archive_write_data(m_handle, bytes.constData(), static_cast<size_t>(bytes.size()));
    if (written != bytes.size())
        return false;
    Tarnix::countWritten(*m_context, written);
    return true;
}

bool FileArchive::addEmptyFile(const QString &name)
{
    if (!m_handle)
        return false;
    Tarnix::Entry entry = Tarnix::makeEntry(name, AE_IFREG, 0, 0644);
    return archive_write_header(m_handle, entry.get()) == ARCHIVE_OK;
}

bool FileArchive::extractAll(const QString &destination)
{
    if (!m_handle || m_mode != Read)
        return false;
    ProgressHandler *progress = m_context->progress;
    if (progress)
        progress->beginIndeterminateStage();
    const bool done = Tarnix::extractChecked(m_handle, *m_context->device, m_context->startPosition, m_format == TarGz,
                                             destination, progress);
    if (progress)
        progress->endStage();
    return done;
}

bool FileArchive::extract(const QString &destination, const QString &archiveFile, int format)
{
    QFile file(archiveFile);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    ArchiveDeviceContext context;
    context.device = &file;
    struct archive *reader = Tarnix::openReader(context, format);
    if (!reader)
        return false;
    const bool done = Tarnix::extractChecked(reader, file, 0, format == TarGz, destination, nullptr);
    archive_read_free(reader);
    return done;
}

int64_t FileArchive::storedSize() const
{
    return m_context->storedBytes;
}
