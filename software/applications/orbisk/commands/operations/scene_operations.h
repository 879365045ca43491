#pragma once

// What scenes are made of and what removing them takes along: a Static
// scene owns a static scene, a Dynamic scene a timeline with one preset
// element over its space, a Timeline scene an empty one-minute timeline, and
// every space one Off scene with an unnumbered static scene. All run inside
// the calling command's edit.

#include "lx_engine/programming/timeline_rebuild.h"

#include "lx_objects/scene.h"
#include "lx_objects/space_location.h"
#include "lx_objects/static_scene.h"

#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <optional>

class Timeline;

namespace PresetTemplates {
class AbstractPresetTemplate;
} // namespace PresetTemplates

namespace LumekOperations {

constexpr qint32 DynamicSceneLength = 5000;
constexpr qint32 TimelineSceneLength = 60000;

Archive::ObjectPtr<Scene> createScene(quint8 kind, const SpaceLocation &location);
// The fade time of new scenes in milliseconds: the user's preference as
// stored, or its default where the stored value is no number.
qint32 defaultSceneFadeTime();
// Fade times in hundredths of a second.
Archive::ObjectId createStaticScene(const SpaceLocation &location, qint32 fadeTime);
Archive::ObjectId createDynamicScene(const SpaceLocation &location, PresetTemplates::AbstractPresetTemplate &preset,
                                     qint32 fadeTime, VastelOperations::PendingRebuild &pending);
Archive::ObjectId createTimelineScene(const SpaceLocation &location, VastelOperations::PendingRebuild &pending);
Archive::ObjectId createOffScene(Archive::ObjectId spaceId, qint32 fadeTime);
// -1 for a missing source.
qint32 copyScene(Archive::ObjectId source, const SpaceLocation &location, VastelOperations::PendingRebuild &pending);
void deleteScenes(const bitvector &scenes);
// Null when there is no such scene.
Archive::ObjectPtr<Scene> removeScene(Archive::ObjectId sceneId);

Archive::ObjectId newStaticScene(qint32 fadeTime);
qint32 copyStaticScene(Archive::ObjectId staticSceneId);
Archive::ObjectPtr<StaticScene> removeStaticScene(Archive::ObjectId staticSceneId);
// Sets the look's fade time and the DALI code of every DALI entry; answers
// the previous fade time.
qint32 setStaticSceneFadeTime(Archive::ObjectId staticSceneId, qint32 fadeTime);

// The fade time (ms, low 32 bits) and release time (high 32 bits) of the
// timeline's first element; none for a timeline without elements.
std::optional<quint64> dynamicSceneFadeTime(const Timeline &timeline);
// Sets the first element's fade time from the low 32 bits (above 24 hours:
// 0) and answers the previous fade and release; a timeline without elements
// is left alone and the value comes back.
quint64 setDynamicSceneFadeTime(Timeline &timeline, quint64 fadeTime, std::set<quint32> &keys);

// The static scenes of the Static scenes of the space and its ancestors.
bitvector staticScenesInSpaceChain(Archive::ObjectId spaceId);
void removeFixtureFromStaticScenes(Archive::ObjectId fixtureId, const bitvector &staticScenes);
bitvector spacesOfScenes(const bitvector &scenes);

} // namespace LumekOperations
