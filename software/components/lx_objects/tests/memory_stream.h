/*
 * Keeps a stream in memory as a list of kind and value tokens, with no byte encoding in between.
 * The writer adds one token per put, and the reader walks its own copy of the list with a single
 * cursor, checking the kind before it hands out a value. tokensOf captures what an object writes,
 * so that sameTokens can compare two captures. roundTrip joins writer and reader and also demands
 * that the reader reaches the end. Differences surface as std::runtime_error, not as a stream
 * state.
 */
#pragma once

// A recording stream pair for the tests: the writer keeps every typed value
// and tag with its kind, the reader hands them back and fails on any
// difference of kind or tag, so a reader that leaves the writer's order shows.

#include "tarnix_core/archive/archive_array_table.h"
#include "tarnix_core/io/in_stream.h"
#include "tarnix_core/io/out_stream.h"

#include <QVariant>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

namespace TestStreams {

// Widths and signedness are separate kinds, so a number written as uint16_t and read as uint32_t
// throws even though it would fit.
enum class Kind
{
    U8,
    U16,
    U32,
    U64,
    I8,
    I16,
    I32,
    I64,
    Bool,
    Float,
    Double,
    String,
    StringList,
    ByteArray,
    Uuid,
    Variant,
    Point,
    PointF,
    Size,
    SizeF,
    Rect,
    RectF,
    Time,
    Date,
    DateTime,
    Tag,
    EndTag,
    Raw,
};

// The kind is stored beside the variant because the variant's type alone is ambiguous: U32, Tag
// and EndTag all hold a uint32_t, and ByteArray and Raw both hold a QByteArray.
struct Token
{
    Kind kind;
    QVariant value;
};

using Tokens = std::vector<Token>;

class MemoryOutStream : public OutStream
{
public:
    explicit MemoryOutStream(uint16_t version) : OutStream(version) {}

    bool isOk() const override { return true; }
    OutStream &operator<<(const QStringList &v) override { return put(Kind::StringList, v); }
    // QVariant::fromValue of a QVariant gives that variant itself, not a nested one, so only the
    // kind tells this token from a value written directly.
    OutStream &operator<<(const QVariant &v) override { return put(Kind::Variant, v); }
    OutStream &operator<<(const QSizeF &v) override { return put(Kind::SizeF, v); }
    OutStream &operator<<(const QSize &v) override { return put(Kind::Size, v); }
    OutStream &operator<<(const QRectF &v) override { return put(Kind::RectF, v); }
    OutStream &operator<<(const QRect &v) override { return put(Kind::Rect, v); }
    OutStream &operator<<(const QTime &v) override { return put(Kind::Time, v); }
    OutStream &operator<<(const QDate &v) override { return put(Kind::Date, v); }
    OutStream &operator<<(const QDateTime &v) override { return put(Kind::DateTime, v); }
    OutStream &operator<<(const QUuid &v) override { return put(Kind::Uuid, v); }
    OutStream &writeValue(const QByteArray &v) override { return put(Kind::ByteArray, v); }
    OutStream &writeValue(const QPointF &v) override { return put(Kind::PointF, v); }
    OutStream &operator<<(const QPoint &v) override { return put(Kind::Point, v); }
    OutStream &writeValue(const QString &v) override { return put(Kind::String, v); }
    OutStream &writeValue(const bool &v) override { return put(Kind::Bool, v); }
    OutStream &writeValue(const double &v) override { return put(Kind::Double, v); }
    OutStream &writeValue(const float &v) override { return put(Kind::Float, v); }
    OutStream &writeValue(const uint8_t &v) override { return put(Kind::U8, v); }
    OutStream &writeValue(const uint16_t &v) override { return put(Kind::U16, v); }
    OutStream &writeValue(const uint32_t &v) override { return put(Kind::U32, v); }
    // quint64 is unsigned long long, which on some platforms is a different type from uint64_t.
    // The cast makes the token hold the type that the reader asks for.
    OutStream &writeValue(const uint64_t &v) override { return put(Kind::U64, quint64(v)); }
    OutStream &writeValue(const int8_t &v) override { return put(Kind::I8, v); }
    OutStream &writeValue(const int16_t &v) override { return put(Kind::I16, v); }
    OutStream &writeValue(const int32_t &v) override { return put(Kind::I32, v); }
    OutStream &writeValue(const int64_t &v) override { return put(Kind::I64, qint64(v)); }
    using OutStream::operator<<;
    // The bool is not recorded, so two writers that differ only in this argument produce equal
    // tokens.
    void writeBeginTag(uint32_t code, bool) override { put(Kind::Tag, code); }
    void writeEndTag(uint32_t code) override { put(Kind::EndTag, code); }
    uint32_t writeRaw(const void *data, uint32_t length) override
    {
        // This QByteArray constructor copies the bytes, so the caller may reuse its buffer
        // afterwards.
        put(Kind::Raw, QByteArray(static_cast<const char *>(data), int(length)));
        return length;
    }

