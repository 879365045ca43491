/*
 * Builds dates and bit vectors from the primitive reads, writes and tags that the concrete streams
 * supply. A reader mirrors its writer field by field between the same tag codes, so a change to
 * one side has to be made on the other. The input side also keeps a table of variants by number
 * that callers can set and look up.
 */
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include "tarnix_core/util/bitvector.h"
#include "tarnix_core/util/date_time.h"

#include <stdexcept>

namespace {

constexpr uint32_t DateTimeCode = 35;
constexpr uint32_t BitvectorCode = 24;

uint64_t rawBytesFor(uint64_t bits)
{
    // Rounds up, so 9 bits need 2 bytes; 64-bit arithmetic keeps a count near the 32-bit limit
    // from wrapping.
    return (bits + 7) / 8;
}

} // namespace

InStream::~InStream() = default;

InStream &InStream::operator>>(long long &value)
{
    // int64_t may be another type than long long; going through it gives both the same tag.
    int64_t wide = 0;
    *this >> wide;
    value = wide;
    return *this;
}

InStream &InStream::operator>>(Tarnix::DateTime &value)
{
    beginTag(DateTimeCode);
    // The writer sends a uint8_t, and the overload chosen decides the tag.
    uint8_t weekday = 0;
    *this >> value.second >> value.minute >> value.hour >> weekday >> value.day >> value.month >> value.year;
    value.weekday = weekday;
    endTag(DateTimeCode);
    return *this;
}

InStream &InStream::operator>>(bitvector &value)
{
    beginTag(BitvectorCode);
    uint32_t count = 0;
    *this >> count;
    const uint64_t bytes = rawBytesFor(count);
    // A damaged count must not make us allocate what the file cannot hold.
    if (bytes > bytesRemaining())
        throw std::runtime_error("Error reading from file");
    std::vector<uint32_t> words((bytes + 3) / 4, 0u);
    if (bytes != 0 && readRaw(words.data(), static_cast<uint32_t>(bytes)) != bytes)
        throw std::runtime_error("Error reading from file");
    for (uint32_t &word : words) {
        const auto *b = reinterpret_cast<const uint8_t *>(&word);
        // Bytes 01 02 00 00 become 0x00000201 on either byte order.
        word = uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
    }
    bitvector bits;
    bits.append(words.begin(), words.end());
    // Whole words were appended; 9 bits arrived as one word and the surplus is cut here.
    bits.resize(count);
    value = std::move(bits);
    endTag(BitvectorCode);
    return *this;
}

QVariant InStream::contextValue(uint32_t key) const
{
    return key < m_context.size() ? m_context[key] : QVariant();
}

void InStream::setContextValue(uint32_t key, const QVariant &value)
{
    // Slots skipped by the growth hold invalid variants, the same answer a key past the end gets.
    if (key >= m_context.size())
        m_context.resize(static_cast<size_t>(key) + 1);
    m_context[key] = value;
}

OutStream::~OutStream() = default;

OutStream &OutStream::operator<<(long long value)
{
    return *this << static_cast<int64_t>(value);
}

OutStream &OutStream::operator<<(const Tarnix::DateTime &value)
{
    beginTag(DateTimeCode, true);
    const uint8_t weekday = value.weekday;
    *this << value.second << value.minute << value.hour << weekday << value.day << value.month << value.year;
    endTag(DateTimeCode);
    return *this;
}

OutStream &OutStream::operator<<(const bitvector &value)
{
    beginTag(BitvectorCode, true);
    const uint32_t count = static_cast<uint32_t>(value.size());
    *this << count;
    const uint64_t bytes = rawBytesFor(count);
    std::vector<uint32_t> words(value.num_blocks(), 0u);
    boost::to_block_range(static_cast<const bitvector::Base &>(value), words.begin());
    // Bit i lies in byte i / 8 at bit i mod 8, whatever the host's byte order.
    std::vector<uint8_t> buffer(((bytes + 3) / 4) * 4, 0u);
    for (size_t w = 0; w < words.size() && w * 4 < buffer.size(); ++w)
        for (size_t b = 0; b < 4; ++b)
            buffer[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
    // For 9 bits the buffer has 4 bytes, of which 2 are written, the number the reader computes.
    if (bytes != 0)
        writeRaw(buffer.data(), static_cast<uint32_t>(bytes));
    endTag(BitvectorCode);
    return *this;
}
