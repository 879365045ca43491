#include "tarnix_core/io/binary_out_stream.h"

#include "tarnix_core/util/debug.h"

#include <QtEndian>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

constexpr int WriterStreamVersion = QDataStream::Qt_5_4;
constexpr const char *FlushFailedMessage = "BinaryOutStream file flush failed";

} // namespace

BinaryOutStream::BinaryOutStream(uint16_t version) : OutStream(version), m_block(new char[BlockSize])
{
    // Reserved, so emptying it keeps its memory.
    m_encoded.reserve(4096);
    m_buffer.setBuffer(&m_encoded);
    m_buffer.open(QIODevice::WriteOnly);
    m_stream.setDevice(&m_buffer);
    m_stream.setVersion(WriterStreamVersion);
}

void BinaryOutStream::bytes(const void *data, qint64 length)
{
    if (BlockSize - m_used < length)
        flushPending();
    if (length >= BlockSize) {
        write(static_cast<const char *>(data), length);
        return;
    }
    std::memcpy(m_block.get() + m_used, data, static_cast<size_t>(length));
    m_used += length;
}

void BinaryOutStream::write(const char *data, qint64 length)
{
    QIODevice *target = m_device ? m_device : (m_file.isOpen() ? &m_file.device() : nullptr);
    if (target && target->write(data, length) != length)
        m_failed = true;
}

void BinaryOutStream::flushPending()
{
    if (m_used == 0)
        return;
    write(m_block.get(), m_used);
    m_used = 0;
}

BinaryOutStream::~BinaryOutStream()
{
    if (!m_file.isOpen())
        return;
    // A writer given up while an exception unwinds, or one that already
    // failed, must not replace the previous file with a partial one.
    if (!m_file.unwinding())
        flushPending();
    if (m_file.unwinding() || m_failed) {
        m_file.discard();
        return;
    }
    try {
        m_file.finish(true, FlushFailedMessage);
    } catch (const std::exception &) {
        m_file.discard();
    }
}

void BinaryOutStream::open(const QString &path, const QByteArray &streamData)
{
    m_file.open(path);
    m_device = nullptr;
    m_used = 0;
    m_failed = false;
    number(static_cast<qint64>(Magic));
    number(static_cast<qint16>(version()));
    put(streamData);
    if (m_failed)
        throw std::runtime_error("Error writing to file");
}

void BinaryOutStream::setDevice(QIODevice *device)
{
    m_device = device;
    m_used = 0;
    m_failed = false;
}

void BinaryOutStream::close()
{
    if (!m_file.isOpen())
        return;
    // The last block is this writer's final flush, reported as such.
    const bool wasOk = !m_failed;
    flushPending();
    if (m_failed) {
        if (wasOk)
            Tarnix::debugPrintf("%s\n", FlushFailedMessage);
        throw std::runtime_error("Error writing to file");
    }
    m_file.finish(true, FlushFailedMessage);
}

bool BinaryOutStream::isOk() const
{
    if (m_device)
        return m_device->isOpen() && m_device->isWritable();
    return m_file.isOpen() && m_file.isWritable();
}

OutStream &BinaryOutStream::operator<<(const QStringList &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QVariant &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QSizeF &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QSize &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QRectF &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QRect &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QTime &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QDate &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QDateTime &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QUuid &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QByteArray &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QPoint &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const float &value) { return put(value); }

OutStream &BinaryOutStream::operator<<(const QPointF &value)
{
    char *at = room(16);
    const double coordinates[2] = {value.x(), value.y()};
    for (int i = 0; i < 2; ++i) {
        quint64 bits = 0;
        std::memcpy(&bits, &coordinates[i], sizeof bits);
        qToBigEndian(bits, at + 8 * i);
    }
    m_used += 16;
    return written();
}

// QDataStream's layout: a byte count (all ones for a null string), then
// UTF-16 big-endian.
OutStream &BinaryOutStream::operator<<(const QString &value)
{
    if (value.isNull()) {
        number(quint32(0xFFFFFFFFu));
        return written();
    }
    const qint64 length = value.size();
    if (4 + length * 2 <= BlockSize) {
        char *at = room(4 + length * 2);
        qToBigEndian(static_cast<quint32>(length) * 2u, at);
        const QChar *characters = value.constData();
        for (qint64 i = 0; i < length; ++i)
            qToBigEndian(characters[i].unicode(), at + 4 + 2 * i);
        m_used += 4 + length * 2;
    } else {
        number(static_cast<quint32>(length) * 2u);
        flushPending();
        QByteArray encoded(static_cast<int>(length * 2), Qt::Uninitialized);
        qToBigEndian<ushort>(value.constData(), length, encoded.data());
        write(encoded.constData(), encoded.size());
    }
    return written();
}

OutStream &BinaryOutStream::operator<<(const bool &value)
{
    number(static_cast<qint8>(value ? 1 : 0));
    return written();
}

OutStream &BinaryOutStream::operator<<(const double &value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    number(bits);
    return written();
}

OutStream &BinaryOutStream::operator<<(const uint8_t &value)
{
    number(static_cast<quint8>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const uint16_t &value)
{
    number(static_cast<quint16>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const uint32_t &value)
{
    number(static_cast<quint32>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const uint64_t &value)
{
    number(static_cast<quint64>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const int8_t &value)
{
    number(static_cast<qint8>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const int16_t &value)
{
    number(static_cast<qint16>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const int32_t &value)
{
    number(static_cast<qint32>(value));
    return written();
}

OutStream &BinaryOutStream::operator<<(const int64_t &value)
{
    number(static_cast<qint64>(value));
    return written();
}

void BinaryOutStream::beginTag(uint32_t code, bool)
{
    number(static_cast<qint16>(code));
    written();
}

void BinaryOutStream::endTag(uint32_t) {}

uint32_t BinaryOutStream::writeRaw(const void *data, uint32_t length)
{
    if (!m_device && !m_file.isOpen())
        return 0;
    const bool wasOk = !m_failed;
    bytes(data, length);
    written();
    return wasOk && m_failed ? 0u : length;
}
