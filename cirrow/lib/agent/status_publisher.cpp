#include "agent/status_publisher.h"

namespace Cirrow {

namespace {

constexpr uint8_t kAckTimeoutSecs = 5;
constexpr uint32_t kResendAfterSecs = 7;
constexpr int32_t kNotSent = 1;

void report(const StatusPublisher &publisher, Cirrow_ResponseCode_t code)
{
    if (publisher.callback)
        publisher.callback(code, publisher.callback_context);
}

Cirrow_ResponseCode_t send(StatusPublisher &publisher)
{
    Cirrow_ResponseCode_t rc =
        cirrow_shadow_update(publisher.update_text.c_str(), publisher.shadow, status_publisher_ack_callback,
                             &publisher, kAckTimeoutSecs);
    if (rc == CIRROW_SUCCESS) {
        publisher.state = PublisherAwaitingAck;
        cirrow_timer_countdown_secs(&publisher.timer, kResendAfterSecs);
    } else if (rc == CIRROW_NETWORK_DISCONNECTED) {
        publisher.state = PublisherWaitingForReconnection;
    }
    return rc;
}

} // namespace

void status_publisher_init(StatusPublisher &publisher)
{
    publisher.state = PublisherDisabled;
    publisher.callback = nullptr;
    publisher.callback_context = nullptr;
    publisher.shadow = cirrow_shadow_get_unnamed_shadow();
    cirrow_timer_init(&publisher.timer);
    status_dom_init(publisher.dom);
}

void status_publisher_reset(StatusPublisher &publisher)
{
    publisher.state = PublisherDisabled;
    publisher.update_text.clear();
    publisher.update_text.shrink_to_fit();
    publisher.callback = nullptr;
    publisher.callback_context = nullptr;
    cirrow_timer_init(&publisher.timer);
    status_dom_reset(publisher.dom);
}

void status_publisher_set_callback(StatusPublisher &publisher, StatusPublisherCallback callback,
                                   void *context)
{
    publisher.callback = callback;
    publisher.callback_context = context;
}

void status_publisher_set_named_shadow(StatusPublisher &publisher, Cirrow_Shadow_Name *shadow)
{
    publisher.shadow = shadow;
}

void status_publisher_enable(StatusPublisher &publisher)
{
    publisher.state = PublisherIdle;
}

Cirrow_ResponseCode_t status_publisher_update(StatusPublisher &publisher)
{
    if (publisher.state == PublisherSendPending)
        return send(publisher);
    if (!status_dom_has_update(publisher.dom))
        return CIRROW_SUCCESS;
    switch (publisher.state) {
    case PublisherIdle:
        publisher.update_text = generate_status_shadow_update(publisher.dom);
        publisher.state = PublisherSendPending;
        return send(publisher);
    case PublisherAwaitingAck:
        if (!cirrow_timer_has_expired(&publisher.timer))
            return CIRROW_SUCCESS;
        publisher.state = PublisherSendPending;
        return send(publisher);
    default:
        // Disabled or parked until reconnection: the change waits.
        return static_cast<Cirrow_ResponseCode_t>(kNotSent);
    }
}

Cirrow_ResponseCode_t status_publisher_on_reconnection(StatusPublisher &publisher)
{
    if (publisher.state == PublisherWaitingForReconnection)
        publisher.state = PublisherSendPending;
    return status_publisher_update(publisher);
}

void status_publisher_ack_callback(int32_t action, int32_t status, const char *, void *context)
{
    auto *publisher = static_cast<StatusPublisher *>(context);
    if (!publisher)
        return;
    if (action > CIRROW_SHADOW_ACTION_DELETE) {
        report(*publisher, CIRROW_ERROR);
        return;
    }
    if (publisher->state != PublisherAwaitingAck)
        return;
    switch (status) {
    case CIRROW_SHADOW_ACK_TIMEOUT:
        publisher->state = PublisherSendPending;
        break;
    case CIRROW_SHADOW_ACK_REJECTED:
        if (action == CIRROW_SHADOW_ACTION_UPDATE)
            publisher->state = PublisherSendPending;
        else if (action == CIRROW_SHADOW_ACTION_GET)
            report(*publisher, CIRROW_SHADOW_REJECTED);
        break;
    case CIRROW_SHADOW_ACK_ACCEPTED:
        if (action == CIRROW_SHADOW_ACTION_UPDATE)
            publisher->state = PublisherIdle;
        report(*publisher, CIRROW_SUCCESS);
        break;
    default:
        report(*publisher, CIRROW_ERROR);
        break;
    }
}

} // namespace Cirrow
