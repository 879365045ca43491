/*
 * Gathers the models that describe one project behind a single owner and hands them out to the
 * rest of the runtime. The record arrives in load, unload empties the models again, and a change
 * of project therefore runs unload and then load on the same manager. Tag sets can also be
 * replaced by themselves while a project stays loaded. Getters that return a raw pointer lend the
 * object, while those that return a shared pointer let the caller keep the model alive beyond the
 * manager.
 */
#pragma once

#include "touch_engine/appengine/project_data.h"
#include "touch_engine/appengine/project_model.h"
#include "touch_engine/appengine/theme_library.h"
#include "touch_engine/models/active_skin.h"
#include "touch_engine/models/event_display_data_cache.h"
#include "touch_engine/models/image_cache.h"
#include "touch_engine/models/object_property_lookup.h"
#include "touch_engine/models/scene_object_model.h"
#include "touch_engine/models/space_object_model.h"
#include "touch_engine/models/tag_model.h"
#include "touch_engine/models/tag_set_model.h"

#include <memory>
#include <vector>

namespace Touch {

// Every per-project model of the runtime, filled from one project record.
class ProjectManager
{
public:
    explicit ProjectManager(const ThemeLibrary *themes);
    ~ProjectManager();
    // The single-owner members could not be copied anyway, and pointers already lent out must go
    // on meaning this one manager's models.
    ProjectManager(const ProjectManager &) = delete;
    ProjectManager &operator=(const ProjectManager &) = delete;

    // Expects the models empty: unload comes first.
    void load(std::unique_ptr<ProjectData> data);
    void unload();
    // Takes the bare tag sets, so the rest of the project record is not needed for this change.
    void reloadTagSets(const std::vector<TagSetData> &tagSets);

    const DateTimeFormat &dateTimeFormat() const { return m_dateTimeFormat; }
    // Writes through this reference change the stored format directly, with no notice given from
    // here.
    DateTimeFormat &dateTimeFormat() { return m_dateTimeFormat; }
    ThemeManager *themeManager() const { return m_themeManager.get(); }
    const std::shared_ptr<TagSetModel> &tagSetModel() const { return m_tagSetModel; }
    const std::shared_ptr<TagModel> &tagModel() const { return m_tagModel; }
    ProjectModel *projectModel() const { return m_projectModel.get(); }
    const std::shared_ptr<ImageCache> &imageCache() const { return m_imageCache; }
    const std::shared_ptr<SpaceObjectModel> &spaceModel() const { return m_spaceModel; }
    const std::shared_ptr<SceneObjectModel> &sceneModel() const { return m_sceneModel; }
    const std::shared_ptr<ActiveTagLookup> &activeTagLookup() const { return m_activeTagLookup; }
    const std::shared_ptr<ObjectPropertyLookup> &propertyLookup() const { return m_propertyLookup; }
    EventDisplayDataCache *eventDisplayDataCache() const { return m_eventDisplayDataCache.get(); }
    ActiveSkin *activeSkin() const { return m_activeSkin.get(); }

private:
    // Declared in the order of creation; released in the order the
    // destructor gives.
    DateTimeFormat m_dateTimeFormat;
    // Held by unique_ptr, so the pointer from themeManager() dangles once the manager is gone.
    std::unique_ptr<ThemeManager> m_themeManager;
    std::shared_ptr<TagSetModel> m_tagSetModel;
    std::shared_ptr<TagModel> m_tagModel;
    std::unique_ptr<ProjectModel> m_projectModel;
    std::shared_ptr<ImageCache> m_imageCache;
    std::shared_ptr<SpaceObjectModel> m_spaceModel;
    std::shared_ptr<SceneObjectModel> m_sceneModel;
    std::shared_ptr<ActiveTagLookup> m_activeTagLookup;
    std::shared_ptr<ObjectPropertyLookup> m_propertyLookup;
    std::unique_ptr<EventDisplayDataCache> m_eventDisplayDataCache;
    std::unique_ptr<ActiveSkin> m_activeSkin;
};

} // namespace Touch