    const Tokens &tokens() const { return m_tokens; }

private:
    // T comes from the parameter type of the calling override and decides the type inside the
    // variant; take must ask for the same T under the same kind.
    template <typename T> OutStream &put(Kind kind, const T &value)
    {
        m_tokens.push_back({kind, QVariant::fromValue(value)});
        return *this;
    }
    Tokens m_tokens;
};

class MemoryInStream : public InStream
{
public:
    // The tokens do not record a version, so the caller has to pass the one they were written
    // with.
    MemoryInStream(uint16_t version, Tokens tokens) : m_tokens(std::move(tokens)) { setVersion(version); }

    // Stays true even after a mismatch, which is reported by exception alone.
    bool isOk() const override { return true; }
    InStream &operator>>(QStringList &v) override { return take(Kind::StringList, v); }
    InStream &operator>>(QVariant &v) override { return take(Kind::Variant, v); }
    InStream &operator>>(QSizeF &v) override { return take(Kind::SizeF, v); }
    InStream &operator>>(QSize &v) override { return take(Kind::Size, v); }
    InStream &operator>>(QRectF &v) override { return take(Kind::RectF, v); }
    InStream &operator>>(QRect &v) override { return take(Kind::Rect, v); }
    InStream &operator>>(QTime &v) override { return take(Kind::Time, v); }
    InStream &operator>>(QDate &v) override { return take(Kind::Date, v); }
    InStream &operator>>(QDateTime &v) override { return take(Kind::DateTime, v); }
    InStream &operator>>(QUuid &v) override { return take(Kind::Uuid, v); }
    InStream &operator>>(QByteArray &v) override { return take(Kind::ByteArray, v); }
    InStream &operator>>(QPointF &v) override { return take(Kind::PointF, v); }
    InStream &operator>>(QPoint &v) override { return take(Kind::Point, v); }
    InStream &operator>>(QString &v) override { return take(Kind::String, v); }
    InStream &operator>>(bool &v) override { return take(Kind::Bool, v); }
    InStream &operator>>(double &v) override { return take(Kind::Double, v); }
    InStream &operator>>(float &v) override { return take(Kind::Float, v); }
    InStream &operator>>(uint8_t &v) override { return take(Kind::U8, v); }
    InStream &operator>>(uint16_t &v) override { return take(Kind::U16, v); }
    InStream &operator>>(uint32_t &v) override { return take(Kind::U32, v); }
    InStream &operator>>(uint64_t &v) override
    {
        // take fills a quint64 to match what the writer stored. If it throws, v keeps its old
        // value.
        quint64 wide = 0;
        take(Kind::U64, wide);
        v = wide;
        return *this;
    }
    InStream &operator>>(int8_t &v) override { return take(Kind::I8, v); }
    InStream &operator>>(int16_t &v) override { return take(Kind::I16, v); }
    InStream &operator>>(int32_t &v) override { return take(Kind::I32, v); }
    InStream &operator>>(int64_t &v) override
    {
        qint64 wide = 0;
        take(Kind::I64, wide);
        v = wide;
        return *this;
    }
    using InStream::operator>>;
    void beginTag(uint32_t code) override
    {
        uint32_t found = 0;
        // take moves past the tag before the code is compared, so after a wrong code the cursor
        // already stands behind it. A wrong kind throws earlier and leaves the cursor in place.
        take(Kind::Tag, found);
        if (found != code)
            throw std::runtime_error("Tag mismatch: expected " + std::to_string(code) + ", found " +
                                     std::to_string(found));
    }
    void endTag(uint32_t code) override
    {
        // Only position and code are checked; no nesting depth is kept to pair this with a
        // beginTag.
        uint32_t found = 0;
        take(Kind::EndTag, found);
        if (found != code)
            throw std::runtime_error("End tag mismatch: expected " + std::to_string(code));
    }
    // A raw block must be read whole: 16 bytes written at once and read as two blocks of 8 throw
    // here.
    uint32_t readRaw(void *data, uint32_t length) override
    {
        QByteArray bytes;
        take(Kind::Raw, bytes);
        // Must come before the copy, since memcpy would read past the end of a shorter block.
        if (uint32_t(bytes.size()) != length)
            throw std::runtime_error("Raw length mismatch");
        std::memcpy(data, bytes.constData(), length);
        return length;
    }
    // Leaves the cursor alone, so a following beginTag sees the same token. At the end, or before
    // another kind, it throws instead of returning a "no tag" value.
    uint32_t peekTag() override
    {
        next(Kind::Tag);
        return m_tokens[m_pos].value.toUInt();
    }
    // Raw blocks count their bytes, every other value one.
    uint64_t bytesRemaining() const override
    {
        // A tag, a U32 and a raw block of 16 bytes give 1 + 1 + 16 = 18. An empty raw block adds
        // 0, so the total can be 0 while atEnd() is still false.
        uint64_t total = 0;
        for (size_t i = m_pos; i < m_tokens.size(); ++i)
            total += m_tokens[i].kind == Kind::Raw ? uint64_t(m_tokens[i].value.toByteArray().size()) : 1;
        return total;
    }

