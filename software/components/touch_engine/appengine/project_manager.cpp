/*
 * Owns the project's models and the lookups between them, which are created once and then filled
 * and emptied as projects come and go. Loading is delegated to a ProjectLoader that writes back
 * through the manager's accessors.
 */
#include "touch_engine/appengine/project_manager.h"

#include "touch_engine/appengine/project_loader.h"

#include "tarnix_core/util/debug.h"

namespace Touch {

// Members initialise in declaration order, so the models handed to the property lookup, the
// display cache and the skin must be declared ahead of them.
ProjectManager::ProjectManager(const ThemeLibrary *themes)
    : m_themeManager(std::make_unique<ThemeManager>(themes)), m_tagSetModel(std::make_shared<TagSetModel>()),
      m_tagModel(std::make_shared<TagModel>()), m_projectModel(std::make_unique<ProjectModel>()),
      m_imageCache(std::make_shared<ImageCache>()), m_spaceModel(std::make_shared<SpaceObjectModel>()),
      m_sceneModel(std::make_shared<SceneObjectModel>()), m_activeTagLookup(std::make_shared<ActiveTagLookup>()),
      m_propertyLookup(std::make_shared<ObjectPropertyLookup>(m_sceneModel, m_spaceModel, m_tagModel, m_tagSetModel)),
      m_eventDisplayDataCache(std::make_unique<EventDisplayDataCache>(m_propertyLookup)),
      m_activeSkin(std::make_unique<ActiveSkin>(m_tagModel.get(), m_activeTagLookup.get()))
{
    m_tagModel->setActiveTagLookup(m_activeTagLookup);
    m_tagSetModel->setActiveTagLookup(m_activeTagLookup);
}

// For the shared members a reset gives up just this reference; the image cache, for one, lives on
// while the QML image provider holds it.
ProjectManager::~ProjectManager()
{
    m_propertyLookup.reset();
    m_eventDisplayDataCache.reset();
    m_activeTagLookup.reset();
    m_tagSetModel.reset();
    m_tagModel.reset();
    m_spaceModel.reset();
    m_sceneModel.reset();
    m_imageCache.reset();
    m_projectModel.reset();
    m_themeManager.reset();
    m_activeSkin.reset();
}

void ProjectManager::load(std::unique_ptr<ProjectData> data)
{
    TARNIX_ASSERT(data);
    ProjectLoader loader(std::move(data));
    loader.load(*this);
}

// Clears contents, not objects, so pointers and signal connections made to the models stay valid
// for the next project.
void ProjectManager::unload()
{
    m_themeManager->unloadTheme();
    m_tagSetModel->clear();
    m_tagModel->clear();
    m_activeTagLookup->clear();
    m_eventDisplayDataCache->clear();
    m_projectModel->reset();
    m_imageCache->clear();
    m_sceneModel->clear();
    m_spaceModel->clear();
    m_activeSkin->clear();
}

// The clearing must come first, because loadTagSets appends and would otherwise list the old sets
// beside the new.
void ProjectManager::reloadTagSets(const std::vector<TagSetData> &tagSets)
{
    m_tagSetModel->clear();
    m_tagModel->clear();
    m_activeTagLookup->clear();
    ProjectLoader::loadTagSets(*this, tagSets);
}

} // namespace Touch
