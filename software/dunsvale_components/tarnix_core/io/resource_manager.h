#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUuid>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/sequenced_index.hpp>
#include <boost/multi_index_container.hpp>

#include <array>
#include <cstdint>
#include <utility>

class FileArchive;
class ProgressHandler;

// One outside file a project refers to by uuid.
struct ResourceRecord
{
    QUuid uuid;
    QByteArray contentHash;
    // Emptied once the file has been copied into the working folder.
    QString sourcePath;
    QString storedPath;
    std::array<int32_t, 32> usageCounts{};
    uint32_t kindMask = 0;
    // The copy lies in the working folder and moves with it.
    bool stored = false;
};

// The table of a project's resource files: which are copied into the working
// folder, which are packed into the project file and under which names. It
// is rebuilt from the working folder on every load.
class ResourceManager
{
public:
    enum RegisterResult { FileMissing = 0, Conflict = 1, Known = 2, Added = 3 };

    virtual ~ResourceManager();

    // The hexadecimal MD5 of the first MiB, then the size in decimal; empty
    // for a file that is missing or cannot be read.
    static QByteArray fileHash(const QString &path);
    QUuid addFile(const QString &path);
    std::pair<QUuid, RegisterResult> registerResource(const QUuid &uuid, const QString &path, uint32_t kinds);
    // Every file of the folder named by a UUID before its first full stop.
    void scanFolder(const QString &folder);
    QUuid findByFile(const QString &path) const;
    QString filePath(const QUuid &uuid) const;
    static QString storedFileName(const ResourceRecord &record);
    void setUsage(const QUuid &uuid, uint32_t kindBit, bool add);
    bool isUsed(const QUuid &uuid, uint32_t kinds) const;
    void copyIntoFolder(const QString &folder, uint32_t kinds);
    void relocate(const QString &oldFolder, const QString &newFolder);
    // False when a resource that exists could not be packed whole.
    bool packResources(FileArchive &archive, const QString &folderName, uint32_t kinds, const QSet<QUuid> &always,
                       const QSet<QUuid> &empty, ProgressHandler *progress);

    const ResourceRecord *record(const QUuid &uuid) const;
    size_t size() const { return m_records.size(); }

private:
    struct ByHash {};
    struct ByUuid {};
    using Table = boost::multi_index_container<
        ResourceRecord,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_non_unique<boost::multi_index::tag<ByHash>,
                                                   boost::multi_index::member<ResourceRecord, QByteArray,
                                                                              &ResourceRecord::contentHash>>,
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByUuid>,
                                               boost::multi_index::member<ResourceRecord, QUuid, &ResourceRecord::uuid>>,
            boost::multi_index::sequenced<>>>;

    Table m_records;
};
