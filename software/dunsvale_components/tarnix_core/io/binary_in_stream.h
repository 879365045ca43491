#pragma once

#include "tarnix_core/io/in_stream.h"

#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QFile>

// Reads what BinaryOutStream wrote. Typed reads do not check the stream's
// status; a short or damaged file shows at the next tag as a read error.
// The file is read whole at open: numbers, strings and tags are decoded from
// memory, the rarer Qt types through a data stream over the same bytes.
class BinaryInStream : public InStream
{
public:
    BinaryInStream();
    ~BinaryInStream() override;

    // Throws std::runtime_error with the fixed texts, or version_exception
    // when the file is newer than highestVersion.
    void open(const QString &path, uint16_t highestVersion, QByteArray *streamData = nullptr);
    void close();

    bool isOk() const override;
    using InStream::operator>>;
    InStream &operator>>(QStringList &value) override;
    InStream &operator>>(QVariant &value) override;
    InStream &operator>>(QSizeF &value) override;
    InStream &operator>>(QSize &value) override;
    InStream &operator>>(QRectF &value) override;
    InStream &operator>>(QRect &value) override;
    InStream &operator>>(QTime &value) override;
    InStream &operator>>(QDate &value) override;
    InStream &operator>>(QDateTime &value) override;
    InStream &operator>>(QUuid &value) override;
    InStream &operator>>(QByteArray &value) override;
    InStream &operator>>(QPointF &value) override;
    InStream &operator>>(QPoint &value) override;
    InStream &operator>>(QString &value) override;
    InStream &operator>>(bool &value) override;
    InStream &operator>>(double &value) override;
    InStream &operator>>(float &value) override;
    InStream &operator>>(uint8_t &value) override;
    InStream &operator>>(uint16_t &value) override;
    InStream &operator>>(uint32_t &value) override;
    InStream &operator>>(uint64_t &value) override;
    InStream &operator>>(int8_t &value) override;
    InStream &operator>>(int16_t &value) override;
    InStream &operator>>(int32_t &value) override;
    InStream &operator>>(int64_t &value) override;
    void beginTag(uint32_t expectedCode) override;
    void endTag(uint32_t code) override;
    uint32_t readRaw(void *buffer, uint32_t length) override;
    uint32_t peekTag() override;
    uint64_t bytesRemaining() const override;

private:
    // Through QDataStream, positioned at the same byte.
    template <class T> InStream &get(T &value)
    {
        m_buffer.seek(m_pos);
        m_stream >> value;
        m_pos = m_buffer.pos();
        return *this;
    }
    // A big-endian number; 0 and ReadPastEnd when the bytes run out, which
    // consumes what was left as QDataStream does.
    template <class T> T number();
    bool take(void *target, qint64 length);
    void readString(QString &value);
    QVariant readVariant(int depth);
    bool readStringList(QStringList &value);

    QFile m_file;
    QByteArray m_data;
    qint64 m_pos = 0;
    QBuffer m_buffer;
    QDataStream m_stream;
};
