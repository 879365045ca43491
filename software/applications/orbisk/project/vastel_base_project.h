#pragma once

#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/io/archive_project.h"

// A project whose file starts with the project file header and whose working
// folder lies in the application's data location.
class VastelBaseProject : public ArchiveProject
{
public:
    VastelBaseProject(bool keepFolder, uint32_t maxFolders);

    QUuid projectUuid() const override { return m_header.uuid; }
    QString projectsFolder() const override;
    bool writeFileHeader(QIODevice &device) override;
    int readFileHeader(QIODevice &device, QString &error) override;
    // Old files named the static scenes' array differently.
    bool upgradeFileLayout(const QString &folder) override;

    const ProjectFileHeader &header() const { return m_header; }
    ProjectFileHeader &header() { return m_header; }

protected:
    void projectUuidChanged(const QUuid &uuid) override;

private:
    ProjectFileHeader m_header;
};
