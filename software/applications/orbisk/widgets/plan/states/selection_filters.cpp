/*
 * Decides which objects may be selected while a mode is active. The painter filters look at the
 * array number alone and ignore the ids, while the scene editor filter also checks each id against
 * the set of the scene being edited. The check for a set and the check for a single object share
 * one helper or comparison per filter, so the two cannot disagree.
 */
#include "orbisk/widgets/plan/states/selection_filters.h"

#include "orbisk/appengine/engine_member_types.h"

namespace {

bool fixturePainterArray(Archive::ArrayId arrayId)
{
    return arrayId == 2 || arrayId == 4 || arrayId == 30;
}

bool stationPainterArray(Archive::ArrayId arrayId)
{
    return arrayId == 19 || arrayId == 20 || arrayId == 50;
}

} // namespace

bool FixturePainterSelectionFilter::allowsObjects(Archive::ArrayId arrayId, const bitvector &)
{
    return fixturePainterArray(arrayId);
}

bool FixturePainterSelectionFilter::allowsObject(Archive::ArrayId arrayId, Archive::ObjectId)
{
    return fixturePainterArray(arrayId);
}

bool SingleArraySelectionFilter::allowsObjects(Archive::ArrayId arrayId, const bitvector &)
{
    return arrayId == m_arrayId;
}

bool SingleArraySelectionFilter::allowsObject(Archive::ArrayId arrayId, Archive::ObjectId)
{
    return arrayId == m_arrayId;
}

bool StationPainterSelectionFilter::allowsObjects(Archive::ArrayId arrayId, const bitvector &)
{
    return stationPainterArray(arrayId);
}

bool StationPainterSelectionFilter::allowsObject(Archive::ArrayId arrayId, Archive::ObjectId)
{
    return stationPainterArray(arrayId);
}

const bitvector *SceneEditorSelectionFilter::editable(Archive::ArrayId arrayId) const
{
    const SceneEditor *editor = m_editor;
    // The null test must come first, as the other two call through the pointer. Only scene type 0
    // gets an editable set.
    if (!editor || editor->currentScene() == 0xFFFFFFFFu || editor->currentSceneType() != 0)
        return nullptr;
    // The pointer refers to the editor's own set, so it is used within one check and not kept.
    if (arrayId == 2)
        return &editor->spaceFixtureSet();
    if (arrayId == 3)
        return &editor->spaceElementSet();
    return nullptr;
}

bool SceneEditorSelectionFilter::allowsObjects(Archive::ArrayId arrayId, const bitvector &ids)
{
    const bitvector *allowed = editable(arrayId);
    if (!allowed)
        return false;
    // Ids beyond the editable set's end count as not editable.
    for (auto bit = ids.find_first(); bit != bitvector::npos; bit = ids.find_next(bit)) {
        // One refused id rejects the whole set: with 3 editable and 7 not, {3, 7} fails.
        if (!allowed->testBit(uint32_t(bit)))
            return false;
    }
    // An empty set of ids also ends here, so it is allowed in arrays 2 and 3 while a scene is
    // editable.
    return true;
}

bool SceneEditorSelectionFilter::allowsObject(Archive::ArrayId arrayId, Archive::ObjectId objectId)
{
    const bitvector *allowed = editable(arrayId);
    return allowed && allowed->testBit(objectId);
}
