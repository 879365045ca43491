#pragma once

#include "agent/status_dom.h"

#include "core/shadow.h"
#include "core/timer.h"

#include <cstdint>
#include <string>

namespace Cirrow {

enum StatusPublisherState : int32_t
{
    PublisherDisabled = 0,
    PublisherIdle = 1,
    PublisherSendPending = 2,
    PublisherAwaitingAck = 3,
    PublisherWaitingForReconnection = 4,
};

using StatusPublisherCallback = void (*)(int32_t code, void *context);

// Sends one shadow's status changes as "reported" updates and follows their acknowledgement.
struct StatusPublisher
{
    StatusDom dom;
    int32_t state = PublisherDisabled;
    std::string update_text;
    Cirrow_Timer timer{};
    Cirrow_Shadow_Name *shadow = nullptr;
    StatusPublisherCallback callback = nullptr;
    void *callback_context = nullptr;
};

void status_publisher_init(StatusPublisher &publisher);
void status_publisher_reset(StatusPublisher &publisher);
void status_publisher_set_callback(StatusPublisher &publisher, StatusPublisherCallback callback,
                                   void *context);
void status_publisher_set_named_shadow(StatusPublisher &publisher, Cirrow_Shadow_Name *shadow);
void status_publisher_enable(StatusPublisher &publisher);
Cirrow_ResponseCode_t status_publisher_update(StatusPublisher &publisher);
Cirrow_ResponseCode_t status_publisher_on_reconnection(StatusPublisher &publisher);
void status_publisher_ack_callback(int32_t action, int32_t status, const char *document, void *publisher);

} // namespace Cirrow
