/*
 * Streams an IO-module instance and provides the tagged map of names to variants that modules and
 * instances share. An instance is stored as module id, scope, properties and user id, in that
 * order, with older forms of scope and user id converted on reading.
 */
#include "lx_objects/io_module_instance.h"
#include "lx_objects/model_streams.h"

#include "lx_objects/clone.h"
#include "lx_objects/io_module_variables.h"
#include "lx_objects/stream_count.h"
#include "lx_objects/stream_values.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

namespace {
using ModelStreams::MAP_TAG;
}

void IoModuleStreams::readVariantMap(InStream &in, std::map<QString, QVariant> &map, const char *what)
{
    map.clear();
    in.beginTag(MAP_TAG);
    const quint32 count = StreamCount::read(in, what);
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        QVariant value;
        in >> key >> value;
        // A repeated key keeps its last value.
        map[key] = value;
    }
    in.endTag(MAP_TAG);
}

void IoModuleStreams::writeVariantMap(OutStream &out, const std::map<QString, QVariant> &map)
{
    out.beginTag(MAP_TAG, true);
    out << quint32(map.size());
    for (const auto &entry : map)
        out << entry.first << entry.second;
    out.endTag(MAP_TAG);
}

void IoMInstance::read(InStream &in)
{
    registerIoMVariableType();
    const quint16 v = in.version();
    in >> ioModuleId;
    // The scope travels unsigned and is cast back, so -4 is written as 4294967292 and returns as
    // -4. Streams before 142 have no scope and get -4.
    if (v >= 142)
        scope = qint32(readStreamValue<quint32>(in));
    else
        scope = -4;
    IoModuleStreams::readVariantMap(in, properties, "IO-module instance properties");
    if (v >= 300) {
        userId.readTagged(in);
    } else {
        // The older form stores the name before the number, the reverse of the constructor's
        // arguments, so the two reads must not be swapped.
        const QString name = readStreamValue<QString>(in);
        const quint16 number = readStreamValue<quint16>(in);
        userId = UserObjectId(number, name);
    }
}

void IoMInstance::write(OutStream &out) const
{
    registerIoMVariableType();
    out << ioModuleId << quint32(scope);
    IoModuleStreams::writeVariantMap(out, properties);
    userId.writeTagged(out);
}

IoMInstance *IoMInstance::clone() const
{
    return cloneWithoutId(*this);
}

QVariant IoMInstance::property(const QString &key) const
{
    const auto it = properties.find(key);
    return it == properties.end() ? QVariant() : it->second;
}
