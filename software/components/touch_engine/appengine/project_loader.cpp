/*
 * Copies one project record into the manager's models in a single pass: format and theme, tag
 * sets, the space tree with its scenes, then project-wide data. The record is freed at the end, so
 * a loader serves for one load.
 */
#include "touch_engine/appengine/project_loader.h"

#include "touch_engine/appengine/project_manager.h"

#include "tarnix_core/util/debug.h"

namespace Touch {

ProjectLoader::ProjectLoader(std::unique_ptr<ProjectData> projectData)
{
    TARNIX_ASSERT(projectData);
    m_data = std::move(projectData);
}

// Only adds, so the caller must have cleared the three tag objects beforehand. An unlisted set
// skips just the list model.
void ProjectLoader::loadTagSets(ProjectManager &manager, const std::vector<TagSetData> &tagSets)
{
    for (const TagSetData &set : tagSets) {
        if (!set.unlisted)
            manager.tagSetModel()->addTagSet(set);
        manager.activeTagLookup()->registerTagSet(set.tagSetId);
        for (const TagData &tag : set.tags)
            manager.tagModel()->addTag(set.tagSetId, tag);
    }
}

// Adds children before their parent. With space 1 holding 2 and 3, and 3 naming 1 again, the order
// is 2, 3, 1 and the second visit to 1 is skipped. An id without a record is ignored.
void ProjectLoader::loadSpace(ProjectManager &manager, SpaceId id)
{
    const auto found = m_data->spaces.find(id);
    if (found == m_data->spaces.end())
        return;
    if (!m_walked.insert(id).second) {
        Tarnix::debugPrintf("Touch project: space %u met again in the space tree, skipped\n", unsigned(id));
        return;
    }
    const SpaceData &space = found->second;
    for (SpaceId child : space.childSpaceIds)
        loadSpace(manager, child);
    std::vector<PageTemplateEntry> pages;
    // Only the first page settings entry is used; a space it does not list is added with no pages.
    if (!m_data->pageSettings.empty()) {
        const auto &spacePages = m_data->pageSettings.front().spacePages;
        const auto listed = spacePages.find(id);
        if (listed != spacePages.end())
            pages = listed->second;
    }
    manager.spaceModel()->addSpace(id, space, pages, space.childSpaceIds);
    for (const auto &[sceneId, scene] : space.scenes)
        manager.sceneModel()->addScene(sceneId, scene, id);
}

void ProjectLoader::load(ProjectManager &manager)
{
    manager.dateTimeFormat() = m_data->dateTimeFormat;
    manager.themeManager()->setTheme(m_data->themeUuid);
    loadTagSets(manager, m_data->tagSets);
    loadSpace(manager, m_data->rootSpaceId);
    manager.projectModel()->load(*m_data);
    for (const auto &[uuid, bytes] : m_data->images)
        manager.imageCache()->insert(uuid, bytes);
    for (const EventDisplayEntry &entry : m_data->eventDisplayEntries)
        manager.eventDisplayDataCache()->addEntry(entry);
    manager.activeSkin()->load(*m_data);
    m_data.reset();
}

} // namespace Touch
