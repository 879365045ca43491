#pragma once

#include "tarnix_core/io/binary_layout.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QUuid>
#include <QVariant>

#include <cstdint>

class bitvector;
namespace Tarnix {
struct DateTime;
}

// The writing side of the archive streams; the version is fixed when the
// concrete stream is made and goes into the file header.
//
// The hot values (numbers, reals, strings, byte arrays, points and tags) have
// a non-virtual front: a writer in the binary layout lends the front a window
// of its memory, and values that fit there are appended inline. The rest, and
// every value of a writer that lends no window, reach the virtual writers.
class OutStream
{
public:
    explicit OutStream(uint16_t version) : m_version(version) {}
    OutStream(const OutStream &) = delete;
    OutStream &operator=(const OutStream &) = delete;
    virtual ~OutStream();

    virtual bool isOk() const = 0;
    virtual OutStream &operator<<(long long value);
    virtual OutStream &operator<<(const Tarnix::DateTime &value);
    virtual OutStream &operator<<(const bitvector &value);
    virtual OutStream &operator<<(const QStringList &value) = 0;
    virtual OutStream &operator<<(const QVariant &value) = 0;
    virtual OutStream &operator<<(const QSizeF &value) = 0;
    virtual OutStream &operator<<(const QSize &value) = 0;
    virtual OutStream &operator<<(const QRectF &value) = 0;
    virtual OutStream &operator<<(const QRect &value) = 0;
    virtual OutStream &operator<<(const QTime &value) = 0;
    virtual OutStream &operator<<(const QDate &value) = 0;
    virtual OutStream &operator<<(const QDateTime &value) = 0;
    virtual OutStream &operator<<(const QUuid &value) = 0;
    virtual OutStream &operator<<(const QPoint &value) = 0;
    OutStream &operator<<(const QByteArray &value) { return append(value); }
    OutStream &operator<<(const QPointF &value) { return append(value); }
    OutStream &operator<<(const QString &value) { return append(value); }
    OutStream &operator<<(const bool &value) { return append(value); }
    OutStream &operator<<(const double &value) { return append(value); }
    OutStream &operator<<(const float &value) { return append(value); }
    OutStream &operator<<(const uint8_t &value) { return append(value); }
    OutStream &operator<<(const uint16_t &value) { return append(value); }
    OutStream &operator<<(const uint32_t &value) { return append(value); }
    OutStream &operator<<(const uint64_t &value) { return append(value); }
    OutStream &operator<<(const int8_t &value) { return append(value); }
    OutStream &operator<<(const int16_t &value) { return append(value); }
    OutStream &operator<<(const int32_t &value) { return append(value); }
    OutStream &operator<<(const int64_t &value) { return append(value); }
    // The compound flag says further tagged values follow inside; it changes
    // only the text layout.
    void beginTag(uint32_t code, bool compound)
    {
        if (Q_LIKELY(m_windowEnd - m_window >= BinaryLayout::TagSize))
            m_window = BinaryLayout::putTag(m_window, code);
        else
            writeBeginTag(code, compound);
    }
    void endTag(uint32_t code)
    {
        // The binary layout marks no tag ends.
        if (!m_window)
            writeEndTag(code);
    }
    virtual uint32_t writeRaw(const void *data, uint32_t length) = 0;

    uint16_t version() const { return m_version; }

protected:
    virtual OutStream &writeValue(const QByteArray &value) = 0;
    virtual OutStream &writeValue(const QPointF &value) = 0;
    virtual OutStream &writeValue(const QString &value) = 0;
    virtual OutStream &writeValue(const bool &value) = 0;
    virtual OutStream &writeValue(const double &value) = 0;
    virtual OutStream &writeValue(const float &value) = 0;
    virtual OutStream &writeValue(const uint8_t &value) = 0;
    virtual OutStream &writeValue(const uint16_t &value) = 0;
    virtual OutStream &writeValue(const uint32_t &value) = 0;
    virtual OutStream &writeValue(const uint64_t &value) = 0;
    virtual OutStream &writeValue(const int8_t &value) = 0;
    virtual OutStream &writeValue(const int16_t &value) = 0;
    virtual OutStream &writeValue(const int32_t &value) = 0;
    virtual OutStream &writeValue(const int64_t &value) = 0;
    virtual void writeBeginTag(uint32_t code, bool compound) = 0;
    virtual void writeEndTag(uint32_t code) = 0;

    // Only a writer in the binary layout lends a window: [at, end) of its
    // own memory, which the front fills, moving `at` along; an empty one when
    // every value must reach the writer. Writers that lend none mark tag ends.
    void lendWindow(char *at, char *end)
    {
        m_window = at;
        m_windowEnd = end;
    }
    char *windowAt() const { return m_window; }

private:
    template <class T> OutStream &append(const T &value)
    {
        if (Q_UNLIKELY(m_windowEnd - m_window < BinaryLayout::size(value)))
            return writeValue(value);
        m_window = BinaryLayout::put(m_window, value);
        return *this;
    }

    char *m_window = nullptr;
    char *m_windowEnd = nullptr;
    uint16_t m_version;
};
