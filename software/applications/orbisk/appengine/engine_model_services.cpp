/*
 * Answers the list models' questions by asking the engine for the responsible member on each call,
 * with a neutral answer when that member is absent. Change signals from the plan's tracker and the
 * space data are passed on as this object's own, so models connect to one object only.
 */
#include "orbisk/appengine/engine_model_services.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/simulation/scene_state_monitor.h"
#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/widgets/plan/item_under_mouse.h"

#include "lx_engine/appengine/media_metadata_provider.h"

// Connected once: a member the engine does not return at this moment is never connected later,
// although the queries below would find it.
EngineModelServices::EngineModelServices(LumekAppEngine *engine) : m_engine(engine)
{
    if (ItemUnderMouse *item = engine->itemUnderMouse())
        connect(item, &ItemUnderMouse::changed, this, &ObjectModelServices::itemUnderMouseChanged);
    if (SpaceMetaData *spaces = engine->spaceMetaData()) {
        connect(spaces, &SpaceMetaData::coloursChanged, this, &ObjectModelServices::spaceColoursChanged);
        connect(spaces, &SpaceMetaData::orderChanged, this, &ObjectModelServices::spaceOrderChanged);
    }
}

LumekUndoManager *EngineModelServices::undoManager() const
{
    return m_engine->undoManager();
}

LumekSelectionManager *EngineModelServices::selectionManager() const
{
    return m_engine->selectionManager();
}

QColor EngineModelServices::spaceColour(Archive::ObjectId space) const
{
    const SpaceMetaData *spaces = m_engine->spaceMetaData();
    return spaces ? spaces->colour(space) : QColor();
}

quint32 EngineModelServices::spaceOrder(Archive::ObjectId space) const
{
    // Unsigned on purpose: a space without a rank sorts after every ranked one.
    const SpaceMetaData *spaces = m_engine->spaceMetaData();
    // An order of -1, for example, becomes 4294967295, the same value as without space data, while
    // 0 stays first.
    return spaces ? quint32(spaces->order(space)) : 0xFFFFFFFFu;
}

Archive::ObjectId EngineModelServices::objectUnderMouse(Archive::ArrayId arrayId) const
{
    const ItemUnderMouse *item = m_engine->itemUnderMouse();
    // An object of another array under the mouse counts as none for the asking model.
    return item && item->arrayId() == arrayId ? item->objectId() : Archive::INVALID_OBJECT;
}

quint8 EngineModelServices::sceneState(Archive::ObjectId scene) const
{
    const SceneStateMonitor *monitor = m_engine->sceneStateMonitor();
    return monitor ? monitor->state(scene) : 0;
}

std::optional<QIcon> EngineModelServices::mediaThumbnail(Archive::ObjectId clip)
{
    MediaMetaDataProvider *provider = m_engine->mediaMetaDataProvider();
    return provider ? provider->thumbnail(clip, false) : std::nullopt;
}
