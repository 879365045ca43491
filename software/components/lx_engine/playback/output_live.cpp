#include "lx_engine/playback/output_live.h"

#include <QCoreApplication>
#include <QPointer>

#include <array>
#include <mutex>

namespace {

struct OutputLiveState
{
    std::mutex mutex;
    QPointer<QObject> consumer;
    std::array<uint64_t, 256> daliMasks{};
};

OutputLiveState &outputLiveState()
{
    static OutputLiveState state;
    return state;
}

} // namespace

void OutputLive::registerConsumer(QObject *consumer)
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.consumer = consumer;
}

void OutputLive::unregisterConsumer(QObject *consumer)
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.consumer == consumer)
        state.consumer = nullptr;
}

bool OutputLive::isActive()
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return !state.consumer.isNull();
}

OutputLive::DaliOutputEvent::DaliOutputEvent(const DaliAddress &record) : QEvent(eventType()), address(record) {}

QEvent::Type OutputLive::DaliOutputEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void OutputLive::postDaliOutput(const DaliAddress &record)
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.consumer)
        QCoreApplication::postEvent(state.consumer.data(), new DaliOutputEvent(record));
}

OutputLiveMask &OutputLiveMask::instance()
{
    static OutputLiveMask mask;
    return mask;
}

void OutputLiveMask::setDaliAddresses(uint8_t daliInterface, uint64_t addresses)
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.daliMasks[daliInterface] = addresses;
}

uint64_t OutputLiveMask::daliAddresses(uint8_t daliInterface) const
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    return state.daliMasks[daliInterface];
}

bool OutputLiveMask::isDaliAddressLive(uint8_t daliInterface, uint8_t address) const
{
    return (daliAddresses(daliInterface) >> (address & 0x3F)) & 1;
}

void OutputLiveMask::clear()
{
    OutputLiveState &state = outputLiveState();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.daliMasks.fill(0);
}
