#pragma once

// Taking fixtures out of the scenes that hold them directly (DALI scenes,
// pixel matrices, static-scene looks) and putting them back.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/pixel_matrix.h"
#include "lx_objects/programming/look.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <QMap>

#include <map>

namespace VastelOperations {

using PixelMatrixCells = std::map<PixmatFixtureInfo::Key, PixmatFixtureInfo>;

class SceneCleanupUndo
{
public:
    // Every scene's former content; entries exist only for changed scenes.
    std::map<quint32, QMap<quint32, quint8>> daliScenes;
    std::map<quint32, PixelMatrixCells> pixelMatrices;
    std::map<quint32, Look> staticScenes;

    void removeFixtures(const bitvector &fixtures, PendingRebuild &pending);
    void restore(PendingRebuild &pending);
    void restoreStaticScenes(PendingRebuild &pending);

    bool empty() const { return daliScenes.empty() && pixelMatrices.empty() && staticScenes.empty(); }
    void clear();
};

void removeFixturesFromDaliScenes(SceneCleanupUndo &record, const bitvector &fixtures);
void removeFixturesFromPixelMatrices(SceneCleanupUndo &record, const bitvector &fixtures, const bitvector &elements,
                                     PendingRebuild &pending);
// Takes the elements and their DALI entries out of the static scene's look;
// answers whether it changed, with the look before in former when given.
bool removeElementsFromStaticScene(quint32 sceneId, const bitvector &elements, Look *former = nullptr);
void removeElementsFromStaticScenes(SceneCleanupUndo &record, const bitvector &fixtures, const bitvector &elements,
                                    PendingRebuild &pending);
PixelMatrixCells &takePixelMatrixCells(PixelMatrixCells &out, const PixelMatrix &matrix, const bitvector &fixtures,
                                       const bitvector &elements, PendingRebuild &pending);
void restorePixelMatrixCells(quint32 matrixId, const PixelMatrixCells &cells, PendingRebuild &pending);
void collectStaticSceneTimelines(quint32 sceneId, PendingRebuild &pending);
void collectStaticScenesTimelines(const bitvector &scenes, PendingRebuild &pending);
// After fixture types changed: every static scene's look converted, its
// former look in `former` (first one kept), its timelines collected.
void renormaliseStaticScenes(std::map<Archive::ObjectId, Look> &former, PendingRebuild &pending);

} // namespace VastelOperations
