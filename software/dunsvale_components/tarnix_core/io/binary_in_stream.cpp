/*
 * Decodes a binary archive from a copy of the whole file in m_data, with m_pos as the one read
 * position. open() loads the bytes and checks the header; later reads either decode at m_pos
 * directly or go through get(), which moves m_buffer there and takes the new position back. Both
 * ways record failure in the status of m_stream, where it stays until the next open(). Callers can
 * therefore read a run of values unchecked and learn of damage from the tag methods, which throw.
 */
#include "tarnix_core/io/binary_in_stream.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/version_exception.h"

#include <QByteArrayList>
#include <QtEndian>
#include <QVariantHash>
#include <QVariantMap>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Stream version 16, the one BinaryLayout follows. What get() decodes depends on it, so changing
// it would misread existing files.
constexpr int ReaderStreamVersion = QDataStream::Qt_5_4;
// Deeper variant nesting than any writer produces is taken as damage.
constexpr int MaxVariantDepth = 64;

std::string latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

} // namespace

BinaryInStream::BinaryInStream()
{
    // The buffer keeps a pointer to m_data and no copy, so get() sees whatever open() loads later.
    m_buffer.setBuffer(&m_data);
}

BinaryInStream::~BinaryInStream()
{
    close();
}

void BinaryInStream::open(const QString &path, uint16_t highestVersion, QByteArray *streamData)
{
    close();
    m_file.setFileName(path);
    if (!m_file.exists())
        throw std::runtime_error("Unable to open file, file doesn't exist");
    // Unbuffered: the one read below is all the file costs.
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("Unable to open file");
    const qint64 size = m_file.size();
    // QByteArray is sized with an int here, so a file of 2147483647 bytes or more is refused
    // before the casts below.
    if (size > std::numeric_limits<int>::max() - 1) {
        m_file.close();
        throw std::runtime_error("Unable to open file");
    }
    m_data.resize(static_cast<int>(size));
    qint64 got = 0;
    // read() may return less than was asked for. If it stops early, m_data is cut to what arrived
    // and the loss shows as a read past the end.
    while (got < size) {
        const qint64 n = m_file.read(m_data.data() + got, size - got);
        if (n <= 0)
            break;
        got += n;
    }
    m_data.resize(static_cast<int>(got));
    m_pos = 0;
    m_buffer.open(QIODevice::ReadOnly);
    m_stream.setDevice(&m_buffer);
    m_stream.setVersion(ReaderStreamVersion);
    // A stream keeps its first error, so one left by an earlier file would make every check on
    // this one fail.
    m_stream.resetStatus();
    const qint64 magic = number<qint64>();
    // The status counts as well as the value: a 5-byte file yields a magic of 0 together with
    // ReadPastEnd.
    if (m_stream.status() != QDataStream::Ok || magic != BinaryOutStream::Magic)
        throw std::runtime_error("Error file not in valid format");
    const quint16 fileVersion = number<quint16>();
    QByteArray data;
    get(data);
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading file header");
    setVersion(fileVersion);
    if (streamData)
        *streamData = data;
    // Checked last, so a caller that catches version_exception already has the version set and
    // streamData filled.
    if (fileVersion > highestVersion)
        throw version_exception(highestVersion, fileVersion);
}

void BinaryInStream::close()
{
    // The stream lets go of the buffer and the buffer closes before m_data is cleared, so no open
    // device is left over changed bytes.
    m_stream.setDevice(nullptr);
    m_buffer.close();
    m_data.clear();
    m_pos = 0;
    if (m_file.isOpen())
        m_file.close();
}

template <class T> T BinaryInStream::number()
{
    if (m_data.size() - m_pos < static_cast<qint64>(sizeof(T))) {
        // Going to the end makes later reads fail too. With 3 bytes left, a quint32 read gives 0,
        // and the next one-byte read also fails instead of picking up a stray byte.
        m_pos = m_data.size();
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return T(0);
    }
    const T value = qFromBigEndian<T>(m_data.constData() + m_pos);
    m_pos += sizeof(T);
    return value;
}

bool BinaryInStream::take(void *target, qint64 length)
{
    if (m_data.size() - m_pos < length) {
        m_pos = m_data.size();
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return false;
    }
    std::memcpy(target, m_data.constData() + m_pos, static_cast<size_t>(length));
    m_pos += length;
    return true;
}

