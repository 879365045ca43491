/*
 * Dates the working folder through FrameCaches::lastModified and passes construction straight on
 * to VastelBaseProject.
 */
#include "orbisk/project/vastel_editor_project.h"

#include "tarnix_core/io/frame_caches.h"

VastelEditorProject::VastelEditorProject(bool keepFolder, uint32_t maxFolders)
    : VastelBaseProject(keepFolder, maxFolders)
{
}

QDateTime VastelEditorProject::lastModified(const QString &folder) const
{
    return FrameCaches::lastModified(folder);
}
