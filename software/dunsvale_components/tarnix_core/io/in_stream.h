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
#include <vector>

class bitvector;
namespace Tarnix {
struct DateTime;
}

// The reading side of the archive streams: one operation per value type,
// tags, raw bytes, the stream version and keyed context values. Readers must
// call exactly the sequence the writer produced.
class InStream
{
public:
    static constexpr uint16_t NoVersion = 0xFFFF;

    InStream() = default;
    InStream(const InStream &) = delete;
    InStream &operator=(const InStream &) = delete;
    virtual ~InStream();

    virtual bool isOk() const = 0;
    virtual InStream &operator>>(long long &value);
    virtual InStream &operator>>(Tarnix::DateTime &value);
    virtual InStream &operator>>(bitvector &value);
    virtual InStream &operator>>(QStringList &value) = 0;
    virtual InStream &operator>>(QVariant &value) = 0;
    virtual InStream &operator>>(QSizeF &value) = 0;
    virtual InStream &operator>>(QSize &value) = 0;
    virtual InStream &operator>>(QRectF &value) = 0;
    virtual InStream &operator>>(QRect &value) = 0;
    virtual InStream &operator>>(QTime &value) = 0;
    virtual InStream &operator>>(QDate &value) = 0;
    virtual InStream &operator>>(QDateTime &value) = 0;
    virtual InStream &operator>>(QUuid &value) = 0;
    virtual InStream &operator>>(QByteArray &value) = 0;
    virtual InStream &operator>>(QPointF &value) = 0;
    virtual InStream &operator>>(QPoint &value) = 0;
    virtual InStream &operator>>(QString &value) = 0;
    virtual InStream &operator>>(bool &value) = 0;
    virtual InStream &operator>>(double &value) = 0;
    virtual InStream &operator>>(float &value) = 0;
    virtual InStream &operator>>(uint8_t &value) = 0;
    virtual InStream &operator>>(uint16_t &value) = 0;
    virtual InStream &operator>>(uint32_t &value) = 0;
    virtual InStream &operator>>(uint64_t &value) = 0;
    virtual InStream &operator>>(int8_t &value) = 0;
    virtual InStream &operator>>(int16_t &value) = 0;
    virtual InStream &operator>>(int32_t &value) = 0;
    virtual InStream &operator>>(int64_t &value) = 0;
    // Fails unless the next tag is the expected one.
    virtual void beginTag(uint32_t expectedCode) = 0;
    virtual void endTag(uint32_t code) = 0;
    // Answers the number of bytes read; no length is stored.
    virtual uint32_t readRaw(void *buffer, uint32_t length) = 0;
    // The code of the next opening tag, not consumed.
    virtual uint32_t peekTag() = 0;
    // An upper bound of the bytes left to read, so that counts read from a
    // file can be checked before anything is allocated for them.
    virtual uint64_t bytesRemaining() const = 0;

    uint16_t version() const { return m_version; }
    QVariant contextValue(uint32_t key) const;
    void setContextValue(uint32_t key, const QVariant &value);
    size_t contextSize() const { return m_context.size(); }

protected:
    void setVersion(uint16_t version) { m_version = version; }

private:
    uint16_t m_version = NoVersion;
    std::vector<QVariant> m_context;
};