// The layout of QDataStream's strings: a byte count (all ones for a null
// string), then UTF-16 big-endian.
void BinaryInStream::readString(QString &value)
{
    const quint32 bytes = number<quint32>();
    if (bytes == 0xFFFFFFFFu) {
        value.clear();
        return;
    }
    // A count of 0 is an empty string that is not null, kept apart from the null string above.
    if (bytes == 0) {
        value = QLatin1String("");
        return;
    }
    // UTF-16 units take two bytes each, so an odd count can only be damage.
    if (bytes & 1u) {
        value.clear();
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return;
    }
    // Tested before the resize, so a damaged count cannot ask for more memory than the file could
    // fill.
    if (m_data.size() - m_pos < static_cast<qint64>(bytes)) {
        value.clear();
        m_pos = m_data.size();
        m_stream.setStatus(QDataStream::ReadPastEnd);
        return;
    }
    // "ab" is stored as a count of 4 and the bytes 00 61 00 62, which gives a length of 2.
    const int length = static_cast<int>(bytes / 2);
    value.resize(length);
    qFromBigEndian<ushort>(m_data.constData() + m_pos, length, value.data());
    m_pos += bytes;
}

// Stays true after a failed read, because it looks at the file and not at the status of m_stream.
bool BinaryInStream::isOk() const
{
    return m_file.isOpen() && m_file.isReadable();
}

InStream &BinaryInStream::operator>>(QStringList &value)
{
    // A failure part way leaves the strings read so far in value; clearing them gives the caller a
    // whole list or an empty one.
    if (!readStringList(value))
        value.clear();
    return *this;
}

// Qt's own list readers reserve the stored count up front; a damaged count
// would ask for gigabytes, so counts are checked against the file first.
bool BinaryInStream::readStringList(QStringList &value)
{
    value.clear();
    const quint32 count = number<quint32>();
    // Each string takes at least its four-byte count, so with 100 bytes left no more than 25
    // strings are possible.
    if (m_stream.status() != QDataStream::Ok || count > bytesRemaining() / 4) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString item;
        readString(item);
        if (m_stream.status() != QDataStream::Ok)
            return false;
        value.append(item);
    }
    return true;
}

// Reads the type number and null flag to see what follows. Containers are decoded here, where
// counts and nesting can be limited; other types are left to QDataStream.
QVariant BinaryInStream::readVariant(int depth)
{
    const qint64 start = m_pos;
    const quint32 type = number<quint32>();
    number<qint8>();
    if (m_stream.status() != QDataStream::Ok)
        return QVariant();
    const bool container = type == QMetaType::QVariantList || type == QMetaType::QStringList
                           || type == QMetaType::QVariantMap || type == QMetaType::QVariantHash
                           || type == QMetaType::QByteArrayList;
    if (!container) {
        // QDataStream expects the type number and flag itself, so the position goes back to before
        // them.
        m_pos = start;
        QVariant value;
        get(value);
        return value;
    }
    // The outermost value has depth 0, so 64 containers may be nested and a 65th is refused before
    // recursion can exhaust the stack.
    if (depth >= MaxVariantDepth) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
    if (type == QMetaType::QStringList) {
        QStringList list;
        return readStringList(list) ? QVariant(list) : QVariant();
    }
    const quint32 count = number<quint32>();
    // Every element takes at least four bytes (a length or a type number).
    if (m_stream.status() != QDataStream::Ok || count > bytesRemaining() / 4) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
    if (type == QMetaType::QByteArrayList) {
        QByteArrayList list;
        for (quint32 i = 0; i < count && m_stream.status() == QDataStream::Ok; ++i) {
            QByteArray item;
            get(item);
            list.append(item);
        }
        // A list cut short is dropped whole, so the caller gets an invalid variant and not part of
        // the data.
        return m_stream.status() == QDataStream::Ok ? QVariant::fromValue(list) : QVariant();
    }
    if (type == QMetaType::QVariantList) {
        QVariantList list;
        for (quint32 i = 0; i < count && m_stream.status() == QDataStream::Ok; ++i)
            list.append(readVariant(depth + 1));
        return m_stream.status() == QDataStream::Ok ? QVariant(list) : QVariant();
    }
    QVariantMap map;
    QVariantHash hash;
    for (quint32 i = 0; i < count && m_stream.status() == QDataStream::Ok; ++i) {
        QString key;
        readString(key);
        const QVariant item = readVariant(depth + 1);
        // insert() replaces, so when a key is stored twice the later value wins.
        if (type == QMetaType::QVariantMap)
            map.insert(key, item);
        else
            hash.insert(key, item);
    }
    if (m_stream.status() != QDataStream::Ok)
        return QVariant();
    return type == QMetaType::QVariantMap ? QVariant(map) : QVariant(hash);
}

