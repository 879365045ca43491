/*
 * Feeds arbitrary bytes to the hand-over reader through a random-access buffer; accepting and
 * rejecting them are both fine.
 */
#include "crash_monitor/crash_hand_over.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CrashHandOver handOver;
    readCrashHandOver(buffer, handOver);
    return 0;
}
