#pragma once

// The scene-tag relation of the whole project, kept as an index that follows
// every change of the scenes, so that hover and paint ask it without reading
// the archive.

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/util/bitvector.h"

#include <QMetaType>
#include <QModelIndex>
#include <QObject>

#include <map>
#include <set>
#include <vector>

class LumekAppEngine;

namespace SceneTagging {

constexpr uint32_t SceneBits = 150;
constexpr uint32_t TagBits = 200;

struct TagInstance
{
    Archive::ObjectId sceneId = Archive::INVALID_OBJECT;
    Archive::ObjectId tagId = Archive::INVALID_OBJECT;

    bool operator<(const TagInstance &o) const
    {
        return sceneId != o.sceneId ? sceneId < o.sceneId : tagId < o.tagId;
    }
    bool operator==(const TagInstance &o) const { return sceneId == o.sceneId && tagId == o.tagId; }
};

class Data : public QObject
{
    Q_OBJECT
public:
    explicit Data(LumekAppEngine *engine, QObject *parent = nullptr);
    ~Data() override;

    void refreshRows(const QModelIndex &topLeft, const QModelIndex &bottomRight);
    void refreshScene(Archive::ObjectId sceneId);

    bitvector scenesWithTag(Archive::ObjectId tagId) const;
    bitvector tagsOfScene(Archive::ObjectId sceneId) const;
    bitvector scenesWithTagSet(Archive::ObjectId tagSetId) const;
    const std::set<TagInstance> &links() const { return m_links; }

signals:
    void tagAdded(SceneTagging::TagInstance tag);
    void tagRemoved(SceneTagging::TagInstance tag);

private:
    void insert(const TagInstance &link);
    void remove(const TagInstance &link);

    LumekAppEngine *m_engine;
    std::set<TagInstance> m_links;
    // The links of one scene in the order stored; the scenes of one tag as a set.
    std::map<Archive::ObjectId, std::vector<Archive::ObjectId>> m_byScene;
    std::map<Archive::ObjectId, bitvector> m_byTag;
};

} // namespace SceneTagging

Q_DECLARE_METATYPE(SceneTagging::TagInstance)
