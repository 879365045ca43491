/*
 * Reads the web interface record in its stored forms and writes the current one, which is just the
 * flag and the text. Data that older versions carried besides is read into locals and discarded,
 * because skipping it would leave the stream at the wrong position for the fields that follow.
 */
#include "lx_objects/web_interface_properties.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
} // namespace

void WebInterfaceProperties::read(InStream &in)
{
    const quint16 v = in.version();
    // Versions 300 to 368 hold a tagged map plus one extra byte, versions 8 to 299 an untagged
    // list with an 8-bit count. Below 8 and from 369 on there are no entries.
    if (v >= 300 && v < 369) {
        in.beginTag(MAP_TAG);
        const quint32 count = StreamCount::read(in, "web interface entries");
        for (quint32 i = 0; i < count; ++i) {
            QString key;
            WebInterfaceLegacyEntry entry;
            in >> key;
            in.beginTag(WebInterfaceLegacyEntry::TYPE_CODE);
            in >> entry.data >> entry.option;
            in.endTag(WebInterfaceLegacyEntry::TYPE_CODE);
        }
        in.endTag(MAP_TAG);
        quint8 dropped = 0;
        in >> dropped;
    } else if (v >= 8 && v < 300) {
        quint8 count = 0;
        in >> count;
        for (quint8 i = 0; i < count; ++i) {
            QString key;
            in >> key;
            // The type must match the stored one even though the value is dropped: version 16
            // holds a QString here, version 17 a QByteArray.
            if (v >= 17) {
                QByteArray data;
                in >> data;
            } else {
                QString data;
                in >> data;
            }
            quint8 option = 0;
            in >> option;
        }
    }
    if (v >= 21)
        in >> flag;
    in >> text;
    // Sits after the text, so it has to be consumed last. Version 50, for example, reads entries,
    // flag, text and then this array.
    if (v < 70) {
        QByteArray dropped;
        in >> dropped;
    }
}

void WebInterfaceProperties::write(OutStream &out) const
{
    out << flag << text;
}
