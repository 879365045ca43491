/*
 * Encodes values into a one-megabyte block and passes it on in large writes, to a file or to a
 * device the caller supplies. Small values are laid out in the block directly, while the rarer Qt
 * types detour through a data stream and are then copied in behind them, so output keeps call
 * order. A failed write only sets a flag, which close turns into an exception. With a device
 * attached, the block is emptied after each value.
 */
#include "tarnix_core/io/binary_out_stream.h"

#include "tarnix_core/util/debug.h"

#include <QtEndian>

#include <cstring>
#include <exception>
#include <stdexcept>

namespace {

// Pinned, because QDataStream otherwise defaults to the newest format of the Qt in use and the
// encoded Qt types could change with it.
constexpr int WriterStreamVersion = QDataStream::Qt_5_4;
constexpr const char *FlushFailedMessage = "BinaryOutStream file flush failed";

} // namespace

BinaryOutStream::BinaryOutStream(uint16_t version) : OutStream(version), m_block(new char[BlockSize])
{
    setCursor(m_block.get());
    // Reserved, so emptying it keeps its memory.
    m_encoded.reserve(4096);
    m_buffer.setBuffer(&m_encoded);
    m_buffer.open(QIODevice::WriteOnly);
    m_stream.setDevice(&m_buffer);
    m_stream.setVersion(WriterStreamVersion);
}

void BinaryOutStream::bytes(const void *data, qint64 length)
{
    // With 600 KiB pending, 500 KiB more does not fit, so the block is emptied first and the new
    // bytes start it afresh. Data of a full block or more finds the block empty here and skips the
    // copy.
    if (blockEnd() - windowAt() < length)
        flushPending();
    if (length >= BlockSize) {
        write(static_cast<const char *>(data), length);
        return;
    }
    std::memcpy(windowAt(), data, static_cast<size_t>(length));
    setCursor(windowAt() + length);
}

void BinaryOutStream::write(const char *data, qint64 length)
{
    QIODevice *target = m_device ? m_device : (m_file.isOpen() ? &m_file.device() : nullptr);
    if (target && target->write(data, length) != length)
        m_failed = true;
}

void BinaryOutStream::flushPending()
{
    const qint64 used = windowAt() - m_block.get();
    if (used == 0)
        return;
    write(m_block.get(), used);
    // Rewound even after a failed write, so later values still find room; the failure lives on in
    // m_failed.
    setCursor(m_block.get());
}

BinaryOutStream::~BinaryOutStream()
{
    if (!m_file.isOpen())
        return;
    // A writer given up while an exception unwinds, or one that already
    // failed, must not replace the previous file with a partial one.
    if (!m_file.unwinding())
        flushPending();
    // Tested again because the flush just above may itself have failed.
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
    // Cleared before setCursor, which would otherwise lend an empty window.
    m_device = nullptr;
    setCursor(m_block.get());
    m_failed = false;
    *this << static_cast<int64_t>(Magic) << static_cast<int16_t>(version()) << streamData;
    // The header normally still sits in the block, so this catches only a write forced by large
    // stream data.
    if (m_failed)
        throw std::runtime_error("Error writing to file");
}

void BinaryOutStream::setDevice(QIODevice *device)
{
    m_device = device;
    setCursor(m_block.get());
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
        // The file stays open with m_failed set, so the destructor discards it.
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

// A count, then each string.
OutStream &BinaryOutStream::operator<<(const QStringList &value)
{
    *this << static_cast<uint32_t>(value.size());
    for (const QString &text : value)
        *this << text;
    return *this;
}

OutStream &BinaryOutStream::operator<<(const QVariant &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QSizeF &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QSize &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QRectF &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QRect &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QTime &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QDate &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QDateTime &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QUuid &value) { return put(value); }
OutStream &BinaryOutStream::operator<<(const QPoint &value) { return put(value); }

// Longer than the block, the characters go to the file in one write.
OutStream &BinaryOutStream::writeValue(const QString &value)
{
    if (BinaryLayout::size(value) <= BlockSize)
        return encode(value);
    const qint64 length = value.size();
    // The prefix counts bytes, two per UTF-16 unit: 600,000 characters give 1,200,000. It must be
    // flushed before the characters, which bypass the block.
    encode(static_cast<uint32_t>(length) * 2u);
    flushPending();
    QByteArray encoded(static_cast<int>(length * 2), Qt::Uninitialized);
    qToBigEndian<ushort>(value.constData(), length, encoded.data());
    write(encoded.constData(), encoded.size());
    return written();
}

OutStream &BinaryOutStream::writeValue(const QByteArray &value)
{
    if (BinaryLayout::size(value) <= BlockSize)
        return encode(value);
    encode(static_cast<uint32_t>(value.size()));
    bytes(value.constData(), value.size());
    return written();
}

void BinaryOutStream::writeBeginTag(uint32_t code, bool)
{
    setCursor(BinaryLayout::putTag(room(BinaryLayout::TagSize), code));
    written();
}

uint32_t BinaryOutStream::writeRaw(const void *data, uint32_t length)
{
    if (!m_device && !m_file.isOpen())
        return 0;
    const bool wasOk = !m_failed;
    bytes(data, length);
    written();
    // Zero marks a failure that arose in this call; for a file, the full length may mean only that
    // the block holds the bytes.
    return wasOk && m_failed ? 0u : length;
}
