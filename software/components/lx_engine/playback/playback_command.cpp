/*
 * Builds, moves and frees the records that carry requests to the engine thread. The code of a
 * record decides which field holds an owned heap pointer: id with param1, value, or buffer. The
 * factories allocate a payload and count it, a move copies the fields and blanks the source's
 * pointer, and the destructor frees what is still owned and lowers the count. A new code with a
 * payload has to be known to ownsPayload, releaseOwnership and freePayload alike.
 */
#include "lx_engine/playback/playback_command.h"

#include "lx_objects/programming/look.h"

#include <utility>

namespace {
std::atomic<int64_t> playbackLivePayloads{0};
}

PlaybackCommand::PlaybackCommand(PlaybackCommand &&other) noexcept
    : code(other.code), value(other.value), id(other.id), param1(other.param1), param2(other.param2),
      param3(other.param3), buffer(other.buffer)
{
    // Blanks only the owned pointer, so the source's destructor finds nothing to free.
    other.releaseOwnership();
}

PlaybackCommand &PlaybackCommand::operator=(PlaybackCommand &&other) noexcept
{
    if (this != &other) {
        // The old payload goes while code still tells its type; after the next line it could no
        // longer be freed correctly.
        freePayload();
        code = other.code;
        value = other.value;
        id = other.id;
        param1 = other.param1;
        param2 = other.param2;
        param3 = other.param3;
        buffer = other.buffer;
        other.releaseOwnership();
    }
    return *this;
}

PlaybackCommand::~PlaybackCommand()
{
    freePayload();
}

Look *PlaybackCommand::lookPointer() const
{
    // id is the low half: id 0x89ABCDEF with param1 0x12 is the address 0x1289ABCDEF.
    const uint64_t bits = uint64_t(id) | uint64_t(uint32_t(param1)) << 32;
    return reinterpret_cast<Look *>(uintptr_t(bits));
}

void PlaybackCommand::setLookPointer(Look *look)
{
    const uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(look));
    id = uint32_t(bits);
    param1 = int32_t(uint32_t(bits >> 32));
}

PlaybackCommand PlaybackCommand::liveLook(int32_t playback, const Look &look, int32_t fade)
{
    PlaybackCommand command(SetLiveLook);
    // Playback and fade go into value because the look pointer takes up id and param1.
    command.setWords(playback, fade);
    command.setLookPointer(new Look(look));
    ++playbackLivePayloads;
    return command;
}

PlaybackCommand PlaybackCommand::override(uint32_t code, int32_t objectId, const OverrideValues &values)
{
    PlaybackCommand command(code);
    auto *payload = new OverridePayload;
    payload->objectId = objectId;
    payload->values = values;
    command.value = uint64_t(reinterpret_cast<uintptr_t>(payload));
    ++playbackLivePayloads;
    return command;
}

PlaybackCommand PlaybackCommand::fixtureSetOverride(const bitvector &fixtures, const OverrideValues &values)
{
    PlaybackCommand command(SetFixtureSetOverride);
    auto *payload = new FixtureSetOverridePayload;
    payload->fixtures = fixtures;
    payload->values = values;
    command.value = uint64_t(reinterpret_cast<uintptr_t>(payload));
    ++playbackLivePayloads;
    return command;
}

PlaybackCommand PlaybackCommand::withBuffer(uint32_t code, const uint8_t *data, size_t size)
{
    PlaybackCommand command(code);
    // An empty buffer still gets one byte, so the pointer is not null and the count raised below
    // is lowered again on free.
    command.buffer = new uint8_t[size ? size : 1];
    if (size)
        std::memcpy(command.buffer, data, size);
    ++playbackLivePayloads;
    return command;
}

bool PlaybackCommand::ownsPayload() const
{
    switch (code) {
    case SetLiveLook:
        return lookPointer() != nullptr;
    case SetFixtureOverride:
    case SetGroupOverride:
    case Unused15:
    case SetSpaceOverride:
    case SetFixtureSetOverride:
        return value != 0;
    case Buffer26:
    case Buffer27:
        return buffer != nullptr;
    default:
        return false;
    }
}

void PlaybackCommand::releaseOwnership()
{
    switch (code) {
    case SetLiveLook:
        setLookPointer(nullptr);
        break;
    case SetFixtureOverride:
    case SetFixtureSetOverride:
    case SetGroupOverride:
    case Unused15:
    case SetSpaceOverride:
        value = 0;
        break;
    case Buffer26:
    case Buffer27:
        buffer = nullptr;
        break;
    default:
        break;
    }
}

void PlaybackCommand::freePayload()
{
    // Without this check the default branch below would delete value for codes that keep a time
    // there.
    if (!ownsPayload())
        return;
    switch (code) {
    case SetLiveLook:
        delete lookPointer();
        break;
    case SetFixtureSetOverride:
        delete fixtureSetPayload();
        break;
    case Buffer26:
    case Buffer27:
        delete[] buffer;
        break;
    default:
        delete overridePayload();
        break;
    }
    --playbackLivePayloads;
    releaseOwnership();
}

int64_t PlaybackCommand::livePayloadCount()
{
    return playbackLivePayloads.load();
}
