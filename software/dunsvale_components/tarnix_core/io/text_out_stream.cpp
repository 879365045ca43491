/*
 * Writes values as indented, tagged text that TextInStream reads back. open writes the header, the
 * operators turn a value into text and pass it to element, and close writes the footer and has the
 * file moved into place. Tag names come from the registry by code, and a shared depth counter
 * drives the indentation. Values whose text would not read back the same are refused with an
 * exception, before any of their output.
 */
#include "tarnix_core/io/text_out_stream.h"

#include "tarnix_core/archive/registry.h"
#include <QTextCodec>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

namespace {

// Numbers that select the tag names. TextInStream repeats them as literals, so a changed value
// here breaks reading unless it changes there too.
enum Code : uint32_t
{
    Int32 = 0,
    Int16 = 1,
    Int8 = 2,
    UInt32 = 3,
    UInt16 = 4,
    UInt8 = 5,
    Float = 10,
    Double = 11,
    Bool = 12,
    String = 13,
    Uuid = 14,
    ByteArray = 21,
    DateTime = 22,
    Date = 23,
    Time = 25,
    Rect = 26,
    Size = 27,
    UInt64 = 28,
    PointF = 29,
    SizeF = 30,
    Variant = 32,
    StringList = 33,
    Int64 = 36,
    RectF = 38,
};

[[noreturn]] void refuse(const char *kind)
{
    throw std::runtime_error(std::string("The text stream has no form for this ") + kind + " value");
}

} // namespace

// The reader compares the first line with this text exactly; a changed character makes it reject
// files written before.
const char *const TextOutStream::Declaration = "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"yes\" ?>";

TextOutStream::TextOutStream(uint16_t version) : OutStream(version)
{
    // Must stay UTF-8, which the reader decodes regardless of the declaration.
    m_stream.setCodec(QTextCodec::codecForName("UTF-8"));
}

TextOutStream::~TextOutStream()
{
    if (!m_file.isOpen())
        return;
    // During unwinding the text is incomplete and must not replace the named file.
    if (m_file.unwinding()) {
        // Detaching flushes buffered text, so it comes while the device is still open; discard
        // then drops that text too.
        m_stream.setDevice(nullptr);
        m_file.discard();
        return;
    }
    // A destructor must not let an exception out, so a failed close is swallowed here. Call close
    // directly to learn of it.
    try {
        close();
    } catch (const std::exception &) {
        m_file.discard();
    }
}

void TextOutStream::open(const QString &path, const QByteArray &streamData)
{
    m_file.open(path);
    m_stream.setDevice(&m_file.device());
    m_stream.resetStatus();
    m_stream << Declaration << "\n\n";
    // Percent encoding keeps quotes and line breaks out of the value, which the reader takes from
    // a single line.
    m_stream << "<StreamData version=\"" << QString::fromLatin1(streamData.toPercentEncoding()) << "\">\n";
    m_stream << "<ArchiveStream version=\"" << QString::number(version()) << "\">\n";
    // Content starts one level in, inside the archive element.
    m_depth = 1;
    m_compoundDepths.clear();
}

void TextOutStream::close()
{
    // Lets the destructor or a second call follow without effect once the file is closed.
    if (!m_file.isOpen())
        return;
    m_stream << "</ArchiveStream>\n";
    m_depth = 0;
    m_stream.flush();
    // Read after the flush, since a failure to write buffered text shows up there, and before the
    // stream loses its device.
    const bool written = m_stream.status() == QTextStream::Ok;
    m_stream.setDevice(nullptr);
    m_file.finish(written, "TextOutStream file flush failed");
}

bool TextOutStream::isOk() const
{
    return m_file.isOpen() && m_file.isWritable();
}

void TextOutStream::indent()
{
    for (int32_t level = 0; level < m_depth; ++level)
        m_stream << "    ";
}

void TextOutStream::writeBeginTag(uint32_t code, bool compound)
{
    const QString name = Archive::Registry::nameForCode(code);
    indent();
    m_stream << '<' << name << '>';
    if (compound) {
        m_stream << '\n';
        // Remembers the depth at which the compound opened, so that writeEndTag can recognise its
        // closing tag.
        m_compoundDepths.push_back(m_depth);
    }
    ++m_depth;
}

void TextOutStream::writeEndTag(uint32_t code)
{
    const QString name = Archive::Registry::nameForCode(code);
    --m_depth;
    // A compound opened at depth 1 records 1. A value inside it opens at 2 and returns to 2 on
    // closing, so its tag stays on the same line; the compound returns to 1, matches, and gets an
    // indented line of its own.
    if (!m_compoundDepths.empty() && m_compoundDepths.back() == m_depth) {
        indent();
        m_compoundDepths.pop_back();
    }
    m_stream << "</" << name << ">\n";
}

OutStream &TextOutStream::element(uint32_t code, const QString &text, uint32_t closingCode)
{
    // Both names first, so that a refused code leaves nothing half written.
    Archive::Registry::nameForCode(closingCode);
    beginTag(code, false);
    m_stream << text;
    endTag(closingCode);
    return *this;
}

// Puts the block on one line of hexadecimal digits, two for a byte: 0x0A 0xFF becomes "0AFF".
uint32_t TextOutStream::writeRaw(const void *data, uint32_t length)
{
    indent();
    m_stream << QString::fromLatin1(QByteArray(static_cast<const char *>(data), static_cast<int>(length)).toHex().toUpper())
             << '\n';
    return length;
}

