/*
 * Checks what a picture provider reports and hands out for pictures kept as encoded bytes in a
 * shared cache. Small helpers encode plain pictures or forge the size in a PNG header, and a table
 * of requests then goes through one provider. The provider reads the cache on each request, so the
 * pictures replaced and cleared at the end show up without a new provider.
 */
#include "touch_engine/models/image_cache.h"
#include "touch_engine/models/project_image_provider.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QByteArray encoded(const QSize &size, const char *format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A real PNG whose header claims another size, its checksum made good, as
// a damaged or hostile file in a project's resources may.
QByteArray claimingSize(quint32 width, quint32 height)
{
    QByteArray bytes = encoded({16, 8});
    const auto put = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char(value >> (24 - 8 * i));
    };
    put(16, width);
    put(20, height);
    quint32 crc = 0xFFFFFFFF;
    // The checksum of a PNG chunk covers its type and data but not its length field: 4 type bytes
    // plus 13 header bytes, offsets 12 to 28. It is stored right after them, at 29.
    for (int i = 12; i < 29; ++i) {
        crc ^= quint8(bytes[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320 & (0u - (crc & 1)));
    }
    put(29, ~crc);
    return bytes;
}

} // namespace

// What a theme is told and given for each picture and each size it asks for.
TEST(ProjectImageProvider, ReportsAndDeliversWithinTheLargestSide)
{
    const QUuid wide = QUuid::createUuid();
    const QUuid small = QUuid::createUuid();
    const QUuid tall = QUuid::createUuid();
    const QUuid broken = QUuid::createUuid();
    const QUuid truncated = QUuid::createUuid();
    const QUuid huge = QUuid::createUuid();
    const QUuid overLimit = QUuid::createUuid();
    auto cache = std::make_shared<Touch::ImageCache>();
    cache->insert(wide, encoded({4000, 1000}));
    cache->insert(small, encoded({300, 200}, "BMP"));
    cache->insert(tall, encoded({10, 5000}));
    cache->insert(broken, QByteArray("\x89PNG\r\n\x1a\n not a picture"));
    // The signature and header chunk take 33 bytes, so 40 bytes still hold an intact size of
    // 300x200. The case expects 0x0 all the same: a readable header alone does not count as a
    // picture.
    cache->insert(truncated, encoded({300, 200}).left(40));
    cache->insert(huge, claimingSize(65535, 65535));
    cache->insert(overLimit, claimingSize(8192, 8193));
    EXPECT_EQ(cache->size(), 7u) << "undecodable pictures are kept, as nothing";
    Touch::ProjectImageProvider provider(cache);

    // The reported size caps each side by itself at 2048, while the delivered picture keeps its
    // proportions: 4000x1000 is reported as 2048x1000 but arrives as 2048x512. An empty request,
    // or one with a zero side, asks for no scaling below that cap.
    const struct
    {
        QString id;
        QSize requested;
        QSize reported;
        QSize delivered;
    } cases[] = {
        {wide.toString(QUuid::WithoutBraces), {}, {2048, 1000}, {2048, 512}},
        {wide.toString(), {}, {2048, 1000}, {2048, 512}},
        {small.toString(QUuid::WithoutBraces), {150, 150}, {300, 200}, {150, 100}},
        {small.toString(QUuid::WithoutBraces), {5000, 5000}, {300, 200}, {2048, 1365}},
        {small.toString(QUuid::WithoutBraces), {0, 150}, {300, 200}, {300, 200}},
        {tall.toString(QUuid::WithoutBraces), {}, {10, 2048}, {4, 2048}},
        {broken.toString(QUuid::WithoutBraces), {}, {0, 0}, {0, 0}},
        {truncated.toString(QUuid::WithoutBraces), {100, 100}, {0, 0}, {0, 0}},
        {huge.toString(), {}, {0, 0}, {0, 0}},
        {overLimit.toString(), {64, 64}, {0, 0}, {0, 0}},
        {QUuid::createUuid().toString(), {}, {0, 0}, {0, 0}},
        {QStringLiteral("not-a-uuid"), {64, 64}, {0, 0}, {0, 0}},
        {QString(), {}, {0, 0}, {0, 0}},
    };
    for (const auto &c : cases) {
        // Starts at a value no case expects, so a provider that leaves the size unwritten fails
        // even where 0x0 is right.
        QSize reported(-1, -1);
        const QImage image = provider.requestImage(c.id, &reported, c.requested);
        EXPECT_EQ(reported, c.reported) << c.id.toStdString();
        EXPECT_EQ(image.size(), c.delivered) << c.id.toStdString();
        EXPECT_EQ(image.isNull(), c.delivered.isEmpty()) << c.id.toStdString();
    }
    EXPECT_EQ(provider.requestImage(small.toString(), nullptr, {}).size(), QSize(300, 200)) << "no size to report";

    cache->insert(small, encoded({40, 20}));
    EXPECT_EQ(provider.requestImage(small.toString(), nullptr, {}).size(), QSize(40, 20)) << "replaced";
    cache->clear();
    EXPECT_TRUE(provider.requestImage(small.toString(), nullptr, {}).isNull());
}
