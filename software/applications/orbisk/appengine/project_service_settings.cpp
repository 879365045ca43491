/*
 * Hands the project's time and date text formats to the process-wide TextSlots instance, or puts
 * back those of a default-constructed ProjectProperties.
 */
#include "orbisk/appengine/project_service_settings.h"

#include "orbisk/appengine/engine_log.h"

#include "lx_engine/playback/text_slots.h"
#include "lx_objects/project_properties.h"

#include "tarnix_core/archive/database.h"

void applyProjectServiceSettings(uint32_t dbId)
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("applyProjectServiceSettings"));
    const Archive::ObjectPtr<ProjectProperties> properties(
        Archive::getObject(0, ProjectProperties::OBJECT_ID, dbId));
    // Stands in when the database has no properties object, giving the same formats as a reset. It
    // must live as long as the reference bound to it below.
    const ProjectProperties defaults;
    const ProjectProperties &used = properties ? *properties : defaults;
    TextSlots::instance().setDateTimeFormats(used.textTimeFormat, used.textDateFormat);
}

void resetProjectServiceSettings()
{
    if (EngineLog::active())
        EngineLog::note(QStringLiteral("resetProjectServiceSettings"));
    const ProjectProperties defaults;
    TextSlots::instance().setDateTimeFormats(defaults.textTimeFormat, defaults.textDateFormat);
}
