#pragma once

// What the scene tagging page works with: the tag models, the index of scene
// tags with the page's view state, the lists' models, and the one edit the
// page makes.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QObject>

#include <memory>

class DisplayDataCache;
class EnabledTagSetFilterModel;
class HiddenDefaultTagFilterModel;
class LumekAppEngine;
class LumekSelectionManager;
class SceneTaggingModels;
class TagSortFilterModel;

class SceneTaggingHelperEngine : public QObject
{
    Q_OBJECT
public:
    SceneTaggingHelperEngine(Archive::ArrayId selectionKind, LumekAppEngine *appEngine, QObject *parent = nullptr);
    ~SceneTaggingHelperEngine() override;

    LumekSelectionManager *selectionManager() const;
    bool toggleSceneTag(const bitvector &scenes, Archive::ObjectId tagId);

    DisplayDataCache *displayCache() const { return m_displayCache.get(); }
    SceneTaggingModels *models() const { return m_models.get(); }
    EnabledTagSetFilterModel *tagSetModel() const { return m_tagSetModel.get(); }
    LumekAppEngine *appEngine() const { return m_appEngine; }

private:
    std::unique_ptr<TagSortFilterModel> m_tagSortModel;
    HiddenDefaultTagFilterModel *m_hiddenDefaults;
    std::unique_ptr<EnabledTagSetFilterModel> m_tagSetModel;
    std::unique_ptr<DisplayDataCache> m_displayCache;
    std::unique_ptr<SceneTaggingModels> m_models;
    LumekAppEngine *m_appEngine;
};
