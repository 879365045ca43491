#pragma once

// Messages laid out byte by byte, apart from the library's builders, and the
// controller network's log lines as a test sees them.

#include "tarnix_core/util/log.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <mutex>

namespace NetTest {

// A message laid out by hand, byte by byte, apart from the library's builders.
struct Raw
{
    explicit Raw(uint16_t type, int length) : bytes(length, '\0')
    {
        const uint8_t head[] = {0x93, 0x81, 0x7F, 0x5D, 0, 0, uint8_t(length >> 8), uint8_t(length), uint8_t(type >> 8),
                                uint8_t(type), 0, 0};
        for (int i = 0; i < 12 && i < length; ++i)
            bytes[i] = char(head[i]);
    }
    Raw &at(int offset, std::initializer_list<int> values)
    {
        for (int v : values)
            bytes[offset++] = char(v);
        return *this;
    }
    Raw &text(int offset, const char *t)
    {
        for (; *t; ++t)
            bytes[offset++] = *t;
        return *this;
    }
    // Cut the bytes, the header still stating the full length.
    QByteArray cut(int size) const { return bytes.left(size); }
    // The bytes and the header both shortened.
    QByteArray shortened(int size) const
    {
        QByteArray b = bytes.left(size);
        b[6] = char(size >> 8);
        b[7] = char(size);
        return b;
    }
    QByteArray bytes;
};

// Collects the log lines written while it lives.
class LogCapture
{
public:
    LogCapture() { Tarnix::addLogSink(&LogCapture::sink, this); }
    ~LogCapture() { Tarnix::removeLogSink(&LogCapture::sink); }

    QStringList lines() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lines;
    }
    bool contains(const QString &text) const
    {
        const QStringList all = lines();
        for (const QString &line : all) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    static void sink(uint32_t, int64_t, const char *text, void *user)
    {
        auto *self = static_cast<LogCapture *>(user);
        std::lock_guard<std::mutex> lock(self->m_mutex);
        self->m_lines << QString::fromUtf8(text).trimmed();
    }

    mutable std::mutex m_mutex;
    QStringList m_lines;
};

} // namespace NetTest
