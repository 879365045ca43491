/*
 * Declares a proxy that adds the tagging roles to a source model, and the object that builds,
 * links and refreshes two such proxies. Views should use sceneModel() and tagModel(), and indexes
 * passed to them must come from those same proxies. The space is changed through setSpace, which
 * updates the filter and then announces it.
 */
#pragma once

// The item models behind the scene tagging page's two lists: the scenes of
// the chosen space and the tag sets with their tags, each answering the check,
// hover and colour roles its delegate draws from the display cache.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QIdentityProxyModel>

class LumekAppEngine;
class SceneFilterModel;
class SceneTaggingHelperEngine;
class SceneTaggingModels;
class SpaceChildSortModel;
class SpaceOrAllModel;

namespace SceneTagging {
struct TagInstance;
}

// Answers the roles of SceneTaggingDelegate::Role itself.
class SceneTaggingProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    SceneTaggingProxyModel(SceneTaggingModels *models, bool scenes, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    // Not owned. It leads to the engine and from there to the display cache each time a tagging
    // role is asked for.
    SceneTaggingModels *m_models;
    // True for the flat scene list, false for the tag set tree; it decides how a row's kind and id
    // are read.
    bool m_scenes;
};

class SceneTaggingModels : public QObject
{
    Q_OBJECT
public:
    // The engine must already have its tag set model and display cache, because both are used
    // during construction.
    SceneTaggingModels(Archive::ArrayId selectionKind, SceneTaggingHelperEngine *engine, LumekAppEngine *appEngine,
                       QObject *parent = nullptr);
    ~SceneTaggingModels() override;

    void setSpace(Archive::ObjectId spaceId);
    Archive::ObjectId spaceId() const { return m_spaceId; }

    SpaceOrAllModel *spaceModel() const { return m_spaceModel; }
    SceneFilterModel *sceneFilter() const { return m_sceneFilter; }
    SceneTaggingProxyModel *sceneModel() const { return m_sceneModel; }
    SceneTaggingProxyModel *tagModel() const { return m_tagModel; }
    SceneTaggingHelperEngine *engine() const { return m_engine; }

    // Both lookups return an index of the proxy shown in the view, invalid when there is no row to
    // point at.
    QModelIndex tagIndex(Archive::ObjectId tagId) const;
    QModelIndex sceneIndex(Archive::ObjectId sceneId) const;

signals:
    // Not sent when setSpace gets the space already set.
    void spaceChanged(Archive::ObjectId spaceId);

private:
    Archive::ObjectId initialSpace(Archive::ArrayId selectionKind, LumekAppEngine *appEngine) const;
    void onHoveredTagChanged(Archive::ObjectId oldTag, Archive::ObjectId newTag);
    void onSceneSelectionChanged(Archive::ObjectId sceneId, const bitvector &tags);
    void onTagsChanged(const SceneTagging::TagInstance &link);
    void reportChanged(QAbstractItemModel *model, const QModelIndex &index);

    // INVALID_OBJECT means no particular space; the filter then receives -1.
    Archive::ObjectId m_spaceId = Archive::INVALID_OBJECT;
    SpaceOrAllModel *m_spaceModel;
    SceneFilterModel *m_sceneFilter;
    SpaceChildSortModel *m_sceneSort;
    SceneTaggingProxyModel *m_sceneModel;
    SceneTaggingProxyModel *m_tagModel;
    // Not owned; the engine owns this object and destroys it before the display cache.
    SceneTaggingHelperEngine *m_engine;
};
