#include "lx_engine/appengine/project_script_level.h"

#include "lx_engine/playback/playback_actions.h"

#include "lx_objects/controller.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/database.h"

#include <atomic>

namespace {

// Read by the script runtime when it prepares a state, possibly off the GUI
// thread.
std::atomic<uint16_t> projectScriptLevelValue{ProjectScriptLevel::NoProject};

} // namespace

void loadProjectScriptLevel(uint32_t dbId)
{
    uint16_t level = ProjectScriptLevel::NoProject;
    bool several = false;
    try {
        const Archive::ObjectPtr<ProjectProperties> properties(
            Archive::getObject(0, ProjectProperties::OBJECT_ID, dbId));
        if (properties)
            level = properties->scriptApiLevel;
        several = level >= ProjectScriptLevel::MultiControllerFrom &&
                  Archive::arrayObjectCount(Controller::ARRAY_ID, dbId) > 1;
    } catch (const Archive::archive_exception &) {
        // No such database: the values of no open project.
    }
    projectScriptLevelValue = level;
    PlaybackActions::setMultiControllerProject(several);
}

void resetProjectScriptLevel()
{
    PlaybackActions::setMultiControllerProject(false);
    projectScriptLevelValue = ProjectScriptLevel::NoProject;
}

uint16_t projectScriptLevel()
{
    return projectScriptLevelValue;
}
