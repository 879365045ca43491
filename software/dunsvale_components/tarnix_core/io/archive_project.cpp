/*
 * Both setters ignore an equal value and store a new one before calling its virtual hook, so an
 * override already sees it through the getter.
 */
#include "tarnix_core/io/archive_project.h"

ArchiveProject::ArchiveProject(bool keepFolder, uint32_t maxFolders) : WorkingFolder(keepFolder, maxFolders) {}

void ArchiveProject::setProjectUuid(const QUuid &uuid)
{
    if (uuid == m_projectUuid)
        return;
    m_projectUuid = uuid;
    projectUuidChanged(uuid);
}

void ArchiveProject::setModified(bool modified)
{
    if (modified == m_modified)
        return;
    m_modified = modified;
    modifiedChanged(modified);
}

void ArchiveProject::modifiedChanged(bool) {}

void ArchiveProject::projectUuidChanged(const QUuid &) {}
