#include "lx_objects/vastel_project_resource_manager.h"

void VastelProjectResourceManager::setWorkingFolder(const QString &folder)
{
    if (!m_workingFolder.isEmpty() && m_workingFolder != folder)
        rebaseStoredPaths(m_workingFolder, folder);
    m_workingFolder = folder;
}
