#include "lx_objects/hadrel_config_data.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {

using ModelStreams::MAP_TAG;
using ModelStreams::SET_TAG;

void readSetMap(InStream &in, HadrelConfigData::SetMap &map)
{
    map.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "configuration map");
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        in >> key;
        std::set<quint32> values;
        in.beginTag(SET_TAG);
        const quint32 size = StreamCount::read(in, "configuration set");
        for (quint32 k = 0; k < size; ++k) {
            quint32 value = 0;
            in >> value;
            values.insert(value);
        }
        in.endTag(SET_TAG);
        map[key] = std::move(values);
    }
    in.endTag(MAP_TAG);
}

void writeSetMap(OutStream &out, const HadrelConfigData::SetMap &map)
{
    out.beginTag(MAP_TAG, true);
    out << quint32(map.size());
    for (const auto &entry : map) {
        out << entry.first;
        out.beginTag(SET_TAG, false);
        out << quint32(entry.second.size());
        for (quint32 value : entry.second)
            out << value;
        out.endTag(SET_TAG);
    }
    out.endTag(MAP_TAG);
}

} // namespace

void HadrelConfigData::read(InStream &in)
{
    in >> dataA >> dataB;
    if (in.version() >= 354)
        in >> label;
    readSetMap(in, mapA);
    readSetMap(in, mapB);
    readSetMap(in, mapC);
}

void HadrelConfigData::write(OutStream &out) const
{
    out << dataA << dataB << label;
    writeSetMap(out, mapA);
    writeSetMap(out, mapB);
    writeSetMap(out, mapC);
}