    bool atEnd() const { return m_pos == m_tokens.size(); }

private:
    void next(Kind kind)
    {
        // The end test comes first because the kind test indexes the list at m_pos.
        if (m_pos >= m_tokens.size())
            throw std::runtime_error("Error reading from file");
        if (m_tokens[m_pos].kind != kind)
            throw std::runtime_error("Value kind mismatch at token " + std::to_string(m_pos));
    }
    template <typename T> InStream &take(Kind kind, T &value)
    {
        next(kind);
        // The cursor advances only after next() has accepted the kind, so a failed take consumes
        // nothing.
        value = m_tokens[m_pos++].value.template value<T>();
        return *this;
    }

    Tokens m_tokens;
    size_t m_pos = 0;
};

// The same kinds and values in the same order.
inline bool sameTokens(const Tokens &a, const Tokens &b)
{
    // Equal sizes make b[i] valid for every i below.
    if (a.size() != b.size())
        return false;
    // The kind is compared as well because variants of different number types can compare equal,
    // such as a U8 and a U16 that both hold 1.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].value != b[i].value)
            return false;
    return true;
}

// What the object writes.
template <typename T> Tokens tokensOf(const T &object, uint16_t version = CurrentStreamVersion)
{
    MemoryOutStream out(version);
    object.write(out);
    return out.tokens();
}

// Writes with `write` at `version` and reads the result back into a fresh T.
template <typename T, typename Write, typename Read>
T roundTrip(const Write &write, const Read &read, uint16_t version)
{
    MemoryOutStream out(version);
    write(out);
    MemoryInStream in(version, out.tokens());
    T result;
    read(result, in);
    // A reader that stops early has thrown nothing so far; leftover tokens show only here. Whether
    // the result equals the original is left to the caller.
    if (!in.atEnd())
        throw std::runtime_error("Reader left values unread");
    return result;
}

} // namespace TestStreams
