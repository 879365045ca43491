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
    OutStream &operator<<(const QByteArray &value) override;
    OutStream &operator<<(const QPointF &value) override;
    OutStream &operator<<(const QPoint &value) override;
    OutStream &operator<<(const QString &value) override;
    OutStream &operator<<(const bool &value) override;
    OutStream &operator<<(const double &value) override;
    OutStream &operator<<(const float &value) override;
    OutStream &operator<<(const uint8_t &value) override;
    OutStream &operator<<(const uint16_t &value) override;
    OutStream &operator<<(const uint32_t &value) override;
    OutStream &operator<<(const uint64_t &value) override;
    OutStream &operator<<(const int8_t &value) override;
    OutStream &operator<<(const int16_t &value) override;
    OutStream &operator<<(const int32_t &value) override;
    OutStream &operator<<(const int64_t &value) override;
    void beginTag(uint32_t code, bool compound) override;
    void endTag(uint32_t code) override;
    uint32_t writeRaw(const void *data, uint32_t length) override;

private:
    template <class T> OutStream &put(const T &value)
    {
        m_encoded.resize(0);
        m_buffer.seek(0);
        m_stream << value;
        bytes(m_encoded.constData(), m_encoded.size());
        return written();
    }
    static constexpr qint64 BlockSize = 256 * 1024;

    // Where the next length bytes go (length at most BlockSize): the block
    // is handed on first when they would not fit. One check per value.
    char *room(qint64 length)
    {
        if (BlockSize - m_used < length)
            flushPending();
        return m_block.get() + m_used;
    }
    template <class T> void number(T value)
    {
        qToBigEndian(value, room(sizeof(T)));
        m_used += sizeof(T);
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
    qint64 m_used = 0;
    bool m_failed = false;
    // What QDataStream encodes, before it joins the block.
    QByteArray m_encoded;
    QBuffer m_buffer;
    QDataStream m_stream;
};
