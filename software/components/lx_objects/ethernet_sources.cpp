/*
 * Streams the table as one count byte followed by a mode byte, address and port per slot, in the
 * same order both ways, so the two methods must change together.
 */
#include "lx_objects/ethernet_sources.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

void EthernetSources::read(InStream &in)
{
    // The table has a fixed size whatever count the file gives.
    quint8 ignoredCount = 0;
    in >> ignoredCount;
    for (Source &source : sources) {
        quint8 mode = 0;
        in >> mode >> source.address >> source.port;
        source.mode = mode;
    }
}

void EthernetSources::write(OutStream &out) const
{
    out << quint8(SOURCE_COUNT);
    for (const Source &source : sources)
        out << quint8(source.mode) << source.address << source.port;
}
