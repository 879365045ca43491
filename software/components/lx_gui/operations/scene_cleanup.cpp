/*
 * Takes fixtures out of DALI scenes, pixel matrices and static scene looks, and keeps the former
 * content per object id in SceneCleanupUndo so that restore can write it back. Removal first
 * expands the fixtures to their elements, because looks and part of the matrix cells refer to
 * elements, while DALI levels are keyed by fixture. Each step edits and records only the objects
 * it really changes. Changes to matrices and static scenes also add the timelines that use them to
 * the caller's PendingRebuild, which this code fills but does not process.
 */
#include "lx_gui/operations/scene_cleanup.h"

#include "lx_gui/operations/fixture_model_operations.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/fixture.h"
#include "lx_objects/programming/timeline.h"
#include "lx_objects/remote_device.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"

namespace VastelOperations {

namespace {

// Sizes of the bit sets built below, in which an id serves directly as the bit index. The first
// one sizes the set of element ids, not a set of fixtures.
constexpr quint32 sceneOpsFixtureBits = 2000;
constexpr quint32 sceneOpsStaticSceneBits = 150;

bool sceneOpsAny(const bitvector &bits)
{
    return bits.find_first() != bitvector::npos;
}

FixOrGroupKey sceneOpsPixelMatrixKey(quint32 matrixId)
{
    return FixOrGroupKey(4, quint16(matrixId));
}

// A cell standing for a whole fixture is matched by fixture id, any other cell by element id, so
// both sets have to describe the same removal.
bool sceneOpsSelected(const PixmatFixtureInfo &cell, const bitvector &fixtures, const bitvector &elements)
{
    if (cell.isWholeFixture())
        return fixtures.testBit(cell.fixtureId);
    return elements.testBit(cell.elementId);
}

// The look without the per-element entries of the given elements.
bool sceneOpsHasElementEntry(const Look &look, const bitvector &elements)
{
    for (const auto &entry : look.daliElements()) {
        if (elements.testBit(entry.first))
            return true;
    }
    return false;
}

// The entries are copied before the look is cleared, since the loop puts back from that copy those
// whose element is not in the set.
void sceneOpsDropElementEntries(Look &look, const bitvector &elements)
{
    std::map<quint32, DaliEl> kept = look.daliElements();
    look.clearDaliElements();
    for (auto &entry : kept) {
        if (!elements.testBit(entry.first))
            look.setDaliElement(entry.first, entry.second);
    }
}

} // namespace

void SceneCleanupUndo::clear()
{
    daliScenes.clear();
    pixelMatrices.clear();
    staticScenes.clear();
}

// Needs the fixtures to be still in the project: element ids are read from the fixture objects,
// and a fixture that is already gone contributes none. Its whole-fixture cells and DALI levels are
// still found through its id.
void SceneCleanupUndo::removeFixtures(const bitvector &fixtures, PendingRebuild &pending)
{
    bitvector elements(sceneOpsFixtureBits);
    for (auto id = fixtures.find_first(); id != bitvector::npos; id = fixtures.find_next(id)) {
        const auto fixture = Archive::getObject<Fixture>(Archive::ObjectId(id), 0);
        if (!fixture)
            continue;
        for (const quint32 element : fixture->elementIds())
            elements.setBit(element, true);
    }
    removeFixturesFromPixelMatrices(*this, fixtures, elements, pending);
    removeElementsFromStaticScenes(*this, fixtures, elements, pending);
    removeFixturesFromDaliScenes(*this, fixtures);
}

// DALI levels and looks are replaced as a whole, so edits made to them since the removal are lost,
// whereas matrix cells are added to what the matrix holds now. Objects that no longer exist are
// skipped. The record is not cleared here.
void SceneCleanupUndo::restore(PendingRebuild &pending)
{
    restoreStaticScenes(pending);
    for (const auto &entry : daliScenes) {
        const auto scene = Archive::editObject<DaliScene>(entry.first, 0);
        if (scene)
            scene->levels = entry.second;
    }
    for (const auto &entry : pixelMatrices)
        restorePixelMatrixCells(entry.first, entry.second, pending);
}

void SceneCleanupUndo::restoreStaticScenes(PendingRebuild &pending)
{
    if (staticScenes.empty())
        return;
    bitvector restored(sceneOpsStaticSceneBits);
    for (const auto &entry : staticScenes) {
        const auto scene = Archive::editObject<StaticScene>(entry.first, 0);
        if (!scene)
            continue;
        scene->look = entry.second;
        // Only scenes really written are marked, so a vanished scene has no timelines collected.
        restored.setBit(entry.first, true);
    }
    collectStaticScenesTimelines(restored, pending);
}

// Works on fixture ids alone and collects no timelines, unlike the matrix and static scene steps.
void removeFixturesFromDaliScenes(SceneCleanupUndo &record, const bitvector &fixtures)
{
    if (!sceneOpsAny(fixtures))
        return;
    auto cursor = Archive::objects<DaliScene>(0);
    while (cursor.next()) {
        const QMap<quint32, quint8> &levels = cursor->levels;
        QMap<quint32, quint8> kept;
        for (auto it = levels.cbegin(); it != levels.cend(); ++it) {
            if (!fixtures.testBit(it.key()))
                kept.insert(it.key(), it.value());
        }
        // Filtering can only drop entries, so an equal size means that nothing was removed, and
        // the scene is neither opened for edit nor recorded.
        if (kept.size() == levels.size())
            continue;
        const quint32 sceneId = cursor->objectId();
        const auto scene = Archive::editObject<DaliScene>(sceneId, 0);
        if (!scene)
            continue;
        scene->levels = kept;
        record.daliScenes[sceneId] = levels;
    }
}

// Gathers the selected cells first and removes them from the edited matrix in a second loop, so
// the placements are not changed while they are walked. The returned reference is out itself.
PixelMatrixCells &takePixelMatrixCells(PixelMatrixCells &out, const PixelMatrix &matrix, const bitvector &fixtures,
                                       const bitvector &elements, PendingRebuild &pending)
{
    for (const auto &placement : matrix.placements()) {
        if (sceneOpsSelected(placement.second, fixtures, elements))
            out.emplace(placement.first, placement.second);
    }
    // A matrix without selected cells stays unedited and adds nothing to pending.
    if (out.empty())
        return out;
    const quint32 matrixId = matrix.objectId();
    const auto edited = Archive::editObject<PixelMatrix>(matrixId, 0);
    if (!edited)
        return out;
    for (const auto &cell : out)
        edited->removePlacement(cell.first, 0);
    collectTimelineElementsUsing(sceneOpsPixelMatrixKey(matrixId), pending, false);
    return out;
}

void removeFixturesFromPixelMatrices(SceneCleanupUndo &record, const bitvector &fixtures, const bitvector &elements,
                                     PendingRebuild &pending)
{
    if (!sceneOpsAny(fixtures) && !sceneOpsAny(elements))
        return;
    auto cursor = Archive::objects<PixelMatrix>(0);
    while (cursor.next()) {
        PixelMatrixCells cells;
        takePixelMatrixCells(cells, *cursor.current(), fixtures, elements, pending);
        if (!cells.empty())
            record.pixelMatrices[cursor->objectId()] = std::move(cells);
    }
}

// Restores from the cell values alone; the map keys are not passed on. The timelines using the
// matrix are collected again, as they were on removal.
void restorePixelMatrixCells(quint32 matrixId, const PixelMatrixCells &cells, PendingRebuild &pending)
{
    const auto matrix = Archive::editObject<PixelMatrix>(matrixId, 0);
    if (!matrix)
        return;
    for (const auto &cell : cells)
        matrix->addPlacement(cell.second, 0);
    collectTimelineElementsUsing(sceneOpsPixelMatrixKey(matrixId), pending, false);
}

bool removeElementsFromStaticScene(quint32 sceneId, const bitvector &elements, Look *former)
{
    const auto current = Archive::getLatestObject<StaticScene>(sceneId, 0);
    // Tested on the latest object before opening it for edit, so an unaffected scene is not stored
    // as changed. Both tests are needed: a per-element DALI entry counts as use even where
    // referencesElements answers no.
    if (!current ||
        (!current->look.referencesElements(elements) && !sceneOpsHasElementEntry(current->look, elements)))
        return false;
    const auto scene = Archive::editObject<StaticScene>(sceneId, 0);
    if (!scene)
        return false;
    // Copied before the two removals below, which change the look in place.
    if (former)
        *former = scene->look;
    scene->look.removeElements(elements);
    sceneOpsDropElementEntries(scene->look, elements);
    return true;
}

// The fixtures count only for the early exit; looks are matched by element.
void removeElementsFromStaticScenes(SceneCleanupUndo &record, const bitvector &fixtures, const bitvector &elements,
                                    PendingRebuild &pending)
{
    if (!sceneOpsAny(fixtures) && !sceneOpsAny(elements))
        return;
    bitvector changed(sceneOpsStaticSceneBits);
    auto cursor = Archive::editObjects<StaticScene>(0);
    while (cursor.next()) {
        const quint32 sceneId = cursor->objectId();
        Look former;
        if (!removeElementsFromStaticScene(sceneId, elements, &former))
            continue;
        changed.setBit(sceneId, true);
        record.staticScenes.emplace(sceneId, former);
    }
    // Collected once after the loop, for just the scenes that changed.
    collectStaticScenesTimelines(changed, pending);
}

void collectStaticSceneTimelines(quint32 sceneId, PendingRebuild &pending)
{
    // Copied: opening the timelines below may change the usage record's view.
    const UsageTracker::ElementSets users = UsageTracker::elementsByStaticScene(sceneId, 0);
    for (const auto &byTimeline : users) {
        const auto timeline = Archive::editObject<Timeline>(byTimeline.first, 0);
        if (!timeline)
            continue;
        // The index creates the entry even when no key follows, so each timeline that could be
        // opened is listed in pending.
        std::set<quint32> &keys = pending[quint32(byTimeline.first)];
        for (const quint32 element : byTimeline.second) {
            // The usage record may name an element that the timeline does not hold, and such an
            // element is passed over.
            if (timeline->hasElement(element))
                addElementTimeKeys(*timeline, element, false, keys);
        }
    }
}

void collectStaticScenesTimelines(const bitvector &scenes, PendingRebuild &pending)
{
    for (auto id = scenes.find_first(); id != bitvector::npos; id = scenes.find_next(id))
        collectStaticSceneTimelines(quint32(id), pending);
}

void renormaliseStaticScenes(std::map<Archive::ObjectId, Look> &former, PendingRebuild &pending)
{
    std::vector<Archive::ObjectId> changed;
    // Not a recursion: the vector argument selects another overload, which reports the changed
    // scenes.
    renormaliseStaticScenes(former, changed);
    for (const Archive::ObjectId scene : changed)
        collectStaticSceneTimelines(scene, pending);
}

} // namespace VastelOperations
