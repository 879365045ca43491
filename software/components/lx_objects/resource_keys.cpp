#include "lx_objects/resource_keys.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/stream_count.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
} // namespace

void ResourceKeys::read(InStream &in)
{
    // Stored projects carry one word ahead of the map, which means nothing.
    quint32 ignored = 0;
    in >> ignored;
    names.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, "resource keys");
    for (quint32 i = 0; i < count; ++i) {
        quint32 key = 0;
        QString name;
        in >> key >> name;
        names[key] = name;
    }
    in.endTag(MAP_TAG);
}

void ResourceKeys::write(OutStream &out) const
{
    // The leading word is written too, so what is written reads back.
    out << quint32(0);
    out.beginTag(MAP_TAG, true);
    out << quint32(names.size());
    for (const auto &entry : names)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

QString ResourceKeys::nameOf(quint32 key) const
{
    // All ones is the "no resource" key, whatever a file stored under it.
    if (key == 0xFFFFFFFF)
        return QString();
    const auto found = names.find(key);
    return found == names.end() ? QString() : found->second;
}

std::set<quint32> ResourceKeys::keysFor(const QString &name) const
{
    std::set<quint32> keys;
    for (const auto &entry : names)
        if (entry.second == name)
            keys.insert(entry.first);
    return keys;
}
