/*
 * Parses the text archive with a cursor over the whole file held in memory. open checks the
 * declaration and version and leaves the cursor behind the header; a typical read operator then
 * consumes an opening tag, parses the text and consumes the closing tag. The operators share the
 * cursor and the pending tag text, which peekTag leaves for the next beginTag. An unexpected tag
 * name or the end of the text inside a tag throws, while an integer without digits reads as 0.
 */
#include "tarnix_core/io/text_in_stream.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/text_out_stream.h"
#include "tarnix_core/io/version_exception.h"

#include <QFile>

#include <limits>
#include <stdexcept>

namespace {

const QString StreamDataPrefix = QStringLiteral("<StreamData version=\"");

std::string toLatin1String(const QString &text)
{
    return text.toLatin1().toStdString();
}

void readError()
{
    throw std::runtime_error("Error reading from file");
}

} // namespace

TextInStream::TextInStream() = default;

TextInStream::~TextInStream() = default;

void TextInStream::open(const QString &path, uint16_t highestVersion, QByteArray *streamData)
{
    QFile file(path);
    if (!file.exists())
        throw std::runtime_error("Unable to open file, file doesn't exist");
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file");
    const QByteArray bytes = file.readAll();
    // readAll hands back what it got before a failure, so the error state is what tells a partial
    // read.
    if (file.error() != QFileDevice::NoError)
        readError();
    m_text = QString::fromUtf8(bytes);
    m_position = 0;
    m_inTag = false;
    m_pending.clear();
    m_open = true;

    // The declaration is compared as fixed text; the encoding it names has no say in the decoding
    // above.
    if (readLine() != QLatin1String(TextOutStream::Declaration))
        throw std::runtime_error("Error file not in valid format");
    QString line;
    // The writer leaves a blank line after the declaration; the first non-empty line of up to
    // three is taken.
    for (int i = 0; i < 3 && line.isEmpty(); ++i)
        line = readLine();
    if (streamData && line.startsWith(StreamDataPrefix)) {
        // Cuts the prefix of 21 characters and the closing quote and bracket: a line of 25
        // characters holds 2 of data.
        const QString encoded = line.mid(StreamDataPrefix.size(), line.size() - StreamDataPrefix.size() - 2);
        *streamData = QByteArray::fromPercentEncoding(encoded.toLatin1());
    }
    const QString versionLine = readLine();
    const int first = versionLine.indexOf('"');
    const int second = first < 0 ? -1 : versionLine.indexOf('"', first + 1);
    if (second < 0)
        throw std::runtime_error("Error file version information not present");
    bool number = false;
    const uint16_t fileVersion = versionLine.mid(first + 1, second - first - 1).toUShort(&number);
    // Text that is no 16-bit number counts as version 0.
    setVersion(number ? fileVersion : 0);
    if (version() > highestVersion)
        throw version_exception(highestVersion, version());
}

void TextInStream::close()
{
    m_open = false;
    m_text.clear();
    m_position = 0;
}

bool TextInStream::isOk() const
{
    return m_open;
}

QString TextInStream::readLine()
{
    int end = m_text.indexOf('\n', m_position);
    // The last line may lack a line break; the position is clamped below, so later calls return
    // empty lines.
    if (end < 0)
        end = m_text.size();
    const QString line = m_text.mid(m_position, end - m_position);
    m_position = std::min(end + 1, m_text.size());
    return line;
}

QChar TextInStream::take()
{
    // Throwing at the end is what stops the tag loops on truncated text.
    if (m_position >= m_text.size())
        readError();
    return m_text.at(m_position++);
}

// Gathers a tag into m_pending from its opening bracket on, skipping what lies before. A stop at a
// space leaves m_inTag set, so the next call continues inside the same tag: after such a peek,
// beginTag appends the rest up to the closing bracket.
void TextInStream::readTagText(bool stopAtSpace)
{
    for (;;) {
        const QChar c = take();
        if (!m_inTag) {
            if (c == '<') {
                m_pending = c;
                m_inTag = true;
            }
            continue;
        }
        m_pending += c;
        if (c == '>' || (stopAtSpace && c == ' '))
            return;
    }
}

void TextInStream::mismatch(const QString &name)
{
    throw std::runtime_error(toLatin1String(QStringLiteral("Tag mismatch when trying to read opening tag %1").arg(name)));
}

void TextInStream::beginTag(uint32_t expectedCode)
{
    // A closing bracket in m_pending means peekTag has read the whole tag; reading again would
    // swallow the next one.
    if (!m_pending.contains('>'))
        readTagText(false);
    const int space = m_pending.indexOf(' ');
    const QString name = space >= 0 ? m_pending.mid(1, space - 1) : m_pending.mid(1, m_pending.size() - 2);
    const QString expected = Archive::Registry::nameForCode(expectedCode);
    if (name != expected)
        mismatch(expected);
    // Reached only on a match. After a mismatch the tag stays pending, so another beginTag still
    // compares against it.
    m_inTag = false;
    m_pending.clear();
}

