#include "tarnix_core/archive/project_file_header.h"
#include "tarnix_core/util/product_constants.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QUuid Project("{6f1c3a52-0b8e-4d2a-9a51-2c4e1f0a7b31}");

QByteArray headerOfVersion(quint16 version)
{
    QByteArray bytes("Wrel");
    bytes.append(char(version >> 8)).append(char(version & 0xFF));
    bytes.append(Project.toRfc4122());
    const char rest[] = {char(0xFE), 0x00, 0x00, 0x01, 0x02, 0x05, 0x03};
    bytes.append(rest, int(sizeof rest));
    return bytes;
}

int readHeader(const QByteArray &bytes, ProjectFileHeader &header, QString &error, qint64 *position = nullptr)
{
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    const int result = header.read(buffer, error);
    if (position)
        *position = buffer.pos();
    return result;
}

TEST(ProjectFileHeader, WritesTwentyNineBytesAnOutsideDecoderReads)
{
    ProjectFileHeader header;
    header.version = 2;
    header.uuid = Project;
    header.flags = -3;
    header.revision = 70000;
    header.kind = 2;
    header.edition = 3;

    QTemporaryDir dir;
    const QString path = dir.filePath("header.bin");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_TRUE(header.write(file));
    EXPECT_EQ(file.pos(), 29);
    file.close();

    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral(TIRNEL_TEST_DATA_DIR "/decode_project_header.py"), path});
    ASSERT_TRUE(python.waitForFinished(60000)) << python.errorString().toStdString();
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLatin1(python.readAllStandardOutput()).trimmed(),
              "Wrel 4 " + Project.toString() + " -3 70000 2 3 29");

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ProjectFileHeader back;
    QString error;
    EXPECT_EQ(back.read(file, error), 29);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_EQ(file.pos(), 29);
    EXPECT_EQ(back.version, 4);
    EXPECT_EQ(back.uuid, Project);
    EXPECT_EQ(back.flags, -3);
    EXPECT_EQ(back.revision, 70000);
    EXPECT_EQ(back.kind, 2);
    EXPECT_EQ(back.edition, 3);
}

TEST(ProjectFileHeader, ReadsEveryVersionItWrote)
{
    struct Case
    {
        quint16 version;
        int length;
        qint8 flags;
        qint32 revision;
        quint8 kind;
        quint8 edition;
    };
    // Fields the version does not hold keep the values the header had.
    const Case cases[] = {
        {0, 22, 9, 99, 1, 0},   {1, 23, -2, 99, 1, 0},  {2, 27, -2, 258, 1, 0},
        {3, 28, -2, 258, 5, 0}, {4, 29, -2, 258, 5, 3},
    };
    for (const Case &c : cases) {
        ProjectFileHeader header;
        header.flags = 9;
        header.revision = 99;
        QString error;
        qint64 position = 0;
        QByteArray bytes = headerOfVersion(c.version);
        bytes.append("tail");
        EXPECT_EQ(readHeader(bytes, header, error, &position), c.length) << c.version;
        EXPECT_EQ(position, c.length) << c.version;
        EXPECT_TRUE(error.isEmpty());
        EXPECT_EQ(header.version, c.version);
        EXPECT_EQ(header.uuid, Project);
        EXPECT_EQ(header.flags, c.flags) << c.version;
        EXPECT_EQ(header.revision, c.revision) << c.version;
        EXPECT_EQ(header.kind, c.kind) << c.version;
        EXPECT_EQ(header.edition, c.edition) << c.version;
    }

    // Version 3 takes the edition from the kind.
    QByteArray kindTwo = headerOfVersion(3);
    kindTwo[27] = 2;
    ProjectFileHeader header;
    QString error;
    EXPECT_EQ(readHeader(kindTwo, header, error), 28);
    EXPECT_EQ(header.edition, 1);

    // An old header written again comes out current.
    ProjectFileHeader old;
    readHeader(headerOfVersion(2), old, error);
    QByteArray rewritten;
    QBuffer buffer(&rewritten);
    buffer.open(QIODevice::WriteOnly);
    old.write(buffer);
    ASSERT_EQ(rewritten.size(), 29);
    EXPECT_EQ(rewritten.mid(4, 2), QByteArray("\x00\x04", 2));
    EXPECT_EQ(quint8(rewritten[27]), 1);
    EXPECT_EQ(quint8(rewritten[28]), 0);
}

