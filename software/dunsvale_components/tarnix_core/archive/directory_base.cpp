#include "tarnix_core/archive/directory_base.h"

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <stdexcept>

namespace {

constexpr uint32_t MapCode = 8;
// One pair is at least a position and an id on the stream.
constexpr uint64_t MinimumPairBytes = 12;

void checkCount(const InStream &stream, uint32_t count)
{
    if (static_cast<uint64_t>(count) * MinimumPairBytes > stream.bytesRemaining())
        throw std::runtime_error("Error reading from file");
}

} // namespace

DirectoryBase::~DirectoryBase() = default;

void DirectoryBase::read(InStream &stream)
{
    stream.beginTag(MapCode);
    m_byPosition.clear();
    uint32_t count = 0;
    stream >> count;
    checkCount(stream, count);
    for (uint32_t i = 0; i < count; ++i) {
        decimal position = 0;
        uint32_t id = 0;
        stream >> position >> id;
        m_byPosition[position] = id;
    }
    stream.endTag(MapCode);

    stream.beginTag(MapCode);
    m_byObject.clear();
    stream >> count;
    checkCount(stream, count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = 0;
        decimal position = 0;
        stream >> id >> position;
        m_byObject[id] = position;
    }
    stream.endTag(MapCode);
}

void DirectoryBase::write(OutStream &stream) const
{
    stream.beginTag(MapCode, true);
    stream << static_cast<uint32_t>(m_byPosition.size());
    for (const auto &pair : m_byPosition)
        stream << pair.first << pair.second;
    stream.endTag(MapCode);
    stream.beginTag(MapCode, true);
    stream << static_cast<uint32_t>(m_byObject.size());
    for (const auto &pair : m_byObject)
        stream << pair.first << pair.second;
    stream.endTag(MapCode);
}