// Skips whatever the value reader left before the next tag, then requires a slash and the name for
// the code. It scans with its own state, since m_pending is for opening tags.
void TextInStream::endTag(uint32_t code)
{
    QString stored;
    bool inTag = false;
    for (;;) {
        const QChar c = take();
        if (!inTag) {
            inTag = c == '<';
            continue;
        }
        if (c == '>')
            break;
        stored += c;
    }
    const QString name = Archive::Registry::nameForCode(code);
    if (stored != '/' + name)
        mismatch(name);
    m_inTag = false;
    m_pending.clear();
}

uint32_t TextInStream::peekTag()
{
    // Drops a tag peeked earlier, whose text the cursor has already passed. Two peeks in a row
    // therefore see two different tags; open a tag with beginTag before peeking again.
    m_pending.clear();
    m_inTag = false;
    readTagText(true);
    // The last character cut off is either the closing bracket or the space that ended the scan.
    return Archive::Registry::codeForName(m_pending.mid(1, m_pending.size() - 2));
}

uint64_t TextInStream::bytesRemaining() const
{
    // Each raw byte takes two hexadecimal digits.
    return static_cast<uint64_t>(std::max(0, m_text.size() - m_position)) / 2;
}

void TextInStream::skipSpace()
{
    while (m_position < m_text.size() && m_text.at(m_position).isSpace())
        ++m_position;
}

// Stops in front of an opening bracket, so the closing tag is left for endTag.
QString TextInStream::word()
{
    skipSpace();
    const int start = m_position;
    while (m_position < m_text.size() && !m_text.at(m_position).isSpace() && m_text.at(m_position) != '<')
        ++m_position;
    return m_text.mid(start, m_position - start);
}

// Unlike word, keeps white space, which belongs to the value of a string.
QString TextInStream::textToTag()
{
    int end = m_text.indexOf('<', m_position);
    if (end < 0)
        end = m_text.size();
    const QString text = m_text.mid(m_position, end - m_position);
    m_position = end;
    return text;
}

// Leaves the cursor on the first character after the digits: "12,34" gives 12 and stops at the
// comma, which the caller takes. A number outside 64 bits gives 0.
int64_t TextInStream::signedNumber()
{
    skipSpace();
    const int start = m_position;
    if (m_position < m_text.size() && (m_text.at(m_position) == '-' || m_text.at(m_position) == '+'))
        ++m_position;
    while (m_position < m_text.size() && m_text.at(m_position).isDigit())
        ++m_position;
    return m_text.mid(start, m_position - start).toLongLong();
}

uint64_t TextInStream::unsignedNumber()
{
    skipSpace();
    const int start = m_position;
    // A minus sign is not accepted: "-5" yields an empty slice, hence 0, and endTag skips the
    // rest.
    if (m_position < m_text.size() && m_text.at(m_position) == '+')
        ++m_position;
    while (m_position < m_text.size() && m_text.at(m_position).isDigit())
        ++m_position;
    return m_text.mid(start, m_position - start).toULongLong();
}

double TextInStream::real()
{
    skipSpace();
    const int start = m_position;
    while (m_position < m_text.size()) {
        const QChar c = m_text.at(m_position);
        // Letters are let through for exponents such as 1e-05 and for inf and nan; a comma ends
        // the number.
        if (!(c.isLetterOrNumber() || c == '-' || c == '+' || c == '.'))
            break;
        ++m_position;
    }
    return m_text.mid(start, m_position - start).toDouble();
}

QString TextInStream::unescape(const QString &text)
{
    QString out = text;
    out.replace(QLatin1String("&lt"), QLatin1String("<"));
    out.replace(QLatin1String("&gt"), QLatin1String(">"));
    out.replace(QLatin1String("&quot"), QLatin1String("\""));
    out.replace(QLatin1String("&apos"), QLatin1String("'"));
    // Ampersands come last. The text "&lt" is stored as "&amplt"; undoing the ampersand first
    // would expose "&lt" to the bracket replacement and return a bracket.
    out.replace(QLatin1String("&amp"), QLatin1String("&"));
    return out;
}

InStream &TextInStream::operator>>(QStringList &)
{
    // The literal codes in these operators are the values of the Code enumeration in the writer,
    // 33 being StringList.
    beginTag(33);
    endTag(33);
    return *this;
}

InStream &TextInStream::operator>>(QVariant &)
{
    beginTag(32);
    endTag(32);
    return *this;
}

InStream &TextInStream::operator>>(QSizeF &value)
{
    beginTag(30);
    const double width = real();
    // Steps over the comma between the parts without looking at it.
    take();
    // Read at full precision: the writer gives every digit a double needs.
    value = QSizeF(width, real());
    endTag(30);
    return *this;
}

InStream &TextInStream::operator>>(QSize &value)
{
    beginTag(27);
    const auto width = static_cast<int>(signedNumber());
    take();
    value = QSize(width, static_cast<int>(signedNumber()));
    endTag(27);
    return *this;
}

