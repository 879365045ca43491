#pragma once

#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/io/stream_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QtEndian>

#include <memory>

class QIODevice;

// The binary archive stream: a big-endian data stream at version 16 behind an
// 8-byte magic, the stream version and the caller's stream data. Typed values
// carry no marks; only opening tags leave their code. Numbers, strings and
// tags are encoded straight into a block that goes to the file in large
// writes; the rarer Qt types go through a data stream into the same block.
// Without a device the block is the interface's inline window.
class BinaryOutStream : public OutStream
{
public:
    static constexpr qint64 Magic = 0x5C5CFF335C5C33FFLL;

    explicit BinaryOutStream(uint16_t version);
    ~BinaryOutStream() override;

    // The file is written aside and replaces the named one only when close
    // succeeds, so a failed write never leaves a truncated file behind.
    void open(const QString &path, const QByteArray &streamData = QByteArray());
    // Writes to an already open device with no header; close does nothing.
    void setDevice(QIODevice *device);
    // Throws "Error writing to file" when any write, the flush or the final
    // rename failed; the target file is then left as it was.
    void close();

    bool isOk() const override;
    using OutStream::operator<<;
    OutStream &operator<<(const QStringList &value) override;
    OutStream &operator<<(const QVariant &value) override;
    OutStream &operator<<(const QSizeF &value) override;
    OutStream &operator<<(const QSize &value) override;
    OutStream &operator<<(const QRectF &value) override;
    OutStream &operator<<(const QRect &value) override;
    OutStream &operator<<(const QTime &value) override;
    OutStream &operator<<(const QDate &value) override;
    OutStream &operator<<(const QDateTime &value) override;
    OutStream &operator<<(const QUuid &value) override;
    OutStream &operator<<(const QPoint &value) override;
    uint32_t writeRaw(const void *data, uint32_t length) override;

protected:
    // What reaches these did not fit the window, or a device is attached.
    OutStream &writeValue(const QByteArray &value) override;
    OutStream &writeValue(const QPointF &value) override { return encode(value); }
    OutStream &writeValue(const QString &value) override;
    OutStream &writeValue(const bool &value) override { return encode(value); }
    OutStream &writeValue(const double &value) override { return encode(value); }
    OutStream &writeValue(const float &value) override { return encode(value); }
    OutStream &writeValue(const uint8_t &value) override { return encode(value); }
    OutStream &writeValue(const uint16_t &value) override { return encode(value); }
    OutStream &writeValue(const uint32_t &value) override { return encode(value); }
    OutStream &writeValue(const uint64_t &value) override { return encode(value); }
    OutStream &writeValue(const int8_t &value) override { return encode(value); }
    OutStream &writeValue(const int16_t &value) override { return encode(value); }
    OutStream &writeValue(const int32_t &value) override { return encode(value); }
    OutStream &writeValue(const int64_t &value) override { return encode(value); }
    void writeBeginTag(uint32_t code, bool compound) override;
    void writeEndTag(uint32_t) override {}

private:
    template <class T> OutStream &put(const T &value)
    {
        m_encoded.resize(0);
        m_buffer.seek(0);
        m_stream << value;
        bytes(m_encoded.constData(), m_encoded.size());
        return written();
    }
    // Large, so that each write call the kernel makes costs little beside
    // the encoding of what it carries.
    static constexpr qint64 BlockSize = 1024 * 1024;

    char *blockEnd() const { return m_block.get() + BlockSize; }
    // The block is the front's window, filled up to `at`; values go through
    // the writers above when a device must see each one as it is written.
    void setCursor(char *at) { lendWindow(at, m_device ? at : blockEnd()); }
    // Where the next length bytes go (length at most BlockSize): the block
    // is handed on first when they would not fit. One check per value.
    char *room(qint64 length)
    {
        if (blockEnd() - windowAt() < length)
            flushPending();
        return windowAt();
    }
    // A value no larger than the block.
    template <class T> OutStream &encode(const T &value)
    {
        setCursor(BinaryLayout::put(room(BinaryLayout::size(value)), value));
        return written();
    }
    void bytes(const void *data, qint64 length);
    // A device given by the caller sees every value as soon as it is written.
    OutStream &written()
    {
        if (m_device)
            flushPending();
        return *this;
    }
    void write(const char *data, qint64 length);
    // Hands the block to the file or the device; a short write fails the
    // stream as QDataStream would have.
    void flushPending();

    StreamFile m_file;
    QIODevice *m_device = nullptr;
    std::unique_ptr<char[]> m_block;
    bool m_failed = false;
    // What QDataStream encodes, before it joins the block.
    QByteArray m_encoded;
    QBuffer m_buffer;
    QDataStream m_stream;
};
