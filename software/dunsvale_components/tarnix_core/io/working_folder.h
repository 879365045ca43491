#pragma once

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <memory>

class ProgressHandler;
class QIODevice;
class QLockFile;

// The expanded folder of an open project: where it lies and how it is named,
// its lock against a second instance, the cleanup of old folders, and the
// unpacking and packing of the project file. Project classes supply the
// header, the uuid and the packing.
class WorkingFolder
{
public:
    enum OpenResult { OpenOk = 0, OpenFailed = 1, OpenLockDeclined = 2 };

    WorkingFolder(bool keepFolder, uint32_t maxFolders);
    virtual ~WorkingFolder();
    WorkingFolder(const WorkingFolder &) = delete;
    WorkingFolder &operator=(const WorkingFolder &) = delete;

    virtual void setFilePath(const QString &path);
    virtual QUuid projectUuid() const = 0;
    virtual QString projectsFolder() const = 0;
    virtual QDateTime lastModified(const QString &folder) const;
    virtual int prepareExistingFolder(const QString &folder, QString &error);
    virtual bool confirmBreakLock();
    virtual bool writeFileHeader(QIODevice &device);
    // The header length, or a negative value (with the reason) for a file
    // that is not a project file.
    virtual int readFileHeader(QIODevice &device, QString &error);
    virtual bool upgradeFileLayout(const QString &folder);
    virtual bool writeContents(QIODevice &device, int64_t &storedSize, ProgressHandler *progress);

    bool createNew(const QUuid &uuid, const QString &path);
    int openFile(const QString &path, ProgressHandler *progress);
    bool saveToFile(const QString &path, ProgressHandler *progress);
    bool createFolder(const QString &folder);
    void removeStaleFolders(const QString &projectsFolder);
    static QString folderName(const QString &filePath, const QUuid &uuid);

    const QString &filePath() const { return m_filePath; }
    const QString &folderPath() const { return m_folderPath; }
    const QString &lastError() const { return m_lastError; }

private:
    QString projectsFolderWithSlash() const;

    QString m_lastError;
    uint32_t m_maxFolders;
    bool m_keepFolder;
    QString m_filePath;
    QString m_folderPath;
    QString m_renameTarget;
    std::unique_ptr<QLockFile> m_lock;
};
