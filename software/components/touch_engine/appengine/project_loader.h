#pragma once

#include "touch_engine/appengine/project_data.h"

#include <memory>
#include <set>

namespace Touch {

class ProjectManager;

// Applies one project record to the manager's models; owns the record until
// the load ends.
class ProjectLoader
{
public:
    explicit ProjectLoader(std::unique_ptr<ProjectData> projectData);

    void load(ProjectManager &manager);
    // Step of load and of a tag-set reload.
    static void loadTagSets(ProjectManager &manager, const std::vector<TagSetData> &tagSets);

private:
    void loadSpace(ProjectManager &manager, SpaceId id);

    std::unique_ptr<ProjectData> m_data;
    // A damaged record may name a space among its own descendants.
    std::set<SpaceId> m_walked;
};

} // namespace Touch
