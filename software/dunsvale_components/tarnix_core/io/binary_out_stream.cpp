#include "tarnix_core/io/binary_out_stream.h"

#include <exception>
#include <stdexcept>

namespace {

constexpr int WriterStreamVersion = QDataStream::Qt_5_4;

} // namespace

BinaryOutStream::BinaryOutStream(uint16_t version) : OutStream(version) {}

BinaryOutStream::~BinaryOutStream()
{
    if (!m_file.isOpen())
        return;
    // A writer given up while an exception unwinds, or one that already
    // failed, must not replace the previous file with a partial one.
    const bool failed = m_stream.status() != QDataStream::Ok;
    m_stream.setDevice(nullptr);
    if (m_file.unwinding() || failed) {
        m_file.discard();
        return;
    }
    try {
        m_file.finish(true, "BinaryOutStream file flush failed");
    } catch (const std::exception &) {
        m_file.discard();
    }
}

void BinaryOutStream::open(const QString &path, const QByteArray &streamData)
{
    m_file.open(path);
    m_device = nullptr;
    m_stream.setDevice(&m_file.device());
    m_stream.setVersion(WriterStreamVersion);
    m_stream.resetStatus();
    m_stream << static_cast<qint64>(Magic) << static_cast<qint16>(version()) << streamData;
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error writing to file");
}

void BinaryOutStream::setDevice(QIODevice *device)
{
    m_device = device;
    m_stream.setDevice(device);
    // Pinned like files, so blobs hold the same encodings as stream files.
    m_stream.setVersion(WriterStreamVersion);
    m_stream.resetStatus();
}

void BinaryOutStream::close()
{
    if (!m_file.isOpen())
        return;
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error writing to file");
    m_stream.setDevice(nullptr);
    m_file.finish(true, "BinaryOutStream file flush failed");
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
OutStream &BinaryOutStream::operator<<(const QPointF &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QPoint &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QString &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const bool &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const double &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const float &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const uint8_t &value) { return put(static_cast<quint8>(value)); }
OutStream &BinaryOutStream::operator<<(const uint16_t &value) { return put(static_cast<quint16>(value)); }
OutStream &BinaryOutStream::operator<<(const uint32_t &value) { return put(static_cast<quint32>(value)); }
OutStream &BinaryOutStream::operator<<(const uint64_t &value) { return put(static_cast<quint64>(value)); }
OutStream &BinaryOutStream::operator<<(const int8_t &value) { return put(static_cast<qint8>(value)); }
OutStream &BinaryOutStream::operator<<(const int16_t &value) { return put(static_cast<qint16>(value)); }
OutStream &BinaryOutStream::operator<<(const int32_t &value) { return put(static_cast<qint32>(value)); }
OutStream &BinaryOutStream::operator<<(const int64_t &value) { return put(static_cast<qint64>(value)); }

void BinaryOutStream::beginTag(uint32_t code, bool)
{
    m_stream << static_cast<qint16>(code);
}

void BinaryOutStream::endTag(uint32_t) {}

uint32_t BinaryOutStream::writeRaw(const void *data, uint32_t length)
{
    const int written = m_stream.writeRawData(static_cast<const char *>(data), static_cast<int>(length));
    return written < 0 ? 0u : static_cast<uint32_t>(written);
}