InStream &TextInStream::operator>>(QRectF &value)
{
    beginTag(38);
    double parts[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            take();
        parts[i] = real();
    }
    value = QRectF(parts[0], parts[1], parts[2], parts[3]);
    endTag(38);
    return *this;
}

InStream &TextInStream::operator>>(QRect &value)
{
    beginTag(26);
    int parts[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            take();
        parts[i] = static_cast<int>(signedNumber());
    }
    value = QRect(parts[0], parts[1], parts[2], parts[3]);
    endTag(26);
    return *this;
}

InStream &TextInStream::operator>>(QTime &value)
{
    beginTag(25);
    value = QTime::fromString(textToTag().trimmed(), Qt::TextDate);
    endTag(25);
    return *this;
}

InStream &TextInStream::operator>>(QDate &value)
{
    beginTag(23);
    value = QDate::fromString(textToTag(), Qt::TextDate);
    // The writer closes a date with the name of code 22 though it opens it with 23. Both sides
    // have to agree, or stored dates fail as a tag mismatch.
    endTag(22);
    return *this;
}

InStream &TextInStream::operator>>(QDateTime &value)
{
    beginTag(22);
    value = QDateTime::fromString(textToTag(), Qt::TextDate);
    endTag(22);
    return *this;
}

InStream &TextInStream::operator>>(QUuid &value)
{
    beginTag(14);
    // Text that is no UUID gives a null one, not an error.
    value = QUuid(word());
    endTag(14);
    return *this;
}

InStream &TextInStream::operator>>(QByteArray &value)
{
    beginTag(21);
    value = word().toUtf8();
    endTag(21);
    return *this;
}

InStream &TextInStream::operator>>(QPointF &value)
{
    beginTag(29);
    const double x = real();
    take();
    value = QPointF(x, real());
    endTag(29);
    return *this;
}

InStream &TextInStream::operator>>(QPoint &)
{
    // The lookup is the whole operation: no tag is consumed and the destination is not touched.
    Archive::Registry::nameForCode(17);
    return *this;
}

InStream &TextInStream::operator>>(QString &value)
{
    beginTag(13);
    // A raw opening bracket cannot occur in the value because the writer escapes it, so the text
    // ends at the closing tag.
    value = unescape(textToTag());
    endTag(13);
    return *this;
}

InStream &TextInStream::operator>>(bool &value)
{
    beginTag(12);
    // The digit must follow the tag directly; anything else reads as false.
    value = m_position < m_text.size() && m_text.at(m_position) == '1';
    endTag(12);
    return *this;
}

InStream &TextInStream::operator>>(double &value)
{
    beginTag(11);
    value = real();
    endTag(11);
    return *this;
}

InStream &TextInStream::operator>>(float &value)
{
    beginTag(10);
    // Parsed as a double and then narrowed, the same path the writer tests when it picks the
    // digits of a float.
    value = static_cast<float>(real());
    endTag(10);
    return *this;
}

InStream &TextInStream::operator>>(uint8_t &value)
{
    beginTag(5);
    // The narrowing keeps the low 8 bits: 300 would be stored as 44.
    value = static_cast<uint8_t>(unsignedNumber());
    endTag(5);
    return *this;
}

InStream &TextInStream::operator>>(uint16_t &value)
{
    beginTag(4);
    value = static_cast<uint16_t>(unsignedNumber());
    endTag(4);
    return *this;
}

InStream &TextInStream::operator>>(uint32_t &value)
{
    beginTag(3);
    value = static_cast<uint32_t>(unsignedNumber());
    endTag(3);
    return *this;
}

InStream &TextInStream::operator>>(uint64_t &value)
{
    beginTag(28);
    value = unsignedNumber();
    endTag(28);
    return *this;
}

InStream &TextInStream::operator>>(int8_t &value)
{
    beginTag(2);
    value = static_cast<int8_t>(signedNumber());
    endTag(2);
    return *this;
}

InStream &TextInStream::operator>>(int16_t &value)
{
    beginTag(1);
    value = static_cast<int16_t>(signedNumber());
    endTag(1);
    return *this;
}

InStream &TextInStream::operator>>(int32_t &value)
{
    beginTag(0);
    value = static_cast<int32_t>(signedNumber());
    endTag(0);
    return *this;
}

InStream &TextInStream::operator>>(int64_t &value)
{
    beginTag(36);
    value = signedNumber();
    endTag(36);
    return *this;
}

// Turns pairs of hexadecimal digits into bytes: "0AFF" gives 0x0A and 0xFF. Stops at the first
// pair that is not a number, such as the start of a closing tag, and returns the count so that the
// caller can detect a short block.
uint32_t TextInStream::readRaw(void *buffer, uint32_t length)
{
    skipSpace();
    auto *out = static_cast<uint8_t *>(buffer);
    uint32_t done = 0;
    while (done < length && m_position + 1 < m_text.size()) {
        bool ok = false;
        const uint32_t byte = m_text.mid(m_position, 2).toUInt(&ok, 16);
        if (!ok)
            break;
        out[done++] = static_cast<uint8_t>(byte);
        m_position += 2;
    }
    return done;
}
