/*
 * Declares the QObject that holds the page's selection and hover and owns the tag index behind
 * them; state changes go in through two setters and come out as signals, and data() lends the
 * index without giving up ownership.
 */
#pragma once

// The scene tagging page's view state over the project's scene-tag index:
// the scenes chosen and the tag under the mouse.

#include "orbisk/helpers/scene_tagging/scene_tag_index.h"

#include <memory>

class DisplayDataCache : public QObject
{
    Q_OBJECT
public:
    explicit DisplayDataCache(LumekAppEngine *engine, QObject *parent = nullptr);
    ~DisplayDataCache() override;

    void setHoveredTag(Archive::ObjectId tagId);
    void setSceneSelected(Archive::ObjectId sceneId, bool selected);
    Qt::CheckState checkState(const bitvector &scenes) const;
    Qt::CheckState tagCheckState(Archive::ObjectId tagId) const;
    bool sceneHasTag(Archive::ObjectId sceneId, Archive::ObjectId tagId) const;

    const bitvector &selectedScenes() const { return m_selectedScenes; }
    Archive::ObjectId hoveredTag() const { return m_hoveredTag; }
    SceneTagging::Data *data() const { return m_data.get(); }

signals:
    void hoveredTagChanged(Archive::ObjectId oldHoveredTag, Archive::ObjectId newHoveredTag);
    void sceneSelectionChanged(Archive::ObjectId sceneId, const bitvector &taggedTags);
    // Sent for an added and for a removed link alike; a receiver that needs to know which must ask
    // the index.
    void tagsChanged(SceneTagging::TagInstance tag);

private:
    // As wide as the scene sets of the index, so the two can be compared bit by bit.
    bitvector m_selectedScenes{SceneTagging::SceneBits};
    // INVALID_OBJECT stands for no hovered tag.
    Archive::ObjectId m_hoveredTag = Archive::INVALID_OBJECT;
    std::unique_ptr<SceneTagging::Data> m_data;
};
