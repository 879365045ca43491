#include "tarnix_core/io/binary_in_stream.h"

#include "tarnix_core/archive/registry.h"
#include "tarnix_core/io/binary_out_stream.h"
#include "tarnix_core/io/version_exception.h"

#include <QByteArrayList>
#include <QVariantHash>
#include <QVariantMap>

#include <stdexcept>

namespace {

constexpr int StreamVersion = QDataStream::Qt_5_4;
// Deeper variant nesting than any writer produces is taken as damage.
constexpr int MaxVariantDepth = 64;

std::string latin1(const QString &text)
{
    return text.toLatin1().toStdString();
}

} // namespace

BinaryInStream::BinaryInStream() = default;

BinaryInStream::~BinaryInStream()
{
    close();
}

void BinaryInStream::open(const QString &path, uint16_t highestVersion, QByteArray *streamData)
{
    m_file.setFileName(path);
    if (!m_file.exists())
        throw std::runtime_error("Unable to open file, file doesn't exist");
    if (!m_file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Unable to open file");
    m_stream.setDevice(&m_file);
    m_stream.setVersion(StreamVersion);
    m_stream.resetStatus();
    qint64 magic = 0;
    m_stream >> magic;
    if (m_stream.status() != QDataStream::Ok || magic != BinaryOutStream::Magic)
        throw std::runtime_error("Error file not in valid format");
    quint16 fileVersion = 0;
    QByteArray data;
    m_stream >> fileVersion >> data;
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading file header");
    setVersion(fileVersion);
    if (streamData)
        *streamData = data;
    if (fileVersion > highestVersion)
        throw version_exception(highestVersion, fileVersion);
}

void BinaryInStream::close()
{
    m_stream.setDevice(nullptr);
    if (m_file.isOpen())
        m_file.close();
}

bool BinaryInStream::isOk() const
{
    return m_file.isOpen() && m_file.isReadable();
}

InStream &BinaryInStream::operator>>(QStringList &value)
{
    if (!readStringList(value))
        value.clear();
    return *this;
}

// Qt's own list readers reserve the stored count up front; a damaged count
// would ask for gigabytes, so counts are checked against the file first.
bool BinaryInStream::readStringList(QStringList &value)
{
    value.clear();
    quint32 count = 0;
    m_stream >> count;
    if (m_stream.status() != QDataStream::Ok || count > bytesRemaining() / 4) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return false;
    }
    for (quint32 i = 0; i < count; ++i) {
        QString item;
        m_stream >> item;
        if (m_stream.status() != QDataStream::Ok)
            return false;
        value.append(item);
    }
    return true;
}

QVariant BinaryInStream::readVariant(int depth)
{
    const qint64 start = m_file.pos();
    quint32 type = 0;
    qint8 isNull = 0;
    m_stream >> type >> isNull;
    if (m_stream.status() != QDataStream::Ok)
        return QVariant();
    const bool container = type == QMetaType::QVariantList || type == QMetaType::QStringList
                           || type == QMetaType::QVariantMap || type == QMetaType::QVariantHash
                           || type == QMetaType::QByteArrayList;
    if (!container) {
        m_file.seek(start);
        QVariant value;
        m_stream >> value;
        return value;
    }
    if (depth >= MaxVariantDepth) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
    if (type == QMetaType::QStringList) {
        QStringList list;
        return readStringList(list) ? QVariant(list) : QVariant();
    }
    quint32 count = 0;
    m_stream >> count;
    // Every element takes at least four bytes (a length or a type number).
    if (m_stream.status() != QDataStream::Ok || count > bytesRemaining() / 4) {
        m_stream.setStatus(QDataStream::ReadCorruptData);
        return QVariant();
    }
    if (type == QMetaType::QByteArrayList) {
        QByteArrayList list;
        for (quint32 i = 0; i < count && m_stream.status() == QDataStream::Ok; ++i) {
            QByteArray item;
            m_stream >> item;
            list.append(item);
        }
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
        m_stream >> key;
        const QVariant item = readVariant(depth + 1);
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
InStream &BinaryInStream::operator>>(QPointF &value) { return get(value); }
InStream &BinaryInStream::operator>>(QPoint &value) { return get(value); }
InStream &BinaryInStream::operator>>(QString &value) { return get(value); }
InStream &BinaryInStream::operator>>(bool &value) { return get(value); }
InStream &BinaryInStream::operator>>(double &value) { return get(value); }
InStream &BinaryInStream::operator>>(float &value) { return get(value); }

InStream &BinaryInStream::operator>>(uint8_t &value) { return get(value); }

InStream &BinaryInStream::operator>>(uint16_t &value) { return get(value); }
InStream &BinaryInStream::operator>>(uint32_t &value) { return get(value); }

InStream &BinaryInStream::operator>>(uint64_t &value)
{
    quint64 wide = 0;
    m_stream >> wide;
    value = wide;
    return *this;
}

InStream &BinaryInStream::operator>>(int8_t &value)
{
    qint8 narrow = 0;
    m_stream >> narrow;
    value = narrow;
    return *this;
}

InStream &BinaryInStream::operator>>(int16_t &value) { return get(value); }
InStream &BinaryInStream::operator>>(int32_t &value) { return get(value); }

InStream &BinaryInStream::operator>>(int64_t &value)
{
    qint64 wide = 0;
    m_stream >> wide;
    value = wide;
    return *this;
}

void BinaryInStream::beginTag(uint32_t expectedCode)
{
    qint16 tag = 0;
    m_stream >> tag;
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading from file");
    if (expectedCode != static_cast<quint16>(tag))
        throw std::runtime_error(latin1(QStringLiteral("Tag mismatch when trying to read opening tag %1")
                                            .arg(Archive::Registry::nameForCode(expectedCode))));
}

void BinaryInStream::endTag(uint32_t) {}

uint32_t BinaryInStream::readRaw(void *buffer, uint32_t length)
{
    const int read = m_stream.readRawData(static_cast<char *>(buffer), static_cast<int>(length));
    return read < 0 ? 0u : static_cast<uint32_t>(read);
}

uint32_t BinaryInStream::peekTag()
{
    const qint64 position = m_file.pos();
    qint16 tag = 0;
    m_stream >> tag;
    if (m_stream.status() != QDataStream::Ok)
        throw std::runtime_error("Error reading from file");
    m_file.seek(position);
    return static_cast<quint16>(tag);
}

uint64_t BinaryInStream::bytesRemaining() const
{
    if (!m_file.isOpen())
        return 0;
    const qint64 left = m_file.size() - m_file.pos();
    return left > 0 ? static_cast<uint64_t>(left) : 0u;
}
