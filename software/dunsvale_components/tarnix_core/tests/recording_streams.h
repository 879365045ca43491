#pragma once

// Stream doubles that record the exact call sequence on a tape and play it
// back, so the base-class operations can be checked without a file format.

#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

struct TapeEntry
{
    std::string op; // "begin", "end", "raw" or the value kind ("uint8", "int64", ...)
    QVariant value; // the value, the tag code, or the raw bytes
    bool compound = false;

    std::string text() const
    {
        if (op == "begin")
            return "begin " + std::to_string(value.toUInt()) + (compound ? " compound" : "");
        if (op == "end")
            return "end " + std::to_string(value.toUInt());
        if (op == "raw")
            return "raw " + value.toByteArray().toHex().toStdString();
        return op + " " + value.toString().toStdString();
    }
};

using Tape = std::vector<TapeEntry>;

inline std::vector<std::string> texts(const Tape &tape)
{
    std::vector<std::string> out;
    for (const auto &entry : tape)
        out.push_back(entry.text());
    return out;
}

class RecordingOutStream : public OutStream
{
public:
    explicit RecordingOutStream(uint16_t version = 505) : OutStream(version) {}
    Tape tape;

    bool isOk() const override { return true; }
    using OutStream::operator<<;
    OutStream &operator<<(const QStringList &v) override { return put("QStringList", v); }
    OutStream &operator<<(const QVariant &v) override { return put("QVariant", v); }
    OutStream &operator<<(const QSizeF &v) override { return put("QSizeF", v); }
    OutStream &operator<<(const QSize &v) override { return put("QSize", v); }
    OutStream &operator<<(const QRectF &v) override { return put("QRectF", v); }
    OutStream &operator<<(const QRect &v) override { return put("QRect", v); }
    OutStream &operator<<(const QTime &v) override { return put("QTime", v); }
    OutStream &operator<<(const QDate &v) override { return put("QDate", v); }
    OutStream &operator<<(const QDateTime &v) override { return put("QDateTime", v); }
    OutStream &operator<<(const QUuid &v) override { return put("QUuid", v); }
    OutStream &writeValue(const QByteArray &v) override { return put("QByteArray", v); }
    OutStream &writeValue(const QPointF &v) override { return put("QPointF", v); }
    OutStream &operator<<(const QPoint &v) override { return put("QPoint", v); }
    OutStream &writeValue(const QString &v) override { return put("string", v); }
    OutStream &writeValue(const bool &v) override { return put("bool", v); }
    OutStream &writeValue(const double &v) override { return put("double", v); }
    OutStream &writeValue(const float &v) override { return put("float", v); }
    OutStream &writeValue(const uint8_t &v) override { return put("uint8", uint32_t(v)); }
    OutStream &writeValue(const uint16_t &v) override { return put("uint16", uint32_t(v)); }
    OutStream &writeValue(const uint32_t &v) override { return put("uint32", v); }
    OutStream &writeValue(const uint64_t &v) override { return put("uint64", qulonglong(v)); }
    OutStream &writeValue(const int8_t &v) override { return put("int8", int32_t(v)); }
    OutStream &writeValue(const int16_t &v) override { return put("int16", int32_t(v)); }
    OutStream &writeValue(const int32_t &v) override { return put("int32", v); }
    OutStream &writeValue(const int64_t &v) override { return put("int64", qlonglong(v)); }
    void writeBeginTag(uint32_t code, bool compound) override { tape.push_back({"begin", code, compound}); }
    void writeEndTag(uint32_t code) override { tape.push_back({"end", code}); }
    uint32_t writeRaw(const void *data, uint32_t length) override
    {
        tape.push_back({"raw", QByteArray(static_cast<const char *>(data), int(length))});
        return length;
    }

private:
    OutStream &put(const char *op, const QVariant &v)
    {
        tape.push_back({op, v});
        return *this;
    }
};

