#pragma once

#include <cstdint>

// The hand-over between the desktop application's crash handler and the crash monitor, over a
// UNIX stream socket that the monitor listens on at <private crash folder>/<desktop pid>.
//
// 1. At start the client connects and sends REGISTER; the monitor answers REGISTERED.
// 2. On a crash the client sends DUMP_REQUEST with the crashing thread, the signal and the address
//    of its signal context (in the client's memory, for the monitor to read with
//    process_vm_readv; the client allows this with PR_SET_PTRACER) and waits for DUMP_DONE,
//    whose status is 1 when the monitor wrote the dump to `path`.
// Both ends run on one machine: native byte order, fixed-size records.
namespace Os::CrashHandover {

constexpr uint32_t MAGIC = 0x4B43524Eu;
constexpr uint32_t VERSION = 1;
constexpr int REGISTER_TIMEOUT_MS = 1000;
constexpr int DUMP_TIMEOUT_MS = 60000;

enum MessageType : uint32_t {
    REGISTER = 1,
    REGISTERED = 2,
    DUMP_REQUEST = 3,
    DUMP_DONE = 4,
};

struct Message
{
    uint32_t magic = MAGIC;
    uint32_t version = VERSION;
    uint32_t type = 0;
    int32_t pid = 0;
    int32_t tid = 0;
    int32_t signal = 0;
    int32_t code = 0;
    int32_t status = 0;
    uint64_t faultAddress = 0;
    uint64_t contextAddress = 0;
    char path[256] = {};
};
static_assert(sizeof(Message) == 304, "hand-over record size is part of the protocol");

} // namespace Os::CrashHandover
