#pragma once

// The live-output link: while a consumer is registered, output drivers and
// trigger actions post it what goes out live.

#include "lx_objects/programming/dali_address.h"

#include <QEvent>

#include <cstdint>

class QObject;

namespace OutputLive {

// A consumer receives the events posted below; one at a time.
void registerConsumer(QObject *consumer);
void unregisterConsumer(QObject *consumer);
bool isActive();

// A DALI record for the live-output consumer.
class DaliOutputEvent : public QEvent
{
public:
    explicit DaliOutputEvent(const DaliAddress &record);
    static QEvent::Type eventType();

    DaliAddress address;
};

// Posts the record to the consumer; nothing without one.
void postDaliOutput(const DaliAddress &record);

} // namespace OutputLive

// Which addresses are live, as the consumer sets it: for each DALI
// interface a 64-bit set of live DALI addresses.
class OutputLiveMask
{
public:
    static OutputLiveMask &instance();

    void setDaliAddresses(uint8_t daliInterface, uint64_t addresses);
    uint64_t daliAddresses(uint8_t daliInterface) const;
    bool isDaliAddressLive(uint8_t daliInterface, uint8_t address) const;
    void clear();
};
