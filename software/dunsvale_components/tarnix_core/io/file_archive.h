#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

class ProgressHandler;
class QIODevice;
struct archive;

namespace Tarnix {
struct ArchiveDeviceContext;
class DeflateThread;
}

// Packs folders, files and data into one archive stream on a device the
// caller owns and has positioned, and unpacks such a stream into a folder, so
// that the archive can follow a header the caller wrote or read first.
class FileArchive
{
public:
    enum Mode { Read = 0, Write = 1 };
    enum Format { TarGz = 0, Tar = 1, Zip = 2, SevenZip = 3 };

    FileArchive();
    ~FileArchive();
    FileArchive(const FileArchive &) = delete;
    FileArchive &operator=(const FileArchive &) = delete;

    void setProgressHandler(ProgressHandler *handler);
    bool open(int mode, QIODevice *device, int format, int compression = 0);
    // For a writer the result tells whether the stream was completed.
    bool close();

    bool add(const QString &path, const QString &name = QString());
    bool addData(const QByteArray &bytes, const QString &name);
    bool addEmptyFile(const QString &name);
    // Refuses entries that would land outside the destination.
    bool extractAll(const QString &destination);
    static bool extract(const QString &destination, const QString &archiveFile, int format);

    // Data bytes written, each entry rounded up to whole 4096-byte blocks.
    int64_t storedSize() const;

private:
    // declared is the size the folder listing already gave.
    bool addFile(const QString &path, const QString &prefix, const QString &name, int64_t declared);
    bool addFolder(const QString &path, const QString &prefix, const QString &name);

    std::unique_ptr<Tarnix::ArchiveDeviceContext> m_context;
    std::unique_ptr<Tarnix::DeflateThread> m_deflater;
    struct archive *m_handle = nullptr;
    int m_mode = Read;
    int m_format = TarGz;
};
