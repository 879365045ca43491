#include "lx_engine/playback/playback_events.h"

namespace PlaybackAPI {

GroupFaderChangeEvent::GroupFaderChangeEvent(int32_t k, const bitvector &bits)
    : QEvent(eventType()), changed(bits), kind(k)
{}

QEvent::Type GroupFaderChangeEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

} // namespace PlaybackAPI
