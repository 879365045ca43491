#pragma once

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
    virtual OutStream &operator<<(const QByteArray &value) = 0;
    virtual OutStream &operator<<(const QPointF &value) = 0;
    virtual OutStream &operator<<(const QPoint &value) = 0;
    virtual OutStream &operator<<(const QString &value) = 0;
    virtual OutStream &operator<<(const bool &value) = 0;
    virtual OutStream &operator<<(const double &value) = 0;
    virtual OutStream &operator<<(const float &value) = 0;
    virtual OutStream &operator<<(const uint8_t &value) = 0;
    virtual OutStream &operator<<(const uint16_t &value) = 0;
    virtual OutStream &operator<<(const uint32_t &value) = 0;
    virtual OutStream &operator<<(const uint64_t &value) = 0;
    virtual OutStream &operator<<(const int8_t &value) = 0;
    virtual OutStream &operator<<(const int16_t &value) = 0;
    virtual OutStream &operator<<(const int32_t &value) = 0;
    virtual OutStream &operator<<(const int64_t &value) = 0;
    // The compound flag says further tagged values follow inside; it changes
    // only the text layout.
    virtual void beginTag(uint32_t code, bool compound) = 0;
    virtual void endTag(uint32_t code) = 0;
    virtual uint32_t writeRaw(const void *data, uint32_t length) = 0;

    uint16_t version() const { return m_version; }

private:
    uint16_t m_version;
};
