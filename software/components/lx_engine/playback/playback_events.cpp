/*
 * Carries playback changes as custom Qt events that own their payload by value. Each class
 * registers its type number when eventType() is first called and keeps it in a function-local
 * static, so later calls return the same number. spaceLevels is no constructor argument and starts
 * at zero.
 */
#include "lx_engine/playback/playback_events.h"

#include <utility>

namespace PlaybackAPI {

GroupFaderChangeEvent::GroupFaderChangeEvent(int32_t k, const bitvector &bits)
    : QEvent(eventType()), changed(bits), kind(k)
{}

QEvent::Type GroupFaderChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

SpaceStatesChangeEvent::SpaceStatesChangeEvent(bitvector spaces, std::vector<SceneStateChange> changes)
    : QEvent(eventType()), changed(std::move(spaces)), sceneChanges(std::move(changes))
{}

QEvent::Type SpaceStatesChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

SpaceOverrideChangeEvent::SpaceOverrideChangeEvent(std::map<uint32_t, OverrideValues> values)
    : QEvent(eventType()), overrides(std::move(values))
{}

QEvent::Type SpaceOverrideChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace PlaybackAPI