class RecordingInStream : public InStream
{
public:
    explicit RecordingInStream(Tape tape, uint16_t version = 505) : m_tape(std::move(tape))
    {
        setVersion(version);
    }
    // Pretends fewer bytes remain than the tape holds, to model a short file.
    uint64_t remaining = UINT64_MAX;
    size_t position() const { return m_next; }

    bool isOk() const override { return true; }
    using InStream::operator>>;
    InStream &operator>>(QStringList &v) override { return get("QStringList", v); }
    InStream &operator>>(QVariant &v) override { return get("QVariant", v); }
    InStream &operator>>(QSizeF &v) override { return get("QSizeF", v); }
    InStream &operator>>(QSize &v) override { return get("QSize", v); }
    InStream &operator>>(QRectF &v) override { return get("QRectF", v); }
    InStream &operator>>(QRect &v) override { return get("QRect", v); }
    InStream &operator>>(QTime &v) override { return get("QTime", v); }
    InStream &operator>>(QDate &v) override { return get("QDate", v); }
    InStream &operator>>(QDateTime &v) override { return get("QDateTime", v); }
    InStream &operator>>(QUuid &v) override { return get("QUuid", v); }
    InStream &operator>>(QByteArray &v) override { return get("QByteArray", v); }
    InStream &operator>>(QPointF &v) override { return get("QPointF", v); }
    InStream &operator>>(QPoint &v) override { return get("QPoint", v); }
    InStream &operator>>(QString &v) override { return get("string", v); }
    InStream &operator>>(bool &v) override { return get("bool", v); }
    InStream &operator>>(double &v) override { return get("double", v); }
    InStream &operator>>(float &v) override { return get("float", v); }
    InStream &operator>>(uint8_t &v) override { return narrow<uint32_t>("uint8", v); }
    InStream &operator>>(uint16_t &v) override { return narrow<uint32_t>("uint16", v); }
    InStream &operator>>(uint32_t &v) override { return get("uint32", v); }
    InStream &operator>>(uint64_t &v) override { return narrow<qulonglong>("uint64", v); }
    InStream &operator>>(int8_t &v) override { return narrow<int32_t>("int8", v); }
    InStream &operator>>(int16_t &v) override { return narrow<int32_t>("int16", v); }
    InStream &operator>>(int32_t &v) override { return get("int32", v); }
    InStream &operator>>(int64_t &v) override { return narrow<qlonglong>("int64", v); }
    void beginTag(uint32_t expected) override
    {
        const TapeEntry &e = take("begin");
        if (e.value.toUInt() != expected)
            throw std::runtime_error("tag mismatch");
    }
    void endTag(uint32_t code) override
    {
        if (take("end").value.toUInt() != code)
            throw std::runtime_error("end tag mismatch");
    }
    uint32_t readRaw(void *buffer, uint32_t length) override
    {
        const QByteArray bytes = take("raw").value.toByteArray();
        const uint32_t n = std::min<uint32_t>(length, uint32_t(bytes.size()));
        std::memcpy(buffer, bytes.constData(), n);
        return n;
    }
    uint32_t peekTag() override
    {
        if (m_next >= m_tape.size() || m_tape[m_next].op != "begin")
            throw std::runtime_error("no tag");
        return m_tape[m_next].value.toUInt();
    }
    uint64_t bytesRemaining() const override { return remaining; }

private:
    const TapeEntry &take(const char *op)
    {
        if (m_next >= m_tape.size())
            throw std::runtime_error(std::string("tape ends before ") + op);
        const TapeEntry &e = m_tape[m_next++];
        if (e.op != op)
            throw std::runtime_error("expected " + std::string(op) + ", tape has " + e.op);
        return e;
    }
    template <class T> InStream &get(const char *op, T &v)
    {
        v = take(op).value.value<T>();
        return *this;
    }
    template <class Wide, class T> InStream &narrow(const char *op, T &v)
    {
        v = static_cast<T>(take(op).value.value<Wide>());
        return *this;
    }

    Tape m_tape;
    size_t m_next = 0;
};
