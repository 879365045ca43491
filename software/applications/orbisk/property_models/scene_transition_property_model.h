#pragma once

// The transition properties of the scene that the scene editor has open;
// only the scene it shows is kept here so far.

#include "orbisk/appengine/engine_stand_ins.h"

#include "tarnix_core/archive/object_ptr.h"

class SceneTransitionPropertyModel : public PropertyModelStandIn
{
public:
    SceneTransitionPropertyModel() : PropertyModelStandIn("SceneTransitionPropertyModel") {}

    // INVALID when no scene is open.
    void setScene(Archive::ObjectId sceneId) { m_scene = sceneId; }
    Archive::ObjectId scene() const { return m_scene; }

private:
    Archive::ObjectId m_scene = Archive::INVALID_OBJECT;
};