// Reads the first bytes it holds, then reports a device error.
class FailingDevice : public QIODevice
{
public:
    explicit FailingDevice(const QByteArray &first) : m_first(first) { open(QIODevice::ReadOnly); }

protected:
    qint64 readData(char *data, qint64 size) override
    {
        if (m_first.isEmpty())
            return -1;
        const qint64 n = qMin<qint64>(size, m_first.size());
        memcpy(data, m_first.constData(), size_t(n));
        m_first.remove(0, int(n));
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    bool isSequential() const override { return true; }

private:
    QByteArray m_first;
};

TEST(ProjectFileHeader, BadHeadersAreRefused)
{
    struct Case
    {
        const char *what;
        QByteArray bytes;
        int result;
        const char *error;
    };
    QByteArray wrongMagic = headerOfVersion(4);
    wrongMagic[0] = 'Q';
    const Case cases[] = {
        {"wrong magic", wrongMagic, -1, "Unrecognised file format"},
        {"version 5", headerOfVersion(5), -1, "File format is too new"},
        {"version 0xFFFF", headerOfVersion(0xFFFF), -1, "File format is too new"},
        {"ten bytes", headerOfVersion(4).left(10), -2, ""},
        {"cut in the revision", headerOfVersion(4).left(25), -2, ""},
        {"cut before the edition", headerOfVersion(4).left(28), -2, ""},
        {"empty", QByteArray(), -2, ""},
    };
    for (const Case &c : cases) {
        ProjectFileHeader header;
        QString error;
        EXPECT_EQ(readHeader(c.bytes, header, error), c.result) << c.what;
        EXPECT_EQ(error, QString::fromLatin1(c.error)) << c.what;
    }

    FailingDevice device(headerOfVersion(4).left(6));
    ProjectFileHeader header;
    QString error;
    EXPECT_EQ(header.read(device, error), -1);
    EXPECT_EQ(error, "Error parsing file header");
}

TEST(CreatorBlock, WritesItsVersionTheWordRevisionAndDate)
{
    const SoftwareVersion version(3, 2, 1, 0x81);
    const QByteArray block = CreatorBlock::write(version, "1a2b3c4");
    const CreatorBlock back = CreatorBlock::read(block);
    EXPECT_EQ(back.blockVersion, 2);
    EXPECT_EQ(back.applicationVersion, version);
    EXPECT_EQ(back.sourceRevision, "1a2b3c4");
    EXPECT_TRUE(QRegularExpression("^[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}$").match(back.buildDate).hasMatch())
        << back.buildDate.toStdString();
    // Block version (4 bytes), then the word as a counted byte array.
    EXPECT_EQ(block.left(12), QByteArray("\x00\x00\x00\x02\x00\x00\x00\x04\x03\x02\x01\x81", 12));

    struct Case
    {
        const char *what;
        QByteArray block;
        const char *revision;
        const char *date;
    };
    QByteArray older;
    {
        QDataStream out(&older, QIODevice::WriteOnly);
        out << qint32(1) << version.toByteArray() << QString("abcdef0") << QString("ignored");
    }
    QByteArray cut;
    {
        QDataStream out(&cut, QIODevice::WriteOnly);
        out << qint32(2) << version.toByteArray() << QString("abcdef0");
    }
    const Case cases[] = {
        {"version 1 holds no date", older, "abcdef0", ""},
        {"shorter than its version", cut, "abcdef0", ""},
        {"only the version", block.left(4), "", ""},
        {"nothing", QByteArray(), "", ""},
    };
    for (const Case &c : cases) {
        const CreatorBlock read = CreatorBlock::read(c.block);
        EXPECT_EQ(read.sourceRevision, QString::fromLatin1(c.revision)) << c.what;
        EXPECT_EQ(read.buildDate, QString::fromLatin1(c.date)) << c.what;
    }
    EXPECT_EQ(CreatorBlock::read(older).applicationVersion, version);
}

TEST(ProductConstants, NamesAndEditions)
{
    EXPECT_EQ(ProductName, "Orbisk");
    EXPECT_EQ(ProductFullName, "Tirnel Orbisk");
    EXPECT_EQ(ProjectFileExtension, "kmproj");
    EXPECT_EQ(OrganisationName, "Tirnel Controls");
    EXPECT_EQ(BrandName, "Tirnel");
    EXPECT_EQ(OtherProductFullName, "Tirnel Plantrix");
    EXPECT_EQ(ControllerFirmwarePath, "firmware/wob.app");
    EXPECT_EQ(TouchPanelFirmwarePath, "firmware/zun.app");
    const char *editions[] = {"unknown", "Tirnel Orbisk", "Vardel Vimo", "Hadrel DMX Plantrix", "unknown"};
    for (int edition = 0; edition < 5; ++edition)
        EXPECT_EQ(editionName(edition), editions[edition]) << edition;
    EXPECT_EQ(editionName(-1), "unknown");
}

} // namespace