InStream &BinaryInStream::operator>>(QVariant &value)
{
    value = readVariant(0);
    return *this;
}

InStream &BinaryInStream::operator>>(QSizeF &value) { return get(value); }
InStream &BinaryInStream::operator>>(QSize &value) { return get(value); }
InStream &BinaryInStream::operator>>(QRectF &value) { return get(value); }
InStream &BinaryInStream::operator>>(QRect &value) { return get(value); }
InStream &BinaryInStream::operator>>(QTime &value) { return get(value); }
InStream &BinaryInStream::operator>>(QDate &value) { return get(value); }
InStream &BinaryInStream::operator>>(QDateTime &value) { return get(value); }
InStream &BinaryInStream::operator>>(QUuid &value) { return get(value); }
InStream &BinaryInStream::operator>>(QByteArray &value) { return get(value); }
InStream &BinaryInStream::operator>>(QPoint &value) { return get(value); }
// A float takes eight bytes in the file, since the stream's default precision is double; number()
// would go by the four bytes of the type.
InStream &BinaryInStream::operator>>(float &value) { return get(value); }

InStream &BinaryInStream::operator>>(QPointF &value)
{
    double x = 0;
    double y = 0;
    *this >> x >> y;
    value = QPointF(x, y);
    return *this;
}

InStream &BinaryInStream::operator>>(QString &value)
{
    readString(value);
    return *this;
}

InStream &BinaryInStream::operator>>(bool &value)
{
    value = number<qint8>() != 0;
    return *this;
}

InStream &BinaryInStream::operator>>(double &value)
{
    // Read as an integer so that the byte order is put right before the bits are taken as a
    // double.
    const quint64 bits = number<quint64>();
    std::memcpy(&value, &bits, sizeof value);
    return *this;
}

InStream &BinaryInStream::operator>>(uint8_t &value)
{
    value = number<quint8>();
    return *this;
}

InStream &BinaryInStream::operator>>(uint16_t &value)
{
    value = number<quint16>();
    return *this;
}

InStream &BinaryInStream::operator>>(uint32_t &value)
{
    value = number<quint32>();
    return *this;
}

InStream &BinaryInStream::operator>>(uint64_t &value)
{
    value = number<quint64>();
    return *this;
}

InStream &BinaryInStream::operator>>(int8_t &value)
{
    value = number<qint8>();
    return *this;
}

InStream &BinaryInStream::operator>>(int16_t &value)
{
    value = number<qint16>();
    return *this;
}

InStream &BinaryInStream::operator>>(int32_t &value)
{
    value = number<qint32>();
    return *this;
}

InStream &BinaryInStream::operator>>(int64_t &value)
{
    value = number<qint64>();
    return *this;
}

void BinaryInStream::beginTag(uint32_t expectedCode)
{
    const qint16 tag = number<qint16>();
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading from file");
    // The cast to quint16 stops sign extension: a tag of 0x8001 is read as -32767 and must compare
    // as 32769. An expectedCode above 65535 matches no tag.
    if (expectedCode != static_cast<quint16>(tag))
        throw std::runtime_error(latin1(QStringLiteral("Tag mismatch when trying to read opening tag %1")
                                            .arg(Archive::Registry::nameForCode(expectedCode))));
}

// Typed reads past the end yield zeros; a value cut off at the end of a
// file is damage all the same, and shows here at the latest.
void BinaryInStream::endTag(uint32_t)
{
    // Consumes nothing, as the file holds no closing tag.
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading from file");
}

uint32_t BinaryInStream::readRaw(void *buffer, uint32_t length)
{
    if (!m_file.isOpen())
        return 0;
    // Running short is no error here: with 4 bytes left, a request for 10 copies 4, returns 4 and
    // leaves the status alone.
    const qint64 count = std::min<qint64>(length, m_data.size() - m_pos);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, m_data.constData() + m_pos, static_cast<size_t>(count));
    m_pos += count;
    return static_cast<uint32_t>(count);
}

// Returns the next tag and leaves the position before it, so beginTag() can still read it. At the
// end of the data it throws, and the error status remains.
uint32_t BinaryInStream::peekTag()
{
    const qint64 position = m_pos;
    const qint16 tag = number<qint16>();
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading from file");
    m_pos = position;
    return static_cast<quint16>(tag);
}

uint64_t BinaryInStream::bytesRemaining() const
{
    // The file is kept open after loading only as the sign that data is present; the bytes
    // themselves are counted in m_data.
    if (!m_file.isOpen())
        return 0;
    const qint64 left = m_data.size() - m_pos;
    return left > 0 ? static_cast<uint64_t>(left) : 0u;
}
