#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QtEndian>

#include <cstdint>
#include <cstring>
#include <type_traits>

// How the binary archive stream lays out its hot values: Qt's data stream at
// version 16, big-endian, reals in double precision. Each encoder writes the
// value at `at`, which has room for size() bytes, and returns the end.
namespace BinaryLayout {

template <class T> constexpr int64_t size(const T &) { return sizeof(T); }
constexpr int64_t size(const float &) { return 8; }
constexpr int64_t size(const QPointF &) { return 16; }
// A byte count (all ones for a null string), then UTF-16 units.
inline int64_t size(const QString &value) { return 4 + 2 * int64_t(value.size()); }
inline int64_t size(const QByteArray &value) { return 4 + int64_t(value.size()); }

template <class T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value, int> = 0>
inline char *put(char *at, T value)
{
    // Qt swaps its own fixed-width types only (not long).
    using Wire = std::conditional_t<sizeof(T) == 8, quint64,
                                    std::conditional_t<sizeof(T) == 4, quint32,
                                                       std::conditional_t<sizeof(T) == 2, quint16, quint8>>>;
    qToBigEndian(static_cast<Wire>(value), at);
    return at + sizeof(T);
}

inline char *put(char *at, bool value)
{
    *at = value ? 1 : 0;
    return at + 1;
}

inline char *put(char *at, double value)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return put(at, bits);
}

inline char *put(char *at, float value)
{
    return put(at, double(value));
}

inline char *put(char *at, const QPointF &value)
{
    return put(put(at, value.x()), value.y());
}

inline char *put(char *at, const QString &value)
{
    if (value.isNull())
        return put(at, uint32_t(0xFFFFFFFFu));
    const int length = value.size();
    at = put(at, uint32_t(length) * 2u);
    // Text and destination never overlap; saying so lets the loop run in
    // vector steps without a check first.
    const QChar *__restrict characters = value.constData();
    char *__restrict units = at;
    for (int i = 0; i < length; ++i)
        qToBigEndian(characters[i].unicode(), units + 2 * i);
    return at + 2 * length;
}

inline char *put(char *at, const QByteArray &value)
{
    if (value.isNull())
        return put(at, uint32_t(0xFFFFFFFFu));
    const int length = value.size();
    at = put(at, uint32_t(length));
    std::memcpy(at, value.constData(), size_t(length));
    return at + length;
}

// A tag is its code alone, in 16 bits; nothing marks its end.
inline char *putTag(char *at, uint32_t code)
{
    return put(at, static_cast<int16_t>(code));
}
constexpr int64_t TagSize = 2;

} // namespace BinaryLayout
