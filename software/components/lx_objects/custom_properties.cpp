/*
 * Looks up, adds, removes and streams property values held in nested maps: kind, then property
 * name, then object id. A lookup for one object therefore walks all names of its kind and picks
 * out that object's entry. The add path checks the count limits before it changes anything, and
 * the write path cuts off whatever would still exceed a count.
 */
#include "lx_objects/custom_properties.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include "tarnix_core/util/debug.h"

#include <algorithm>
#include <limits>

QMap<QString, QString> CustomProperties::propertiesOf(quint32 kind, quint32 objectId) const
{
    QMap<QString, QString> result;
    const auto names = kinds.find(kind);
    if (names == kinds.end())
        return result;
    for (const auto &property : names->second) {
        const auto value = property.second.find(objectId);
        if (value != property.second.end())
            result.insert(property.first, value->second);
    }
    return result;
}

bool CustomProperties::addProperties(quint32 kind, quint32 objectId, const QMap<QString, QString> &properties)
{
    const auto names = kinds.find(kind);
    if (names == kinds.end())
        return true;
    // This first pass only counts and checks. Storing waits for the second loop, so a refusal
    // leaves the maps untouched.
    size_t newNames = 0;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const auto values = names->second.find(it.key());
        if (values == names->second.end()) {
            ++newNames;
            continue;
        }
        // An object that already has a value needs no new slot. With 65535 values stored, such an
        // object still passes, while a new one is refused.
        if (values->second.count(objectId) == 0 && values->second.size() >= MaxValues)
            return false;
    }
    // With 250 names present, five new ones reach 255 and fit; a sixth makes 256 and refuses the
    // whole call.
    if (names->second.size() + newNames > MaxNames)
        return false;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        // emplace does nothing when the object already has a value, which is what keeps existing
        // values from being replaced.
        names->second[it.key()].emplace(objectId, it.value());
    }
    return true;
}

QMap<QString, QString> CustomProperties::takeValues(quint32 kind, quint32 objectId)
{
    QMap<QString, QString> taken;
    const auto names = kinds.find(kind);
    if (names == kinds.end())
        return taken;
    for (auto &property : names->second) {
        const auto value = property.second.find(objectId);
        if (value == property.second.end())
            continue;
        taken.insert(property.first, value->second);
        property.second.erase(value);
    }
    return taken;
}

void CustomProperties::read(InStream &in)
{
    // Counts are one or two bytes wide, so they bound themselves.
    quint8 kindCount = 0;
    in >> kindCount;
    for (quint8 k = 0; k < kindCount; ++k) {
        quint32 kind = 0;
        quint8 nameCount = 0;
        in >> kind >> nameCount;
        // A kind that occurs twice in the stream gets its names merged into one entry, and for a
        // repeated object id the later value wins.
        Names &names = kinds[kind];
        for (quint8 n = 0; n < nameCount; ++n) {
            QString name;
            quint16 valueCount = 0;
            in >> name;
            if (in.version() >= 23) {
                in >> valueCount;
            } else {
                quint8 narrow = 0;
                in >> narrow;
                valueCount = narrow;
            }
            Values &values = names[name];
            for (quint16 i = 0; i < valueCount; ++i) {
                quint32 objectId = 0;
                QString value;
                in >> objectId >> value;
                values[objectId] = value;
            }
        }
    }
}

namespace {

// The counts are one and two bytes wide; entries past what a count can say
// are left out, so that the entries written always match their counts.
template <typename Count, typename Map, typename Write>
void writeCounted(OutStream &out, const Map &map, Write write)
{
    // The count goes out before the entries, so it has to be settled first. With 300 names and a
    // one-byte count, 255 are written, and the 45 that sort last are left out.
    const size_t count = std::min<size_t>(map.size(), std::numeric_limits<Count>::max());
    if (count < map.size())
        Tarnix::debugPrintf("Custom properties: %zu entries not stored\n", map.size() - count);
    out << Count(count);
    auto it = map.begin();
    for (size_t i = 0; i < count; ++i, ++it)
        write(*it);
}

} // namespace

void CustomProperties::write(OutStream &out) const
{
    writeCounted<quint8>(out, kinds, [&](const auto &kind) {
        out << kind.first;
        writeCounted<quint8>(out, kind.second, [&](const auto &name) {
            out << name.first;
            writeCounted<quint16>(out, name.second,
                                  [&](const auto &value) { out << value.first << value.second; });
        });
    });
}