QString TextOutStream::realText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QString TextOutStream::realText(float value)
{
    // The fewest digits that read back as the same float.
    for (int digits = 6; digits < 9; ++digits) {
        const QString text = QString::number(static_cast<double>(value), 'g', digits);
        // 16777216 fails with 6 and 7 digits, which read back as 16777200 and 16777220, and passes
        // with 8. NaN equals nothing, itself included, so it is let out at once.
        if (std::isnan(value) || static_cast<float>(text.toDouble()) == value)
            return text;
    }
    // Nine significant digits are enough to identify a float.
    return QString::number(static_cast<double>(value), 'g', 9);
}

QString TextOutStream::escape(const QString &text)
{
    QString out = text;
    // Ampersands go first; later, this would also hit those the other replacements insert, turning
    // a bracket's "&lt" into "&amplt".
    out.replace('&', QLatin1String("&amp"));
    out.replace('<', QLatin1String("&lt"));
    out.replace('>', QLatin1String("&gt"));
    out.replace('"', QLatin1String("&quot"));
    out.replace('\'', QLatin1String("&apos"));
    return out;
}

OutStream &TextOutStream::operator<<(const QStringList &value)
{
    // The text form has no place for entries, and the reader consumes just the tags.
    if (!value.isEmpty())
        refuse("QStringList");
    return element(StringList, QString());
}

OutStream &TextOutStream::operator<<(const QVariant &value)
{
    if (value.isValid())
        refuse("QVariant");
    return element(Variant, QString());
}

OutStream &TextOutStream::operator<<(const QSizeF &value)
{
    return element(SizeF, realText(value.width()) + ',' + realText(value.height()));
}

OutStream &TextOutStream::operator<<(const QSize &value)
{
    return element(Size, QString::number(value.width()) + ',' + QString::number(value.height()));
}

OutStream &TextOutStream::operator<<(const QRectF &value)
{
    return element(RectF, realText(value.x()) + ',' + realText(value.y()) + ',' + realText(value.width()) + ',' +
                              realText(value.height()));
}

OutStream &TextOutStream::operator<<(const QRect &value)
{
    return element(Rect, QString::number(value.x()) + ',' + QString::number(value.y()) + ',' +
                             QString::number(value.width()) + ',' + QString::number(value.height()));
}

OutStream &TextOutStream::operator<<(const QTime &value)
{
    // Milliseconds only when there are any, so whole seconds keep Qt's text form.
    const QString text = value.isValid() && value.msec() != 0 ? value.toString(QStringLiteral("HH:mm:ss.zzz"))
                                                               : value.toString(Qt::TextDate);
    return element(Time, text);
}

OutStream &TextOutStream::operator<<(const QDate &value)
{
    // Closed under the DateTime name, which the reader expects for a date.
    return element(Date, value.toString(Qt::TextDate), DateTime);
}

OutStream &TextOutStream::operator<<(const QDateTime &value)
{
    const QString text = value.toString(Qt::TextDate);
    // The text form holds whole seconds, so a time with milliseconds does not survive the trip and
    // is refused. An invalid value passes as empty text.
    if (value.isValid() && QDateTime::fromString(text, Qt::TextDate) != value)
        refuse("QDateTime");
    return element(DateTime, text);
}

OutStream &TextOutStream::operator<<(const QUuid &value)
{
    return element(Uuid, value.toString());
}

OutStream &TextOutStream::writeValue(const QByteArray &value)
{
    // Read back as one word of UTF-8 text up to white space or the closing tag.
    const QString text = QString::fromUtf8(value);
    // A byte such as 0xFF is not valid UTF-8 and changes in the round trip; a bracket or white
    // space would end the word early on reading.
    if (text.toUtf8() != value || text.contains('<') || std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.isSpace();
        }))
        refuse("QByteArray");
    return element(ByteArray, text);
}

OutStream &TextOutStream::writeValue(const QPointF &value)
{
    return element(PointF, realText(value.x()) + ',' + realText(value.y()));
}

OutStream &TextOutStream::operator<<(const QPoint &)
{
    // Code 17 has no name: the registry's lookup error.
    Archive::Registry::nameForCode(17);
    return *this;
}

OutStream &TextOutStream::writeValue(const QString &value) { return element(String, escape(value)); }
// The reader tests for the character 1 right after the tag.
OutStream &TextOutStream::writeValue(const bool &value) { return element(Bool, value ? "1" : "0"); }
OutStream &TextOutStream::writeValue(const double &value) { return element(Double, realText(value)); }
OutStream &TextOutStream::writeValue(const float &value) { return element(Float, realText(value)); }
// The small integer types are promoted to int, so 65 is written as digits and not as a letter.
OutStream &TextOutStream::writeValue(const uint8_t &value) { return element(UInt8, QString::number(value)); }
OutStream &TextOutStream::writeValue(const uint16_t &value) { return element(UInt16, QString::number(value)); }
OutStream &TextOutStream::writeValue(const uint32_t &value) { return element(UInt32, QString::number(value)); }
OutStream &TextOutStream::writeValue(const uint64_t &value)
{
    // The cast selects the same 64-bit overload whichever type uint64_t stands for on the
    // platform.
    return element(UInt64, QString::number(static_cast<qulonglong>(value)));
}
OutStream &TextOutStream::writeValue(const int8_t &value) { return element(Int8, QString::number(value)); }
OutStream &TextOutStream::writeValue(const int16_t &value) { return element(Int16, QString::number(value)); }
OutStream &TextOutStream::writeValue(const int32_t &value) { return element(Int32, QString::number(value)); }
OutStream &TextOutStream::writeValue(const int64_t &value)
{
    return element(Int64, QString::number(static_cast<qlonglong>(value)));
}
