/*
 * Keeps the hovered tag and the selected scenes, and answers tri-state check marks by comparing
 * that selection with the tag index it owns. The setters ignore a call that changes nothing;
 * otherwise they store first and emit second, so a listener that reads back sees the new state.
 * Added and removed links in the index both leave here as tagsChanged.
 */
#include "orbisk/helpers/scene_tagging/display_data_cache.h"

DisplayDataCache::DisplayDataCache(LumekAppEngine *engine, QObject *parent)
    : QObject(parent), m_data(std::make_unique<SceneTagging::Data>(engine))
{
    connect(m_data.get(), &SceneTagging::Data::tagAdded, this, &DisplayDataCache::tagsChanged);
    connect(m_data.get(), &SceneTagging::Data::tagRemoved, this, &DisplayDataCache::tagsChanged);
}

DisplayDataCache::~DisplayDataCache() = default;

void DisplayDataCache::setHoveredTag(Archive::ObjectId tagId)
{
    if (tagId == m_hoveredTag)
        return;
    const Archive::ObjectId old = m_hoveredTag;
    m_hoveredTag = tagId;
    emit hoveredTagChanged(old, tagId);
}

void DisplayDataCache::setSceneSelected(Archive::ObjectId sceneId, bool selected)
{
    if (sceneId >= SceneTagging::SceneBits || m_selectedScenes.test(sceneId) == selected)
        return;
    m_selectedScenes.set(sceneId, selected);
    emit sceneSelectionChanged(sceneId, m_data->tagsOfScene(sceneId));
}

Qt::CheckState DisplayDataCache::checkState(const bitvector &scenes) const
{
    // An empty selection also has an empty difference, so without this test it would come out as
    // Checked.
    if (m_selectedScenes.none())
        return Qt::Unchecked;
    if (bitvector::difference(m_selectedScenes, scenes).none())
        return Qt::Checked;
    // Selected {1,2,3} against scenes {2,3,4} leaves {1}, which is neither empty nor the whole
    // selection, so the result is PartiallyChecked. Against {7} the whole selection is left, so it
    // is Unchecked.
    if (bitvector::difference(m_selectedScenes, scenes) == m_selectedScenes)
        return Qt::Unchecked;
    return Qt::PartiallyChecked;
}

Qt::CheckState DisplayDataCache::tagCheckState(Archive::ObjectId tagId) const
{
    return checkState(m_data->scenesWithTag(tagId));
}

bool DisplayDataCache::sceneHasTag(Archive::ObjectId sceneId, Archive::ObjectId tagId) const
{
    return sceneId < SceneTagging::SceneBits && m_data->scenesWithTag(tagId).test(sceneId);
}
