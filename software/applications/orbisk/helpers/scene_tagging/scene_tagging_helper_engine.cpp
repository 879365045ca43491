/*
 * Builds and owns what the page works on: a chain of tag proxies from sorting through hidden
 * defaults to enabled tag sets, then the display cache, then the list models. The one edit,
 * toggling a tag on scenes, is pushed as a command to the application's undo manager. Construction
 * and destruction run in opposite order because the later objects use the earlier ones.
 */
#include "orbisk/helpers/scene_tagging/scene_tagging_helper_engine.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_undo_manager.h"
#include "orbisk/commands/scene_commands.h"
#include "orbisk/helpers/scene_tagging/display_data_cache.h"
#include "orbisk/helpers/scene_tagging/scene_tagging_models.h"

#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"

SceneTaggingHelperEngine::SceneTaggingHelperEngine(Archive::ArrayId selectionKind, LumekAppEngine *appEngine,
                                                   QObject *parent)
    : QObject(parent), m_tagSortModel(std::make_unique<TagSortFilterModel>()), m_appEngine(appEngine)
{
    m_tagSortModel->setTagModel(appEngine->tagModel());
    m_hiddenDefaults = new HiddenDefaultTagFilterModel(this);
    m_hiddenDefaults->setSourceModel(m_tagSortModel.get());
    m_tagSetModel = std::make_unique<EnabledTagSetFilterModel>();
    m_tagSetModel->setSourceModel(m_hiddenDefaults);
    m_displayCache = std::make_unique<DisplayDataCache>(appEngine);
    // Has to come last: its constructor asks this half-built engine for tagSetModel() and
    // displayCache().
    m_models = std::make_unique<SceneTaggingModels>(selectionKind, this, appEngine);
}

SceneTaggingHelperEngine::~SceneTaggingHelperEngine()
{
    // The proxies let go of their sources before the sources go.
    m_models.reset();
    m_displayCache.reset();
    m_tagSetModel.reset();
    // As a QObject child this proxy would otherwise go with the base class, after its source
    // m_tagSortModel. Deleting it here also takes it off the parent's list, so it is not deleted
    // twice.
    delete m_hiddenDefaults;
    m_tagSortModel.reset();
}

LumekSelectionManager *SceneTaggingHelperEngine::selectionManager() const { return m_appEngine->selectionManager(); }

// The scenes arrive already narrowed by the caller; the result is whatever the undo manager's push
// reports.
bool SceneTaggingHelperEngine::toggleSceneTag(const bitvector &scenes, Archive::ObjectId tagId)
{
    return m_appEngine->undoManager()->push(std::make_unique<ToggleSceneTagCommand>(scenes, qint32(tagId)));
}
