/*
 * Declares the text form of the input stream. Values carry no name beyond their type's tag, so
 * they must be read in the order and with the types they were written. open has to succeed before
 * the first read, and failures after it arrive as exceptions.
 */
#pragma once

#include "tarnix_core/io/in_stream.h"

#include <QString>

// Reads what TextOutStream wrote, without an XML parser: tags are matched
// by name, every value is read from the text between them.
class TextInStream : public InStream
{
public:
    TextInStream();
    ~TextInStream() override;

    // Throws when the file cannot be read, its header is malformed or its version exceeds
    // highestVersion. streamData may be null; it is left alone when the header has no such line.
    void open(const QString &path, uint16_t highestVersion, QByteArray *streamData = nullptr);
    void close();

    // Tells whether a text is open, not whether the last read succeeded.
    bool isOk() const override;
    using InStream::operator>>;
    // Lists and variants carry nothing in text form: the destination is kept.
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
    // May return fewer bytes than asked for; the caller has to compare.
    uint32_t readRaw(void *buffer, uint32_t length) override;
    // Moves the cursor past the name, so the matching beginTag should come next.
    uint32_t peekTag() override;
    uint64_t bytesRemaining() const override;

    // The inverse of TextOutStream::escape.
    static QString unescape(const QString &text);

private:
    QString readLine();
    void readTagText(bool stopAtSpace);
    void skipSpace();
    QString word();
    QString textToTag();
    int64_t signedNumber();
    uint64_t unsignedNumber();
    double real();
    QChar take();
    [[noreturn]] static void mismatch(const QString &name);

    bool m_open = false;
    QString m_text;
    // Index of the next unread character, from 0 to the length of m_text.
    int m_position = 0;
    // Set from a tag's opening bracket until beginTag or endTag has accepted a tag.
    bool m_inTag = false;
    // Text of the opening tag read so far, brackets included.
    QString m_pending;
};
