#pragma once

#include "tarnix_core/io/out_stream.h"
#include "tarnix_core/io/stream_file.h"

#include <QTextStream>

#include <vector>

// The readable form of the archive streams: one XML-like element per value,
// named after its registered code. It is not well-formed XML, and stored files
// depend on exactly this layout. Text is written as UTF-8.
class TextOutStream : public OutStream
{
public:
    static const char *const Declaration;

    explicit TextOutStream(uint16_t version);
    ~TextOutStream() override;

    // As for binary streams, the named file is replaced only by a complete write.
    void open(const QString &path, const QByteArray &streamData = QByteArray());
    // Throws "Error writing to file" when a write, the flush or the rename failed.
    void close();

    bool isOk() const override;
    using OutStream::operator<<;
    // Only empty lists and invalid variants have a text form; others are refused.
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
    // Points have no registered name: always refused.
    OutStream &operator<<(const QPoint &value) override;
    // Raw bytes go on a line of their own as upper-case hexadecimal digits.
    uint32_t writeRaw(const void *data, uint32_t length) override;

    // Texts of reals that read back as the same value.
    static QString realText(double value);
    static QString realText(float value);
    static QString escape(const QString &text);

protected:
    // Bytes that are one word of UTF-8 text; others are refused.
    OutStream &writeValue(const QByteArray &value) override;
    OutStream &writeValue(const QPointF &value) override;
    OutStream &writeValue(const QString &value) override;
    OutStream &writeValue(const bool &value) override;
    OutStream &writeValue(const double &value) override;
    OutStream &writeValue(const float &value) override;
    OutStream &writeValue(const uint8_t &value) override;
    OutStream &writeValue(const uint16_t &value) override;
    OutStream &writeValue(const uint32_t &value) override;
    OutStream &writeValue(const uint64_t &value) override;
    OutStream &writeValue(const int8_t &value) override;
    OutStream &writeValue(const int16_t &value) override;
    OutStream &writeValue(const int32_t &value) override;
    OutStream &writeValue(const int64_t &value) override;
    void writeBeginTag(uint32_t code, bool compound) override;
    void writeEndTag(uint32_t code) override;

private:
    OutStream &element(uint32_t code, const QString &text, uint32_t closingCode);
    OutStream &element(uint32_t code, const QString &text) { return element(code, text, code); }
    void indent();

    StreamFile m_file;
    QTextStream m_stream;
    int32_t m_depth = 0;
    std::vector<int32_t> m_compoundDepths;
};
