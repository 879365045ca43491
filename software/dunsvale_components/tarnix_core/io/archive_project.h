#pragma once

#include "tarnix_core/io/working_folder.h"

#include <QUuid>

#include <cstdint>

// A working folder that holds an object database: the project's uuid, the
// database the framework opened for it, the version of the program that
// last wrote that database, and the framework's unsaved-changes flag.
class ArchiveProject : public WorkingFolder
{
public:
    ArchiveProject(bool keepFolder, uint32_t maxFolders);

    QUuid projectUuid() const override { return m_projectUuid; }
    // Stores a different uuid, then tells the subclass.
    void setProjectUuid(const QUuid &uuid);
    // Stores a different value, then tells the subclass.
    void setModified(bool modified);
    bool isModified() const { return m_modified; }

    int32_t dbId() const { return m_dbId; }
    void setDbId(int32_t dbId) { m_dbId = dbId; }
    int32_t writerVersion() const { return m_writerVersion; }
    void setWriterVersion(int32_t version) { m_writerVersion = version; }

protected:
    virtual void modifiedChanged(bool modified);
    virtual void projectUuidChanged(const QUuid &uuid);

private:
    QUuid m_projectUuid;
    int32_t m_dbId = -1;
    int32_t m_writerVersion = 0;
    bool m_modified = false;
};
